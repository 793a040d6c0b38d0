#pragma once

// The program start: the program's single instances in their order, the style and title, the
// single-instance check, the start-up window, the main window and the provider module.

#include <memory>

class QApplication;
class QWidget;

namespace mainwindow {

// The global single instances of the program's modules; created in dependency order and freed
// in reverse order.
class ProgramModules
{
public:
    ProgramModules();
    ~ProgramModules();
    ProgramModules(const ProgramModules &) = delete;
    ProgramModules &operator=(const ProgramModules &) = delete;
};

// The user's list separator ("sList" of "Control Panel\International"): ";" when missing or empty.
void ListenTrennzeichenPruefen();

// Tries the named styles in order; Qt has none of them, so the platform's style stays.
void StilSetzen();

// The start-up window shown until the session start ends.
QWidget *createSplash();

// The whole start: returns the exit code of the message loop (or 0 when a second copy is declined).
int ProgrammStart(QApplication &app);

} // namespace mainwindow
