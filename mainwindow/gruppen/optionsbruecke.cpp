// The card's commands that open group dialogs through the main window's registry: the options of
// the overview's concluded subjects and the exam pages' grade fetches, the group operations they run
// for the current student alone, and the reference levels of the current student.

#include <QApplication>
#include <QSharedPointer>
#include <QVariantMap>
#include <optional>

#include "core/db/connection.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "groups/dialoge/optionsdialoge.h"
#include "groups/gercalculator.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppenoperationen.h"
#include "groups/ops/abgeschlossenefaecher.h"
#include "groups/ops/teilleistungsaktionen.h"
#include "groups/ops/uebergaben.h"
#include "mainwindow/card/abiturseite.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/uebersichtbefehle.h"
#include "mainwindow/card/weitereseiten.h"
#include "mainwindow/gruppen/pruefungsnoten.h"
#include "mainwindow/startprozesse.h"
#include "signin/settings.h"
#include "students/markierteschueler.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow::gruppen {

namespace {

// The options are handed back only on OK; after a cancel the caller's result map stays untouched.
bool abgeschlFaecherOptionen(const QVariantMap &args)
{
    // Without a school object sfGY stands in for the school form. The minimum grade comes from the
    // caller and falls back to the stored setting only when the key is absent.
    groups::TFrm_ABGeschlFaecherOptionen dlg(EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY,
                                             args.value(QStringLiteral("MindestNoteAbgeschlFach"), groups::MindestNoteEinstellung()).toString(),
                                             QApplication::activeWindow());
    dlg.setMessageText(args.value(QStringLiteral("Text")).toString());
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    // The arguments are constant, so answers travel back through a shared pointer to a map placed
    // in them. A caller that passes none still gets true, but no answers.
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
    // The left join keeps a student who has no section in his current term: the row then comes
    // with a null class. Nothing is returned only when the query fails or the ID is unknown.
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
    // A missing Schueler_ID turns into 0 and is refused below, together with a missing engine,
    // connection or school.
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
    // A transaction is begun only when none is open. Inside a caller's transaction this function
    // neither commits nor rolls back, so the outer code decides about the calculated values even
    // after an error here.
    const bool eigene = !c->inTransaction();
    if (eigene && !c->begin()) {
        ui::MessageDialog(QStringLiteral("Referenzniveau berechnen: %1").arg(c->lastErrorText()), ui::mtError,
                          ui::mbOK);
        return false;
    }
    groups::TGERCalculator rechner(*c, EigeneSchuleObj->SchulformKrz(), EigeneSchuleObj->AnzahlAbschnitte());
    // The calculator reports by text: an empty string is success, anything else is the reason of
    // the failure.
    const QString fehler = rechner.Berechnen(schueler);
    if (!fehler.isEmpty()) {
        // Rolled back before the message opens, so the transaction does not stay open while the
        // user reads.
        if (eigene)
            c->rollback();
        ui::MessageDialog(
            QStringLiteral("Das Referenzniveau konnte nicht berechnet werden; nichts wurde gespeichert.\n%1")
                .arg(fehler),
            ui::mtError, ui::mbOK);
        return false;
    }
    if (eigene && !c->commit()) {
        // The text is fetched before the rollback, which may replace the connection's last error.
        const QString text = c->lastErrorText();
        c->rollback();
        ui::MessageDialog(QStringLiteral("Das Referenzniveau konnte nicht gespeichert werden.\n%1").arg(text),
                          ui::mtError, ui::mbOK);
        return false;
    }
    return true;
}

// The answers of an option dialog into the caller's result map.
void ergebnisSetzen(const QVariantMap &args, const QVariantMap &werte)
{
    // Existing keys of the caller's map are overwritten and others kept; without a map the answers
    // are dropped.
    if (const auto ergebnis = args.value(QStringLiteral("Ergebnis")).value<TDialogErgebnis>())
        for (auto it = werte.begin(); it != werte.end(); ++it)
            ergebnis->insert(it.key(), it.value());
}

bool notenHolOptionen(const QVariantMap &args)
{
    groups::TFrm_NotenHolOptionen dlg(EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY, QApplication::activeWindow());
    // The choice is narrowed only when the caller names the permitted kinds; an absent key leaves
    // the dialog's own selection.
    if (args.contains(QStringLiteral("ErlaubteNotenarten")))
        dlg.setErlaubteNotenarten(args.value(QStringLiteral("ErlaubteNotenarten")).toString());
    // a cancelled dialog counts as kind "?"
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.DieNotenart().isNull())
        return false;
    // The kind is a single character and is passed on as a string of length one, which the exam
    // page takes apart again with at(0).
    ergebnisSetzen(args, {{QStringLiteral("DieNotenart"), QString(dlg.DieNotenart())},
                          {QStringLiteral("VorhandeneLoeschen"), dlg.VorhandeneLoeschen()}});
    return true;
}

