/*
 * Carries out the exam commands for the student currently selected in the list. Each command first
 * gets the student from schuelerMitRecht, which also tests the grade right. It then holds a
 * TBKLaufSperre while it works, either through the engine or directly through the student's
 * BKAbschluss and BKFaecher objects. The affected datasets are read again afterwards so that the
 * page shows what was written. The shared state is m_laeuft, which refuses a second command, and
 * the global AktSchueler. The page takes part only through the callbacks, and each one is tested
 * before it is called.
 */
#include "mainwindow/card/bkabschlussbefehle.h"

#include <QApplication>
#include <QSharedPointer>
#include <QVariantMap>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/gruppen/pruefungsnoten.h"
#include "mainwindow/startprozesse.h"
#include "rules/pruefungsalgorithmus.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/abschnittwaehlendialog.h"
#include "students/markierteschueler.h"
#include "students/schueler.h"
#include "students/schuelerbkabschluss.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// A missing, closed or empty dataset, an unknown field and a null value all give an empty string.
// Converted to a number that is 0, which the commands treat as "no student".
QString bkFeld(db::Dataset *d, const char *name)
{
    const db::Field *f =
        d && d->isActive() && !d->isEmpty() ? d->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

// Accepts null, so the commands can pass the members of AktSchueler unchecked. It belongs before a
// computation, bkNeuLesen after it.
void bkPosten(TSchuelerAbhaengigeDaten *objekt)
{
    if (objekt)
        objekt->ZustandPruefen();
}

void bkNeuLesen(TSchuelerAbhaengigeDaten *objekt)
{
    if (objekt)
        objekt->RefreshDatenQuelle();
}

bool istBKSchule()
{
    // Without a school object the general type sfG is assumed, so the answer is false.
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    return sf == sfBK || sf == sfSB;
}

// Disables the page's commands while one runs; a second start meanwhile is refused.
class TBKLaufSperre
{
public:
    // The callback is held by reference, so the std::function passed in must outlive this object.
    // The commands pass their own member Sperren.
    TBKLaufSperre(bool &flag, const std::function<void(bool)> &sperren) : m_flag(flag), m_sperren(sperren)
    {
        // The flag is set before the callback runs, so a callback that asks Laeuft() already gets
        // true.
        m_flag = true;
        if (m_sperren)
            m_sperren(true);
    }
    ~TBKLaufSperre()
    {
        // The flag must fall before the callback. On false the page works out its actions again
        // and enables them only when Laeuft() is false; in the reverse order they would all stay
        // disabled.
        m_flag = false;
        if (m_sperren)
            m_sperren(false);
    }

private:
    bool &m_flag;
    const std::function<void(bool)> &m_sperren;
};

} // namespace

// Decides from the stored rows, not from what the page has loaded. Whatever can't be determined
// counts as forbidden: no connection, no user, an ID of 0 or less, a failed query or an unknown
// student.
bool BKNotenAenderungErlaubt(qint64 schuelerID)
{
    db::Connection *c = DM1 ? DM1->connection() : nullptr;
    if (!c || schuelerID <= 0 || !MtnUser)
        return false;
    if (TessilSettings && TessilSettings->FSchulOptionen.NoteneingabeGesperrt)
        return false;
    // The left joins keep the student's row even when he has no term row or class. The missing
    // columns are then null, the class ID becomes 0 and no class lock is found, so the grade rule
    // at the end decides.
    db::ResultSet rs;
    // the student's term row of his current term, and the lock of its class
    if (!c->select(
            QStringLiteral("SELECT S.Schuljahresabschnitts_ID, A.Klassen_ID, K.NotenGesperrt FROM Schueler S "
                           "LEFT JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID=S.ID AND "
                           "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0 "
                           "LEFT JOIN Klassen K ON K.ID=A.Klassen_ID WHERE S.ID=?"),
            rs, {schuelerID}) ||
        rs.rows.isEmpty())
        return false;
    const QVariantList &r = rs.rows.first();
    // Only "+" locks the class; null or another value does not.
    if (r.value(2).toString() == QLatin1String("+"))
        return false;
    const TLeistungsSchuelerZeile zeile{r.value(0).toInt(), r.value(1).toInt()};
    const int akt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    return LeistungsdatenAendernErlaubt(BenutzerRechteVon(MtnUser), zeile, akt, zeile.Klassen_ID);
}

