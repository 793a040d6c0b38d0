// The hours of all teachers of a demo school of 2,000 students (SQLite), as the teacher editor's
// "Stunden-Zusammenfassung" runs them (teaching hours from class and course teaching, the sums of
// extra, relief and credited hours, the remaining hours written back), against the same statements
// prepared once and run bare. Prints both times (the fastest of five repetitions) and their ratio
// (goal: at most 1.5).

#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "masterdata/dml.h"
#include "masterdata/lehrer.h"
#include "masterdata/lehrerbearbeitenlogik.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"

namespace {

// Calculates the weekly hours of the teachers in a demo school twice, once through the teacher
// editor's logic and once through prepared statements, and compares the times. school() builds the
// database on first use, and both benchmarks then work on that one connection and the same open
// teacher query. Bare does the work per teacher: it reads teaching hours and sums, then updates
// the term row. Reporter keeps the fastest repetition of each benchmark, from which main prints
// the ratio before it frees the school.
constexpr int kStudents = 2000;

// The objects point to each other, so their declaration order matters: the logic is destroyed
// before the teacher object and TDML, these before the queries, and the queries before the
// connection and the directory with the database file.
struct School
{
    QTemporaryDir dir;
    db::Connection conn;
    std::unique_ptr<db::Query> schulQuery, lehrerQuery;
    std::unique_ptr<TLehrer> lehrer;
    std::unique_ptr<TDML> dml;
    std::unique_ptr<TLehrerBearbeitenLogik> logik;
    int sja = 0;
    int lehrkraefte = 0;
    bool ok = false;

    School()
    {
        QString error;
        ovrak::DemoOptions options;
        options.students = kStudents;
        if (!test::createSqliteSchool(conn, dir.filePath(QStringLiteral("demo.sqlite")), &error) ||
            !ovrak::writeDemoSchool(conn, options, ovrak::demoAccounts(), &error)) {
            std::fprintf(stderr, "demo school: %s\n", qPrintable(error));
            return;
        }
        // These shared objects receive the address of a member, so the School must not move;
        // geoeffnet keeps it on the heap.
        createTransactionHandler()->setConnection(&conn);
        createSJA_Verwalter()->setConnection(&conn);
        schulQuery = std::make_unique<db::Query>(&conn);
        EigeneSchuleObj = new TEigeneSchule(schulQuery.get());
        sja = EigeneSchuleObj->AktAbschnittID();
        lehrerQuery = std::make_unique<db::Query>(&conn);
        lehrerQuery->setSql(QStringLiteral("select * from K_Lehrer order by Nachname, Vorname"));
        if (!lehrerQuery->open()) {
            std::fprintf(stderr, "teachers did not open\n");
            return;
        }
        lehrer = std::make_unique<TLehrer>(lehrerQuery.get());
        dml = std::make_unique<TDML>(&conn);
        // TDML and TLehrer work on the same query object, so both see the same teacher rows.
        dml->lehrerDaten = lehrerQuery.get();
        logik = std::make_unique<TLehrerBearbeitenLogik>(lehrer.get(), dml.get());
        // Answers yes for any number, so this callback never holds the calculation back.
        logik->darf = [](int) { return true; };
        // Counts the term rows for the report, where the number can be set against the teachers
        // calculated.
        lehrkraefte = conn.scalar(QStringLiteral("select count(*) from LehrerAbschnittsdaten where "
                                                 "Schuljahresabschnitts_ID=?"),
                                  {sja})
                          .toInt();
        // Set at the very end, so an early return above leaves it false and school() hands out
        // null.
        ok = sja > 0 && lehrerQuery->recordCount() > 0;
    }
};

std::unique_ptr<School> geoeffnet; // lives for the run; main frees it, and the school file with it

// A failed build is kept too: later calls return null without building again, and each benchmark
// skips itself.
School *school()
{
    if (!geoeffnet)
        geoeffnet = std::make_unique<School>();
    return geoeffnet->ok ? geoeffnet.get() : nullptr;
}

void BM_Lehrerstunden(benchmark::State &state)
{
    School *s = school();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    int n = 0;
    for (auto _ : state)
        n = s->logik->alleStundenBerechnen();
    state.counters["teachers"] = n;
    state.counters["term rows"] = s->lehrkraefte;
}
// The fixed count gives two passes in each of five repetitions, measured as elapsed time and not
// as processor time.
BENCHMARK(BM_Lehrerstunden)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();

// The same statements, prepared once: per teacher the class teaching (grouped by class and
// subject, as the hour manager does), the course hours of the teacher and the shares of course
// teachers, the term row, the three sums, and the update.
struct Bare
{
    std::unique_ptr<db::Statement> klassen, kurse, kursLehrer, abschnitt, mehr, entl, anr, update;

