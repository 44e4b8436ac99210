// Cost per component of a read whose type and status expand into many native
// entries: state/type SENSOR (seven entity entries) and state/oper-status
// INACTIVE (fifteen), so that each component adds 22 entries to the request.
#include "request_walk_bench.h"

namespace {

void BM_TypeAndStatusExpansion(benchmark::State &state)
{
    const int n = (int)state.range(0);
    std::string xml = "<components xmlns=\"http://openconfig.net/yang/platform\">";
    for (int i = 0; i < n; i++)
        xml += "<component><name>0/" + std::to_string(i) +
               "/CPU0</name><state><type>SENSOR</type><oper-status>INACTIVE</oper-status>"
               "</state></component>";
    bench_request_walk(state, xml + "</components>", n);
}
BENCH(BM_TypeAndStatusExpansion)->Arg(1000)->Arg(10000);

} // namespace

int main(int argc, char **argv)
{
    return run_benchmarks_with_ratios(
        argc, argv,
        {{"request walk, 10x components, time ratio", "BM_TypeAndStatusExpansion/10000",
          "BM_TypeAndStatusExpansion/1000", kTenfoldLimit}});
}
