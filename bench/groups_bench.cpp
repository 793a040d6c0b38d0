// The subject copy of group processing for 1,000 students of a demo Gymnasium: from each student's
// section of the current term into an empty section of the next term, courses continued through
// the course checker, every student in the run frame. Against the bare way: a prepared SELECT of
// the same rows, prepared INSERTs in one transaction, the continued courses mapped in a hash.
// Both run inside a transaction that is rolled back, so every round starts from the same school.
// On SQLite always, on MariaDB when the test server runs. Prints the times and the ratio (goal:
// at most 2).

#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "groups/gruppenlauf.h"
#include "groups/ops/faecherkopieren.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// Both the size asked of the demo school and the most student pairs a round copies. Fewer pairs
// are possible, since only students with Status 2 and a section in the current term are taken.
constexpr int kStudents = 1000;

// One student with the section rows are read from and the section they are written to. Both ways
// of copying work from the same list of these, so they handle the same students in the same order.
struct Paar
{
    int schueler = 0;
    int quelle = 0; // section of the current term
    int ziel = 0;   // empty section of the next term
};

// Members are destroyed in reverse order, so the connection goes before the MariaDB schema object
// and the temporary folder that holds the SQLite file. Keep `c` declared after those two.
struct Schule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    int termAlt = 0;
    int termNeu = 0;
    std::vector<Paar> paare;
    // Stays false until the school and its target sections are complete; both benchmarks skip the
    // database kind while it is false.
    bool ok = false;
};

// Returns false in every case, so that a caller can report and leave in one statement. It also
// serves for a missing next term, where no statement need have failed.
bool fehler(const char *was, db::Connection &c)
{
    std::fprintf(stderr, "%s: %s\n", was, qPrintable(c.lastErrorText()));
    return false;
}

// Every active student gets an empty section in the next term, in the class that follows his.
bool zielAbschnitteAnlegen(Schule &s)
{
    db::Connection &c = s.c;
    s.termAlt = c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    s.termNeu = c.scalar(QStringLiteral("select FolgeAbschnitt_ID from Schuljahresabschnitte where ID=?"),
                         {s.termAlt})
                    .toInt();
    // A null or missing FolgeAbschnitt_ID turns into 0 through toInt(), so a term without a
    // successor ends here.
    if (s.termNeu <= 0)
        return fehler("no next term", c);
    db::ResultSet rs;
    // The order by student key settles which students are taken when more than kStudents qualify.
    if (!c.select(QStringLiteral("select A.Schueler_ID, A.ID, A.Jahrgang_ID, A.ASDJahrgang, A.Klassen_ID "
                                 "from SchuelerLernabschnittsdaten A, Schueler S where S.ID=A.Schueler_ID "
                                 "and S.Status=2 and A.Schuljahresabschnitts_ID=? and A.WechselNr=0 "
                                 "order by A.Schueler_ID"),
                  rs, {s.termAlt}))
        return fehler("students", c);
    db::ResultSet term;
    if (!c.select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), term,
                  {s.termNeu}) ||
        term.rows.isEmpty())
        return fehler("next term", c);
    const QVariantList neu = term.rows.first();
    // This transaction is committed, unlike those of the rounds: the empty sections belong to the
    // starting state that each round's rollback returns to.
    if (!c.begin())
        return fehler("begin", c);
    auto ins = c.prepare(QStringLiteral(
        "insert into SchuelerLernabschnittsdaten (Schueler_ID, Schuljahresabschnitts_ID, Jahr, Abschnitt, "
        "WechselNr, Jahrgang_ID, ASDJahrgang, Klassen_ID, Hochrechnung) values (?, ?, ?, ?, 0, ?, ?, ?, 0)"));
    if (!ins)
        return fehler("prepare", c);
    for (const QVariantList &r : std::as_const(rs.rows)) {
        ins->reset();
        // Term, year and section number come from the next term; grade level and class keys are
        // taken over from the old section as they stand.
        ins->bindAll({r.at(0), s.termNeu, neu.value(0), neu.value(1), r.at(2), r.at(3), r.at(4)});
        if (!ins->exec()) {
            c.rollback();
            return fehler("section", c);
        }
        // The pair is stored only after its insert succeeded, and the new section's key is read
        // before the next insert replaces it.
        s.paare.push_back({r.at(0).toInt(), r.at(1).toInt(), int(ins->lastInsertId())});
        if (int(s.paare.size()) == kStudents)
            break;
    }
    // When the commit fails, the false from fehler() becomes the result, so `ok` stays false even
    // though the list of pairs is already filled.
    return c.commit() || fehler("commit", c);
}