    explicit Bare(db::Connection &c)
    {
        // Returns one row per student and subject, not per lesson; lehrkraft does the grouping.
        // Entries with a course are left out because the next two statements count course hours.
        klassen = c.prepare(QStringLiteral(
            "select L.Fach_ID, K.Klasse, L.Wochenstunden as Std from SchuelerLernabschnittsdaten A, "
            "SchuelerLeistungsdaten L, Schueler S, Klassen K where L.Wochenstunden > 0 and L.Kurs_ID is null "
            "and L.Abschnitt_ID=A.ID and L.Fachlehrer_ID=? and A.WechselNr=0 and "
            "A.Schuljahresabschnitts_ID=? and S.ID=A.Schueler_ID and S.Status in (2,6) and "
            "S.Geloescht=? and K.ID=A.Klassen_ID"));
        kurse = c.prepare(QStringLiteral("select sum(K.WochenstdKL) from Kurse K where K.Lehrer_ID=? and "
                                         "K.Schuljahresabschnitts_ID=? and K.WochenstdKL > 0"));
        kursLehrer = c.prepare(
            QStringLiteral("select sum(KL.Anteil) from KursLehrer KL, Kurse K where KL.Kurs_ID=K.ID and "
                           "KL.Lehrer_ID=? and K.Schuljahresabschnitts_ID=? and KL.Anteil > 0"));
        abschnitt = c.prepare(QStringLiteral("select ID, PflichtstdSoll from LehrerAbschnittsdaten where "
                                             "Lehrer_ID=? and Schuljahresabschnitts_ID=?"));
        mehr = c.prepare(QStringLiteral(
            "select sum(MehrleistungStd) as SumStd from LehrerMehrleistung where Abschnitt_ID=?"));
        entl = c.prepare(
            QStringLiteral("select sum(EntlastungStd) as SumStd from LehrerEntlastung where Abschnitt_ID=?"));
        anr = c.prepare(
            QStringLiteral("select sum(AnrechnungStd) as SumStd from LehrerAnrechnung where Abschnitt_ID=?"));
        update =
            c.prepare(QStringLiteral("update LehrerAbschnittsdaten set MehrleistungStd=?, EntlastungStd=?, "
                                     "AnrechnungStd=?, UnterrichtsStd=?, RestStd=? where ID=?"));
    }

    // A sum over no rows is null and converts to 0, so a teacher without such hours needs no
    // special case. The second reset ends the read before the next statement runs.
    static double summe(db::Statement &st, const QVariantList &params)
    {
        st.reset();
        st.bindAll(params);
        const double s = st.exec() && st.next() ? st.value(0).toDouble() : 0.0;
        st.reset();
        return s;
    }

