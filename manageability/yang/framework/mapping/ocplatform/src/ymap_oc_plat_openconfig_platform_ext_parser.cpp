/*
 * Walker source of the openconfig-platform-ext augment: the entry of a
 * component's state, its entity-id wrapper and its hook.
 */
#include "ocp_augment.h"

OCP_AUG_DEFINE_ONE_LEAF_STATE(openconfigplatformext, NS_OC_PLATFORM_EXT, "entity-id",
                              lvla_entityid)