// Reads the row on which the student list stands at the moment of the call, so a later call may
// return another student. The commands therefore take the result once and keep it.
TBKSchueler TBKAbschlussBefehle::AktuellerSchueler()
{
    db::Dataset *q = DM1 ? DM1->qrySchueler : nullptr;
    TBKSchueler s;
    s.ID = bkFeld(q, "ID").toLongLong();
    s.Gliederung = bkFeld(q, "ASDSchulgliederung").trimmed();
    s.Jahrgang = bkFeld(q, "ASDJahrgang").trimmed();
    return s;
}

// Tests in order: student present, no command running, right to change grades. A missing student
// ends silently, the other two refusals show a message. The empty result has ID 0, so callers need
// to test only s.ID <= 0. A positive ID also guarantees that AktSchueler was set, which later code
// relies on when it dereferences it.
TBKSchueler TBKAbschlussBefehle::schuelerMitRecht() const
{
    TBKSchueler s = AktuellerSchueler();
    if (s.ID <= 0 || !AktSchueler)
        return TBKSchueler{};
    if (m_laeuft) {
        ui::MessageDialog(QStringLiteral("Es läuft bereits eine Berechnung."), ui::mtInformation, ui::mbOK);
        return TBKSchueler{};
    }
    if (!BKNotenAenderungErlaubt(s.ID)) {
        ui::MessageDialog(
            QStringLiteral("Sie haben keine Berechtigung, die Noten dieses Schülers zu ändern."), ui::mtError,
            ui::mbOK);
        return TBKSchueler{};
    }
    return s;
}

// Returns null silently without a school or connection, and with a message when the school type
// has no algorithm or the algorithm is busy. The callers use the pointer for one run and do not
// delete it. The engine's own Laeuft is tested because m_laeuft knows only the commands of this
// object.
rules::TPruefungsAlgorithmus *TBKAbschlussBefehle::engine() const
{
    if (!EigeneSchuleObj || !DM1 || !DM1->connection())
        return nullptr;
    rules::TPruefungsAlgorithmus *algo = rules::PruefungsAlgorithmusErzeugen(
        EigeneSchuleObj->SchulformKrz(), EigeneSchuleObj->SchulformNr(), EigeneSchuleObj->AktAbschnittID(),
        DM1->connection(), EigeneSchuleObj->AnzahlAbschnitte(), EigeneSchuleObj->DauerUnterrichtseinheit());
    if (!algo)
        ui::MessageDialog(QStringLiteral("Für diese Schulform ist kein Prüfungsalgorithmus vorhanden."),
                          ui::mtError, ui::mbOK);
    else if (algo->Laeuft()) {
        ui::MessageDialog(QStringLiteral("Es läuft bereits eine Berechnung."), ui::mtInformation, ui::mbOK);
        return nullptr;
    }
    return algo;
}

void TBKAbschlussBefehle::leistungenNeuLesen(qint64 schuelerID) const
{
    if (!AktSchueler || !AktSchueler->LernAbschnitt || !AktSchueler->Leistungen)
        return;
    // Grades are read again only while the loaded term row still belongs to the student of the
    // command. If the row is empty the comparison is 0 against a positive ID, and nothing happens.
    if (bkFeld(AktSchueler->LernAbschnitt->Datenquelle(), "Schueler_ID").toLongLong() != schuelerID)
        return;
    AktSchueler->Leistungen->RefreshDatenQuelle(); // a failure here changes nothing written
}

// Common path of the admission and oral exam commands, which differ only in the mode handed to the
// engine. The inner block releases the lock before SeiteAnpassen is called, so the page sees
// Laeuft() as false there.
void TBKAbschlussBefehle::bkLauf(const QString &modus, bool anpassen)
{
    const TBKSchueler s = schuelerMitRecht();
    if (s.ID <= 0)
        return;
    rules::TPruefungsAlgorithmus *algo = engine();
    if (!algo)
        return;
    {
        TBKLaufSperre sperre(m_laeuft, Sperren);
        bkPosten(AktSchueler->BKAbschluss);
        bkPosten(AktSchueler->BKFaecher);
        algo->setBK_Modus(modus);
        QString ergebnis;
        algo->Ausfuehren(true, QString::number(s.ID), ergebnis, true);
        // Reading again comes before the block ends, because releasing the lock already makes the
        // page rebuild itself from these datasets.
        bkNeuLesen(AktSchueler->BKAbschluss);
        bkNeuLesen(AktSchueler->BKFaecher);
    }
    if (anpassen && SeiteAnpassen)
        SeiteAnpassen();
}

