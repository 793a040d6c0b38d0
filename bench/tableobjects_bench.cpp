// 10,000 new catalogue rows posted through a catalogue object (post pipeline, new key, sort
// number, visibility, GUID, trimming) against the bare INSERT builder with the same values,
// on a SQLite file and, when the test server's variables are set, on MariaDB. Both run inside
// one transaction, so the disk's flushes do not hide the code. Prints the ratios at the end
// (goal: at most 2).

#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <map>
#include <memory>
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

// Both benchmarks and the printed heading use this count, so the ratio compares equal work. It
// stays below 32000, so the cap on Sortierung in BM_Post_Builder does not come into play: row
// 10000 gets 10000.
constexpr int kRows = 10000;

struct Fixture
{
    // Declared before conn and therefore destroyed after it; the SQLite file is closed before its
    // directory is removed.
    QTemporaryDir dir;
    db::Connection conn;
    QString schema; // MariaDB: a private database, dropped at the end

    explicit Fixture(db::DriverKind kind)
    {
        db::ConnectionParams p;
        p.kind = kind;
        QString key = QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY");
        if (kind == db::DriverKind::SQLite) {
            p.database = dir.filePath(QStringLiteral("bench.sqlite"));
            p.options.insert(QStringLiteral("create"), true);
        } else {
            // This replaces p as a whole, the kind included. The first connection goes to the
            // configured database, since the private one does not exist yet.
            p = mariaDbParams(qEnvironmentVariable("TESSIL_MARIADB_DATABASE"));
            // Id128 gives 32 hex digits without braces or dashes, so the name is "bench_" plus 16
            // digits, 22 characters, and parallel runs on one server do not meet.
            schema = QStringLiteral("bench_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
            db::Connection admin;
            if (admin.open(p))
                admin.execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(schema));
            p.database = schema;
            // In both dialects an insert may leave ID out: SQLite's INTEGER PRIMARY KEY is the
            // rowid, MariaDB needs AUTO_INCREMENT for the same effect.
            key = QStringLiteral("ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY");
        }
        if (!conn.open(p))
            std::fprintf(stderr, "open failed: %s\n", qPrintable(conn.lastErrorText()));
        conn.execute(
            QStringLiteral("CREATE TABLE K_Bench (%1, Bezeichnung VARCHAR(30), Sichtbar VARCHAR(1) DEFAULT "
                           "'+', Sortierung INT, Aenderbar VARCHAR(1) DEFAULT '+', GU_ID VARCHAR(40))")
                .arg(key));
    }
    ~Fixture()
    {
        // The own connection goes first, before its database is dropped through a second one. On
        // SQLite schema is empty and nothing is dropped.
        conn.close();
        if (!schema.isEmpty()) {
            db::Connection admin;
            if (admin.open(mariaDbParams(qEnvironmentVariable("TESSIL_MARIADB_DATABASE"))))
                admin.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        }
    }
    void clear() { conn.execute(QStringLiteral("DELETE FROM K_Bench")); }
    // The program-wide executor, key manager and builder work on this connection.
    void bind()
    {
        // The three hold one connection each for the whole program, so the fixture bound last gets
        // the writes.
        TransactionHandler->setConnection(&conn);
        PrimaryKeyManager->setConnection(&conn);
        SQLUpdIns->setConnection(&conn);
    }

    // Static, because the constructor and the destructor also need it for the admin connection,
    // with another database name than the fixture's own.
    static db::ConnectionParams mariaDbParams(const QString &database)
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::MariaDB;
        p.server = qEnvironmentVariable("TESSIL_MARIADB_HOST", QStringLiteral("127.0.0.1"));
        // An unset port reads as an empty text, which toInt() turns into 0.
        p.port = qEnvironmentVariable("TESSIL_MARIADB_PORT").toInt();
        p.socket = qEnvironmentVariable("TESSIL_MARIADB_SOCKET");
        p.user = qEnvironmentVariable("TESSIL_MARIADB_USER");
        p.password = qEnvironmentVariable("TESSIL_MARIADB_PASSWORD");
        p.database = database;
        return p;
    }
};

