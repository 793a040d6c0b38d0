// The statistics' teacher file "Lehrer.txt" with 2,000 new teachers (each with a qualification,
// a field, a teaching licence and one row of credited, extra and relief hours) imported through
// TLehrerImport, against a hand-written loop that reads the same file, cuts the same fields and
// runs the same inserts as bare statements prepared once, in one transaction. Both run inside a
// transaction that is rolled back, so every round starts from the same school. On SQLite always,
// on MariaDB when the test server runs. Prints the times and the ratio (goal: at most 2).

#include <QDate>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/perfsteuerung.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/util/ansitextfile.h"
#include "masterdata/lehrerimport.h"

namespace {

// Builds a file of fixed-column teacher records in a temporary directory and times two ways of
// loading it into a demo school. lehrerDatei composes the lines with satz and lid; schule creates
// school and file once per database kind and keeps them for later rounds. BM_LehrerImport hands
// the file to the importer, while BM_LehrerImport_Blank has Blank prepare its statements and
// insert line by line. Both use the connection of the cached Schule, so a round has to end its
// transaction before the next one begins.
constexpr int kLehrer = 2000;

// A fixed-column line: the record type, then texts at 1-based positions.
QString satz(const char *art, std::initializer_list<std::pair<int, QString>> felder)
{
    QString z = QString::fromLatin1(art);
    for (const auto &[von, text] : felder) {
        // Pads just up to the column before the field: after "62" a field at column 9 adds 6
        // blanks, and a field that directly follows its predecessor adds none.
        if (z.size() < von - 1)
            z += QString(von - 1 - z.size(), QLatin1Char(' '));
        // Overwrites instead of inserting, so text further right keeps its column. Where two
        // fields overlap, the one given later wins.
        z = z.left(von - 1) + text + z.mid(von - 1 + text.size());
    }
    return z;
}

// "QAAA", "QAAB", ...: keys the demo school does not use.
QString lid(int i)
{
    QString k = QStringLiteral("Q");
    // Writes i as three base-26 digits: 1999 gives 2, 24 and 23, hence "QCYX". The keys stay
    // distinct letters for up to 26 * 26 * 26 = 17,576 teachers.
    for (int d : {i / 676, (i / 26) % 26, i % 26})
        k += QChar(u'A' + d);
    return k;
}

QStringList lehrerDatei()
{
    QStringList z{satz("01", {{9, QStringLiteral("BNCH")}})};
    for (int i = 0; i < kLehrer; ++i) {
        const QString k = lid(i);
        // Day, month and two-digit year with leading zeros: i = 0 gives "010160", i = 1999 gives
        // "120864". Days stop at 28, so the date exists in every month.
        const QString geb = QStringLiteral("%1%2%3")
                                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                .arg(60 + i % 35, 2, 10, QLatin1Char('0'));
        // The columns have to agree with the cuts in Blank::zeile: surname 13 to 37, first name 38
        // to 67, birth date 68 to 73, hours 87 to 93, right-aligned with a decimal comma.
        z << satz("61", {{9, k},
                         {13, QStringLiteral("Nachname%1").arg(i)},
                         {38, QStringLiteral("Vorname%1").arg(i)},
                         {68, geb},
                         {74, i % 2 ? QStringLiteral("3") : QStringLiteral("4")},
                         {75, QStringLiteral("%1").arg(i % 100000, 5, 10, QLatin1Char('0'))},
                         {80, QStringLiteral("000")},
                         {83, QStringLiteral("B")},
                         {84, QStringLiteral("VZ")},
                         {86, QStringLiteral("A")},
                         {87, QStringLiteral("25,5").rightJustified(7)}});
        // Records 62 to 67 repeat the key at column 9 and must follow their record 61, because
        // Blank finds the teacher's IDs through it.
        z << satz("62", {{9, k}, {13, QStringLiteral("20")}});
        z << satz("63", {{9, k}, {13, QStringLiteral("D ")}, {15, QStringLiteral("1")}});
        z << satz("64", {{9, k}, {13, QStringLiteral("M ")}, {15, QStringLiteral("*")}});
        // Records 65 to 67 share one layout, hours in 13 to 19 and reason in 20 to 22, which lets
        // Blank::zeile handle them with one statement call.
        z << satz("65", {{9, k}, {13, QStringLiteral("1,5").rightJustified(7)}, {20, QStringLiteral("310")}});
        z << satz("66", {{9, k}, {13, QStringLiteral("2").rightJustified(7)}, {20, QStringLiteral("110")}});
        z << satz("67", {{9, k}, {13, QStringLiteral("0,5").rightJustified(7)}, {20, QStringLiteral("200")}});
    }
    return z;
}

// Members are destroyed from last to first, so the connection goes before the schema object and
// the temporary directory it may depend on.
struct Schule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    QString datei;
    bool ok = false;
};

