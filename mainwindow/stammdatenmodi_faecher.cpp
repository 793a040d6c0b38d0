// The subject editors as the mode switcher docks them.

#include <QTimer>

#include "mainwindow/stammdatenmodi.h"
#include "masterdata/abifacheinstellungen.h"
#include "masterdata/faecherbearbeiten.h"

namespace {

[[maybe_unused]] const bool faecherRegistriert = mainwindow::StammdatenModusRegistrieren(
    QStringLiteral("TFrm_FaecherBearbeiten"),
    [](const TModusKontext &) { return std::make_unique<TFrm_FaecherBearbeiten>(); });

[[maybe_unused]] const bool abiFaecherRegistriert = mainwindow::StammdatenModusRegistrieren(
    QStringLiteral("TFrm_AbiFachEinstellungen"), [](const TModusKontext &) {
        auto editor = std::make_unique<TFrm_AbiFachEinstellungen>();
        // Leaving the mode frees the form: not from inside its own button.
        editor->OnSchliessen = [] {
            QTimer::singleShot(0, [] {
                if (ModeSwitcher())
                    ModeSwitcher()->setMode(MODE_Schueler);
            });
        };
        return editor;
    });

} // namespace
