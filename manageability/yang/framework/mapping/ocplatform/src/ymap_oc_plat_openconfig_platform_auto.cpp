/*
 * Generated mappers of the openconfig-platform request side: the model's three
 * do-nothing defaults and the names that resolve to them, and the leaf mappers
 * with bodies of their own.
 */
#include "ocp_request_leaf.h"
#include "ocp_request_walk.h"

OCP_DEFINE_DEFAULT_MAPPERS(OCP_OX(duck_map_list), OCP_OX(duck_map_leaf), OCP_OX(duck_map_container),
                           RC_UNMAPPED_LEAF)

/* No container of the model has a native counterpart of its own. */
#define OCP_CONT_DEFAULT_(p) OCP_WEAK_ALIAS(OCP_OX(duck_map_container), OCP_OX(cont_lvla_##p))
OCP_OX_CONTAINERS(OCP_CONT_DEFAULT_)

/* Properties have no native counterpart. */
OCP_WEAK_ALIAS(OCP_OX(duck_map_list), OCP_OX(list_lvla_components_properties_property))

/* Leaf mappers answered by the leaf default: the property key and hardware-port
 * have no mapper of their own. */
#define OCP_OX_DEFAULT_LEAF_MAPPERS(X) \
    X(lvla_components_property_name)   \
    X(lvla_hardwareport)

#define OCP_LEAF_DEFAULT_(w) OCP_WEAK_ALIAS(OCP_OX(duck_map_leaf), OCP_OX(leaf_##w))
OCP_OX_DEFAULT_LEAF_MAPPERS(OCP_LEAF_DEFAULT_)

/* ==== generated leaf mappers ==========================================================
 * X(shape, leaf, argument), one row per leaf mapper with a body of its own:
 *   direct   - on reads, the native leaf `argument` with the request node's value;
 *   forward  - the hand-written mapper man_leaf_`argument`;
 *   unmapped - no native counterpart (a property leaf).
 * Each body is defined as __ymap_..._leaf_<leaf>, reached under the plain name. */
#define OCP_OX_GENERATED_LEAVES(X)                                                          \
    X(direct, lvla_components_state_name, OCP_PATH_BASIC_BAG "name")                        \
    X(direct, lvla_components_state_id, OCP_PATH_BASIC_BAG "unique-id")                     \
    X(direct, lvla_components_state_description, OCP_PATH_BASIC_BAG "description")          \
    X(direct, lvla_components_state_mfgname, OCP_PATH_BASIC_BAG "manufacturer-name")        \
    X(direct, lvla_components_state_hardwareversion, OCP_PATH_BASIC_BAG "hardware-revision") \
    X(direct, lvla_components_state_firmwareversion, OCP_PATH_BASIC_BAG "firmware-revision") \
    X(direct, lvla_components_state_softwareversion, OCP_PATH_BASIC_BAG "software-revision") \
    X(direct, lvla_components_state_serialno, OCP_PATH_BASIC_BAG "serial-number")           \
    X(direct, lvla_components_state_partno,                                                 \
      OCP_PATH_ATTRIBUTES "inv-asset-bag/manufacturer-assembly-number")                     \
    X(direct, lvla_components_state_removable, OCP_PATH_FRU)                                \
    X(direct, lvlc_components_state_name, OCP_PATH_SUBENTITY "/subentity-name")             \
    X(forward, lvla_components_state_type, lvla_components_state_type)                      \
    X(forward, lvla_components_state_operstatus, lvla_components_state_operstatus)          \
    X(forward, lvla_components_state_allocatedpower, lvla_components_state_allocatedpower)  \
    X(forward, lvla_components_state_usedpower, lvla_components_state_usedpower)            \
    X(forward, lvla_components_temperature_instant,                                         \
      lvla_components_state_temperature_instant)                                            \
    X(forward, lvla_components_temperature_avg, lvla_components_temperature_avg)            \
    X(forward, lvla_components_temperature_min, lvla_components_temperature_min)            \
    X(forward, lvla_components_temperature_max, lvla_components_temperature_max)            \
    X(forward, lvla_components_temperature_interval, lvla_components_temperature_interval)  \
    X(forward, lvla_components_memory_available, lvla_components_state_memory_available)    \
    X(forward, lvla_components_memory_utilized, lvla_components_state_memory_utilized)      \
    X(forward, lvla_components_temperature_alarmstatus,                                     \
      lvla_components_state_temperature_alarmstatus)                                        \
    X(forward, lvla_components_temperature_alarmthreshold,                                  \
      lvla_components_state_temperature_alarmthreshold)                                     \
    X(forward, lvla_components_temperature_alarmseverity,                                   \
      lvla_components_state_temperature_alarmseverity)                                      \
    X(unmapped, lvlb_components_config_name, -)                                             \
    X(unmapped, lvla_components_config_value, -)                                            \
    X(unmapped, lvlb_components_state_name, -)                                              \
    X(unmapped, lvla_components_state_value, -)                                             \
    X(unmapped, lvla_components_state_configurable, -)

