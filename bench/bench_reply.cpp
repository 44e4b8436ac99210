// Cost per entity of the reply walk of the native operational tree, logging
// off, against libxml2 parsing the same document. Reported at the end: the
// walk's time ratio for ten times the entities (linear: about 10, at most 12)
// and the walk's time over the parse's at each size (at most 1).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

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

// Keeps the time of each run (the mean of repetitions) and prints the two ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            std::string name = run.benchmark_name();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "mean")
                    continue;
                name.resize(name.size() - strlen("_mean"));
            }
            times_[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double walk1 = times_["BM_ReplyWalk/1000"], walk10 = times_["BM_ReplyWalk/10000"];
        if (walk1 > 0 && walk10 > 0)
            printf("reply walk, 10x entities: time ratio %.2f (at most 12)\n", walk10 / walk1);
        for (const char *n : {"1000", "10000"}) {
            double walk = times_[std::string("BM_ReplyWalk/") + n];
            double parse = times_[std::string("BM_Libxml2Parse/") + n];
            if (walk > 0 && parse > 0)
                printf("reply walk / libxml2 parse, %s entities: %.2f (at most 1)\n", n,
                       walk / parse);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
