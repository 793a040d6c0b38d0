// The prognosis wrapper over the grade-9/10 students of a 2,000-student demo Gesamtschule
// (SQLite): per student the certificate grade rows are read as the what-if dialog reads them and
// the wrapper runs on them, with FullDokuMode off and on, against the loop that only reads the
// same grade rows; both keep the statement over the run, and the run its wrapper, as the command
// line does. Prints the
// ratios of the fastest rounds at the end (goal with FullDokuMode off: at most 2).
// With TESSIL_PROGNOSE_AUSGABE=<file>, the cohort's results and reports (both modes, a fixed clock)
// are written there first, to compare two builds byte for byte.

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/perfsteuerung.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "rules/pm2wrapper.h"
#include "rules/prognoselauf.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

constexpr int kGeStudents = 2000;

// A stored learning-area grade counts when it is 1 to 6 (as the command line reads it).
QString benchLernbereichsnote(const QString &wert)
{
    bool ok = false;
    const int n = wert.toInt(&ok);
    return ok && n >= 1 && n <= 6 ? QString::number(n) : QString();
}

struct PrognoseSchueler
{
    int abschnittId = 0;
    QString name, vorname, klasse, jahrgang, gs, nw, pruefOrdnung;
};

struct GeSchule
{
    QTemporaryDir dir;
    db::Connection c;
    std::vector<PrognoseSchueler> schueler;
    bool ok = false;
};

GeSchule &geSchule()
{
    static std::unique_ptr<GeSchule> s;
    if (s)
        return *s;
    s = std::make_unique<GeSchule>();
    QString error;
    DemoOptions o;
    o.students = kGeStudents;
    o.schoolYear = 2025;
    o.section = 2;
    o.schoolForm = demo::SchoolForm::GE;
    if (!benchschule::DemoSchuleSchreiben(s->c, s->dir.filePath(QStringLiteral("ge.sqlite")), o))
        return *s;
    // The students and their sections once: both loops start from the same list.
    for (int id : rules::PrognoseSchuelerDesAbschnitts(s->c, &error)) {
        db::ResultSet rs;
        if (!s->c.select(
                QStringLiteral(
                    "SELECT A.ID, S.Name, S.Vorname, K.Klasse, J.ASDJahrgang, A.Gesamtnote_GS, "
                    "A.Gesamtnote_NW, A.PruefOrdnung FROM Schueler S, SchuelerLernabschnittsdaten A, "
                    "EigeneSchule_Jahrgaenge J, Klassen K WHERE S.ID=? AND A.Schueler_ID=S.ID AND "
                    "A.Jahr=S.AktSchuljahr AND A.Abschnitt=S.AktAbschnitt AND J.ID=A.Jahrgang_ID AND "
                    "K.ID=A.Klassen_ID ORDER BY A.WechselNr, A.ID"),
                rs, {id}) ||
            rs.rows.isEmpty())
            continue;
        const QVariantList &r = rs.rows.first();
        s->schueler.push_back({r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toString(),
                               r[4].toString(), benchLernbereichsnote(r[5].toString()),
                               benchLernbereichsnote(r[6].toString()), r[7].toString()});
    }
    std::fprintf(stderr, "grade-9/10 students: %zu\n", s->schueler.size());
    s->ok = !s->schueler.empty();
    return *s;
}

// The wrapper over one student's rows within a run, as the command line runs it; null when the rows
// cannot be read.
const rules::TPM2Wrapper *prognoseFuer(db::Connection &c, const PrognoseSchueler &p, rules::PrognoseSerie &serie)
{
    std::vector<rules::PrognoseFachZeile> zeilen;
    if (!rules::PlanspielZeilenLesen(c, p.abschnittId, zeilen, nullptr))
        return nullptr;
    return &serie.Ausfuehren({p.name, p.vorname, p.klasse, p.jahrgang, p.gs, p.nw, p.pruefOrdnung}, std::move(zeilen));
}

// A run of the command line's kind: html off, the documentation mode and the clock as given.
std::unique_ptr<rules::PrognoseSerie> serieFuer(bool vollDoku, const std::function<QDateTime()> &uhr = {})
{
    auto serie = std::make_unique<rules::PrognoseSerie>(false);
    if (uhr)
        serie->wrapper().PrognoseBerechnung().setUhr(uhr);
    serie->wrapper().setFullDokuMode(vollDoku);
    return serie;
}

