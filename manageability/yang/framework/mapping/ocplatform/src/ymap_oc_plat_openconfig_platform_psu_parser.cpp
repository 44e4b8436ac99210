/*
 * Walker source of the openconfig-platform-psu augment: the entries of
 * power-supply/config and power-supply/state, their leaf wrappers and hooks.
 */
#include "ocp_augment.h"

#define OCP_PSU_WRAPPER_(model, w, man) OCP_AUG_DEFINE_WRAPPER(OCP_AUG(model, w), OCP_AUG(model, leaf_##w))
OCP_AUG_PSU_LEAVES(OCP_PSU_WRAPPER_)

OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformpsu, config)
OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformpsu, state)

#define PSU(x) OCP_AUG(openconfigplatformpsu, x)

static constexpr ocp_aug::handler k_config_tags[] = {
    {"enabled", PSU(lvla_enabled)},
};

static constexpr ocp_aug::handler k_state_tags[] = {
    {"enabled", PSU(lvlb_enabled)},
    {"capacity", PSU(lvla_capacity)},
    {"input-current", PSU(lvla_inputcurrent)},
    {"input-voltage", PSU(lvla_inputvoltage)},
    {"output-current", PSU(lvla_outputcurrent)},
    {"output-voltage", PSU(lvla_outputvoltage)},
    {"output-power", PSU(lvla_outputpower)},
};

static constexpr ocp_aug::entry_desc k_config = {
    NS_OC_PLATFORM_PSU, k_config_tags, std::size(k_config_tags),
    PSU(lvla_config_parse_augments), ocp_aug::side::config};

static constexpr ocp_aug::entry_desc k_state = {
    NS_OC_PLATFORM_PSU, k_state_tags, std::size(k_state_tags),
    PSU(lvla_state_parse_augments), ocp_aug::side::state};

OCP_AUG_DEFINE_ENTRY(PSU(augment_lvla_config), k_config)
OCP_AUG_DEFINE_ENTRY(PSU(augment_lvla_state), k_state)
