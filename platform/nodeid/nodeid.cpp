// Node identifiers, in the layout nodeid.h documents.
#include "nodeid/nodeid.h"

extern "C" {

// Packs rack, slot and instance into the low three bytes of an identifier and takes them out
// again.
int nodeid_extract_fields(uint32_t nodeid, uint32_t *rack, uint32_t *slot, uint32_t *instance)
{
    if (!rack || !slot || !instance || (nodeid & NODEID_RESERVED_MASK))
        return NODEID_RC_INVALID;
    *rack = (nodeid >> 16) & 0xffu;
    *slot = (nodeid >> 8) & 0xffu;
    *instance = nodeid & 0xffu;
    return NODEID_RC_OK;
}

int nodeid_is_admin_vm(uint32_t nodeid)
{
    return (nodeid & NODEID_ADMIN_BIT) != 0;
}

uint32_t nodeid_make(uint32_t rack, uint32_t slot, uint32_t instance, int admin)
{
    // Rack 1, slot 2, instance 3 give 0x010203 before the admin bit; larger values keep their low
    // 8 bits.
    return (admin ? NODEID_ADMIN_BIT : 0u) | (rack & 0xffu) << 16 | (slot & 0xffu) << 8 |
           (instance & 0xffu);
}

} // extern "C"