bool gliederungDHolOption(const QVariantMap &args)
{
    // Only a negative number means cancelled; 0 is a valid choice and is passed on.
    const int wahl = groups::GliederungDHolOptionWaehlen(QApplication::activeWindow());
    if (wahl < 0)
        return false;
    ergebnisSetzen(args, {{QStringLiteral("HolOption"), wahl}});
    return true;
}

// A group operation for the listed students alone; the rights are tested here as the group window
// tests them, each student in a transaction of its own. The findings show in the message list.
bool fuerSchueler(const QList<qint64> &schueler, const QVariantMap &optionen, const groups::TGruppenOperation &op,
                  const QString &titel)
{
    groups::TGruppenAktion *engine = groups::GruppenAktion;
    db::Connection *c = engine ? engine->Verbindung() : nullptr;
    if (!c || schueler.isEmpty())
        return false;
    // Rights and current term are read once, so all students of the call are tested against the
    // same state.
    const TBenutzerRechte rechte = engine->Rechte();
    const int akt = engine->Rahmen().aktAbschnittID;
    // Students whose master data, or performance data, may be changed. The operation gets the full
    // list as well: with IDs 5 and 7 and master data rights for 7 only, schueler holds both and
    // stamm holds just 7.
    QList<qint64> stamm, ld;
    for (qint64 id : schueler) {
        // An unknown student never enters the first list, while the second test is handed the
        // empty value and decides for itself.
        const std::optional<TLeistungsSchuelerZeile> zeile = schuelerZeile(*c, id);
        if (zeile && StammdatenAendernErlaubt(rechte, zeile->Klassen_ID))
            stamm << id;
        if (LeistungsdatenAendernErlaubt(rechte, zeile, akt, -1))
            ld << id;
    }
    QStringList zeilen;
    groups::TLaufErgebnis ergebnis;
    {
        // The run lives only in this block, so it has ended before the message list opens. Result
        // and lines are declared outside to survive it.
        groups::TGruppenLauf lauf(*c);
        groups::TGruppenAufruf aufruf{lauf, schueler, stamm, ld, akt, optionen};
        ergebnis = op(aufruf);
        // Built while the run still exists, because its findings are merged into the lines.
        zeilen = ergebnis.meldungsZeilen(lauf.befunde());
    }
    if (!zeilen.isEmpty())
        util::ShowMessageList(zeilen, titel);
    // Findings alone do not make the call fail: it gives false only for an error or an aborted
    // run.
    return ergebnis.fehler.isEmpty() && !ergebnis.abgebrochen;
}

// Collects the list first and then the single ID, dropping values not above 0. Schueler_IDs of 4,
// 0 and 9 with Schueler_ID 12 give 4, 9, 12; an empty result makes fuerSchueler return false.
QList<qint64> schuelerIDs(const QVariantMap &args)
{
    QList<qint64> ids;
    for (const QVariant &v : args.value(QStringLiteral("Schueler_IDs")).toList())
        if (v.toLongLong() > 0)
            ids << v.toLongLong();
    if (const qint64 id = args.value(QStringLiteral("Schueler_ID")).toLongLong(); id > 0)
        ids << id;
    return ids;
}

// The overview's fetch of concluded subjects into one term of the current student.
bool abgeschlFaecherHolen(const QVariantMap &args)
{
    // The keys for remarks, structure, class and grade limit are the ones abgeschlFaecherOptionen
    // writes, so its result map can be passed on. Missing keys become 0, empty or false.
    groups::TAbgeschlFaecherOptionen o;
    o.Jahr = args.value(QStringLiteral("Jahr")).toInt();
    o.abschn = args.value(QStringLiteral("Abschnitt")).toInt();
    o.Fach_ID = args.value(QStringLiteral("Fach_ID")).toLongLong();
    o.grenzNote = args.value(QStringLiteral("Notengrenze")).toString();
    o.nur_akt_FachKlasse = args.value(QStringLiteral("NurFachklasse")).toBool();
    o.mit_Kursart = args.value(QStringLiteral("NachKursart")).toBool();
    o.nur_akt_Gliederung = args.value(QStringLiteral("NurGliederung")).toBool();
    o.Fachbem = args.value(QStringLiteral("Bemerkungen")).toBool();
    // Comes from the settings and not from the caller; without settings it is off.
    o.nurNumerisch = TessilSettings && TessilSettings->FAbgeschlFaecherNurNumerisch;
    // The options travel as a copy inside the lambda, which is why the general option map stays
    // empty.
    return fuerSchueler(
        schuelerIDs(args), {},
        [o](groups::TGruppenAufruf &a) { return groups::AbgeschlosseneFaecherHolen(a, o); },
        QStringLiteral("Abgeschlossene Fächer holen"));
}

