/*
 * Keeps one certificate-remark window and shows it on request, wired to the connection of DM1 and
 * the section query of DM2. A static initialiser registers the opening function as a start dialog,
 * so it can be reached by name without a direct call.
 */
#include "mainwindow/dialoge/zeugnisbemfenster.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "mainwindow/startprozesse.h"
#include "selection/zeugnisbem.h"
#include "students/dm2.h"

namespace mainwindow {

namespace {

// Parented to the main window, so it goes with it; recreated when that went.
QPointer<TFrm_ZeugnisBem> g_fenster;

QString nachVorname()
{
    // The fields are read only past this check; with no open query or no row the name is empty.
    if (!DM1 || !DM1->qrySchueler->isActive() || DM1->qrySchueler->isEmpty())
        return {};
    const db::Dataset *s = DM1->qrySchueler;
    return s->fieldByName(QStringLiteral("Name"))->asString() + QStringLiteral(", ") +
           s->fieldByName(QStringLiteral("Vorname"))->asString();
}

[[maybe_unused]] const bool g_zeugnisBem = [] {
    StartDialogRegistrieren(QStringLiteral("TFrm_ZeugnisBem"),
                            [](const QVariantMap &) { return ZeugnisBemZeigen(); });
    return true;
}();

} // namespace

bool ZeugnisBemZeigen()
{
    if (!DM2 || !DM1)
        return false;
    if (!g_fenster) {
        g_fenster = new TFrm_ZeugnisBem(QApplication::activeWindow());
        g_fenster->setAttribute(Qt::WA_DeleteOnClose, false); // closing hides it
        g_fenster->NachVorname = nachVorname;
        g_fenster->Verbinden(DM1->connection(), DM2->qrySchuelerLernabschnitte);
    }
    g_fenster->show();
    g_fenster->raise();
    g_fenster->Aktualisieren();
    return true;
}

void ZeugnisBemAktualisieren()
{
    // A hidden window is skipped, because ZeugnisBemZeigen reloads it anyway when it is next
    // shown.
    if (g_fenster && g_fenster->isVisible())
        g_fenster->Aktualisieren();
}

} // namespace mainwindow
