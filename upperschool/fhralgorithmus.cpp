// The FHR run over students: one transaction per student for all pairs tried and the final
// recomputation of the best one, so a failure leaves the student's FHR rows as they were.

#include "upperschool/fhralgorithmus.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <optional>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "students/schuelerfhr.h"
#include "upperschool/abitur.h"

namespace upperschool {

namespace {

int fhrPunkte(const QVariant &v)
{
    bool ok = false;
    const int p = v.toString().trimmed().toInt(&ok);
    return ok ? p : 0;
}

QVariant fhrWert(const db::ResultSet &rs, int zeile, const QString &spalte)
{
    const int i = rs.indexOf(spalte);
    return i < 0 ? QVariant() : rs.rows[zeile].value(i);
}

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

bool TFHRAlgorithmus::fehler(const QString &was)
{
    MeldungAnhaengen(QStringLiteral("Fehler: %1: %2").arg(was, fConTessil->lastErrorText()));
    return false;
}

void TFHRAlgorithmus::AuSFuehren(const QString &schuelerIDs)
{
    FHeaderDone = false;
    const bool autoAbschluss = FSchuelerFHR->fAutoAbschluss;
    const bool showMsg = FSchuelerFHR->fShowMsg;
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
    for (const QString &id : ids) {
        if (FProgress)
            FProgress->setValue(FProgress->value() + 1);
        bool ok = false;
        FS_ID = id.trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        FHR_Erreicht = false;
        FHR_1 = FHR_2 = FHR_GesamtPunkte = 0;
        Versuche.clear();
        bool erreicht = false;
        {
            // A caller's transaction (group processing) holds the student's work itself.
            std::optional<db::Transaction> tx;
            if (!fConTessil->inTransaction())
                tx.emplace(*fConTessil);
            if ((!tx || tx->isActive()) && schuelerBerechnen() && (!tx || tx->commit())) {
                erreicht = FHR_Erreicht;
            } else {
                MeldungAnhaengen(QStringLiteral("Fehler: Die FHR-Berechnung wurde abgebrochen, nichts wurde "
                                                "gespeichert."));
                FHR_Erreicht = false;
            }
        }
        // The qualification is entered once the student's rows are stored; the same computation
        // again, outside the transaction, is what enters it.
        if (erreicht && autoAbschluss) {
            FSchuelerFHR->fAutoAbschluss = true;
            FSchuelerFHR->ErgebnisBerechnen(FS_ID, FPruefOrdnung);
            FSchuelerFHR->fAutoAbschluss = false;
        } else {
            FSchuelerFHR->Lese_Daten(FS_ID);
        }
        QCoreApplication::processEvents();
    }
    FSchuelerFHR->fAutoAbschluss = autoAbschluss;
    FSchuelerFHR->fShowMsg = showMsg;
    if (FProgress)
        FProgress->setValue(0);
    if (FZeigeMeldungen)
        MeldungenZeigen();
}

bool TFHRAlgorithmus::schuelerBerechnen()
{
    if (!FHRSchuelerLaden())
        return false;
    if (!IstAbiturPruefungsordnung(FPruefOrdnung)) {
        MeldungAnhaengen(QStringLiteral("Fehler: Keine oder falsche Prüfungsordnung: ") + FPruefOrdnung);
        return true;
    }
    if (!FSchuelerFHR->DatenAktualisieren(FS_ID, FPruefOrdnung, FLeistungsDatenHolen)) {
        MeldungAnhaengen(QStringLiteral("Fehler: Die FHR-Daten konnten nicht aktualisiert werden"));
        return false;
    }
    if (!HalbjahreErmitteln())
        return false;
    if (F_A_Anzahl == 0) {
        if (!FSchuelerFHR->DatenAktualisieren(FS_ID, FPruefOrdnung, false) || !HalbjahreErmitteln())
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
    if (!FHR_Erreicht && ab5.contains(FSchulform) && !PaareAb5Versuchen())
        return false;
    if (FHR_Erreicht) {
        if (!PaarBerechnen(FHR_1, FHR_2) || !KursartAllgSchreiben())
            return false;
        MeldungAnhaengen(QStringLiteral("Schulischer Teil der Fachhochschulreife erreicht"));
    } else {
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
    if (!fConTessil->select(QStringLiteral("select SchulformKrz from EigeneSchule"), rs))
        return fehler(QStringLiteral("Schule"));
    FSchulform = rs.rows.isEmpty() ? QString() : rs.rows[0].value(0).toString();
    if (!fConTessil->select(
            QStringLiteral("SELECT S.ID, S.Name, S.Vorname, A.PruefOrdnung, A.ASDSchulgliederung "
                           "FROM Schueler S, SchuelerLernabschnittsdaten A WHERE S.ID=? and "
                           "A.Schueler_ID=S.ID AND "
                           // "+0": the student's index, not a scan of the whole term's sections
                           "A.Schuljahresabschnitts_ID+0=S.Schuljahresabschnitts_ID"),
            rs, {FS_ID}))
        return fehler(QStringLiteral("Schüler"));
    FSchuelerName.clear();
    FPruefOrdnung.clear();
    FGliederungASD.clear();
    if (!rs.rows.isEmpty()) {
        FSchuelerName =
            rs.rows[0].value(1).toString() + QStringLiteral(", ") + rs.rows[0].value(2).toString();
        FPruefOrdnung = rs.rows[0].value(3).toString();
        FGliederungASD = rs.rows[0].value(4).toString();
    }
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

bool TFHRAlgorithmus::HalbjahreErmitteln()
{
    F_A_Fld.fill(QString());
    F_A_Anzahl = 0;
    db::ResultSet fhr, abschnitte;
    if (!fConTessil->select(QStringLiteral("SELECT * FROM SchuelerFHR WHERE Schueler_ID=?"), fhr, {FS_ID}))
        return fehler(QStringLiteral("FHR-Daten"));
    if (!fConTessil->select(
            QStringLiteral("select SJA.Jahr, SJA.Abschnitt, A.SemesterWertung, A.Wiederholung "
                           "from SchuelerLernabschnittsdaten A, Schuljahresabschnitte SJA where "
                           "A.Schueler_ID=? and A.WechselNr=0 and SJA.ID=A.Schuljahresabschnitts_ID "
                           "order by SJA.Jahr, SJA.Abschnitt"),
            abschnitte, {FS_ID}))
        return fehler(QStringLiteral("Abschnitte"));
    if (fhr.rows.isEmpty())
        return true;
    for (const char *wertung : {"+", "-"}) {
        for (const QVariantList &a : abschnitte.rows) {
            if (a.value(2).toString() != QLatin1String(wertung) || F_A_Anzahl >= 8)
                continue;
            const int jahr = a.value(0).toInt(), abschnitt = a.value(1).toInt();
            for (const QString &s : FHRSuffixe()) {
                const QVariant j = fhrWert(fhr, 0, QLatin1Char('J') + s);
                const QVariant an = fhrWert(fhr, 0, QLatin1Char('A') + s);
                if (j.isNull() || an.isNull())
                    continue;
                if (std::abs(j.toInt()) == jahr && an.toInt() == abschnitt) {
                    F_A_Fld[++F_A_Anzahl] = s;
                    break;
                }
            }
        }
    }
    return true;
}

bool TFHRAlgorithmus::ZweiHalbjahreBewertet()
{
    F_A.fill(false);
    db::ResultSet rs;
    if (!fConTessil->select(QStringLiteral("SELECT * FROM SchuelerFHRFaecher WHERE Schueler_ID=?"), rs,
                            {FS_ID}))
        return fehler(QStringLiteral("FHR-Fächer"));
    for (int k = 1; k <= 8; ++k) {
        if (F_A_Fld[k].isEmpty())
            continue;
        for (int z = 0; z < rs.rows.size() && !F_A[k]; ++z)
            F_A[k] = fhrPunkte(fhrWert(rs, z, QLatin1Char('P') + F_A_Fld[k])) > 0;
    }
    return (F_A[1] && F_A[2]) || (F_A[2] && F_A[3]) || (F_A[3] && F_A[4]);
}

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

bool TFHRAlgorithmus::RelevanzZuruecksetzen()
{
    // One statement for the row: ABS leaves positive and empty half-years as they are.
    QStringList j, r;
    for (const QString &s : FHRSuffixe()) {
        j << QStringLiteral("J%1=ABS(J%1)").arg(s);
        r << QStringLiteral("R%1=?").arg(s);
    }
    if (!fConTessil->execute(
            QStringLiteral("update SchuelerFHR set %1, AnzRelLK=NULL, AnzRelGK=NULL, AnzDefLK=NULL, "
                           "AnzDefGK=NULL, SummeLK=NULL, SummeGK=NULL, GesamtPunktzahl=NULL "
                           "where Schueler_ID=?")
                .arg(j.join(QLatin1Char(','))),
            {FS_ID}))
        return fehler(QStringLiteral("Relevanz"));
    QVariantList werte(8, QStringLiteral("-"));
    werte << FS_ID;
    if (!fConTessil->execute(QStringLiteral("update SchuelerFHRFaecher set %1 where Schueler_ID=?")
                                 .arg(r.join(QLatin1Char(','))),
                             werte))
        return fehler(QStringLiteral("Markierungen"));
    return true;
}

bool TFHRAlgorithmus::PaarBerechnen(int k1, int k2)
{
    FAbschnitt_1 = k1;
    FAbschnitt_2 = k2;
    const QString s1 = F_A_Fld[k1], s2 = F_A_Fld[k2];
    if (!IstFHRSuffix(s1) || !IstFHRSuffix(s2))
        return true;
    if (!RelevanzZuruecksetzen())
        return false;
    fC1.clear();
    fC2.clear();
    FSchreiben.clear();
    FHR_Belegung = false;

    db::ResultSet rs;
    if (!fConTessil->select(
            QStringLiteral("SELECT SF.*, F.StatistikKrz, F.FachKrz, F.Zeugnisdatenquelle_ID FROM "
                           "SchuelerFHRFaecher SF, EigeneSchule_Faecher F WHERE SF.Schueler_ID=? "
                           "AND F.ID=SF.Fach_ID ORDER BY SF.FSortierung"),
            rs, {FS_ID}))
        return fehler(QStringLiteral("FHR-Fächer"));
    const bool wb = FSchulform == QLatin1String("WB");
    for (int i = 0; i < rs.rows.size(); ++i) {
        TFHRZeile z;
        z.ID = fhrWert(rs, i, QStringLiteral("ID")).toInt();
        z.Fach_ID = fhrWert(rs, i, QStringLiteral("Fach_ID")).toInt();
        z.FachIntern = fhrWert(rs, i, QStringLiteral("FachKrz")).toString();
        z.Kursart1 = fhrWert(rs, i, QLatin1Char('K') + s1).toString();
        z.Kursart2 = fhrWert(rs, i, QLatin1Char('K') + s2).toString();
        z.Punkte1 = fhrPunkte(fhrWert(rs, i, QLatin1Char('P') + s1));
        z.Punkte2 = fhrPunkte(fhrWert(rs, i, QLatin1Char('P') + s2));
        const QString krz = fhrWert(rs, i, QStringLiteral("StatistikKrz")).toString();
        const int gruppe = fhrWert(rs, i, QStringLiteral("Zeugnisdatenquelle_ID")).toInt();
        const bool einer = z.Punkte1 > 0 || z.Punkte2 > 0, beide = z.Punkte1 > 0 && z.Punkte2 > 0;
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
            FachEintragen(fC1, z, krz, gruppe);
        else if (einer)
            FachEintragen(fC2, z, krz, gruppe);
    }
    QString ersteSprache;
    if (wb)
        ersteSprache = fConTessil
                           ->scalar(QStringLiteral("select S.Sprache from SchuelerSprachenfolge S where "
                                                   "S.Schueler_ID=? and S.ReihenfolgeNr=1"),
                                    {FS_ID})
                           .toString();
    FachgruppenBilden(ersteSprache);
    FHR_Belegung = BelegungPruefen();
    FHR_BelegungGes = FHR_BelegungGes || FHR_Belegung;
    if (!FHR_Belegung) {
        Versuche.push_back({k1, k2, -1, false});
        return true;
    }
    if (!PaarMarkieren())
        return false;
    // The FHR object reads the marks just written only from freshly opened queries.
    for (db::Query *q : {FSchuelerFHR->Datenquelle(),
                         FSchuelerFHR->fFHRFaecher ? FSchuelerFHR->fFHRFaecher->Datenquelle() : nullptr})
        if (q && q->isActive())
            q->close();
    if (!FSchuelerFHR->ErgebnisBerechnen(FS_ID, FPruefOrdnung)) {
        MeldungAnhaengen(
            QStringLiteral("Fehler: Das Ergebnis der Halbjahre %1 und %2 konnte nicht berechnet werden")
                .arg(s1, s2));
        return false;
    }
    if (!fConTessil->select(
            QStringLiteral("select FHRErreicht, GesamtPunktzahl from SchuelerFHR where Schueler_ID=?"), rs,
            {FS_ID}))
        return fehler(QStringLiteral("Ergebnis"));
    const bool erreicht = !rs.rows.isEmpty() && rs.rows[0].value(0).toString() == QLatin1String("+");
    const int punkte = rs.rows.isEmpty() ? 0 : rs.rows[0].value(1).toInt();
    Versuche.push_back({k1, k2, punkte, erreicht});
    if (erreicht && punkte > FHR_GesamtPunkte) {
        FHR_Erreicht = true;
        FHR_1 = k1;
        FHR_2 = k2;
        FHR_GesamtPunkte = punkte;
    }
    return true;
}

bool TFHRAlgorithmus::PaarMarkieren()
{
    if (!fConTessil->execute(QStringLiteral("update SchuelerFHR set J%1=-J%1, J%2=-J%2 where Schueler_ID=?")
                                 .arg(F_A_Fld[FAbschnitt_1], F_A_Fld[FAbschnitt_2]),
                             {FS_ID}))
        return fehler(QStringLiteral("Relevanz"));
    FSchreiben.clear();
    static const QStringList allgemein{QStringLiteral("GY"), QStringLiteral("GE"), QStringLiteral("BK"),
                                       QStringLiteral("SB")};
    if (allgemein.contains(FSchulform))
        MarkierenAllgemein();
    else if (FSchulform == QLatin1String("WB")) {
        if (FPruefOrdnung.startsWith(QLatin1String("APO-WBK10"), Qt::CaseInsensitive))
            MarkenSchreiben();
        else
            MarkierenWB();
    }
    return markenAusfuehren();
}

bool TFHRAlgorithmus::markenAusfuehren()
{
    // One statement per half-year for all its marked rows.
    for (const int n : {1, 2}) {
        const QString &s = F_A_Fld[n == 1 ? FAbschnitt_1 : FAbschnitt_2];
        QVariantList ids;
        for (const auto &[id, halbjahr] : FSchreiben)
            if (halbjahr == n)
                ids << id;
        if (IstFHRSuffix(s) && !zeilenSetzen(QLatin1Char('R') + s, QStringLiteral("+"), ids))
            return fehler(QStringLiteral("Markierungen"));
    }
    FSchreiben.clear();
    return true;
}

bool TFHRAlgorithmus::zeilenSetzen(const QString &spalte, const QVariant &wert, const QVariantList &ids)
{
    // Lists of a fixed length, so that the statements are prepared once for the run.
    constexpr int kJeAnweisung = 16;
    for (qsizetype von = 0; von < ids.size(); von += kJeAnweisung) {
        QVariantList werte{wert};
        werte << ids.mid(von, kJeAnweisung);
        const qsizetype anzahl = werte.size() - 1;
        for (qsizetype i = anzahl; i < kJeAnweisung; ++i)
            werte << werte.last();
        QStringList platzhalter(kJeAnweisung, QStringLiteral("?"));
        if (!fConTessil->execute(QStringLiteral("update SchuelerFHRFaecher set %1=? where ID in (%2)")
                                     .arg(spalte, platzhalter.join(QLatin1Char(','))),
                                 werte))
            return false;
    }
    return true;
}

bool TFHRAlgorithmus::KursartAllgSchreiben()
{
    db::ResultSet rs;
    if (!fConTessil->select(QStringLiteral("SELECT * FROM SchuelerFHR WHERE Schueler_ID=?"), rs, {FS_ID}))
        return fehler(QStringLiteral("FHR-Daten"));
    if (rs.rows.isEmpty())
        return true;
    QString s;
    for (int k = 7; k >= 0 && s.isEmpty(); --k) {
        const QVariant j = fhrWert(rs, 0, QLatin1Char('J') + FHRSuffixe()[k]);
        if (!j.isNull() && j.toInt() < 0)
            s = FHRSuffixe()[k];
    }
    if (s.isEmpty())
        return true;
    if (!fConTessil->select(
            QStringLiteral("Select ID, K%1 from SchuelerFHRFaecher where Schueler_ID=?").arg(s), rs, {FS_ID}))
        return fehler(QStringLiteral("Kursarten"));
    QVariantList lk, gk;
    for (const QVariantList &z : rs.rows) {
        const QString k = z.value(1).toString();
        if (!k.isEmpty())
            (k.left(2) == QLatin1String("LK") ? lk : gk) << z.value(0);
    }
    if (!zeilenSetzen(QStringLiteral("KursartAllg"), QStringLiteral("LK"), lk) ||
        !zeilenSetzen(QStringLiteral("KursartAllg"), QStringLiteral("GK"), gk))
        return fehler(QStringLiteral("Kursarten"));
    return true;
}

} // namespace upperschool
