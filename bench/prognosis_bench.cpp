// The prognosis wrapper over the grade-9/10 students of a 2,000-student demo Gesamtschule
// (SQLite): per student the certificate grade rows are read as the what-if dialog reads them and
// the wrapper runs on them, with FullDokuMode off and on, against the loop that only reads the
// same grade rows. Prints the ratios at the end (goal with FullDokuMode off: at most 2).

#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "rules/pm2wrapper.h"
#include "rules/prognoselauf.h"
#include "bench/benchschule.h"
#include "bench/perfsteuerung.h"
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
        for (const PrognoseSchueler &p : s.schueler) {
            std::vector<rules::PrognoseFachZeile> zeilen;
            if (!rules::PlanspielZeilenLesen(s.c, p.abschnittId, zeilen, nullptr))
                continue;
            rules::PM2ZeilenListe liste(std::move(zeilen));
            rules::TPM2Wrapper w(&liste, false);
            w.setFullDokuMode(vollDoku);
            w.setNachname(p.name);
            w.setVorname(p.vorname);
            w.setKlasse(p.klasse);
            w.setJahrgang(p.jahrgang);
            w.setGesamtnoteGS(p.gs);
            w.setGesamtnoteNW(p.nw);
            w.setPruefOrdnung(p.pruefOrdnung);
            w.Ausfuehren();
            ergebnisse += w.Ergebnis().isEmpty() ? 0 : 1;
            benchmark::DoNotOptimize(w.Ergebnis().data());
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
    benchmark::RegisterBenchmark("BM_PrognoseDokuAus", BM_PrognoseDokuAus)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_PrognoseDokuAn", BM_PrognoseDokuAn)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_NotenLesen", BM_NotenLesen)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double aus = reporter.time("BM_PrognoseDokuAus/real_time");
    const double an = reporter.time("BM_PrognoseDokuAn/real_time");
    const double lesen = reporter.time("BM_NotenLesen/real_time");
    if (aus > 0 && lesen > 0)
        std::printf("prognosis (FullDokuMode off) / reading the grades: %.2f (goal: at most 2)\n",
                    aus / lesen);
    if (an > 0 && lesen > 0)
        std::printf("prognosis (FullDokuMode on) / reading the grades: %.2f (%.1f ms)\n", an / lesen, an);
    benchmark::Shutdown();
    return 0;
}
