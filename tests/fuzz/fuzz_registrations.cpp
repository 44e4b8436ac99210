// Documents of any of the fifteen registrations, handed to the entry its record
// names, picked by the root element as the host picks it.
#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "fuzz_call.h"
#include "fuzz_mutator.h"
#include "ocp_entries.h"

namespace {

// Of these, only the terminal-device configuration returns a value.
const char *const kResultRegistration = "tesk_map_reg_oc_optical_varnok_terminal_device_cfg";
const char *const kRegistrations[] = {
    "tesk_map_reg_ocplatform_oper",
    "tesk_map_reg_ocplatform_cfg",
    kResultRegistration,
    "tesk_map_reg_oc_optical_pmengine",
    "tesk_map_reg_oc_optical_varnok_terminal_device_oper",
    "tesk_map_reg_oc_optical_media_eth_oper",
    "tesk_map_reg_oc_optical_otu_oper",
    "tesk_map_reg_oc_optical_odu_oper",
    "tesk_map_reg_oc_optical_ifmgr_augmentation",
    "tesk_map_reg_oc_optical_optics_augmentation",
    "tesk_map_reg_oc_optical_pmengine_augmentation",
    "tesk_map_reg_oc_optical_varnok_terminal_device_cfg_augmentation",
    "tesk_map_reg_oc_trans_ifmgr",
    "tesk_map_reg_oc_trans_optics",
    "tesk_map_reg_oc_trans_pmengine",
};

const std::vector<tesk_map_reg_t> &records()
{
    static std::vector<tesk_map_reg_t> all = [] {
        std::vector<tesk_map_reg_t> r;
        for (const char *name : kRegistrations) {
            tesk_map_reg_t reg;
            memset(&reg, 0, sizeof reg);
            void *fn = dlsym(RTLD_DEFAULT, name);
            if (!fn)
                abort();
            if (name == kResultRegistration)
                reinterpret_cast<int (*)(tesk_map_reg_t *)>(fn)(&reg);
            else
                reinterpret_cast<void (*)(tesk_map_reg_t *)>(fn)(&reg);
            r.push_back(reg);
        }
        return r;
    }();
    return all;
}

bool same(const char *field, const char *text)
{
    return text && strcmp(field, text) == 0;
}

// A reply picks by the native root, a request by the OpenConfig one.
ocpfuzz::Entry pick(const tesk_node_t *root, bool request)
{
    for (const tesk_map_reg_t &r : records()) {
        if (!request && same(r.native_root, root->tag) && same(r.native_ns, root->ns))
            return r.xo_entry;
        if (request && same(r.oc_root, root->tag) && same(r.oc_ns, root->ns))
            return r.ox_entry;
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Header bit 16 picks the direction; the output tree's kind follows it.
    bool request = size > 1 && (data[1] & 16);
    return ocpfuzz::run(data, size, nullptr, nullptr, request ? TESK_TREE_REQUEST : TESK_TREE_REPLY,
                        pick);
}
