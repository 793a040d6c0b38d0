// The teacher and course tables of the statistics export.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <cmath>
#include <utility>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "exports/statistics/sdbexport.h"

namespace {
namespace sdbLehrer {

// Fills the teacher and course tables of the statistics database from the school database. Each
// table takes the same path: the source rows are read whole, SDBTabelleStarten gets title and row
// count, and between tabelleBeginnen and tabelleBeenden each exported row is built field by field
// with SDBFeldHinzu and sent with SDBZeileSchreiben. The helpers in front turn NULL, dates, flags
// and catalogue codes into the values the row writer takes. Both methods work with SJA_ID,
// SchulNrText and SchulformKrz, which have to be set beforehand, and both end by clearing progress
// and label.
QVariant wert(const db::ResultSet &rs, const QVariantList &zeile, const char *name)
{
    // A column missing from the result gives an invalid QVariant instead of an error, and so does
    // a row that is too short, because QList::value falls back to a default. A mistyped column
    // name therefore shows up as an empty field, not as a failure.
    const int i = rs.indexOf(QString::fromLatin1(name));
    return i < 0 ? QVariant() : zeile.value(i);
}

// NULL and a missing column both come back as an empty string, so callers need no NULL test of
// their own.
QString text(const db::ResultSet &rs, const QVariantList &zeile, const char *name)
{
    const QVariant v = wert(rs, zeile, name);
    return v.isNull() ? QString() : v.toString();
}

// A date or date-time of the school database as a moment (SQLite gives texts).
QDateTime zeitpunkt(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // Texts are tried from the most to the least exact form. The cut to 19 characters drops
    // fractions of a second: "2024-08-01 07:30:00.000" becomes "2024-08-01 07:30:00" and matches
    // the first pattern.
    const QString t = v.toString().trimmed();
    QDateTime d = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        d = QDateTime::fromString(t.left(19), Qt::ISODate);
    // The last try takes the first 10 characters as a date and the start of that day as the
    // moment. A text that is no date stays invalid here, and LehrerFuellen tests for that.
    if (!d.isValid())
        d = QDate::fromString(t.left(10), Qt::ISODate).startOfDay();
    return d;
}

using Paare = QList<std::pair<QString, QString>>;

// Two columns of a server catalogue in its order, read once; the cursor stays where it was.
Paare katalog(db::MemTable *rest::TDM_REST::*tabelle, const char *schluessel, const char *ergebnis)
{
    Paare paare;
    // Without the catalogue object, an open table or one of the two columns the list stays empty.
    // The lookups then find nothing and the export goes on with empty codes.
    db::MemTable *t = rest::DM_REST ? rest::DM_REST->*tabelle : nullptr;
    if (!t || !t->isActive())
        return paare;
    db::Field *k = t->findField(QString::fromLatin1(schluessel));
    db::Field *e = t->findField(QString::fromLatin1(ergebnis));
    if (!k || !e)
        return paare;
    // The order of the calls matters: the position is taken before first() moves the cursor, and
    // it is restored while the controls are still disabled.
    const auto marke = t->bookmark();
    t->disableControls();
    for (t->first(); !t->eof(); t->next())
        paare.append({k->asString(), e->asString()});
    t->gotoBookmark(marke);
    t->enableControls();
    return paare;
}

// Exact, case-sensitive match; the first pair with the key wins, and an unknown key gives an empty
// text.
QString nachschlagen(const Paare &paare, const QString &schluessel)
{
    // Answered here so that an empty key cannot match a catalogue row whose own key is empty.
    if (schluessel.isEmpty())
        return QString();
    for (const auto &[k, e] : paare)
        if (k == schluessel)
            return e;
    return QString();
}

// The first row whose key begins with the code (the catalogue's keys carry suffixes).
QString mitPraefix(const Paare &paare, const QString &code)
{
    // Every string starts with the empty string, so without this test an empty code would return
    // the value of the first row.
    if (code.isEmpty())
        return QString();
    // The catalogue's order decides between keys with the same beginning: with "AB1" before "AB2",
    // the code "AB" gives the value of "AB1".
    for (const auto &[k, e] : paare)
        if (k.startsWith(code))
            return e;
    return QString();
}

// A decimal of the school database as the text the row writer takes.
QString dezimal(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    // The type letter F takes a decimal text with a comma or a point, so a column stored as text,
    // such as "25,5", passes as well as a real number.
    return v.toString();
}

// Anything but "+", NULL included, counts as not set.
bool plus(const QString &s)
{
    return s == QLatin1String("+");
}

} // namespace sdbLehrer
} // namespace

