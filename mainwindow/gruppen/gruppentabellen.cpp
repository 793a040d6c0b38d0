// The group window's "Fächer zuweisen (tabellarisch)" opens through the main window's dialog
// registry by name; the table itself lives with the group processing.

#include <QString>

#include "groups/grids/frmklassenunterricht.h"
#include "groups/gruppenaktion.h"
#include "mainwindow/startprozesse.h"

namespace {

[[maybe_unused]] const bool g_klassenUnterricht = [] {
    mainwindow::StartDialogRegistrieren(
        QStringLiteral("TFrm_KlassenUnterrichtEingeben"), [](const QVariantMap &) {
            return groups::GruppenAktion && groups::KlassenUnterrichtEingeben(*groups::GruppenAktion);
        });
    return true;
}();

} // namespace
