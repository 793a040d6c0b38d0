// Certificate data of the 500 students of a demo Realschule: the report data module's student and
// term change filling the subject-group tables, against bare prepared statements on the same rows
// with a hand-written loop that sorts the grades into groups. Goal: at most 2x.

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "reports/dmreports.h"

namespace {

// Compares two ways of collecting a student's grades by subject group. main() writes the demo
// school into a temporary SQLite file, then both benchmarks open that file on a connection of
// their own and walk the same student list. One lets TdmReports refill its group tables after a
// step of the student cursor, the other sends the queries itself and sorts the rows into a hash of
// vectors. g_dir and g_ok hand the file's folder and the result of writing it to the benchmarks,
// so main() sets them before the run.
QTemporaryDir *g_dir = nullptr;
bool g_ok = false;

QString schulDatei()
{
    return g_dir->filePath(QStringLiteral("schule.sqlite"));
}

// The subject columns the grade-row fields give, read with the grade rows.
const char *const LeistungenSql =
    "SELECT LD.*, F.FachKrz, F.ZeugnisBez, F.StatistikKrz, F.Zeugnisdatenquelle_ID AS Fachgruppe_ID, "
    "F.Sortierung AS SortierungFG FROM SchuelerLeistungsdaten LD, EigeneSchule_Faecher F WHERE "
    "F.ID=LD.Fach_ID "
    "AND LD.Abschnitt_ID=$ ORDER BY LD.Sortierung";

// Opening the file and registering the SQL texts lie outside the timed loop; an iteration covers
// reopening the student query and the work per student.
void BM_Zeugnisdaten(benchmark::State &state)
{
    db::Connection con;
    if (!g_ok || !benchschule::LesendOeffnen(con, schulDatei())) {
        state.SkipWithError("no school file");
        return;
    }
    TdmReports dm(&con);
    dm.Initialisieren();
    dm.ZeugnisDatenquellenOeffnen();
    dm.ReportSQLHolder().SetSQL(QStringLiteral("DMR"), QStringLiteral("qrySchuelerLeistungen"),
                                QString::fromLatin1(LeistungenSql), QStringLiteral("I"));
    dm.ReportSQLHolder().SetSQL(QStringLiteral("DMR"), QStringLiteral("qrySchueler"),
                                QStringLiteral("SELECT * FROM Schueler WHERE Status in (2,6) ORDER BY ID"));
    dm.ReportSQLHolder().ConnectToDataset(dm.qrySchueler(), QStringLiteral("DMR"), false);
    long zeilen = 0;
    for (auto _ : state) {
        db::Query *s = dm.qrySchueler();
        s->close();
        s->open();
        // Reset per iteration, so that the counter shows the rows of one pass and not a sum that
        // grows with the iteration count.
        zeilen = 0;
        for (s->first(); !s->eof(); s->next()) {
            // The group tables follow the current student, so this call has to come after the
            // cursor step and before the tables are counted.
            dm.SchuelerWechsel();
            for (const char *g : {"mdDeutsch", "mdFremdsprachen", "mdMathe", "mdNW", "mdGL", "mdWPU",
                                  "mdReli", "mdSport", "mdKunst", "mdAL", "mdWarnungen"})
                zeilen += dm.FachgruppenTabelle(QString::fromLatin1(g))->recordCount();
        }
    }
    state.counters["Zeilen"] = double(zeilen);
}

struct Zeile
{
    QString zeugnisBez, noteKrz;
    int sortierung = 0;
};

void BM_HandLoop(benchmark::State &state)
{
    db::Connection con;
    if (!g_ok || !benchschule::LesendOeffnen(con, schulDatei())) {
        state.SkipWithError("no school file");
        return;
    }
    const int abschnitt =
        con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    long zeilen = 0;
    for (auto _ : state) {
        db::ResultSet schueler;
        con.select(QStringLiteral("SELECT * FROM Schueler WHERE Status in (2,6) ORDER BY ID"), schueler);
        zeilen = 0;
        // Kept across the students of one pass, so that the vectors' memory can be used again.
        QHash<int, std::vector<Zeile>> gruppen;
        for (const QVariantList &s : std::as_const(schueler.rows)) {
            const int id = s.value(schueler.indexOf(QStringLiteral("ID"))).toInt();
            db::ResultSet la, klasse, ld;
            con.select(QStringLiteral("SELECT * FROM Klassen WHERE ID=?"), klasse,
                       QVariantList{s.value(schueler.indexOf(QStringLiteral("Klassen_ID")))});
            con.select(QStringLiteral("SELECT * FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=? AND "
                                      "SemesterWertung='+' AND Schuljahresabschnitts_ID=?"),
                       la, QVariantList{id, abschnitt});
            // A student without a matching term gets 0 here, and the queries below still run with
            // it.
            const QVariant laId =
                la.rows.isEmpty() ? QVariant(0) : la.rows.first().value(la.indexOf(QStringLiteral("ID")));
            // the term's remarks, which every certificate reads
            db::ResultSet bem;
            con.select(QStringLiteral("SELECT * FROM SchuelerLD_PSFachBem WHERE Abschnitt_ID=?"), bem,
                       QVariantList{laId});
            QString sql = QString::fromLatin1(LeistungenSql);
            // The shared text marks the term with $; a bound parameter needs ? instead.
            sql.replace(QLatin1Char('$'), QLatin1Char('?'));
            con.select(sql, ld, QVariantList{laId});
            // v is a reference into the hash, so this empties the stored vectors while their keys
            // stay. Without it the previous student's rows would be counted again.
            for (auto [k, v] : gruppen.asKeyValueRange())
                v.clear();
            const int iKrz = ld.indexOf(QStringLiteral("NotenKrz"));
            const int iBez = ld.indexOf(QStringLiteral("ZeugnisBez"));
            const int iFg = ld.indexOf(QStringLiteral("Fachgruppe_ID"));
            const int iSort = ld.indexOf(QStringLiteral("SortierungFG"));
            const int iWarn = ld.indexOf(QStringLiteral("Warnung"));
            for (const QVariantList &r : std::as_const(ld.rows)) {
                Zeile z{r.value(iBez).toString(), r.value(iKrz).toString(), r.value(iSort).toInt()};
                // Tested before the empty grade is skipped: a warned subject without a grade still
                // counts under -1, and one with a grade is entered twice, here and in its own
                // group.
                if (r.value(iWarn).toString() == u"+")
                    gruppen[-1].push_back(z);
                if (z.noteKrz.trimmed().isEmpty())
                    continue;
                const int fg = r.value(iFg).toInt();
                const int c = fg / 100;
                // The hundreds digit picks the group, but the hundred from 100 to 199 is split
                // further by its tens digit: 350 goes to 3, while 123 goes to 1000 + 2 = 1002.
                gruppen[c == 1 ? 1000 + (fg / 10) % 10 : c].push_back(z);
            }
            for (auto [k, v] : gruppen.asKeyValueRange()) {
                std::sort(v.begin(), v.end(),
                          [](const Zeile &a, const Zeile &b) { return a.sortierung < b.sortierung; });
                zeilen += long(v.size());
            }
        }
    }
    state.counters["Zeilen"] = double(zeilen);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    {
        // The block ends the writing connection before the benchmarks open the file.
        db::Connection c;
        ovrak::DemoOptions o;
        o.students = 500;
        o.seed = 7;
        o.schoolYear = 2025;
        o.section = 1;
        o.schoolForm = ovrak::demo::SchoolForm::R;
        g_ok = benchschule::DemoSchuleSchreiben(c, schulDatei(), o);
    }
    benchmark::RegisterBenchmark("BM_Zeugnisdaten", BM_Zeugnisdaten)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_HandLoop", BM_HandLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // UseRealTime() adds the suffix /real_time to the reported name. A name that does not match,
    // or a benchmark left out by a filter, yields 0 and no ratio is printed.
    const double hand = reporter.time("BM_HandLoop/real_time");
    const double modul = reporter.time("BM_Zeugnisdaten/real_time");
    if (hand > 0 && modul > 0)
        std::printf("certificate data / hand loop: %.2f (goal: at most 2)\n", modul / hand);
    benchmark::Shutdown();
    return 0;
}