// Writes SDB_LEHRER first, then three qualification tables and three tables of hours; the last two
// groups are each driven by a description array and one loop. Only teachers with "+" in both
// Sichtbar and Statistik are taken. The teacher rows and the hours also need a
// LehrerAbschnittsdaten record of SJA_ID, the qualifications do not.
void TSDB_ExpOrt::LehrerFuellen()
{
    using namespace sdbLehrer;
    const QString plusZeichen = QStringLiteral("+");
    const QChar S(QLatin1Char('S')), I(QLatin1Char('I')), F(QLatin1Char('F'));
    const bool bkSb = SchulformKrz == QLatin1String("BK") || SchulformKrz == QLatin1String("SB");

    m_tabelle = QStringLiteral("SDB_LEHRER");
    // School management valid today: begun before today and ending after it. The rows come
    // without an order; the first row of a teacher decides.
    const QDateTime heute = QDate::currentDate().startOfDay();
    const db::ResultSet leitung =
        lesen(QStringLiteral("select * from Schulleitung where Von<? and Bis>?"), {heute, heute});
    QHash<qint64, int> leitungsfunktion;
    for (const QVariantList &z : leitung.rows) {
        // SQLite compares the stored texts; a date without time would pass on the first day.
        const QDateTime von = zeitpunkt(wert(leitung, z, "Von"));
        const QDateTime bis = zeitpunkt(wert(leitung, z, "Bis"));
        // Both bounds are strict against midnight of today. On 2024-09-10 a Von of 2024-09-10 is
        // too late and a Bis of 2024-09-10 00:00 is already over, whereas a Bis of 2024-09-11
        // still counts. A row with an empty or unreadable date is dropped.
        if (!von.isValid() || !bis.isValid() || !(von < heute) || !(bis > heute))
            continue;
        const qint64 lehrer = wert(leitung, z, "LehrerID").toLongLong();
        // The test keeps the first row; a plain insert would let the last one win.
        if (!leitungsfunktion.contains(lehrer))
            leitungsfunktion.insert(lehrer, wert(leitung, z, "LeitungsfunktionID").toInt());
    }
    // Read once before the loop: the teacher record holds the kuerzel of the reason, the export
    // wants its schluessel.
    const Paare zugang = katalog(&rest::TDM_REST::mtblLehrerZugangsgrund, "kuerzel", "schluessel");
    const Paare abgang = katalog(&rest::TDM_REST::mtblLehrerAbgangsgrund, "kuerzel", "schluessel");

    // A teacher without a section record for SJA_ID gets no row, because StammschulNr,
    // PflichtstdSoll and the employment columns come from that record.
    const db::ResultSet lehrer =
        lesen(QStringLiteral(
                  "select L.ID, L.Nachname, L.Vorname, L.Kuerzel, L.LIDKrz, L.Geburtsdatum, L.Geschlecht, "
                  "L.SerNr, L.StaatKrz,L.Statistik, L.DatumZugang, L.GrundZugang, L.DatumAbgang, "
                  "L.GrundAbgang, A.StammschulNr,A.PflichtstdSoll, A.Rechtsverhaeltnis, "
                  "A.Beschaeftigungsart, A.Einsatzstatus from K_Lehrer L, LehrerAbschnittsdaten A where "
                  "L.Sichtbar=? and L.Statistik=? and A.Lehrer_ID=L.ID and "
                  "A.Schuljahresabschnitts_ID=? order by L.ID"),
              {plusZeichen, plusZeichen, SJA_ID});
    SDBTabelleStarten(QStringLiteral("SDB_LEHRER"), int(lehrer.rows.size()));
    tabelleBeginnen();
    for (const QVariantList &z : lehrer.rows) {
        schritt();
        const qint64 id = wert(lehrer, z, "ID").toLongLong();
        SDBFeldHinzu(QStringLiteral("ID"), QString::number(id), I);
        SDBFeldHinzu(QStringLiteral("NACHNAME"), text(lehrer, z, "Nachname"), S);
        SDBFeldHinzu(QStringLiteral("VORNAME"), text(lehrer, z, "Vorname"), S);
        SDBFeldHinzu(QStringLiteral("KUERZEL"), text(lehrer, z, "Kuerzel"), S);
        SDBFeldHinzu(QStringLiteral("LIDKRZ"), text(lehrer, z, "LIDKrz"), S);
        SDBFeldHinzu(QStringLiteral("GEBURTSDATUM"), SDBDatum(wert(lehrer, z, "Geburtsdatum")), S);
        SDBFeldHinzu(QStringLiteral("GESCHLECHT"), text(lehrer, z, "Geschlecht"), S);
        SDBFeldHinzu(QStringLiteral("SERIENNR"), text(lehrer, z, "SerNr").toUpper(), S);
        SDBFeldHinzu(QStringLiteral("STAATSANGEHOERIGKEIT"), text(lehrer, z, "StaatKrz"), S);
        SDBFeldHinzu(QStringLiteral("RECHTSVERHAELTNIS"), text(lehrer, z, "Rechtsverhaeltnis"), S);
        SDBFeldHinzu(QStringLiteral("BESCHAEFTIGUNGSART"), text(lehrer, z, "Beschaeftigungsart"), S);
        SDBFeldHinzu(QStringLiteral("EINSATZSTATUS"), text(lehrer, z, "Einsatzstatus"), S);
        SDBFeldHinzu(QStringLiteral("Statistik"),
                     plus(text(lehrer, z, "Statistik")) ? QStringLiteral("1") : QStringLiteral("0"), S);
        SDBFeldHinzu(QStringLiteral("PFLICHTSTDSOLL"), dezimal(wert(lehrer, z, "PflichtstdSoll")), F);
        SDBFeldHinzu(QStringLiteral("ZUGANGSDATUM"), SDBDatum(wert(lehrer, z, "DatumZugang")), S);
        SDBFeldHinzu(QStringLiteral("ZUGANGSGRUND"), nachschlagen(zugang, text(lehrer, z, "GrundZugang")), S);
        SDBFeldHinzu(QStringLiteral("ABGANGSDATUM"), SDBDatum(wert(lehrer, z, "DatumAbgang")), S);
        SDBFeldHinzu(QStringLiteral("ABGANGSGRUND"), nachschlagen(abgang, text(lehrer, z, "GrundAbgang")), S);
        const auto funktion = leitungsfunktion.constFind(id);
        // Only the functions 1 and 2 are passed on. For another function, or none, the column is
        // left out of the row instead of being written empty.
        if (funktion != leitungsfunktion.cend() && (*funktion == 1 || *funktion == 2))
            SDBFeldHinzu(QStringLiteral("SCHULLEITUNG"), QString::number(*funktion), S);
        SDBFeldHinzu(QStringLiteral("STAMMSCHUL_NR"), text(lehrer, z, "StammschulNr"), S);
        SDBFeldHinzu(QStringLiteral("SCHUL_NR"), SchulNrText, S);
        SDBZeileSchreiben(m_sdb, QStringLiteral("SDB_LEHRER"));
        ereignisse();
    }
    tabelleBeenden();

    // The qualifications belong to the teacher, not to a section.
    struct Befaehigung
    {
        const char *tabelle, *quelle, *alias;
        const char *spalten[3][2]; // target column, source column ("" writes "*")
    };
    const Befaehigung befaehigungen[] = {
        {"SDB_LEHRERLEHRAMT",
         "LehrerLehramt",
         "LL",
         {{"LEHRAMTKRZ", "LehramtKrz"},
          {"LEHRAMTANERKENNUNGKRZ", "LehramtAnerkennungKrz"},
          {nullptr, nullptr}}},
        {"SDB_LEHRERLEHRAMTFACHR",
         "LehrerLehramtFachr",
         "LLF",
         {{"LEHRAMTKRZ", ""}, {"FACHRKRZ", "FachrKrz"}, {"FACHRANERKENNUNGKRZ", "FachrAnerkennungKrz"}}},
        {"SDB_LEHRERLEHRAMTLEHRBEF",
         "LehrerLehramtLehrbef",
         "LLL",
         {{"LEHRAMTKRZ", ""},
          {"LEHRBEFKRZ", "LehrbefKrz"},
          {"LEHRBEFANERKENNUNGKRZ", "LehrbefAnerkennungKrz"}}},
    };
    for (const Befaehigung &b : befaehigungen) {
        const QString tabelle = QString::fromLatin1(b.tabelle);
        const QString alias = QString::fromLatin1(b.alias);
        m_tabelle = tabelle;
        // Table names and aliases cannot be bound as parameters, so they are put into the text,
        // and they come from the constant array above alone. The first entry gives "select LL.*
        // from LehrerLehramt LL, K_Lehrer L where LL.Lehrer_ID=L.ID ...".
        const db::ResultSet rs = lesen(
            QStringLiteral("select %1.* from %2 %1, K_Lehrer L where %1.Lehrer_ID=L.ID and L.Sichtbar=? "
                           "and L.Statistik=?")
                .arg(alias, QString::fromLatin1(b.quelle)),
            {plusZeichen, plusZeichen});
        SDBTabelleStarten(tabelle, int(rs.rows.size()));
        tabelleBeginnen();
        for (const QVariantList &z : rs.rows) {
            schritt();
            SDBFeldHinzu(QStringLiteral("LEHRER_ID"), text(rs, z, "Lehrer_ID"), I);
            for (const auto &spalte : b.spalten) {
                // A null target marks an unused slot of the three. It has to be tested before
                // spalte[1] is dereferenced, which is null in the same slot.
                if (!spalte[0])
                    continue;
                QString w = *spalte[1] ? text(rs, z, spalte[1]) : QStringLiteral("*");
                // The vocational colleges report a full recognition as "*".
                if (bkSb && qstrcmp(spalte[0], "LEHRBEFANERKENNUNGKRZ") == 0 && w == QLatin1String("1"))
                    w = QStringLiteral("*");
                SDBFeldHinzu(QString::fromLatin1(spalte[0]), w, S);
            }
            SDBFeldHinzu(QStringLiteral("SCHUL_NR"), SchulNrText, S);
            SDBZeileSchreiben(m_sdb, tabelle);
            ereignisse();
        }
        tabelleBeenden();
    }

    // The hours of the teachers' records of the section.
    struct Stunden
    {
        const char *tabelle, *quelle, *grund, *grundQuelle, *stunden, *stundenQuelle;
    };
    const Stunden stunden[] = {
        {"SDB_LEHRERMEHRLEISTUNG", "LehrerMehrleistung", "MEHRLEISTUNGSGRUNDKRZ", "MehrleistungsgrundKrz",
         "MEHRLEISTUNGSTD", "MehrleistungStd"},
        {"SDB_LEHRERMINDERLEISTUNG", "LehrerEntlastung", "ENTLASTUNGSGRUNDKRZ", "EntlastungsgrundKrz",
         "ENTLASTUNGSTD", "EntlastungStd"},
        {"SDB_NICHTUNTERRICHTLICHETAETIGKEIT", "LehrerAnrechnung", "ANRECHNUNGSGRUNDKRZ",
         "AnrechnungsgrundKrz", "ANRECHNUNGSTD", "AnrechnungStd"},
    };
    for (const Stunden &s : stunden) {
        const QString tabelle = QString::fromLatin1(s.tabelle);
        m_tabelle = tabelle;
        // A.Lehrer_ID has to stay the first selected column, since the loop takes it by position 0
        // and not by name.
        const db::ResultSet rs = lesen(
            QStringLiteral("select A.Lehrer_ID, LM.* from %1 LM, LehrerAbschnittsdaten A, K_Lehrer L where "
                           "L.Sichtbar=? and L.Statistik=? and A.Lehrer_ID=L.ID and "
                           "A.Schuljahresabschnitts_ID=? and LM.Abschnitt_ID=A.ID")
                .arg(QString::fromLatin1(s.quelle)),
            {plusZeichen, plusZeichen, SJA_ID});
        SDBTabelleStarten(tabelle, int(rs.rows.size()));
        tabelleBeginnen();
        for (const QVariantList &z : rs.rows) {
            schritt();
            // The first column is the record's teacher (the source rows carry one of their own).
            SDBFeldHinzu(QStringLiteral("LEHRER_ID"), z.value(0), I);
            SDBFeldHinzu(QString::fromLatin1(s.grund), text(rs, z, s.grundQuelle), S);
            SDBFeldHinzu(QString::fromLatin1(s.stunden), dezimal(wert(rs, z, s.stundenQuelle)), F);
            SDBFeldHinzu(QStringLiteral("SCHUL_NR"), SchulNrText, S);
            SDBZeileSchreiben(m_sdb, tabelle);
            ereignisse();
        }
        tabelleBeenden();
    }
    maximum(0);
    meldung(QString());
}

