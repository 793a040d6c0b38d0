#pragma once

// The program start: the registered start modules in their order, the style and title, the
// single-instance check, the start-up window, the main window and the registered data modules.

#include <memory>

#include "core/util/startmodules.h"

class QApplication;
class QWidget;
class TKatalogEditorHost;

namespace mainwindow {

// The global single instances of the registered modules: the module initializations are run on
// construction, the data modules on createDataModules(); everything is freed in reverse order.
class ProgramModules
{
public:
    ProgramModules() { m_modules.create(util::StartPhase::ModuleInit); }
    void createDataModules() { m_modules.create(util::StartPhase::DataModules); }
    void destroyDataModules() { m_modules.destroy(util::StartPhase::DataModules); }
    QStringList created() const { return m_modules.created(); }

private:
    util::StartModules m_modules;
};

// The catalogue host the program installs for its lifetime: the catalogue objects open their
// editor ("+" quick-adds included) through it; it is removed again on destruction.
class ProgrammKatalogHost
{
public:
    ProgrammKatalogHost();
    ~ProgrammKatalogHost();
    ProgrammKatalogHost(const ProgrammKatalogHost &) = delete;
    ProgrammKatalogHost &operator=(const ProgrammKatalogHost &) = delete;

private:
    std::unique_ptr<TKatalogEditorHost> m_host;
};

// The user's list separator ("sList" of "Control Panel\International"): ";" when missing or empty.
void ListenTrennzeichenPruefen();

// Tries the named styles in order; Qt has none of them, so the platform's style stays.
void StilSetzen();

// The start-up window shown until the session start ends.
QWidget *createSplash();

// Everything between the module initializations and the main window: style, title, the
// single-instance check, the start-up window and the start flag of the data-protection notice.
// Returns the start-up window (the caller owns it), or nullptr when a second copy is declined.
QWidget *StartVorbereiten(QApplication &app);

// The whole start: returns the exit code of the message loop (or 0 when a second copy is declined).
int ProgrammStart(QApplication &app);

} // namespace mainwindow
