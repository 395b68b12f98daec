#pragma once

// Runs the registered benchmarks, then prints each figure as a ratio against the baseline run beside it in the
// same process, with its goal. Absolute times depend on the machine and its load; the ratios are what count.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// A figure as a share of a time budget (a frame of 16.67 ms): measured time / budget, at or below the goal. The
// baseline run beside it is printed as the same share, so what the measured work adds can be read off. The share is
// of the thread's CPU time (the frame is one thread's work, and on a loaded machine its wall time is mostly
// waiting for a core); the wall time is printed beside it.
struct Share {
    std::string Title;
    std::string Baseline;
    std::string Measured;
    double BudgetMilliseconds;
    double Goal;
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
                m_CpuTimes[run.run_name.function_name] = run.GetAdjustedCPUTime();
                m_Seconds[run.run_name.function_name] = run.cpu_accumulated_time / static_cast<double>(run.iterations);
                m_WallSeconds[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
    }

    // Answers false when a figure could not be computed; a missed goal is printed, not failed. The goal is judged on
    // wall time; the ratio of CPU time stands beside it (the process's, for a run measured so: both threads of the
    // receive path), as on a loaded machine the wall time is partly waiting for a core.
    bool Print(const std::vector<Ratio>& ratios) const {
        bool complete = true;
        if (!ratios.empty()) {
            std::printf("\n%-58s %10s %10s %10s\n", "figure", "wall", "goal", "CPU");
        }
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
            const double cpuRatio = m_CpuTimes.at(r.Baseline) / std::max(1e-12, m_CpuTimes.at(r.Measured));
            std::printf("%-58s %9.3fx %s%6.2fx %9.3fx  %s\n", r.Title.c_str(), ratio, r.bAtLeast ? ">=" : "<=", r.Goal,
                        cpuRatio, met ? "met" : "MISSED");
        }
        return complete;
    }

    bool Print(const std::vector<Share>& shares) const {
        bool complete = true;
        if (!shares.empty()) {
            std::printf("\n%-58s %10s %10s\n", "figure (share of the frame budget)", "share", "goal");
        }
        for (const Share& s : shares) {
            const auto base = m_Seconds.find(s.Baseline);
            const auto measured = m_Seconds.find(s.Measured);
            if (base == m_Seconds.end() || measured == m_Seconds.end()) {
                std::printf("%-58s %10s\n", s.Title.c_str(), "no figure");
                complete = false;
                continue;
            }
            const double share = measured->second * 1e3 / s.BudgetMilliseconds;
            std::printf("%-58s %9.2f%% <=%6.2f%%  %s  (CPU %.3f ms <= %.2f ms; wall %.3f ms)\n", s.Title.c_str(),
                        share * 100, s.Goal * 100, share <= s.Goal ? "met" : "MISSED", measured->second * 1e3,
                        s.Goal * s.BudgetMilliseconds, m_WallSeconds.at(s.Measured) * 1e3);
            std::printf("%-58s %8.2f%%  (CPU %.3f ms; wall %.3f ms)\n", ("  baseline: " + s.Baseline).c_str(),
                        base->second * 1e3 / s.BudgetMilliseconds * 100, base->second * 1e3,
                        m_WallSeconds.at(s.Baseline) * 1e3);
        }
        return complete;
    }

private:
    std::map<std::string, double> m_Times;
    std::map<std::string, double> m_CpuTimes;
    // CPU and real time of one iteration in seconds, whatever unit the run is shown in.
    std::map<std::string, double> m_Seconds;
    std::map<std::string, double> m_WallSeconds;
};

inline int RunAndReport(int argc, char** argv, const std::vector<Ratio>& ratios,
                        const std::vector<Share>& shares = {}) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool ratiosComplete = reporter.Print(ratios);
    const bool sharesComplete = reporter.Print(shares);
    return ratiosComplete && sharesComplete ? 0 : 1;
}

} // namespace rb::bench
