// The loop of the request-walk benchmarks: the entry run over one parsed
// OpenConfig request per iteration, timing the whole call (setting it up, the
// walk, and releasing the native request).
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "bench_ratio.h"
#include "mapcall.h"
#include "tesk/tesk_stub.h"
#include "xmlio.h"

extern "C" uint32_t
ymap_ox_oc_plat_openconfigplatform_lvla_components(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);

// Runs the walk over `xml` (a `components` request of `components` entries)
// and reports the cost per component.
inline void bench_request_walk(benchmark::State &state, const std::string &xml, int components)
{
    std::string error;
    tesk_tree_t *input = ocpxml::load(xml, "bench", &error);
    if (!input) {
        state.SkipWithError(error.c_str());
        return;
    }
    tesk_node_t *root = ocpxml::document_element(input);
    size_t native_nodes = 0;
    for (auto _ : state) {
        tesk_operation_t op{};
        tesk_request_t req{};
        tesk_map_ctx_t ctx{};
        ocpmap::begin_call(ocpmap::CallSettings{}, &op, &req, &ctx);
        tesk_tree_t *out = tesk_tree_new(TESK_TREE_REQUEST);
        uint32_t rc = ymap_ox_oc_plat_openconfigplatform_lvla_components(&ctx, root,
                                                                         tesk_tree_root(out));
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
        (double)components,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["native_nodes"] = (double)native_nodes;
}
