/*
 * Turns journal lines into short texts that tests can compare, and holds the slots that a
 * conversion under test writes to. journal_field cuts one key's value out of a line, and
 * native_adds builds on it to list a run's adds in order. The list stays empty unless the run was
 * journaled, which the options from journaled arrange.
 */
#include "support_journal.h"

#include <cstring>

namespace ocptest {

std::string journal_field(const std::string &line, const std::string &key)
{
    // The leading blank keeps a key from matching the end of a longer one; a value ends at the
    // next blank or with the line.
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return "";
    at += key.size() + 2;
    return line.substr(at, line.find(' ', at) - at);
}

std::vector<std::string> native_adds(const Run &run)
{
    static const char kAdd[] = "tesk_map_datatree_add_path_flagged ";
    std::vector<std::string> out;
    for (const std::string &line : run.journal) {
        if (line.compare(0, strlen(kAdd), kAdd) != 0)
            continue;
        if (journal_field(line, "new_list_instance") == "1") {
            out.push_back("+");
            continue;
        }
        std::string path = journal_field(line, "path");
        // The longer prefix comes first, since the shorter one matches those paths too.
        for (const char *prefix : {"/inventory/entities/entity/attributes/",
                                   "/inventory/entities/entity/"})
            if (path.compare(0, strlen(prefix), prefix) == 0) {
                path = path.substr(strlen(prefix));
                break;
            }
        std::string value = journal_field(line, "value");
        out.push_back(value == "(sel)" ? path : path + "=" + value);
    }
    return out;
}

Options journaled(uint32_t op)
{
    Options o;
    o.op = op;
    o.journal = true;
    return o;
}

std::string element(const std::string &ns, const char *tag, const char *value)
{
    std::string open = std::string("<") + tag + " xmlns=\"" + ns + "\"";
    return value ? open + ">" + value + "</" + tag + ">" : open + "/>";
}

Conversion g_conversion;

void prefill_conversion()
{
    memset(g_conversion.slots, 'x', sizeof g_conversion.slots);
    for (ConversionSlot &s : g_conversion.slots)
        s[sizeof s - 1] = 0;
    g_conversion.count = 0;
}

} // namespace ocptest
