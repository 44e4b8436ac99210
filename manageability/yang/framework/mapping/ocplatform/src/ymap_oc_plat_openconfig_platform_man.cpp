/*
 * Hand-written mappers of the openconfig-platform request side.
 */
#include "ocp_augment.h"
#include "platform/platform.h"
#include "siblings/siblings.h"

#include <stdio.h>

/* ==== component and subcomponent list and key mappers ================================ */

OCP_API const char *oc_plat_to_zq_inv_name_conv(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                                tesk_node_t *out)
{
    (void)ctx;
    (void)out;
    return node ? ocp_node_text(node) : NULL;
}

/* Operational reads only: the subcomponent entry and the config/name leaves. */
static uint32_t add_oper_only(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *path,
                              const char *value, uint32_t new_entry)
{
    if (ocp_op_code(ctx) != OP_READ_OPER)
        return RC_OK;
    return ocp_add_path(ctx, out, path, NS_INVMGR_OPER, value, NULL, new_entry);
}

/* The key's name, NULL (a selection of the native key) when it has no value;
 * logged on behalf of the key mapper `Self` named `fn`. */
template <auto Self>
static const char *key_name(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                            const char *fn)
{
    const char *name = oc_plat_to_zq_inv_name_conv(ctx, node, out);
    if (!name)
        OCP_ERR_FOR(ctx, fn, "%s: oc_plat_to_zq_inv_name_conv returned NULL", fn);
    return name;
}

/* The configuration entry is keyed twice; a failed first add must not hide
 * behind a successful second one. */
static uint32_t add_cfg_keys(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *name,
                             tesk_node_t *source)
{
    uint32_t rc = ocp_add_path(ctx, out, OCP_PATH_CFG_ENTITY "/name", NS_INVMGR_CFG, name,
                               source, 0);
    uint32_t rc_zq = ocp_add_path(ctx, out, OCP_PATH_CFG_ENTITY "/name-zq", NS_INVMGR_CFG, name,
                                  source, 0);
    return rc != RC_OK ? rc : rc_zq;
}

static uint32_t map_component_entry(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    if (ocp_op_code(ctx) == OP_READ_OPER)
        return ocp_add_path(ctx, out, OCP_PATH_ENTITY, NS_INVMGR_OPER, NULL, NULL, 1);
    /* An edit's configuration entry carries the entry's delete. */
    tesk_node_t *source = tesk_map_is_request_delete(node) ? node : NULL;
    return ocp_add_path(ctx, out, OCP_PATH_CFG_ENTITY, NS_INVMGR_CFG, NULL, source, 1);
}

template <auto Self>
static uint32_t map_component_key(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                                  const char *fn)
{
    /* The component hook reads the name later; a key without value (or the
     * list node of a walk-all) leaves it empty. */
    tesk_strcpy_s(fn, ctx->request->component_name, sizeof ctx->request->component_name,
                  node->value ? node->value : "");
    const char *name = key_name<Self>(ctx, node, out, fn);
    switch (ocp_op_code(ctx)) {
    case OP_READ_OPER:
        return ocp_add_path(ctx, out, OCP_PATH_ENTITY_NAME, NS_INVMGR_OPER, name, NULL, 0);
    case OP_READ_CONFIG:
        return add_cfg_keys(ctx, out, name, NULL);
    default: /* an edit: both key leaves carry the key's edit operation */
        return add_cfg_keys(ctx, out, name, node);
    }
}

template <auto Self>
static uint32_t map_subcomponent_key(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                                     const char *fn)
{
    return add_oper_only(ctx, out, OCP_PATH_SUBENTITY "/name", key_name<Self>(ctx, node, out, fn),
                         0);
}

OCP_DEFINE_LEAF_MAPPER(OCP_OX(list_lvla_components_component),
                       map_component_entry(ctx, node, out))
OCP_DEFINE_LEAF_MAPPER_ON(OCP_OX(leaf_lvla_components_component_name), map_component_key)
OCP_DEFINE_LEAF_MAPPER(OCP_OX(leaf_lvla_components_config_name),
                       add_oper_only(ctx, out, OCP_PATH_BASIC_BAG "name", node->value, 0))
