// Cost per component of a read whose type and status expand into many native
// entries: state/type SENSOR (seven entries) and state/oper-status INACTIVE
// (fifteen), so each component adds 22 entity entries to the native request.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "mapcall.h"
#include "tesk/tesk_stub.h"
#include "xmlio.h"

extern "C" uint32_t ymap_ox_oc_plat_openconfigplatform_lvla_components(tesk_map_ctx_t *,
                                                                       tesk_node_t *,
                                                                       tesk_node_t *);

namespace {

std::string request_xml(int components)
{
    std::string xml = "<components xmlns=\"http://openconfig.net/yang/platform\">";
    for (int i = 0; i < components; i++)
        xml += "<component><name>0/" + std::to_string(i) +
               "/CPU0</name><state><type>SENSOR</type><oper-status>INACTIVE</oper-status>"
               "</state></component>";
    return xml + "</components>";
}

void BM_TypeAndStatusExpansion(benchmark::State &state)
{
    const int n = (int)state.range(0);
    std::string error;
    tesk_tree_t *input = ocpxml::load(request_xml(n), "bench", &error);
    if (!input) {
        state.SkipWithError(error.c_str());
        return;
    }
    tesk_node_t *components = ocpxml::document_element(input);
    size_t native_nodes = 0;
    for (auto _ : state) {
        tesk_operation_t op{};
        tesk_request_t req{};
        tesk_map_ctx_t ctx{};
        ocpmap::begin_call(ocpmap::CallSettings{}, &op, &req, &ctx);
        tesk_tree_t *out = tesk_tree_new(TESK_TREE_REQUEST);
        uint32_t rc =
            ymap_ox_oc_plat_openconfigplatform_lvla_components(&ctx, components, tesk_tree_root(out));
        tesk_tree_finalize(out);
        native_nodes = tesk_tree_node_count(out);
        tesk_tree_free(out);
        tesk_ctx_release(&ctx);
        tesk_strdup_free_all();
        if (rc != 0) {
            state.SkipWithError("the request walk failed");
            break;
        }
    }
    tesk_tree_free(input);
    state.counters["per_component"] = benchmark::Counter(
        (double)n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["native_nodes"] = (double)native_nodes;
}
BENCHMARK(BM_TypeAndStatusExpansion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
