/* Hand-written mappers of the native operational inventory reply. */
#include "ymap_oc_plat_varnok_zem_zq_invmgr_oper.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <iterator>

#include "ocp_reply_helpers.h"

#include <string.h>
#include <unistd.h>

#include "bag/bag.h"
#include "invadmin/inv_admin_mempool.h"
#include "mirox/mirox.h"
#include "nodeid/nodeid.h"
#include "platform/platform.h"
#include "shellutil_meminfo_bags.h"

// Converts the inventory leaves that cannot simply be copied into leaves of an OpenConfig
// component entry. The generated mappers call in here with the native node and the output tree; a
// mapper checks its arguments, looks up the entity's class by path when the leaf suits only some
// kinds of hardware, converts the value and adds it. A leaf that does not suit the class is
// skipped with RC_OK so that the walk goes on. Helpers take the name of the calling mapper and log
// under it. The only state kept between calls is the flag that remembers whether the database
// library was found.
#define OCP_XO_P OPER_P

/* Finds or adds the component entry keyed by the entity's name, so that every
 * later add for this entity goes into it, whichever child comes first. */
OCP_API uint32_t OCP_XO_LIST(inventory_entities_entity) OCP_XO_ARGS_
{
    TESK_ASSERT(ctx);
    OCP_START(ctx);
    OCP_CHECK_ARGS(ctx, node, out);
    const char *name = NULL;
    // The key is fetched by path and not taken from the name leaf's own mapper, so the entry can
    // be placed before that leaf has been walked. A failed lookup is logged and does not by itself
    // leave the mapper.
    uint32_t rc = tesk_map_get_node_info(ctx, "/inventory/entities/entity", "name", &name);
    if (rc != RC_OK)
        OCP_ERR(ctx, "Error in tesk_map_get_node_info - %d", (int)rc);
    // The entry is placed here only when the request reads operational data, and then the result
    // of the search or add replaces that of the lookup. For any other operation code the output
    // tree is left alone and the lookup's result is returned.
    if (ocp_op_code(ctx) == OP_READ_OPER)
        rc = tesk_map_search_or_add_list(ctx, out, &ctx->request->list_instance_store,
                                         "/components/component", name, "name",
                                         NS_OC_PLATFORM);
    OCP_END(ctx);
    return rc;
}

// Both name mappers are built from the body that the configuration tree uses too, and differ only
// in path and reporting flag. Neither passes NAME_KEY_CONFIG_LEAF, which the configuration tree's
// keys do. The first path must stay the "name" key of the same /components/component list that the
// entry mapper above searches.
OCP_XO_NAME_KEY_BODY(OCP_XO_LEAF(lvla, inventory_entity_name), "/components/component/name",
                     ocp::NAME_KEY_REPORT)
OCP_XO_NAME_KEY_BODY(OCP_XO_LEAF(lvla, inventory_subentity_name),
                     "/components/component/subcomponents/subcomponent/name",
                     ocp::NAME_KEY_REPORT_NAMED)

OCP_API const char *zq_inv_to_oc_plat_name_conv(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                                tesk_node_t *out)
{
    (void)out;
    TESK_ASSERT(ctx);
    OCP_START(ctx);
    // Returns the node's own text, not a copy, so the pointer is good only as long as the node's
    // value is. The flag decides, not the pointer: without NODE_HAS_VALUE the answer is NULL
    // whatever the value field holds.
    return (node->node_flags & NODE_HAS_VALUE) ? node->value : NULL;
}

/* ---- class lookup, class and state conversions, power and sensor mappers ---- */

namespace {

/* A leaf of the walked entity's inv-basic-bag, borrowed from the framework. */
uint32_t basic_bag_leaf(tesk_map_ctx_t *ctx, const char *leaf, const char **text)
{
    *text = NULL;
    // The caller's pointer is cleared before the lookup so that it never stays unset. The class
    // conversion relies on this: it passes pointers it has not initialised and prints them in its
    // error messages when the lookup fails.
    return tesk_map_get_node_info_mpls_static(ctx, "/inventory/entities/entity/attributes",
                                              "inv-basic-bag", leaf, text);
}

} // namespace

// Sets the class on every path, so callers may declare it without a value. After a failed lookup
// it is the class split from code 0, which says nothing about the entity; the returned code has to
// be tested before the class is used. The text goes back as well, because callers put it in their
// trace messages.
uint32_t ocp::class_lookup(tesk_map_ctx_t *ctx, const char **text, ocp::zq_class *cls)
{
    uint32_t rc = basic_bag_leaf(ctx, "composite-class-code", text);
    *cls = ocp::split_class(rc == RC_OK ? ocp::parse_code(*text) : 0);
    return rc;
}

namespace {

// The conversions receive a bare char pointer and give this length to the bounded copy, so every
// buffer handed to them must be at least this long. The mappers here size their arrays with the
// same constant; a smaller array would let the copy run past its end.
constexpr size_t VALUE_LEN = 256;

// These three numbers repeat rows of k_class_types: 6 is POWER_SUPPLY there, and 10 with sub class
// 15 is LINECARD. The class gates compare against them directly instead of going through the
// table, so a change in one place must be made in the other.
constexpr uint32_t ZQ_MAJOR_POWER_SUPPLY = 6;
constexpr uint32_t ZQ_MAJOR_CARD = 10;
constexpr uint32_t ZQ_SUB_LINECARD = 15;

/* A coded native value and the OpenConfig name it stands for. */
struct code_name {
    uint32_t code;
    const char *name;
};

// Looks for the code from the first row on and falls back to the given name, so the result is
// never NULL as long as the fallback is not. The returned text belongs to the table or the caller
// and must not be freed.
const char *name_of(const code_name *rows, size_t n, uint32_t code, const char *other)
{
    for (size_t i = 0; i < n; i++)
        if (rows[i].code == code)
            return rows[i].name;
    return other;
}

// Five codes share one name, and each code stands in one row only, so the order of rows has no
// effect. The name for all remaining codes is not here but in the OPER_STATE_CONVERSIONS row that
// uses this table.
constexpr code_name k_oper_status[] = {
    {2, "ACTIVE"}, {4, "ACTIVE"}, {19, "ACTIVE"}, {20, "ACTIVE"}, {21, "ACTIVE"}, {3, "DISABLED"},
};
constexpr code_name k_power_admin[] = {
    {1, "POWER_ENABLED"}, {3, "POWER_ENABLED"}, {4, "POWER_ENABLED"},
};

/* Component types by class; sub classes from sub_lo to sub_hi, in test order. */
struct class_type {
    // Both sub class bounds are inclusive. A row for a single sub class repeats the number, as 14
    // to 14 does for TRANSCEIVER, and a row with 0 and ANY_SUB takes a whole major class.
    uint32_t major, sub_lo, sub_hi;
    const char *type;
};
constexpr uint32_t ANY_SUB = 0xffff;
// No two rows of one major class overlap, so at present the first match is the only match; a wide
// row added ahead of a narrow one would hide it. Class 10 with sub class 12 falls in the row 11 to
// 12 and is a CPU, while 10 with 7 matches no row and is left to the field-replaceable test in the
// class conversion.
constexpr class_type k_class_types[] = {
    {1, 0, ANY_SUB, "CHASSIS"},
    {6, 0, ANY_SUB, "POWER_SUPPLY"},
    {7, 0, ANY_SUB, "FAN"},
    {10, 14, 14, "TRANSCEIVER"},
    {10, 13, 13, "CPU"},
    {10, 6, 6, "CPU"},
    {10, 11, 12, "CPU"},
    {10, 15, 15, "LINECARD"},
    {10, 16, 17, "CONTROLLER_CARD"},
    {10, 18, 18, "STORAGE"},
    {11, 0, ANY_SUB, "SENSOR"},
    {15, 0, ANY_SUB, "PORT"},
    {22, 0, ANY_SUB, "BACKPLANE"},
    {23, 1, 1, "OPTICAL_CHANNEL"},
    {23, 2, 2, "PORT"},
};

// NULL means only that the table has no row for the class, not that the component has no type: the
// caller then asks whether the unit is field replaceable.
const char *type_of_class(ocp::zq_class cls)
{
    for (const class_type &row : k_class_types)
        if (row.major == cls.major && cls.sub >= row.sub_lo && cls.sub <= row.sub_hi)
            return row.type;
    return NULL;
}

// Reads the node's flags straight away, so the node must not be null. The mappers that use it
// check their arguments first.
const char *value_of(const tesk_node_t *node)
{
    return (node->node_flags & NODE_HAS_VALUE) ? node->value : NULL;
}

/* The leaf's value is an identity of the platform types; the copy is the
 * framework's to keep. */
void mark_platform_type(tesk_node_t *leaf)
{
    // An absent leaf is an ordinary case. When the configuration leaf is held back,
    // add_config_and_state passes the null pointer of a leaf it never made.
    if (!leaf)
        return;
    char *ns =
        tesk_strdup(NS_OC_PLATFORM_TYPES, "TESK_NS_VARNOK_ZEM_ZQ_INVMGR_OPER_OC_PLATFORM_TYPES");
    // Without a copy of the namespace the leaf stays unmarked, so MARK_VALUE_NS is never set by
    // this function on a leaf whose value_ns is null. The leaf itself remains in the tree with its
    // plain value.
    if (!ns)
        return;
    leaf->value_ns = ns;
    leaf->mark_flags |= MARK_VALUE_NS;
}

// Fixes the arguments that do not vary among its callers here. They pass is_augment as 0 for paths
// of the openconfig-platform module itself and as 1 for the power supply, fan and linecard paths,
// which other modules add to it; namespace and flag therefore have to be changed together.
// `created` may be NULL when the new leaf needs no marking.
uint32_t add_leaf(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *path, const char *ns,
                  const char *value, tesk_node_t **created, uint32_t is_augment)
{
    return tesk_map_datatree_add_path_flagged(ctx, out, path, ns, value, NULL, created, 0,
                                              is_augment);
}

/* An identity leaf of the openconfig-platform module, marked once it is in. */
uint32_t add_platform_type(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *path,
                           const char *value)
{
    // Starts as null so that an add which succeeds without handing back a node is passed over by
    // mark_platform_type instead of marking through an unset pointer.
    tesk_node_t *created = NULL;
    uint32_t rc = add_leaf(ctx, out, path, NS_OC_PLATFORM, value, &created, 0);
    if (rc == RC_OK)
        mark_platform_type(created);
    return rc;
}

} // namespace

