#pragma once

// The own-school editor's form kind, registered at start; a test that replaced the kind with a
// stand-in puts the real one back through this.

namespace mainwindow {

bool EigeneSchuleModusRegistrieren();

} // namespace mainwindow
