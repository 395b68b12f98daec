#pragma once

// Runs the registered benchmarks, then prints each figure as a ratio against the baseline run beside it in the
// same process, with its goal. Absolute times depend on the machine and its load; the ratios are what count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace rb::bench {

struct Ratio {
    std::string Title;
    // Benchmark names: the ratio is baseline time / measured time.
    std::string Baseline;
    std::string Measured;
    double Goal;
    // A ratio that must stay at or above the goal (true), or at or below it (false).
    bool bAtLeast = true;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so a saved run reads cleanly.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                m_Times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }

    // Answers false when a figure could not be computed; a missed goal is printed, not failed.
    bool Print(const std::vector<Ratio>& ratios) const {
        bool complete = true;
        std::printf("\n%-58s %10s %10s\n", "figure", "ratio", "goal");
        for (const Ratio& r : ratios) {
            const auto base = m_Times.find(r.Baseline);
            const auto measured = m_Times.find(r.Measured);
            if (base == m_Times.end() || measured == m_Times.end() || measured->second <= 0 || base->second <= 0) {
                std::printf("%-58s %10s\n", r.Title.c_str(), "no figure");
                complete = false;
                continue;
            }
            const double ratio = base->second / measured->second;
            const bool met = r.bAtLeast ? ratio >= r.Goal : ratio <= r.Goal;
            std::printf("%-58s %9.3fx %s%8.2fx  %s\n", r.Title.c_str(), ratio, r.bAtLeast ? ">=" : "<=", r.Goal,
                        met ? "met" : "MISSED");
        }
        return complete;
    }

private:
    std::map<std::string, double> m_Times;
};

inline int RunAndReport(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Print(ratios) ? 0 : 1;
}

} // namespace rb::bench
