// Query against a bare prepared statement on the same SQLite table of 100,000 rows:
// open (fetch into memory), scan (read typed values of every row), insert and update posts.
// Prints the ratio of each pair at the end (goal: at most 1.5). Also: rows posted one by one into
// a sorted memory table, at two sizes; the time per row must not grow with the table (measured
// by turns of both sizes as well).

#include <memory>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/imwechsel.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"

namespace {

// Shared by the fill of Bench, by both insert benchmarks and by the printed heading, so one change
// here resizes all of them together. BM_SortedFill takes its sizes from its own Arg calls and does
// not follow this value.
constexpr int kRows = 100000;

struct Fixture
{
    // The directory is declared before the connection because members are destroyed in reverse
    // order: the connection goes first, and only then is the folder with the database file
    // removed.
    QTemporaryDir dir;
    db::Connection conn;

    // Builds two tables with the same columns. Bench is filled once, then read and updated;
    // BenchInsert starts empty and takes the rows of the insert benchmarks, so inserting does not
    // change how many rows the open, scan and update benchmarks see.
    Fixture()
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = dir.filePath(QStringLiteral("bench.sqlite"));
        p.options.insert(QStringLiteral("create"), true);
        if (!conn.open(p))
            std::fprintf(stderr, "open failed: %s\n", qPrintable(conn.lastErrorText()));
        conn.execute(QStringLiteral("CREATE TABLE Bench (ID INTEGER PRIMARY KEY, Name VARCHAR(40) NOT NULL, "
                                    "Vorname VARCHAR(40), Klasse_ID INT, Note DOUBLE, Geburtsdatum DATE)"));
        conn.execute(
            QStringLiteral("CREATE TABLE BenchInsert (ID INTEGER PRIMARY KEY, Name VARCHAR(40) NOT NULL, "
                           "Vorname VARCHAR(40), Klasse_ID INT, Note DOUBLE, Geburtsdatum DATE)"));
        // Has to follow the CREATE TABLE statements, since fill prepares its INSERT against Bench.
        fill();
    }

    // Writes IDs 1 to kRows with values computed from the row number, so that runs can be
    // compared. Row 1 gets class 1, note 1.1 and the date 2010-01-02; row 50 gets class 10, note
    // 1.0 and 2010-02-20. Classes run from 0 to 39, notes from 1.0 to 5.9, and the dates repeat
    // after 3,000 rows.
    void fill()
    {
        conn.execute(QStringLiteral("DELETE FROM Bench"));
        // One transaction around all rows: without it SQLite would commit after each INSERT, and
        // the setup would take far longer.
        conn.begin();
        auto st = conn.prepare(QStringLiteral(
            "INSERT INTO Bench (ID, Name, Vorname, Klasse_ID, Note, Geburtsdatum) VALUES (?,?,?,?,?,?)"));
        for (int i = 1; i <= kRows; ++i) {
            // SQLite takes new bindings only on a statement that has been reset since its last
            // step, so the reset stands before the first bind of the row.
            st->reset();
            st->bind(0, i);
            st->bind(1, QStringLiteral("Müller%1").arg(i));
            st->bind(2, QStringLiteral("Jürgen"));
            st->bind(3, i % 40);
            st->bind(4, 1.0 + (i % 50) / 10.0);
            st->bind(5, QDate(2010, 1, 1).addDays(i % 3000));
            st->exec();
        }
        conn.commit();
    }

    // The key column is a plain INTEGER PRIMARY KEY, so SQLite numbers an emptied table from 1
    // again. Thus each pass of the insert benchmarks creates the keys 1 to 100,000 anew instead of
    // counting on.
    void clearInsertTable() { conn.execute(QStringLiteral("DELETE FROM BenchInsert")); }
};

std::unique_ptr<Fixture> geoeffnet; // lives for the run; main frees it, and the school file with it

