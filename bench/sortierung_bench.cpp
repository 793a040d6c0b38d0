// Carrying the subjects' sort numbers into the current term of a demo school of 2,000 students
// (Gymnasium, SQLite): the subject object's complete rebuild against the plain way, the same
// UPDATE statements prepared once and run bare in one transaction over the same subjects.
// Prints both times (the fastest of five repetitions) and their ratio at the end (goal: at most 1.5).

#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "masterdata/schulfach.h"
#include "server/demoschool.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// The closing printout names 2,000 students as fixed text, so a change here has to be made there
// as well.
constexpr int kStudents = 2000;

// Declared with the folder first, so the connection is destroyed before the folder and its
// database file are removed. ok stays false unless the school was written and has a term.
struct Schule
{
    QTemporaryDir dir;
    db::Connection c;
    int term = 0;
    bool ok = false;

    Schule()
    {
        // Sends the user's INI settings into the temporary folder before anything else runs, so
        // the benchmark neither reads nor changes those of the person running it.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("user")));
        DemoOptions o;
        o.students = kStudents;
        o.schoolYear = 2025;
        o.section = 1;
        o.schoolForm = demo::SchoolForm::GY;
        QList<DemoAccount> accounts = demoAccounts();
        for (DemoAccount &a : accounts)
            a.password = QStringLiteral("bench");
        QString error;
        // The school is filled only if it could be created; whichever step fails leaves its text
        // in error.
        if (!test::createSqliteSchool(c, dir.filePath(QStringLiteral("demo.sqlite")), &error) ||
            !writeDemoSchool(c, o, accounts, &error)) {
            std::fprintf(stderr, "demo: %s\n", qPrintable(error));
            return;
        }
        // A failed query or a missing row converts to 0, which the next line treats as no school.
        term = c.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
        ok = term > 0;
    }
};

// Built on the first call and shared by both benchmarks. Each calls it ahead of its timed loop, so
// the slow creation is not measured, and a failed attempt is not repeated.
Schule &schule()
{
    static Schule s;
    return s;
}

// Reading the visible subjects and setting up the object happen once; an iteration is the rebuild
// alone. The query is declared before the object that uses it and so outlives it.
void BM_SortierungKomplettNeuAufbauen(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    db::Query query(&s.c);
    TSchulFach fach(&query);
    fach.Schulform = sfGY;
    fach.setTabellenname(QStringLiteral("EigeneSchule_Faecher"));
    fach.SortierFelder() = QStringList{"FachKrz;Kürzel", "Bezeichnung;Bezeichnung",
                                       "Sortierung;Benutzerdefiniert", "SortierungS2;Benutzerdefiniert SII"};
    fach.setSortierArt(2);
    fach.Lese_Sichtbare_Daten();
    for (auto _ : state)
        fach.SortierungKomplettNeuAufbauen(s.term);
    state.counters["Faecher"] = query.recordCount();
}