#define OCP_OX_DECLARE_forward(leaf, target) OCP_API ocp_ox_fn OCP_OX(man_leaf_##target);
#define OCP_OX_DECLARE_direct(leaf, path)
#define OCP_OX_DECLARE_unmapped(leaf, none)
#define OCP_OX_DECLARE_(shape, leaf, arg) OCP_OX_DECLARE_##shape(leaf, arg)
OCP_OX_GENERATED_LEAVES(OCP_OX_DECLARE_)

#define OCP_OX_BODY_direct(leaf, path) ocp_map_direct(ctx, node, out, path)
#define OCP_OX_BODY_forward(leaf, target) OCP_OX(man_leaf_##target)(ctx, node, out)
#define OCP_OX_BODY_unmapped(leaf, none) RC_UNMAPPED_LEAF
#define OCP_OX_GENERATE_LEAF_(shape, leaf, arg) \
    OCP_DEFINE_GENERATED(OCP_OX(leaf_##leaf), OCP_OX_BODY_##shape(leaf, arg))
OCP_OX_GENERATED_LEAVES(OCP_OX_GENERATE_LEAF_)

/* ==== generated list, key and config/name bodies ======================================
 * Replaced by the hand-written mappers of the same plain names and never called;
 * kept as the model gives them. Each is a run of adds whose last result counts. */
namespace {

enum class Value { None, Name, Leaf };
enum class Source { OnDelete, OffReads };

struct GeneratedAdd {
    const char *path;
    const char *ns;
    Value value;   /* Name: the name conversion, asked afresh; Leaf: the node's own, but none on a delete */
    Source source; /* OnDelete: the node on a delete; OffReads: the node outside reads */
    uint32_t new_list_instance;
};

constexpr GeneratedAdd kComponentList[] = {
    {OCP_PATH_ENTITY, NS_INVMGR_OPER, Value::None, Source::OnDelete, 1},
    {OCP_PATH_CFG_ENTITY, NS_INVMGR_CFG, Value::None, Source::OnDelete, 1},
};
constexpr GeneratedAdd kComponentName[] = {
    {OCP_PATH_ENTITY_NAME, NS_INVMGR_OPER, Value::Name, Source::OffReads, 0},
    {OCP_PATH_CFG_ENTITY "/name", NS_INVMGR_CFG, Value::Name, Source::OffReads, 0},
    {OCP_PATH_CFG_ENTITY "/name-zq", NS_INVMGR_CFG, Value::Name, Source::OffReads, 0},
};
constexpr GeneratedAdd kComponentConfigName[] = {
    {OCP_PATH_BASIC_BAG "name", NS_INVMGR_OPER, Value::Leaf, Source::OffReads, 0},
};
constexpr GeneratedAdd kSubcomponentList[] = {
    {OCP_PATH_SUBENTITY, NS_INVMGR_OPER, Value::None, Source::OnDelete, 1},
};
constexpr GeneratedAdd kSubcomponentName[] = {
    {OCP_PATH_SUBENTITY "/name", NS_INVMGR_OPER, Value::Name, Source::OffReads, 0},
};
constexpr GeneratedAdd kSubcomponentConfigName[] = {
    {OCP_PATH_SUBENTITY "/subentity-name", NS_INVMGR_OPER, Value::Leaf, Source::OffReads, 0},
};

template <size_t N>
uint32_t add_all(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                 const GeneratedAdd (&adds)[N])
{
    const bool read = ocp_is_read(ctx);
    const bool deleted = tesk_map_is_request_delete(node);
    uint32_t rc = RC_OK;
    for (const GeneratedAdd &a : adds) {
        const char *value = a.value == Value::Name ? oc_plat_to_zq_inv_name_conv(ctx, node, out)
                            : a.value == Value::Leaf && (read || !deleted) ? node->value
                                                                            : NULL;
        tesk_node_t *source = (a.source == Source::OnDelete ? deleted : !read) ? node : NULL;
        rc = ocp_add_path(ctx, out, a.path, a.ns, value, source, a.new_list_instance);
    }
    return rc;
}

} // namespace

#define OCP_OX_REPLACED_BODIES(X)                                           \
    X(list_lvla_components_component, kComponentList)                      \
    X(leaf_lvla_components_component_name, kComponentName)                 \
    X(leaf_lvla_components_config_name, kComponentConfigName)              \
    X(list_lvla_components_subcomponents_subcomponent, kSubcomponentList)  \
    X(leaf_lvla_components_subcomponent_name, kSubcomponentName)           \
    X(leaf_lvlc_components_config_name, kSubcomponentConfigName)

#define OCP_OX_GENERATE_REPLACED_(mapper, adds) \
    OCP_DEFINE_GENERATED(OCP_OX(mapper), add_all(ctx, node, out, adds))
OCP_OX_REPLACED_BODIES(OCP_OX_GENERATE_REPLACED_)
