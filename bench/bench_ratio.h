// What every benchmark program shares: each benchmark runs kRepetitions times
// (in an order interleaved at random with the others', so that a disturbed
// stretch of the shared machine spreads over all of them) and the table shows
// the aggregates only. After the table comes each time ratio the program is
// held to: the ratio of the two medians, and as its spread the lowest and
// highest ratio of the repetitions taken pairwise in the order they ran.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

constexpr int kRepetitions = 12;

// Registers a benchmark with the shared settings: BENCH(fn)->Arg(1000)...
#define BENCH(fn)                                                                         \
    BENCHMARK(fn)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond)

struct BenchRatio {
    const char *label;       // printed before the figure
    const char *numerator;   // benchmark names, e.g. "BM_ReplyWalk/10000"
    const char *denominator;
    double limit;
};

// Ten times the work in at most this many times the time.
constexpr double kTenfoldLimit = 11;

// A counter of a cost per entity (time, or bytes when `rate` is false).
inline benchmark::Counter per_item(double total, int items, bool rate)
{
    if (rate)
        return benchmark::Counter((double)items, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
    return benchmark::Counter(items ? total / items : 0, benchmark::Counter::kDefaults,
                              benchmark::Counter::kIs1024);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<BenchRatio> ratios) : ratios_(std::move(ratios)) {}

    // The runs of every repetition are kept for the ratios; the table gets
    // the aggregates (and errors).
    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> shown;
        for (const Run &run : runs) {
            if (run.error_occurred || run.run_type == Run::RT_Aggregate)
                shown.push_back(run);
            else
                times_[key(run)].push_back(run.GetAdjustedRealTime());
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const BenchRatio &r : ratios_) {
            const std::vector<double> &num = times_[r.numerator], &den = times_[r.denominator];
            if (num.empty() || den.empty())
                continue;
            double lo = 1e300, hi = 0;
            for (size_t i = 0; i < num.size() && i < den.size(); i++) {
                lo = std::min(lo, num[i] / den[i]);
                hi = std::max(hi, num[i] / den[i]);
            }
            printf("%s: %.2f (pairs %.2f..%.2f, %zu repetitions; at most %g)\n", r.label,
                   median(num) / median(den), lo, hi, std::min(num.size(), den.size()),
                   r.limit);
        }
    }

private:
    // "BM_Name/ARG": the name without the repetition count.
    static std::string key(const Run &run)
    {
        const benchmark::BenchmarkName &n = run.run_name;
        return n.args.empty() ? n.function_name : n.function_name + "/" + n.args;
    }

    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::vector<BenchRatio> ratios_;
    std::map<std::string, std::vector<double>> times_;
};

// main() of a benchmark program that prints the given ratios. Repetitions
// are interleaved unless the command line says otherwise.
inline int run_benchmarks_with_ratios(int argc, char **argv, std::vector<BenchRatio> ratios)
{
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; i++)
        given = given || strncmp(argv[i], "--benchmark_enable_random_interleaving",
                                 strlen("--benchmark_enable_random_interleaving")) == 0;
    if (!given)
        args.insert(args.begin() + 1, interleave);
    int n = (int)args.size();
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
