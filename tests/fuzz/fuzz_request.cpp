// OpenConfig requests into native requests.
#include "fuzz_call.h"
#include "fuzz_mutator.h"
#include "ocp_entries.h"

// The second entry is null, so the header's entry-choice bit still runs the components entry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ocpfuzz::run(data, size, ymap_ox_oc_plat_openconfigplatform_lvla_components, nullptr,
                        TESK_TREE_REQUEST);
}
