/*
 * Walker source of the openconfig-platform-ext augment: the entry of a
 * component's state, its entity-id wrapper and its hook.
 */
#include "ocp_augment.h"

#define EXT(x) OCP_AUG(openconfigplatformext, x)

OCP_AUG_DEFINE_WRAPPER(EXT(lvla_entityid), EXT(leaf_lvla_entityid))

OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformext, state)

static constexpr ocp_aug::handler k_state_tags[] = {
    {"entity-id", EXT(lvla_entityid)},
};

static constexpr ocp_aug::entry_desc k_state = {
    NS_OC_PLATFORM_EXT, k_state_tags, std::size(k_state_tags),
    EXT(lvla_state_parse_augments), ocp_aug::side::state};

OCP_AUG_DEFINE_ENTRY(EXT(augment_lvla_state), k_state)
