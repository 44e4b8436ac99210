/*
 * The openconfig-platform request walk: the families of names it is built
 * from, and the mappers, defaults and hooks it calls.
 *
 * Every name below is written once, in a table. A mapper or hook that has no
 * hand-written body is a weak name of a generated or default body, so adding a
 * hand-written function of the plain name (in the _man source) is all it takes
 * to replace it; adding a member means adding a row here.
 */
#ifndef OCP_REQUEST_WALK_H
#define OCP_REQUEST_WALK_H

#include "ocp_request_walker.h"

/* Full names of the model's request-side functions. */
#define OCP_OX(x) ymap_ox_oc_plat_openconfigplatform_##x
#define OCP_OX_DEF(x) __ymap_ox_oc_plat_openconfigplatform_##x

/* ---- per-kind containers: X(A, name word, request tag) ------------------------------ */
#define OCP_OX_KINDS(X, A)                                  \
    X(A, chassis, "chassis")                                \
    X(A, port, "port")                                      \
    X(A, powersupply, "power-supply")                       \
    X(A, fan, "fan")                                        \
    X(A, fabric, "fabric")                                  \
    X(A, storage, "storage")                                \
    X(A, cpu, "cpu")                                        \
    X(A, integratedcircuit, "integrated-circuit")           \
    X(A, backplane, "backplane")

#define OCP_OX_KIND_PATHS_(A, K, tag) \
    A(components_component_##K) A(components_##K##_config) A(components_##K##_state)

/* ---- containers: X(path) --------------------------------------------------------------
 * Walker lvla_<path>, container mapper cont_lvla_<path>, hook lvla_<path>_parse_augments;
 * the root `components` and the containers below it. */
#define OCP_OX_CONTAINERS(X) X(components) OCP_OX_COMPONENT_CONTAINERS(X)

#define OCP_OX_COMPONENT_CONTAINERS(X)         \
    X(components_component_config)             \
    X(components_component_state)              \
    X(components_state_temperature)            \
    X(components_state_memory)                 \
    X(components_component_properties)         \
    X(components_property_config)              \
    X(components_property_state)               \
    X(components_component_subcomponents)      \
    X(components_subcomponent_config)          \
    X(components_subcomponent_state)           \
    OCP_OX_KINDS(OCP_OX_KIND_PATHS_, X)

/* ---- lists: X(path) -- walker lvla_<path>, list mapper list_lvla_<path>, hook
 * lvla_<path>_parse_augments. */
#define OCP_OX_LISTS(X)                        \
    X(components_component)                    \
    X(components_properties_property)          \
    X(components_subcomponents_subcomponent)

/* ---- augment hooks: X(path) of every container and list entry, and of the
 * interface `state` that the hardware-port entry serves -------------------------------------
 * Each has a generated default __..._parse_augments with the plain name as its weak
 * alias; the walkers call the plain name. */
#define OCP_OX_HOOKS(X) OCP_OX_CONTAINERS(X) OCP_OX_LISTS(X) X(state)

/* ---- leaf wrappers: X(name, key|leaf) ---------------------------------------------------
 * Wrapper lvla_..., calling the leaf mapper leaf_lvla_... of the same name. */
#define OCP_OX_LEAVES(X)                                  \
    X(lvla_components_component_name, key)                \
    X(lvla_components_config_name, leaf)                  \
    X(lvla_components_state_name, leaf)                   \
    X(lvla_components_state_type, leaf)                   \
    X(lvla_components_state_id, leaf)                     \
    X(lvla_components_state_description, leaf)           \
    X(lvla_components_state_mfgname, leaf)                \
    X(lvla_components_state_hardwareversion, leaf)        \
    X(lvla_components_state_firmwareversion, leaf)        \
    X(lvla_components_state_softwareversion, leaf)        \
    X(lvla_components_state_serialno, leaf)               \
    X(lvla_components_state_partno, leaf)                 \
    X(lvla_components_state_removable, leaf)              \
    X(lvla_components_state_operstatus, leaf)             \
    X(lvla_components_state_usedpower, leaf)              \
    X(lvla_components_state_allocatedpower, leaf)         \
    X(lvla_components_temperature_instant, leaf)          \
    X(lvla_components_temperature_avg, leaf)              \
    X(lvla_components_temperature_min, leaf)              \
    X(lvla_components_temperature_max, leaf)              \
    X(lvla_components_temperature_interval, leaf)         \
    X(lvla_components_temperature_alarmstatus, leaf)      \
    X(lvla_components_temperature_alarmthreshold, leaf)   \
    X(lvla_components_temperature_alarmseverity, leaf)    \
    X(lvla_components_memory_available, leaf)             \
    X(lvla_components_memory_utilized, leaf)              \
    X(lvla_components_property_name, key)                 \
    X(lvlb_components_config_name, leaf)                  \
    X(lvla_components_config_value, leaf)                 \
    X(lvlb_components_state_name, leaf)                   \
    X(lvla_components_state_value, leaf)                  \
    X(lvla_components_state_configurable, leaf)           \
    X(lvla_components_subcomponent_name, key)             \
    X(lvlc_components_config_name, leaf)                  \
    X(lvlc_components_state_name, leaf)                   \
    X(lvla_hardwareport, leaf)

/* ---- declarations ------------------------------------------------------------------------ */
#define OCP_OX_DECL_CONT_MAPPER_(p) OCP_API ocp_ox_cont_fn OCP_OX(cont_lvla_##p);
#define OCP_OX_DECL_LIST_MAPPER_(p) OCP_API ocp_ox_fn OCP_OX(list_lvla_##p);
#define OCP_OX_DECL_HOOK_(p)                              \
    OCP_API ocp_ox_fn OCP_OX(lvla_##p##_parse_augments);  \
    OCP_API ocp_ox_fn OCP_OX_DEF(lvla_##p##_parse_augments);
#define OCP_OX_DECL_LEAF_MAPPER_(w, kind) OCP_API ocp_ox_fn OCP_OX(leaf_##w);

OCP_OX_CONTAINERS(OCP_OX_DECL_CONT_MAPPER_)
OCP_OX_LISTS(OCP_OX_DECL_LIST_MAPPER_)
OCP_OX_HOOKS(OCP_OX_DECL_HOOK_)
OCP_OX_LEAVES(OCP_OX_DECL_LEAF_MAPPER_)

/* The model's do-nothing defaults, one per mapper shape. */
OCP_API ocp_ox_fn OCP_OX(duck_map_leaf);
OCP_API ocp_ox_fn OCP_OX(duck_map_list);
OCP_API ocp_ox_cont_fn OCP_OX(duck_map_container);

/* The entry named in the registration records. */
OCP_API ocp_ox_fn OCP_OX(lvla_components);

/* An OpenConfig component or subcomponent name is the native name unchanged:
 * the node's value when it has one, else NULL (borrowed from the node). */
OCP_API const char *oc_plat_to_zq_inv_name_conv(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                                tesk_node_t *out);

#endif
