// The promotion check over every student of the current term of a 2,000-student demo Gymnasium
// (second half-year; SQLite as arg 0, the MariaDB test server as arg 1) with the recording writer, against a
// hand-written loop that runs the same reading statements per student (student and term, the term's subjects,
// the language sequence, and the stored qualification where the run reads it, found once from a recording run)
// as prepared statements, in one transaction per student as the run takes them, and reads the rows into structs.
// Also the check with real writes, one transaction per student (run last: it changes the school).
// Prints the ratio per database at the end (goal: at most 2).
// TESSIL_PROMOTION_DUMP=<file> writes what the first recording run records and reports to <file>.0
// (SQLite) and <file>.1 (MariaDB), to compare a change byte for byte.

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/perfsteuerung.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "rules/pruefungsalgorithmus.h"
#include "rules/pruefwriter.h"
#include "server/cataloguedata.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// Both databases get a school of this size, so the times and counters of arg 0 and arg 1 can be
// set side by side.
constexpr int kStudents = 2000;

// One demo school on one database, built once by schule() and then shared by all the benchmarks
// that ask for that kind. The order of the members matters: they are destroyed from the bottom up,
// so the connection goes before the MariaDB schema and the temporary directory declared above it.
struct Schule
{
    QTemporaryDir dir;
    // Set for the MariaDB school only; the dump tells the two databases apart by it.
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    // The catalogue tables the rules read. The engine gets a pointer to them, so schule() fills
    // them before the first engine is made.
    rest::TDM_REST dm;
    // The student IDs joined by commas, the form Ausfuehren takes. The two reading loops split the
    // same string, so all go through the same students in the same order.
    QString ids;
    int term = 0;
    // Sections whose stored qualification the run reads (it does so before writing a qualification
    // of kind 2 or 3, for a student who failed or may sit a re-examination).
    QSet<int> abschlussGelesen;
    // Stays false when a step of the set-up fails; each benchmark then skips itself with an error
    // instead of measuring a half-built school.
    bool ok = false;
};

// Declared ahead because the recording run below needs an engine, while the definition stands
// after schule().
std::unique_ptr<rules::TPruefungsAlgorithmus> engine(Schule &s);

// One recording run tells which sections' qualification the run reads: the hand loop reads those.
QSet<int> abschlussLesendeAbschnitte(Schule &s)
{
    // The message display is set on the class, not on one engine, so it holds for later runs too.
    // An empty handler keeps the display out of the run, and it is taken away again after
    // Ausfuehren.
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige([](const QStringList &, const QString &) {});
    auto a = engine(s);
    rules::TAufzeichnenderPruefWriter writer;
    a->setWriter(&writer);
    QString ergebnis;
    a->Ausfuehren(true, s.ids, ergebnis);
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige({});
    if (const char *dump = std::getenv("TESSIL_PROMOTION_DUMP")) {
        QFile f(QString::fromLocal8Bit(dump) + QLatin1Char('.') + QString::number(s.maria ? 1 : 0));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            for (const auto &w : writer.Anweisungen) {
                // One line per statement: the SQL, then a tab, the type and the value of each
                // parameter, so an int 2 adds "int:2". With the type in the line, a number that
                // turns into a string of the same text still shows as a difference. An invalid
                // value has no type name and gets "-".
                QString zeile = w.sql;
                for (const QVariant &p : w.params)
                    zeile += QLatin1Char('\t') + QLatin1String(p.typeName() ? p.typeName() : "-") +
                             QLatin1Char(':') + p.toString();
                f.write(zeile.toUtf8() + '\n');
            }
            f.write(a->Meldungen().join(QLatin1Char('\n')).toUtf8() + '\n');
        }
    }
    // The first parameter of this UPDATE is the kind of qualification and the last one is taken as
    // the section's ID: parameters starting with 2 and ending with 4711 add section 4711, those
    // starting with 1 add nothing. On an empty list value(0) converts to 0, so last() is not
    // reached. A section written twice is kept once.
    QSet<int> abschnitte;
    for (const auto &w : writer.Anweisungen)
        if (w.sql.startsWith(QLatin1String("UPDATE SchuelerLernabschnittsdaten SET AbschlussArt=?")) &&
            (w.params.value(0).toInt() == 2 || w.params.value(0).toInt() == 3))
            abschnitte.insert(w.params.last().toInt());
    return abschnitte;
}

