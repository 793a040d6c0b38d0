#pragma once

// Console output as usual, and each benchmark's real time kept by its full name, so that main()
// can print the ratio of two of them.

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
            if (!run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // 0 when the benchmark did not run or failed.
    double time(const std::string &name) const
    {
        const auto t = m_times.find(name);
        return t == m_times.end() ? 0 : t->second;
    }

private:
    std::map<std::string, double> m_times;
};
