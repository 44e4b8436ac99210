/*
 * Request side of the four augment models (linecard, power-supply, extension,
 * fan): their names, written once in tables, and the shapes every entry,
 * wrapper, hook and generated mapper of them follows.
 *
 * The augments are reached only from the openconfig-platform hooks, on reads.
 * An augment entry acts on the one node it is handed: a node of its own model
 * found among the augmented node's children, or, from a walk-all, the
 * openconfig-platform node the walk-all runs for.
 *
 * The engines below are templates on the function they serve, so that each
 * exported function keeps log call sites (and filter caches) of its own.
 */
#ifndef OCP_AUGMENT_H
#define OCP_AUGMENT_H

#include <cstddef>

#include "ocp_request_expand.h"
#include "ocp_request_walk.h"

/* ---- names ---------------------------------------------------------------------------- */
#define OCP_AUG(model, x) ymap_ox_oc_plat_##model##_##x
/* The hand-written mappers that the generated ones hand their node to. */
#define OCP_AUG_MAN(x) ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_##x

#define OCP_AUG_ARGS_ (tesk_map_ctx_t * ctx, tesk_node_t * node, tesk_node_t * out)

/* ---- leaves: X(model, wrapper name, hand-written mapper) ---------------------------------
 * Wrapper <model>_<w> calls the generated mapper <model>_leaf_<w>, which checks its
 * arguments and hands the node to the hand-written mapper. */
#define OCP_AUG_LINECARD_LEAVES(X)                                                        \
    X(openconfigplatformlinecard, lvla_linecard_config_poweradminstate,                 \
      linecard_config_poweradminstate)                                                  \
    X(openconfigplatformlinecard, lvla_linecard_state_poweradminstate,                  \
      linecard_state_poweradminstate)                                                   \
    X(openconfigplatformlinecard, lvla_linecard_state_slotid, linecard_state_slotid)

#define OCP_AUG_PSU_LEAVES(X)                                                             \
    X(openconfigplatformpsu, lvla_enabled, powersupply_config_enabled)                  \
    X(openconfigplatformpsu, lvlb_enabled, powersupply_state_enabled)                   \
    X(openconfigplatformpsu, lvla_capacity, powersupply_state_capacity)                 \
    X(openconfigplatformpsu, lvla_inputcurrent, psu_inputcurrent)                       \
    X(openconfigplatformpsu, lvla_inputvoltage, psu_inputvoltage)                       \
    X(openconfigplatformpsu, lvla_outputcurrent, psu_outputcurrent)                     \
    X(openconfigplatformpsu, lvla_outputvoltage, psu_outputvoltage)                     \
    X(openconfigplatformpsu, lvla_outputpower, psu_outputpower)

#define OCP_AUG_FAN_LEAVES(X) X(openconfigplatformfan, lvla_speed, fan_state_speed)

/* ---- default augment hooks: X(model, path) of hook <model>_lvla_<path>_parse_augments -- */
#define OCP_AUG_HOOKS(X)                                  \
    X(openconfigplatformlinecard, component)              \
    X(openconfigplatformlinecard, linecard)               \
    X(openconfigplatformlinecard, linecard_config)        \
    X(openconfigplatformlinecard, linecard_state)         \
    X(openconfigplatformpsu, config)                      \
    X(openconfigplatformpsu, state)                       \
    X(openconfigplatformext, state)                       \
    X(openconfigplatformfan, state)