void TBKAbschlussBefehle::ZulassungPruefen()
{
    // The page has to adapt afterwards because the stored admission decides which further actions
    // it offers.
    bkLauf(QStringLiteral("Z"), true);
}

void TBKAbschlussBefehle::MuendlPruefungenFestlegen()
{
    bkLauf(QStringLiteral("M"), false);
}

// BK schools run the engine in mode "A"; other school types use its ZP10 run and finish once the
// exam data are read again. Only the BK path goes on to the student list and the page.
void TBKAbschlussBefehle::AbschlussBerechnen()
{
    const TBKSchueler s = schuelerMitRecht();
    if (s.ID <= 0)
        return;
    rules::TPruefungsAlgorithmus *algo = engine();
    if (!algo)
        return;
    const bool bk = istBKSchule();
    {
        TBKLaufSperre sperre(m_laeuft, Sperren);
        bkPosten(AktSchueler->BKAbschluss);
        bkPosten(AktSchueler->BKFaecher);
        bkPosten(AktSchueler->BKAbschluss);
        QString ergebnis;
        if (bk) {
            algo->setBK_Modus(QStringLiteral("A"));
            algo->Ausfuehren(true, QString::number(s.ID), ergebnis, true);
        } else {
            algo->AusfuehrenZP10(true, QString::number(s.ID), ergebnis, QLatin1Char('A'));
        }
        bkNeuLesen(AktSchueler->BKAbschluss);
        bkNeuLesen(AktSchueler->BKFaecher);
    }
    if (!bk)
        return;
    // the engine wrote the student row (averages, leaving kind): the list shows it again
    if (ListeNeuLesen)
        ListeNeuLesen(s.ID);
    if (SeiteAnpassen)
        SeiteAnpassen();
}

// Asks before anything is written, so Cancel leaves all grades as they were. The engine is fetched
// only after the answer, so its busy test reflects the moment of the start.
void TBKAbschlussBefehle::AbschlussNotenInLeistungsDaten()
{
    const TBKSchueler s = schuelerMitRecht();
    if (s.ID <= 0)
        return;
    if (ui::MessageDialog(QStringLiteral("Die vorhandenen Noten im aktuellen Lernabschnitt werden durch die "
                                         "Abschlussnoten überschrieben"),
                          ui::mtInformation, ui::mbOKCancel) != ui::mrOk)
        return;
    rules::TPruefungsAlgorithmus *algo = engine();
    if (!algo)
        return;
    {
        TBKLaufSperre sperre(m_laeuft, Sperren);
        bkPosten(AktSchueler->BKAbschluss);
        bkPosten(AktSchueler->BKFaecher);
        QString ergebnis;
        algo->AusfuehrenZP10(true, QString::number(s.ID), ergebnis, QLatin1Char('U'));
    }
    // This run targets the performance data, so those are read again rather than the exam objects.
    leistungenNeuLesen(s.ID);
}

