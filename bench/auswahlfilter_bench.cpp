// A compound student filter (statuses, classes, a range of grade levels and guardians of one
// kind) on a demo school of 10,000 students: built by the selection's builders as a fragment
// with bound values and run through the student list's statement in a db::Query, against a bare
// prepared statement of the same SQL and values (goal: at most 1.5x). SQLite.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "selection/filteribauer.h"
#include "selection/kategoriebedingung.h"

namespace {

constexpr int kStudents = 10000;

// The demo school together with the filter both benchmarks use. The constructor derives the filter
// from the generated data, so that it matches existing classes, grade levels and guardians.
struct Schule
{
    // Declared before conn and so destroyed after it: the connection is gone before the directory
    // with the database file is removed.
    QTemporaryDir dir;
    db::Connection conn;
    bool ok = false;
    selection::TKategorieWahl wahl;
    selection::TFilterIKriterien kriterien;

    Schule()
    {
        ovrak::DemoOptions options;
        options.students = kStudents;
        // Returning here leaves ok false, and schule() then hands out a null pointer.
        if (!benchschule::DemoSchuleSchreiben(conn, dir.filePath(QStringLiteral("demo.sqlite")), options))
            return;
        db::ResultSet klassen, alle;
        // The classes of the current term with the most active students, their grade levels
        // as the range, the commonest guardian kind.
        conn.select(
            QStringLiteral("select L.Klassen_ID, count(*) from SchuelerLernabschnittsdaten L join Schueler S "
                           "on S.ID=L.Schueler_ID and S.Schuljahresabschnitts_ID=L.Schuljahresabschnitts_ID "
                           "where S.Status=2 and L.Klassen_ID is not null group by L.Klassen_ID "
                           "order by count(*) desc limit 6"),
            klassen);
        conn.select(QStringLiteral("select ID, Klasse from Klassen order by ID"), alle);
        for (const auto &r : klassen.rows) {
            wahl.KlasseIDs << r.value(0).toInt();
            const QVariant jg =
                conn.scalar(QStringLiteral("select Jahrgang_ID from Klassen where ID=?"), {r.value(0)});
            // Several chosen classes can share a grade level, which is added once: six classes
            // from three levels give six KlasseIDs but three JahrgangIDs.
            if (jg.isValid() && !jg.isNull() && !wahl.JahrgangIDs.contains(jg.toInt()))
                wahl.JahrgangIDs << jg.toInt();
        }
        // KlassenIDs and Klassen are parallel lists of all classes, with the ID and the name of a
        // class at the same index. KlasseIDs above holds only the chosen ones.
        for (const auto &r : alle.rows) {
            wahl.KlassenIDs << r.value(0).toInt();
            wahl.Klassen << r.value(1).toString();
        }
        wahl.StatusIDs = {2, 6};
        kriterien.Status.clear();
        kriterien.Geloescht = selection::TJaNein::Undefiniert;
        kriterien.ErzieherArt = conn.scalar(
            QStringLiteral("select ErzieherArt_ID from SchuelerErzAdr where ErzieherArt_ID is not null "
                           "group by ErzieherArt_ID order by count(*) desc limit 1"));
        // An empty list or a missing guardian kind would leave the filter without one of its
        // parts, so the benchmarks then don't run.
        ok = !wahl.KlasseIDs.isEmpty() && !wahl.JahrgangIDs.isEmpty() && kriterien.ErzieherArt.isValid();
        if (!ok)
            std::fprintf(stderr, "demo school without classes, grade levels or guardian kinds\n");
    }

