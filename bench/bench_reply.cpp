// Cost per entity of the reply walk of the native operational tree, logging
// off, against libxml2 parsing the same document. Reported at the end: the
// walk's time ratio for ten times the entities (linear: about 10, at most 12)
// and the walk's time over the parse's at each size (at most 1).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

#include "bench_ratio.h"
#include "mapcall.h"
#include "xmlio.h"

extern "C" uint32_t ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory(tesk_map_ctx_t *,
                                                                        tesk_node_t *,
                                                                        tesk_node_t *);

namespace {

std::string inventory_xml(int entities)
{
    std::string xml = "<inventory xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper\">"
                      "<entities>";
    char buf[1024];
    for (int i = 0; i < entities; i++) {
        snprintf(buf, sizeof buf,
                 "<entity><name>0/%d/CPU0</name><attributes>"
                 "<inv-basic-bag><name>0/%d/CPU0</name><description>Route processor %d</description>"
                 "<serial-number>SN%08d</serial-number><composite-class-code>655375"
                 "</composite-class-code></inv-basic-bag>"
                 "<env-sensor-info-xml><value>42</value><units>3</units></env-sensor-info-xml>"
                 "<node-id><node-id>%d</node-id></node-id>"
                 "</attributes><subentities>"
                 "<subentity><name>0/%d/CPU0-PM0</name><subentity-name>PM0</subentity-name></subentity>"
                 "<subentity><name>0/%d/CPU0-PM1</name><subentity-name>PM1</subentity-name></subentity>"
                 "</subentities></entity>",
                 i, i, i, i, i, i, i);
        xml += buf;
    }
    return xml + "</entities></inventory>";
}

void report_per_entity(benchmark::State &state, int entities)
{
    state.counters["per_entity"] = benchmark::Counter(
        (double)entities,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReplyWalk(benchmark::State &state)
{
    const int n = (int)state.range(0);
    std::string error;
    tesk_tree_t *input = ocpxml::load(inventory_xml(n), "bench", &error);
    if (!input) {
        state.SkipWithError(error.c_str());
        return;
    }
    tesk_node_t *inventory = ocpxml::document_element(input);
    ocpmap::CallSettings settings; // logging off
    uint32_t rc = 0;
    for (auto _ : state) {
        // The whole call is timed: setting it up, the entry, and releasing
        // the tree it built with the framework's copies.
        tesk_operation_t op{};
        tesk_request_t req{};
        tesk_map_ctx_t ctx{};
        ocpmap::begin_call(settings, &op, &req, &ctx);
        tesk_tree_t *out = tesk_tree_new(TESK_TREE_REPLY);
        rc |= ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory(&ctx, inventory,
                                                                   tesk_tree_root(out));
        tesk_tree_free(out);
        tesk_ctx_release(&ctx);
        tesk_strdup_free_all();
    }
    tesk_tree_free(input);
    if (rc)
        state.SkipWithError("the walk failed");
    report_per_entity(state, n);
}
BENCHMARK(BM_ReplyWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Libxml2Parse(benchmark::State &state)
{
    const int n = (int)state.range(0);
    std::string xml = inventory_xml(n);
    for (auto _ : state) {
        xmlDoc *doc = xmlReadMemory(xml.data(), (int)xml.size(), "bench", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    report_per_entity(state, n);
}
BENCHMARK(BM_Libxml2Parse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return run_benchmarks_with_ratios(
        argc, argv,
        {{"reply walk, 10x entities, time ratio", "BM_ReplyWalk/10000", "BM_ReplyWalk/1000", 12},
         {"reply walk / libxml2 parse, 1000 entities", "BM_ReplyWalk/1000",
          "BM_Libxml2Parse/1000", 1},
         {"reply walk / libxml2 parse, 10000 entities", "BM_ReplyWalk/10000",
          "BM_Libxml2Parse/10000", 1}});
}
