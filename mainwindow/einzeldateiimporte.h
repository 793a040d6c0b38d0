#pragma once

// The admission-confirmation and class-10 imports of the main window, registered with the
// data-exchange actions when the program loads; calling this registers them again (tests that
// replaced them with stand-ins).

namespace mainwindow {

void EinzeldateiImporteRegistrieren();

} // namespace mainwindow
