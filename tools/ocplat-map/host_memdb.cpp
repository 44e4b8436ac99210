// --memdb FILE: the system database items that node memory is read from, and
// the probe of the database client library, answered as the option says
// without looking at the machine's file system.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "bag/bag_stub.h"
#include "host.h"
#include "invadmin/inv_admin_mempool.h"
#include "mapcall_mirox_probe.h"
#include "mirox/mirox_stub.h"
#include "xmlio.h"

namespace {

// Record formats an item may be written in: the plug-in's own, and the admin
// memory pool's of the platform.
constexpr const char *kPluginFormats[] = {"node_mem_info_bag", "shared_window_bag",
                                          "node_mem_info_detail_bag",
                                          "shmwin_malloc_stats_bag_bag"};

const bag_format_t *find_format(const std::string &name, const host::Plugin &plugin)
{
    if (name == "inv_admin_mempool_data_bag")
        return &inv_admin_mempool_data_bag;
    for (const char *known : kPluginFormats)
        if (name == known)
            return static_cast<const bag_format_t *>(plugin.lookup(known));
    return nullptr;
}

bool put_item(const std::string &path, const bag_format_t *format, const std::string &fields,
              std::string *error)
{
    void *data = nullptr;
    uint32_t length = 0;
    char why[256] = "";
    if (bag_encode_text(format, fields.c_str(), &data, &length, why, sizeof why) != 0) {
        *error = why;
        return false;
    }
    uint32_t rc = mirox_stub_put(path.c_str(), data, length);
    free(data);
    if (rc)
        *error = "the system database refused the item";
    return rc == 0;
}

// One item a line: "PATH FORMAT [Field=value ...]"; blank lines and lines
// starting with '#' are skipped.
bool load_memdb(const std::string &file, const host::Plugin &plugin, std::string *error)
{
    std::string label = ocpxml::input_label(file), text;
    if (!ocpxml::read_input(file, &text, error))
        return false;
    std::istringstream lines(text);
    std::string line;
    std::map<std::string, int> seen;
    for (int n = 1; std::getline(lines, line); n++) {
        std::istringstream words(line);
        std::string path, format_name, fields, why;
        if (!(words >> path) || path[0] == '#')
            continue;
        std::getline(words >> format_name, fields);
        const bag_format_t *format = find_format(format_name, plugin);
        if (path[0] != '/')
            why = "item path '" + path + "' is not absolute";
        else if (format_name.empty())
            why = "no record format after " + path;
        else if (!format)
            why = "unknown record format '" + format_name + "'";
        else if (seen.count(path))
            why = "item " + path + " already given at line " + std::to_string(seen[path]);
        else if (put_item(path, format, fields, &why))
            seen[path] = n;
        if (!why.empty()) {
            *error = label + ":" + std::to_string(n) + ": " + why;
            return false;
        }
    }
    return true;
}

} // namespace

namespace host {

bool use_memdb(const Options &opt, const Plugin &plugin)
{
    ocpmap::set_mirox_library_present(!opt.memdb.empty());
    std::string error;
    if (opt.memdb.empty() || load_memdb(opt.memdb, plugin, &error))
        return true;
    fprintf(stderr, "%s\n", error.c_str());
    return false;
}

} // namespace host
