// TIntegerList against the standard containers at 10,000 record IDs: membership tests and
// the comma-text round trip ("in (...)" clauses). Prints the ratio of each pair at the end.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/util/integerlist.h"

namespace {

constexpr int kIds = 10000;

// Distinct values from 1 to 1,000,000 in the order drawn, not sorted. The fixed seed gives every
// benchmark of a run the same IDs, so the pairs compared work on equal data.
std::vector<qint32> randomIds()
{
    std::mt19937 rng(4711);
    std::uniform_int_distribution<qint32> dist(1, 1000000);
    std::unordered_set<qint32> seen;
    std::vector<qint32> ids;
    while (int(ids.size()) < kIds) {
        const qint32 v = dist(rng);
        if (seen.insert(v).second) {
            ids.push_back(v);
        }
    }
    return ids;
}

// Half of the probes are present, half are not.
std::vector<qint32> probes(const std::vector<qint32> &ids)
{
    std::vector<qint32> p;
    for (int i = 0; i < kIds; ++i) {
        // Even positions take the ID of the same index, odd ones the negated index: -1, -3 and so
        // on down to -9999. IDs start at 1, so a negative probe can't match.
        p.push_back(i % 2 == 0 ? ids[size_t(i)] : -i);
    }
    return p;
}

void BM_Membership_TIntegerListSorted(benchmark::State &state)
{
    const auto ids = randomIds();
    const auto p = probes(ids);
    TIntegerList list;
    // Set before the first Add, so the whole list is built in this mode; the building is not
    // timed.
    list.SetSortType(IntegerSortUpNoDup);
    for (qint32 v : ids) {
        list.Add(v);
    }
    for (auto _ : state) {
        int hits = 0;
        for (qint32 v : p) {
            hits += list.IndexOf(v) >= 0;
        }
        // Without this the compiler could drop the unused count and lookups along with it.
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Membership_TIntegerListSorted);

void BM_Membership_UnorderedSet(benchmark::State &state)
{
    const auto ids = randomIds();
    const auto p = probes(ids);
    const std::unordered_set<qint32> set(ids.begin(), ids.end());
    for (auto _ : state) {
        int hits = 0;
        for (qint32 v : p) {
            hits += set.count(v) > 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Membership_UnorderedSet);

void BM_Membership_SortedVector(benchmark::State &state)
{
    auto ids = randomIds();
    // Taken before the sort, so the present probes come in random order; after it they would
    // ascend, and the searches would run through memory in step.
    const auto p = probes(ids);
    std::sort(ids.begin(), ids.end());
    for (auto _ : state) {
        int hits = 0;
        for (qint32 v : p) {
            hits += std::binary_search(ids.begin(), ids.end(), v);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Membership_SortedVector);

// Unsorted lists search linearly; fewer probes keep the run short.
void BM_MembershipLinear_TIntegerList(benchmark::State &state)
{
    const auto ids = randomIds();
    const auto p = probes(ids);
    TIntegerList list;
    for (qint32 v : ids) {
        list.Add(v);
    }
    for (auto _ : state) {
        int hits = 0;
        // A step of 50 gives 200 probes, at the indices 0, 50 and so on up to 9950. These are
        // even, so each is a present ID.
        for (size_t i = 0; i < p.size(); i += 50) {
            hits += list.IndexOf(p[i]) >= 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_MembershipLinear_TIntegerList);

void BM_MembershipLinear_Vector(benchmark::State &state)
{
    const auto ids = randomIds();
    const auto p = probes(ids);
    for (auto _ : state) {
        int hits = 0;
        // The same 200 probes as for the list. Each stands at its own index i, so find compares i
        // + 1 elements, 4976 on average.
        for (size_t i = 0; i < p.size(); i += 50) {
            hits += std::find(ids.begin(), ids.end(), p[i]) != ids.end();
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_MembershipLinear_Vector);

void BM_CommaRoundTrip_TIntegerList(benchmark::State &state)
{
    const auto ids = randomIds();
    TIntegerList list;
    for (qint32 v : ids) {
        list.Add(v);
    }
    for (auto _ : state) {
        // Writing and reading back are both timed, into a list that starts empty in each pass. The
        // parts are views into text, which therefore has to outlive the loop over them.
        const QString text = list.CommaString();
        TIntegerList back;
        for (const QStringView part : QStringView(text).split(u',')) {
            back.Add(part.toInt());
        }
        benchmark::DoNotOptimize(back.Count());
    }
}
BENCHMARK(BM_CommaRoundTrip_TIntegerList);

void BM_CommaRoundTrip_Vector(benchmark::State &state)
{
    const auto ids = randomIds();
    for (auto _ : state) {
        QString text;
        // Six digits and a comma cover an ID below 1,000,000: 70,000 characters are reserved at
        // once, so the text does not grow step by step.
        text.reserve(qsizetype(ids.size()) * 7);
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i > 0) {
                text += u',';
            }
            text += QString::number(ids[i]);
        }
        std::vector<qint32> back;
        for (const QStringView part : QStringView(text).split(u',')) {
            back.push_back(part.toInt());
        }
        benchmark::DoNotOptimize(back.size());
    }
}
BENCHMARK(BM_CommaRoundTrip_Vector);

// Collects one time per benchmark function while still printing the usual table. The key is the
// bare function name, so variants with arguments would overwrite each other.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // with repetitions the median stands for the benchmark
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") {
                continue;
            }
            // Of several entries with one name the last one stays. All benchmarks here use the
            // default time unit, so the values can be divided directly.
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::pair<const char *, const char *> pairs[] = {
        {"BM_Membership_TIntegerListSorted", "BM_Membership_UnorderedSet"},
        {"BM_Membership_TIntegerListSorted", "BM_Membership_SortedVector"},
        {"BM_MembershipLinear_TIntegerList", "BM_MembershipLinear_Vector"},
        {"BM_CommaRoundTrip_TIntegerList", "BM_CommaRoundTrip_Vector"},
    };
    std::printf("\nRatio TIntegerList / standard container (goal: at most 2.0)\n");
    for (const auto &[ours, theirs] : pairs) {
        const auto a = reporter.times.find(ours);
        const auto b = reporter.times.find(theirs);
        // A benchmark left out, for example by a filter on the command line, has no entry; its
        // pair is then skipped.
        if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0) {
            std::printf("  %-34s / %-30s = %.2f\n", ours, theirs, a->second / b->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