void ausgabeSchreiben(GeSchule &s, const char *datei)
{
    QFile f(QString::fromLocal8Bit(datei));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", datei);
        return;
    }
    QTextStream out(&f);
    const auto uhr = [] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); };
    for (bool vollDoku : {false, true}) {
        const auto serie = serieFuer(vollDoku, uhr);
        for (const PrognoseSchueler &p : s.schueler) {
            const rules::TPM2Wrapper *w = prognoseFuer(s.c, p, *serie);
            if (!w)
                continue;
            out << p.abschnittId << (vollDoku ? " full" : " short") << "\n"
                << w->Ergebnis() << "\n"
                << w->NPFaecher() << "\n";
            for (const QString &z : w->EinzelProtokoll())
                out << "  " << z << "\n";
            out << serie->wrapper().PrognoseBerechnung().PrognoseErgebnis() << "\n\n";
        }
    }
}

void prognoseLauf(benchmark::State &state, bool vollDoku)
{
    GeSchule &s = geSchule();
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    size_t ergebnisse = 0;
    perfSteuern("enable");
    for (auto _ : state) {
        ergebnisse = 0;
        // as the command line's run over the students: each statement prepared once
        db::StatementCache kept(s.c);
        const auto serie = serieFuer(vollDoku);
        for (const PrognoseSchueler &p : s.schueler) {
            const rules::TPM2Wrapper *w = prognoseFuer(s.c, p, *serie);
            if (!w)
                continue;
            ergebnisse += w->Ergebnis().isEmpty() ? 0 : 1;
            benchmark::DoNotOptimize(w->Ergebnis().data());
        }
    }
    perfSteuern("disable");
    state.counters["students"] = double(s.schueler.size());
    state.counters["results"] = double(ergebnisse);
}

void BM_PrognoseDokuAus(benchmark::State &state)
{
    prognoseLauf(state, false);
}

void BM_PrognoseDokuAn(benchmark::State &state)
{
    prognoseLauf(state, true);
}

// Only the grade rows, read the same way.
void BM_NotenLesen(benchmark::State &state)
{
    GeSchule &s = geSchule();
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    for (auto _ : state) {
        size_t rows = 0;
        db::StatementCache kept(s.c);
        for (const PrognoseSchueler &p : s.schueler) {
            std::vector<rules::PrognoseFachZeile> zeilen;
            rules::PlanspielZeilenLesen(s.c, p.abschnittId, zeilen, nullptr);
            rows += zeilen.size();
            benchmark::DoNotOptimize(zeilen.data());
        }
        state.counters["rows"] = double(rows);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *datei = std::getenv("TESSIL_PROGNOSE_AUSGABE")) {
        GeSchule &s = geSchule();
        if (s.ok)
            ausgabeSchreiben(s, datei);
    }
    // The runs and the reading take turns, three rounds, so that all meet the same load of a shared
    // machine; the fastest of each counts.
    const std::pair<const char *, void (*)(benchmark::State &)> laeufe[] = {
        {"BM_PrognoseDokuAus", BM_PrognoseDokuAus},
        {"BM_PrognoseDokuAn", BM_PrognoseDokuAn},
        {"BM_NotenLesen", BM_NotenLesen}};
    for (int runde = 0; runde < 3; ++runde)
        for (const auto &[name, fn] : laeufe)
            benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double aus = reporter.fastest("BM_PrognoseDokuAus/real_time");
    const double an = reporter.fastest("BM_PrognoseDokuAn/real_time");
    const double lesen = reporter.fastest("BM_NotenLesen/real_time");
    if (aus > 0 && lesen > 0)
        std::printf("prognosis (FullDokuMode off) / reading the grades: %.2f (%.1f ms against %.1f ms; goal: "
                    "at most 2)\n",
                    aus / lesen, aus, lesen);
    if (an > 0 && lesen > 0)
        std::printf("prognosis (FullDokuMode on) / reading the grades: %.2f (%.1f ms)\n", an / lesen, an);
    benchmark::Shutdown();
    return 0;
}
