// The FHR run over students: one transaction per student for the rebuild and the writing of the
// final state, so a failure leaves the student's FHR rows as they were.

#include "upperschool/fhralgorithmus.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <optional>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "students/pruefungsregeln.h"
#include "students/schueler.h"
#include "upperschool/abitur.h"

namespace upperschool {

namespace {

// Works out for the listed students which two neighbouring half-years give the best school part of
// the FHR. AuSFuehren walks the list and hands a student to schuelerBerechnen, which loads his
// sections, brings his rows up to date, maps sections to column suffixes and then tries pair after
// pair. Pairs are marked in memory, in FFHRZeile and FFaecher, beside copies of the stored values,
// and ZeilenSchreiben later writes where the two differ. In these steps false means a failure that
// must not be committed; a student who simply does not qualify gets a message and true.
int fhrPunkte(const QString &v)
{
    bool ok = false;
    const int p = v.trimmed().toInt(&ok);
    // Text that is not a whole number counts as 0 points, which the callers treat like a half-year
    // without a mark; " 07 " gives 7.
    return ok ? p : 0;
}

// The index of a half-year in TFHRFachStand (the mark-column order), -1 for none.
int standIndex(const QString &suffix)
{
    // Asked for every pair and subject: the suffixes are taken from the column names once.
    static const std::array<QString, 8> suffixe = [] {
        std::array<QString, 8> a;
        for (int n = 1; n <= 8; ++n)
            a[size_t(n - 1)] = TSchuelerFHR::RelevanzSpalte(n).mid(1);
        return a;
    }();
    for (size_t i = 0; i < suffixe.size(); ++i)
        if (suffixe[i] == suffix)
            return int(i);
    return -1;
}

// The sign of a half-year's year carries its relevance: 2023 becomes -2023 when the half-year is
// chosen. Applying it twice cancels the mark, so PaarMarkieren relies on RelevanzZuruecksetzen
// having made the years positive first. Null stays null.
QVariant negiert(const QVariant &v)
{
    return v.isNull() ? v : QVariant(-v.toLongLong());
}

// Takes the relevance out of a year and keeps the year itself: -2023 and 2023 both give 2023, null
// stays null.
QVariant betrag(const QVariant &v)
{
    return v.isNull() ? v : QVariant(std::abs(v.toLongLong()));
}

// KopfSchreiben puts this notice before the first student's messages, once per run.
const QStringList &fhrKopf()
{
    static const QStringList zeilen{
        QStringLiteral("Gegenanzeige:"),
        QStringLiteral(
            "In äußerst seltenen Fällen – Wiederholung der Jahrgangsstufe 13/Q2 nach nicht bestandener"),
        QStringLiteral(
            "Abiturprüfung, wenn in der Qualifikationsphase bereits ein Halbjahr der 13/Q2 wiederholt"),
        QStringLiteral(
            "worden ist – kann es vorkommen, dass Tessil die FHR nicht oder nicht richtig ermitteln kann."),
        QStringLiteral("Bei zwei oder mehreren Fremdsprachen, Gesellschaftswissenschaften oder klassischen"),
        QStringLiteral(
            "Naturwissenschaften kann es in seltenen Fällen (dann, wenn die Halbjahresnoten extrem"),
        QStringLiteral(
            "unterschiedlich sind) vorkommen, dass Tessil nicht die für die Schülerin oder den Schüler"),
        QStringLiteral(
            "optimale Punktzahl der FHR ermittelt. Wir bitten Sie, in solchen Fällen um eine manuelle"),
        QStringLiteral("Kontrolle des von Tessil gelieferten Vorschlags."),
    };
    return zeilen;
}

} // namespace

// The order is part of the rules here: HalbjahreErmitteln takes the first suffix that matches, and
// KursartAllgSchreiben searches from the end for the latest relevant one. A position in this array
// is not an index into a subject's R, P and K values; standIndex translates the suffix for that.
const std::array<QString, 8> &FHRSuffixe()
{
    static const std::array<QString, 8> s{QStringLiteral("SII_2_1"),   QStringLiteral("SII_2_2"),
                                          QStringLiteral("SII_2_1_W"), QStringLiteral("SII_2_2_W"),
                                          QStringLiteral("SII_3_1"),   QStringLiteral("SII_3_2"),
                                          QStringLiteral("SII_3_1_W"), QStringLiteral("SII_3_2_W")};
    return s;
}

bool IstFHRSuffix(const QString &s)
{
    const auto &t = FHRSuffixe();
    return std::find(t.begin(), t.end(), s) != t.end();
}

TFHRAlgorithmus::TFHRAlgorithmus(TSchuelerFHR *schuelerFHR, bool zeigeMeldungen, db::Connection *verbindung,
                                 const QMap<QString, QString> &fachgruppen)
    : FSchuelerFHR(schuelerFHR), FZeigeMeldungen(zeigeMeldungen), fConTessil(verbindung)
{
    FFachgruppen = fachgruppen;
}

TFHRAlgorithmus::~TFHRAlgorithmus() = default;

void TFHRAlgorithmus::MeldungenZeigen()
{
    if (!slMsg.isEmpty())
        util::ShowMessageList(slMsg, QStringLiteral("Ergebnisse des Prüfungsalgorithmus"));
}

// Always returns false, so a caller can report and give up in one statement. The text comes from
// the connection's last error, so call it directly after the failing statement, before another one
// runs.
bool TFHRAlgorithmus::fehler(const QString &was)
{
    MeldungAnhaengen(QStringLiteral("Fehler: %1: %2").arg(was, fConTessil->lastErrorText()));
    return false;
}

// The two switches of the shared FHR object are saved, turned off for the run and put back at the
// end. abschlussEintragen turns fAutoAbschluss on again just for its own call, guided by the copy
// in FAutoAbschluss.
void TFHRAlgorithmus::AuSFuehren(const QString &schuelerIDs)
{
    FHeaderDone = false;
    const bool autoAbschluss = FSchuelerFHR->fAutoAbschluss;
    const bool showMsg = FSchuelerFHR->fShowMsg;
    FAutoAbschluss = autoAbschluss;
    FSchuelerFHR->fAutoAbschluss = false;
    FSchuelerFHR->fShowMsg = false;
    // The same statements run for every student: prepared once for the run.
    db::StatementCache anweisungen(*fConTessil);
    MeldungenLeeren();
    const QStringList ids = schuelerIDs.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (FProgress) {
        FProgress->setValue(0);
        FProgress->setMaximum(static_cast<int>(ids.size()));
    }
    // What was cached in an earlier run is dropped here, because school form, subject catalogue,
    // qualification codes and column positions may have changed since then. Within the run they
    // are read once and reused.
    FSchulformGelesen = false;
    FKatalogGelesen = false;
    FAbschlussKrz.clear();
    FFaecherSpalten.reset();
    // The rule texts do not change during the run.
    TRegelTexte regelTexte;
    // The FHR object points to a local variable from here on, so the pointer has to be cleared
    // before this method returns.
    FSchuelerFHR->fRegelTexte = &regelTexte;
    qint64 letzter = 0;
    for (const QString &id : ids) {
        if (FProgress)
            FProgress->setValue(FProgress->value() + 1);
        // Asked between students, never within one: those already committed keep their results,
        // and the current id is not started.
        if (Abgebrochen && Abgebrochen()) {
            MeldungAnhaengen(QStringLiteral("Abbruch durch Benutzer"));
            break;
        }
        bool ok = false;
        // An entry that is not a number is passed over without a message: "12,x,14" computes 12
        // and 14.
        FS_ID = id.trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        // The FHR object's data sets are read afresh for each student (for another one they are
        // opened anyway).
        if (letzter == 0 || FS_ID == letzter)
            schliessen();
        // The result fields describe one student; a total left from the one before would make a
        // weaker pair of this student lose against it.
        FHR_Erreicht = false;
        FHR_1 = FHR_2 = FHR_GesamtPunkte = 0;
        Versuche.clear();
        {
            // A caller's transaction (group processing) holds the student's work itself.
            std::optional<db::Transaction> tx;
            // Without a transaction of the caller one is opened for this student. Inside a
            // caller's transaction tx stays empty, and both the check for an active transaction
            // and the commit are skipped.
            if (!fConTessil->inTransaction())
                tx.emplace(*fConTessil);
            // The order of the conditions matters: the computation starts only in an active
            // transaction, and the commit is reached only when schuelerBerechnen returned true. A
            // failed commit is reported like a failed computation.
            if (!((!tx || tx->isActive()) && schuelerBerechnen() && (!tx || tx->commit()))) {
                MeldungAnhaengen(QStringLiteral("Fehler: Die FHR-Berechnung wurde abgebrochen, nichts wurde "
                                                "gespeichert."));
                FHR_Erreicht = false;
            }
        }
        letzter = FS_ID;
        // Runs after the student's transaction has gone out of scope, so events handled here, such
        // as repainting the progress bar, do not fall into a transaction opened by this loop.
        QCoreApplication::processEvents();
    }
    // The rows were written past the data sets; they stand on the last student, as the page that
    // started the run shows him.
    schliessen();
    // letzter is still 0 when no id could be read or the run was cancelled before the first
    // student; then there is nobody to show again.
    if (letzter > 0)
        FSchuelerFHR->Lese_Daten(letzter);
    FSchuelerFHR->fRegelTexte = nullptr;
    FSchuelerFHR->fAutoAbschluss = autoAbschluss;
    FSchuelerFHR->fShowMsg = showMsg;
    if (FProgress)
        FProgress->setValue(0);
    if (FZeigeMeldungen)
        MeldungenZeigen();
}

bool TFHRAlgorithmus::abschlussEintragen()
{
    // In the student's transaction: a qualification that cannot be entered takes his result back
    // with it, so the two never disagree.
    if (!FAutoAbschluss)
        return true;
    FSchuelerFHR->fAutoAbschluss = true;
    if (FSchuelerdaten.gespeichert && rest::DM_REST) {
        // The separator character keeps the two parts apart: without it "A1" with "2" and "A" with
        // "12" would share one cache entry.
        const QString schluessel = FSchuelerFHR->fPrfOrdnung + QChar(0x1f) + FSchuelerdaten.asdJahrgang;
        auto it = FAbschlussKrz.constFind(schluessel);
        if (it == FAbschlussKrz.constEnd()) {
            QString krz, abgangsart;
            // A search without success is cached too, as an empty code, so students with the same
            // regulation and year do not repeat it.
            if (!AbschlussOptionSuchen(*rest::DM_REST->mtblPruefOrd_Optionen, FSchuelerFHR->fPrfOrdnung,
                                       QStringLiteral("FHR"), FSchuelerdaten.asdJahrgang, krz, abgangsart))
                krz.clear();
            it = FAbschlussKrz.insert(schluessel, krz);
        }
        FSchuelerdaten.gespeichert->abschlussKrz = *it;
    }
    const bool ok = FSchuelerFHR->AbschlussEintragen(FS_ID, FSchuelerdaten);
    // Switched off before the result is looked at, so the flag does not stay on for the next
    // student when the entry fails.
    FSchuelerFHR->fAutoAbschluss = false;
    return ok || fehler(QStringLiteral("Abschluss"));
}

// Closes the FHR and the subject data set where they exist and are open. fhrZeileAusDaten and
// faecherLesen use an open data set as their source, so one left open could hand them values from
// before the last write.
void TFHRAlgorithmus::schliessen()
{
    for (db::Query *q : {FSchuelerFHR->Datenquelle(),
                         FSchuelerFHR->fFHRFaecher ? FSchuelerFHR->fFHRFaecher->Datenquelle() : nullptr})
        if (q && q->isActive())
            q->close();
}

// Returns false when the student's work must be given up. The cases that merely rule out a result
// (unsuitable regulation, no half-years found, too few with marks) add a message and return true,
// so the transaction is still committed.
bool TFHRAlgorithmus::schuelerBerechnen()
{
    // Everything kept per student is emptied before loading. FErsteSprache and FLetztesPaar matter
    // most: if they were still filled, the previous student's first language or computed pair
    // would be taken for this one's.
    FFHRZeile.clear();
    FFHRGespeichert.clear();
    FFaecher.clear();
    FFaecherGelesen.reset();
    FAufbau.clear();
    FImSpeicher = false;
    FErsteSprache.reset();
    FZurueckgesetzt = false;
    FErgebnis.reset();
    FLetztesPaar.reset();
    if (!FHRSchuelerLaden())
        return false;
    if (!IstAbiturPruefungsordnung(FPruefOrdnung)) {
        MeldungAnhaengen(QStringLiteral("Fehler: Keine oder falsche Prüfungsordnung: ") + FPruefOrdnung);
        return true;
    }
    if (!datenAktualisieren()) {
        MeldungAnhaengen(QStringLiteral("Fehler: Die FHR-Daten konnten nicht aktualisiert werden"));
        return false;
    }
    if (!HalbjahreErmitteln())
        return false;
    // A second reset without the rebuild finds the same half-years from rows in memory.
    if (F_A_Anzahl == 0) {
        // With the rows not in memory, the data are updated once more through the FHR object, this
        // time without asking for the rebuild, and row and half-years are determined again. If
        // that also finds no half-year, the student ends with a message.
        if (!FImSpeicher && (!FSchuelerFHR->DatenAktualisieren(FS_ID, FPruefOrdnung, false) ||
                             !fhrZeileAusDaten() || !HalbjahreErmitteln()))
            return false;
        if (F_A_Anzahl == 0) {
            MeldungAnhaengen(QStringLiteral("Fehler: Keine gültigen Abschnitte gefunden"));
            return true;
        }
    }
    if (!ZweiHalbjahreBewertet()) {
        MeldungAnhaengen(
            FSchulform == QLatin1String("WB")
                ? QStringLiteral("Fehler: Keine FHR-Berechnung möglich, da noch nicht mindestens das "
                                 "III. und IV. Semester belegt und bewertet worden ist")
                : QStringLiteral("Fehler: Keine FHR-Berechnung möglich, da noch nicht mindestens zwei "
                                 "Abschnitte der 12 bzw. der Q1 belegt und bewertet worden sind"));
        return true;
    }
    if (!PaareBis4Versuchen())
        return false;
    static const QStringList ab5{QStringLiteral("GY"), QStringLiteral("GE"), QStringLiteral("BK"),
                                 QStringLiteral("SB")};
    // Positions 5 to 8 are tried only when none of the first four gave a result, and not for "WB".
    // A later pair therefore cannot replace an earlier success, even with more points.
    if (!FHR_Erreicht && ab5.contains(FSchulform) && !PaareAb5Versuchen())
        return false;
    if (FHR_Erreicht) {
        // Memory holds the marks of the pair tried last, which need not be the best one. The best
        // pair has to be in place before the course kinds are derived from it and the rows are
        // written.
        if (!BestesPaarBerechnen())
            return false;
        KursartAllgSchreiben();
        if (!ZeilenSchreiben() || !abschlussEintragen())
            return false;
        MeldungAnhaengen(QStringLiteral("Schulischer Teil der Fachhochschulreife erreicht"));
    } else {
        // Without success the rows are written all the same: with the marks of the last pair
        // tried, or as the update left them when no pair was computed.
        if (!ZeilenSchreiben())
            return false;
        MeldungAnhaengen(QStringLiteral("Schulischer Teil der Fachhochschulreife nicht erreicht"));
        if (!FHR_BelegungGes)
            MeldungAnhaengen(QStringLiteral("Keine gültige Belegung gefunden"));
    }
    return true;
}

bool TFHRAlgorithmus::FHRSchuelerLaden()
{
    FNameDone = false;
    FHR_BelegungGes = false;
    db::ResultSet rs;
    FAbschnitte.clear();
    // The school's form does not change during a run.
    if (!FSchulformGelesen) {
        if (!fConTessil->select(QStringLiteral("select SchulformKrz from EigeneSchule"), rs))
            return fehler(QStringLiteral("Schule"));
        FSchulform = rs.rows.isEmpty() ? QString() : rs.rows[0].value(0).toString();
        FSchulformGelesen = true;
    }
    // The student with all his sections: the current one (the first of his term) gives name,
    // regulation and branch; the others the half-years, and what the writes find stored.
    QVariantList schueler;
    if (!TSchuelerFHR::AbschnitteLesen(*fConTessil, FS_ID, schueler, FAbschnitte))
        return fehler(QStringLiteral("Schüler"));
    FSchuelerName.clear();
    FPruefOrdnung.clear();
    FGliederungASD.clear();
    FSchuelerdaten = {};
    // The section whose id equals the student's term supplies name, regulation and branch. If the
    // term is null or matches no section, these stay empty and the check of the regulation in
    // schuelerBerechnen decides what happens.
    const QVariant termin = schueler.value(2);
    for (const TFHRAbschnitt &a : FAbschnitte) {
        if (termin.isNull() || a.abschnittID != termin.toLongLong())
            continue;
        FSchuelerName = schueler.value(0).toString() + QStringLiteral(", ") + schueler.value(1).toString();
        FPruefOrdnung = a.pruefOrdnung.toString();
        FGliederungASD = a.gliederung.toString();
        FSchuelerdaten = {termin.toLongLong(), schueler.value(3).toLongLong(), schueler.value(4).toString(),
                          FPruefOrdnung, TFHRGespeichert{schueler.value(5), schueler.value(6), FAbschnitte}};
        break;
    }
    // The semicolon lists hold subject codes, compared with the catalogue's StatistikKrz. For "WB"
    // the branch decides in PaarBerechnen whether points in one half-year are enough; the other
    // school forms all run as "GY".
    if (FSchulform != QLatin1String("WB")) {
        FGliederung = QStringLiteral("GY");
        FGesellschaft = QStringLiteral("PL;GE;SW;EK;PA;RK;PS;GL;DM");
    } else {
        FGesellschaft = QStringLiteral("GE;GW;SL;EK;PA;PL;VW;PS");
        // Every student gets his own branch, from the regulation when the branch key says nothing.
        if (FGliederungASD == QLatin1String("K02"))
            FGliederung = QStringLiteral("KL");
        else if (FGliederungASD == QLatin1String("G02"))
            FGliederung = QStringLiteral("AG");
        else
            FGliederung = WBGliederungAusPruefungsordnung(FPruefOrdnung);
    }
    KopfSchreiben();
    return true;
}

// Two flags control the output: FHeaderDone is reset per run and FNameDone per student, so the
// notice appears once and the name once for each student, with an empty line between the blocks.
void TFHRAlgorithmus::KopfSchreiben()
{
    FErrCnt = 0;
    if (!FHeaderDone) {
        slMsg << fhrKopf();
        FHeaderDone = true;
    }
    if (FNameDone)
        return;
    if (!slMsg.isEmpty())
        slMsg << QString();
    slMsg << FSchuelerName << QString(72, QLatin1Char('='))
          << (FPruefOrdnung.isEmpty() ? QStringLiteral("Prüfungsordnung: Keine Prüfungsordnung zugewiesen")
                                      : QStringLiteral("Prüfungsordnung: ") + FPruefOrdnung);
    FNameDone = true;
}

bool TFHRAlgorithmus::fhrZeileAusDaten()
{
    FFHRZeile.clear();
    // The FHR row as the rebuild left it in the FHR object's data set; read here when it has none.
    db::Query *q = FSchuelerFHR->Datenquelle();
    // The open data set counts as a source only if it stands on this student. If it is open but
    // has no record, FFHRZeile stays empty, and HalbjahreErmitteln then finds no half-years.
    if (q && q->isActive() && FSchuelerFHR->ZeigtID(FS_ID)) {
        if (!q->isEmpty())
            for (int i = 0; i < q->fieldCount(); ++i)
                if (q->field(i)->isDataField())
                    FFHRZeile.insert(q->field(i)->fieldName().toLower(), q->field(i)->value());
    } else {
        db::ResultSet fhr;
        if (!fConTessil->select(QStringLiteral("SELECT * FROM SchuelerFHR WHERE Schueler_ID=?"), fhr,
                                {FS_ID}))
            return fehler(QStringLiteral("FHR-Daten"));
        fhrZeileEintragen(fhr);
    }
    // The copy stands for what the database holds. ZeilenSchreiben compares against it, so it must
    // be taken before the row is changed in memory.
    FFHRGespeichert = FFHRZeile;
    return true;
}

void TFHRAlgorithmus::fhrZeileEintragen(const db::ResultSet &fhr)
{
    FFHRZeile.clear();
    if (fhr.rows.isEmpty())
        return;
    // Every student's read gives the same columns: their names are folded once.
    bool gleich = FFHRSpalten.size() == fhr.columns.size();
    for (qsizetype i = 0; gleich && i < fhr.columns.size(); ++i)
        gleich = FFHRSpalten[i] == fhr.columns[i].name;
    if (!gleich) {
        FFHRSpalten.clear();
        FFHRSpaltenKlein.clear();
        for (const db::ColumnInfo &c : fhr.columns) {
            FFHRSpalten << c.name;
            FFHRSpaltenKlein << c.name.toLower();
        }
    }
    const QVariantList &zeile = fhr.rows[0];
    for (qsizetype i = 0; i < FFHRSpaltenKlein.size(); ++i)
        FFHRZeile.insert(FFHRSpaltenKlein[i], zeile.value(i));
}

// Takes one of two ways. Normally the row is read and updated in memory and FImSpeicher becomes
// true; if NeuEintragenImSpeicher declines, the FHR object does the work through its data sets and
// the row is taken from there.
bool TFHRAlgorithmus::datenAktualisieren()
{
    FImSpeicher = false;
    FFaecherGelesen.reset();
    FAufbau.clear();
    db::ResultSet fhr;
    if (!fConTessil->select(QStringLiteral("SELECT * FROM SchuelerFHR WHERE Schueler_ID=?"), fhr, {FS_ID}))
        return fehler(QStringLiteral("FHR-Daten"));
    fhrZeileEintragen(fhr);
    // Taken before the half-years are entered, so that what the next call changes in FFHRZeile
    // shows up as a difference and gets written.
    FFHRGespeichert = FFHRZeile;
    if (!FSchuelerFHR->NeuEintragenImSpeicher(FAbschnitte, FFHRZeile)) {
        // A student without his row (he gets it there), locked or with an edit pending.
        FFHRGespeichert.clear();
        return FSchuelerFHR->DatenAktualisieren(FS_ID, FPruefOrdnung, FLeistungsDatenHolen) && fhrZeileAusDaten();
    }
    // The other way hands the regulation to DatenAktualisieren; here it is set directly, because
    // abschlussEintragen reads it from the FHR object for its search.
    FSchuelerFHR->fPrfOrdnung = FPruefOrdnung;
    // The subject rows in the order of the FHR object's data set.
    db::ResultSet faecher;
    if (!fConTessil->select(
            QStringLiteral("SELECT * FROM SchuelerFHRFaecher WHERE Schueler_ID=? ORDER BY FSortierung"), faecher,
            {FS_ID}))
        return fehler(QStringLiteral("FHR-Fächer"));
    // Without the rebuild asked for, a student without subject rows gets them, as reading them
    // through the FHR object gives them.
    const TSchueler *s = FSchuelerFHR->Schueler();
    const bool ohneZeilen = faecher.rows.isEmpty() && !(s && s->LoescheTotal);
    bool neuAufgebaut = false;
    if ((FLeistungsDatenHolen || ohneZeilen) && FSchuelerFHR->fFHRFaecher &&
        !FSchuelerFHR->fFHRFaecher->NeuAufbauenWennGeaendert(FS_ID, FPruefOrdnung, faecher, FAufbau,
                                                             neuAufgebaut))
        return false;
    // After a rebuild the rows read above are out of date, so faecherLesen must fetch them again.
    // Without one they are kept, which saves the second read.
    if (!neuAufgebaut)
        FFaecherGelesen = std::move(faecher);
    FImSpeicher = true;
    return true;
}

// Fills F_A_Fld from position 1 with the suffixes of the student's half-years; position 0 stays
// empty and F_A_Anzahl is the highest one used. Sections rated "+" come first and those rated "-"
// after them, so neighbours in this list are not necessarily neighbours in time.
bool TFHRAlgorithmus::HalbjahreErmitteln()
{
    F_A_Fld.fill(QString());
    F_A_Anzahl = 0;
    if (FFHRZeile.isEmpty())
        return true;
    // Year and number columns of the half-years, in the suffixes' order.
    static const auto spalten = [](QChar c) {
        std::array<QString, 8> a;
        for (size_t n = 0; n < a.size(); ++n)
            a[n] = c + FHRSuffixe()[n];
        return a;
    };
    static const std::array<QString, 8> jSpalten = spalten(QLatin1Char('J')), aSpalten = spalten(QLatin1Char('A'));
    for (const char *wertung : {"+", "-"}) {
        for (const TFHRAbschnitt &a : FAbschnitte) {
            // Sections without the term flag, or whose wechselNr is null or not 0, are left out.
            // The limit of 8 keeps the increment below within the positions the pair search uses.
            if (!a.mitTermin || a.wechselNr.isNull() || a.wechselNr.toLongLong() != 0 ||
                a.semesterWertung.toString() != QLatin1String(wertung) || F_A_Anzahl >= 8)
                continue;
            const int jahr = a.jahr.toInt(), abschnitt = a.abschnitt.toInt();
            for (size_t n = 0; n < FHRSuffixe().size(); ++n) {
                const QVariant &j = fhrFeld(jSpalten[n]);
                const QVariant &an = fhrFeld(aSpalten[n]);
                if (j.isNull() || an.isNull())
                    continue;
                // The year is compared without its sign, since a relevant half-year is stored
                // negative: -2023 with section 1 still matches the student's section 2023/1.
                if (std::abs(j.toInt()) == jahr && an.toInt() == abschnitt) {
                    F_A_Fld[++F_A_Anzahl] = FHRSuffixe()[n];
                    // One section fills at most one position, that of the first matching suffix.
                    break;
                }
            }
        }
    }
    return true;
}

// Read at the first student who needs it and kept for the run. The flag is set only after a
// successful read, so a failed one is tried again for the next student.
bool TFHRAlgorithmus::katalogLesen()
{
    if (FKatalogGelesen)
        return true;
    FKatalog.clear();
    db::ResultSet rs;
    if (!fConTessil->select(
            QStringLiteral(
                "SELECT ID, StatistikKrz, Zeugnisdatenquelle_ID FROM EigeneSchule_Faecher"),
            rs))
        return fehler(QStringLiteral("Fächer"));
    for (const QVariantList &z : std::as_const(rs.rows))
        FKatalog.insert(z.value(0).toLongLong(),
                        {z.value(1).toString(), z.value(2).toInt()});
    FKatalogGelesen = true;
    return true;
}

bool TFHRAlgorithmus::faecherLesen()
{
    FFaecher.clear();
    if (!katalogLesen())
        return false;
    // The subject rows as the rebuild left them in the FHR object's data set, in its order; read
    // here in the same order when it has none.
    TSchuelerFHRFaecher *objekt = FSchuelerFHR->fFHRFaecher;
    db::Query *q = objekt ? objekt->Datenquelle() : nullptr;
    // The sources have a fixed rank: rows kept by datenAktualisieren, then the object's open data
    // set if it stands on this student, then a fresh read. The two lambdas below hide which one is
    // in use.
    const bool ausDaten = !FFaecherGelesen && q && q->isActive() && objekt->ZeigtID(FS_ID);
    db::ResultSet rs;
    if (FFaecherGelesen)
        rs = *FFaecherGelesen;
    else if (!ausDaten &&
             !fConTessil->select(
                 QStringLiteral("SELECT * FROM SchuelerFHRFaecher WHERE Schueler_ID=? ORDER BY FSortierung, ID"),
                 rs, {FS_ID}))
        return fehler(QStringLiteral("FHR-Fächer"));
    const auto spalte = [&](const QString &name) {
        return ausDaten ? q->fieldIndex(name) : rs.indexOf(name);
    };
    const auto wert = [&](int zeile, int i) {
        return ausDaten ? q->rowValue(zeile, i) : rs.rows[zeile].value(i);
    };
    const int anzahl = ausDaten ? q->recordCount() : int(rs.rows.size());
    // The columns' positions, found again only when the read gives other columns.
    bool gleich = !ausDaten && FFaecherSpalten && FFaecherSpalten->namen.size() == rs.columns.size();
    for (qsizetype i = 0; gleich && i < rs.columns.size(); ++i)
        gleich = FFaecherSpalten->namen[i] == rs.columns[i].name;
    if (!gleich) {
        TFaecherSpalten sp;
        if (!ausDaten)
            for (const db::ColumnInfo &c : std::as_const(rs.columns))
                sp.namen << c.name;
        sp.id = spalte(QStringLiteral("ID"));
        sp.fachID = spalte(QStringLiteral("Fach_ID"));
        sp.fachKrz = spalte(QStringLiteral("FachKrz"));
        sp.kursartAllg = spalte(QStringLiteral("KursartAllg"));
        for (int n = 1; n <= 8; ++n) {
            // The first letter of the relevance column's name is cut off and R, P or K put in its
            // place, so index n-1 means the same half-year in all three arrays.
            const QString h = TSchuelerFHR::RelevanzSpalte(n).mid(1);
            sp.r[size_t(n - 1)] = spalte(QLatin1Char('R') + h);
            sp.p[size_t(n - 1)] = spalte(QLatin1Char('P') + h);
            sp.k[size_t(n - 1)] = spalte(QLatin1Char('K') + h);
        }
        FFaecherSpalten = std::move(sp);
    }
    const TFaecherSpalten sp = *FFaecherSpalten;
    // Positions taken from the data set are not kept: they belong to its field order, not to that
    // of a result set read here.
    if (ausDaten)
        FFaecherSpalten.reset();
    const int id = sp.id, fachID = sp.fachID, fachKrz = sp.fachKrz, kursartAllg = sp.kursartAllg;
    const std::array<int, 8> &r = sp.r, &p = sp.p, &k = sp.k;
    // Rebuilt values are matched to the rows by position, so both must have the same order. If the
    // counts differ, for instance because nothing was rebuilt, the stored values are the base.
    const bool aufbau = FAufbau.size() == size_t(anzahl);
    FFaecher.reserve(size_t(anzahl));
    for (int z = 0; z < anzahl; ++z) {
        TFachZeile f;
        f.stand.ID = wert(z, id).toLongLong();
        f.Fach_ID = wert(z, fachID).toLongLong();
        f.FachKrz = wert(z, fachKrz).toString();
        // A subject missing from the catalogue keeps imKatalog false and is passed over when a
        // pair is formed, but it stays in FFaecher and its marks are written with the others.
        if (const auto it = FKatalog.constFind(f.Fach_ID); it != FKatalog.constEnd()) {
            f.imKatalog = true;
            f.StatistikKrz = it->StatistikKrz;
            f.gruppe = it->gruppe;
        }
        f.stand.projektfach = f.StatistikKrz == QLatin1String("PX");
        f.gespeichertKursartAllg = kursartAllg < 0 ? QVariant() : wert(z, kursartAllg);
        f.basisKursartAllg = aufbau ? FAufbau[size_t(z)].KursartAllg : f.gespeichertKursartAllg;
        for (size_t n = 0; n < 8; ++n) {
            // Three states of a mark are kept: gespeichertR is what the database holds, basisR
            // what the rebuild made of it, and stand.R the working value that each pair
            // overwrites. faecherSchreiben compares the first with one of the other two.
            f.gespeichertR[n] = r[n] < 0 ? QVariant() : wert(z, r[n]);
            f.basisR[n] = aufbau ? FAufbau[size_t(z)].R[n] : f.gespeichertR[n];
            f.stand.R[n] = f.basisR[n].toString();
            f.stand.P[n] = wert(z, p[n]).toString();
            f.stand.K[n] = wert(z, k[n]).toString();
        }
        FFaecher.push_back(std::move(f));
    }
    return true;
}

// Returns a reference into the row, so callers can assign through it. For a column the row lacks
// they get a scratch value: it reads as null, what is assigned to it is lost, and the next such
// call clears it. No column is added this way.
QVariant &TFHRAlgorithmus::fhrFeld(const QString &spalte)
{
    // The few spellings asked for are folded once.
    static QHash<QString, QString> klein;
    auto k = klein.constFind(spalte);
    if (k == klein.constEnd())
        k = klein.insert(spalte, spalte.toLower());
    const auto it = FFHRZeile.find(*k);
    if (it == FFHRZeile.end()) {
        FLeer = QVariant();
        return FLeer;
    }
    return *it;
}

TFHRAlgorithmus::TFachZeile *TFHRAlgorithmus::fachZeile(qint64 id)
{
    for (TFachZeile &f : FFaecher)
        if (f.stand.ID == id)
            return &f;
    return nullptr;
}

// Besides answering the question it loads FFaecher and sets F_A, and the pair search needs both,
// so it has to run first. F_A[k] becomes true as soon as one subject has more than 0 points in
// that half-year. Two neighbours among positions 1 to 4 are required.
bool TFHRAlgorithmus::ZweiHalbjahreBewertet()
{
    F_A.fill(false);
    if (!faecherLesen())
        return false;
    for (int k = 1; k <= 8; ++k) {
        const int i = standIndex(F_A_Fld[k]);
        if (i < 0)
            continue;
        for (size_t z = 0; z < FFaecher.size() && !F_A[k]; ++z)
            F_A[k] = fhrPunkte(FFaecher[z].stand.P[size_t(i)]) > 0;
    }
    return (F_A[1] && F_A[2]) || (F_A[2] && F_A[3]) || (F_A[3] && F_A[4]);
}

// Tries three neighbouring pairs: from 1 these are 1/2, 2/3 and 3/4, from 5 they are 5/6, 6/7 and
// 7/8; 4/5 is not tried. False means that a computation failed, not that a pair missed the FHR.
bool TFHRAlgorithmus::paareVersuchen(int von)
{
    for (int k = von; k < von + 3; ++k)
        if (F_A[k] && F_A[k + 1] && !F_A_Fld[k].isEmpty() && !F_A_Fld[k + 1].isEmpty() &&
            QString::compare(F_A_Fld[k], F_A_Fld[k + 1], Qt::CaseSensitive) < 0 && !PaarBerechnen(k, k + 1))
            return false;
    return true;
}

bool TFHRAlgorithmus::PaareBis4Versuchen()
{
    return paareVersuchen(1);
}

bool TFHRAlgorithmus::PaareAb5Versuchen()
{
    return paareVersuchen(5);
}

void TFHRAlgorithmus::RelevanzZuruecksetzen()
{
    // Every half-year loses its relevance, the results and all marks go.
    for (const QString &s : FHRSuffixe()) {
        QVariant &j = fhrFeld(QLatin1Char('J') + s);
        j = betrag(j);
    }
    for (const char *c :
         {"AnzRelLK", "AnzRelGK", "AnzDefLK", "AnzDefGK", "SummeLK", "SummeGK", "GesamtPunktzahl"})
        fhrFeld(QString::fromLatin1(c)) = QVariant();
    for (TFachZeile &f : FFaecher)
        f.stand.R.fill(QStringLiteral("-"));
    // From now on faecherSchreiben writes the working marks. Before the first reset it writes
    // those of the rebuild, so a student without a computed pair does not lose them.
    FZurueckgesetzt = true;
}

// Computes one pair in five steps: reset, sort the subjects into fC1 and fC2, check the required
// courses, mark, and calculate. A pair that fails the course check is noted in Versuche with -1
// points and still returns true, so the search goes on.
bool TFHRAlgorithmus::PaarBerechnen(int k1, int k2)
{
    FAbschnitt_1 = k1;
    FAbschnitt_2 = k2;
    const QString s1 = F_A_Fld[k1], s2 = F_A_Fld[k2];
    const int i1 = standIndex(s1), i2 = standIndex(s2);
    if (i1 < 0 || i2 < 0)
        return true;
    FLetztesPaar.reset();
    // Remembers where this pair's messages begin, so that BestesPaarBerechnen can repeat exactly
    // these.
    const qsizetype meldungenVorher = slMsg.size();
    RelevanzZuruecksetzen();
    fC1.clear();
    fC2.clear();
    FSchreiben.clear();
    FHR_Belegung = false;

    const bool wb = FSchulform == QLatin1String("WB");
    for (const TFachZeile &f : std::as_const(FFaecher)) {
        if (!f.imKatalog)
            continue;
        TFHRZeile z;
        z.ID = int(f.stand.ID);
        z.Fach_ID = int(f.Fach_ID);
        z.FachIntern = f.FachKrz;
        z.Kursart1 = f.stand.K[size_t(i1)];
        z.Kursart2 = f.stand.K[size_t(i2)];
        z.Punkte1 = fhrPunkte(f.stand.P[size_t(i1)]);
        z.Punkte2 = fhrPunkte(f.stand.P[size_t(i2)]);
        const QString &krz = f.StatistikKrz;
        const bool einer = z.Punkte1 > 0 || z.Punkte2 > 0, beide = z.Punkte1 > 0 && z.Punkte2 > 0;
        // Outside "WB" points in one of the two half-years are enough. In "WB" both are needed,
        // except for project courses in branch "KL" and the FGesellschaft subjects in "AG". With 8
        // and 0 points a "KL" subject goes to fC2, a project course to fC1; with 0 and 0 a subject
        // goes to neither.
        bool gehoert = einer;
        if (wb) {
            if (FGliederung == QLatin1String("KL"))
                gehoert = (krz == QLatin1String("PX") || z.Kursart1 == QLatin1String("PJK") ||
                           z.Kursart2 == QLatin1String("PJK"))
                              ? einer
                              : beide;
            else if (FGliederung == QLatin1String("AG"))
                gehoert = inListe(FGesellschaft, krz) ? einer : beide;
            else
                gehoert = beide;
        }
        if (gehoert)
            FachEintragen(fC1, z, krz, f.gruppe);
        else if (einer)
            FachEintragen(fC2, z, krz, f.gruppe);
    }
    // Asked once per student and only for "WB". An empty answer also counts as read, because the
    // optional is then set, so later pairs do not repeat the query.
    if (wb && !FErsteSprache)
        FErsteSprache = fConTessil
                            ->scalar(QStringLiteral("select S.Sprache from SchuelerSprachenfolge S where "
                                                    "S.Schueler_ID=? and S.ReihenfolgeNr=1"),
                                     {FS_ID})
                            .toString();
    FachgruppenBilden(FErsteSprache.value_or(QString()));
    FHR_Belegung = BelegungPruefen();
    FHR_BelegungGes = FHR_BelegungGes || FHR_Belegung;
    if (!FHR_Belegung) {
        Versuche.push_back({k1, k2, -1, false});
        return true;
    }
    PaarMarkieren();
    std::vector<TFHRFachStand> zeilen;
    zeilen.reserve(FFaecher.size());
    for (const TFachZeile &f : std::as_const(FFaecher))
        zeilen.push_back(f.stand);
    // The calculation gets copies of the subject rows in the order of FFaecher. The marks are
    // copied back by index afterwards, so neither list may be reordered in between.
    FErgebnis = FSchuelerFHR->ErgebnisRechnen(FS_ID, FPruefOrdnung, zeilen);
    if (!FErgebnis) {
        MeldungAnhaengen(
            QStringLiteral("Fehler: Das Ergebnis der Halbjahre %1 und %2 konnte nicht berechnet werden")
                .arg(s1, s2));
        return false;
    }
    for (size_t i = 0; i < zeilen.size(); ++i)
        FFaecher[i].stand.R = zeilen[i].R;
    for (const auto &[spalte, wert] : FErgebnis->Spalten())
        fhrFeld(spalte) = wert;
    const bool erreicht = FErgebnis->erreicht;
    const int punkte = FErgebnis->GesamtPunktzahl.toInt();
    Versuche.push_back({k1, k2, punkte, erreicht});
    FLetztesPaar = TLetztesPaar{k1, k2, slMsg.mid(meldungenVorher), Versuche.back()};
    // Only a higher total replaces the best pair so far: if 1/2 and 2/3 both reach 250 points, 1/2
    // stays. As the total starts at 0, a pair without points cannot become the best.
    if (erreicht && punkte > FHR_GesamtPunkte) {
        FHR_Erreicht = true;
        FHR_1 = k1;
        FHR_2 = k2;
        FHR_GesamtPunkte = punkte;
    }
    return true;
}

// If the best pair was also the last one computed, its marks and results are still in memory, and
// repeating its messages and its entry in Versuche has the same outcome as a new computation.
// Otherwise the pair is computed again to bring its marks back.
bool TFHRAlgorithmus::BestesPaarBerechnen()
{
    // The computation depends only on the points, kinds and half-years, which no pair changes.
    if (!FLetztesPaar || FLetztesPaar->k1 != FHR_1 || FLetztesPaar->k2 != FHR_2)
        return PaarBerechnen(FHR_1, FHR_2);
    for (const QString &m : std::as_const(FLetztesPaar->meldungen))
        MeldungAnhaengen(m);
    Versuche.push_back(FLetztesPaar->versuch);
    return true;
}

void TFHRAlgorithmus::PaarMarkieren()
{
    // The two half-years become the relevant ones.
    for (const QString &s : {F_A_Fld[FAbschnitt_1], F_A_Fld[FAbschnitt_2]}) {
        QVariant &j = fhrFeld(QLatin1Char('J') + s);
        j = negiert(j);
    }
    FSchreiben.clear();
    static const QStringList allgemein{QStringLiteral("GY"), QStringLiteral("GE"), QStringLiteral("BK"),
                                       QStringLiteral("SB")};
    // The school form picks the marking rules, and within "WB" the start of the regulation's name
    // does. For any other form no subject is marked, though the two years above are already
    // negative.
    if (allgemein.contains(FSchulform))
        MarkierenAllgemein();
    else if (FSchulform == QLatin1String("WB")) {
        if (FPruefOrdnung.startsWith(QLatin1String("APO-WBK10"), Qt::CaseInsensitive))
            MarkenSchreiben();
        else
            MarkierenWB();
    }
    const int i1 = standIndex(F_A_Fld[FAbschnitt_1]), i2 = standIndex(F_A_Fld[FAbschnitt_2]);
    // The entries name the half-year as 1 or 2 within the pair; this is turned into the position
    // in the subject's R values. An id without a row is skipped.
    for (const auto &[id, halbjahr] : FSchreiben)
        if (TFachZeile *f = fachZeile(id))
            f->stand.R[size_t(halbjahr == 1 ? i1 : i2)] = QStringLiteral("+");
    FSchreiben.clear();
}

void TFHRAlgorithmus::KursartAllgSchreiben()
{
    // The relevant half-year with the highest position gives the general course kinds.
    int i = -1;
    for (int k = 7; k >= 0 && i < 0; --k) {
        const QVariant &j = fhrFeld(QLatin1Char('J') + FHRSuffixe()[k]);
        if (!j.isNull() && j.toInt() < 0)
            i = standIndex(FHRSuffixe()[k]);
    }
    if (i < 0)
        return;
    for (TFachZeile &f : FFaecher) {
        const QString &k = f.stand.K[size_t(i)];
        // "LK1" becomes "LK", any other non-empty kind "GK". With an empty kind kursartAllg stays
        // empty, and faecherSchreiben then falls back on the value from the rebuild.
        if (!k.isEmpty())
            f.kursartAllg = k.left(2) == QLatin1String("LK") ? QStringLiteral("LK") : QStringLiteral("GK");
    }
}

// Writes the FHR row, then the subject rows, then the average, each step depending on the success
// of the one before. Without an FHR row it does nothing and reports success.
bool TFHRAlgorithmus::ZeilenSchreiben()
{
    if (FFHRZeile.isEmpty())
        return true;
    // The FHR row: half-years and results in one statement, when one of them changes.
    QStringList zuweisungen;
    QVariantList werte;
    bool geaendert = false;
    const QStringList &spalten = TSchuelerFHR::ZeilenSpalten();
    static const QStringList klein = [&] {
        QStringList l;
        for (const QString &sp : spalten)
            l << sp.toLower();
        return l;
    }();
    for (qsizetype i = 0; i < spalten.size() && !geaendert; ++i) {
        const auto it = FFHRZeile.constFind(klein[i]);
        geaendert = it != FFHRZeile.constEnd() && !FHRWertGleich(FFHRGespeichert.value(klein[i]), *it);
    }
    // One changed column is enough to write every listed column the row has. The statement text
    // then stays the same from student to student as long as the columns do, and can be prepared
    // once.
    if (geaendert) {
        for (qsizetype i = 0; i < spalten.size(); ++i) {
            const auto it = FFHRZeile.constFind(klein[i]);
            if (it == FFHRZeile.constEnd())
                continue;
            zuweisungen << spalten[i] + QStringLiteral("=?");
            werte << *it;
        }
        werte << FS_ID;
        if (!fConTessil->execute(QStringLiteral("update SchuelerFHR set %1 where Schueler_ID=?")
                                     .arg(zuweisungen.join(QLatin1Char(','))),
                                 werte))
            return fehler(QStringLiteral("Relevanz"));
    }
    FFHRGespeichert = FFHRZeile;

    if (!faecherSchreiben())
        return false;
    // The average grade of the last pair computed, as its computation left it.
    if (FErgebnis && !FSchuelerFHR->DurchschnittSpeichern(FS_ID, FSchuelerdaten, FErgebnis->durchschnitt))
        return fehler(QStringLiteral("Durchschnittsnote"));
    return true;
}

bool TFHRAlgorithmus::faecherSchreiben()
{
    // Per column the value of each row: the marks of the last pair ("-" where none) once a pair
    // was computed, else as the rebuild left them; the general course kind where it is to be set.
    const auto marke = [this](const TFachZeile &f, size_t n) {
        return FZurueckgesetzt ? QVariant(f.stand.R[n]) : f.basisR[n];
    };
    const auto kursart = [](const TFachZeile &f) {
        return f.kursartAllg.isEmpty() ? f.basisKursartAllg : QVariant(f.kursartAllg);
    };
    // A rerun mostly stores what is stored: that is found before any statement is built.
    bool geaendert = false;
    for (size_t z = 0; z < FFaecher.size() && !geaendert; ++z) {
        const TFachZeile &f = FFaecher[z];
        for (size_t n = 0; n < 8 && !geaendert; ++n)
            geaendert = !FHRWertGleich(f.gespeichertR[n], marke(f, n));
        geaendert = geaendert || !FHRWertGleich(f.gespeichertKursartAllg, kursart(f));
    }
    if (!geaendert)
        return true;
    struct Spalte
    {
        QString name;
        std::vector<QVariant> werte; // by row
    };
    std::vector<Spalte> spalten;
    // The order is fixed: indexes 0 to 7 are the half-years, index 8 is KursartAllg. The update of
    // the stored values at the end relies on these positions.
    for (int n = 1; n <= 8; ++n) {
        Spalte sp{TSchuelerFHR::RelevanzSpalte(n), {}};
        for (const TFachZeile &f : std::as_const(FFaecher))
            sp.werte.push_back(marke(f, size_t(n - 1)));
        spalten.push_back(std::move(sp));
    }
    Spalte art{QStringLiteral("KursartAllg"), {}};
    for (const TFachZeile &f : std::as_const(FFaecher))
        art.werte.push_back(kursart(f));
    spalten.push_back(std::move(art));

    // One statement for the student: per column the rows of each value but the commonest, which
    // the others get. The lists have a fixed length (16, or the next power of two that holds the
    // longest), so that each shape of statement is prepared once per run.
    struct Gruppe
    {
        QVariant wert;
        QVariantList ids;
    };
    std::vector<std::vector<Gruppe>> gruppen;
    qsizetype jeListe = 16;
    for (const Spalte &sp : spalten) {
        std::vector<Gruppe> g;
        for (size_t z = 0; z < FFaecher.size(); ++z) {
            auto it = std::find_if(g.begin(), g.end(), [&](const Gruppe &x) {
                // Null is compared separately, so that NULL and an empty text stay two groups and
                // each row gets back what it had.
                return x.wert.isNull() == sp.werte[z].isNull() && x.wert == sp.werte[z];
            });
            if (it == g.end())
                it = g.insert(g.end(), Gruppe{sp.werte[z], {}});
            it->ids << FFaecher[z].stand.ID;
        }
        // The commonest value goes last, as the ELSE.
        const auto haeufigste = std::max_element(
            g.begin(), g.end(), [](const Gruppe &a, const Gruppe &b) { return a.ids.size() < b.ids.size(); });
        if (haeufigste != g.end())
            std::rotate(haeufigste, haeufigste + 1, g.end());
        // The last group needs no list, so its size does not count. One length serves all columns:
        // with a longest list of 17 ids it becomes 32, with 33 it becomes 64.
        for (size_t i = 0; i + 1 < g.size(); ++i)
            while (g[i].ids.size() > jeListe)
                jeListe *= 2;
        gruppen.push_back(std::move(g));
    }
    QStringList zuweisungen;
    QVariantList werte;
    const QString liste = QStringList(jeListe, QStringLiteral("?")).join(QLatin1Char(','));
    for (size_t c = 0; c < spalten.size(); ++c) {
        const std::vector<Gruppe> &g = gruppen[c];
        if (g.empty())
            continue;
        // If all rows share one value, a plain assignment replaces the CASE.
        if (g.size() == 1) {
            zuweisungen << spalten[c].name + QStringLiteral("=?");
            werte << g.front().wert;
            continue;
        }
        QString fall = spalten[c].name + QStringLiteral("=CASE");
        for (size_t i = 0; i + 1 < g.size(); ++i) {
            fall += QStringLiteral(" WHEN ID IN (%1) THEN ?").arg(liste);
            werte << g[i].ids;
            // Fills the list up by repeating its last id, which does not change what IN matches: 3
            // ids are followed by 13 repeats when the length is 16. The values must be added in
            // the order of the question marks: ids, then the value, the ELSE value last.
            for (qsizetype k = g[i].ids.size(); k < jeListe; ++k)
                werte << g[i].ids.last();
            werte << g[i].wert;
        }
        fall += QStringLiteral(" ELSE ? END");
        werte << g.back().wert;
        zuweisungen << fall;
    }
    if (zuweisungen.isEmpty())
        return true;
    // Belongs to the WHERE at the end of the statement, so it has to follow the values of all
    // columns.
    werte << FS_ID;
    if (!fConTessil->execute(QStringLiteral("update SchuelerFHRFaecher set %1 where Schueler_ID=?")
                                 .arg(zuweisungen.join(QLatin1Char(','))),
                             werte))
        return fehler(QStringLiteral("Markierungen"));
    // After the write the stored values are brought in line, so that a second call without changes
    // finds nothing to do. The distance from the start of FFaecher is the row number, the index
    // used in each column's list.
    for (TFachZeile &f : FFaecher) {
        for (size_t n = 0; n < 8; ++n)
            f.gespeichertR[n] = spalten[n].werte[size_t(&f - FFaecher.data())];
        f.gespeichertKursartAllg = spalten[8].werte[size_t(&f - FFaecher.data())];
    }
    return true;
}

} // namespace upperschool
