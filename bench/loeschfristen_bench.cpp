// The retention deletion of 2,000 leavers of a demo school of 10,000 students (SQLite), through
// the checker (one person set, a savepoint per person, one transaction per run), against a bare
// loop of the same per-person DELETE statements, prepared once, in one transaction. Each run
// starts from a fresh copy of the school. Prints both times and their ratio (goal: at most 3).

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/db/connection.h"
#include "core/school/abhaengigetabellen.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "signin/loeschchecker.h"

namespace {

// Times the deletion of former students with all rows that depend on them, once through the
// checker and once through a plain loop. School writes a template database a single time, and
// kopie gives each run its own copy, because a run uses up its data. BM_Checker and BM_Bare do the
// copying and the search for the persons with the clock stopped. Reporter keeps the fastest run of
// each for the ratio in main.
constexpr int kStudents = 10000;
constexpr int kLeavers = 2000;

// The template is filled in the constructor and afterwards only copied. ok stays false if the
// school, its current year or the update of the leavers fails, and school() then returns null.
struct School
{
    QTemporaryDir dir;
    QString vorlage;
    int schuljahr = 0;
    bool ok = false;

    School()
    {
        vorlage = dir.filePath(QStringLiteral("vorlage.sqlite"));
        db::Connection c;
        QString error;
        ovrak::DemoOptions options;
        options.students = kStudents;
        if (!test::createSqliteSchool(c, vorlage, &error) ||
            !ovrak::writeDemoSchool(c, options, ovrak::demoAccounts(), &error)) {
            std::fprintf(stderr, "demo school: %s\n", qPrintable(error));
            return;
        }
        // The leaving date is derived from the school's own year and not from today: for 2024 it
        // is 15 July 2004.
        schuljahr =
            c.scalar(QStringLiteral("select S.Jahr from Schuljahresabschnitte S, EigeneSchule E where "
                                    "S.ID=E.Schuljahresabschnitts_ID"))
                .toInt();
        // 2,000 students who left 21 years ago, with all their terms, grades and guardians.
        ok = schuljahr > 0 &&
             c.execute(
                 QStringLiteral("update Schueler set Status=8, Entlassdatum=? where ID in (select ID from "
                                "Schueler where Status<>10 order by ID limit ?)"),
                 {QDate(schuljahr - 20, 7, 15), kLeavers});
        if (!ok)
            std::fprintf(stderr, "leavers: %s\n", qPrintable(c.lastErrorText()));
        // The template has to be closed before kopie copies it as a plain file.
        c.close();
    }
    // A fresh copy of the school, opened.
    bool kopie(db::Connection &c)
    {
        const QString datei = dir.filePath(QStringLiteral("lauf.sqlite"));
        // QFile::copy refuses to overwrite, so the previous copy has to go first. The name is
        // fixed, so just one copy can be in use, and each run closes its connection before the
        // next.
        QFile::remove(datei);
        if (!QFile::copy(vorlage, datei))
            return false;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = datei;
        return c.open(p);
    }
};

std::unique_ptr<School> geoeffnet; // lives for the run; main frees it, and the school file with it

School *school()
{
    if (!geoeffnet)
        geoeffnet = std::make_unique<School>();
    return geoeffnet->ok ? geoeffnet.get() : nullptr;
}

void BM_Checker(benchmark::State &state)
{
    School *s = school();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    int personen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db::Connection c;
        if (!s->kopie(c)) {
            state.SkipWithError("copy failed");
            return;
        }
        TTessilLoeschChecker checker(QStringLiteral("SQLITE"), s->schuljahr, 1, &c);
        // Runs while the clock is stopped, just as BM_Bare selects its persons outside the
        // measured time.
        checker.IsSomethingToDelete();
        state.ResumeTiming();
        if (!checker.DatenLoeschen(QStringLiteral("S"), {5, 10, 20}, false, false)) {
            state.SkipWithError("run failed");
            return;
        }
        // Read after the run, so the counter reports what the checker says it has done, not the
        // number expected.
        personen = checker.Erledigt();
        state.PauseTiming();
        c.close();
        state.ResumeTiming();
    }
    state.counters["persons"] = personen;
}
// One iteration per repetition gives three runs, each on a fresh copy.
BENCHMARK(BM_Checker)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void BM_Bare(benchmark::State &state)
{
    School *s = school();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    int personen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db::Connection c;
        if (!s->kopie(c)) {
            state.SkipWithError("copy failed");
            return;
        }
        db::ResultSet rs;
        // The limit of 1 December lies after the date set in School: for 2024, 15 July 2004 is
        // before 1 December 2004, so the leavers are found.
        c.select(QStringLiteral("select ID from Schueler where Status<>10 and Entlassdatum<? order by ID"),
                 rs, {QDate(s->schuljahr - 20, 12, 1)});
        state.ResumeTiming();
        std::vector<std::unique_ptr<db::Statement>> befehle;
        std::vector<int> werteAnzahl;
        for (const school::TAbhaengigeTabelle &t : school::SchuelerTabellen()) {
            QVariantList werte;
            // Only the SQL text matters in this pass, so 0 stands in for the ID. The text must not
            // depend on the ID, since the statement is reused for all persons.
            befehle.push_back(c.prepare(school::LoeschBefehl(t, 0, werte)));
            werteAnzahl.push_back(int(werte.size()));
        }
        befehle.push_back(c.prepare(QStringLiteral("delete from Schueler where ID=?")));
        werteAnzahl.push_back(1);
        // One transaction encloses all persons, which spares a commit per statement.
        c.begin();
        for (const QVariantList &r : rs.rows) {
            const qint64 id = r.value(0).toLongLong();
            size_t i = 0;
            // i runs alongside the table list, so the list must keep the order in which the
            // statements were prepared. This time LoeschBefehl is called for its values and the
            // text is dropped.
            for (const school::TAbhaengigeTabelle &t : school::SchuelerTabellen()) {
                QVariantList werte;
                school::LoeschBefehl(t, id, werte);
                befehle[i]->reset();
                befehle[i]->bindAll(werte);
                befehle[i]->exec();
                ++i;
            }
            // After the inner loop i points at the last statement, the one for Schueler itself.
            // The student's row goes last, after the rows that refer to it.
            befehle[i]->reset();
            befehle[i]->bind(0, id);
            befehle[i]->exec();
        }
        c.commit();
        // Counts the persons selected, not the rows deleted.
        personen = int(rs.rows.size());
        state.PauseTiming();
        // The statements belong to the connection, so they are released before it is closed.
        befehle.clear();
        c.close();
        state.ResumeTiming();
    }
    state.counters["persons"] = personen;
}
BENCHMARK(BM_Bare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// The fastest repetition of each benchmark: the machine is shared, the slower runs measure others.
class Reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Skips aggregates and failed runs; the comparison below then keeps the smallest time per
        // function name.
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                const double t = r.GetAdjustedRealTime();
                auto [it, neu] = fastest.emplace(r.run_name.function_name, t);
                if (!neu && t < it->second)
                    it->second = t;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string &name) const
    {
        const auto t = fastest.find(name);
        return t == fastest.end() ? 0 : t->second;
    }

private:
    std::map<std::string, double> fastest;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double checker = reporter.time("BM_Checker");
    const double bare = reporter.time("BM_Bare");
    // A benchmark that was skipped has time 0, and then no ratio is printed.
    if (checker > 0 && bare > 0)
        std::printf(
            "retention deletion of %d leavers: checker %.0f ms, bare %.0f ms, ratio %.2f (goal <= 3)\n",
            kLeavers, checker, bare, checker / bare);
    benchmark::Shutdown();
    geoeffnet.reset();
    return 0;
}
