#pragma once

// The setup wizard as the start dialog that the session start runs for a database without its
// own-school row.

namespace mainwindow {

// Registers (or registers again) the wizard under its dialog name.
void TessilExperteRegistrieren();

} // namespace mainwindow
