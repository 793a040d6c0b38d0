// The demo school of 10,000 students (Gymnasium and Berufskolleg) written into a fresh SQLite
// school database, against the plain way: the same rows, read back beforehand, inserted with
// one prepared single-row INSERT per table in one transaction. Prints the ratios at the end
// (goal: at most 1.5, that is little beyond what SQLite itself needs for the rows).
// DEMO_SCHUELER=<n> writes schools of n students instead of 10,000.

#include <QTemporaryDir>
#include <cstdio>
#include <map>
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

bool freshSchool(db::Connection &c, const QString &path)
{
    QString error;
    if (!test::createSqlite(c, path) ||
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
    QString error;
    std::vector<TableRows> out;
    if (!freshSchool(c, dir.filePath(QStringLiteral("source.sqlite"))) ||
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

void BM_DemoSchool(benchmark::State &state)
{
    const int form = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        db::Connection c;
        freshSchool(c, dir.filePath(QStringLiteral("demo.sqlite")));
        QString error;
        state.ResumeTiming();
        if (!writeDemoSchool(c, options(form), accounts(), &error))
            state.SkipWithError(qPrintable(error));
    }
}

void BM_PlainInserts(benchmark::State &state)
{
    const std::vector<TableRows> tables = demoRows(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        db::Connection c;
        freshSchool(c, dir.filePath(QStringLiteral("plain.sqlite")));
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
    for (int form : {0, 1}) {
        benchmark::RegisterBenchmark("BM_DemoSchool", BM_DemoSchool)
            ->Arg(form)
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_PlainInserts", BM_PlainInserts)
            ->Arg(form)
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *form : {"0", "1"}) {
        const double demo = reporter.time(std::string("BM_DemoSchool/") + form + "/iterations:1");
        const double plain = reporter.time(std::string("BM_PlainInserts/") + form + "/iterations:1");
        if (demo > 0 && plain > 0)
            std::printf(
                "%s, %d students: demo %.2f s, plain inserts %.2f s, ratio %.2f (goal: at most 1.5)\n",
                form[0] == '0' ? "Gymnasium" : "Berufskolleg", kStudents, demo, plain, demo / plain);
    }
    benchmark::Shutdown();
    return 0;
}
