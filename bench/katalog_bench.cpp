// The catalogue objects of a sign-in on the demo school: KatalogObjekteAnlegen (with the teacher
// and class objects before it) against bare prepared statements reading the same rows with the
// same SQL texts (goal: at most 2x). SQLite always, MariaDB when the test server runs
// (TESSIL_MARIADB_*). Prints both times and their ratio.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/datamodule/dm1.h"
#include "core/datamodule/katalogregistry.h"
#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "students/dm2.h"

namespace {

// One query of the registry as text and bound values, kept so that the bare side can run exactly
// the same.
struct Read
{
    QString sql;
    QVariantMap params;
};

// A demo school and its connection. The connection is declared after the directory and the test
// schema, so it is destroyed before the storage under it goes away.
struct School
{
    QTemporaryDir dir;
    test::MariaDbTestSchema maria;
    db::Connection conn;
    std::vector<Read> reads; // what the registry read, in its order
    bool ok = false;

    // Each failure returns early and leaves ok false. A missing MariaDB test server ends here
    // without a message, being a normal case.
    explicit School(bool mariadb)
    {
        QString error;
        ovrak::DemoOptions options; // the demo school as run.sh makes it
        if (mariadb) {
            if (!maria.available() || !maria.createSchool(conn))
                return;
        } else if (!test::createSqliteSchool(conn, dir.filePath(QStringLiteral("demo.sqlite")), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return;
        }
        if (!ovrak::writeDemoSchool(conn, options, ovrak::demoAccounts(), &error)) {
            std::fprintf(stderr, "demo school: %s\n", qPrintable(error));
            return;
        }
        ok = true;
    }
};

std::unique_ptr<School> schools[2]; // live for the run; main frees them, and the school files with them

// Creates the school on first use. One that failed stays in its slot, so it is not tried again and
// each later call gives nullptr too.
School *school(bool mariadb)
{
    std::unique_ptr<School> &s = schools[mariadb ? 1 : 0];
    if (!s)
        s = std::make_unique<School>(mariadb);
    return s->ok ? s.get() : nullptr;
}

// The modules of a sign-in on the school's connection, freed in reverse.
struct Session
{
    // The order counts: the two managers, which main must have created, get the connection before
    // the modules are built on it, and EigeneSchuleObj needs a query of DM1.
    explicit Session(db::Connection &conn)
    {
        TransactionHandler->setConnection(&conn);
        PrimaryKeyManager->setConnection(&conn);
        createDM1(&conn);
        createDM2(&conn);
        rest::CreateDM_REST();
        EigeneSchuleObj = new TEigeneSchule(DM1->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
    }
    ~Session()
    {
        KatalogObjekteFreigeben();
        SchulObjekteFreigeben();
        rest::FreeDM_REST();
        freeDM2();
        freeDM1();
    }
};

// The teacher objects come first, and && stops there if they fail, so the catalogue objects are
// not attempted.
bool anlegen()
{
    if (LehrerKatalogAnlegen() && KatalogObjekteAnlegen())
        return true;
    std::fprintf(stderr, "registry: %s\n", qPrintable(KatalogFehler()));
    return false;
}

// Argument 0 means SQLite, 1 MariaDB. Besides the timing, the first pass records the queries in
// School::reads, on which the bare benchmark and ratio() depend.
void BM_KatalogObjekteAnlegen(benchmark::State &state)
{
    School *s = school(state.range(0));
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    Session session(s->conn);
    int objects = 0;
    for (auto _ : state) {
        if (!anlegen()) {
            state.SkipWithError("registry failed");
            return;
        }
        objects = int(KatalogObjektNamen().size());
        // Recording and freeing stay out of the timing; the objects have to go before the next
        // pass creates them anew.
        state.PauseTiming();
        if (s->reads.empty()) {
            for (const QString &name : KatalogObjektNamen()) {
                db::Query *q = KatalogObjekt(name)->Datenquelle();
                if (!q || !q->isActive())
                    continue;
                // Copied by value, because the objects are freed a few lines on while the record
                // is used for the rest of the run.
                Read r{q->sql(), {}};
                for (const QString &p : q->paramNames())
                    r.params.insert(p, q->param(p));
                s->reads.push_back(r);
            }
        }
        KatalogObjekteFreigeben(); // storing the sort choices is the end of a session, not its start
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_KatalogObjekteAnlegen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same SQL texts run bare: prepared, bound, every value of every row fetched.
void BM_KatalogTabellenBare(benchmark::State &state)
{
    School *s = school(state.range(0));
    // The registry benchmark fills reads; it is registered first and so runs first. A filter that
    // leaves it out leads to this skip.
    if (!s || s->reads.empty()) {
        state.SkipWithError("no school database (or the registry has not run)");
        return;
    }
    for (auto _ : state) {
        qint64 values = 0;
        for (const Read &r : s->reads) {
            auto st = s->conn.prepare(r.sql);
            if (!st)
                continue;
            for (auto it = r.params.cbegin(); it != r.params.cend(); ++it)
                st->bind(it.key(), it.value());
            st->exec();
            const int n = st->columnCount();
            // The rows are kept until the table is read, so that the bare side also pays for
            // storing what it fetches.
            std::vector<QVariantList> rows;
            while (st->next()) {
                QVariantList row(n);
                for (int c = 0; c < n; ++c)
                    row[c] = st->value(c);
                rows.push_back(std::move(row));
            }
            values += qint64(rows.size()) * n;
        }
        benchmark::DoNotOptimize(values);
    }
    state.counters["tables"] = double(s->reads.size());
}
BENCHMARK(BM_KatalogTabellenBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both ways once more, timed by hand, for the ratio.
void ratio(bool mariadb)
{
    School *s = school(mariadb);
    if (!s || s->reads.empty())
        return;
    constexpr int kRuns = 20;
    Session session(s->conn);
    QElapsedTimer t;
    qint64 registry = 0, bare = 0;
    // Both ways take turns in each round, so a slow change in the machine's load falls on both.
    for (int i = 0; i < kRuns; ++i) {
        t.start();
        anlegen();
        registry += t.nsecsElapsed();
        KatalogObjekteFreigeben();
        t.start();
        for (const Read &r : s->reads) {
            auto st = s->conn.prepare(r.sql);
            if (!st)
                continue;
            for (auto it = r.params.cbegin(); it != r.params.cend(); ++it)
                st->bind(it.key(), it.value());
            st->exec();
            while (st->next())
                for (int c = 0; c < st->columnCount(); ++c)
                    benchmark::DoNotOptimize(st->value(c));
        }
        bare += t.nsecsElapsed();
    }
    // Nanoseconds over 1e6 and the 20 rounds give the mean in ms: 40,000,000 ns in total are 2.00
    // ms. Both sums cover the same rounds, so their quotient is the ratio of the means.
    std::printf("%s: KatalogObjekteAnlegen %.2f ms, bare reads of the same tables %.2f ms, ratio %.2f "
                "(goal at most 2)\n",
                mariadb ? "MariaDB" : "SQLite", registry / 1e6 / kRuns, bare / 1e6 / kRuns,
                double(registry) / double(bare));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    // Comes before RegInit, so that user settings in ini format go to the temporary directory and
    // not to the real profile.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    util::RegInit();
    // Nobody is there to answer a dialog: the text goes to stderr and the default result is
    // returned at once.
    util::SetMessageDialogHandler([](const QString &text, int, int buttons, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return util::DefaultMessageDialogResult(buttons);
    });
    createTransactionHandler();
    createPrimaryKeyManager();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Has to follow the benchmarks, as they fill reads.
    ratio(false);
    ratio(true);
    // Freed here rather than at static destruction, while the application object and the two
    // managers still exist.
    for (std::unique_ptr<School> &s : schools)
        s.reset();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
    util::RegDone();
    return 0;
}