// Writes the courses of the section with the teacher in Lehrer_ID, then the further teachers from
// KursLehrer. Both parts check their teachers against the list read first.
void TSDB_ExpOrt::KurseFuellen()
{
    using namespace sdbLehrer;
    const QChar S(QLatin1Char('S')), I(QLatin1Char('I')), F(QLatin1Char('F'));
    const bool bkSb = SchulformKrz == QLatin1String("BK") || SchulformKrz == QLatin1String("SB");

    m_tabelle = QStringLiteral("SDB_KURSE");
    struct Lehrkraft
    {
        QString kuerzel;
        bool zaehlt = false; // visible and marked for the statistics
    };
    QHash<qint64, Lehrkraft> lehrkraefte;
    // Teachers who do not count are read too. The two flags are folded into zaehlt, so the loops
    // need one lookup to tell an unknown teacher from one who is left out.
    const db::ResultSet alle = lesen(QStringLiteral("select ID, Kuerzel, Statistik, Sichtbar from K_Lehrer"));
    for (const QVariantList &z : alle.rows)
        lehrkraefte.insert(
            wert(alle, z, "ID").toLongLong(),
            {text(alle, z, "Kuerzel"), plus(text(alle, z, "Statistik")) && plus(text(alle, z, "Sichtbar"))});
    const Paare kursarten = katalog(&rest::TDM_REST::mtblASDZulKursarten, "schluessel", "nummer");

    const db::ResultSet kurse =
        lesen(QStringLiteral("select * from Kurse where Schuljahresabschnitts_ID=? order by ID"), {SJA_ID});
    SDBTabelleStarten(QStringLiteral("SDB_Kurse"), int(kurse.rows.size()));
    tabelleBeginnen();
    for (const QVariantList &z : kurse.rows) {
        // The step comes before the filter because the maximum was set from the full row count: a
        // skipped course has to move the progress too.
        schritt();
        const QVariant lehrerID = wert(kurse, z, "Lehrer_ID");
        const QVariant stdKL = wert(kurse, z, "WochenstdKL");
        const auto lehrkraft = lehrkraefte.constFind(lehrerID.toLongLong());
        // llround rounds halves away from zero, so a WochenstdKL of 0.5 gives 1 and the course is
        // written, while 0.4 gives 0 and it is skipped, like NULL. The comparison with cend() must
        // stand before lehrkraft is dereferenced.
        if (lehrerID.isNull() || std::llround(stdKL.toDouble()) <= 0 || lehrkraft == lehrkraefte.cend() ||
            !lehrkraft->zaehlt) {
            // The course is skipped before its first SDBFeldHinzu, so none of its fields can end
            // up in the next row. Pending window events still get their turn.
            ereignisse();
            continue;
        }
        SDBFeldHinzu(QStringLiteral("ID"), text(kurse, z, "ID"), I);
        SDBFeldHinzu(QStringLiteral("KURSNAME"), text(kurse, z, "KurzBez"), S);
        SDBFeldHinzu(QStringLiteral("FACH_ID"), text(kurse, z, "Fach_ID"), I);
        QString kursart = mitPraefix(kursarten, text(kurse, z, "KursartAllg").trimmed());
        // For these two school forms the catalogue number 99 is reported as no course type.
        if (bkSb && kursart == QLatin1String("99"))
            kursart.clear();
        SDBFeldHinzu(QStringLiteral("KURSARTALLG"), kursart, S);
        const QVariant wochenStd = wert(kurse, z, "WochenStd");
        // Written as a whole number: 2.5 goes out as 3, and NULL as an empty text, not as 0.
        // WOCHENSTDKL keeps its decimals.
        SDBFeldHinzu(QStringLiteral("WOCHENSTD"),
                     wochenStd.isNull() ? QString() : QString::number(std::llround(wochenStd.toDouble())), I);
        SDBFeldHinzu(QStringLiteral("WOCHENSTDKL"), dezimal(stdKL), F);
        SDBFeldHinzu(QStringLiteral("LEHRER_ID"), QString::number(lehrerID.toLongLong()), I);
        SDBFeldHinzu(QStringLiteral("LEHRERKRZ"), lehrkraft->kuerzel, S);
        SDBFeldHinzu(QStringLiteral("SCHUL_NR"), SchulNrText, S);
        SDBZeileSchreiben(m_sdb, QStringLiteral("SDB_KURSE"));
        ereignisse();
    }
    tabelleBeenden();

    m_tabelle = QStringLiteral("SDB_KURSELEHRER");
    // WochenStd is joined from the course for the filter in the loop; it is not exported.
    const db::ResultSet weitere =
        lesen(QStringLiteral("select KL.*, K.WochenStd from KursLehrer KL, Kurse K where KL.Kurs_ID=K.ID and "
                             "K.Schuljahresabschnitts_ID=?"),
              {SJA_ID});
    SDBTabelleStarten(QStringLiteral("SDB_KURSELEHRER"), int(weitere.rows.size()));
    tabelleBeginnen();
    for (const QVariantList &z : weitere.rows) {
        schritt();
        const auto lehrkraft = lehrkraefte.constFind(wert(weitere, z, "Lehrer_ID").toLongLong());
        // Compared without rounding: 0.4 hours are enough for a row, NULL is read as 0 and is not.
        if (wert(weitere, z, "WochenStd").toDouble() > 0 && lehrkraft != lehrkraefte.cend() &&
            lehrkraft->zaehlt) {
            SDBFeldHinzu(QStringLiteral("KURS_ID"), text(weitere, z, "Kurs_ID"), I);
            SDBFeldHinzu(QStringLiteral("LEHRER_ID"), text(weitere, z, "Lehrer_ID"), I);
            SDBFeldHinzu(QStringLiteral("ANTEIL"), dezimal(wert(weitere, z, "Anteil")), F);
            SDBFeldHinzu(QStringLiteral("SCHUL_NR"), SchulNrText, S);
            SDBZeileSchreiben(m_sdb, QStringLiteral("SDB_KURSELEHRER"));
        }
        ereignisse();
    }
    tabelleBeenden();
    maximum(0);
    meldung(QString());
}
