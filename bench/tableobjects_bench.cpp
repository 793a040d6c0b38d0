// 10,000 new catalogue rows posted through a catalogue object (post pipeline, new key, sort
// number, visibility, GUID, trimming) against the bare INSERT builder with the same values,
// on a SQLite file. Both run inside one transaction, so the disk's flushes do not hide the code.
// Prints the ratio at the end (goal: at most 2).

#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "core/db/sqlupdins.h"
#include "core/db/transactionhandler.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/util/schoolfunctions.h"

namespace {

constexpr int kRows = 10000;

struct Fixture
{
    QTemporaryDir dir;
    db::Connection conn;

    Fixture()
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = dir.filePath(QStringLiteral("bench.sqlite"));
        p.options.insert(QStringLiteral("create"), true);
        if (!conn.open(p))
            std::fprintf(stderr, "open failed: %s\n", qPrintable(conn.lastErrorText()));
        conn.execute(QStringLiteral(
            "CREATE TABLE K_Bench (ID INTEGER NOT NULL PRIMARY KEY, Bezeichnung VARCHAR(30), "
            "Sichtbar VARCHAR(1) DEFAULT '+', Sortierung INT, Aenderbar VARCHAR(1) DEFAULT '+', "
            "GU_ID VARCHAR(40))"));
        createTransactionHandler()->setConnection(&conn);
        createPrimaryKeyManager()->setConnection(&conn);
        createSQLUpdIns()->setConnection(&conn);
    }
    ~Fixture()
    {
        destroySQLUpdIns();
        destroyPrimaryKeyManager();
        destroyTransactionHandler();
    }
    void clear() { conn.execute(QStringLiteral("DELETE FROM K_Bench")); }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_Post_TableObject(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.clear();
        TBasisObjekt obj;
        obj.Datenquelle()->setConnection(&f.conn);
        obj.Felder() = {QStringLiteral("Bezeichnung;Bezeichnung;+;+"),
                        QStringLiteral("Sichtbar;Sichtbar;-;+")};
        obj.setTabellenname(QStringLiteral("K_Bench"));
        obj.Lese_Alle_Daten();
        db::Query *q = obj.Datenquelle();
        state.ResumeTiming();
        f.conn.begin();
        for (int i = 1; i <= kRows; ++i) {
            q->append();
            q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral(" Eintrag %1 ").arg(i));
            if (!q->post()) {
                state.SkipWithError(qPrintable(q->lastError()));
                break;
            }
        }
        f.conn.commit();
    }
}
BENCHMARK(BM_Post_TableObject)->Unit(benchmark::kMillisecond);

void BM_Post_Builder(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
        f.conn.begin();
        for (int i = 1; i <= kRows; ++i) {
            SQLUpdIns->Reset();
            SQLUpdIns->TableName = QStringLiteral("K_Bench");
            SQLUpdIns->IDField = QStringLiteral("ID");
            SQLUpdIns->DefaultMode = uiInsert;
            SQLUpdIns->AddIns(QStringLiteral("Bezeichnung"), QStringLiteral(" Eintrag %1 ").arg(i).trimmed());
            SQLUpdIns->AddIns(QStringLiteral("Sichtbar"), QStringLiteral("+"));
            SQLUpdIns->AddIns(QStringLiteral("Sortierung"), std::min(i, 32000));
            SQLUpdIns->AddIns(QStringLiteral("GU_ID"), NeueGUID());
            if (!SQLUpdIns->Execute()) {
                state.SkipWithError(qPrintable(SQLUpdIns->ErrorMessage));
                break;
            }
        }
        f.conn.commit();
    }
}
BENCHMARK(BM_Post_Builder)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            } else {
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string &name) const
    {
        if (const auto m = m_medians.find(name); m != m_medians.end())
            return m->second;
        const auto t = m_times.find(name);
        return t == m_times.end() ? 0 : t->second;
    }

private:
    std::map<std::string, double> m_times, m_medians;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.time("BM_Post_TableObject");
    const double bare = reporter.time("BM_Post_Builder");
    if (ours > 0 && bare > 0)
        std::printf("\nRatio table object / bare builder, %d new rows (goal: at most 2.0): %.2f\n", kRows,
                    ours / bare);
    benchmark::Shutdown();
    return 0;
}