void BM_BareUpdates(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    db::ResultSet subjects;
    s.c.select(
        QStringLiteral("SELECT ID, Sortierung, SortierungS2 FROM EigeneSchule_Faecher WHERE Sichtbar='+'"),
        subjects);
    // Bound in the order sort number, subject, term and two school levels; the statement for the
    // upper levels takes one LIKE pattern instead of the last two.
    const QString inStufen = QStringLiteral(
        "UPDATE SchuelerLeistungsdaten SET Sortierung=? WHERE SchuelerLeistungsdaten.Fach_ID=? and "
        "SchuelerLeistungsdaten.Abschnitt_ID IN (SELECT A.ID FROM SchuelerLernabschnittsdaten A, "
        "EigeneSchule_Jahrgaenge J WHERE A.Schuljahresabschnitts_ID=? AND J.ID=A.Jahrgang_ID AND J.SekStufe "
        "IN "
        "(?,?))");
    const QString oberstufe = QStringLiteral(
        "UPDATE SchuelerLeistungsdaten SET Sortierung=? WHERE SchuelerLeistungsdaten.Fach_ID=? and "
        "SchuelerLeistungsdaten.Abschnitt_ID IN (SELECT A.ID FROM SchuelerLernabschnittsdaten A, "
        "EigeneSchule_Jahrgaenge J WHERE A.Schuljahresabschnitts_ID=? AND J.ID=A.Jahrgang_ID AND J.SekStufe "
        "like "
        "?)");
    for (auto _ : state) {
        // A single transaction spans all subjects. Without it SQLite would commit after each
        // UPDATE, and the time would mostly be that of the commits. Preparing the statements lies
        // within the measured time.
        s.c.begin();
        auto s1 = s.c.prepare(inStufen);
        auto s2 = s.c.prepare(oberstufe);
        auto abi = s.c.prepare(QStringLiteral("UPDATE SchuelerAbiFaecher SET FSortierung=? WHERE Fach_ID=?"));
        auto fhr = s.c.prepare(QStringLiteral("UPDATE SchuelerFHRFaecher SET FSortierung=? WHERE Fach_ID=?"));
        auto af =
            s.c.prepare(QStringLiteral("update K_Ankreuzfloskeln set FachSortierung=? where Fach_ID=?"));
        // The statements are used again for each subject, so each must be reset before new values
        // are bound.
        auto run = [](db::Statement *st, const QVariantList &v) {
            st->reset();
            st->bindAll(v);
            st->exec();
        };
        for (const QVariantList &row : std::as_const(subjects.rows)) {
            const qint64 id = row[0].toLongLong();
            const int a = row[1].toInt();
            int b = row[2].toInt();
            // Without an upper-level number the general one is used: 12 and 0 give 12 for both.
            // With 0 and 0 only the last update of the loop runs, which is not tied to a number
            // above 0.
            if (b == 0 && a > 0)
                b = a;
            if (a > 0)
                run(s1.get(), {a, id, s.term, QStringLiteral("Pr"), QStringLiteral("SI")});
            if (b > 0) {
                run(s2.get(), {b, id, s.term, QStringLiteral("SII%")});
                run(abi.get(), {b, id});
                run(fhr.get(), {b, id});
            }
            run(af.get(), {a, id});
        }
        // Two fixed pairs besides the subjects: Fach_ID -1 gets -10 and Fach_ID -2 gets -5.
        run(af.get(), {-10, -1});
        run(af.get(), {-5, -2});
        s.c.commit();
    }
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The fastest repetition: the machine is shared, slower ones measure the neighbours.
        for (const Run &run : runs) {
            // With repetitions the library also reports mean, median and deviation; those are no
            // measured runs and must not enter the minimum.
            if (run.run_type != Run::RT_Iteration)
                continue;
            // The bare function name carries no suffix for the repetitions, so all five fall under
            // one key and main can ask for the plain name.
            const std::string name = run.run_name.function_name;
            const double t = run.GetAdjustedRealTime();
            // The count comes first because m_times[name] would create an entry of 0, which no
            // time could undercut. Times of 12, 9 and 11 ms leave 9.
            if (!m_times.count(name) || t < m_times[name])
                m_times[name] = t;
        }
        // Passing the runs on keeps the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }
    // Gives 0 for a name that was not measured, for instance one left out by a filter; main then
    // prints no ratio.
    double time(const std::string &name) const
    {
        const auto t = m_times.find(name);
        return t == m_times.end() ? 0 : t->second;
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("BM_SortierungKomplettNeuAufbauen", BM_SortierungKomplettNeuAufbauen)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark("BM_BareUpdates", BM_BareUpdates)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double object = reporter.time("BM_SortierungKomplettNeuAufbauen");
    const double bare = reporter.time("BM_BareUpdates");
    if (object > 0 && bare > 0)
        std::printf("2,000 students, current term: rebuild %.2f ms, bare statements %.2f ms, ratio %.2f\n",
                    object, bare, object / bare);
    benchmark::Shutdown();
    return 0;
}
