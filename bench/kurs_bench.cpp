// The course list of one grade level in one term, out of four terms of 400 courses each (SQLite):
// the course object's filter (evaluated on the list in memory, then the query on the chosen IDs;
// also with the list read anew on every call) against a bare SQL query that returns the same
// courses. Prints both times (the fastest of five repetitions) and their ratio at the end (goal: at most 1).

#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "masterdata/kurs.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

namespace {

constexpr int kTerms = 4;
constexpr int kCoursesPerTerm = 400;

struct Kurse
{
    QTemporaryDir dir;
    db::Connection c;
    int term = 0;
    bool ok = false;

    Kurse()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("user")));
        QString error;
        if (!test::createSqliteSchool(c, dir.filePath(QStringLiteral("kurse.sqlite")), &error)) {
            std::fprintf(stderr, "school: %s\n", qPrintable(error));
            return;
        }
        db::Transaction t(c);
        int id = 0;
        for (int j = 0; j < kTerms; ++j) {
            c.execute(
                QStringLiteral("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (?, ?, 1)"),
                {j + 1, 2022 + j});
            for (int k = 0; k < kCoursesPerTerm; ++k) {
                ++id;
                // Every fourth course spans grade levels 5 to 7, the others one of 5 to 10.
                const bool liste = k % 4 == 0;
                c.execute(
                    QStringLiteral("insert into Kurse (ID, KurzBez, Schuljahresabschnitts_ID, Jahrgang_ID, "
                                   "Jahrgaenge, Fach_ID, KursartAllg, Sortierung) values (?, ?, ?, ?, ?, ?, "
                                   "'GK', ?)"),
                    {id, QStringLiteral("K%1").arg(id), j + 1, liste ? QVariant() : QVariant(5 + k % 6),
                     liste ? QVariant(QStringLiteral("5,6,7")) : QVariant(), 1 + k % 20, k});
            }
        }
        ok = t.commit();
        term = kTerms;
    }
};

Kurse &kurse()
{
    static Kurse s;
    return s;
}

std::map<std::string, double> &fastest()
{
    static std::map<std::string, double> m;
    return m;
}

void filterLauf(benchmark::State &state, bool neuLesen)
{
    Kurse &k = kurse();
    if (!k.ok) {
        state.SkipWithError("no school");
        return;
    }
    db::Query q(&k.c);
    TKurs kurs(&q);
    kurs.setTabellenname(QStringLiteral("Kurse"));
    kurs.SortierFelder() = {
        QStringLiteral("Schuljahresabschnitts_ID,ASDJahrgang,Sortierung;Jahrgang,Sortierung")};
    int n = 0;
    for (auto _ : state) {
        if (neuLesen)
            kurs.EinlesenNeuErzwingen();
        // Alternating grade levels keep every call effective.
        kurs.SetzeFilter(k.term, (n++ % 2) ? QStringLiteral("5") : QStringLiteral("6"), QString(), QString());
        benchmark::DoNotOptimize(q.recordCount());
    }
}

// The usual case: the list of the term is in memory, the filter changes.
void BM_SetzeFilter(benchmark::State &state)
{
    filterLauf(state, false);
}

// With the list read anew on every call (a new term).
void BM_SetzeFilterNeuGelesen(benchmark::State &state)
{
    filterLauf(state, true);
}

void BM_BareSql(benchmark::State &state)
{
    Kurse &k = kurse();
    if (!k.ok) {
        state.SkipWithError("no school");
        return;
    }
    db::Query q(&k.c);
    q.setSql(
        QStringLiteral("select * from Kurse where Schuljahresabschnitts_ID=:SJA and (Jahrgang_ID=:JG or "
                       "','||Jahrgaenge||',' like :Muster) order by Schuljahresabschnitts_ID, ASDJahrgang, "
                       "Sortierung"));
    int n = 0;
    for (auto _ : state) {
        const int jg = (n++ % 2) ? 5 : 6;
        q.close();
        q.setParam(QStringLiteral("SJA"), k.term);
        q.setParam(QStringLiteral("JG"), jg);
        q.setParam(QStringLiteral("Muster"), QStringLiteral("%,%1,%").arg(jg));
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
}

BENCHMARK(BM_SetzeFilter)->Repetitions(5)->ReportAggregatesOnly(false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetzeFilterNeuGelesen)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSql)->Repetitions(5)->ReportAggregatesOnly(false)->Unit(benchmark::kMillisecond);

class Reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration) {
                const double t = r.GetAdjustedRealTime();
                auto [it, neu] = fastest().emplace(r.run_name.function_name, t);
                if (!neu && t < it->second)
                    it->second = t;
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &m = fastest();
    const auto a = m.find("BM_SetzeFilter");
    const auto r = m.find("BM_SetzeFilterNeuGelesen");
    const auto b = m.find("BM_BareSql");
    if (a != m.end() && r != m.end() && b != m.end() && b->second > 0)
        std::printf(
            "course filter %.3f ms (list read anew: %.3f ms), bare SQL %.3f ms, ratio %.2f (read anew: "
            "%.2f; goal: at most 1)\n",
            a->second, r->second, b->second, a->second / b->second, r->second / b->second);
    benchmark::Shutdown();
    return 0;
}