    // The program's way: builders, fragment, the list's statement.
    TSchuelerListeSQL sql() const
    {
        // Joins the two conditions into one fragment. Its text and its values stay separate until
        // the values are bound as parameters of the list's statement.
        const selection::SqlBedingung b = selection::KategorieBedingungBauen(wahl).FilterCondition.und(
            selection::FilterIBedingung(kriterien));
        // The cast is needed because sql() is const while the list's function takes a changeable
        // connection.
        TSchuelerListeSQL s = SchuelerListeSQL(const_cast<db::Connection &>(conn), b.text(), b.werte(), {});
        s.sql = SchuelerListeSQLiteAnpassen(s.sql);
        return s;
    }
};

std::unique_ptr<Schule> geoeffnet; // lives for the run; main frees it, and the school file with it

// Builds the school on the first call. A failed one is kept too, so the second benchmark gets null
// without another attempt.
Schule *schule()
{
    if (!geoeffnet)
        geoeffnet = std::make_unique<Schule>();
    return geoeffnet->ok ? geoeffnet.get() : nullptr;
}

// Touches each cell of the result, so that the query's time includes handing out all values and
// not just opening.
qint64 alleWerte(db::Dataset &d)
{
    qint64 n = 0;
    for (int r = 0; r < d.recordCount(); ++r)
        for (int c = 0; c < d.fieldCount(); ++c)
            n += d.rowValue(r, c).isValid() ? 1 : 0;
    return n;
}

// Builders, statement text, parameters, opening and reading all lie inside the timed loop; only
// the query object is reused.
void BM_Auswahl_Programm(benchmark::State &state)
{
    Schule *s = schule();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    db::Query q(&s->conn);
    for (auto _ : state) {
        const TSchuelerListeSQL sql = s->sql();
        // Ends the previous round's result before the new text and parameters are set.
        q.close();
        q.setSql(sql.sql);
        for (auto it = sql.params.cbegin(); it != sql.params.cend(); ++it)
            q.setParam(it.key(), it.value());
        if (!q.open()) {
            state.SkipWithError(qPrintable(q.lastError()));
            return;
        }
        benchmark::DoNotOptimize(alleWerte(q));
    }
    state.counters["rows"] = q.recordCount();
}
BENCHMARK(BM_Auswahl_Programm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The SQL is built once outside the loop, so the builders' cost shows up only in the other
// benchmark. Preparing stays inside, as the query there also starts from the text each round.
void BM_Auswahl_Anweisung(benchmark::State &state)
{
    Schule *s = schule();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    const TSchuelerListeSQL sql = s->sql();
    int zeilen = 0;
    for (auto _ : state) {
        auto st = s->conn.prepare(sql.sql);
        for (auto it = sql.params.cbegin(); it != sql.params.cend(); ++it)
            st->bind(it.key(), it.value());
        st->exec();
        const int n = st->columnCount();
        // The rows are stored first and counted afterwards, so this side also holds the whole
        // result in memory.
        std::vector<QVariantList> rows;
        while (st->next()) {
            QVariantList row(n);
            for (int c = 0; c < n; ++c)
                row[c] = st->value(c);
            rows.push_back(std::move(row));
        }
        // The same count as in alleWerte, so that both sides do equal work on the values.
        qint64 werte = 0;
        for (const QVariantList &row : rows)
            for (const QVariant &v : row)
                werte += v.isValid() ? 1 : 0;
        benchmark::DoNotOptimize(werte);
        zeilen = int(rows.size());
    }
    state.counters["rows"] = zeilen;
}
BENCHMARK(BM_Auswahl_Anweisung)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // UseRealTime adds /real_time to the registered name, so the lookup must include it.
    const double programm = reporter.time("BM_Auswahl_Programm/real_time");
    const double anweisung = reporter.time("BM_Auswahl_Anweisung/real_time");
    // Both times must be positive, which also keeps the divisor from being zero. With 30 ms
    // against 20 ms the line shows 1.50, just within the goal.
    if (programm > 0 && anweisung > 0)
        std::printf("ratio program/statement: %.2f (goal <= 1.5)\n", programm / anweisung);
    benchmark::Shutdown();
    // Frees the school while app still exists, not during the destruction of globals after main.
    geoeffnet.reset();
    return 0;
}
