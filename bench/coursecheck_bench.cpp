// The course-choice check over the whole upper school of the term of a 2,000-student demo
// Gymnasium, as tessil-upperschool's course report runs it (the student read, then the check), on
// SQLite (arg 0) and on the MariaDB test server (arg 1), against the hand loop that runs the
// driver's reading statements per student. Prints the ratio per database (goal: at most 2) and
// how many students the check found without course errors.

#include <cstdio>
#include <utility>

#include <benchmark/benchmark.h>

#include "bench/abiturschule.h"
#include "bench/perfsteuerung.h"
#include "bench/ratioreporter.h"
#include "upperschool/farelmessenger.h"

namespace {

using namespace abiturschule;

void BM_Belegpruefung(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school");
        return;
    }
    upperschool::createFarelMessenger();
    upperschool::FarelMessenger->setSchulform(QStringLiteral("GY"));
    auto a = fahrer(s);
    int fehlerfrei = 0;
    size_t meldungen = 0;
    perfSteuern("enable");
    for (auto _ : state) {
        fehlerfrei = 0;
        meldungen = 0;
        for (const int id : std::as_const(s.oberstufe)) {
            a->MeldungenLeeren();
            a->setSchueler_ID(id);
            fehlerfrei += a->BelegungPruefen();
            meldungen += a->DerAbiPruefer().Gemeldet().size();
        }
    }
    perfSteuern("disable");
    state.counters["students"] = double(s.oberstufe.size());
    state.counters["without_errors"] = double(fehlerfrei);
    state.counters["messages"] = double(meldungen);
    if (meldungen == 0)
        state.SkipWithError("the check reported nothing: it found no subjects");
    a.reset();
    upperschool::destroyFarelMessenger();
}

void BM_BelegpruefungHandLoop(benchmark::State &state)
{
    LeseSchleife(state, schule(int(state.range(0))).oberstufe);
}

} // namespace

int main(int argc, char **argv)
{
    const std::pair<const char *, void (*)(benchmark::State &)> laeufe[] = {
        {"BM_Belegpruefung", BM_Belegpruefung}, {"BM_BelegpruefungHandLoop", BM_BelegpruefungHandLoop}};
    for (const auto &[name, fn] : laeufe)
        benchmark::RegisterBenchmark(name, fn)
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        const double ours =
            reporter.fastest(std::string("BM_Belegpruefung/") + kind + "/repeats:3/real_time");
        const double hand =
            reporter.fastest(std::string("BM_BelegpruefungHandLoop/") + kind + "/repeats:3/real_time");
        if (ours > 0 && hand > 0)
            std::printf("%s, course-choice check / hand loop: %.2f (goal: at most 2)\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", ours / hand);
    }
    benchmark::Shutdown();
    return 0;
}
