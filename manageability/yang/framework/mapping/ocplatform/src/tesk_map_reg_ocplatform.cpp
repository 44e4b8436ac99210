/* Registration of the platform's operational and configuration trees. */
#include "ocp_entries.h"

// Generates the two functions that register the native inventory trees, operational and
// configuration, against the OpenConfig components tree. Each list row supplies what differs:
// function name, display name, native namespace and root, xo entry and primary mark. The macro
// below supplies what both share, including the one ox entry that serves requests for either tree.
// Only the operational row is marked primary.
#define OCP_PLATFORM_REGS(X)                                                               \
    X(tesk_map_reg_ocplatform_oper, "OC Platform oper tree", NS_INVMGR_OPER, "inventory",  \
      ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory, 1)                             \
    X(tesk_map_reg_ocplatform_cfg, "OC Platform cfg tree", NS_INVMGR_CFG,                  \
      "inventory-configurations",                                                          \
      ymap_xo_oc_plat_varnokzemzqinvmgrcfg_lvla_inventoryconfigurations, 0)

// No parameter may be named like a record field, because the preprocessor would replace the field
// too: a parameter called is_primary would turn the last assignment into reg->1 = 1. __func__ is
// the generated function's own name, so each copy is made on behalf of the right registration.
#define OCP_PLATFORM_REG(fn, display, native, root, xo, primary)                        \
    OCP_API void fn(tesk_map_reg_t *reg)                                                   \
    {                                                                                      \
        tesk_strncpy_s(__func__, reg->native_ns, TESK_REG_TEXT_LEN, native,                \
                       TESK_REG_TEXT_LEN);                                                 \
        tesk_strncpy_s(__func__, reg->oc_ns, TESK_REG_TEXT_LEN, NS_OC_PLATFORM,            \
                       TESK_REG_TEXT_LEN);                                                 \
        tesk_strncpy_s(__func__, reg->display_name, TESK_REG_TEXT_LEN, display,            \
                       TESK_REG_TEXT_LEN);                                                 \
        tesk_strncpy_s(__func__, reg->native_root, TESK_REG_TEXT_LEN, root,                \
                       TESK_REG_TEXT_LEN);                                                 \
        tesk_strncpy_s(__func__, reg->oc_root, TESK_REG_TEXT_LEN, "components",            \
                       TESK_REG_TEXT_LEN);                                                 \
        reg->ox_entry = ymap_ox_oc_plat_openconfigplatform_lvla_components;                \
        reg->xo_entry = xo;                                                                \
        reg->reg_flags = 0;                                                                \
        reg->is_primary = primary;                                                         \
    }

OCP_PLATFORM_REGS(OCP_PLATFORM_REG)
