// A console reporter that prints, after the table, the time ratios the
// benchmarks are held to: each ratio is of two runs' times, the median of the
// repetitions when there are any (robust against a run disturbed by the
// machine), else the single run's time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

struct BenchRatio {
    const char *label;       // printed before the figure
    const char *numerator;   // benchmark names, e.g. "BM_ReplyWalk/10000"
    const char *denominator;
    double limit;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<BenchRatio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            std::string name = run.benchmark_name();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "median")
                    continue;
                name.resize(name.size() - strlen("_median"));
                medians_[name] = run.GetAdjustedRealTime();
            } else {
                singles_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const BenchRatio &r : ratios_) {
            double num = time_of(r.numerator), den = time_of(r.denominator);
            if (num > 0 && den > 0)
                printf("%s: %.2f (at most %g)\n", r.label, num / den, r.limit);
        }
    }

private:
    double time_of(const std::string &name) const
    {
        auto m = medians_.find(name);
        if (m != medians_.end())
            return m->second;
        auto s = singles_.find(name);
        return s != singles_.end() ? s->second : 0;
    }

    std::vector<BenchRatio> ratios_;
    std::map<std::string, double> medians_, singles_;
};

// main() of a benchmark program that prints the given ratios.
inline int run_benchmarks_with_ratios(int argc, char **argv, std::vector<BenchRatio> ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