// Chooses the type in three steps: the class table, then the field-replaceable flag if the table
// has no row, and last the model name, which can overrule both. A power supply of class 6 is
// POWER_SUPPLY, but with "FILLER" in its model name it becomes FRU. An unlisted class with the
// flag at "true" is FRU, and with "false" nothing is written, which the caller sees as an empty
// buffer.
OCP_API void zq_inv_to_oc_plat_class_conv(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                                          char *type)
{
    TESK_ASSERT(ctx);
    (void)out;
    const char *text = value_of(node);
    if (!text) {
        OCP_TRC(ctx, "Returning NULL.");
        return;
    }
    uint32_t code = ocp::parse_code(text);
    ocp::zq_class cls = ocp::split_class(code);
    OCP_TRC(ctx, "zq_inv_class = %s, composite_class = %d,major_class = %d, sub_class = %d",
            text, (int)code, (int)cls.major, (int)cls.sub);

    const char *chosen = type_of_class(cls);
    if (!chosen) {
        const char *fru;
        uint32_t rc = basic_bag_leaf(ctx, "is-field-replaceable-unit", &fru);
        // With no row in the table and no flag to go by there is nothing to choose from, so the
        // buffer stays untouched and no type is reported for the entity.
        if (rc != RC_OK) {
            OCP_ERR(ctx,
                    "tesk_map_get_node_info_mpls_static failed "
                    "/inventory/entities/entity/attributes/inv-basic-bag "
                    "is-field-replaceable-unit: %s rc - %d",
                    OCP_STR(fru), (int)rc);
            return;
        }
        // Only the exact text "true" counts. A missing flag is treated like "false", and the
        // function returns before the model name is looked at, so a filler of an unlisted class
        // gets a type only when its flag is set.
        if (!fru || strcmp(fru, "true") != 0)
            return;
        chosen = "FRU";
    }

    const char *model;
    // A failed lookup here is logged but does not undo the choice already made: the model name can
    // only change a type to FRU, never remove one. The search is for the word anywhere in the
    // name, in capitals.
    uint32_t rc = basic_bag_leaf(ctx, "model-name", &model);
    if (rc != RC_OK)
        OCP_ERR(ctx,
                "tesk_map_get_node_info_mpls_static failed "
                "/inventory/entities/entity/attributes/inv-basic-bag model-name: %s rc - %d",
                OCP_STR(model), (int)rc);
    else if (model && strstr(model, "FILLER"))
        chosen = "FRU";

    tesk_strncpy_s(__func__, type, VALUE_LEN, chosen, strlen(chosen));
    OCP_TRC(ctx, "oc_hw_comp : %s", type);
}

/* The card operational and power administrative states: the codes that have a
 * name of their own, and the name of every other code. */
#define OPER_STATE_CONVERSIONS(X)                                                          \
    X(zq_inv_to_oc_plat_oper_state_conv, k_oper_status, "INACTIVE",                        \
      "ZQ Inventory Card Oper State - %d", "oc_oper_status - %s")                          \
    X(zq_inv_to_oc_plat_power_admin_state_conv, k_power_admin, "POWER_DISABLED",           \
      "zq_power_admin_state: %d", "OC Power admin state - %s")

// Makes one conversion function for each row. The table is passed by name because std::size needs
// the array itself and would not compile with a pointer. A node without a value returns before the
// copy, leaving the caller's buffer as it was, whereas an unlisted code still writes the fallback
// name.
#define OPER_STATE_CONVERSION(conv, table, other, code_read, name_written)                 \
    OCP_API void conv(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, char *value) \
    {                                                                                      \
        TESK_ASSERT(ctx);                                                                  \
        (void)out;                                                                         \
        OCP_START(ctx);                                                                    \
        const char *text = value_of(node);                                                 \
        if (!text) {                                                                       \
            OCP_TRC(ctx, "Returning NULL");                                                \
            return;                                                                        \
        }                                                                                  \
        uint32_t code = ocp::parse_code(text);                                             \
        OCP_TRC(ctx, code_read, (int)code);                                                \
        const char *name = name_of(table, std::size(table), code, other);                  \
        tesk_strncpy_s(__func__, value, VALUE_LEN, name, strlen(name));                    \
        OCP_TRC(ctx, name_written, value);                                                 \
    }
// Of the two message texts in a row, the first is given the code as an int and the second the
// chosen name as a string, so the formats of a new row must take exactly these.
OPER_STATE_CONVERSIONS(OPER_STATE_CONVERSION)

OCP_API uint32_t zq_inv_to_oc_plat_card_admin_state_conv(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                                         tesk_node_t *out)
{
    TESK_ASSERT(ctx);
    (void)out;
    // Only code 1 counts as enabled. This is narrower than the power administrative state, where 3
    // and 4 also give an enabled name, so the two conversions cannot share a table.
    uint32_t enabled = ocp::parse_code(value_of(node)) == 1;
    OCP_TRC(ctx, "Power enabled: %d", (int)enabled);
    return enabled;
}

OCP_API uint32_t OCP_XO_MAN(inventory_invbasicbag_compositeclasscode) OCP_XO_ARGS_
{
    TESK_ASSERT(ctx);
    char type[VALUE_LEN] = {0};
    OCP_START(ctx);
    OCP_CHECK_ARGS(ctx, node, out);
    zq_inv_to_oc_plat_class_conv(ctx, node, out, type);
    uint32_t rc = RC_OK;
    // An empty buffer is how the conversion says that it found no type. No leaf is added then and
    // the mapper succeeds, so a component of unknown class appears without a type.
    if (type[0]) {
        rc = add_platform_type(ctx, out, "/components/component/state/type", type);
        if (rc != RC_OK)
            OCP_ERR(ctx, "%s : Error in tesk_map_datatree_add_path_flagged - %d", __func__,
                    (int)rc);
    }
    OCP_END(ctx);
    return rc;
}

/* Added also without a native value, then with an empty one. */
OCP_API uint32_t OCP_XO_MAN(inventory_fruinfo_cardoperationalstate) OCP_XO_ARGS_
{
    TESK_ASSERT(ctx);
    // Clearing the buffer matters because the conversion may leave it untouched. The status is
    // added without a test, so without the clearing a node with no value would put stray stack
    // bytes into the reply.
    char status[VALUE_LEN] = {0};
    OCP_START(ctx);
    OCP_CHECK_ARGS(ctx, node, out);
    zq_inv_to_oc_plat_oper_state_conv(ctx, node, out, status);
    uint32_t rc = add_platform_type(ctx, out, "/components/component/state/oper-status", status);
    if (rc != RC_OK)
        OCP_ERR(ctx,
                "Error in tesk_map_datatree_add_path_flagged for "
                "/components/component/state/oper-status oc_oper_status - %s rc- %d",
                status, (int)rc);
    OCP_END(ctx);
    return rc;
}