// Returns the school of a kind and builds it on the first call. The benchmarks call this ahead of
// their timed loop, so the building is not measured. A failed set-up is kept as well: the slot is
// already filled, so later calls return the same school with ok false and do not try again.
Schule &schule(int kind)
{
    static std::array<std::unique_ptr<Schule>, 2> schulen;
    // A reference to the static slot, so that make_unique below fills the array itself. Kind 1
    // takes the second slot, any other value the first.
    std::unique_ptr<Schule> &s = schulen[kind == 1 ? 1 : 0];
    if (s)
        return *s;
    s = std::make_unique<Schule>();
    QString error;
    DemoOptions o;
    // Section 2 is the second half-year and matches the two sections per year that engine() sets.
    // The school form is left at the default of DemoOptions, while engine() asks for the rules of
    // "GY"; a change of one has to be followed in the other.
    o.students = kStudents;
    o.schoolYear = 2025;
    o.section = 2;
    if (!benchschule::DemoSchuleAnlegen(kind, s->c, s->dir.path(), s->maria, o))
        return *s;
    // The catalogues the rules read, from the server's own documents.
    const CatalogueData data{QString()};
    rest::TTessilRESTHandler leser;
    QByteArray doc;
    // All steps share doc, so the order of the chain counts: each document is fetched and read in
    // before the next one overwrites it. The chain stops at the first failure. When it gets
    // through, doc holds the list of options, which is used further down.
    if (!data.typeDocument(QStringLiteral("Fach"), doc) ||
        !leser.KatalogdatenEinlesen(QStringLiteral("Fach"), *s->dm.mtblASDZulFaecher, {}, doc) ||
        !data.typeDocument(QStringLiteral("Fachgruppe"), doc) ||
        !leser.KatalogdatenEinlesen(QStringLiteral("Fachgruppe"), *s->dm.mtblFachgruppen, {}, doc) ||
        !data.list(QStringLiteral("tessil3/pruefungsordnungen/optionen"), doc)) {
        std::fprintf(stderr, "catalogues missing\n");
        return *s;
    }
    s->dm.mtblPruefOrd_Optionen->open();
    if (!rest::TTessilRESTHandler::FillFromJsonArray(*s->dm.mtblPruefOrd_Optionen, doc, &error)) {
        std::fprintf(stderr, "options: %s\n", qPrintable(error));
        return *s;
    }
    s->term = s->c.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    db::ResultSet rs;
    // DISTINCT because a student can have several sections in one term and would otherwise be
    // checked more than once. The fixed order keeps two dumps comparable line by line. An empty
    // result leaves ok false.
    s->c.select(QStringLiteral("SELECT DISTINCT Schueler_ID FROM SchuelerLernabschnittsdaten WHERE "
                               "Schuljahresabschnitts_ID=? ORDER BY Schueler_ID"),
                rs, {s->term});
    QStringList ids;
    for (const QVariantList &r : rs.rows)
        ids << r[0].toString();
    s->ids = ids.join(QLatin1Char(','));
    // The recording run comes last since it needs the term, the catalogues and the list of IDs in
    // place. It only records its statements, so the school is still unchanged when the timed runs
    // start.
    s->ok = !ids.isEmpty();
    if (s->ok)
        s->abschlussGelesen = abschlussLesendeAbschnitte(*s);
    return *s;
}

// A new engine for the current term. It works on the connection and the catalogues of the school
// by pointer, so the school has to outlive it; the static slots in schule() see to that.
std::unique_ptr<rules::TPruefungsAlgorithmus> engine(Schule &s)
{
    auto a = rules::PruefungsAlgorithmusNeu(QStringLiteral("GY"), QStringLiteral("20"), &s.c, &s.dm);
    a->setSJA_ID(s.term);
    a->setAnzahlAbschnitte(2);
    return a;
}

