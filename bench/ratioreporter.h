#pragma once

// Console output as usual, and each benchmark's real time kept by its full name, so that main()
// can print the ratio of two of them.

#include <algorithm>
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