// Builds the school on the first call for a kind. A failed attempt stays in the map with ok false,
// so later calls return it at once instead of trying again. The map holds pointers, which keeps
// the returned reference valid when further kinds are added.
Schule &schule(int kind)
{
    static std::map<int, std::unique_ptr<Schule>> schulen;
    auto &slot = schulen[kind];
    if (slot)
        return *slot;
    slot = std::make_unique<Schule>();
    Schule &s = *slot;
    ovrak::DemoOptions options;
    options.students = 300; // the teachers matter here, not the students
    QString error;
    if (!benchschule::DemoSchuleAnlegen(kind, s.c, s.dir.path(), s.maria, options))
        return s;
    s.datei = s.dir.filePath(QStringLiteral("Lehrer.txt"));
    s.ok = util::AnsiTextFile::write(s.datei, lehrerDatei(), util::TextEncoding::Windows1252, &error);
    if (!s.ok)
        std::fprintf(stderr, "Lehrer.txt: %s\n", qPrintable(error));
    return s;
}

void BM_LehrerImport(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    for (auto _ : state) {
        s.c.begin(); // the import joins it; rolled back at the end of the round
        TLehrerImport imp(&s.c);
        // The two calls enclose reading and importing alone; begin and rollback lie outside them.
        perfSteuern("enable");
        const bool ok = imp.DateiLesen(s.datei) && imp.Importieren();
        perfSteuern("disable");
        if (!ok) {
            state.SkipWithError(qPrintable(imp.Fehler()));
            s.c.rollback();
            break;
        }
        // The clock stands still while the inserted rows are undone, as in the bare benchmark, so
        // the ratio compares loading only.
        state.PauseTiming();
        s.c.rollback();
        state.ResumeTiming();
    }
    state.counters["teachers"] = kLehrer;
}

// The hand-written way: the same file read, the same fields cut, the same rows inserted.
struct Blank
{
    db::Connection &c;
    std::unique_ptr<db::Statement> lehrer, abschnitt, lehramt, fachr, lehrbef, stunden[3];
    // Next free IDs in the order K_Lehrer, LehrerAbschnittsdaten, then the tables of records 65,
    // 66 and 67. They are counted up in memory, so nothing else may insert into these tables
    // during a round.
    qint64 id[5] = {};
    int sja = 0, jahr = 0, abschnittNr = 0;
    QString schulNr;
    QHash<QString, std::pair<qint64, qint64>> keys; // LID -> teacher, term row

    explicit Blank(db::Connection &con) : c(con) {}

