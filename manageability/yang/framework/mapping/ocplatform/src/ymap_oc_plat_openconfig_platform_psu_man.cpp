/*
 * Hand-written mappers of the openconfig-platform-psu augment: a power
 * supply's enablement, capacity and readings.
 */
#include "ocp_augment.h"

#define PATH_CARD_ADMIN OCP_PATH_FRU_INFO "card-administrative-state"
#define PATH_CAPACITY OCP_PATH_BASIC_BAG "power-capacity"

/* "true" and "false", tried as prefixes, and what each is logged as. */
static constexpr ocp_aug::code_row k_enabled[] = {
    {"true", 1, {1}, "Power state is enabled"},
    {"false", 3, {2, 3, 4}, "Power state is disabled"},
};

OCP_API uint32_t oc_plat_to_zq_inv_power_supply_enabled_conv(tesk_map_ctx_t *ctx,
                                                             tesk_node_t *node, tesk_node_t *out,
                                                             ocp_slot_t *slots)
{
    (void)out;
    const char *value = ocp_node_text(node);
    if (!value) {
        OCP_TRC(ctx, "No input received.");
        return ocp_empty_slot(slots);
    }
    OCP_TRC(ctx, "Power state is %s", value);
    const ocp_aug::code_row *row = ocp_find_value(k_enabled, value);
    if (!row) {
        OCP_ERR(ctx, "Input received is not expected");
        return 0;
    }
    OCP_TRC(ctx, "%s", row->trace);
    return ocp_fill_slots(slots, *row);
}

/* The configuration and state leaves word two failures apart. */
#define OCP_PSU_ENABLED_(name_failed, unknown_failed)                                      \
    {"enabled", oc_plat_to_zq_inv_power_supply_enabled_conv,                              \
     {PATH_CARD_ADMIN, NULL, 0, OCP_EXPAND_KEY_FAILED, OCP_EXPAND_ADD_FAILED(PATH_CARD_ADMIN), \
      NULL, OCP_EXPAND_ADD_FAILED(OCP_PATH_ENTITY), name_failed, unknown_failed},          \
     false}

static constexpr ocp_aug::expanding_desc k_config_enabled = OCP_PSU_ENABLED_(
    "Error in tesk_map_datatree_add_path_flagged for " OCP_PATH_ENTITY_NAME "- ",
    "Error in tesk_map_datatree_add_path_flagged for " PATH_CARD_ADMIN " (null) - ");
static constexpr ocp_aug::expanding_desc k_state_enabled =
    OCP_PSU_ENABLED_(OCP_EXPAND_ADD_FAILED(OCP_PATH_ENTITY_NAME), NULL);

OCP_DEFINE_LEAF_MAPPER_ON(OCP_AUG_MAN(powersupply_config_enabled), ocp_aug::expanding,
                          k_config_enabled)
OCP_DEFINE_LEAF_MAPPER_ON(OCP_AUG_MAN(powersupply_state_enabled), ocp_aug::expanding,
                          k_state_enabled)

/* Mapped as a match of its own leaf, or as a selection when handed another
 * node in a walk-all or a list delete; otherwise nothing is asked. The class
 * code comes after the capacity here, and its add gives the result. */
template <auto Self>
static uint32_t capacity(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, const char *fn)
{
    if (!ocp_is_read(ctx))
        return RC_OK;
    const bool own = (node->node_flags & NODE_IS_LEAF) && ocp_walk::tag_is(node, "capacity");
    if (!own && !ocp_requesting_whole(ctx))
        return RC_OK;
    uint32_t rc = ocp_add_oper(ctx, out, PATH_CAPACITY, own ? node->value : NULL);
    if (rc != RC_OK)
        OCP_ERR_FOR(ctx, fn, OCP_EXPAND_ADD_FAILED(PATH_CAPACITY) "%d", (int)rc);
    return ocp_select_class_code<Self>(ctx, out, fn, OCP_EXPAND_ADD_FAILED(OCP_PATH_CLASS_CODE));
}

OCP_DEFINE_LEAF_MAPPER_ON(OCP_AUG_MAN(powersupply_state_capacity), capacity)

/* The five readings are all the sensor's value; output power needs its units. */
#define OCP_PSU_READINGS(X)                                                                  \
    X(psu_inputcurrent, "input-current", OCP_AUG_CLASS_FAILED, false)                        \
    X(psu_inputvoltage, "input-voltage", OCP_AUG_CLASS_FAILED, false)                        \
    X(psu_outputcurrent, "output-current", OCP_ADD_RETURNED_ERROR(OCP_PATH_CLASS_CODE), false) \
    X(psu_outputvoltage, "output-voltage", OCP_AUG_CLASS_FAILED, false)                      \
    X(psu_outputpower, "output-power", OCP_AUG_CLASS_FAILED, true)

#define OCP_PSU_READING_(man, tag, class_failed, with_units)    \
    OCP_DEFINE_LEAF_MAPPER_ON(OCP_AUG_MAN(man), ocp_aug::reading, \
                              {tag, class_failed, with_units, false})
OCP_PSU_READINGS(OCP_PSU_READING_)
