#pragma once

// Console output as usual, and each benchmark's real time kept by its full name, so that main()
// can print the ratio of two of them.

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (!run.error_occurred) {
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
                if (run.run_type == Run::RT_Iteration) {
                    const auto [it, neu] = m_fastest.emplace(run.benchmark_name(), run.GetAdjustedRealTime());
                    if (!neu && run.GetAdjustedRealTime() < it->second)
                        it->second = run.GetAdjustedRealTime();
                    double &langsamst = m_slowest[run.benchmark_name()];
                    langsamst = std::max(langsamst, run.GetAdjustedRealTime());
                }
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // 0 when the benchmark did not run or failed.
    double time(const std::string &name) const
    {
        const auto t = m_times.find(name);
        return t == m_times.end() ? 0 : t->second;
    }

    // The fastest repetition (the machine may be shared: slower runs measure the others); 0 as above.
    double fastest(const std::string &name) const
    {
        const auto t = m_fastest.find(name);
        return t == m_fastest.end() ? 0 : t->second;
    }

    double slowest(const std::string &name) const
    {
        const auto t = m_slowest.find(name);
        return t == m_slowest.end() ? 0 : t->second;
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_slowest;
    std::map<std::string, double> m_fastest;
};

// Runs a product benchmark and its bare baseline on SQLite (arg 0) and MariaDB (arg 1), three
// repetitions each, and prints per database: "<what>: <ours> ms (range), bare ... ms (range),
// ratio of the fastest ... (goal: at most <goal>)".
inline int RunAgainstBare(int argc, char **argv, const char *name, void (*ours)(benchmark::State &),
                          void (*bare)(benchmark::State &), const std::string &what, const char *verb,
                          const char *goal)
{
    const std::string blank = std::string(name) + "_Blank";
    for (int kind : {0, 1})
        for (const auto &[n, fn] : {std::pair{std::string(name), ours}, std::pair{blank, bare}})
            benchmark::RegisterBenchmark(n.c_str(), fn)
                ->Arg(kind)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->Repetitions(3)
                ->DisplayAggregatesOnly(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        const std::string a = std::string(name) + "/" + kind + "/iterations:3/repeats:3";
        const std::string b = blank + "/" + kind + "/iterations:3/repeats:3";
        if (reporter.fastest(a) > 0 && reporter.fastest(b) > 0)
            std::printf("%s, %s: %s %.0f ms (%.0f-%.0f), bare %.0f ms (%.0f-%.0f), ratio of the fastest %.2f "
                        "(goal: at most %s)\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", what.c_str(), verb, reporter.fastest(a),
                        reporter.fastest(a), reporter.slowest(a), reporter.fastest(b), reporter.fastest(b),
                        reporter.slowest(b), reporter.fastest(a) / reporter.fastest(b), goal);
    }
    benchmark::Shutdown();
    return 0;
}
