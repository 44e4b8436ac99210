// The loop of the request-walk benchmarks: the entry run over one parsed
// OpenConfig request per iteration, timing the whole call (setting it up, the
// walk, and releasing the native request); and, to hold it against, libxml2
// parsing the native request that the walk produces, as the host prints it.
#pragma once

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

#include "bench_ratio.h"
#include "mapcall.h"
#include "tesk/tesk_stub.h"
#include "xmlio.h"

extern "C" uint32_t
ymap_ox_oc_plat_openconfigplatform_lvla_components(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);

// One walk over root into a fresh native request tree; the caller frees it.
inline tesk_tree_t *request_walk(tesk_node_t *root, uint32_t *rc)
{
    tesk_operation_t op{};
    tesk_request_t req{};
    tesk_map_ctx_t ctx{};
    ocpmap::begin_call(ocpmap::CallSettings{}, &op, &req, &ctx);
    tesk_tree_t *out = tesk_tree_new(TESK_TREE_REQUEST);
    *rc = ymap_ox_oc_plat_openconfigplatform_lvla_components(&ctx, root, tesk_tree_root(out));
    tesk_ctx_release(&ctx);
    return out;
}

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
    size_t native_nodes = 0, out_bytes = 0;
    for (auto _ : state) {
        uint32_t rc = 0;
        tesk_tree_t *out = request_walk(root, &rc);
        native_nodes = tesk_tree_node_count(out);
        out_bytes = tesk_tree_bytes(out);
        tesk_tree_free(out);
        tesk_strdup_free_all();
        if (rc != 0) {
            state.SkipWithError("the request walk failed");
            break;
        }
    }
    state.counters["per_component"] = per_item(0, components, true);
    state.counters["native_nodes"] = (double)native_nodes;
    state.counters["in_tree/comp"] = per_item((double)tesk_tree_bytes(input), components, false);
    state.counters["out_tree/comp"] = per_item((double)out_bytes, components, false);
    tesk_tree_free(input);
}

// libxml2 parsing the native request that the walk makes of `xml`.
inline void bench_native_parse(benchmark::State &state, const std::string &xml, int components)
{
    std::string error, native;
    tesk_tree_t *input = ocpxml::load(xml, "bench", &error);
    uint32_t rc = 1;
    if (input) {
        tesk_tree_t *out = request_walk(ocpxml::document_element(input), &rc);
        tesk_tree_finalize(out);
        native = ocpxml::render(out, &error);
        tesk_tree_free(out);
        tesk_strdup_free_all();
        tesk_tree_free(input);
    }
    if (rc != 0 || native.empty()) {
        state.SkipWithError("no native request");
        return;
    }
    for (auto _ : state) {
        xmlDoc *doc =
            xmlReadMemory(native.data(), (int)native.size(), "bench", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.counters["per_component"] = per_item(0, components, true);
    state.counters["xml/comp"] = per_item((double)native.size(), components, false);
}
