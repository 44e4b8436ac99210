/*
 * Walker source of the openconfig-platform-ext augment: the entry of a
 * component's state, its entity-id wrapper and its hook.
 */
#include "ocp_augment.h"

#define EXT(x) OCP_AUG(openconfigplatformext, x)

OCP_AUG_DEFINE_WRAPPER(openconfigplatformext, lvla_entityid)

OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformext, state)

namespace {

constexpr ocp_walk::child k_state_tags[] = {
    {"entity-id", EXT(lvla_entityid), false},
};

constexpr ocp_aug::entry_desc k_state = {NS_OC_PLATFORM_EXT, ocp_walk::rows_of(k_state_tags),
                                         EXT(lvla_state_parse_augments), ocp_aug::side::state};

} // namespace

OCP_AUG_DEFINE_ENTRY(EXT(augment_lvla_state), k_state)