OCP_API uint32_t OCP_XO_MAN(inventory_invbasicbag_allocatedpower) OCP_XO_ARGS_
{
    TESK_ASSERT(ctx);
    OCP_START(ctx);
    OCP_CHECK_ARGS(ctx, node, out);
    // The figure is passed on as the device wrote it, with no change of unit. A missing value is
    // handled like a zero one: no leaf, and RC_OK.
    const char *power = value_of(node);
    uint32_t rc = RC_OK;
    /* A zero allocation ("0", "0.0") is no allocation. */
    if (power && power[0] != '0') {
        rc = add_leaf(ctx, out, "/components/component/state/allocated-power", NS_OC_PLATFORM,
                      power, NULL, 0);
        if (rc != RC_OK)
            OCP_ERR(ctx,
                    "tesk_map_datatree_add_path_flagged returned error for "
                    "/components/component/state/allocated-power allocated-power %s rc- %d",
                    power, (int)rc);
    }
    OCP_END(ctx);
    return rc;
}

/* Reads the entity's class into `cls`; a failed class lookup ends the mapper
 * with RC_OK. */
#define OCP_CLASS_READ(ctx, cls, lookup_failed, class_read)                     \
    do {                                                                        \
        const char *gate_text_ = NULL;                                          \
        uint32_t gate_rc_ = ocp::class_lookup(ctx, &gate_text_, &cls);          \
        if (gate_rc_ != RC_OK) {                                                \
            OCP_ERR(ctx, lookup_failed, (int)gate_rc_);                         \
            OCP_END(ctx);                                                       \
            return RC_OK;                                                       \
        }                                                                       \
        OCP_TRC(ctx, class_read, OCP_STR(gate_text_));                          \
    } while (0)

/* Maps the leaf only for the classes `pass` accepts: a failed class lookup or
 * another class skips it with RC_OK. Sets `cls` for the skip message. */
