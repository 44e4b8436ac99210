// Cost per component of the request walk when every component is named by its
// key alone, so that each is requested whole: the entry walk-all runs every
// container walker and leaf wrapper of the component.
#include <benchmark/benchmark.h>

#include <string>

#include "mapcall.h"
#include "tesk/tesk_stub.h"
#include "xmlio.h"

extern "C" uint32_t
ymap_ox_oc_plat_openconfigplatform_lvla_components(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);

namespace {

void BM_ComponentsReadWhole(benchmark::State &state)
{
    const int n = (int)state.range(0);
    std::string xml = "<components xmlns=\"http://openconfig.net/yang/platform\">";
    for (int i = 0; i < n; i++)
        xml += "<component><name>0/" + std::to_string(i) + "/CPU0</name></component>";
    xml += "</components>";
    std::string error;
    tesk_tree_t *input = ocpxml::load(xml, "bench", &error);
    if (!input) {
        state.SkipWithError(error.c_str());
        return;
    }
    tesk_node_t *components = ocpxml::document_element(input);
    for (auto _ : state) {
        tesk_operation_t op{};
        tesk_request_t req{};
        tesk_map_ctx_t ctx{};
        ocpmap::begin_call(ocpmap::CallSettings{}, &op, &req, &ctx);
        tesk_tree_t *out = tesk_tree_new(TESK_TREE_REQUEST);
        uint32_t rc = ymap_ox_oc_plat_openconfigplatform_lvla_components(&ctx, components,
                                                                         tesk_tree_root(out));
        state.PauseTiming(); // releasing the native request is not the walk
        tesk_tree_free(out);
        tesk_ctx_release(&ctx);
        state.ResumeTiming();
        if (rc != 0) {
            state.SkipWithError("the request walk failed");
            break;
        }
    }
    tesk_tree_free(input);
    state.counters["per_component"] = benchmark::Counter(
        (double)n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComponentsReadWhole)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