    // Reads the current term and the school number, sets the starting IDs and prepares the eight
    // inserts. zeile relies on all of this, so it has to succeed first; without a current term it
    // returns false.
    bool vorbereiten()
    {
        db::ResultSet rs;
        if (!c.select(QStringLiteral("select E.Schuljahresabschnitts_ID, S.Jahr, S.Abschnitt, E.SchulNr from "
                                     "EigeneSchule E, Schuljahresabschnitte S where "
                                     "S.ID=E.Schuljahresabschnitts_ID"),
                      rs) ||
            rs.rows.isEmpty())
            return false;
        sja = rs.rows[0][0].toInt();
        jahr = rs.rows[0][1].toInt();
        abschnittNr = rs.rows[0][2].toInt();
        schulNr = rs.rows[0][3].toString();
        const char *tabellen[] = {"K_Lehrer", "LehrerAbschnittsdaten", "LehrerAnrechnung",
                                  "LehrerMehrleistung", "LehrerEntlastung"};
        // On an empty table max(ID) is null, which converts to 0, so numbering starts at 1; after
        // a highest ID of 120 it starts at 121.
        for (int i = 0; i < 5; ++i)
            id[i] = c.scalar(QStringLiteral("select max(ID) from %1").arg(QLatin1String(tabellen[i])))
                        .toLongLong() +
                    1;
        lehrer = c.prepare(QStringLiteral(
            "insert into K_Lehrer (ID, Nachname, Vorname, Geschlecht, SerNr, StaatKrz, "
            "Geburtsdatum, Kuerzel, LIDKrz, Statistik, Sichtbar, Aenderbar, Sortierung) values "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, '+', '+', '+', 32000)"));
        abschnitt = c.prepare(QStringLiteral(
            "insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, Jahr, Abschnitt, "
            "StammschulNr, Rechtsverhaeltnis, Beschaeftigungsart, Einsatzstatus, PflichtstdSoll) values "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        lehramt =
            c.prepare(QStringLiteral("insert into LehrerLehramt (Lehrer_ID, LehramtKrz) values (?, ?)"));
        fachr = c.prepare(QStringLiteral("insert into LehrerLehramtFachr (Lehrer_ID, LehramtKrz, FachrKrz, "
                                         "FachrAnerkennungKrz) values (?, ?, ?, ?)"));
        lehrbef = c.prepare(QStringLiteral("insert into LehrerLehramtLehrbef (Lehrer_ID, LehramtKrz, "
                                           "LehrbefKrz, LehrbefAnerkennungKrz) values (?, ?, ?, ?)"));
        // Same order as entries 2 to 4 of the ID list above and as records 65, 66, 67. Changing
        // one of the three orders alone would number or fill the wrong table.
        const char *stundenTabellen[][3] = {
            {"LehrerAnrechnung", "AnrechnungsgrundKrz", "AnrechnungStd"},
            {"LehrerMehrleistung", "MehrleistungsgrundKrz", "MehrleistungStd"},
            {"LehrerEntlastung", "EntlastungsgrundKrz", "EntlastungStd"}};
        for (int i = 0; i < 3; ++i)
            stunden[i] =
                c.prepare(QStringLiteral("insert into %1 (ID, Lehrer_ID, Abschnitt_ID, Jahr, "
                                         "Abschnitt, %2, %3) values (?, ?, ?, ?, ?, ?, ?)")
                              .arg(QLatin1String(stundenTabellen[i][0]), QLatin1String(stundenTabellen[i][1]),
                                   QLatin1String(stundenTabellen[i][2])));
        return lehrer && abschnitt && lehramt && fachr && lehrbef && stunden[0] && stunden[1] && stunden[2];
    }

    // The statement is reused for many lines, so it is reset before new values are bound.
    static bool run(db::Statement &st, const QVariantList &werte)
    {
        st.reset();
        st.bindAll(werte);
        return st.exec();
    }
    // Takes a 1-based column: feld(z, 9, 4) cuts indexes 8 to 11. Padding is trimmed, so "D "
    // becomes "D", and a column past the end of the line gives an empty text.
    static QString feld(const QString &z, int von, int laenge) { return z.mid(von - 1, laenge).trimmed(); }
    static double zahl(const QString &t)
    {
        return QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }

    bool zeile(const QString &z)
    {
        const QString art = z.left(2);
        const QString k = feld(z, 9, 4);
        if (art == QLatin1String("61")) {
            const int j = feld(z, 72, 2).toInt();
            // A two-digit year falls into the 2000s only if the person would be at least 16 by
            // year count: in 2025, 08 becomes 2008 and 10 becomes 1910.
            const QDate geb(j + 16 <= QDate::currentDate().year() % 100 ? 2000 + j : 1900 + j,
                            feld(z, 70, 2).toInt(), feld(z, 68, 2).toInt());
            // Both IDs are remembered under the key here, since the teacher's later records carry
            // the key and no ID.
            const qint64 lid = id[0]++, aid = id[1]++;
            keys.insert(k, {lid, aid});
            // The term row refers to the teacher, so it is inserted second and skipped if the
            // first insert fails. The key fills both Kuerzel and LIDKrz.
            return run(*lehrer, {lid, feld(z, 13, 25), feld(z, 38, 30), z.mid(73, 1), feld(z, 75, 5),
                                 feld(z, 80, 3), geb, k, k}) &&
                   run(*abschnitt, {aid, lid, sja, jahr, abschnittNr, schulNr, feld(z, 83, 1), feld(z, 84, 2),
                                    feld(z, 86, 1), zahl(feld(z, 87, 7))});
        }
        // An unknown key gives 0 for both IDs, hence the need for record 61 to come first.
        const auto [lid, aid] = keys.value(k);
        if (art == QLatin1String("62"))
            return run(*lehramt, {lid, feld(z, 13, 2)});
        // Records 63 and 64 name no teaching licence, so the "20" that lehrerDatei writes into
        // record 62 is repeated here.
        if (art == QLatin1String("63"))
            return run(*fachr, {lid, QStringLiteral("20"), feld(z, 13, 2), feld(z, 15, 1)});
        if (art == QLatin1String("64"))
            return run(*lehrbef,
                       {lid, QStringLiteral("20"), feld(z, 13, 2),
                        feld(z, 15, 1) == QLatin1String("*") ? QStringLiteral("1") : feld(z, 15, 1)});
        // Whatever is neither 65 nor 66 lands in the third table, so the caller has to keep the
        // "01" header away from this method.
        const int i = art == QLatin1String("65") ? 0 : art == QLatin1String("66") ? 1 : 2;
        return run(*stunden[i],
                   {id[2 + i]++, lid, aid, jahr, abschnittNr, feld(z, 20, 3), zahl(feld(z, 13, 7))});
    }
};

void BM_LehrerImport_Blank(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    for (auto _ : state) {
        s.c.begin();
        QStringList zeilen;
        // A new Blank per round reads the highest IDs again after the rollback. Preparing the
        // statements thus counts towards the measured time.
        Blank b(s.c);
        if (!util::AnsiTextFile::read(s.datei, zeilen) || !b.vorbereiten()) {
            state.SkipWithError("file or statements");
            s.c.rollback();
            break;
        }
        for (const QString &z : std::as_const(zeilen))
            if (!z.startsWith(QLatin1String("01")) && !b.zeile(z)) {
                state.SkipWithError(qPrintable(s.c.lastErrorText()));
                break;
            }
        state.PauseTiming();
        s.c.rollback();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Both functions read the database kind from state.range(0), so they are passed on here
    // instead of being registered without an argument.
    return RunAgainstBare(argc, argv, "BM_LehrerImport", BM_LehrerImport, BM_LehrerImport_Blank,
                          "Lehrer.txt with " + std::to_string(kLehrer) + " teachers", "import", "2");
}