#define OCP_CLASS_GATE(ctx, cls, pass, lookup_failed, class_read, skipped, ...) \
    do {                                                                        \
        OCP_CLASS_READ(ctx, cls, lookup_failed, class_read);                    \
        if (!(pass)) {                                                          \
            OCP_TRC(ctx, skipped, ##__VA_ARGS__);                               \
            OCP_END(ctx);                                                       \
            return RC_OK;                                                       \
        }                                                                       \
    } while (0)

OCP_API uint32_t OCP_XO_MAN(inventory_invbasicbag_powercapacity) OCP_XO_ARGS_
{
    TESK_ASSERT(ctx);
    ocp::zq_class cls;
    OCP_START(ctx);
    OCP_CHECK_ARGS(ctx, node, out);
    // The gate contains return statements, so what follows runs only for a power supply. It also
    // fills `cls`, which the skip message prints. A class that cannot be read gives RC_OK too, and
    // the leaf is left out without stopping the walk.
    OCP_CLASS_GATE(ctx, cls, cls.major == ZQ_MAJOR_POWER_SUPPLY,
                   "tesk_map_get_node_info_mpls_static returned error. Ignoring... rc- %d",
                   "zq_class_index - %s",
                   "major_class and sub_class does not match POWERSUPPLY major_class: %d .. "
                   "Skipping",
                   (int)cls.major);
    const char *capacity = value_of(node);
    // The capacity is added even when the node has no value, and NULL is then passed as its text;
    // this is why the error message prints it through OCP_STR.
    uint32_t rc = add_leaf(ctx, out, "/components/component/power-supply/state/capacity",
                           NS_OC_PLATFORM_PSU, capacity, NULL, 1);
    if (rc != RC_OK)
        OCP_ERR(ctx,
                "tesk_map_datatree_add_path_flagged returned errorfor "
                "/components/component/power-supply/state/capacity oc_power_capacity %s rc- %d",
                OCP_STR(capacity), (int)rc);
    OCP_END(ctx);
    return rc;
}

namespace {

/* Adds the config leaf (when `with_config`) and then the state leaf of one
 * identity value, and marks them once both are in. On a failed add it stops
 * and leaves in *failed the path that failed. */
uint32_t add_config_and_state(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *const paths[2],
                              const char *ns, const char *value, bool with_config,
                              const char **failed)
{
    // Both entries start as null so that a leaf which is not made is ignored when the marks are
    // set. With the configuration leaf held back the loop starts at 1, created[0] stays null, and
    // paths[0] is never used.
    tesk_node_t *created[2] = {NULL, NULL};
    for (size_t i = with_config ? 0 : 1; i < 2; i++) {
        uint32_t rc = add_leaf(ctx, out, paths[i], ns, value, &created[i], 1);
        if (rc != RC_OK) {
            *failed = paths[i];
            // Leaving here after the second add failed keeps the configuration leaf that the first
            // one made. It stays in the tree unmarked, since marking comes after the loop.
            return rc;
        }
    }
    mark_platform_type(created[0]);
    mark_platform_type(created[1]);
    return RC_OK;
}

} // namespace

OCP_API uint32_t OCP_XO_MAN(inventory_fruinfo_cardadministrativestate) OCP_XO_ARGS_
{
    TESK_ASSERT(ctx);
    static const char *const paths[2] = {"/components/component/power-supply/config/enabled",
                                         "/components/component/power-supply/state/enabled"};
    ocp::zq_class cls;
    OCP_START(ctx);
    OCP_CHECK_ARGS(ctx, node, out);
    // Only major class 6 passes, whatever its sub class. Cards also carry this state, but the
    // leaves written below belong to a power supply, so for them the mapper ends here with RC_OK.
    OCP_CLASS_GATE(ctx, cls, cls.major == ZQ_MAJOR_POWER_SUPPLY,
                   "tesk_map_get_node_info_mpls_static_info returned error for "
                   "composite-class-code in /inventory/entities/entity/attributes/inv-basic-bag. "
                   "rc - %d",
                   "Received zq_class_index %s", "major_class is not POWER_SUPPLY.. Skipping");
    const char *enabled =
        zq_inv_to_oc_plat_card_admin_state_conv(ctx, node, out) ? "true" : "false";
    /* Enablement is not one of the configuration leaves the config-leaf test governs. */
    const char *failed = NULL;
    // `with_config` is true, so both leaves are always tried, the configuration one first.
    // `failed` is set only when an add goes wrong, and it is read only in that case.
    uint32_t rc =
        add_config_and_state(ctx, out, paths, NS_OC_PLATFORM_PSU, enabled, true, &failed);
    if (rc != RC_OK)
        OCP_ERR(ctx, "Error in tesk_map_datatree_add_path_flagged for %s rc - %d", failed,
                (int)rc);
    OCP_END(ctx);
    return rc;
}

OCP_API uint32_t OCP_XO_MAN(inventory_fruinfo_poweradministrativestate) OCP_XO_ARGS_
{
    TESK_ASSERT(ctx);
    static const char *const paths[2] = {"/components/component/linecard/config/power-admin-state",
                                         "/components/component/linecard/state/power-admin-state"};
    char state[VALUE_LEN] = {0};
    ocp::zq_class cls;
    OCP_START(ctx);
    OCP_CHECK_ARGS(ctx, node, out);
    // Both halves of the class must match, because major class 10 also covers processors,
    // controller cards and storage, whose entries must not receive linecard leaves.
    OCP_CLASS_GATE(ctx, cls, cls.major == ZQ_MAJOR_CARD && cls.sub == ZQ_SUB_LINECARD,
                   "tesk_map_get_node_info failed to get zq_class_index from "
                   "/inventory/entities/entity/attributes/inv-basic-bag. rc - %d",
                   "zq_class_index - %s",
                   "major_class and sub_class does not LINECARD major_class: %d sub_class: %d.. "
                   "Skipping",
                   (int)cls.major, (int)cls.sub);
    zq_inv_to_oc_plat_power_admin_state_conv(ctx, node, out, state);
    const char *failed = NULL;
    // The configuration leaf is written only when the request does not hold such leaves back; the
    // state leaf does not depend on that test. If the native node had no value, `state` is still
    // empty here and is added as an empty text.
    uint32_t rc = add_config_and_state(ctx, out, paths, NS_OC_PLATFORM_LINECARD, state,
                                       !ocp_config_leaves_held_back(ctx), &failed);
    if (rc != RC_OK)
        OCP_ERR(ctx,
                "tesk_map_datatree_add_path_flagged returned errorfor %s oc_power_admin_state %s "
                "rc- %d",
                failed, state, (int)rc);
    OCP_END(ctx);
    return rc;
}

/* ---- sensor readings ---- */

namespace {

// These sub classes count only together with the sensor major class, which the calling mapper
// tests before it hands over the sub class. Under another major class the same number means
// something else: sub class 1 of class 23 is OPTICAL_CHANNEL in k_class_types.
constexpr uint32_t ZQ_SUB_VOLTAGE = 1;
constexpr uint32_t ZQ_SUB_FAN_SPEED = 3;
constexpr uint32_t ZQ_SUB_CURRENT = 4;
constexpr uint32_t ZQ_SUB_POWER = 5;

// Leaves room for nineteen characters and the terminator. A positive reading with twelve digits
// before the point and six after it, such as 999999930368.000000, just fits; the same reading with
// a minus sign does not and is refused as a whole, not cut short.
constexpr size_t READING_LEN = 20;
typedef char reading_text[READING_LEN];

/* Single precision, as the device reports; a reading beyond float's range
 * becomes an infinity rather than an undefined conversion. */
float to_float(double d)
{
    // The limits are compared in double, before narrowing, so 1e39 is caught here. A value that is
    // not a number fails both comparisons and passes through the cast unchanged; the later range
    // tests have to deal with it.
    if (d > FLT_MAX)
        return INFINITY;
    if (d < -FLT_MAX)
        return -INFINITY;
    return (float)d;
}

float parse_reading(const char *text)
{
    return to_float(ocp::read_decimal(text));
}

/* The decimal digits of v, after a '-' when negative, written back from p;
 * the first of them. */
char *digits_before(char *p, uint64_t v, bool negative)
{
    // The loop body runs once even for zero, so 0 gives the digit "0" and not an empty text.
    // Digits come out lowest first, which is why they are written from right to left; the caller
    // must leave enough room below p for them and the sign.
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        *--p = '-';
    return p;
}

/* The text from p to end as a reading; false, with no text, when it would
 * not fit. */
bool put_reading(reading_text text, const char *p, const char *end)
{
    size_t len = (size_t)(end - p);
    // The test comes before the copy and refuses a text of exactly READING_LEN characters, because
    // the terminator needs a place as well. The source text is not terminated, so its length comes
    // from the two pointers.
    if (len >= READING_LEN) {
        text[0] = '\0';
        return false;
    }
    memcpy(text, p, len);
    text[len] = '\0';
    return true;
}

/* Six decimals; false, with no text, when the text would not fit. A finite
 * reading below a million million is printed as "%f" prints it, without
 * printf: its exact value in millionths, rounded half to even. */
bool float_text(float f, reading_text text)
{
    // Sends infinities, non-numbers and large values to snprintf. The limit also keeps the integer
    // path below from overflowing: a magnitude under 10^12 times a million stays under 10^18,
    // which fits in 64 bits. An infinity prints as a short word and so is accepted here;
    // convert_power still refuses it, through int_text.
    if (!isfinite(f) || fabsf(f) >= 1e12f) {
        int n = snprintf(text, READING_LEN, "%f", (double)f);
        // snprintf returns the length the full text would have had, so a value of 20 or more means
        // it was cut. The cut text is then thrown away, since a shortened number would be read as
        // a different reading.
        if (n < 0 || (size_t)n >= READING_LEN) {
            text[0] = '\0';
            return false;
        }
        return true;
    }
    int e;
    // Scaling the fraction by 2^24 takes in all the bits of a float, so m is exact. For 1.5,
    // frexpf gives 0.75 with e = 1, m becomes 12582912 and shift is -23. For zero, m is 0 and the
    // steps below yield "0.000000".
    uint64_t m = (uint64_t)ldexpf(frexpf(fabsf(f), &e), 24); /* |f| = m * 2^(e-24) */
    int shift = e - 24;
    uint64_t millionths;
    if (shift >= 0) {
        // The reading is a whole number here, so shifting m gives its exact value and no rounding
        // is needed.
        millionths = (m << shift) * 1000000u;
    } else if (shift <= -45) {
        millionths = 0; /* m * 10^6 < 2^44: below half a millionth */
    } else {
        // The shift to the right is between 1 and 44 places here, and m times a million is below
        // 2^44, so neither step can overflow. For 1.5 the product 12582912000000 shifted right by
        // 23 gives 1500000 millionths with nothing left over.
        uint64_t scaled = m * 1000000u;
        uint64_t rest = scaled & ((uint64_t{1} << -shift) - 1);
        uint64_t half = uint64_t{1} << (-shift - 1);
        millionths = scaled >> -shift;
        // Rounds up above the half, and on an exact half only when the last digit is odd. 1/128 is
        // 7812.5 millionths and stays at 7812, printing "0.007812"; 3/128 is 23437.5 and goes up
        // to 23438, printing "0.023438". Always rounding halves up would differ from what "%f"
        // prints.
        if (rest > half || (rest == half && (millionths & 1)))
            millionths++;
    }
    // Larger than a reading on purpose: a negative twelve-digit value takes twenty characters, and
    // it has to be written out in full before put_reading can measure and refuse it.
    char digits[READING_LEN + 8];
    char *end = digits + sizeof digits, *p = end;
    for (int i = 0; i < 6; i++, millionths /= 10)
        *--p = char('0' + millionths % 10);
    *--p = '.';
    // After the loop has taken six digits, `millionths` holds only the whole part: 1500000 has
    // become 1. The sign comes from signbit and not from a comparison with zero, so a tiny
    // negative reading that rounds to nothing prints as "-0.000000", just as printf would show it.
    return put_reading(text, digits_before(p, millionths, signbit(f)), end);
}

/* Truncated toward zero; false, with no text, when the reading is not finite
 * or outside int's range, where truncation has no defined result. */
bool int_text(float f, reading_text text)
{
    // Written as a negated range so that a value which is not a number, for which both comparisons
    // are false, is refused too. The bounds are exclusive and are compared in double, where both
    // are exact: -2147483648 passes and 2147483648 does not.
    if (!((double)f > -2147483649.0 && (double)f < 2147483648.0)) {
        text[0] = '\0';
        return false;
    }
    // Held in 64 bits so that the smallest int can be negated without overflow. Since the sign is
    // taken from the truncated number, -3.7 gives "-3" but -0.5 gives "0" without a minus.
    int64_t whole = (int)f;
    uint64_t magnitude = (uint64_t)(whole < 0 ? -whole : whole);
    char digits[READING_LEN];
    char *end = digits + sizeof digits;
    return put_reading(text, digits_before(end, magnitude, whole < 0), end);
}

/* A power reading in watts, or in dBm or dB made linear (dBm to watts, dB to a
 * ratio), as a float and an integer text. False, with both texts empty, for
 * any other units or a reading that has no such texts. */
bool convert_power(const char *reading, const char *units, reading_text ftext,
                   reading_text itext)
{
    // The unit names are compared exactly and in lower case. Any other spelling counts as an
    // unknown unit, and the caller then reports the native text unchanged.
    bool dbm = strcmp(units, "dbm") == 0;
    bool db = strcmp(units, "db") == 0;
    float f = parse_reading(reading);
    // Subtracting 30 turns dBm into decibels above one watt, after which both logarithmic units
    // share one formula. 30 dBm becomes 0 and then 1 watt, giving "1.000000" and "1"; 20 dB
    // becomes a ratio of 100.
    if (dbm)
        f = f - 30.0f;
    if (dbm || db)
        f = to_float(pow(10.0, (double)(f / 10.0f)));
    // Both texts must succeed, since the caller uses one flag for the pair. A level of 400 dB
    // overflows to infinity, which float_text writes but int_text refuses; the float text already
    // written is then cleared below so that no half result is left.
    if ((dbm || db || strcmp(units, "watts") == 0) && float_text(f, ftext) && int_text(f, itext))
        return true;
    ftext[0] = itext[0] = '\0';
    return false;
}

uint32_t power_reading(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                       const char *name, const char *func)
{
    OCP_TRC_FOR(ctx, func,
                "major_class and sub_class match Power Voltage sensor, updating 'used power'");
    const char *units = NULL;
    uint32_t rc = tesk_map_get_node_info(
        ctx, "/inventory/entities/entity/attributes/env-sensor-info-xml", "units", &units);
    if (rc != RC_OK) {
        OCP_ERR_FOR(ctx, func,
                    "tesk_map_get_node_info failed to get units from "
                    "/inventory/entities/entity/attributes/env-sensor-info-xml rc - %d",
                    (int)rc);
        // Setting the units back to null makes a failed lookup look the same as missing units, so
        // the conversion is skipped and the native text is used.
        units = NULL;
    }
    OCP_TRC_FOR(ctx, func, "Power Units: %s", OCP_STR(units));

    reading_text watts = "", whole_watts = "";
    bool converted = false;
    const char *reading = value_of(node);
    // The conversion compares and parses both strings without testing them, so neither may be null
    // here. When one is missing, `converted` stays false and the adds below fall back to the
    // node's own text.
    if (units && reading) {
        converted = convert_power(reading, units, watts, whole_watts);
        OCP_TRC_FOR(ctx, func, "Power Value float- %s", watts);
        OCP_TRC_FOR(ctx, func, "Power Value int- %s", whole_watts);
    }

    rc = add_leaf(ctx, out, "/components/component/state/used-power", NS_OC_PLATFORM,
                  converted ? whole_watts : node->value, NULL, 0);
    if (rc != RC_OK)
        OCP_ERR_FOR(ctx, func,
                    "tesk_map_datatree_add_path_flagged failed for "
                    "/components/component/state/used-power rc - %d",
                    (int)rc);

    // The name can be null, because the calling mapper goes on after a failed name lookup; the
    // sensor then counts only toward used power.
    if (name && strstr(name, "Output Power")) {
        OCP_TRC_FOR(ctx, func,
                    "Entity name %s matches output power sensor, updating powersupply-output power",
                    name);
        // This result replaces that of the used-power add, whose failure has by then only been
        // logged.
        rc = add_leaf(ctx, out, "/components/component/power-supply/state/output-power",
                      NS_OC_PLATFORM_PSU, converted ? watts : node->value, NULL, 1);
        if (rc != RC_OK)
            OCP_ERR_FOR(ctx, func,
                        "tesk_map_datatree_add_path_flagged failed for "
                        "/components/component/power-supply/state/output-power rc - %d",
                        (int)rc);
    } else {
        OCP_TRC_FOR(ctx, func, "Entity name %s does not match output power sensor", OCP_STR(name));
    }
    return rc;
}

/* Currents and voltages come in milli-units; the entity's name says whether
 * the supply's input or output is measured, input first. Leaves `rc` with the
 * last add's result. */
#define OCP_SCALED_READING(value_trace, in_word, in_trace, in_path, in_failed, out_word,   \
                           out_trace, out_path, out_failed, no_match)                       \
    do {                                                                                \
        reading_text scaled_ = "";                                                      \
        const char *reading_ = value_of(node);                                          \
        if (reading_ && float_text(parse_reading(reading_) / 1000.0f, scaled_))         \
            OCP_TRC_FOR(ctx, func, value_trace, scaled_);                               \
        if (!name)                                                                      \
            break;                                                                      \
        const char *put_ = scaled_[0] ? scaled_ : node->value;                          \
        if (strstr(name, in_word)) {                                                    \
            OCP_TRC_FOR(ctx, func, in_trace, name);                                     \
            rc = add_leaf(ctx, out, in_path, NS_OC_PLATFORM_PSU, put_, NULL, 1);        \
            if (rc != RC_OK)                                                            \
                OCP_ERR_FOR(ctx, func, in_failed, (int)rc);                             \
        } else if (strstr(name, out_word)) {                                            \
            OCP_TRC_FOR(ctx, func, out_trace, name);                                    \
            rc = add_leaf(ctx, out, out_path, NS_OC_PLATFORM_PSU, put_, NULL, 1);       \
            if (rc != RC_OK)                                                            \
                OCP_ERR_FOR(ctx, func, out_failed, (int)rc);                            \
        } else {                                                                        \
            OCP_TRC_FOR(ctx, func, no_match, name);                                     \
        }                                                                               \
    } while (0)

// The prefixes are joined to the rest of each path and message by the compiler, so they can only
// stand next to string literals, never next to variables.
#define OCP_PSU_STATE "/components/component/power-supply/state/"
#define OCP_ADD_FAILED "tesk_map_datatree_add_path_flagged failed for "

/* The reading of a sensor (major class 11), by what it measures. */
uint32_t sensor_reading(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, uint32_t sub,
                        const char *name, const char *func)
{
    uint32_t rc = RC_OK;
    // The caller has already made sure that the entity is a sensor. Power, current and voltage are
    // converted; fan speed and temperature are passed on as the device wrote them. A sub class
    // without a case is no error and adds nothing.
    switch (sub) {
    case ZQ_SUB_POWER:
        return power_reading(ctx, node, out, name, func);
    case ZQ_SUB_FAN_SPEED:
        OCP_TRC_FOR(ctx, func,
                    "major_class and sub_class match Fan speed sensor, updating 'fan-speed'");
        rc = add_leaf(ctx, out, "/components/component/fan/state/speed", NS_OC_PLATFORM_FAN,
                      node->value, NULL, 1);
        if (rc != RC_OK)
            OCP_ERR_FOR(ctx, func,
                        OCP_ADD_FAILED "/components/component/fan/state/speed rc - %d", (int)rc);
        return rc;
    case ZQ_SUB_CURRENT:
        OCP_TRC_FOR(ctx, func, "major_class and sub_class match current sensor");
        // A reading of "12500" is divided by 1000 and reported as "12.500000" amps. When the
        // result has no fitting text, the native text is used instead. Without an entity name the
        // macro's `break` leaves only its own do-while, so control still reaches the return below,
        // with RC_OK and no leaf added.
        OCP_SCALED_READING(
            "Current sensor value in Amps: %s", "Input Current",
            "Entity name %s matches input current, updating powersupply-input current",
            OCP_PSU_STATE "input-current", OCP_ADD_FAILED OCP_PSU_STATE "input-current rc - %d",
            "Output Current",
            "Entity name %s matches output current, updating powersupply-output current",
            OCP_PSU_STATE "output-current", OCP_ADD_FAILED OCP_PSU_STATE "output-current rc - %d",
            "Entity name %s does not match power supply input and output current");
        return rc;
    case ZQ_SUB_VOLTAGE:
        OCP_TRC_FOR(ctx, func, "major_class and sub_class match voltage sensor");
        // Follows the same steps as the current sensor, so "12000" becomes "12.000000" volts. The
        // direction is recognised only by the words in the entity's name; a voltage sensor with
        // neither phrase is traced and left out, since its reading cannot be tied to a side of the
        // supply.
        OCP_SCALED_READING(
            "Voltage sensor value in Volts: %s", "Input Voltage",
            "Entity name %s matches input voltage, updating powersupply-input voltage",
            OCP_PSU_STATE "input-voltage", OCP_ADD_FAILED OCP_PSU_STATE "input-voltage rc - %d",
            "Output Voltage",
            "Entity name %s matches output voltage, updating powersupply-output voltage",
            OCP_PSU_STATE "output-voltage", OCP_ADD_FAILED OCP_PSU_STATE "output-voltage rc- %d",
            "Entity name %s does not match input and output voltage for power supply");
        return rc;
    case ocp::ZQ_SUB_TEMPERATURE:
        OCP_TRC_FOR(ctx, func,
                    "major_class and sub_class match temperature sensor, updating "
                    "temperature-instant");
        // Only the momentary temperature is written here. The average, minimum, maximum and
        // interval come from the env-sensor-info container and have mappers of their own further
        // down.
        rc = add_leaf(ctx, out, "/components/component/state/temperature/instant", NS_OC_PLATFORM,
                      node->value, NULL, 0);
        if (rc != RC_OK)
            OCP_ERR_FOR(ctx, func,
                        OCP_ADD_FAILED "/components/component/state/temperature/instant rc - %d",
                        (int)rc);
        return rc;
    default:
        OCP_TRC_FOR(ctx, func, "sub_class %d does not match any sensors.. Ignoring", (int)sub);
        return RC_OK;
    }
}

} // namespace

