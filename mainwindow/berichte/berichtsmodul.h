#pragma once

// The report module in the program: after sign-in it is created on the school connection and
// registers with the main window (the message channel and the quick access); it goes with the
// main window.

class QWidget;

namespace mainwindow {

// The session step "ReportModuleErzeugen" (registered by this module; tests call it directly).
bool BerichtsmodulStarten(QWidget *fenster);
void BerichtsmodulBeenden();

} // namespace mainwindow
