/* Registration of the optical terminal-device trees and of the optical and
 * transceiver augmentations of components, whose walkers the sibling plug-ins
 * provide, and the terminal-device configuration tree's capability callback. */
#include "ocp_entries.h"
#include "ocoptical/ifmap.h"
#include "platform/platform.h"
#include "siblings/siblings.h"

namespace {

// Fills the registration records that tie native trees to the OpenConfig terminal-device and
// components trees. One macro list is expanded twice: first into constant rows, then into exported
// functions, each of which copies its own row into the caller's record through fill(). The
// terminal-device configuration tree stands outside the list because its function also sets a
// capability callback and returns a status. That callback decides by router type first and by
// namespace second.
struct reg_row {
    const char *display_name, *native_ns, *oc_ns, *native_root, *oc_root;
    tesk_map_entry_fn ox_entry, xo_entry;
    uint32_t is_primary;
};

/* A record text with its terminator inside the field, checked at compile time. */
template <size_t N> constexpr const char *text(const char (&s)[N])
{
    // N counts the terminator, so a text of TESK_REG_TEXT_LEN - 1 characters still passes and one
    // character more stops the build.
    static_assert(N <= TESK_REG_TEXT_LEN, "registration text longer than its field");
    return s;
}

/* The copies fill each field to its end, zero bytes after the text; every
 * text fits (see text()), so the field is always terminated. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-truncation"
void fill(tesk_map_reg_t *reg, const reg_row &row)
{
    strncpy(reg->native_ns, row.native_ns, TESK_REG_TEXT_LEN);
    strncpy(reg->oc_ns, row.oc_ns, TESK_REG_TEXT_LEN);
    strncpy(reg->display_name, row.display_name, TESK_REG_TEXT_LEN);
    strncpy(reg->native_root, row.native_root, TESK_REG_TEXT_LEN);
    strncpy(reg->oc_root, row.oc_root, TESK_REG_TEXT_LEN);
    reg->ox_entry = row.ox_entry;
    reg->xo_entry = row.xo_entry;
    // Written even though it is zero, so that no flag already in the caller's record survives.
    // capability_cb is not touched here; a function that needs one sets it itself.
    reg->reg_flags = 0;
    reg->is_primary = row.is_primary;
}
#pragma GCC diagnostic pop

} // namespace

// Gives a reg_row initialiser in field order. The xo argument is pasted after ymap_xo_oc_, so
// optical_varnokzemzqcontrollerotuoper_lvla_otu selects
// ymap_xo_oc_optical_varnokzemzqcontrollerotuoper_lvla_otu; it must be a bare name suffix.
#define TERMINAL_DEVICE(display, native_ns, native_root, xo, primary)                   \
    {text(display), text(native_ns), text(NS_OC_TERMINAL_DEVICE), text(native_root),    \
     "terminal-device",                                                                 \
     ymap_ox_oc_optical_openconfigterminaldevice_lvla_terminaldevice,                   \
     ymap_xo_oc_##xo, primary}
// For trees that extend components. is_primary is fixed at 0 because the platform's operational
// tree, in tesk_map_reg_ocplatform.cpp, registers as the primary one for components.
#define COMPONENTS(display, native_ns, native_root, xo)                                 \
    {text(display), text(native_ns), text(NS_OC_PLATFORM), text(native_root), "components", \
     ymap_ox_oc_plat_openconfigplatform_lvla_components, ymap_xo_oc_##xo, 0}

// The parentheses of TERMINAL_DEVICE or COMPONENTS keep a row together as one argument of X;
// written as bare braces, its commas would split it. A native tree may recur: the pmengine history
// has three rows, one for terminal-device and two for components with different xo entries.
#define OCP_OPTICAL_REGS(X)                                                               \
    X(tesk_map_reg_oc_optical_pmengine,                                                   \
      TERMINAL_DEVICE("OC Optical pmengine oper tree", NS_PMENGINE_OPER,                  \
                      "performance-management-history",                                   \
                      optical_varnokzemzqpmengineoper_lvla_performancemanagementhistory, 0)) \
    X(tesk_map_reg_oc_optical_varnok_terminal_device_oper,                                \
      TERMINAL_DEVICE("OC Optical varnok terminal device oper tree",                      \
                      NS_TERMINAL_DEVICE_OPER, "optical-interface",                       \
                      optical_varnokzemzqterminaldeviceoper_lvla_opticalinterface, 0))    \
    X(tesk_map_reg_oc_optical_media_eth_oper,                                             \
      TERMINAL_DEVICE("OC Optical drivers media ether oper tree", NS_MEDIA_ETH_OPER,      \
                      "ethernet-interface",                                               \
                      optical_varnokzemzqdriversmediaethoper_lvla_ethernetinterface, 0))  \
    X(tesk_map_reg_oc_optical_otu_oper,                                                   \
      TERMINAL_DEVICE("OC Optical otu oper tree", NS_OTU_OPER, "otu",                     \
                      optical_varnokzemzqcontrollerotuoper_lvla_otu, 0))                  \
    X(tesk_map_reg_oc_optical_odu_oper,                                                   \
      TERMINAL_DEVICE("OC Optical odu oper tree", NS_ODU_OPER, "odu",                     \
                      optical_varnokzemzqcontrolleroduoper_lvla_odu, 0))                  \
    X(tesk_map_reg_oc_optical_ifmgr_augmentation,                                         \
      COMPONENTS("OC Optical Config tree", NS_IFMGR_CFG, "interface-configurations",      \
                 optical_varnokzemzqifmgrcfg_lvla_interfaceconfigurations))               \
    X(tesk_map_reg_oc_optical_optics_augmentation,                                        \
      COMPONENTS("OC Optical Optics oper tree", NS_OPTICS_OPER, "optics-oper",            \
                 optical_varnokzemzqcontrolleropticsoper_lvla_opticsoper))                \
    X(tesk_map_reg_oc_optical_pmengine_augmentation,                                      \
      COMPONENTS("OC Optical pmengine oper tree", NS_PMENGINE_OPER,                       \
                 "performance-management-history",                                        \
                 optical_varnokzemzqpmengineoper_lvla_performancemanagementhistory))      \
    X(tesk_map_reg_oc_optical_varnok_terminal_device_cfg_augmentation,                    \
      COMPONENTS("OC Optical varnok terminal device cfg tree", NS_TERMINAL_DEVICE_CFG,    \
                 "optical-channels",                                                      \
                 optical_varnokzemzqterminaldevicecfg_lvla_opticalchannels))              \
    X(tesk_map_reg_oc_trans_ifmgr,                                                        \
      COMPONENTS("OC Optical Config tree", NS_IFMGR_CFG, "interface-configurations",      \
                 transceiver_varnokzemzqifmgrcfg_lvla_interfaceconfigurations))           \
    X(tesk_map_reg_oc_trans_optics,                                                       \
      COMPONENTS("OC Optical Optics oper tree", NS_OPTICS_OPER, "optics-oper",            \
                 transceiver_varnokzemzqcontrolleropticsoper_lvla_opticsoper))            \
    X(tesk_map_reg_oc_trans_pmengine,                                                     \
      COMPONENTS("OC Optical pmengine oper tree", NS_PMENGINE_OPER,                       \
                 "performance-management-history",                                        \
                 transceiver_varnokzemzqpmengineoper_lvla_performancemanagementhistory))

namespace {
// OCP_OPTICAL_REG finds the row again as k_ plus the function name, so both macros must build that
// name alike.
#define OCP_OPTICAL_ROW(fn, row) const reg_row k_##fn = row;
OCP_OPTICAL_REGS(OCP_OPTICAL_ROW)

const reg_row k_terminal_device_cfg =
    TERMINAL_DEVICE("OC Optical varnok terminal device cfg tree", NS_TERMINAL_DEVICE_CFG,
                    "logical-channels", optical_varnokzemzqterminaldevicecfg_lvla_logicalchannels,
                    1);
} // namespace

// The row argument goes unused in this pass; the data comes from the constant of the first pass,
// which must therefore stand earlier in the file.
#define OCP_OPTICAL_REG(fn, row) \
    OCP_API void fn(tesk_map_reg_t *reg) { fill(reg, k_##fn); }
OCP_OPTICAL_REGS(OCP_OPTICAL_REG)

OCP_API int tesk_map_ocoptical_disable_cabability_cb(const char *ns);

// The record is filled before the ifmap initialisation runs, so a caller that gets a failure from
// it still holds a complete record.
OCP_API int tesk_map_reg_oc_optical_varnok_terminal_device_cfg(tesk_map_reg_t *reg)
{
    fill(reg, k_terminal_device_cfg);
    reg->capability_cb = tesk_map_ocoptical_disable_cabability_cb;
    return ocoptical_ifmap_c_init(0, 0);
}

/* 1 disables the capability for the namespace: on router types 7 and 17 for
 * every namespace, elsewhere for all but the terminal-device ones. A missing
 * URI is none of those, and is not handed to the comparison. */
OCP_API int tesk_map_ocoptical_disable_cabability_cb(const char *ns)
{
    // The router type outranks the namespace: on type 7 even NS_OC_TERMINAL_DEVICE yields 1.
    // routes_to_siblings() in ymap_oc_plat_openconfig_platform_man.cpp tests the same two types,
    // so weigh a change to one set against the other.
    if (platform_get_router_type() == 7)
        return 1;
    if (platform_get_router_type() == 17)
        return 1;
    if (!ns)
        return 1;
    if (tesk_map_do_these_match(ns, NS_OC_TERMINAL_DEVICE))
        return 0;
    if (tesk_map_do_these_match(ns, NS_OC_TERMINAL_DEVICE_DEVIATIONS))
        return 0;
    return 1;
}