bool abgeschlFaecherLoeschen(const QVariantMap &args)
{
    return fuerSchueler(schuelerIDs(args), {}, &groups::AbgeschlosseneFaecherLoeschen,
                        QStringLiteral("Abgeschlossene Fächer löschen"));
}

// The exam grades of the current student from a partial-grade kind: the column first, then the run
// in the school's current term.
bool notenAusTeilleistungen(const QVariantMap &args, const QString &tabelle, int jahrgang)
{
    // Dialog and operation are looked up by name in the group registry; if either is absent, the
    // call ends before the user is asked anything.
    const groups::TGruppenOptionen *dialog =
        groups::GruppenOptionen(QStringLiteral("TFrmBKAbschlussNotenAusTeilleistungen"));
    const groups::TGruppenOperation *op =
        groups::GruppenFunktion(QStringLiteral("BKAbschlussNotenAusTeilleistungen"));
    if (!dialog || !op)
        return false;
    // The table name and year tell the dialog which exam it serves. An empty result is a cancel;
    // otherwise the chosen values become the options of the operation.
    const std::optional<QVariantMap> wahl =
        (*dialog)({{QStringLiteral("Tabellenname"), tabelle}, {QStringLiteral("Jahrgang"), jahrgang}});
    if (!wahl)
        return false;
    return fuerSchueler(schuelerIDs(args), *wahl, *op, QStringLiteral("Noten aus Teilleistungen holen"));
}

// Takes no options, so it starts without asking and shows its findings under its own title.
bool themaProjektkurs(const QVariantMap &args)
{
    return fuerSchueler(schuelerIDs(args), {}, &groups::ThemaProjektkurs,
                        QStringLiteral("Thema Projektkurs ermitteln"));
}

// This exam passes 0 as its year, since only the other exam page tells two years apart.
bool bkNotenAusTeilleistungen(const QVariantMap &args)
{
    return notenAusTeilleistungen(args, QStringLiteral("SchuelerBKFaecher"), 0);
}

bool zp10NotenAusTeilleistungen(const QVariantMap &args)
{
    // Only the two years that ZP10PruefungsJahrgang can name are accepted; its 0 for "no exam" and
    // a missing key both end here.
    const int jahrgang = args.value(QStringLiteral("Jahrgang")).toInt();
    if (jahrgang != 10 && jahrgang != 11)
        return false;
    return notenAusTeilleistungen(args, QStringLiteral("SchuelerZP10"), jahrgang);
}

// These names are also what the exam pages ask the registry for before they show their buttons, so
// a name left out here hides the command.
[[maybe_unused]] const bool g_optionsDialogeRegistriert = [] {
    StartDialogRegistrieren(QString::fromLatin1(DlgAbgeschlFaecherOptionen), &abgeschlFaecherOptionen);
    StartDialogRegistrieren(QString::fromLatin1(GruppeAbgeschlFaecherHolen), &abgeschlFaecherHolen);
    StartDialogRegistrieren(QString::fromLatin1(GruppeAbgeschlFaecherLoeschen), &abgeschlFaecherLoeschen);
    StartDialogRegistrieren(QString::fromLatin1(DlgNotenHolOptionen), &notenHolOptionen);
    StartDialogRegistrieren(QString::fromLatin1(DlgGliederungDHolOptionen), &gliederungDHolOption);
    StartDialogRegistrieren(QString::fromLatin1(GruppeBKNotenAusTL), &bkNotenAusTeilleistungen);
    StartDialogRegistrieren(QString::fromLatin1(GruppeZP10NotenAusTL), &zp10NotenAusTeilleistungen);
    StartDialogRegistrieren(QString::fromLatin1(DlgReferenzniveau), &referenzniveauBerechnen);
    StartDialogRegistrieren(QString::fromLatin1(GruppeThemaProjektkurs), &themaProjektkurs);
    return true;
}();

} // namespace

} // namespace mainwindow::gruppen
