/*
 * Walker source of the openconfig-platform-fan augment: the entry of
 * fan/state, its speed wrapper and its hook.
 */
#include "ocp_augment.h"

#define FAN(x) OCP_AUG(openconfigplatformfan, x)

#define OCP_FAN_WRAPPER_(model, w, man) OCP_AUG_DEFINE_WRAPPER(OCP_AUG(model, w), OCP_AUG(model, leaf_##w))
OCP_AUG_FAN_LEAVES(OCP_FAN_WRAPPER_)

OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformfan, state)

static constexpr ocp_aug::handler k_state_tags[] = {
    {"speed", FAN(lvla_speed)},
};

static constexpr ocp_aug::entry_desc k_state = {
    NS_OC_PLATFORM_FAN, k_state_tags, std::size(k_state_tags),
    FAN(lvla_state_parse_augments), ocp_aug::side::state};

OCP_AUG_DEFINE_ENTRY(FAN(augment_lvla_state), k_state)
