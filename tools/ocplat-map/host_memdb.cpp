// --memdb FILE: the system database items that node memory is read from, and
// the probe of the database client library, answered as the option says
// without looking at the machine's file system.
#include <cstdio>
#include <string>

#include "bag/bag_stub.h"
#include "host.h"
#include "invadmin/inv_admin_mempool.h"
#include "mapcall_mirox_probe.h"
#include "memdb.h"

namespace {

// Record formats an item may be written in: the plug-in's own, and the admin
// memory pool's of the platform.
constexpr const char *kPluginFormats[] = {"node_mem_info_bag", "shared_window_bag",
                                          "node_mem_info_detail_bag",
                                          "shmwin_malloc_stats_bag_bag"};

const bag_format_t *find_format(const std::string &name, const void *arg)
{
    const auto &plugin = *static_cast<const host::Plugin *>(arg);
    if (name == "inv_admin_mempool_data_bag")
        return &inv_admin_mempool_data_bag;
    for (const char *known : kPluginFormats)
        if (name == known)
            return static_cast<const bag_format_t *>(plugin.lookup(known));
    return nullptr;
}

} // namespace

namespace host {

bool use_memdb(const Options &opt, const Plugin &plugin)
{
    ocpmap::set_mirox_library_present(!opt.memdb.empty());
    std::string error;
    if (opt.memdb.empty() || ocpmemdb::load_file(opt.memdb, find_format, &plugin, &error))
        return true;
    fprintf(stderr, "%s\n", error.c_str());
    return false;
}

} // namespace host
