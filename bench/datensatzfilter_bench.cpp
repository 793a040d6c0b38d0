// The report scripts' record filter over 10,000 rows with a three-term condition ("Status <> 2
// and Geschlecht = 3 and Name = M*"), run as the report data module's filter event, against a
// hand-written filter event that checks the same three things on the same rows. Goal: at most 3x.

#include <QDate>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "reports/dmreports.h"

namespace datensatzfilter_bench {

constexpr int Zeilen = 10000;

// Builds the same rows on each call, so the two benchmarks have a table each, with equal content.
std::unique_ptr<db::MemTable> tabelle()
{
    auto t = std::make_unique<db::MemTable>();
    t->setObjectName(QStringLiteral("qrySchueler"));
    t->addField(QStringLiteral("ID"), db::FieldType::Integer);
    t->addField(QStringLiteral("Name"), db::FieldType::String, 40);
    t->addField(QStringLiteral("Vorname"), db::FieldType::String, 40);
    t->addField(QStringLiteral("Status"), db::FieldType::Integer);
    t->addField(QStringLiteral("Geschlecht"), db::FieldType::Integer);
    t->addField(QStringLiteral("Geburtsdatum"), db::FieldType::Date);
    t->open();
    static const char *const namen[] = {"Meier", "Berger", "mueller", "Abt", "Maus", "Zorn", "Kranz", "Lutz"};
    // Meier, mueller and Maus count as M names, so the case must not matter. Row 2 (mueller2,
    // status 1, Geschlecht 3) meets all three terms, row 0 fails on its status and row 1 on its
    // name. In all, 2,000 of the 10,000 rows qualify.
    for (int i = 0; i < Zeilen; ++i)
        t->appendRow({i + 1, QString::fromLatin1(namen[i % 8]) + QString::number(i % 97),
                      QStringLiteral("Vorname"), i % 3 == 0 ? 2 : 1, i % 5 == 0 ? 4 : 3,
                      QDate(2008, 1, 1).addDays(i % 1500)});
    return t;
}

// Rows kept by either filter, -1 until its benchmark has run. Main prints both, so a difference in
// the result shows next to the ratio.
int g_ours = -1, g_bare = -1;

void BM_Datensatzfilter(benchmark::State &state)
{
    TdmReports dm;
    auto t = tabelle();
    for (auto _ : state) {
        // Each pass sets the condition anew and clears it with an empty string at the end, so the
        // time includes setting up the filter as well as running it.
        dm.SetFilterCondition(t.get(), QStringLiteral("Status <> 2 and Geschlecht = 3 and Name = M*"));
        g_ours = t->recordCount();
        dm.SetFilterCondition(t.get(), QString());
    }
    // A hint means that the condition was not evaluated, and then the measured time says nothing
    // about the filter.
    if (!dm.FilterHinweise().isEmpty())
        state.SkipWithError("condition not evaluated");
}

void BM_Datensatzfilter_Blank(benchmark::State &state)
{
    auto t = tabelle();
    const int status = t->fieldByName(QStringLiteral("Status"))->index();
    const int geschlecht = t->fieldByName(QStringLiteral("Geschlecht"))->index();
    const int name = t->fieldByName(QStringLiteral("Name"))->index();
    for (auto _ : state) {
        // Set before filtering is turned on and removed after it is off, so the table is never
        // filtered without its handler.
        t->onFilterRecord = [&](db::Dataset &d, bool &accept) {
            const QVariant s = d.field(status)->value();
            // A row with a null status passes the "not 2" term.
            accept = (s.isNull() || s.toInt() != 2) && d.field(geschlecht)->value().toInt() == 3 &&
                     d.field(name)->value().toString().startsWith(QLatin1Char('M'), Qt::CaseInsensitive);
        };
        t->setFiltered(true);
        g_bare = t->recordCount();
        t->setFiltered(false);
        t->onFilterRecord = nullptr;
    }
}

} // namespace datensatzfilter_bench

int main(int argc, char **argv)
{
    using namespace datensatzfilter_bench;
    for (const auto &[n, fn] : {std::pair{"BM_Datensatzfilter", &BM_Datensatzfilter},
                                std::pair{"BM_Datensatzfilter_Blank", &BM_Datensatzfilter_Blank}})
        benchmark::RegisterBenchmark(n, fn)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20)
            ->Repetitions(3)
            ->DisplayAggregatesOnly(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The fixed 20 iterations and 3 repetitions become part of the registered names. Whoever
    // changes them above has to change these two strings as well, or the times are not found.
    const double a = reporter.fastest("BM_Datensatzfilter/iterations:20/repeats:3");
    const double b = reporter.fastest("BM_Datensatzfilter_Blank/iterations:20/repeats:3");
    if (a > 0 && b > 0)
        std::printf(
            "record filter over %d rows, three terms: %.2f ms, hand-written filter event %.2f ms, ratio "
            "of the fastest %.2f (goal: at most 3); rows kept %d and %d\n",
            Zeilen, a, b, a / b, g_ours, g_bare);
    benchmark::Shutdown();
    return 0;
}
