/*
 * Walker source of the openconfig-platform-linecard augment: the entry of the
 * component list entry, the walkers of `linecard` and its `config` and
 * `state`, their leaf wrappers and hooks. The walkers are the request side's
 * container walk over the linecard model: an unrecognised child of the
 * linecard namespace is ignored on reads and refused on edits.
 */
#include "ocp_augment.h"

#define LC(x) OCP_AUG(openconfigplatformlinecard, x)

OCP_AUG_LINECARD_LEAVES(OCP_AUG_WRAPPER_ROW_)

OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformlinecard, component)
OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformlinecard, linecard)
OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformlinecard, linecard_config)
OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformlinecard, linecard_state)

namespace {

using ocp_walk::child;
using ocp_walk::form;
using ocp_walk::rows_of;

/* The walkers: X(path, form, children) of walker lvla_<path>, with container
 * mapper cont_lvla_<path> and hook lvla_<path>_parse_augments. */
#define OCP_LINECARD_WALKERS(X)                           \
    X(linecard, form::config, k_linecard_rows)            \
    X(linecard_config, form::config, k_config_rows)       \
    X(linecard_state, form::state, k_state_rows)

#define OCP_LINECARD_WALKER_DECL_(path, shape, rows) ocp_ox_fn LC(lvla_##path);
OCP_LINECARD_WALKERS(OCP_LINECARD_WALKER_DECL_)

constexpr child k_linecard_rows[] = {
    {"config", LC(lvla_linecard_config), false},
    {"state", LC(lvla_linecard_state), true},
};
constexpr child k_config_rows[] = {
    {"power-admin-state", LC(lvla_linecard_config_poweradminstate), false},
};
constexpr child k_state_rows[] = {
    {"power-admin-state", LC(lvla_linecard_state_poweradminstate), false},
    {"slot-id", LC(lvla_linecard_state_slotid), false},
};

#define OCP_LINECARD_WALKER_(path, shape, rows)                                           \
    constexpr ocp_walk::container_desc k_##path = {                                       \
        OCP_XSTR(LC(lvla_##path)), NS_OC_PLATFORM_LINECARD, shape, true,                  \
        LC(cont_lvla_##path), rows_of(rows), LC(lvla_##path##_parse_augments)};           \
    OCP_DEFINE_WALKER(, LC(lvla_##path), ocp_walk::walk_container, k_##path)
OCP_LINECARD_WALKERS(OCP_LINECARD_WALKER_)

constexpr child k_component_tags[] = {
    {"linecard", LC(lvla_linecard), false},
};

} // namespace

OCP_AUG_DEFINE_ENTRY(LC(augment_lvla_component), NS_OC_PLATFORM_LINECARD, k_component_tags,
                     LC(lvla_component_parse_augments), config)