void BM_PromotionRecording(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige([](const QStringList &, const QString &) {});
    size_t statements = 0;
    // Switched on after the school is built and off right after the loop, so the set-up stays
    // outside the counted span.
    perfSteuern("enable");
    for (auto _ : state) {
        // Engine and writer are made anew in each round, so their construction is part of the
        // measured time and the writer holds the statements of this round alone. The counter below
        // is therefore the number for one run, not a sum over the rounds.
        auto a = engine(s);
        rules::TAufzeichnenderPruefWriter writer;
        a->setWriter(&writer);
        QString ergebnis;
        a->Ausfuehren(true, s.ids, ergebnis);
        statements = writer.Anweisungen.size();
        benchmark::DoNotOptimize(statements);
    }
    perfSteuern("disable");
    state.counters["statements"] = double(statements);
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige({});
}

struct SchuelerZeile
{
    int id = 0, abschnittId = 0, jahrgangId = 0;
    QString name, vorname, gliederung, pruefOrdnung, klasse, jahrgang, volljaehrig, wiederholung;
    // Empty when the column is NULL. A plain int would turn NULL into 0 and lose the difference
    // between no grade and a stored 0.
    std::optional<int> gs, nw;
};

// The rows are filled by position from a braced list, so the order of the members has to match the
// push_back in the hand loop. Two swapped strings would still compile.
struct FachZeile
{
    int fachId = 0;
    QString notenKrz, kursart, warnung, istSprache, istSchriftlich, fachKrz, statistikKrz, zeugnisBez;
    int wochenstunden = 0;
};

// Filled by position as well; here the level comes before the sequence number, the other way round
// than in the SELECT.
struct SprachZeile
{
    QString sprache, von, niveau;
    int reihenfolge = 0;
};