OCP_DEFINE_LEAF_MAPPER(OCP_OX(list_lvla_components_subcomponents_subcomponent),
                       add_oper_only(ctx, out, OCP_PATH_SUBENTITY, NULL, 1))
OCP_DEFINE_LEAF_MAPPER_ON(OCP_OX(leaf_lvla_components_subcomponent_name), map_subcomponent_key)
OCP_DEFINE_LEAF_MAPPER(OCP_OX(leaf_lvlc_components_config_name),
                       add_oper_only(ctx, out, OCP_PATH_SUBENTITY "/subentity-name", node->value,
                                     0))

/* ==== component type and operational status ======================================= */

#define OCP_PATH_CARD_OPER_STATE OCP_PATH_FRU_INFO "card-operational-state"

#define OCP_TYPE_SLOTS 8
#define OCP_OPER_STATE_SLOTS 15

namespace {

constexpr uint32_t kUnset = 0xFFFFFFFFu;
constexpr int kClassTableSize = 8;

/* A component type and the native class codes it stands for. */
struct TypeRow {
    const char *name;
    uint32_t major; /* kUnset: a type without class codes of its own */
    uint32_t count;
    uint32_t sub[7];
};

/* Tried in this order; the codes come out in the order of `sub`. */
constexpr TypeRow kTypes[] = {
    {"CHASSIS", 1, 1, {0}},
    {"BACKPLANE", 22, 1, {0}},
    {"POWER_SUPPLY", 6, 1, {0}},
    {"FAN", 7, 1, {0}},
    {"SENSOR", 11, 7, {0, 1, 2, 3, 4, 6, 5}},
    {"LINECARD", 10, 1, {15}},
    {"PORT", 15, 1, {0}},
    {"TRANSCEIVER", 10, 1, {14}},
    {"CPU", 10, 4, {6, 13, 11, 12}},
    {"OPTICAL_CHANNEL", 23, 1, {1}},
    {"CONTROLLER_CARD", 10, 2, {16, 17}},
    {"STORAGE", 10, 1, {18}},
    {"FRU", kUnset, 1, {}},
};

/* An operational status and the native card operational states it stands for. */
constexpr ocp_code_row<OCP_OPER_STATE_SLOTS> kOperStates[] = {
    {"ACTIVE", 5, {2, 4, 19, 20, 21}, NULL},
    {"INACTIVE", 15, {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, NULL},
    {"DISABLED", 1, {3}, NULL},
};

constexpr ocp_expansion_t kTypeExpansion = {
    OCP_PATH_CLASS_CODE,
    OCP_PATH_FRU,
    1,
    OCP_EXPAND_KEY_FAILED,
    OCP_EXPAND_ADD_FAILED(OCP_PATH_CLASS_CODE),
    OCP_EXPAND_ADD_FAILED(OCP_PATH_FRU),
    OCP_EXPAND_ADD_FAILED(OCP_PATH_ENTITY),
    OCP_EXPAND_ADD_FAILED(OCP_PATH_ENTITY_NAME),
    NULL,
};

constexpr ocp_expansion_t kOperStateExpansion = {
    OCP_PATH_CARD_OPER_STATE,
    NULL,
    0,
    OCP_EXPAND_KEY_FAILED,
    OCP_EXPAND_ADD_FAILED(OCP_PATH_ATTRIBUTES "fruinfo/card-operational-state"),
    NULL,
    OCP_EXPAND_ADD_FAILED(OCP_PATH_ENTITY),
    OCP_EXPAND_ADD_FAILED(OCP_PATH_ENTITY_NAME),
    NULL,
};

} // namespace

OCP_API uint32_t oc_plat_to_zq_inv_type_conv(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                             tesk_node_t *out, ocp_slot_t *slots)
{
    (void)out;
    TESK_ASSERT(ctx);
    OCP_START(ctx);

    struct {
        uint32_t major;
        uint32_t sub[kClassTableSize];
    } classes[kClassTableSize];
    memset(classes, 0xFF, sizeof classes);

    const char *value = ocp_node_text(node);
    if (!value)
        return ocp_empty_slot(slots);
    OCP_TRC(ctx, "%s - state/type: %s", __func__, value);

    const TypeRow *row = ocp_find_value(kTypes, value);
    if (!row) {
        OCP_TRC(ctx, "Unknown hardware type - %s. Returning NULL.", value);
        ocp_empty_slot(slots);
        return 0;
    }
    if (row->major == kUnset) {
        ocp_empty_slot(slots);
    } else {
        classes[0].major = row->major;
        for (uint32_t s = 0; s < row->count; s++)
            classes[0].sub[s] = row->sub[s];
    }

    int n = 0;
    for (const auto &cls : classes) {
        if (cls.major == kUnset)
            continue;
        for (uint32_t sub : cls.sub) {
            if (sub == kUnset)
                continue;
            int code = (int)((cls.major << 16) | (sub & 0xFFFFu));
            snprintf(slots[n], OCP_SLOT_LEN, "%d", code);
            OCP_TRC(ctx,
                    "%s - major_class : %d, sub_class : %d, composite_class : %d, "
                    "zq_inv_class : %s",
                    __func__, (int)cls.major, (int)sub, code, slots[n]);
            n++;
        }
    }
    OCP_TRC(ctx, "Number of 'major-class'-'minor-class' combinations (count) : %d, k : %d",
            (int)row->count, n);
    return row->count;
}

OCP_DEFINE_CODE_CONVERSION(oc_plat_to_zq_inv_oper_state_conv, kOperStates, "Oper state - %s",
                           "Unknown oper status - %s. Returning NULL.",
                           "Number of ZQ card oper state - %d")

#define OCP_OX_MAN(suffix) OCP_OX(man_leaf_lvla_components_##suffix)

/* A hand-written mapper man_leaf_lvla_components_<suffix> on an engine below. */
#define OCP_DEFINE_MAN_ON(suffix, engine, ...) \
    OCP_DEFINE_LEAF_MAPPER_ON(OCP_OX_MAN(suffix), engine, ##__VA_ARGS__)

namespace {

/* The codes of a known value expand into entries; an unknown value is carried
 * as its own text, a match that no native entry has. */
template <auto Self>
uint32_t map_type(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, const char *mapper)
{
    if (ocp_op_code(ctx) != OP_READ_OPER)
        return RC_OK;
    return ocp_map_codes<Self, OCP_TYPE_SLOTS>(ctx, node, out, mapper,
                                               oc_plat_to_zq_inv_type_conv, &kTypeExpansion,
                                               node->value);
}

template <auto Self>
uint32_t map_oper_status(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                         const char *mapper)
{
    if (!ocp_is_read(ctx))
        return RC_OK;
    return ocp_map_codes<Self, OCP_OPER_STATE_SLOTS>(ctx, node, out, mapper,
                                                     oc_plat_to_zq_inv_oper_state_conv,
                                                     &kOperStateExpansion, node->value);
}

} // namespace

OCP_DEFINE_MAN_ON(state_type, map_type)
OCP_DEFINE_MAN_ON(state_operstatus, map_oper_status)

/* ==== power, temperature and memory ================================================= */

#define OCP_PATH_SENSOR_INFO OCP_PATH_ATTRIBUTES "env-sensor-info/"
#define OCP_PATH_VM_NODE_ID OCP_PATH_ATTRIBUTES "vm-node-id/vm-node-id"

/* How the value-then-class-code mappers and the alarms word a failed class-code
 * selection; the code follows. */
#define OCP_CLASS_CODE_FAILED OCP_ADD_RETURNED_ERROR(OCP_PATH_CLASS_CODE)

namespace {

/* How a mapper of the value-then-class-code shape words a failed add: the
 * mapper's name, these texts around the path, then the code. */
struct AddFailure {
    const char *before_path;
    const char *after_path;
};
constexpr AddFailure kErrorIn = {" : Error in tesk_map_datatree_add_path_flagged for ", " - "};
constexpr AddFailure kReturnedError = {" tesk_map_datatree_add_path_flagged returned error for ",
                                       " - rc - "};

#define OCP_ADD_FAILED_(path, rc)                                                             \
    OCP_ERR_FOR(ctx, mapper, "%s%s%s%s%d", mapper, style.before_path, (path), style.after_path, \
                (int)(rc))

/* On reads: the mapper's leaf with the node's value, then the class-code
 * selection, whose result is the mapper's. */
template <auto Self>
uint32_t value_then_class_code(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                               const char *mapper, const char *path, const AddFailure &style)
{
    if (!ocp_is_read(ctx))
        return RC_OK;
    uint32_t rc = ocp_add_oper(ctx, out, path, node->value);
    if (rc != RC_OK)
        OCP_ADD_FAILED_(path, rc);
    rc = ocp_add_oper(ctx, out, OCP_PATH_CLASS_CODE, NULL);
    if (rc != RC_OK)
        OCP_ADD_FAILED_(OCP_PATH_CLASS_CODE, rc);
    return rc;
}

#undef OCP_ADD_FAILED_

/* The node whose memory record holds the figures; the value is not carried. */
uint32_t select_memory_node(tesk_map_ctx_t *ctx, tesk_node_t *out)
{
    return ocp_is_read(ctx) ? ocp_add_oper(ctx, out, OCP_PATH_VM_NODE_ID, NULL) : RC_OK;
}

} // namespace

#define OCP_VALUE_THEN_CLASS_CODE_MAPPERS(X)                                           \
    X(state_allocatedpower, OCP_PATH_BASIC_BAG "allocated-power", kErrorIn)           \
    X(temperature_avg, OCP_PATH_SENSOR_INFO "average", kReturnedError)                \
    X(temperature_min, OCP_PATH_SENSOR_INFO "minimum", kReturnedError)                \
    X(temperature_max, OCP_PATH_SENSOR_INFO "maximum", kReturnedError)                \
    X(temperature_interval, OCP_PATH_SENSOR_INFO "interval", kReturnedError)

#define OCP_DEFINE_VALUE_THEN_CLASS_CODE(suffix, path, style) \
    OCP_DEFINE_MAN_ON(suffix, value_then_class_code, path, style)
OCP_VALUE_THEN_CLASS_CODE_MAPPERS(OCP_DEFINE_VALUE_THEN_CLASS_CODE)

/* Selections first, then on reads the sensor value; used power also selects
 * the units and logs every failure. */
OCP_DEFINE_MAN_ON(state_temperature_instant, ocp_aug::reading,
                  {NULL, OCP_CLASS_CODE_FAILED, false, false})
OCP_DEFINE_MAN_ON(state_usedpower, ocp_aug::reading, {NULL, OCP_CLASS_CODE_FAILED, true, true})
OCP_DEFINE_LEAF_MAPPER(OCP_OX_MAN(state_memory_available), select_memory_node(ctx, out))
OCP_DEFINE_LEAF_MAPPER(OCP_OX_MAN(state_memory_utilized), select_memory_node(ctx, out))

/* ==== temperature alarms ============================================================ */

namespace {

/* Threshold leaf paths by level (lo and hi of each severity, always taken in
 * this order), then leaf: its threshold value, its flags from kFlagLeaves on. */
#define OCP_THRESHOLD_LEVEL_(level)                                                  \
    {OCP_PATH_ATTRIBUTES "threshold/" level "/thresh-bag/threshold-value",           \
     OCP_PATH_ATTRIBUTES "threshold/" level "/thresh-bag/threshold-evaluation",      \
     OCP_PATH_ATTRIBUTES "threshold/" level "/thresh-bag/threshold-notification-enabled"}
constexpr const char *kThresholdPaths[][3] = {
    OCP_THRESHOLD_LEVEL_("minor-lo"),    OCP_THRESHOLD_LEVEL_("minor-hi"),
    OCP_THRESHOLD_LEVEL_("major-lo"),    OCP_THRESHOLD_LEVEL_("major-hi"),
    OCP_THRESHOLD_LEVEL_("critical-lo"), OCP_THRESHOLD_LEVEL_("critical-hi")};
#undef OCP_THRESHOLD_LEVEL_
constexpr size_t kLevelCount = sizeof kThresholdPaths / sizeof kThresholdPaths[0];
constexpr size_t kLeavesPerLevel = sizeof kThresholdPaths[0] / sizeof kThresholdPaths[0][0];
constexpr size_t kFlagLeaves = 1;

/* The leaves of `levels` levels from `first`, threshold-value carrying
 * `threshold` and the flags `flags`. Stops at the first failing add. */
template <auto Self>
uint32_t add_thresholds(tesk_map_ctx_t *ctx, const char *mapper, tesk_node_t *out,
                        size_t first, size_t levels, size_t first_leaf,
                        const char *threshold, const char *flags)
{
    for (size_t level = first; level < first + levels; level++) {
        for (size_t leaf = first_leaf; leaf < kLeavesPerLevel; leaf++) {
            const char *path = kThresholdPaths[level][leaf];
            uint32_t rc = ocp_add_oper(ctx, out, path, leaf < kFlagLeaves ? threshold : flags);
            if (rc != RC_OK) {
                OCP_ERR_FOR(ctx, mapper,
                            "tesk_map_datatree_add_path_flagged returned error for %s. rc - %d",
                            path, (int)rc);
                return rc;
            }
        }
    }
    return RC_OK;
}

/* Each level's threshold value is copied afresh before that level's adds; a
 * node without value leaves it empty rather than handing NULL to the copy. */
template <auto Self>
uint32_t threshold_values(tesk_map_ctx_t *ctx, const char *mapper, tesk_node_t *node,
                          tesk_node_t *out)
{
    char threshold[256];
    for (size_t level = 0; level < kLevelCount; level++) {
        memset(threshold, 0, sizeof threshold);
        if (node->value)
            tesk_strcpy_s(mapper, threshold, sizeof threshold, node->value);
        uint32_t rc = add_thresholds<Self>(ctx, mapper, out, level, 1, 0, threshold, "");
        if (rc != RC_OK)
            return rc;
    }
    return RC_OK;
}

/* A severity and the pair of levels it is raised at (none: `levels` 0). */
struct Severity {
    const char *name;
    const char *trace;
    size_t first;
    size_t levels;
};

constexpr Severity kSeverities[] = {
    {"MINOR", "Mapping the req to thresh_eval and thresh_notif_enabled for minor_lo and minor_hi",
     0, 2},
    {"MAJOR", "Mapping the req to thresh_eval andthresh_notif_enabled for major_lo and major_hi",
     2, 2},
    {"CRITICAL",
     "Mapping the req to thresh_eval andthresh_notif_enabled for critical_lo and critical_hi", 4,
     2},
    {"WARNING", "Mapping to lower model not available. Ignoring", 0, 0},
    {"UNKNOWN", "Mapping to lower model not available. Ignoring", 0, 0},
};

/* The flags of the severity's two levels, of all six without a value; `rc`
 * (the class-code add's) when the severity maps to none. */
template <auto Self>
uint32_t severity_flags(tesk_map_ctx_t *ctx, const char *mapper, tesk_node_t *node,
                        tesk_node_t *out, uint32_t rc)
{
    const char *value = ocp_node_text(node);
    if (!value) {
        OCP_TRC_FOR(ctx, mapper,
                    "No input received. Mapping the req to thresh_eval and "
                    "thresh_notif_enabled for all the thresholds");
        return add_thresholds<Self>(ctx, mapper, out, 0, kLevelCount, kFlagLeaves, NULL, NULL);
    }
    OCP_TRC_FOR(ctx, mapper, "OC alarm severity - %s", value);

    const Severity *severity = ocp_find_value(kSeverities, value);
    if (!severity) {
        OCP_TRC_FOR(ctx, mapper, "Unknown Alarm severtity, Ignoring");
        return rc;
    }
    OCP_TRC_FOR(ctx, mapper, "%s", severity->trace);
    if (severity->levels == 0)
        return rc;
    return add_thresholds<Self>(ctx, mapper, out, severity->first, severity->levels,
                                kFlagLeaves, NULL, "true");
}

enum class Alarm { Status, Threshold, Severity };

/* The class code, which the reply reads beside the thresholds, is selected on
 * every code; the thresholds on reads only. */
template <auto Self>
uint32_t map_alarm(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, const char *mapper,
                   Alarm alarm)
{
    uint32_t rc = ocp_select_class_code<Self>(ctx, out, mapper, OCP_CLASS_CODE_FAILED);
    if (!ocp_is_read(ctx))
        return rc;
    switch (alarm) {
    case Alarm::Status:
        return add_thresholds<Self>(ctx, mapper, out, 0, kLevelCount, kFlagLeaves, NULL,
                                    node->value);
    case Alarm::Threshold:
        return threshold_values<Self>(ctx, mapper, node, out);
    case Alarm::Severity:
        return severity_flags<Self>(ctx, mapper, node, out, rc);
    }
    return rc;
}

} // namespace

/* All three check their arguments: the threshold mapper too is exported, and
 * reads the node. */
OCP_DEFINE_MAN_ON(state_temperature_alarmstatus, map_alarm, Alarm::Status)
OCP_DEFINE_MAN_ON(state_temperature_alarmthreshold, map_alarm, Alarm::Threshold)
OCP_DEFINE_MAN_ON(state_temperature_alarmseverity, map_alarm, Alarm::Severity)

/* ==== augment hooks and optical and transceiver routing ================================= */

/* A component name of the optical-channel or transceiver form: "0/", a number,
 * the kind, then four numbers separated by "/"; what follows is not looked at. */
OCP_API int oc_optical_is_component_optical_channel(const char *name)
{
    int n[5];
    return name && sscanf(name, "0/%d-OpticalChannel%d/%d/%d/%d", &n[0], &n[1], &n[2], &n[3],
                          &n[4]) == 5;
}

OCP_API int oc_optical_is_component_transceiver(const char *name)
{
    int n[5];
    return name &&
           sscanf(name, "0/%d-Optics%d/%d/%d/%d", &n[0], &n[1], &n[2], &n[3], &n[4]) == 5;
}

namespace {

/* A hook of a container that an augment model extends: reads go to the
 * model's entry, edits are accepted or refused whole. */
struct augmented_hook {
    tesk_map_entry_fn entry;
    const char *augment_ns;
    const char *foreign; /* how a node of another namespace is logged */
    bool refuse_edits;
};

template <auto Self>
uint32_t augmented(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, const char *fn,
                   const augmented_hook &h)
{
    OCP_TRC_FOR(ctx, fn, "namespace: %s", OCP_STR(node->ns));
    if (!ocp_is_read(ctx))
        return h.refuse_edits ? ocp_walk::refuse(ctx, node->tag, RC_AUGMENT_REFUSED) : RC_OK;
    if (ocp_walk::ns_is(node, NS_OC_PLATFORM) || ocp_walk::ns_is(node, h.augment_ns))
        return h.entry(ctx, node, out);
    OCP_ERR_FOR(ctx, fn, "%s", h.foreign);
    return RC_OK;
}

constexpr augmented_hook k_component_state = {
    OCP_AUG(openconfigplatformext, augment_lvla_state), NS_OC_PLATFORM_EXT,
    "Unsupported namespace", false};
constexpr augmented_hook k_fan_state = {OCP_AUG(openconfigplatformfan, augment_lvla_state),
                                        NS_OC_PLATFORM_FAN, "Unsupported namespace", false};
constexpr augmented_hook k_psu_state = {OCP_AUG(openconfigplatformpsu, augment_lvla_state),
                                        NS_OC_PLATFORM_PSU, "Unknown namespace", false};
constexpr augmented_hook k_psu_config = {OCP_AUG(openconfigplatformpsu, augment_lvla_config),
                                         NS_OC_PLATFORM_PSU, "Unknown namespace", true};

/* A sibling plug-in that takes components of its own namespace and name form. */
struct sibling {
    const char *ns;
    int (*has_form)(const char *name);
    const char *kind; /* as the trace names it */
    tesk_map_entry_fn entry;
    tesk_map_entry_fn remove;
};

constexpr sibling k_optical = {NS_OC_TERMINAL_DEVICE, oc_optical_is_component_optical_channel,
                               "optical channel",
                               ymap_ox_oc_optical_openconfigterminaldevice_augment_lvla_component,
                               ymap_oc_optical_delete_component_optical_channel};
constexpr sibling k_transceiver = {
    NS_OC_PLATFORM_TRANSCEIVER, oc_optical_is_component_transceiver, "transceiver",
    ymap_ox_oc_transceiver_openconfigplatformtransceiver_augment_lvla_component,
    ymap_oc_transceiver_delete_component_transceiver};
constexpr const sibling *k_siblings[] = {&k_optical, &k_transceiver};

constexpr ocp_ox_fn *k_linecard_entry = OCP_AUG(openconfigplatformlinecard, augment_lvla_component);

/* Only these router types carry optical-channel and transceiver components;
 * the platform is asked afresh for each. */
bool routes_to_siblings()
{
    return platform_get_router_type() == 7 || platform_get_router_type() == 17;
}

/* Hands the component to the sibling its namespace or name form picks; `rc`
 * (the linecard step's result) stands when none does. */
uint32_t route(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, const char *fn,
               const char *name, uint32_t rc)
{
    const bool read = ocp_is_read(ctx);
    const bool unnamed = name[0] == '\0';
    if (ocp_walk::ns_is(node, NS_OC_PLATFORM)) {
        if (unnamed) {
            if (!read)
                return RC_NAME_MISMATCH;
            /* Either plug-in may serve an unnamed component; the transceiver's
             * answer is the one that counts. */
            k_optical.entry(ctx, node, out);
            return k_transceiver.entry(ctx, node, out);
        }
        for (const sibling *s : k_siblings)
            if (s->has_form(name))
                return !read && tesk_map_is_request_delete(node) ? s->remove(ctx, node, out)
                                                                  : s->entry(ctx, node, out);
        return rc;
    }
    for (const sibling *s : k_siblings) {
        if (!ocp_walk::ns_is(node, s->ns))
            continue;
        if (read && unnamed)
            return s->entry(ctx, node, out);
        const bool ours = s->has_form(name);
        if (ours || !read)
            OCP_TRC_FOR(ctx, fn, "SIL: Component Name type %s: %s", s->kind, name);
        return ours ? s->entry(ctx, node, out) : RC_NAME_MISMATCH;
    }
    return rc;
}

/* The component entry's hook consumes the name the key mapper left: every
 * test of this call works on a copy, and the field is cleared at the end. */
uint32_t component_hook(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, const char *fn)
{
    tesk_request_t *req = ctx->request;
    char name[TESK_COMPONENT_NAME_LEN] = "";
    tesk_strcpy_s(fn, name, sizeof name, req->component_name);
    OCP_TRC_FOR(ctx, fn, "SIL: Component Name: %s", name);

    uint32_t rc = RC_OK;
    if (ocp_walk::ns_is(node, NS_OC_PLATFORM) || ocp_walk::ns_is(node, NS_OC_PLATFORM_LINECARD))
        rc = ocp_is_read(ctx) ? k_linecard_entry(ctx, node, out)
                              : ocp_walk::refuse(ctx, node->tag, RC_AUGMENT_REFUSED);
    if (routes_to_siblings())
        rc = route(ctx, node, out, fn, name, rc);

    tesk_strcpy_s(fn, req->component_name, sizeof req->component_name, "");
    return rc;
}

} // namespace

#define OCP_HOOK_(x) OCP_OX(lvla_components_##x##_parse_augments)
OCP_DEFINE_LEAF_MAPPER(OCP_HOOK_(component), component_hook(ctx, node, out, __func__))
OCP_DEFINE_LEAF_MAPPER_ON(OCP_HOOK_(component_state), augmented, k_component_state)
OCP_DEFINE_LEAF_MAPPER_ON(OCP_HOOK_(fan_state), augmented, k_fan_state)
OCP_DEFINE_LEAF_MAPPER_ON(OCP_HOOK_(powersupply_state), augmented, k_psu_state)
OCP_DEFINE_LEAF_MAPPER_ON(OCP_HOOK_(powersupply_config), augmented, k_psu_config)
