/*
 * Hand-written mappers of the openconfig-platform-linecard augment: the power
 * administrative state and the slot of a linecard.
 */
#include "ocp_augment.h"

// Maps a linecard's power state and slot to native inventory leaves. The configuration and state
// power leaves share one descriptor, which pairs a value-to-code table with the paths an expansion
// adds, so a change to it affects both. The slot needs no conversion and has its own short mapper.
#define PATH_POWER_ADMIN OCP_PATH_FRU_INFO "power-administrative-state"

// The number is how many codes in the braces count, so keep them in step: POWER_ENABLED stands for
// the three native states 1, 3 and 4, POWER_DISABLED for 2 alone.
static constexpr ocp_aug::code_row k_power_admin[] = {
    {"POWER_ENABLED", 3, {1, 3, 4}, NULL},
    {"POWER_DISABLED", 1, {2}, NULL},
};

OCP_DEFINE_CODE_CONVERSION(oc_plat_to_zq_inv_power_admin_state_conv, k_power_admin,
                           "Power Admin state - %s",
                           "Unknown Power admin state - %s, Returning NULL",
                           "Number of ZQ Power Admin state - %d")

static constexpr ocp_aug::expanding_desc k_power_admin_state = {
    "power-admin-state",
    oc_plat_to_zq_inv_power_admin_state_conv,
    {PATH_POWER_ADMIN, NULL, 0, OCP_EXPAND_KEY_FAILED,
     OCP_EXPAND_ADD_FAILED(OCP_PATH_ATTRIBUTES "fruinfo/power-administrative-state"), NULL,
     OCP_EXPAND_ADD_FAILED(OCP_PATH_ENTITY), OCP_EXPAND_ADD_FAILED(OCP_PATH_ENTITY_NAME), NULL},
    true,
};

OCP_DEFINE_LEAF_MAPPER_ON(OCP_AUG_MAN(linecard_config_poweradminstate), ocp_aug::expanding,
                          k_power_admin_state)
OCP_DEFINE_LEAF_MAPPER_ON(OCP_AUG_MAN(linecard_state_poweradminstate), ocp_aug::expanding,
                          k_power_admin_state)

/* The slot is read from the node identifier: a slot-id match becomes a
 * selection of it. */
template <auto Self>
static uint32_t slot_id(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, const char *fn)
{
    (void)node;
    if (!ocp_is_read(ctx))
        return RC_OK;
    // Its result is not kept: the mapper goes on to the node-id add and returns that result.
    ocp_select_class_code<Self>(ctx, out, fn, OCP_AUG_CLASS_FAILED);
    return ocp_add_oper(ctx, out, OCP_PATH_ATTRIBUTES "node-id/node-id", NULL);
}

OCP_DEFINE_LEAF_MAPPER_ON(OCP_AUG_MAN(linecard_state_slotid), slot_id)
