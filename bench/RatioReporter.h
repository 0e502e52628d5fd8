#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints every result as usual and keeps its time, so that ratios come out of the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            m_time[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of the first run whose name begins with prefix; 0 when none ran.
    double time(const std::string &prefix) const
    {
        for (const auto &[name, value] : m_time)
            if (name.rfind(prefix, 0) == 0)
                return value;
        return 0;
    }

private:
    std::map<std::string, double> m_time;
};
