// --memdb items, then an operational reply whose node memory reads them.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "fuzz_call.h"
#include "invadmin/inv_admin_mempool.h"
#include "memdb.h"
#include "mirox/mirox_stub.h"
#include "ocp_entries.h"
#include "shellutil_meminfo_bags.h"

namespace {

// Feeds the input to the in-memory database loader and, when that succeeds, runs the operational
// inventory entry on a fixed sample reply. The loader resolves format names through find_format,
// which gives null for a name outside its table. The stub is reset before and after, so items from
// one input do not carry over to the next.
const bag_format_t *find_format(const std::string &name, const void *)
{
    static const struct {
        const char *name;
        const bag_format_t *format;
    } kFormats[] = {{"node_mem_info_bag", &node_mem_info_bag},
                    {"shared_window_bag", &shared_window_bag},
                    {"node_mem_info_detail_bag", &node_mem_info_detail_bag},
                    {"shmwin_malloc_stats_bag_bag", &shmwin_malloc_stats_bag_bag},
                    {"inv_admin_mempool_data_bag", &inv_admin_mempool_data_bag}};
    for (const auto &f : kFormats)
        if (name == f.name)
            return f.format;
    return nullptr;
}

// The sample reply with node memory, loaded once.
tesk_tree_t *sample()
{
    // Built on the first call and kept for the whole process; ocpfuzz::call does not free the root
    // it is given, so later inputs reuse the same tree.
    static tesk_tree_t *tree = [] {
        std::ifstream in(OCP_EXAMPLES "/alarms-memory-reply.xml");
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        tesk_tree_t *t = ocpxml::load(text.str(), "sample", &error);
        if (!t) {
            fprintf(stderr, "%s\n", error.c_str());
            abort();
        }
        return t;
    }();
    return tree;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size), error;
    mirox_stub_reset();
    // No header byte is read here, so library presence is fixed rather than fuzzed.
    ocpmap::set_mirox_library_present(true);
    if (ocpmemdb::load(text, "fuzz", find_format, nullptr, &error)) {
        ocpmap::CallSettings s;
        ocpfuzz::call(s, ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory,
                      ocpxml::document_element(sample()), TESK_TREE_REPLY);
    }
    mirox_stub_reset();
    return 0;
}
