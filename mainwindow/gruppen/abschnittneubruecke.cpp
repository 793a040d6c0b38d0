// The student card's term navigator creates a section through the group dialog, for the current
// student alone (no closing "Fertig").

#include "core/db/connection.h"
#include "groups/dialoge/abschnittneuindiv.h"
#include "groups/gruppenaktion.h"
#include "mainwindow/startprozesse.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow::gruppen {

namespace {

bool abschnittNeu(const QVariantMap &args)
{
    groups::TGruppenAktion *engine = groups::GruppenAktion;
    db::Connection *c = engine ? engine->Verbindung() : nullptr;
    const qint64 sid = args.value(QStringLiteral("Schueler_ID")).toLongLong();
    if (!c || sid <= 0)
        return false;
    // The class of the student's current main section decides a class teacher's right.
    const int klasse = c->scalar(QStringLiteral("select L.Klassen_ID from SchuelerLernabschnittsdaten L join "
                                                "Schueler S on S.ID=L.Schueler_ID and "
                                                "S.Schuljahresabschnitts_ID=L.Schuljahresabschnitts_ID "
                                                "where S.ID=? and (L.WechselNr=0 or L.WechselNr is null)"),
                                 {sid})
                           .toInt();
    groups::TFrm_AbschnittNeuIndiv dlg(c, {sid}, [engine, klasse](qint64 id) {
        return engine->StammdatenAendernErlaubt(id, klasse > 0 ? klasse : 0);
    });
    return ui::execModal(&dlg) == ui::mrOk;
}

[[maybe_unused]] const bool g_abschnittNeuRegistriert = [] {
    StartDialogRegistrieren(QStringLiteral("TFrm_AbschnittNeuIndiv"), &abschnittNeu);
    return true;
}();

} // namespace

} // namespace mainwindow::gruppen