OCP_API uint32_t OCP_XO_MAN(inventory_envsensorinfoxml_value) OCP_XO_ARGS_
{
    TESK_ASSERT(ctx);
    OCP_START(ctx);
    OCP_CHECK_ARGS(ctx, node, out);
    ocp::zq_class cls;
    // Only reads the class, with no test for a particular one, because the sub class still decides
    // where the reading goes. A failed lookup returns RC_OK from inside the macro.
    OCP_CLASS_READ(ctx, cls,
                   "tesk_map_get_node_info failed to get zq_class_index from "
                   "/inventory/entities/entity/attributes/inv-basic-bag rc - %d",
                   "zq_class_index - %s");

    const char *name = NULL;
    uint32_t rc = tesk_map_get_node_info(ctx, "/inventory/entities/entity", "name", &name);
    if (rc != RC_OK) {
        OCP_ERR(ctx,
                "tesk_map_get_node_info failed to get name from /inventory/entities/entity rc - %d",
                (int)rc);
        // Continuing without a name keeps most readings: fan speed, temperature and used power do
        // not need it. Only the power supply leaves are lost, because the side being measured is
        // known from the name alone.
        name = NULL;
    }

    // Resets the code so that a failed name lookup, already logged, does not become the mapper's
    // result when the entity is no sensor or its reading is added without trouble.
    rc = RC_OK;
    if (cls.major != ocp::ZQ_MAJOR_SENSOR)
        OCP_TRC(ctx, "major_class %d does not match sensor.. Ignoring", (int)cls.major);
    else
        rc = sensor_reading(ctx, node, out, cls.sub, name, __func__);
    OCP_END(ctx);
    return rc;
}

