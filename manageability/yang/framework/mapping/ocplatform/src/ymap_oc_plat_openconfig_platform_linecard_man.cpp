/*
 * Hand-written mappers of the openconfig-platform-linecard augment: the power
 * administrative state and the slot of a linecard.
 */
#include "ocp_augment.h"

#define PATH_POWER_ADMIN OCP_PATH_FRU_INFO "power-administrative-state"

static constexpr ocp_aug::code_row k_power_admin[] = {
    {"POWER_ENABLED", {1, 3, 4}, 3, NULL},
    {"POWER_DISABLED", {2}, 1, NULL},
};

OCP_API uint32_t oc_plat_to_zq_inv_power_admin_state_conv(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                                          tesk_node_t *out, ocp_slot_t *slots)
{
    (void)out;
    OCP_START(ctx);
    const char *value = ocp_node_text(node);
    if (!value)
        return ocp_aug::empty_slot(slots);
    OCP_TRC(ctx, "Power Admin state - %s", value);
    const ocp_aug::code_row *row = ocp_aug::find_row(k_power_admin, value);
    if (!row) {
        OCP_TRC(ctx, "Unknown Power admin state - %s, Returning NULL", value);
        ocp_aug::empty_slot(slots);
        return 0;
    }
    uint32_t count = ocp_aug::fill_slots(slots, *row);
    OCP_TRC(ctx, "Number of ZQ Power Admin state - %d", (int)count);
    return count;
}

static constexpr ocp_aug::expanding_desc k_power_admin_state = {
    NULL,
    oc_plat_to_zq_inv_power_admin_state_conv,
    {PATH_POWER_ADMIN, NULL, 0, OCP_EXPAND_KEY_FAILED,
     OCP_EXPAND_ADD_FAILED(OCP_PATH_ATTRIBUTES "fruinfo/power-administrative-state"), NULL,
     OCP_EXPAND_ADD_FAILED(OCP_PATH_ENTITY), OCP_EXPAND_ADD_FAILED(OCP_PATH_ENTITY_NAME)},
    true,
    NULL,
};

OCP_AUG_DEFINE_ON(OCP_AUG_MAN(linecard_config_poweradminstate), ocp_aug::expanding,
                  k_power_admin_state)
OCP_AUG_DEFINE_ON(OCP_AUG_MAN(linecard_state_poweradminstate), ocp_aug::expanding,
                  k_power_admin_state)

/* The slot is read from the node identifier: a slot-id match becomes a
 * selection of it. */
static uint32_t slot_id(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *fn)
{
    if (!ocp_is_read(ctx))
        return RC_OK;
    uint32_t rc = ocp_add_oper(ctx, out, OCP_PATH_CLASS_CODE, NULL);
    if (rc != RC_OK)
        OCP_ERR_FOR(ctx, fn, OCP_AUG_CLASS_FAILED "%d", (int)rc);
    return ocp_add_oper(ctx, out, OCP_PATH_ATTRIBUTES "node-id/node-id", NULL);
}

OCP_DEFINE_LEAF_MAPPER(OCP_AUG_MAN(linecard_state_slotid), slot_id(ctx, out, __func__))