// Order of work: confirm, lock, clear the averages, bring the student's objects into order, ask
// for the options, fetch, read again. The fetch itself belongs to TSchuelerBKAbschluss; this
// command supplies the options and the choice of section.
void TBKAbschlussBefehle::LeistungsDatenHolen()
{
    const TBKSchueler s = schuelerMitRecht();
    auto *bk = AktSchueler ? TSchueler::Als<TSchuelerBKAbschluss>(AktSchueler->BKAbschluss) : nullptr;
    if (s.ID <= 0 || !bk)
        return;
    if (ui::MessageDialog(
            QStringLiteral(
                "Alle vorhandenen Leistungsdaten auf der Seite \"BK-Abschluss\" werden überschrieben"),
            ui::mtWarning, ui::mbOKCancel) != ui::mrOk)
        return;
    TBKLaufSperre sperre(m_laeuft, Sperren);
    // The averages are cleared before the source is asked for and stay cleared when it is not
    // chosen; a failure here is ignored.
    if (db::Query *liste = AktSchueler->Datenquelle(); liste && liste->isActive() && !liste->isEmpty()) {
        if (liste->edit()) {
            for (const char *f :
                 {"Durchschnittsnote", "DurchschnittsnoteFHR", "DSN_Text", "DSN_FHR_Text", "Berufsabschluss"})
                if (db::Field *feld = liste->findField(QString::fromLatin1(f)))
                    feld->clear();
            // When posting fails, the edit is cancelled so that the list does not stay in edit
            // mode.
            if (!liste->post())
                liste->cancel();
        }
    }
    bkPosten(AktSchueler->LernAbschnitt);
    bkPosten(AktSchueler->BKAbschluss);
    bkPosten(AktSchueler->BKFaecher);
    int holOption = 0;
    // Only section D01 in year "04" is asked for an option. D01 in year "03" keeps holOption 0,
    // and so does C01. The third argument of the fetch is false for D01 and true for every other
    // section.
    const bool d01 = s.Gliederung.left(3) == QLatin1String("D01");
    if (d01 && s.Jahrgang == QLatin1String("04")) {
        // The dialog receives the pointer, not a copy of the map, so the value it stores under
        // "HolOption" can be read here. Without that key the option is 0.
        TDialogErgebnis ergebnis(new QVariantMap);
        if (!StartDialogAufrufen(QString::fromLatin1(gruppen::DlgGliederungDHolOptionen),
                                 {{QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}}))
            return;
        holOption = ergebnis->value(QStringLiteral("HolOption")).toInt();
    }
    // the section the data come from is the user's choice; without one nothing is fetched
    TSchuelerBKAbschluss::setAbschnittWahl([](qint64) -> qint64 {
        TFrm_AbschnittWaehlen wahl(QApplication::activeWindow());
        return ui::execModal(&wahl) == QDialog::Accepted ? wahl.SJA_ID() : 0;
    });
    bk->Aktualisiere_Daten(s.ID, holOption, !d01, true);
    TSchuelerBKAbschluss::setAbschnittWahl({});
    bkNeuLesen(AktSchueler->BKAbschluss);
    bkNeuLesen(AktSchueler->BKFaecher);
}

// Works without the engine: the subjects object computes the provisional grades itself from the
// student and his section code. Answering No changes nothing.
void TBKAbschlussBefehle::VorlAbschlussNotenBerechnen()
{
    const TBKSchueler s = schuelerMitRecht();
    auto *faecher = AktSchueler ? TSchueler::Als<TSchuelerBKFaecher>(AktSchueler->BKFaecher) : nullptr;
    if (s.ID <= 0 || !faecher)
        return;
    if (ui::MessageDialog(
            QStringLiteral(
                "Vorhandene vorläufige Abschlussnoten werden überschrieben...Trotzdem fortfahren?"),
            ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    TBKLaufSperre sperre(m_laeuft, Sperren);
    faecher->ZustandPruefen();
    faecher->ZwischenNotenBerechnen(s.ID, s.Gliederung);
    faecher->RefreshDatenQuelle();
}

void TBKAbschlussBefehle::AlleFaecherLoeschen()
{
    const TBKSchueler s = schuelerMitRecht();
    auto *faecher = AktSchueler ? TSchueler::Als<TSchuelerBKFaecher>(AktSchueler->BKFaecher) : nullptr;
    if (s.ID <= 0 || !faecher)
        return;
    if (ui::MessageDialog(QStringLiteral("Alle Fächer löschen?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    TBKLaufSperre sperre(m_laeuft, Sperren);
    if (!faecher->AlleZeilenLoeschen(s.ID))
        ui::MessageDialog(QStringLiteral("Die Fächer konnten nicht gelöscht werden."), ui::mtError, ui::mbOK);
    // Runs after a failure too, so the grid shows the rows that are really stored.
    faecher->RefreshDatenQuelle();
}

} // namespace mainwindow