namespace {

/* Whether the entity being walked is a temperature sensor, its class read
 * afresh; a failed lookup is logged, and is none. Logs under func. */
bool is_temperature_sensor(tesk_map_ctx_t *ctx, const char *func)
{
    const char *text = NULL;
    ocp::zq_class cls;
    uint32_t rc = ocp::class_lookup(ctx, &text, &cls);
    if (rc != RC_OK) {
        OCP_ERR_FOR(ctx, func,
                    "tesk_map_get_node_info failed to get zq_class_index from "
                    "/inventory/entities/entity/attributes/inv-basic-bag Ignoring... rc - %d %s",
                    (int)rc, OCP_STR(text));
        return false;
    }
    OCP_TRC_FOR(ctx, func, "Fetched zq_class_index - %s", OCP_STR(text));
    // The qualified call goes to the plain test of a class pair in the shared helpers; this
    // function of the same name puts the lookup and the messages around it. The ocp:: prefix keeps
    // the two apart for the reader.
    if (!ocp::is_temperature_sensor(cls)) {
        OCP_TRC_FOR(ctx, func,
                    "major_class and sub_class does not belong to TEMP sensor major_class: %d "
                    "sub_class: %d.. Skipping",
                    (int)cls.major, (int)cls.sub);
        return false;
    }
    return true;
}

} // namespace

/* The temperature statistics, only for temperature sensors. They make no
 * argument check of their own, but never read through an absent node. */
#define OPER_TEMPERATURE_STATS(X) \
    X(average, "avg") X(minimum, "min") X(maximum, "max") X(interval, "interval")

