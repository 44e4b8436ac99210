// Cost per entity of the reply walk of the native operational tree, logging
// off, against libxml2 parsing the same document. The entities cycle through
// the ten shapes of examples/full-inventory-reply.xml (a line card, a filler,
// a power supply and its sensors, a fan tray and its speed sensor, a
// temperature sensor), the temperature sensor also with the six threshold
// levels of examples/alarms-memory-reply.xml, so that conversions, sensor
// readings and the alarm mappers run. Reported at the end: the walk's time
// ratio for ten times the entities and the walk's time over the parse's at
// each size; beside the times, the bytes of the input and output trees.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "mapcall.h"
#include "xmlio.h"

extern "C" uint32_t ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory(tesk_map_ctx_t *,
                                                                        tesk_node_t *,
                                                                        tesk_node_t *);

namespace {

std::string read_example(const char *name)
{
    std::string path = std::string(OCP_EXAMPLES_DIR "/") + name;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        fprintf(stderr, "%s: cannot read\n", path.c_str());
        exit(1);
    }
    return text.str();
}

// The text from the first `open` to the end of the next `close`.
std::string element(const std::string &text, size_t from, const char *open, const char *close,
                    size_t *end = nullptr)
{
    size_t a = text.find(open, from);
    size_t b = a == std::string::npos ? a : text.find(close, a);
    if (b == std::string::npos)
        return "";
    b += strlen(close);
    if (end)
        *end = b;
    return text.substr(a, b - a);
}

// Layout between elements dropped: the document libxml2 parses is as small
// as the tree the walk reads.
std::string compact(const std::string &xml)
{
    std::string out;
    size_t i = 0;
    while (i < xml.size()) {
        size_t lt = xml.find('<', i);
        std::string text = xml.substr(i, lt - i);
        if (text.find_first_not_of(" \t\r\n") != std::string::npos)
            out += text;
        if (lt == std::string::npos)
            break;
        size_t gt = xml.find('>', lt);
        out.append(xml, lt, gt - lt + 1);
        i = gt + 1;
    }
    return out;
}

// The ten entity shapes, the temperature sensor's with thresholds.
std::vector<std::string> entity_shapes()
{
    std::string inventory = read_example("full-inventory-reply.xml");
    std::string thresholds =
        compact(element(read_example("alarms-memory-reply.xml"), 0, "<threshold>", "</threshold>"));
    std::vector<std::string> shapes;
    size_t at = 0;
    for (std::string e; !(e = element(inventory, at, "<entity>", "</entity>", &at)).empty();) {
        e = compact(e);
        if (e.find("<composite-class-code>720898<") != std::string::npos) {
            size_t end = e.rfind("</attributes>");
            e.insert(end, thresholds);
        }
        shapes.push_back(e);
    }
    if (shapes.size() != 10 || thresholds.empty()) {
        fprintf(stderr, "the samples do not hold the expected entity shapes\n");
        exit(1);
    }
    return shapes;
}

// Entity i is shape i % 10, its names in rack i / 10 instead of rack 0.
std::string inventory_xml(int entities)
{
    static const std::vector<std::string> shapes = entity_shapes();
    std::string xml = "<inventory xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper\">"
                      "<entities>";
    for (int i = 0; i < entities; i++) {
        const std::string &shape = shapes[i % shapes.size()];
        std::string rack = ">" + std::to_string(i / shapes.size()) + "/";
        for (size_t at = 0;;) {
            size_t next = shape.find(">0/", at);
            xml.append(shape, at, next - at);
            if (next == std::string::npos)
                break;
            xml += rack;
            at = next + 3;
        }
    }
    return xml + "</entities></inventory>";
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
    size_t out_bytes = 0;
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
        out_bytes = tesk_tree_bytes(out);
        tesk_tree_free(out);
        tesk_ctx_release(&ctx);
        tesk_strdup_free_all();
    }
    state.counters["per_entity"] = per_item(0, n, true);
    state.counters["in_tree/entity"] = per_item((double)tesk_tree_bytes(input), n, false);
    state.counters["out_tree/entity"] = per_item((double)out_bytes, n, false);
    tesk_tree_free(input);
    if (rc)
        state.SkipWithError("the walk failed");
}
BENCH(BM_ReplyWalk)->Arg(1000)->Arg(10000);

void BM_Libxml2Parse(benchmark::State &state)
{
    const int n = (int)state.range(0);
    std::string xml = inventory_xml(n);
    for (auto _ : state) {
        xmlDoc *doc = xmlReadMemory(xml.data(), (int)xml.size(), "bench", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.counters["per_entity"] = per_item(0, n, true);
    state.counters["xml/entity"] = per_item((double)xml.size(), n, false);
}
BENCH(BM_Libxml2Parse)->Arg(1000)->Arg(10000);

} // namespace

int main(int argc, char **argv)
{
    return run_benchmarks_with_ratios(
        argc, argv,
        {{"reply walk, 10x entities, time ratio", "BM_ReplyWalk/10000", "BM_ReplyWalk/1000",
          kTenfoldLimit},
         {"reply walk / libxml2 parse, 1000 entities", "BM_ReplyWalk/1000",
          "BM_Libxml2Parse/1000", 0.6},
         {"reply walk / libxml2 parse, 10000 entities", "BM_ReplyWalk/10000",
          "BM_Libxml2Parse/10000", 0.6}});
}
