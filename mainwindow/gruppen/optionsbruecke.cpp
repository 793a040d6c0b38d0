// The card's commands that open group dialogs through the main window's registry: the options of
// the overview's concluded subjects, and the reference levels of the current student.

#include <QApplication>
#include <QSharedPointer>
#include <QVariantMap>
#include <optional>

#include "core/db/connection.h"
#include "core/school/eigeneschule.h"
#include "groups/dialoge/optionsdialoge.h"
#include "groups/gercalculator.h"
#include "groups/gruppenaktion.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/uebersichtbefehle.h"
#include "mainwindow/card/weitereseiten.h"
#include "mainwindow/startprozesse.h"
#include "students/markierteschueler.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow::gruppen {

namespace {

bool abgeschlFaecherOptionen(const QVariantMap &args)
{
    groups::TFrm_ABGeschlFaecherOptionen dlg(EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY,
                                             args.value(QStringLiteral("MindestNoteAbgeschlFach")).toString(),
                                             QApplication::activeWindow());
    dlg.setMessageText(args.value(QStringLiteral("Text")).toString());
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    if (const auto ergebnis = args.value(QStringLiteral("Ergebnis")).value<TDialogErgebnis>()) {
        ergebnis->insert(QStringLiteral("Bemerkungen"), dlg.FachBemerkungenUebernehmen());
        ergebnis->insert(QStringLiteral("NurGliederung"), dlg.NurAktuelleGliederungUebernehmen());
        ergebnis->insert(QStringLiteral("NurFachklasse"), dlg.NurAktuelleFachKlasseUebernehmen());
        ergebnis->insert(QStringLiteral("Notengrenze"), dlg.GrenzNote());
    }
    return true;
}

// The student's term and class as the grade-rights test takes them.
std::optional<TLeistungsSchuelerZeile> schuelerZeile(db::Connection &c, qint64 schueler)
{
    db::ResultSet rs;
    if (!c.select(QStringLiteral("select S.Schuljahresabschnitts_ID, A.Klassen_ID from Schueler S left join "
                                 "SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and "
                                 "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 "
                                 "where S.ID=?"),
                  rs, {schueler}) ||
        rs.rows.isEmpty())
        return std::nullopt;
    return TLeistungsSchuelerZeile{rs.rows.first().at(0).toInt(), rs.rows.first().at(1).toInt()};
}

// "Referenzniveau berechnen" for the current student: one transaction, the rights checked here.
bool referenzniveauBerechnen(const QVariantMap &args)
{
    groups::TGruppenAktion *engine = groups::GruppenAktion;
    db::Connection *c = engine ? engine->Verbindung() : nullptr;
    const qint64 schueler = args.value(QStringLiteral("Schueler_ID")).toLongLong();
    if (!c || schueler <= 0 || !EigeneSchuleObj)
        return false;
    if (!LeistungsdatenAendernErlaubt(engine->Rechte(), schuelerZeile(*c, schueler),
                                      engine->Rahmen().aktAbschnittID, -1)) {
        ui::MessageDialog(
            QStringLiteral("Sie haben nicht das Recht, die Leistungsdaten dieses Schülers zu ändern."),
            ui::mtWarning, ui::mbOK);
        return false;
    }
    const bool eigene = !c->inTransaction();
    if (eigene && !c->begin()) {
        ui::MessageDialog(QStringLiteral("Referenzniveau berechnen: %1").arg(c->lastErrorText()), ui::mtError,
                          ui::mbOK);
        return false;
    }
    groups::TGERCalculator rechner(*c, EigeneSchuleObj->SchulformKrz(), EigeneSchuleObj->AnzahlAbschnitte());
    const QString fehler = rechner.Berechnen(schueler);
    if (!fehler.isEmpty()) {
        if (eigene)
            c->rollback();
        ui::MessageDialog(
            QStringLiteral("Das Referenzniveau konnte nicht berechnet werden; nichts wurde gespeichert.\n%1")
                .arg(fehler),
            ui::mtError, ui::mbOK);
        return false;
    }
    if (eigene && !c->commit()) {
        const QString text = c->lastErrorText();
        c->rollback();
        ui::MessageDialog(QStringLiteral("Das Referenzniveau konnte nicht gespeichert werden.\n%1").arg(text),
                          ui::mtError, ui::mbOK);
        return false;
    }
    return true;
}

[[maybe_unused]] const bool g_optionsDialogeRegistriert = [] {
    StartDialogRegistrieren(QString::fromLatin1(DlgAbgeschlFaecherOptionen), &abgeschlFaecherOptionen);
    StartDialogRegistrieren(QString::fromLatin1(DlgReferenzniveau), &referenzniveauBerechnen);
    return true;
}();

} // namespace

} // namespace mainwindow::gruppen
