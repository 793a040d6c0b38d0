// The import of a grade workbook of 10,000 rows (1,000 students, ten subjects, a remark on every
// tenth row) on a SQLite school file, against a hand-written loop of bare bound statements over
// the same workbook in one transaction. Both read the workbook from the file each time.

#include <QDate>
#include <QTemporaryDir>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "exports/weitere/excelnoten.h"
#include "server/testsupport/testsupport.h"
#include "ui/spreadsheet.h"

namespace {

// Both benchmarks share one school and one workbook, built when the first of them asks for it and
// kept until the program ends. Each round empties the remarks outside the timing, then carries the
// workbook's grades and remarks into the database, once through TExcelNoten and once through
// prepared statements. The grades need no clearing, since every round writes the same values over
// them. At the end main compares the fastest time of each.
constexpr int kSchueler = 1000, kFaecher = 10, kSja = 7;

// The directory is declared before the connection, so on destruction the connection goes first and
// the database file is no longer held when the directory is removed. The flag ok stays false
// unless the constructor reaches its last line and the workbook is saved.
struct Schule
{
    QTemporaryDir dir;
    db::Connection c;
    QString datei;
    bool ok = false;
    Schule()
    {
        QString error;
        if (!test::createSqliteSchool(c, dir.filePath(QStringLiteral("s.sqlite")), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
        // One transaction spans all the inserts; otherwise SQLite would commit each of the more
        // than 12,000 rows separately.
        c.begin();
        for (int f = 1; f <= kFaecher; ++f)
            c.execute(QStringLiteral("insert into EigeneSchule_Faecher (ID, FachKrz) values (?, ?)"),
                      {f, QStringLiteral("F%1").arg(f)});
        c.execute(QStringLiteral("insert into Klassen (ID, Klasse) values (1, '5a')"));
        SpreadsheetWorkbook wb;
        // Row 0 stays empty and the bare loop starts at row 1 too. lid runs on across students:
        // student 2, subject 3 gets grade row 13.
        int row = 1, lid = 1;
        for (int s = 1; s <= kSchueler; ++s) {
            const QDate geb = QDate(2014, 1, 1).addDays(s);
            c.execute(QStringLiteral("insert into Schueler (ID, Name, Vorname, Geburtsdatum, Status, Geloescht) "
                                     "values (?, ?, ?, ?, 2, '-')"),
                      {s, QStringLiteral("Name%1").arg(s), QStringLiteral("Vorname%1").arg(s), geb});
            // The section takes the student's number as its ID, so the grade rows below can use s
            // as Abschnitt_ID. WechselNr 0 and Hochrechnung 0 are values the bare lookup filters
            // on.
            c.execute(QStringLiteral("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, "
                                     "Schuljahresabschnitts_ID, WechselNr, Klassen_ID, Hochrechnung) "
                                     "values (?, ?, ?, 0, 1, 0)"),
                      {s, s, kSja});
            for (int f = 1; f <= kFaecher; ++f) {
                c.execute(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz) "
                                         "values (?, ?, ?, '3')"),
                          {lid++, s, f});
                wb.writeText(0, row, 0, QStringLiteral("Name%1").arg(s));
                wb.writeText(0, row, 1, QStringLiteral("Vorname%1").arg(s));
                wb.writeDateTime(0, row, 2, QDateTime(geb, QTime(0, 0)));
                wb.writeText(0, row, 3, QStringLiteral("5a"));
                wb.writeText(0, row, 4, QStringLiteral("F%1").arg(f));
                // The grades run from 1 to 6: student 1 gets 3 in subject 1 and 1 in subject 5.
                wb.writeText(0, row, 6, QString::number(1 + (s + f) % 6));
                if (f == 1)
                    wb.writeText(0, row, 8, QStringLiteral("Bemerkung"));
                ++row;
            }
        }
        c.commit();
        datei = dir.filePath(QStringLiteral("noten.xlsx"));
        ok = wb.saveXlsx(datei);
    }
    // The bare loop appends to a remark it finds, so without this the texts would grow with every
    // round and later rounds would do different work.
    void bemerkungenLeeren() { c.execute(QStringLiteral("update SchuelerLernabschnittsdaten set ZeugnisBem=NULL")); }
};

// The static is built on the first call, which both benchmarks make before their timed loop, so
// the setup is not measured.
Schule &schule()
{
    static Schule s;
    return s;
}

void BM_Import(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.bemerkungenLeeren();
        state.ResumeTiming();
        TExcelNoten n(&s.c, kSja);
        // A message counts as a failure even when the import returns true, so only a run without
        // complaints gives a time.
        if (!n.Importieren(s.datei, false) || !n.Meldungen.isEmpty()) {
            state.SkipWithError(qPrintable(n.Fehler + n.Meldungen.value(0)));
            return;
        }
    }
}

