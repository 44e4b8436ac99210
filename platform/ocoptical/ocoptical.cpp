// The sibling optical plug-in, and the call recorder that both sibling
// plug-ins share.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "siblings/siblings.h"

namespace {

// Logs each recorded call as a line of text and answers it with the result set for that function
// name. The list and the map are function-local statics, built on first use, and a reset empties
// both.
std::vector<std::string> &calls()
{
    static std::vector<std::string> c;
    return c;
}

std::unordered_map<std::string, uint32_t> &results()
{
    static std::unordered_map<std::string, uint32_t> r;
    return r;
}

} // namespace

extern "C" {

uint32_t sibling_stub_record(const char *function, tesk_map_ctx_t *ctx, tesk_node_t *node)
{
    std::string line = function ? function : "(null)";
    line += " tag=";
    line += node && node->tag ? node->tag : "(null)";
    line += " component=";
    // The length is bounded because the name may fill its array without a terminator.
    if (ctx && ctx->request)
        line.append(ctx->request->component_name,
                    strnlen(ctx->request->component_name, TESK_COMPONENT_NAME_LEN));
    else
        line += "(null)";
    calls().push_back(std::move(line));
    auto it = results().find(function ? function : "");
    // A function with no result set gets 0.
    return it == results().end() ? 0 : it->second;
}

void sibling_stub_reset(void)
{
    calls().clear();
    results().clear();
}

unsigned sibling_stub_call_count(void)
{
    return (unsigned)calls().size();
}

const char *sibling_stub_call(unsigned i)
{
    // The pointer lasts until the next record or reset, since growing the vector may move its
    // strings.
    return i < calls().size() ? calls()[i].c_str() : nullptr;
}

void sibling_stub_set_result(const char *function, uint32_t rc)
{
    if (function)
        results()[function] = rc;
}

SIBLING_OPTICAL_ENTRIES(SIBLING_RECORDED)

} // extern "C"