// The same reads as the engine, by hand: prepared once, bound per student.
void BM_HandLoop(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    // Split once before the timing, as the IDs are no part of the reading.
    const QStringList ids = s.ids.split(QLatin1Char(','));
    for (auto _ : state) {
        // Prepared inside the timed loop, so each round pays for four preparations, spread over
        // all its students. The inner joins drop a student whose section has no matching class or
        // year.
        auto schueler = s.c.prepare(QStringLiteral(
            "SELECT S.ID, S.Name, S.Vorname, S.Berufsabschluss, S.Volljaehrig, S.LSEntlassart, S.Entlassart, "
            "LA.ID AS Abschnitt_ID, LA.Jahrgang_ID, LA.ASDSchulgliederung, LA.PruefOrdnung, "
            "LA.Fachklasse_ID, "
            "LA.Gesamtnote_GS, LA.Gesamtnote_NW, LA.Wiederholung, LA.FachPraktAnteilAusr, K.Klasse, "
            "K.Klassenart, "
            "J.ASDJahrgang FROM Schueler S, SchuelerLernabschnittsdaten LA, Klassen K, "
            "EigeneSchule_Jahrgaenge J "
            "WHERE S.ID=? AND LA.Schueler_ID=S.ID AND LA.Schuljahresabschnitts_ID=? AND K.ID=LA.Klassen_ID "
            "AND "
            "J.ID=LA.Jahrgang_ID"));
        // A missing Hochrechnung counts like 0. It needs its own test, because a comparison with
        // NULL is not true in SQL and the row would drop out.
        auto faecher = s.c.prepare(QStringLiteral(
            "SELECT L.Fach_ID, L.NotenKrz, L.Kursart, L.Warnung, L.Wochenstunden, F.IstSprache, "
            "F.IstSchriftlich, F.FachKrz, F.StatistikKrz, F.Zeugnisbez, F.Unterichtssprache FROM "
            "SchuelerLeistungsdaten L, EigeneSchule_Faecher F WHERE "
            "(L.Hochrechnung=0 OR L.Hochrechnung IS NULL) AND L.Abschnitt_ID=? AND L.AufZeugnis=? "
            "AND F.ID=L.Fach_ID ORDER BY L.Sortierung"));
        auto sprachen = s.c.prepare(
            QStringLiteral("SELECT SF.Sprache, SF.ASDJahrgangVon, SF.ReihenfolgeNr, SF.Referenzniveau FROM "
                           "SchuelerSprachenfolge SF WHERE Schueler_ID=? ORDER BY ReihenfolgeNr"));
        auto abschluss = s.c.prepare(
            QStringLiteral("SELECT AbschlussArt, Abschluss FROM SchuelerLernabschnittsdaten WHERE ID=?"));
        if (!schueler || !faecher || !sprachen || !abschluss) {
            state.SkipWithError(qPrintable(s.c.lastErrorText()));
            break;
        }
        // Column positions of the "*" selections, found once.
        auto spalten = [](db::Statement &st) {
            // The names are stored in lower case so that the spelling in the SELECT, such as
            // Zeugnisbez, does not matter. The lookups below must use lower case too: a name that
            // is not found yields 0, which is the first column, without an error.
            QHash<QString, int> col;
            for (int i = 0; i < st.columnCount(); ++i)
                col.insert(st.column(i).name.toLower(), i);
            return col;
        };
        // Run once with ID 0 just to learn the columns; no row is fetched here. The reset in the
        // student loop ends this execution before the first real values are bound.
        faecher->bindAll({0, QStringLiteral("+")});
        faecher->exec();
        const QHash<QString, int> col = spalten(*faecher);
        sprachen->bindAll({0});
        sprachen->exec();
        const QHash<QString, int> scol = spalten(*sprachen);
        const int sSprache = scol.value(QStringLiteral("sprache")),
                  sVon = scol.value(QStringLiteral("asdjahrgangvon")),
                  sNiveau = scol.value(QStringLiteral("referenzniveau")),
                  sReihe = scol.value(QStringLiteral("reihenfolgenr"));
        const int cFach = col.value(QStringLiteral("fach_id")), cNote = col.value(QStringLiteral("notenkrz")),
                  cKursart = col.value(QStringLiteral("kursart")),
                  cWarn = col.value(QStringLiteral("warnung")),
                  cWst = col.value(QStringLiteral("wochenstunden")),
                  cSpr = col.value(QStringLiteral("istsprache")),
                  cSchr = col.value(QStringLiteral("istschriftlich")),
                  cKrz = col.value(QStringLiteral("fachkrz")),
                  cStat = col.value(QStringLiteral("statistikkrz")),
                  cBez = col.value(QStringLiteral("zeugnisbez"));
        size_t rows = 0, abschluesse = 0;
        for (const QString &idText : ids) {
            const int id = idText.toInt();
            SchuelerZeile sz;
            // The program's unit is one student: its reads share one transaction, which ends before
            // the next student (the run writes between), so every statement is done with by then.
            s.c.begin();
            schueler->reset();
            schueler->bindAll({id, s.term});
            // A failed read and a student without a row are treated alike: the statement is reset
            // and the transaction ended before going on, so that each begin has its commit.
            if (!schueler->exec() || !schueler->next()) {
                schueler->reset();
                s.c.commit();
                continue;
            }
            // These positions count from 0 along the SELECT list: LA.ID is the eighth column and
            // so 7, ASDJahrgang the last and so 18. A column added in the middle shifts the
            // numbers after it. Some columns, such as 3 and 5, are selected as the run selects
            // them but not copied.
            sz.id = schueler->value(0).toInt();
            sz.name = schueler->value(1).toString();
            sz.vorname = schueler->value(2).toString();
            sz.volljaehrig = schueler->value(4).toString();
            sz.abschnittId = schueler->value(7).toInt();
            sz.jahrgangId = schueler->value(8).toInt();
            sz.gliederung = schueler->value(9).toString();
            sz.pruefOrdnung = schueler->value(10).toString();
            // The NULL test has to come before toInt, which gives 0 for NULL.
            if (!schueler->value(12).isNull())
                sz.gs = schueler->value(12).toInt();
            if (!schueler->value(13).isNull())
                sz.nw = schueler->value(13).toInt();
            sz.wiederholung = schueler->value(14).toString();
            sz.klasse = schueler->value(16).toString();
            sz.jahrgang = schueler->value(18).toString();
            std::vector<FachZeile> fz;
            faecher->reset();
            // Subjects hang on the section found above, whereas the languages further down are
            // bound to the student's ID.
            faecher->bindAll({sz.abschnittId, QStringLiteral("+")});
            faecher->exec();
            while (faecher->next()) {
                fz.push_back({faecher->value(cFach).toInt(), faecher->value(cNote).toString(),
                              faecher->value(cKursart).toString(), faecher->value(cWarn).toString(),
                              faecher->value(cSpr).toString(), faecher->value(cSchr).toString(),
                              faecher->value(cKrz).toString(), faecher->value(cStat).toString(),
                              faecher->value(cBez).toString(), faecher->value(cWst).toInt()});
            }
            std::vector<SprachZeile> sp;
            sprachen->reset();
            sprachen->bindAll({id});
            sprachen->exec();
            while (sprachen->next())
                sp.push_back({sprachen->value(sSprache).toString(), sprachen->value(sVon).toString(),
                              sprachen->value(sNiveau).toString(), sprachen->value(sReihe).toInt()});
            // Only the sections noted in the recording run get this extra read, so the loop does
            // not do more reading than the run it is compared with. The row is fetched but not
            // kept; the counter shows how many such reads there were.
            if (s.abschlussGelesen.contains(sz.abschnittId)) {
                abschluss->reset();
                abschluss->bindAll({sz.abschnittId});
                abschluss->exec();
                abschluss->next();
                ++abschluesse;
            }
            // The subjects and languages were read to their end, but these two stop after one row
            // and would still be open at the commit. The reset is made for every student, also
            // when the qualification was not read.
            schueler->reset();
            abschluss->reset();
            s.c.commit();
            // Subjects and languages only: a student with 12 subjects and 3 languages adds 15. The
            // student's own row and the qualification are left out.
            rows += fz.size() + sp.size();
            benchmark::DoNotOptimize(fz.data());
            benchmark::DoNotOptimize(sp.data());
        }
        state.counters["rows"] = double(rows);
        state.counters["qualifications"] = double(abschluesse);
    }
}

