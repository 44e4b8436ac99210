// Reading the framework journal of a run: the native adds it made, in order.
#pragma once

#include <string>
#include <vector>

#include "support.h"

namespace ocptest {

// The text of "key=" in a journal line ("" when absent).
std::string journal_field(const std::string &line, const std::string &key);

// The paths a run added to its native tree, in order and shortened below the
// entity: "+" for a new list entry, "name=X" for an entity's key,
// "inv-basic-bag/serial-number=abc" for a value, the path alone for a selection.
std::vector<std::string> native_adds(const Run &run);

// Options of a run at `op` whose framework calls are journaled.
Options journaled(uint32_t op = OP_READ_OPER);

// An element of namespace `ns` holding `value`; NULL: an empty element.
std::string element(const std::string &ns, const char *tag, const char *value = nullptr);

// What the native value conversion under test last wrote: the count it
// returned and its slots, each prefilled with 255 'x' so that an untouched
// slot shows.
typedef char ConversionSlot[256];
struct Conversion {
    ConversionSlot slots[16];
    uint32_t count;
};
extern Conversion g_conversion;
void prefill_conversion();

// An entry that hands its node to the conversion Conv with g_conversion's slots.
template <uint32_t (*Conv)(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *, ConversionSlot *)>
uint32_t run_conversion(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    prefill_conversion();
    g_conversion.count = Conv(ctx, node, out, g_conversion.slots);
    return 0;
}

} // namespace ocptest