// The same work with prepared statements and nothing else: a cached student, the grade row, one
// update, the remark read and written.
void BM_BareStatements(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.bemerkungenLeeren();
        state.ResumeTiming();
        SpreadsheetWorkbook wb;
        wb.load(s.datei);
        // Preparing happens inside the timed round, so its cost counts for the bare side as well.
        auto schueler = s.c.prepare(QStringLiteral(
            "select A.ID from SchuelerLernabschnittsdaten A, Schueler S where A.Schueler_ID=S.ID and "
            "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and (A.Hochrechnung=0 or A.Hochrechnung is null) and "
            "S.Status=2 and S.Geloescht='-' and S.Name=? and S.Vorname=? and S.Geburtsdatum=? order by A.ID"));
        auto zeile = s.c.prepare(QStringLiteral(
            "select L.ID from SchuelerLeistungsdaten L, EigeneSchule_Faecher F where L.Abschnitt_ID=? and "
            "F.FachKrz=? and L.Fach_ID=F.ID and L.Kursart is null order by L.ID"));
        auto note = s.c.prepare(QStringLiteral("update SchuelerLeistungsdaten set NotenKrz=? where ID=?"));
        auto bemLesen = s.c.prepare(QStringLiteral("select ZeugnisBem from SchuelerLernabschnittsdaten where ID=?"));
        auto bemSchreiben =
            s.c.prepare(QStringLiteral("update SchuelerLernabschnittsdaten set ZeugnisBem=? where ID=?"));
        s.c.begin();
        QString letzter;
        qint64 abschnitt = -1;
        // The first row without a name ends the loop.
        for (int r = 1;; ++r) {
            const QString name = wb.displayText(0, r, 0);
            if (name.isEmpty())
                break;
            const QString vorname = wb.displayText(0, r, 1);
            // The dereference relies on the constructor having written a date in every row that
            // has a name.
            const QDate geb = wb.cell(0, r, 2)->value.toDateTime().date();
            const QString schluessel = name + vorname;
            // A student's ten rows follow one another, so 10,000 rows need only 1,000 lookups. The
            // key leaves out the birth date, which is enough because the numbered names differ for
            // each student.
            if (schluessel != letzter) {
                letzter = schluessel;
                schueler->reset();
                schueler->bindAll({kSja, name, vorname, geb});
                schueler->exec();
                // With -1 no grade row or section matches, so the student's rows change nothing.
                abschnitt = schueler->next() ? schueler->value(0).toLongLong() : -1;
            }
            // A stepped SQLite statement must be reset before it takes new values.
            zeile->reset();
            zeile->bindAll({abschnitt, wb.displayText(0, r, 4)});
            zeile->exec();
            if (zeile->next()) {
                note->reset();
                note->bindAll({wb.displayText(0, r, 6), zeile->value(0)});
                note->exec();
            }
            const QString bem = wb.displayText(0, r, 8);
            if (!bem.isEmpty()) {
                bemLesen->reset();
                bemLesen->bindAll({abschnitt});
                bemLesen->exec();
                const QString alt = bemLesen->next() ? bemLesen->value(0).toString() : QString();
                bemSchreiben->reset();
                // An empty remark is replaced; otherwise the new text follows after a full stop,
                // as in "Alt. Bemerkung".
                bemSchreiben->bindAll({alt.isEmpty() ? bem : alt + QStringLiteral(". ") + bem, abschnitt});
                bemSchreiben->exec();
            }
        }
        s.c.commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The fixed counts become part of the reported name, so changing them here means changing the
    // strings passed to fastest() below.
    benchmark::RegisterBenchmark("BM_Import", BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
    benchmark::RegisterBenchmark("BM_BareStatements", BM_BareStatements)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double i = reporter.fastest("BM_Import/iterations:3/repeats:3");
    const double b = reporter.fastest("BM_BareStatements/iterations:3/repeats:3");
    // The ratio needs a positive time from both sides, which also rules out a division by zero.
    if (i > 0 && b > 0)
        std::printf("%d workbook rows: import %.1f ms, bare statements %.1f ms, ratio %.2f (goal: at most 1.5)\n",
                    kSchueler * kFaecher, i, b, i / b);
    return 0;
}
