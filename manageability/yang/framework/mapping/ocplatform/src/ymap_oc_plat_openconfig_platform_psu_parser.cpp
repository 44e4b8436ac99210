/*
 * Walker source of the openconfig-platform-psu augment: the entries of
 * power-supply/config and power-supply/state, their leaf wrappers and hooks.
 */
#include "ocp_augment.h"

#define PSU(x) OCP_AUG(openconfigplatformpsu, x)

// The generated mappers expand this same leaf list into forwarders, so a leaf added there gains
// both pieces, but it still needs a row in a tag table below.
OCP_AUG_PSU_LEAVES(OCP_AUG_WRAPPER_ROW_)

OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformpsu, config)
OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformpsu, state)

namespace {

constexpr ocp_walk::child k_config_tags[] = {
    {"enabled", PSU(lvla_enabled), false},
};

// Here "enabled" goes to lvlb_enabled, not the lvla_enabled of the config table, which keeps the
// two sides' wrappers apart.
constexpr ocp_walk::child k_state_tags[] = {
    {"enabled", PSU(lvlb_enabled), false},
    {"capacity", PSU(lvla_capacity), false},
    {"input-current", PSU(lvla_inputcurrent), false},
    {"input-voltage", PSU(lvla_inputvoltage), false},
    {"output-current", PSU(lvla_outputcurrent), false},
    {"output-voltage", PSU(lvla_outputvoltage), false},
    {"output-power", PSU(lvla_outputpower), false},
};

} // namespace

// Each entry takes its own side's table and hook; with the tables swapped, config would recognise
// the readings.
OCP_AUG_DEFINE_ENTRY(PSU(augment_lvla_config), NS_OC_PLATFORM_PSU, k_config_tags,
                     PSU(lvla_config_parse_augments), config)
OCP_AUG_DEFINE_ENTRY(PSU(augment_lvla_state), NS_OC_PLATFORM_PSU, k_state_tags,
                     PSU(lvla_state_parse_augments), state)
