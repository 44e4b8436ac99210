/*
 * Generated mappers of the openconfig-platform-ext augment: the model's
 * defaults and the entity-id mapper, which adds its native path itself.
 */
#include "ocp_augment.h"

OCP_AUG_DEFINE_DEFAULTS(openconfigplatformext)

/* The leaf's value goes on unchanged: a content match on the unique id, or a
 * selection for a leaf without one or any other node. */
OCP_DEFINE_GENERATED(OCP_AUG(openconfigplatformext, leaf_lvla_entityid),
                     ocp_aug::map_own_leaf(ctx, node, out, OCP_PATH_BASIC_BAG "unique-id",
                                           "entity-id"))
