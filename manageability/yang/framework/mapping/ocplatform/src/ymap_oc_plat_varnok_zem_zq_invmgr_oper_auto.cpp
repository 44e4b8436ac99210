/* Generated mappers and augment hooks of the native operational inventory reply. */
#include "ymap_oc_plat_varnok_zem_zq_invmgr_oper.h"

#define OCP_XO_P OPER_P

OCP_XO_DEFINE_DEFAULTS(OPER_REPLY_NODES, OPER_REPLY_CHILDREN)

OCP_GENERATED(OCP_XO_LIST_ENTRY_BODY, OCP_XO_LIST(inventory_entities_entity),
                 "/components/component", false)

#define OPER_GEN_NAME_KEYS(X)                                                           \
    X(inventory_entity_name, "/components/component/name")                              \
    X(inventory_subentity_name, "/components/component/subcomponents/subcomponent/name")

#define OPER_GEN_NAME_KEY(id, path) \
    OCP_GENERATED(OCP_XO_NAME_KEY_BODY, OCP_XO_LEAF(lvla, id), path, ocp::NAME_KEY_SILENT)
OPER_GEN_NAME_KEYS(OPER_GEN_NAME_KEY)

/* ---- generated mappers of the inventory bags, subentities and sensor readings ---- */

namespace {

/* One add of a bag leaf whose native text is the OpenConfig value. */
struct leaf_copy {
    const char *path;
    const char *ns;
    uint32_t is_augment;
    bool config_leaf; /* held back by the config-leaf test */
};

/* Makes the adds in order; the result is that of the last add made. */
template <const auto &Adds> uint32_t copy_leaf OCP_XO_ARGS_
{
    uint32_t rc = RC_OK;
    for (const leaf_copy &add : Adds)
        if (!ocp::held_back(ctx, add.config_leaf))
            rc = tesk_map_datatree_add_path_flagged(ctx, out, add.path, add.ns, node->value,
                                                    NULL, NULL, 0, add.is_augment);
    return rc;
}

} // namespace

#define OPER_OC_STATE(leaf) {"/components/component/state/" leaf, NS_OC_PLATFORM, 0, false}
#define OPER_OC_CONFIG(leaf) {"/components/component/config/" leaf, NS_OC_PLATFORM, 0, true}
#define OPER_OC_SUB "/components/component/subcomponents/subcomponent/"

/* Leaves copied unchanged: the mapper, then its adds in order. */
#define OPER_COPIED_LEAVES(X)                                                                \
    X(inventory_invassetbag_manufacturerassemblynumber, OPER_OC_STATE("part-no"))            \
    X(inventory_invbasicbag_description, OPER_OC_STATE("description"))                       \
    X(inventory_invbasicbag_name, OPER_OC_CONFIG("name"), OPER_OC_STATE("name"))             \
    X(inventory_invbasicbag_hardwarerevision, OPER_OC_STATE("hardware-version"))             \
    X(inventory_invbasicbag_firmwarerevision, OPER_OC_STATE("firmware-version"))             \
    X(inventory_invbasicbag_softwarerevision, OPER_OC_STATE("software-version"))             \
    X(inventory_invbasicbag_serialnumber, OPER_OC_STATE("serial-no"))                        \
    X(inventory_invbasicbag_manufacturername, OPER_OC_STATE("mfg-name"))                     \
    X(inventory_invbasicbag_isfieldreplaceableunit, OPER_OC_STATE("removable"))              \
    X(inventory_invbasicbag_uniqueid, OPER_OC_STATE("id"),                                   \
      {"/components/component/state/entity-id", NS_OC_PLATFORM_EXT, 1, false})              \
    X(inventory_subentity_subentityname,                                                     \
      {OPER_OC_SUB "config/name", NS_OC_PLATFORM, 0, true},                                  \
      {OPER_OC_SUB "state/name", NS_OC_PLATFORM, 0, false})

/* A generated leaf mapper that checks its arguments and hands the leaf to
 * `call`: under its double-underscore name, with the plain name its alias. */
#define OPER_GEN_FORWARDER(lvl, id, call) \
    OCP_GENERATED(OCP_XO_FORWARD_BODY, OCP_XO_LEAF(lvl, id), call)

