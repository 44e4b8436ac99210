// Cost per component of the request walk when every component is named by its
// key alone, so that each is requested whole: the entry walk-all runs every
// container walker and leaf wrapper of the component. Held against libxml2
// parsing the native request it produces.
#include "request_walk_bench.h"

namespace {

std::string read_whole(int n)
{
    std::string xml = "<components xmlns=\"http://openconfig.net/yang/platform\">";
    for (int i = 0; i < n; i++)
        xml += "<component><name>0/" + std::to_string(i) + "/CPU0</name></component>";
    return xml + "</components>";
}

void BM_ComponentsReadWhole(benchmark::State &state)
{
    const int n = (int)state.range(0);
    bench_request_walk(state, read_whole(n), n);
}
BENCH(BM_ComponentsReadWhole)->Arg(1000)->Arg(10000);

void BM_Libxml2ParseNative(benchmark::State &state)
{
    const int n = (int)state.range(0);
    bench_native_parse(state, read_whole(n), n);
}
BENCH(BM_Libxml2ParseNative)->Arg(10000);

} // namespace

int main(int argc, char **argv)
{
    return run_benchmarks_with_ratios(
        argc, argv,
        {{"request walk, 10x components, time ratio", "BM_ComponentsReadWhole/10000",
          "BM_ComponentsReadWhole/1000", kTenfoldLimit},
         {"request walk / libxml2 parse of its native request, 10000 components",
          "BM_ComponentsReadWhole/10000", "BM_Libxml2ParseNative/10000", 1}});
}