// Makes one mapper for each statistic, with the native word in its name and the OpenConfig word in
// its path, so `average` is written to temperature/avg. The value is copied unconverted. For an
// entity that is no temperature sensor the result is RC_OK and nothing is added.
#define OPER_TEMPERATURE_STAT(leaf, oc_leaf)                                                  \
    OCP_API uint32_t OCP_XO_MAN(inventory_envsensorinfo_##leaf) OCP_XO_ARGS_                  \
    {                                                                                         \
        TESK_ASSERT(ctx);                                                                     \
        OCP_START(ctx);                                                                       \
        uint32_t rc = RC_OK;                                                                  \
        if (is_temperature_sensor(ctx, __func__))                                             \
            rc = add_leaf(ctx, out, "/components/component/state/temperature/" oc_leaf,       \
                          NS_OC_PLATFORM, node ? node->value : NULL, NULL, 0);                \
        OCP_END(ctx);                                                                         \
        return rc;                                                                            \
    }
OPER_TEMPERATURE_STATS(OPER_TEMPERATURE_STAT)

/* ---- temperature alarms, linecard slot and node memory ---- */

/* ---- temperature alarms ---- */

namespace {

constexpr const char *k_threshold_path = "/inventory/entities/entity/attributes/threshold";

/* A threshold level as the alarm mappers read it: its tag, and how the
 * messages name its threshold-value. */
struct alarm_level {
    // This text is also used as the container name in the threshold lookups, so it must match the
    // native tag exactly; value_name appears in messages only.
    const char *name;
    const char *value_name;
};

/* In the order the alarm status reads them. */
constexpr alarm_level k_alarm_levels[] = {
    {"minor-lo", "minor_lo_thresh_val"},       {"minor-hi", "minor_hi_thresh_val"},
    {"major-lo", "major_lo_thresh_val"},       {"major-hi", "major_hi_thresh_val"},
    {"critical-lo", "critical_lo_thresh_val"}, {"critical-hi", "critical_hi_thresh_val"},
};

/* One severity: its identity and its lo and hi levels. */
struct alarm_severity {
    const char *value;
    // References into k_alarm_levels, not copies. They can be part of a constexpr object because
    // the table lives for the whole run of the program.
    const alarm_level &lo, &hi;
};

// The positions depend on the table's order, where each severity's lo level comes directly before
// its hi level. If rows are moved, these indices must follow, or a severity would be judged by the
// levels of another.
constexpr alarm_severity k_minor = {"MINOR", k_alarm_levels[0], k_alarm_levels[1]};
constexpr alarm_severity k_major = {"MAJOR", k_alarm_levels[2], k_alarm_levels[3]};
constexpr alarm_severity k_critical = {"CRITICAL", k_alarm_levels[4], k_alarm_levels[5]};

/* A level is on when its threshold-evaluation and threshold-notification-enabled
 * both begin with "true". Both are read, whatever the first says; index
 * numbers the level in the messages. */
bool level_is_on(tesk_map_ctx_t *ctx, const char *func, const alarm_level &level, int index)
{
    static const char *const params[] = {"threshold-evaluation", "threshold-notification-enabled"};
    // Starts as true and can only be turned off, so both parameters have to agree. An evaluation
    // of "true" with notification at "false" leaves the level off.
    bool on = true;
    for (int p = 0; p < 2; p++) {
        const char *text = NULL;
        uint32_t rc = tesk_map_get_node_info_inv_thresh_static(ctx, k_threshold_path, level.name,
                                                               "thresh-bag", params[p], &text);
        if (rc != RC_OK) {
            OCP_ERR_FOR(ctx, func,
                        "tesk_map_get_node_info failed to get thresh_param[%d][%d] from "
                        "/inventory/entities/entity/attributes/threshold/%s/thresh-bag "
                        "Ignoring... rc - %d %s",
                        index, p, level.name, (int)rc, OCP_STR(text));
            // A parameter that cannot be read counts as not set. The loop goes on to the second
            // one, so that its value or its failure is logged as well.
            on = false;
            continue;
        }
        OCP_TRC_FOR(ctx, func, "thresh_param[%d][%d]: %s", index, p, OCP_STR(text));
        // Only the first four characters are compared, so a longer text beginning with "true" also
        // passes. A lookup that succeeds without a text turns the level off before the comparison
        // can touch a null pointer.
        on = on && text && strncmp(text, "true", 4) == 0;
    }
    return on;
}

uint32_t report_alarm_status(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *func)
{
    bool alarm = false;
    // The call stands to the left of the `||` so that all six levels are read and logged even
    // after one is found on. With the operands swapped, the first active level would stop the
    // later lookups. The status is written either way, as "false" when no level is on.
    for (int i = 0; i < int(std::size(k_alarm_levels)); i++)
        alarm = level_is_on(ctx, func, k_alarm_levels[i], i) || alarm;
    return tesk_map_datatree_add_path_flagged(
        ctx, out, "/components/component/state/temperature/alarm-status", NS_OC_PLATFORM,
        alarm ? "true" : "false", NULL, NULL, 0, 0);
}

uint32_t report_severity(tesk_map_ctx_t *ctx, tesk_node_t *out, const alarm_severity &sev,
                         const char *func)
{
    // Both levels are read into variables before the decision, so the messages show both. If
    // neither is on, no severity and no threshold are added, and this is not an error.
    bool lo_on = level_is_on(ctx, func, sev.lo, 0);
    bool hi_on = level_is_on(ctx, func, sev.hi, 1);
    if (!lo_on && !hi_on)
        return RC_OK;

    tesk_node_t *created = NULL;
    uint32_t rc = tesk_map_datatree_add_path_flagged(
        ctx, out, "/components/component/state/temperature/alarm-severity", NS_OC_PLATFORM,
        sev.value, NULL, &created, 0, 0);
    if (rc != RC_OK) {
        OCP_ERR_FOR(ctx, func,
                    "Error in tesk_map_datatree_add_path_flagged for alarm-severity - %d", (int)rc);
        // A threshold without its severity would mean little, so a failed add ends the report here
        // with that error.
        return rc;
    }
    // Marks the value as an identity in the alarm types namespace. mark_platform_type cannot be
    // used because it sets the platform types namespace. As there, the flag is set only when the
    // copy of the namespace was obtained.
    if (created) {
        created->value_ns =
            tesk_strdup(NS_OC_ALARM_TYPES, "TESK_NS_VARNOK_ZEM_ZQ_INVMGR_OPER_OC_ALARM_TYPES");
        if (created->value_ns)
            created->mark_flags |= MARK_VALUE_NS;
    }

    /* With both levels on, the hi level's threshold is the one reported. A
     * threshold-value without text is no threshold. */
    const alarm_level &level = hi_on ? sev.hi : sev.lo;
    const char *value = NULL;
    // With minor-lo and minor-hi both on, the leaf reads MINOR and the threshold comes from
    // minor-hi; with only minor-lo on, it comes from minor-lo. If the threshold cannot be read,
    // the severity already added stays and the mapper still succeeds.
    rc = tesk_map_get_node_info_inv_thresh_static(ctx, k_threshold_path, level.name, "thresh-bag",
                                                  "threshold-value", &value);
    if (rc != RC_OK || !value) {
        OCP_ERR_FOR(ctx, func,
                    "tesk_map_get_node_info failed to get %s from "
                    "/inventory/entities/entity/attributes/threshold/%s/thresh-bag Ignoring... "
                    "rc - %d %s",
                    level.value_name, level.name, (int)rc, OCP_STR(value));
        return RC_OK;
    }
    OCP_TRC_FOR(ctx, func, "%s : %s", level.value_name, value);
    rc = tesk_map_datatree_add_path_flagged(
        ctx, out, "/components/component/state/temperature/alarm-threshold", NS_OC_PLATFORM,
        value, NULL, &created, 0, 0);
    if (rc != RC_OK)
        OCP_ERR_FOR(ctx, func,
                    "Error in tesk_map_datatree_add_path_flagged for alarm-threshold - %d",
                    (int)rc);
    return rc;
}

/* Every alarm mapper: its argument check and class test, then its report (a
 * severity, or the alarm status when sev is absent). */
uint32_t map_alarm(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                   const alarm_severity *sev, const char *func)
{
    // The generated mappers of three threshold-notification-enabled leaves lead here: minor-lo and
    // major-lo each report their severity, and critical-lo reports the alarm status and then the
    // critical severity. The other levels' leaves start nothing, because the reports fetch every
    // level they need by path. The node is therefore only tested for presence, and its value is
    // never used.
    TESK_ASSERT(ctx);
    OCP_TRC_FOR(ctx, func, "Start");
    // Written out here because the messages must carry the name of the calling mapper, which
    // reaches this function as `func`.
    if (!node || !out) {
        OCP_ERR_FOR(ctx, func, OCP_MSG_INVALID_ARGS);
        tesk_oc_error_path(ctx);
        return RC_INVALID_ARGS;
    }
    uint32_t rc = RC_OK;
    if (is_temperature_sensor(ctx, func))
        rc = sev ? report_severity(ctx, out, *sev, func) : report_alarm_status(ctx, out, func);
    OCP_TRC_FOR(ctx, func, "End");
    return rc;
}

} // namespace

#define OPER_ALARM_MAPPER(id, sev)                                                            \
    OCP_API uint32_t OCP_XO_MAN(id) OCP_XO_ARGS_                                              \
    {                                                                                         \
        return map_alarm(ctx, node, out, sev, __func__);                                      \
    }
// Passing NULL selects the alarm status, and a severity's address selects that severity. __func__
// is expanded inside each generated mapper, so the log tells the four apart although they share
// one body.
OPER_ALARM_MAPPER(inventory_threshold_threshbag_alarm_status, NULL)
OPER_ALARM_MAPPER(inventory_threshold_threshbag_alarm_severity_minor, &k_minor)
OPER_ALARM_MAPPER(inventory_threshold_threshbag_alarm_severity_major, &k_major)
OPER_ALARM_MAPPER(inventory_threshold_threshbag_alarm_severity_critical, &k_critical)

/* ---- linecard slot ---- */

OCP_API uint32_t OCP_XO_MAN(inventory_nodeid_nodeid) OCP_XO_ARGS_
{
    TESK_ASSERT(ctx);
    OCP_START(ctx);
    OCP_CHECK_ARGS(ctx, node, out);
    // Without a node identifier there is no slot to work out. The test comes before the class
    // lookup, so an empty leaf costs no lookup and leaves no message about the class.
    if (!(node->node_flags & NODE_HAS_VALUE)) {
        OCP_END(ctx);
        return RC_OK;
    }
    ocp::zq_class cls;
    OCP_CLASS_GATE(ctx, cls, cls.major == ZQ_MAJOR_CARD && cls.sub == ZQ_SUB_LINECARD,
                   "tesk_map_get_node_info failed to get zq_class_index from "
                   "/inventory/entities/entity/attributes/inv-basic-bag. rc - %d",
                   "zq_class_index - %s", "composite_class does not match the LINECARD, ignoring");
    uint32_t rack = 0, slot = 0, instance = 0;
    // A result other than 0 means the fields were not extracted, so the slot must not be used. The
    // leaf is left out with RC_OK, since one unreadable identifier should not end the walk. Rack
    // and instance are collected only because the call delivers all three fields.
    if (nodeid_extract_fields(ocp::parse_node_id(node->value), &rack, &slot, &instance) != 0) {
        OCP_ERR(ctx, "nodeid_extract_fields returned error");
        OCP_END(ctx);
        return RC_OK;
    }
    char slot_str[12]; /* "-2147483648" */
    itoa((int)slot, slot_str, 10);
    uint32_t rc = tesk_map_datatree_add_path_flagged(
        ctx, out, "/components/component/linecard/state/slot-id", NS_OC_PLATFORM_LINECARD,
        slot_str, NULL, NULL, 0, 1);
    if (rc != RC_OK)
        OCP_ERR(ctx,
                "tesk_map_datatree_add_path_flagged returned error for "
                "/components/component/linecard/state/slot-id slot_str: %s rc - %d",
                slot_str, (int)rc);
    OCP_END(ctx);
    return rc;
}

/* ---- node memory ---- */

namespace {

/* Set once the system database client library has been found; never cleared. */
int g_mirox_available = 0;

// Remembers only success. While the library cannot be read, each call looks again, so one that
// turns up later is noticed; once found, the file system is not asked again.
bool mirox_available()
{
    if (!g_mirox_available && access(MIROX_LIBRARY_PATH, R_OK) == 0)
        g_mirox_available = 1;
    return g_mirox_available != 0;
}

/* Where a node's memory record is published, by whether the node is the admin
 * virtual machine. */
struct memory_source {
    // Ends with a slash because the item path is given relative to it: node 0x1f is read as
    // "1f/show_mem" below "/oper/memstat/node/".
    const char *bind_path;
    uint32_t bind_flags;
};
constexpr memory_source k_node_memory = {"/oper/memstat/node/", MIROX_BIND_LOCAL};
constexpr memory_source k_admin_memory = {"/admin/oper/ipc/gl/inventory/mem/", 0};

// The decoders fill this with what is to be reported, so that add_memory need not know which
// record it came from. Figures of the admin record are turned from kilobytes into bytes on the
// way, while those of the node record are taken as they stand.
struct memory_figures {
    uint64_t total;
    uint64_t utilized;
};

/* Free memory above the total is a record at odds with itself: nothing is
 * taken as used rather than a wrapped figure. */
uint64_t used_of(tesk_map_ctx_t *ctx, const char *func, uint64_t total, uint64_t free_memory)
{
    // Both figures are unsigned, so subtracting a larger free amount would wrap to a huge number;
    // equal figures are fine and give 0.
    if (free_memory <= total)
        return total - free_memory;
    OCP_ERR_FOR(ctx, func, "free memory %lu above total memory %lu, utilized_memory taken as 0",
                free_memory, total);
    return 0;
}

bool decode_admin_memory(tesk_map_ctx_t *ctx, const char *func, const void *data,
                         uint32_t length, memory_figures *f)
{
    inv_admin_mempool_data rec;
    if (bag_decode(data, length, &rec, &inv_admin_mempool_data_bag) != 0) {
        OCP_ERR_FOR(ctx, func, "Failed to decode bag");
        // Returns without freeing anything, since the release at the end belongs to a record that
        // was decoded. `f` has not been filled, so the caller must not report it.
        return false;
    }
    // The cast comes before the multiplication so that the product is formed in 64 bits: 8388608
    // KB is 8589934592 bytes, more than 32 bits can hold.
    f->total = (uint64_t)rec.total_kb * 1024;
    // The subtraction is done in kilobytes and the result scaled afterwards. With 4096 KB in total
    // and 1024 KB free, 3072 KB are used, which is 3145728 bytes.
    f->utilized = used_of(ctx, func, rec.total_kb, rec.free_kb) * 1024;
    OCP_TRC_FOR(ctx, func, "total_memory = %lu B available_memory = %u KB utilized_memory = %lu B",
                f->total, rec.free_kb, f->utilized);
    // Releases what decoding attached to the record, so it has to follow the last use of `rec`,
    // the trace above included. The figures are plain numbers already copied out and remain valid.
    bag_free_indirections(&rec, &inv_admin_mempool_data_bag);
    return true;
}

bool decode_node_memory(tesk_map_ctx_t *ctx, const char *func, const void *data, uint32_t length,
                        memory_figures *f)
{
    node_mem_info rec;
    if (bag_decode(data, length, &rec, &node_mem_info_bag) != 0) {
        OCP_ERR_FOR(ctx, func, "Failed to decode bag");
        return false;
    }
    // Unlike the admin record, this one is not multiplied by 1024. A change to one decoder's
    // scaling must not be carried over to the other.
    f->total = rec.SystemRAMMemory;
    f->utilized = used_of(ctx, func, rec.SystemRAMMemory, rec.FreeApplicationMemory);
    OCP_TRC_FOR(ctx, func, "total_memory = %lu available_memory = %lu utilized_memory = %lu",
                rec.SystemRAMMemory, rec.FreeApplicationMemory, f->utilized);
    bag_free_indirections(&rec, &node_mem_info_bag);
    return true;
}

/* The item below the bind that holds the node's record; false when the node
 * identifier cannot be read, and then nothing is to be read. */
bool memory_item_path(tesk_map_ctx_t *ctx, const char *func, uint32_t id, bool admin,
                      char (&item_path)[256])
{
    if (!admin) {
        // The identifier is written in hexadecimal without a prefix. The array is taken by
        // reference, so sizeof gives its full 256 bytes and not the size of a pointer.
        snprintf(item_path, sizeof item_path, "%x/show_mem", id);
        return true;
    }
    uint32_t rack = 0, slot = 0, instance = 0;
    int rc = nodeid_extract_fields(id, &rack, &slot, &instance);
    OCP_TRC_FOR(ctx, func, "nodeid fields: rack: %x, slot: %x inst: %x rc: %d", rack, slot,
                instance, rc);
    if (rc != 0) {
        OCP_ERR_FOR(ctx, func, "nodeid_extract_fields returned error");
        return false;
    }
    // The admin record is filed by rack as well, so the identifier has to be split first. The rack
    // is written in decimal and the node in hexadecimal: node 0x1f in rack 0 gives
    // "rack/0/location/1f".
    snprintf(item_path, sizeof item_path, "rack/%d/location/%x", (int)rack, id);
    return true;
}

uint32_t add_memory(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *func,
                    const memory_figures &f)
{
    // Twenty digits are enough for the largest 64-bit number, and one more byte holds the
    // terminator.
    char total[21], utilized[21];
    snprintf(total, sizeof total, "%lu", f.total);
    snprintf(utilized, sizeof utilized, "%lu", f.utilized);
    // The leaf named `available` receives the total memory, not what is free; free memory enters
    // only through the utilized figure. A failure here is logged and the second leaf is still
    // tried, its result then replacing this one.
    uint32_t rc = tesk_map_datatree_add_path_flagged(
        ctx, out, "/components/component/state/memory/available", NS_OC_PLATFORM, total, NULL,
        NULL, 0, 0);
    if (rc != RC_OK)
        OCP_ERR_FOR(ctx, func,
                    "tesk_map_datatree_add_path_flagged returned error for "
                    "/components/component/state/memory/available total_memory %s rc = %d",
                    total, (int)rc);
    rc = tesk_map_datatree_add_path_flagged(ctx, out,
                                            "/components/component/state/memory/utilized",
                                            NS_OC_PLATFORM, utilized, NULL, NULL, 0, 0);
    if (rc != RC_OK)
        OCP_ERR_FOR(ctx, func,
                    "tesk_map_datatree_add_path_flagged returned error for "
                    "/components/component/state/memory/utilized utilized_memory %s rc = %d",
                    utilized, (int)rc);
    return rc;
}

} // namespace

/* Reads the node's memory record from the system database. Whatever happens,
 * the record's buffer and the bind are released before the mapper returns;
 * only a failed add of the utilized figure is a failure of the walk. */
OCP_API uint32_t OCP_XO_MAN(vmnodeid_vmnodeid) OCP_XO_ARGS_
{
    TESK_ASSERT(ctx);
    OCP_START(ctx);
    OCP_CHECK_ARGS(ctx, node, out);
    if (!(node->node_flags & NODE_HAS_VALUE)) {
        OCP_TRC(ctx, "No input received.. Skipping");
        OCP_END(ctx);
        return RC_OK;
    }
    uint32_t id = ocp::parse_node_id(node->value);
    OCP_TRC(ctx, "Retrieved vm_nodeid %x", id);
    // Decides three things that must agree: where to bind, how the item path is built and which
    // decoder reads the record.
    bool admin = nodeid_is_admin_vm(id) != 0;
    const memory_source &source = admin ? k_admin_memory : k_node_memory;

    mirox_handle_t handle = NULL;
    // The library test comes first, and the short circuit keeps the bind from being tried without
    // it. Either failure returns directly, because nothing is held yet that would need releasing,
    // and the walk goes on without memory figures.
    if (!mirox_available() || _mirox_bind(&handle, source.bind_path, source.bind_flags) != 0) {
        OCP_ERR(ctx, "Failed to bind to mirox path %s", source.bind_path);
        OCP_END(ctx);
        return RC_OK;
    }
    OCP_TRC(ctx, "Bound to mirox path %s", source.bind_path);

    char item_path[256] = "";
    // A failure here must not return at once, since the bind is already held. The flag skips the
    // reading and lets control run down to the release; the path then stays empty in the trace.
    bool readable = memory_item_path(ctx, __func__, id, admin, item_path);
    OCP_TRC(ctx, "item_path: %s", item_path);

    uint32_t rc = RC_OK;
    // Starts as null so that the release below is correct even when the item was never requested:
    // free does nothing with a null pointer.
    void *data = NULL;
    if (readable) {
        uint32_t what = MIROX_ITEM_ALL, length = 0;
        uint32_t get_rc = mirox_item_get(handle, item_path, &what, &data, &length, 0);
        // Left unset until a decoder returns true, and add_memory is called only in that case. If
        // the get or the decoding fails, the code stays RC_OK and no memory leaf is added.
        memory_figures figures;
        if (get_rc != 0)
            OCP_ERR(ctx, "No data received from path %s rc %d error: %s", item_path, (int)get_rc,
                    OCP_STR(zorb_strerror(get_rc)));
        else if (admin ? decode_admin_memory(ctx, __func__, data, length, &figures)
                       : decode_node_memory(ctx, __func__, data, length, &figures))
            rc = add_memory(ctx, out, __func__, figures);
    }

    // The figures were copied out of the record and written to the tree before this point, so
    // nothing still points into the buffer. Any new early return between the bind and here would
    // have to release both the buffer and the handle itself.
    free(data);
    _mirox_unbind(handle);
    OCP_END(ctx);
    return rc;
}