// Creates the fixture on the first call. The benchmarks call it before their timed loop, so the
// cost of filling the table stays out of the results, and a run filtered down to BM_SortedFill
// does not build the database at all.
Fixture &fixture()
{
    if (!geoeffnet)
        geoeffnet = std::make_unique<Fixture>();
    return *geoeffnet;
}

// SELECT * gives the columns in the order of CREATE TABLE: ID 0, Name 1, Vorname 2, Klasse_ID 3,
// Note 4, Geburtsdatum 5. BM_Scan_Statement reads by these positions, so a column put in between
// would shift its values.
const QString kSelect = QStringLiteral("SELECT * FROM Bench ORDER BY ID");

// ---- open: rows into memory

void BM_Open_Query(benchmark::State &state)
{
    Fixture &f = fixture();
    db::Query q(&f.conn);
    q.setSql(kSelect);
    for (auto _ : state) {
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
        // Closing is kept out of the timing, yet has to happen in each pass so that the next open
        // fetches the rows again.
        state.PauseTiming();
        q.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open_Query)->Unit(benchmark::kMillisecond);

// Baseline for BM_Open_Query: copies all six values of a row into a list and keeps the lists, so
// that it too ends with the whole result in memory, 600,000 values for 100,000 rows.
void BM_Open_Statement(benchmark::State &state)
{
    Fixture &f = fixture();
    auto st = f.conn.prepare(kSelect);
    for (auto _ : state) {
        std::vector<QVariantList> rows;
        st->reset();
        st->exec();
        const int n = st->columnCount();
        while (st->next()) {
            QVariantList row(n);
            for (int c = 0; c < n; ++c)
                row[c] = st->value(c);
            rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows.size());
        // Freeing the rows is left out here just as q.close() is on the Query side. The vector is
        // local to the pass, so its emptied buffer goes when the pass ends.
        state.PauseTiming();
        rows.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open_Statement)->Unit(benchmark::kMillisecond);

// ---- scan: typed values of every row

void BM_Scan_Query(benchmark::State &state)
{
    Fixture &f = fixture();
    db::Query q(&f.conn);
    q.setSql(kSelect);
    // Opened once before the loop, so the timing covers only the walk over the rows and the typed
    // reads. The field pointers are also looked up by name just once; they give the values of
    // whatever row the cursor stands on.
    q.open();
    db::Field *id = q.fieldByName(QStringLiteral("ID"));
    db::Field *name = q.fieldByName(QStringLiteral("Name"));
    db::Field *klasse = q.fieldByName(QStringLiteral("Klasse_ID"));
    db::Field *note = q.fieldByName(QStringLiteral("Note"));
    for (auto _ : state) {
        // The IDs alone add up to 5,000,050,000, more than 32 bits can hold, so the sum needs 64.
        // With the classes it comes to 5,002,000,000.
        qint64 sum = 0;
        double notes = 0;
        qsizetype chars = 0;
        // first() takes the cursor back to the start. Without it the second pass would begin at
        // the end, where the first one stopped, and read nothing.
        for (q.first(); !q.eof(); q.next()) {
            sum += id->asInteger() + klasse->asInteger();
            notes += note->asFloat();
            chars += name->asString().size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(notes);
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_Scan_Query)->Unit(benchmark::kMillisecond);

// Baseline for BM_Scan_Query: runs the SELECT again in each pass, so SQLite's own stepping through
// the table is part of this time, while the Query side has its open outside the loop.
void BM_Scan_Statement(benchmark::State &state)
{
    Fixture &f = fixture();
    auto st = f.conn.prepare(kSelect);
    for (auto _ : state) {
        qint64 sum = 0;
        double notes = 0;
        qsizetype chars = 0;
        st->reset();
        st->exec();
        while (st->next()) {
            sum += st->value(0).toInt() + st->value(3).toInt();
            notes += st->value(4).toDouble();
            chars += st->value(1).toString().size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(notes);
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_Scan_Statement)->Unit(benchmark::kMillisecond);

// ---- post: 100,000 inserts in one transaction

void BM_PostInsert_Query(benchmark::State &state)
{
    Fixture &f = fixture();
    db::Query q(&f.conn);
    q.setSql(QStringLiteral("SELECT * FROM BenchInsert"));
    for (auto _ : state) {
        state.PauseTiming();
        // The order matters: the query lets go of the rows from the last pass, the table is
        // emptied, and the new open then finds no rows. The fields are looked up afresh after that
        // open, still in the paused part.
        q.close();
        f.clearInsertTable();
        q.open();
        db::Field *name = q.fieldByName(QStringLiteral("Name"));
        db::Field *vorname = q.fieldByName(QStringLiteral("Vorname"));
        db::Field *klasse = q.fieldByName(QStringLiteral("Klasse_ID"));
        db::Field *note = q.fieldByName(QStringLiteral("Note"));
        db::Field *geb = q.fieldByName(QStringLiteral("Geburtsdatum"));
        const QString jurgen = QStringLiteral("Jürgen");
        const QDate day(2010, 1, 1);
        state.ResumeTiming();
        f.conn.begin();
        for (int i = 1; i <= kRows; ++i) {
            // ID is left unset, so SQLite assigns the key. The bare INSERT leaves the column out
            // in the same way.
            q.append();
            name->setValue(QStringLiteral("Müller%1").arg(i));
            vorname->setValue(jurgen);
            klasse->setValue(i % 40);
            note->setValue(1.0 + (i % 50) / 10.0);
            geb->setValue(day.addDays(i % 3000));
            if (!q.post()) {
                state.SkipWithError(qPrintable(q.lastError()));
                break;
            }
        }
        f.conn.commit();
    }
}
BENCHMARK(BM_PostInsert_Query)->Unit(benchmark::kMillisecond);

void BM_PostInsert_Statement(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.clearInsertTable();
        const QString jurgen = QStringLiteral("Jürgen");
        const QDate day(2010, 1, 1);
        state.ResumeTiming();
        // Prepared inside the timed part, once per pass, so the baseline carries the cost of
        // preparing one statement for 100,000 rows.
        auto st = f.conn.prepare(QStringLiteral(
            "INSERT INTO BenchInsert (Name, Vorname, Klasse_ID, Note, Geburtsdatum) VALUES (?,?,?,?,?)"));
        f.conn.begin();
        for (int i = 1; i <= kRows; ++i) {
            st->reset();
            st->bind(0, QStringLiteral("Müller%1").arg(i));
            st->bind(1, jurgen);
            st->bind(2, i % 40);
            st->bind(3, 1.0 + (i % 50) / 10.0);
            st->bind(4, day.addDays(i % 3000));
            if (!st->exec()) {
                state.SkipWithError(qPrintable(st->error().message));
                break;
            }
            // Reads the new key back after each row, which makes that call part of the baseline's
            // time per row.
            benchmark::DoNotOptimize(st->lastInsertId());
        }
        f.conn.commit();
    }
}
BENCHMARK(BM_PostInsert_Statement)->Unit(benchmark::kMillisecond);

// ---- post: 100,000 updates of one field in one transaction

void BM_PostUpdate_Query(benchmark::State &state)
{
    Fixture &f = fixture();
    db::Query q(&f.conn);
    q.setSql(kSelect);
    q.setUpdateChangedFieldsOnly(true); // like the bare UPDATE: only the changed column
    q.open();
    db::Field *note = q.fieldByName(QStringLiteral("Note"));
    int round = 0;
    for (auto _ : state) {
        // Rises with each pass, so a pass writes another value than the one before it left: 1.0 in
        // the first, 2.0 in the second. With a constant, later passes would post rows whose field
        // had not changed.
        ++round;
        f.conn.begin();
        // Note is not part of the sort order of kSelect, so changing it during the walk does not
        // move a row within the ordering, and the walk meets each ID once.
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            note->setValue(double(round));
            if (!q.post()) {
                state.SkipWithError(qPrintable(q.lastError()));
                break;
            }
        }
        f.conn.commit();
    }
}
BENCHMARK(BM_PostUpdate_Query)->Unit(benchmark::kMillisecond);

void BM_PostUpdate_Statement(benchmark::State &state)
{
    Fixture &f = fixture();
    // The bare way also needs the rows to walk: keys read once, outside the timing.
    std::vector<qint64> ids;
    {
        // The inner block ends this statement's life before the updates start, so no reading
        // statement on Bench is held while the table is being written.
        auto sel = f.conn.prepare(QStringLiteral("SELECT ID FROM Bench ORDER BY ID"));
        sel->exec();
        while (sel->next())
            ids.push_back(sel->value(0).toLongLong());
    }
    auto st = f.conn.prepare(QStringLiteral("UPDATE Bench SET Note=? WHERE ID=?"));
    int round = 0;
    for (auto _ : state) {
        ++round;
        f.conn.begin();
        for (qint64 id : ids) {
            st->reset();
            st->bind(0, double(round));
            st->bind(1, id);
            if (!st->exec()) {
                state.SkipWithError(qPrintable(st->error().message));
                break;
            }
        }
        f.conn.commit();
    }
}
BENCHMARK(BM_PostUpdate_Statement)->Unit(benchmark::kMillisecond);

// ---- sorted fill: rows appended and posted one by one into a table with a sort order

// One fill of a new table; false with the error when a post fails.
bool sortedFill(int rows, QString *error)
{
    db::MemTable t;
    t.addField(QStringLiteral("ID"), db::FieldType::Integer);
    t.addField(QStringLiteral("Name"), db::FieldType::String, 40);
    t.addField(QStringLiteral("Klasse_ID"), db::FieldType::Integer);
    t.open();
    // Set while the table is still empty, so that each later post has to find the row's place in
    // the order by class and then name. Setting it after the loop would measure a single sort
    // instead.
    t.setSortOrder(QStringLiteral("Klasse_ID;Name"));
    db::Field *id = t.fieldByName(QStringLiteral("ID"));
    db::Field *name = t.fieldByName(QStringLiteral("Name"));
    db::Field *klasse = t.fieldByName(QStringLiteral("Klasse_ID"));
    for (int i = 1; i <= rows; ++i) {
        t.append();
        id->setValue(i);
        // 7919 is prime and divides neither 1,000 nor 4,000, so each remainder comes up exactly
        // once and the names arrive scattered: for 1,000 rows i = 1 gives Müller919, i = 2 gives
        // Müller838. The product is an int, which holds up to 271,181 rows.
        name->setValue(QStringLiteral("Müller%1").arg((i * 7919) % rows));
        klasse->setValue(i % 40);
        if (!t.post()) {
            *error = t.lastError();
            return false;
        }
    }
    benchmark::DoNotOptimize(t.recordCount());
    return true;
}

void BM_SortedFill(benchmark::State &state)
{
    // The size comes from Arg. A pass builds, fills and destroys a whole table, so all three are
    // in the time.
    const int rows = int(state.range(0));
    QString error;
    for (auto _ : state)
        if (!sortedFill(rows, &error)) {
            // A ranged-for loop over the state runs on after SkipWithError, so it is left by the
            // break.
            state.SkipWithError(qPrintable(error));
            break;
        }
    state.SetItemsProcessed(state.iterations() * rows);
}
// The arguments become part of the names, BM_SortedFill/1000 and BM_SortedFill/4000, under which
// main looks up the times.
BENCHMARK(BM_SortedFill)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Prints like the console reporter and also keeps real and CPU times by name, so that main can
// form ratios after the run. The times are per iteration, in the unit set for the benchmark,
// milliseconds for the ones here.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times, cpuTimes;

    // With --benchmark_repetitions the medians count, else the single runs.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    // function_name carries no argument, so both sizes of BM_SortedFill share one
                    // key here. The single runs below keep the full name, and main finds the
                    // sorted fills there.
                    medians[run.run_name.function_name] = run.GetAdjustedRealTime();
                    cpuMedians[run.run_name.function_name] = run.GetAdjustedCPUTime();
                }
            } else {
                // Repeated runs of one name overwrite each other, so the last one stays.
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Looks for a median first, then for a single run. A benchmark that did not run, for instance
    // because of a filter, gives 0, which main takes as a sign to leave its line out.
    double time(const std::string &name, bool cpu) const
    {
        const auto &med = cpu ? cpuMedians : medians;
        const auto &single = cpu ? cpuTimes : times;
        if (const auto m = med.find(name); m != med.end())
            return m->second;
        const auto t = single.find(name);
        return t == single.end() ? 0 : t->second;
    }

private:
    std::map<std::string, double> medians, cpuMedians;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::pair<const char *, const char *> pairs[] = {
        {"BM_Open_Query", "BM_Open_Statement"},
        {"BM_Scan_Query", "BM_Scan_Statement"},
        {"BM_PostInsert_Query", "BM_PostInsert_Statement"},
        {"BM_PostUpdate_Query", "BM_PostUpdate_Statement"},
    };
    std::printf("\nRatio Query / bare prepared statement, %d rows (goal: at most 1.5)\n", kRows);
    std::printf("  %-49s  real   cpu\n", "");
    for (const auto &[ours, theirs] : pairs) {
        const double a = reporter.time(ours, false), b = reporter.time(theirs, false);
        const double ac = reporter.time(ours, true), bc = reporter.time(theirs, true);
        if (a > 0 && b > 0 && bc > 0)
            std::printf("  %-22s / %-24s  %.2f  %.2f\n", ours, theirs, a / b, ac / bc);
    }
    // Milliseconds per posted row: 5 ms for 1,000 rows is 0.005, printed as 5.0 us after the
    // factor 1000 below.
    const double small = reporter.time("BM_SortedFill/1000", false) / 1000;
    const double large = reporter.time("BM_SortedFill/4000", false) / 4000;
    if (small > 0 && large > 0) {
        std::printf("\nSorted fill, time per posted row in the single runs above: %.1f us at 1,000 rows, "
                    "%.1f us at 4,000 rows\n",
                    small * 1000, large * 1000);
        // The growth by turns: four fills of 1,000 rows against one of 4,000, the same rows posted
        // each way, so that the machine's swings fall on both sizes alike.
        const auto fills = [](int count, int rows) {
            // Returns the milliseconds for all the fills together. A failed fill is reported on
            // stderr and the loop goes on.
            QElapsedTimer timer;
            timer.start();
            QString error;
            for (int i = 0; i < count; ++i)
                if (!sortedFill(rows, &error))
                    std::fprintf(stderr, "sorted fill: %s\n", qPrintable(error));
            return double(timer.nsecsElapsed()) / 1e6;
        };
        // Both sides post 4,000 rows, so equal times mean that a post costs the same at either
        // size. If a post cost as much as the table has rows, four small fills would take about 4
        // x 500,000 = 2 million steps and the large one 8 million, hence the fourfold growth named
        // in the text. The small fills are side a, so the growth is the inverse of the quotient.
        const ImWechsel m = ImWechsel::messen(
            8, 1, 7, [&](int, int) { return fills(4, 1000); }, [&](int, int) { return fills(1, 4000); });
        if (m.gemessen())
            std::printf("Sorted fill by turns, 8 blocks of 4,000 rows a pass: 4 x 1,000 rows %s; 1 x 4,000 rows "
                        "%s; growth %.2f (goal: at most 1.5; a full sort per post grows it about fourfold)\n",
                        ImWechsel::text(m.a).c_str(), ImWechsel::text(m.b).c_str(), 1 / m.quotient());
    }
    benchmark::Shutdown();
    // Destroys the fixture while main still runs instead of among the statics after it. When no
    // benchmark needed the database, the pointer is empty and this does nothing.
    geoeffnet.reset();
    return 0;
}