// One demo school per database kind, made on first use.
Schule &schule(int kind)
{
    // Both benchmarks of a kind share one school, so the costly setup runs once and outside the
    // timed loops.
    static std::map<int, std::unique_ptr<Schule>> schulen;
    auto &slot = schulen[kind];
    if (slot)
        return *slot;
    // The slot is filled before anything can fail. A school that could not be made is therefore
    // kept with `ok` false, and later calls skip at once instead of trying again.
    slot = std::make_unique<Schule>();
    Schule &s = *slot;
    QString error;
    if (kind == 1) {
        // Kind 1 is MariaDB, any other value SQLite. Without a server the function returns quietly
        // and the benchmark reports the skip.
        s.maria = std::make_unique<test::MariaDbTestSchema>();
        if (!s.maria->available() || !s.maria->createSchool(s.c))
            return s;
    } else if (!test::createSqliteSchool(s.c, s.dir.filePath(QStringLiteral("demo.sqlite")), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return s;
    }
    DemoOptions o;
    o.students = kStudents;
    o.schoolYear = 2025;
    o.section = 2; // the demo makes the next term with its classes
    QList<DemoAccount> accounts = demoAccounts();
    for (DemoAccount &a : accounts)
        a.password = QStringLiteral("bench");
    if (!writeDemoSchool(s.c, o, accounts, &error)) {
        std::fprintf(stderr, "demo: %s\n", qPrintable(error));
        return s;
    }
    s.ok = zielAbschnitteAnlegen(s);
    return s;
}

// Counts the subject rows of the whole next term. It has to run before the rollback of a round,
// which takes the copied rows away again.
int zeilenImZiel(Schule &s)
{
    return s.c
        .scalar(QStringLiteral("select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A "
                               "where A.ID=L.Abschnitt_ID and A.Schuljahresabschnitts_ID=?"),
                {s.termNeu})
        .toInt();
}

// The course checker and the grade-level tester keep what they read: a new round starts empty.
void zustandVergessen()
{
    // Call this after the rollback: courses created in the round are gone by then, and anything
    // remembered about them would no longer match the database.
    destroyKursPruefer();
    JahrgangTesterFreigeben();
}

void BM_FaecherKopieren(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    // The run hands its callback only a student key, so the two sections are looked up here. The
    // table is built before the loop and is not part of the measured time.
    QHash<qint64, Paar> paarVon;
    QList<qint64> ids;
    for (const Paar &p : s.paare) {
        paarVon.insert(p.schueler, p);
        ids << p.schueler;
    }
    int zeilen = 0;
    for (auto _ : state) {
        s.c.begin();
        groups::TGruppenLauf lauf(s.c);
        groups::TGruppenFachKopierer kop(&s.c);
        // The callback reports success with an empty string. A negative result from the copier is
        // its failure, and its text then becomes the student's error in the run's result.
        const groups::TLaufErgebnis e = lauf.ueberSchueler(ids, [&](qint64 id) -> QString {
            const Paar &p = paarVon[id];
            const int n =
                kop.FaecherKopieren({p.schueler, p.quelle, s.termAlt, {}, {}},
                                    {p.schueler, p.ziel, s.termNeu, {}, {}}, false, false, true, true, true);
            return n < 0 ? kop.Fehler : QString();
        });
        // Counting, rollback and clearing the kept state are not timed. Their order matters: count
        // while the rows exist, roll back, then forget what was read.
        state.PauseTiming();
        if (!e.fehler.isEmpty())
            state.SkipWithError(qPrintable(e.fehler.first().meldung));
        zeilen = zeilenImZiel(s);
        s.c.rollback();
        zustandVergessen();
        state.ResumeTiming();
    }
    state.counters["rows"] = zeilen;
}

// The bare way: the same rows, read and written with prepared statements.
void BM_BlankesSql(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    int zeilen = 0;
    for (auto _ : state) {
        s.c.begin();
        db::ResultSet kurse;
        s.c.select(
            QStringLiteral("select ID, Fortschreibungsart from Kurse where Schuljahresabschnitts_ID=?"),
            kurse, {s.termAlt});
        // Maps each course of the old term to its Fortschreibungsart, read once per round so that
        // no query per subject row is needed.
        QHash<int, QString> artVon;
        for (const QVariantList &r : std::as_const(kurse.rows))
            artVon.insert(r.at(0).toInt(), r.at(1).toString());
        // Maps an old course to its copy in the new term. If 25 students share a course, the first
        // creates the copy and the other 24 find it here. It lives for one round only, because the
        // rollback removes the copies.
        QHash<int, int> folgekurs;
        auto lies = s.c.prepare(QStringLiteral(
            "select Fach_ID, Fachlehrer_ID, Kursart, Kurs_ID, Sortierung, VorherAbgeschl, Wochenstunden, "
            "NotenKrz, SchulNr, AufZeugnis, Gewichtung from SchuelerLeistungsdaten where Abschnitt_ID=? and "
            "(Hochrechnung=0 or Hochrechnung is null) order by ID"));
        // The database copies the course row itself; only the term is replaced, and the second
        // parameter names the old course.
        auto kursNeu = s.c.prepare(QStringLiteral(
            "insert into Kurse (Schuljahresabschnitts_ID, KurzBez, Jahrgang_ID, Jahrgaenge, Fach_ID, "
            "KursartAllg, WochenStd, Lehrer_ID, Schienen, Fortschreibungsart, ZeugnisBez, Sortierung) "
            "select ?, KurzBez, Jahrgang_ID, Jahrgaenge, Fach_ID, KursartAllg, WochenStd, Lehrer_ID, "
            "Schienen, "
            "Fortschreibungsart, ZeugnisBez, Sortierung from Kurse where ID=?"));
        auto lehrerNeu =
            s.c.prepare(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) "
                                       "select ?, Lehrer_ID, Anteil from KursLehrer where Kurs_ID=?"));
        auto schreib = s.c.prepare(QStringLiteral(
            "insert into SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, Hochrechnung, FehlStd, uFehlStd, "
            "Fachlehrer_ID, Kursart, Kurs_ID, Sortierung, VorherAbgeschl, Wochenstunden, SchulNr, "
            "AufZeugnis, "
            "Gewichtung) values (?, ?, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        if (!lies || !kursNeu || !lehrerNeu || !schreib) {
            state.SkipWithError(qPrintable(s.c.lastErrorText()));
            // Leaving the loop here bypasses the rollback at its end, so the open transaction is
            // closed first, after the error text was read.
            s.c.rollback();
            break;
        }
        bool ok = true;
        for (const Paar &p : s.paare) {
            lies->reset();
            lies->bindAll({p.quelle});
            if (!lies->exec()) {
                ok = false;
                break;
            }
            // The rows are read to the end before any are written, so the inserts do not run in
            // the middle of this result and the statement is free for the next student.
            QList<QVariantList> rs;
            while (lies->next()) {
                QVariantList r;
                for (int i = 0; i < lies->columnCount(); ++i)
                    r << lies->value(i);
                rs << r;
            }
            for (const QVariantList &r : std::as_const(rs)) {
                const bool abgeschlossen = r.at(5).toString() == QLatin1String("+");
                // A null course key becomes 0. Such a row is still copied, with `ziel` left null
                // as its course.
                const int kurs = r.at(3).toInt();
                QVariant ziel;
                if (kurs > 0 && !abgeschlossen) {
                    // Only courses with "K" are continued. For any other value, or a course absent
                    // from the table, the whole subject row is left out, not just its course.
                    if (artVon.value(kurs) != QLatin1String("K"))
                        continue;
                    auto it = folgekurs.constFind(kurs);
                    if (it == folgekurs.cend()) {
                        kursNeu->reset();
                        kursNeu->bindAll({s.termNeu, kurs});
                        lehrerNeu->reset();
                        if (!kursNeu->exec()) {
                            ok = false;
                            // This leaves only the loop over the rows; the check of `ok` after it
                            // ends the loop over the students.
                            break;
                        }
                        // Must be read before the KursLehrer insert, which could change the last
                        // inserted key.
                        const int neu = int(kursNeu->lastInsertId());
                        lehrerNeu->bindAll({neu, kurs});
                        if (!lehrerNeu->exec()) {
                            ok = false;
                            break;
                        }
                        // Entered only once the course and its teachers are both written; the
                        // returned iterator then serves the same row.
                        it = folgekurs.insert(kurs, neu);
                    }
                    ziel = *it;
                }
                if (abgeschlossen)
                    continue; // epoch rows stay in their school year
                schreib->reset();
                // The values follow the SELECT's column positions, with two exceptions: position
                // 3, the old course, is replaced by `ziel`, and position 7, NotenKrz, is not
                // passed on, so the new row starts without a grade.
                schreib->bindAll({p.ziel, r.at(0), r.at(1), r.at(2), ziel, r.at(4), r.at(5), r.at(6), r.at(8),
                                  r.at(9), r.at(10)});
                if (!schreib->exec()) {
                    ok = false;
                    break;
                }
            }
            if (!ok)
                break;
        }
        // Timing stops at the same point as in the program's benchmark, so that counting and
        // rollback weigh on neither side.
        state.PauseTiming();
        // The error text is fetched before the count runs another query on the same connection.
        if (!ok)
            state.SkipWithError(qPrintable(s.c.lastErrorText()));
        zeilen = zeilenImZiel(s);
        s.c.rollback();
        state.ResumeTiming();
    }
    // Lets the reader check that both ways produced the same number of rows; the ratio only means
    // something if they did.
    state.counters["rows"] = zeilen;
}

} // namespace

int main(int argc, char **argv)
{
    for (int kind : {0, 1}) {
        // The argument picks the database kind. The fixed iteration count becomes part of the
        // benchmark's name, so changing it means changing the names looked up after the run.
        benchmark::RegisterBenchmark("BM_FaecherKopieren", BM_FaecherKopieren)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_BlankesSql", BM_BlankesSql)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        // The lookup needs the full name, for example "BM_FaecherKopieren/0/iterations:3" for
        // SQLite.
        const double program = reporter.time(std::string("BM_FaecherKopieren/") + kind + "/iterations:3");
        const double bare = reporter.time(std::string("BM_BlankesSql/") + kind + "/iterations:3");
        // Both times must be positive, which also rules out a division by zero. With 300 ms
        // against 200 ms the printed ratio is 1.50.
        if (program > 0 && bare > 0)
            std::printf("%s, subject copy of %d students: program %.1f ms, bare SQL %.1f ms, ratio %.2f\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", kStudents, program, bare, program / bare);
    }
    benchmark::Shutdown();
    return 0;
}