    // Adds up class and course teaching, then writes the sums and the remaining hours to the
    // teacher's term row. Returns false if there is no such row or the update fails.
    bool lehrkraft(qint64 id, int sja)
    {
        struct Gruppe
        {
            int schueler = 0;
            int stunden = 0;
        };
        QHash<QString, Gruppe> gruppen;
        klassen->reset();
        klassen->bindAll({id, sja, QStringLiteral("-")});
        if (klassen->exec())
            while (klassen->next()) {
                // The bar keeps keys apart: without it class "5" with subject 12 and class "51"
                // with subject 2 would both read "512". Lower case joins "5A" and "5a".
                Gruppe &g = gruppen[klassen->value(1).toString().toLower() + QLatin1Char('|') +
                                    klassen->value(0).toString()];
                ++g.schueler;
                g.stunden += klassen->value(2).toInt();
            }
        double u = 0;
        // Each student carries the lesson hours, so the average per group counts a lesson once: 25
        // students with 4 hours sum to 100, and 100 / 25 gives 4. A group exists only once a row
        // was counted, so the divisor is at least 1.
        for (const Gruppe &g : std::as_const(gruppen))
            u += double(g.stunden) / g.schueler;
        u += summe(*kurse, {id, sja});
        u += summe(*kursLehrer, {id, sja});

        abschnitt->reset();
        abschnitt->bindAll({id, sja});
        if (!abschnitt->exec() || !abschnitt->next()) {
            abschnitt->reset();
            return false;
        }
        // Both values are taken before the reset, which gives up the current row. The three sums
        // below are looked up by this term row's ID, not by the teacher's.
        const QVariant zeile = abschnitt->value(0);
        const double soll = abschnitt->value(1).toDouble();
        abschnitt->reset();
        const double m = summe(*mehr, {zeile});
        const double e = summe(*entl, {zeile});
        const double a = summe(*anr, {zeile});
        update->reset();
        // Extra hours raise the duty, relief, credit and teaching lower it: 25.5 + 2 - 1 - 0.5 -
        // 22 leaves 4. None of the inputs is a column written here, so repeated passes give the
        // same result.
        update->bindAll({m, e, a, u, soll + m - e - a - u, zeile});
        const bool ok = update->exec();
        update->reset();
        return ok;
    }
};

void BM_Lehrerstunden_Bare(benchmark::State &state)
{
    School *s = school();
    if (!s) {
        state.SkipWithError("no school database");
        return;
    }
    // Statements are prepared and field positions looked up ahead of the loop, so the measured
    // time holds just the work per teacher.
    Bare bare(s->conn);
    db::Query *q = s->lehrerQuery.get();
    const int iId = q->fieldIndex(QStringLiteral("ID"));
    const int iKrz = q->fieldIndex(QStringLiteral("Kuerzel"));
    const int iName = q->fieldIndex(QStringLiteral("Nachname"));
    int n = 0;
    for (auto _ : state) {
        // Starts again in each pass, so the counter shows the teachers of one pass and not the
        // total.
        n = 0;
        // Rows with a blank Kuerzel or surname are passed over before any statement runs. Rows are
        // read by index from the query the logic also uses.
        for (int r = 0; r < q->recordCount(); ++r)
            if (!q->rowValue(r, iKrz).toString().trimmed().isEmpty() &&
                !q->rowValue(r, iName).toString().trimmed().isEmpty() &&
                bare.lehrkraft(q->rowValue(r, iId).toLongLong(), s->sja))
                ++n;
    }
    state.counters["teachers"] = n;
}
BENCHMARK(BM_Lehrerstunden_Bare)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->UseRealTime();

// The fastest repetition of each benchmark: the machine is shared, the slower runs measure others.
class Reporter : public benchmark::ConsoleReporter
{
public:
    // Aggregates such as mean and median are left out, and so are failed runs, whose time would be
    // meaningless. emplace keeps an existing entry, so a later repetition replaces it only when
    // faster. The plain function name serves as key, without the suffixes for iterations and
    // repetitions.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                const double t = r.GetAdjustedRealTime();
                auto [it, neu] = fastest.emplace(r.run_name.function_name, t);
                if (!neu && t < it->second)
                    it->second = t;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // Returns 0 for a benchmark without a successful run; main then prints no ratio, which also
    // avoids a division by zero.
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
    const double lehrer = reporter.time("BM_Lehrerstunden");
    const double bare = reporter.time("BM_Lehrerstunden_Bare");
    if (lehrer > 0 && bare > 0)
        std::printf(
            "hours of all teachers %.2f ms, bare statements %.2f ms, ratio %.2f (goal: at most 1.5)\n",
            lehrer, bare, lehrer / bare);
    benchmark::Shutdown();
    // Done explicitly so that the queries and the connection are gone before static objects are
    // destroyed at program end.
    geoeffnet.reset();
    return 0;
}