#define OPER_COPY_ADDS(id) OCP_CAT(k_adds_, id)
#define OPER_GEN_COPY(id, ...)                                       \
    namespace {                                                      \
    constexpr leaf_copy OPER_COPY_ADDS(id)[] = {__VA_ARGS__};        \
    }                                                                \
    OPER_GEN_FORWARDER(lvla, id, copy_leaf<OPER_COPY_ADDS(id)>)
OPER_COPIED_LEAVES(OPER_GEN_COPY)

/* Leaves whose value needs converting or a class test: handed to the
 * hand-written mapper of the same name part. */
#define OPER_GEN_FORWARD(id) OPER_GEN_FORWARDER(lvla, id, OCP_XO_MAN(id))
OPER_FORWARDED_LEAVES(OPER_GEN_FORWARD)

/* The units are read with the reading they qualify. */
OCP_API uint32_t OCP_GEN(OCP_XO_LEAF(lvla, inventory_envsensorinfoxml_units)) OCP_XO_ARGS_
{
    TESK_ASSERT(ctx);
    (void)node, (void)out;
    OCP_START(ctx);
    OCP_END(ctx);
    return RC_OK;
}
OCP_WEAK_ALIAS(OCP_GEN(OCP_XO_LEAF(lvla, inventory_envsensorinfoxml_units)),
               OCP_XO_LEAF(lvla, inventory_envsensorinfoxml_units))

OCP_GENERATED(OCP_XO_LIST_ENTRY_BODY, OCP_XO_LIST(inventory_subentities_subentity),
                 "/components/component/subcomponents/subcomponent", false)

/* ---- thresholds, node identifiers and node memory ---------------------------------- */

#define OPER_GEN_NOOP(lvl, id) \
    OCP_GENERATED(OCP_XO_NOOP_BODY, OCP_XO_LEAF(lvl, id), OCP_XO_ARGS_)

namespace {

/* The alarm status is reported before the critical severity; only the
 * severity's result goes on. */
uint32_t critical_alarms OCP_XO_ARGS_
{
    OCP_XO_MAN(inventory_threshold_threshbag_alarm_status)(ctx, node, out);
    return OCP_XO_MAN(inventory_threshold_threshbag_alarm_severity_critical)(ctx, node, out);
}

uint32_t maps_nothing OCP_XO_ARGS_
{
    (void)ctx, (void)node, (void)out;
    return RC_OK;
}

} // namespace

#define OPER_THRESH_MAPPER_NONE(lvl, id) OPER_GEN_NOOP(lvl, id)
#define OPER_THRESH_MAPPER_MINOR(lvl, id) \
    OPER_GEN_FORWARDER(lvl, id, OCP_XO_MAN(inventory_threshold_threshbag_alarm_severity_minor))
#define OPER_THRESH_MAPPER_MAJOR(lvl, id) \
    OPER_GEN_FORWARDER(lvl, id, OCP_XO_MAN(inventory_threshold_threshbag_alarm_severity_major))
#define OPER_THRESH_MAPPER_CRITICAL(lvl, id) OPER_GEN_FORWARDER(lvl, id, critical_alarms)
#define OPER_THRESH_MAPPER_(_, word, lvl, tag, id, alarm) OPER_THRESH_MAPPER_##alarm(lvl, id)
#define OPER_THRESH_LEVEL_MAPPERS_(A, B, tag, word, lvl, alarm) \
    OPER_THRESHOLD_BAG_LEAVES(OPER_THRESH_MAPPER_, , word, lvl, alarm)
OPER_THRESHOLD_LEVELS(OPER_THRESH_LEVEL_MAPPERS_, , )

OPER_GEN_FORWARDER(lvla, inventory_nodeid_nodeid, OCP_XO_MAN(inventory_nodeid_nodeid))
OPER_GEN_FORWARDER(lvla, inventory_vmnodeid_vmnodeid, OCP_XO_MAN(vmnodeid_vmnodeid))
/* Generated for the node-id container's own leaf, which no walker hands over. */
OCP_XO_FORWARD_BODY(OCP_GEN(OCP_XO_LEAF(lvla, inventory_attributes_nodeid)), maps_nothing)
/* ---- end of thresholds, node identifiers and node memory ---- */
