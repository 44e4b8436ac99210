/*
 * Walker source of the openconfig-platform-fan augment: the entry of
 * fan/state, its speed wrapper and its hook.
 */
#include "ocp_augment.h"

#define FAN(x) OCP_AUG(openconfigplatformfan, x)

OCP_AUG_FAN_LEAVES(OCP_AUG_WRAPPER_ROW_)

OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformfan, state)

namespace {

constexpr ocp_walk::child k_state_tags[] = {
    {"speed", FAN(lvla_speed), false},
};

constexpr ocp_aug::entry_desc k_state = {NS_OC_PLATFORM_FAN, ocp_walk::rows_of(k_state_tags),
                                         FAN(lvla_state_parse_augments), ocp_aug::side::state};

} // namespace

OCP_AUG_DEFINE_ENTRY(FAN(augment_lvla_state), k_state)
