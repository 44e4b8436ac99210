// Cost per entity of the stand-in framework's tree building: a reply keyed
// by entity name, and a request that starts a new entry per entity. The cost
// per entity should not grow with the number of entities: reported at the end
// are the time ratios for ten times the entities; beside the times, the bytes
// of the tree per entity.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_ratio.h"
#include "tesk/tesk_stub.h"

namespace {

const char *const kNs = "http://openconfig.net/yang/platform";

// Nine leaves spread over `state`, `state/temperature` and `config`, so adding them makes the walk
// down from the root revisit containers an earlier leaf already needed.
const char *const kReplyLeaves[] = {
    "/components/component/state/description",
    "/components/component/state/serial-no",
    "/components/component/state/part-no",
    "/components/component/state/mfg-name",
    "/components/component/state/hardware-version",
    "/components/component/state/type",
    "/components/component/state/oper-status",
    "/components/component/state/temperature/instant",
    "/components/component/config/name",
};

// Called after the timed loop. `tree_bytes` is the size from the last iteration, which stands for
// all of them because each builds the same tree.
void report_per_entity(benchmark::State &state, int entities, size_t tree_bytes)
{
    // The total of 0 is unused for a rate: the library divides the time by entities times
    // iterations, so 1000 entities in 2 ms show as 2 us.
    state.counters["per_entity"] = per_item(0, entities, true);
    state.counters["tree/entity"] = per_item((double)tree_bytes, entities, false);
}

void BM_ReplyByKey(benchmark::State &state)
{
    const int n = (int)state.range(0);
    // Built ahead of the loop to keep string formatting out of the timing. The keys are all
    // different, so within one tree no search can hit an earlier component's entry.
    std::vector<std::string> names;
    for (int i = 0; i < n; i++)
        names.push_back("0/" + std::to_string(i) + "/CPU0");
    tesk_operation_t op{};
    op.op_code = OP_READ_OPER;
    tesk_request_t req{};
    req.operation = &op;
    tesk_map_ctx_t ctx;
    // `ctx` is declared without an initializer, so this must come before its first use. One
    // context then serves all iterations, and its setup and release stay untimed.
    tesk_ctx_init(&ctx, &req);
    size_t bytes = 0;
    for (auto _ : state) {
        tesk_tree_t *out = tesk_tree_new(TESK_TREE_REPLY);
        tesk_node_t *root = tesk_tree_root(out);
        for (const std::string &name : names) {
            // Must precede the adds below: their paths carry no key, so the component's entry has
            // to be there first.
            tesk_map_search_or_add_list(&ctx, root, &req.list_instance_store,
                                        "/components/component", name.c_str(), "name", kNs);
            tesk_map_datatree_add_path_flagged(&ctx, root, "/components/component/name", kNs,
                                               name.c_str(), nullptr, nullptr, 0, 0);
            for (const char *path : kReplyLeaves)
                tesk_map_datatree_add_path_flagged(&ctx, root, path, kNs, "value", nullptr,
                                                   nullptr, 0, 0);
        }
        tesk_tree_finalize(out);
        // Has to be read before the tree is freed.
        bytes = tesk_tree_bytes(out);
        tesk_tree_free(out);
    }
    tesk_ctx_release(&ctx);
    report_per_entity(state, n, bytes);
}
// The registered names, such as BM_ReplyByKey/1000, must match the strings in `main`, since a
// ratio whose name has no times is silently left out.
BENCH(BM_ReplyByKey)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_RequestNewEntries(benchmark::State &state)
{
    const int n = (int)state.range(0);
    const char *ns = "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper";
    tesk_map_ctx_t ctx;
    tesk_request_t req{};
    tesk_ctx_init(&ctx, &req);
    size_t bytes = 0;
    for (auto _ : state) {
        tesk_tree_t *out = tesk_tree_new(TESK_TREE_REQUEST);
        tesk_node_t *root = tesk_tree_root(out);
        for (int i = 0; i < n; i++) {
            // The 1 is what asks for a new entry. Every entity is named "X", so the name could not
            // tell them apart.
            tesk_map_datatree_add_path_flagged(&ctx, root, "/inventory/entities/entity", ns,
                                               nullptr, nullptr, nullptr, 1, 0);
            tesk_map_datatree_add_path_flagged(&ctx, root, "/inventory/entities/entity/name", ns,
                                               "X", nullptr, nullptr, 0, 0);
            // With the entry and its name this makes ten add calls per entity, 10,000 for 1000
            // entities.
            for (int j = 0; j < 8; j++)
                tesk_map_datatree_add_path_flagged(
                    &ctx, root, "/inventory/entities/entity/attributes/inv-basic-bag/composite-class-code",
                    ns, "", nullptr, nullptr, 0, 0);
        }
        tesk_tree_finalize(out);
        bytes = tesk_tree_bytes(out);
        tesk_tree_free(out);
    }
    tesk_ctx_release(&ctx);
    report_per_entity(state, n, bytes);
}
BENCH(BM_RequestNewEntries)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace

int main(int argc, char **argv)
{
    // Two tenfold steps per benchmark, so growth that appears only in large trees shows in the
    // second. From 2 ms to 21 ms is 10.5, within the limit of 11; a higher ratio is only printed
    // and leaves the exit status at 0.
    return run_benchmarks_with_ratios(
        argc, argv,
        {{"reply by key, 10x entities from 1000, time ratio", "BM_ReplyByKey/10000",
          "BM_ReplyByKey/1000", kTenfoldLimit},
         {"reply by key, 10x entities from 10000, time ratio", "BM_ReplyByKey/100000",
          "BM_ReplyByKey/10000", kTenfoldLimit},
         {"request new entries, 10x entities from 1000, time ratio",
          "BM_RequestNewEntries/10000", "BM_RequestNewEntries/1000", kTenfoldLimit},
         {"request new entries, 10x entities from 10000, time ratio",
          "BM_RequestNewEntries/100000", "BM_RequestNewEntries/10000", kTenfoldLimit}});
}
