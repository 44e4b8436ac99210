/*
 * Walker of the openconfig-platform request tree.
 *
 * The tree is walked depth first by one walker per container and list. The
 * walkers share the two algorithms of ocp_request_walker.h; each walker here is
 * a small description of its node: its name, its mapper, the table of children
 * it recognises, its augment hook and its form. Leaves go to the leaf wrappers,
 * which call the leaf mappers and record what kind of leaf the request holds.
 */
#include "ocp_augment.h"
#include "ocp_request_leaf.h"
#include "ocp_request_walk.h"

namespace {

using namespace ocp_walk;

/* ==== the walkers ========================================================================== */

#define WALKER_DECL_(p) ocp_ox_fn OCP_OX(lvla_##p);
OCP_OX_COMPONENT_CONTAINERS(WALKER_DECL_)
OCP_OX_LISTS(WALKER_DECL_)

/* Leaf wrappers: call the leaf mapper, then record what the request holds. */
constexpr bool IS_KEY_key = true;
constexpr bool IS_KEY_leaf = false;

#define LEAF_WRAPPER_(w, kind) \
    OCP_DEFINE_LEAF_WRAPPER(static, OCP_OX(w), OCP_OX(leaf_##w), IS_KEY_##kind)
OCP_OX_LEAVES(LEAF_WRAPPER_)

#define ROW(tag, handler) {tag, &OCP_OX(handler), false}
#define STATE_ROW(handler) {"state", &OCP_OX(handler), true}

#define CONTAINER_(p, shape, skip, children)                                              \
    const container_desc desc_##p = {OCP_XSTR(OCP_OX(lvla_##p)), NS_OC_PLATFORM, shape,   \
                                     skip, &OCP_OX(cont_lvla_##p), children,              \
                                     &OCP_OX(lvla_##p##_parse_augments)};
#define LIST_(p, path, key, children)                                                     \
    const list_desc desc_##p = {OCP_XSTR(OCP_OX(lvla_##p)), NS_OC_PLATFORM, path,         \
                                &OCP_OX(list_lvla_##p), &OCP_OX(key), children,           \
                                &OCP_OX(lvla_##p##_parse_augments)};

/* ---- components and the component entry ---- */
const child components_rows[] = {ROW("component", lvla_components_component)};

#define KIND_ROW_(A, K, tag) ROW(tag, lvla_components_component_##K),
const child component_rows[] = {
    ROW("config", lvla_components_component_config),
    STATE_ROW(lvla_components_component_state),
    ROW("properties", lvla_components_component_properties),
    ROW("subcomponents", lvla_components_component_subcomponents),
    OCP_OX_KINDS(KIND_ROW_, _)
};

/* ---- component config and state ---- */
const child component_config_rows[] = {ROW("name", lvla_components_config_name)};
const child component_state_rows[] = {
    ROW("name", lvla_components_state_name),
    ROW("type", lvla_components_state_type),
    ROW("id", lvla_components_state_id),
    ROW("description", lvla_components_state_description),
    ROW("mfg-name", lvla_components_state_mfgname),
    ROW("hardware-version", lvla_components_state_hardwareversion),
    ROW("firmware-version", lvla_components_state_firmwareversion),
    ROW("software-version", lvla_components_state_softwareversion),
    ROW("serial-no", lvla_components_state_serialno),
    ROW("part-no", lvla_components_state_partno),
    ROW("removable", lvla_components_state_removable),
    ROW("oper-status", lvla_components_state_operstatus),
    ROW("temperature", lvla_components_state_temperature),
    ROW("memory", lvla_components_state_memory),
    ROW("used-power", lvla_components_state_usedpower),
    ROW("allocated-power", lvla_components_state_allocatedpower),
};
const child temperature_rows[] = {
    ROW("instant", lvla_components_temperature_instant),
    ROW("avg", lvla_components_temperature_avg),
    ROW("min", lvla_components_temperature_min),
    ROW("max", lvla_components_temperature_max),
    ROW("interval", lvla_components_temperature_interval),
    ROW("alarm-status", lvla_components_temperature_alarmstatus),
    ROW("alarm-threshold", lvla_components_temperature_alarmthreshold),
    ROW("alarm-severity", lvla_components_temperature_alarmseverity),
};
const child memory_rows[] = {
    ROW("available", lvla_components_memory_available),
    ROW("utilized", lvla_components_memory_utilized),
};

/* ---- properties ---- */
const child properties_rows[] = {ROW("property", lvla_components_properties_property)};
const child property_rows[] = {
    ROW("config", lvla_components_property_config),
    STATE_ROW(lvla_components_property_state),
};
const child property_config_rows[] = {
    ROW("name", lvlb_components_config_name),
    ROW("value", lvla_components_config_value),
};
const child property_state_rows[] = {
    ROW("name", lvlb_components_state_name),
    ROW("value", lvla_components_state_value),
    ROW("configurable", lvla_components_state_configurable),
};

/* ---- subcomponents ---- */
const child subcomponents_rows[] = {
    ROW("subcomponent", lvla_components_subcomponents_subcomponent),
};
const child subcomponent_rows[] = {
    ROW("config", lvla_components_subcomponent_config),
    STATE_ROW(lvla_components_subcomponent_state),
};
const child subcomponent_config_rows[] = {ROW("name", lvlc_components_config_name)};
const child subcomponent_state_rows[] = {ROW("name", lvlc_components_state_name)};

CONTAINER_(components, form::config, false, rows_of(components_rows))
LIST_(components_component, "/components/component", lvla_components_component_name,
      rows_of(component_rows))
CONTAINER_(components_component_config, form::config, false, rows_of(component_config_rows))
CONTAINER_(components_component_state, form::state, false, rows_of(component_state_rows))
CONTAINER_(components_state_temperature, form::state, true, rows_of(temperature_rows))
CONTAINER_(components_state_memory, form::state, true, rows_of(memory_rows))
CONTAINER_(components_component_properties, form::config, false, rows_of(properties_rows))
LIST_(components_properties_property, "/components/component/properties/property",
      lvla_components_property_name, rows_of(property_rows))
CONTAINER_(components_property_config, form::config, false, rows_of(property_config_rows))
CONTAINER_(components_property_state, form::state, false, rows_of(property_state_rows))
CONTAINER_(components_component_subcomponents, form::config, false,
           rows_of(subcomponents_rows))
LIST_(components_subcomponents_subcomponent, "/components/component/subcomponents/subcomponent",
      lvla_components_subcomponent_name, rows_of(subcomponent_rows))
CONTAINER_(components_subcomponent_config, form::config, false,
           rows_of(subcomponent_config_rows))
CONTAINER_(components_subcomponent_state, form::state, false,
           rows_of(subcomponent_state_rows))

/* ---- per-kind containers: the kind's container with its config and state, no
 * native counterpart of their own ---- */
#define KIND_DESCS_(A, K, tag)                                                            \
    const child K##_rows[] = {ROW("config", lvla_components_##K##_config),                \
                              STATE_ROW(lvla_components_##K##_state)};                    \
    CONTAINER_(components_component_##K, form::config, true, rows_of(K##_rows))          \
    CONTAINER_(components_##K##_config, form::config, true, NO_ROWS)                      \
    CONTAINER_(components_##K##_state, form::state, true, NO_ROWS)
OCP_OX_KINDS(KIND_DESCS_, _)

#define CONTAINER_WALKER_(p) OCP_DEFINE_WALKER(, OCP_OX(lvla_##p), walk_container, desc_##p)
#define LIST_WALKER_(p) OCP_DEFINE_WALKER(, OCP_OX(lvla_##p), walk_list, desc_##p)
OCP_OX_COMPONENT_CONTAINERS(CONTAINER_WALKER_)
OCP_OX_LISTS(LIST_WALKER_)

} // namespace

/* ==== the entry and the default augment hooks ================================================ */

OCP_DEFINE_WALKER(OCP_API, OCP_OX(lvla_components), walk_container, desc_components)

/* A default augment hook refuses an augment node that adds data. */
#define DEFAULT_HOOK_(p) OCP_DEFINE_DEFAULT_HOOK(OCP_OX(lvla_##p##_parse_augments))
OCP_OX_HOOKS(DEFAULT_HOOK_)

/* ==== interface hardware-port augment entry ================================================ */

/* The hardware-port leaf of an interface's state has no native counterpart:
 * the entry walks it as an augment entry of the state side, and its mapper
 * answers that it is unmapped. */
namespace {

constexpr child k_hardware_port_tags[] = {ROW("hardware-port", lvla_hardwareport)};

} // namespace

OCP_AUG_DEFINE_ENTRY(OCP_OX(augment_lvla_state), NS_OC_PLATFORM, k_hardware_port_tags,
                     &OCP_OX(lvla_state_parse_augments), state)
