/*
 * Generated mappers of the openconfig-platform-ext augment: the model's
 * defaults and the entity-id mapper, which adds its native path itself.
 */
#include "ocp_augment.h"

OCP_AUG_DEFINE_DEFAULTS(openconfigplatformext)

/* The value goes on unchanged: a content match on the unique id, or a
 * selection for a node without one. */
static uint32_t entity_id(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    if (!ocp_is_read(ctx))
        return RC_OK;
    return ocp_add_oper(ctx, out, OCP_PATH_BASIC_BAG "unique-id", node->value);
}

OCP_DEFINE_LEAF_MAPPER(OCP_AUG_GEN(openconfigplatformext, leaf_lvla_entityid),
                       entity_id(ctx, node, out))
OCP_WEAK_ALIAS(OCP_AUG_GEN(openconfigplatformext, leaf_lvla_entityid),
               OCP_AUG(openconfigplatformext, leaf_lvla_entityid))
