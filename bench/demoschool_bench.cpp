// The demo school of 10,000 students (Gymnasium and Berufskolleg) written into a fresh school
// database, against the plain way: the same rows, read back beforehand, inserted with one
// prepared single-row INSERT per table in one transaction. Prints the ratios at the end (goal: at
// most 1.5, that is little beyond what the database itself needs for the rows). SQLite always;
// MariaDB too when the test server runs (scripts/mariadb-test-server.sh), where the plain way
// takes a round trip per row. DEMO_SCHUELER=<n> writes schools of n students instead of 10,000.

#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schema/schemadescription.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

int kStudents = 10000;

DemoOptions options(int form)
{
    DemoOptions o;
    o.students = kStudents;
    o.schoolYear = 2025;
    o.section = 2;
    o.schoolForm = form == 0 ? demo::SchoolForm::GY : demo::SchoolForm::BK;
    return o;
}

QList<DemoAccount> accounts()
{
    QList<DemoAccount> a = demoAccounts();
    for (DemoAccount &acc : a)
        acc.password = QStringLiteral("bench");
    return a;
}

// An empty school database: a SQLite file in the folder (kind 0) or a schema of its own on the
// MariaDB test server (kind 1), dropped when `maria` goes.
bool freshSchool(int kind, db::Connection &c, const QTemporaryDir &dir, const QString &name,
                 std::unique_ptr<test::MariaDbTestSchema> &maria)
{
    if (kind == 1) {
        maria = std::make_unique<test::MariaDbTestSchema>();
        if (maria->createSchool(c))
            return true;
        std::fprintf(stderr, "schema: %s\n", qPrintable(maria->error()));
        return false;
    }
    QString error;
    if (!test::createSqlite(c, dir.filePath(name)) ||
        !SchoolDatabases::createSchemaObjects(c, SqlDialect::SQLite, &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

struct TableRows
{
    QString insert;
    std::vector<QVariantList> rows;
};

// Every row of the demo, per table, as the plain way inserts them.
std::vector<TableRows> demoRows(int form)
{
    QTemporaryDir dir;
    db::Connection c;
    std::unique_ptr<test::MariaDbTestSchema> none;
    QString error;
    std::vector<TableRows> out;
    if (!freshSchool(0, c, dir, QStringLiteral("source.sqlite"), none) ||
        !writeDemoSchool(c, options(form), accounts(), &error)) {
        std::fprintf(stderr, "demo: %s\n", qPrintable(error));
        return out;
    }
    for (const SchemaTable &t : SchemaDescription::schoolDatabase().tables()) {
        db::ResultSet rs;
        if (!c.select(QStringLiteral("SELECT * FROM %1").arg(t.name), rs) || rs.rows.isEmpty())
            continue;
        QStringList names;
        for (const db::ColumnInfo &col : std::as_const(rs.columns))
            names << col.name;
        TableRows tr;
        tr.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(t.name, names.join(QLatin1Char(',')),
                             QStringList(rs.columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        tr.rows.assign(rs.rows.begin(), rs.rows.end());
        out.push_back(std::move(tr));
    }
    return out;
}

// Arguments: school form (0 Gymnasium, 1 Berufskolleg), database (0 SQLite, 1 MariaDB).
void BM_DemoSchool(benchmark::State &state)
{
    const int form = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        db::Connection c;
        std::unique_ptr<test::MariaDbTestSchema> maria;
        if (!freshSchool(int(state.range(1)), c, dir, QStringLiteral("demo.sqlite"), maria)) {
            state.SkipWithError("no school database");
            break;
        }
        QString error;
        state.ResumeTiming();
        if (!writeDemoSchool(c, options(form), accounts(), &error))
            state.SkipWithError(qPrintable(error));
        state.PauseTiming();
        c.close();
        maria.reset();
        state.ResumeTiming();
    }
}

void BM_PlainInserts(benchmark::State &state)
{
    const std::vector<TableRows> tables = demoRows(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        db::Connection c;
        std::unique_ptr<test::MariaDbTestSchema> maria;
        if (!freshSchool(int(state.range(1)), c, dir, QStringLiteral("plain.sqlite"), maria)) {
            state.SkipWithError("no school database");
            break;
        }
        state.ResumeTiming();
        c.begin();
        for (const TableRows &t : tables) {
            auto stmt = c.prepare(t.insert);
            for (const QVariantList &row : t.rows) {
                stmt->reset();
                for (int i = 0; i < row.size(); ++i)
                    stmt->bind(i, row[i]);
                if (!stmt->exec()) {
                    state.SkipWithError(qPrintable(stmt->error().message));
                    break;
                }
            }
        }
        c.commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (const int n = qEnvironmentVariableIntValue("DEMO_SCHUELER"); n > 0)
        kStudents = n;
    const bool mariadb = test::MariaDbTestSchema().available();
    for (int kind : {0, 1}) {
        if (kind == 1 && !mariadb)
            continue;
        for (int form : {0, 1}) {
            benchmark::RegisterBenchmark("BM_DemoSchool", BM_DemoSchool)
                ->Args({form, kind})
                ->Unit(benchmark::kSecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark("BM_PlainInserts", BM_PlainInserts)
                ->Args({form, kind})
                ->Unit(benchmark::kSecond)
                ->Iterations(1);
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        for (const char *form : {"0", "1"}) {
            const std::string args = std::string(form) + "/" + kind + "/iterations:1";
            const double demo = reporter.time("BM_DemoSchool/" + args);
            const double plain = reporter.time("BM_PlainInserts/" + args);
            if (demo > 0 && plain > 0)
                std::printf("%s, %s, %d students: demo %.2f s, plain inserts %.2f s, ratio %.2f (goal: at most "
                            "1.5)\n",
                            form[0] == '0' ? "Gymnasium" : "Berufskolleg", kind[0] == '0' ? "SQLite" : "MariaDB",
                            kStudents, demo, plain, demo / plain);
        }
    }
    benchmark::Shutdown();
    return 0;
}