// The same reads through Connection::select, which prepares each statement anew and fetches the
// whole result: tells how much of the gap is the statement path rather than the rules.
void BM_SelectLoop(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    const QStringList ids = s.ids.split(QLatin1Char(','));
    for (auto _ : state) {
        size_t rows = 0;
        for (const QString &idText : ids) {
            // New result sets for each student, so no rows are carried over. Unlike the hand loop,
            // this one opens no transaction around a student's reads.
            db::ResultSet st, fa, sp, ab;
            s.c.select(
                QStringLiteral(
                    "SELECT S.ID, S.Name, S.Vorname, S.Berufsabschluss, S.Volljaehrig, S.LSEntlassart, "
                    "S.Entlassart, LA.ID AS Abschnitt_ID, LA.Jahrgang_ID, LA.ASDSchulgliederung, "
                    "LA.PruefOrdnung, LA.Fachklasse_ID, LA.Gesamtnote_GS, LA.Gesamtnote_NW, LA.Wiederholung, "
                    "LA.FachPraktAnteilAusr, K.Klasse, K.Klassenart, J.ASDJahrgang FROM Schueler S, "
                    "SchuelerLernabschnittsdaten LA, Klassen K, EigeneSchule_Jahrgaenge J WHERE S.ID=? AND "
                    "LA.Schueler_ID=S.ID AND LA.Schuljahresabschnitts_ID=? AND K.ID=LA.Klassen_ID AND "
                    "J.ID=LA.Jahrgang_ID"),
                st, {idText.toInt(), s.term});
            if (st.rows.isEmpty())
                continue;
            // Position 7 is LA.ID, the section. It is bound on as the value that came from the
            // database and converted only for the lookup in the set.
            const QVariant la = st.rows.first().at(7);
            s.c.select(QStringLiteral(
                           "SELECT L.Fach_ID, L.NotenKrz, L.Kursart, L.Warnung, L.Wochenstunden, "
                           "F.IstSprache, F.IstSchriftlich, F.FachKrz, F.StatistikKrz, F.Zeugnisbez, "
                           "F.Unterichtssprache FROM SchuelerLeistungsdaten L, EigeneSchule_Faecher F WHERE "
                           "(L.Hochrechnung=0 OR L.Hochrechnung IS NULL) AND "
                           "L.Abschnitt_ID=? AND L.AufZeugnis=? AND F.ID=L.Fach_ID ORDER BY L.Sortierung"),
                       fa, {la, QStringLiteral("+")});
            s.c.select(
                QStringLiteral("SELECT SF.Sprache, SF.ASDJahrgangVon, SF.ReihenfolgeNr, SF.Referenzniveau "
                               "FROM SchuelerSprachenfolge SF WHERE Schueler_ID=? ORDER BY "
                               "ReihenfolgeNr"),
                sp, {idText.toInt()});
            if (s.abschlussGelesen.contains(la.toInt()))
                s.c.select(
                    QStringLiteral("SELECT AbschlussArt, Abschluss FROM SchuelerLernabschnittsdaten WHERE ID=?"),
                    ab, {la});
            // Counted as in the hand loop, so on the same school both should report the same
            // number of rows; a difference means that their statements have drifted apart.
            rows += size_t(fa.rows.size() + sp.rows.size());
        }
        state.counters["rows"] = double(rows);
    }
}