/* ---- declarations -------------------------------------------------------------------------- */
#define OCP_AUG_DECL_LEAF_(model, w, man)                   \
    OCP_API uint32_t OCP_AUG(model, leaf_##w) OCP_AUG_ARGS_; \
    OCP_API uint32_t OCP_AUG_MAN(man) OCP_AUG_ARGS_;
#define OCP_AUG_DECL_HOOK_(model, path) \
    OCP_API uint32_t OCP_AUG(model, lvla_##path##_parse_augments) OCP_AUG_ARGS_;

OCP_AUG_LINECARD_LEAVES(OCP_AUG_DECL_LEAF_)
OCP_AUG_PSU_LEAVES(OCP_AUG_DECL_LEAF_)
OCP_AUG_FAN_LEAVES(OCP_AUG_DECL_LEAF_)
OCP_AUG_HOOKS(OCP_AUG_DECL_HOOK_)
OCP_API uint32_t OCP_AUG(openconfigplatformext, leaf_lvla_entityid) OCP_AUG_ARGS_;

/* The linecard container mappers, weak names of the model's container default. */
#define OCP_AUG_LINECARD_CONTAINERS(X) X(linecard) X(linecard_config) X(linecard_state)
#define OCP_AUG_DECL_CONT_(path)                                                         \
    OCP_API uint32_t OCP_AUG(openconfigplatformlinecard, cont_lvla_##path)(             \
        tesk_map_ctx_t * ctx, tesk_node_t * node, uint32_t child_count, tesk_node_t * out);
OCP_AUG_LINECARD_CONTAINERS(OCP_AUG_DECL_CONT_)

/* The augment entries, called by the openconfig-platform hooks. */
#define OCP_AUG_ENTRIES(X)                                  \
    X(openconfigplatformlinecard, augment_lvla_component)   \
    X(openconfigplatformpsu, augment_lvla_config)           \
    X(openconfigplatformpsu, augment_lvla_state)            \
    X(openconfigplatformext, augment_lvla_state)            \
    X(openconfigplatformfan, augment_lvla_state)
#define OCP_AUG_DECL_ENTRY_(model, x) OCP_API uint32_t OCP_AUG(model, x) OCP_AUG_ARGS_;
OCP_AUG_ENTRIES(OCP_AUG_DECL_ENTRY_)

namespace ocp_aug {

using ocp_walk::rewrite_op;

/* ---- augment entry ------------------------------------------------------------------------ */

enum class side { config, state };

/* An entry is described as a walker is, so that it dispatches its node as a
 * walker dispatches a child. */
struct entry_desc {
    const char *name;
    const char *own_ns;
    ocp_walk::table children; /* own tags in test order; also what the walk-all calls */
    ocp_ox_fn *hook;
    side walk_all;
};

/* The walk-all of an entry: its handlers (for a deleted node bracketed as a
 * removal on the configuration side; on the state side on operational reads
 * only), then the hook; results ignored. */
inline void entry_walk_all(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                           const entry_desc &d)
{
    const bool deleted = ocp_walk::deleting(node) && node->edit_op == EDIT_DELETE;
    bool call_handlers = true;
    if (d.walk_all == side::config) {
        if (deleted)
            rewrite_op(node, EDIT_REMOVE);
    } else {
        if (deleted)
            rewrite_op(node, EDIT_DELETE);
        call_handlers = ocp_op_code(ctx) == OP_READ_OPER;
    }
    if (call_handlers)
        ocp_walk::call_rows(ctx, d.children, ocp_walk::form::config, false, node, out);
    if (d.walk_all == side::config && deleted)
        rewrite_op(node, EDIT_DELETE);
    d.hook(ctx, node, out);
}

/* An augment entry acts on its one node: it hands it to the handler of its tag,
 * judges it as an element of the model or hands it to the hook, and then, when
 * the node has no children, requests its part whole on reads and deletes. */
template <const entry_desc &D>
uint32_t entry(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    tesk_node_t *children;
    uint32_t count;
    if (uint32_t rc = ocp_walk::walk_begin<D>(ctx, node, out, &children, &count))
        return rc;
    uint32_t rc = RC_SUBTREE_ERROR;
    if (!node->tag) {
        OCP_ERR_FOR(ctx, D.name, "%s", ocp_walk::MSG_NO_TAG);
    } else {
        OCP_TRC_FOR(ctx, D.name, "Processing tag '%s'", node->tag);
        bool handled = false;
        rc = ocp_walk::dispatch<D>(ctx, node, ocp_walk::form::config, out, &handled);
        if (rc == RC_OK && count == 0 && (ocp_is_read(ctx) || ocp_walk::deleting(node)))
            entry_walk_all(ctx, node, out, D);
    }
    OCP_TRC_FOR(ctx, D.name, "End");
    return rc;
}

/* ---- leaves ------------------------------------------------------------------------------- */

/* The models' leaf default: every leaf has a generated mapper, so what reaches
 * it is refused; its copy of the tag is labelled with the tag itself, made
 * after the error path is recorded. */
inline uint32_t refuse_leaf(tesk_map_ctx_t *ctx, tesk_node_t *node)
{
    tesk_oc_error_path(ctx);
    ctx->request->error_tag = tesk_strdup(node->tag, node->tag);
    return RC_UNSUPPORTED_TAG;
}

/* ---- hand-written mappers ------------------------------------------------------------------ */

/* The augments' value tables: at most three codes a value. */
#define OCP_AUG_SLOTS 3
typedef ocp_code_row<OCP_AUG_SLOTS> code_row;

/* The entries' walk-alls hand every mapper the node they run for: a container
 * of the base model, the leaf just dispatched, or a leaf of the model that no
 * mapper knows. A mapper handed a node other than its own leaf (by tag) never
 * carries that node's value, which as a match on its own native leaf would
 * hide the entity: it asks for its native leaf as a selection. `own_tag` NULL:
 * any node is the mapper's own (the base model's mappers, which only their
 * own leaves reach). */
inline bool own_leaf(const tesk_node_t *node, const char *own_tag)
{
    return !own_tag || ocp_walk::tag_is(node, own_tag);
}

inline const char *own_value(const tesk_node_t *node, const char *own_tag)
{
    return own_leaf(node, own_tag) ? node->value : NULL;
}

/* The node as a selection, for a conversion that reads the value itself. */
inline tesk_node_t *as_selection(const tesk_node_t *node, tesk_node_t *copy)
{
    *copy = *node;
    copy->value = NULL;
    copy->node_flags &= ~NODE_HAS_VALUE;
    return copy;
}

/* A leaf mapped onto one native path on reads: its own value, or a selection. */
inline uint32_t map_own_leaf(tesk_map_ctx_t *ctx, const tesk_node_t *node, tesk_node_t *out,
                             const char *path, const char *own_tag)
{
    return ocp_is_read(ctx) ? ocp_add_oper(ctx, out, path, own_value(node, own_tag)) : RC_OK;
}

/* A mapper whose one OpenConfig value stands for several native codes. */
struct expanding_desc {
    const char *own_tag; /* see own_leaf */
    ocp_conversion_fn *conv;
    ocp_expansion_t how;
    /* A value the table does not know: carried as a content match of its own
     * text, or else as a selection of the native leaf. */
    bool unknown_as_match;
};

/* The class code is selected on every code, the value expanded on reads. */
template <auto Self>
uint32_t expanding(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, const char *fn,
                   const expanding_desc &d)
{
    uint32_t rc =
        ocp_select_class_code<Self>(ctx, out, fn, OCP_EXPAND_ADD_FAILED(OCP_PATH_CLASS_CODE));
    if (!ocp_is_read(ctx))
        return rc;
    tesk_node_t selection;
    tesk_node_t *mapped = own_leaf(node, d.own_tag) ? node : as_selection(node, &selection);
    return ocp_map_codes<Self, OCP_AUG_SLOTS>(ctx, mapped, out, fn, d.conv, &d.how,
                                              d.unknown_as_match ? mapped->value : NULL);
}

/* A sensor reading: its class code and, where given, units and value adds. */
struct reading_desc {
    const char *own_tag;      /* see own_leaf */
    const char *class_failed; /* how the class code's failure is logged */
    bool with_units;          /* the units are selected too */
    bool value_failure_logged;
};

/* The class code selected (its failure only logged), the units selected where
 * the reading needs them, and on reads the sensor value matched (own leaf) or
 * selected.
 * The result is the last add's. */
template <auto Self>
uint32_t reading(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, const char *fn,
                 const reading_desc &d)
{
    uint32_t rc = ocp_select_class_code<Self>(ctx, out, fn, d.class_failed);
    if (d.with_units && (rc = ocp_add_oper(ctx, out, OCP_PATH_SENSOR_UNITS, NULL)) != RC_OK)
        OCP_ERR_FOR(ctx, fn, OCP_ADD_RETURNED_ERROR(OCP_PATH_SENSOR_UNITS) "%d", (int)rc);
    if (!ocp_is_read(ctx))
        return rc;
    rc = ocp_add_oper(ctx, out, OCP_PATH_SENSOR_VALUE, own_value(node, d.own_tag));
    if (rc != RC_OK && d.value_failure_logged)
        OCP_ERR_FOR(ctx, fn, OCP_ADD_RETURNED_ERROR(OCP_PATH_SENSOR_VALUE) "%d", (int)rc);
    return rc;
}

/* The class-code failure as most readings word it. */
#define OCP_AUG_CLASS_FAILED \
    "tesk_map_datatree_add_path_flagged returned error for " OCP_PATH_CLASS_CODE "rc - "

} // namespace ocp_aug

/* ---- family members -------------------------------------------------------------------------- */

/* An exported augment entry: its own namespace, the table of its own tags, its
 * hook and the side of its walk-all. */
#define OCP_AUG_DEFINE_ENTRY(name, ns, tags, hook, walk_all)                               \
    namespace {                                                                             \
    constexpr ocp_aug::entry_desc OCP_CAT(name, _desc_) = {                                 \
        OCP_XSTR(name), ns, ocp_walk::rows_of(tags), hook, ocp_aug::side::walk_all};       \
    }                                                                                       \
    OCP_DEFINE_WALKER(OCP_API, name, ocp_aug::entry, OCP_CAT(name, _desc_))

/* An internal leaf wrapper <model>_<w>: the result of the generated mapper
 * <model>_leaf_<w>, whatever it is, after the node is marked. */
#define OCP_AUG_DEFINE_WRAPPER(model, w) \
    OCP_DEFINE_LEAF_WRAPPER(static, OCP_AUG(model, w), OCP_AUG(model, leaf_##w), 0)

#define OCP_AUG_WRAPPER_ROW_(model, w, man) OCP_AUG_DEFINE_WRAPPER(model, w)

/* The entry of a state container that its model augments with a single leaf:
 * the leaf's wrapper, the model's hook of that state and the entry, whose
 * walk-all is of the state side. */
#define OCP_AUG_DEFINE_ONE_LEAF_STATE(model, ns, tag, w)                                   \
    OCP_AUG_DEFINE_WRAPPER(model, w)                                                      \
    OCP_AUG_DEFINE_DEFAULT_HOOK(model, state)                                             \
    namespace {                                                                           \
    constexpr ocp_walk::child k_state_tags[] = {{tag, OCP_AUG(model, w), false}};        \
    }                                                                                     \
    OCP_AUG_DEFINE_ENTRY(OCP_AUG(model, augment_lvla_state), ns, k_state_tags,            \
                         OCP_AUG(model, lvla_state_parse_augments), state)

/* A generated default augment hook of <model>_lvla_<path>_parse_augments. */
#define OCP_AUG_DEFINE_DEFAULT_HOOK(model, path) \
    OCP_DEFINE_DEFAULT_HOOK(OCP_AUG(model, lvla_##path##_parse_augments))

/* A generated leaf mapper that hands its node to the hand-written one. */
#define OCP_AUG_DEFINE_FORWARDER(model, w, man) \
    OCP_DEFINE_GENERATED(OCP_AUG(model, leaf_##w), OCP_AUG_MAN(man)(ctx, node, out))

/* A model's three defaults: the list and container defaults do nothing, the
 * leaf default refuses. */
#define OCP_AUG_DEFINE_DEFAULTS(model)                                                     \
    OCP_DEFINE_DEFAULT_MAPPERS(OCP_AUG(model, duck_map_list), OCP_AUG(model, duck_map_leaf), \
                               OCP_AUG(model, duck_map_container),                         \
                               ocp_aug::refuse_leaf(ctx, node))

#endif