// Makes a kind's fixture on its first use and keeps it until the program's static objects are
// destroyed, so the addresses given out by bind() stay valid through every benchmark.
Fixture &fixture(db::DriverKind kind)
{
    static std::map<db::DriverKind, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[kind];
    if (!f)
        f = std::make_unique<Fixture>(kind);
    // Needed on every call, not just for a new fixture, because another kind may have been bound
    // in between.
    f->bind();
    return *f;
}

db::DriverKind kindOf(const benchmark::State &state)
{
    // The number is the one given to Arg() in main: 0 is SQLite, 1 MariaDB.
    return state.range(0) == 0 ? db::DriverKind::SQLite : db::DriverKind::MariaDB;
}

void BM_Post_TableObject(benchmark::State &state)
{
    Fixture &f = fixture(kindOf(state));
    for (auto _ : state) {
        state.PauseTiming();
        f.clear();
        TBasisObjekt obj;
        obj.Datenquelle()->setConnection(&f.conn);
        obj.Felder() = {QStringLiteral("Bezeichnung;Bezeichnung;+;+"),
                        QStringLiteral("Sichtbar;Sichtbar;-;+")};
        // Connection, fields and table name must be set before the load, which reads the table
        // just emptied.
        obj.setTabellenname(QStringLiteral("K_Bench"));
        obj.Lese_Alle_Daten();
        db::Query *q = obj.Datenquelle();
        state.ResumeTiming();
        f.conn.begin();
        for (int i = 1; i <= kRows; ++i) {
            q->append();
            // The blanks at both ends give the trimming something to do: " Eintrag 7 " is to be
            // stored as "Eintrag 7". Only this column is set here, the others are left to the
            // object.
            q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral(" Eintrag %1 ").arg(i));
            if (!q->post()) {
                state.SkipWithError(qPrintable(q->lastError()));
                break;
            }
        }
        // The commit is timed on both sides, and it also ends the transaction after a failed row.
        f.conn.commit();
    }
}

void BM_Post_Builder(benchmark::State &state)
{
    Fixture &f = fixture(kindOf(state));
    for (auto _ : state) {
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
        f.conn.begin();
        for (int i = 1; i <= kRows; ++i) {
            // The builder is one shared object, so each row starts from Reset() and names table,
            // key and mode again.
            SQLUpdIns->Reset();
            SQLUpdIns->TableName = QStringLiteral("K_Bench");
            SQLUpdIns->IDField = QStringLiteral("ID");
            SQLUpdIns->DefaultMode = uiInsert;
            // The trimming, the "+", the sort number and the GUID are done by hand here, to match
            // what the object does while posting.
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

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions the library reports aggregates as extra runs. The median is stored
            // as function name and argument, such as "BM_Post_Builder/0", the form main asks for.
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    m_medians[run.run_name.function_name + "/" + run.run_name.args] =
                        run.GetAdjustedRealTime();
            } else {
                // A later run of the same name overwrites the earlier one, so this is the last
                // time, used when there is no median.
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prefers the median and gives 0 for a benchmark that did not run.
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
    // The three objects must exist before the first fixture binds them, and they go in reverse
    // order at the end.
    createTransactionHandler();
    createPrimaryKeyManager();
    createSQLUpdIns();
    const bool maria = !qEnvironmentVariableIsEmpty("TESSIL_MARIADB_USER");
    for (int kind : maria ? std::vector<int>{0, 1} : std::vector<int>{0}) {
        benchmark::RegisterBenchmark("BM_Post_TableObject", BM_Post_TableObject)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Post_Builder", BM_Post_Builder)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatio table object / bare builder, %d new rows (goal: at most 2.0)\n", kRows);
    // The texts match the arguments above, as they end the benchmark names.
    for (const char *kind : {"0", "1"}) {
        const double ours = reporter.time(std::string("BM_Post_TableObject/") + kind);
        const double bare = reporter.time(std::string("BM_Post_Builder/") + kind);
        // A kind without both times is left out, which also avoids dividing by 0. 300 ms against
        // 200 ms prints 1.50.
        if (ours > 0 && bare > 0)
            std::printf("  %-8s %.2f\n", kind[0] == '0' ? "SQLite" : "MariaDB", ours / bare);
    }
    benchmark::Shutdown();
    destroySQLUpdIns();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
    return 0;
}
