// Native replies, operational or configuration, into OpenConfig data.
#include "fuzz_call.h"
#include "fuzz_mutator.h"
#include "ocp_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ocpfuzz::run(data, size, ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory,
                        ymap_xo_oc_plat_varnokzemzqinvmgrcfg_lvla_inventoryconfigurations,
                        TESK_TREE_REPLY);
}