void BM_PromotionWriting(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige([](const QStringList &, const QString &) {});
    // Every round writes the same results again, one transaction per student.
    for (auto _ : state) {
        // No recording writer is set here, so the results go into the school itself.
        auto a = engine(s);
        QString ergebnis;
        a->Ausfuehren(true, s.ids, ergebnis);
    }
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige({});
}

} // namespace

int main(int argc, char **argv)
{
    // The run and the hand loop take turns, three rounds per database, so that both meet the same
    // load of a shared machine; the fastest of each counts. The writing run last: it changes the school.
    for (int kind : {0, 1}) {
        // Registering runs nothing yet; the benchmarks run later, by default in the order
        // registered here. The same name is registered three times, and the reporter's fastest
        // picks the best of the results under that name.
        for (int round = 0; round < 3; ++round)
            for (auto fn : {BM_PromotionRecording, BM_HandLoop})
                benchmark::RegisterBenchmark(fn == BM_HandLoop ? "BM_HandLoop" : "BM_PromotionRecording", fn)
                    ->Arg(kind)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        // Once per database, as its time is for reading by eye and does not enter the ratio.
        benchmark::RegisterBenchmark("BM_SelectLoop", BM_SelectLoop)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // A loop of its own, so that the reading benchmarks of both databases are through before
    // anything is written.
    for (int kind : {0, 1})
        benchmark::RegisterBenchmark("BM_PromotionWriting", BM_PromotionWriting)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(1);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        // The names are put together as the library reports them: the argument and "/real_time"
        // are appended, as in "BM_HandLoop/0/real_time". If Arg or UseRealTime changes above,
        // these strings have to follow.
        const double engineTime =
            reporter.fastest(std::string("BM_PromotionRecording/") + kind + "/real_time");
        const double handTime = reporter.fastest(std::string("BM_HandLoop/") + kind + "/real_time");
        // Both times must be there: a filter on the command line may have left one out, and the
        // test also keeps a zero from being divided by. With 300 ms against 200 ms the line shows
        // 1.50.
        if (engineTime > 0 && handTime > 0)
            std::printf("%s, promotion check / hand loop: %.2f (goal: at most 2)\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", engineTime / handTime);
    }
    benchmark::Shutdown();
    return 0;
}
