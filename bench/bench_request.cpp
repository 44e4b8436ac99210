// Cost per component of the request walk when every component is named by its
// key alone, so that each is requested whole: the entry walk-all runs every
// container walker and leaf wrapper of the component.
#include "request_walk_bench.h"

namespace {

void BM_ComponentsReadWhole(benchmark::State &state)
{
    const int n = (int)state.range(0);
    std::string xml = "<components xmlns=\"http://openconfig.net/yang/platform\">";
    for (int i = 0; i < n; i++)
        xml += "<component><name>0/" + std::to_string(i) + "/CPU0</name></component>";
    bench_request_walk(state, xml + "</components>", n);
}
BENCHMARK(BM_ComponentsReadWhole)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return run_benchmarks_with_ratios(
        argc, argv, {{"request walk, 10x components, time ratio", "BM_ComponentsReadWhole/10000", "BM_ComponentsReadWhole/1000", 12}});
}
