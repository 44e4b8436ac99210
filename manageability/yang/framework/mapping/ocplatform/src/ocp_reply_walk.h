/*
 * The reply walk: the three patterns every native-to-OpenConfig walker follows
 * (container walk, list-entry walk, leaf wrapper), written once over a small
 * description of each node, and the macros that stamp out a model's walkers,
 * wrappers, default hooks and default mappers from its tree table.
 *
 * A model's tree table (see ymap_oc_plat_varnok_zem_zq_invmgr_oper.h) is two
 * X-macros over the name parts that follow the level tag:
 *   NODES(ROOT, CONT, LIST):  ROOT(id)                  the entry's container
 *                             CONT(id)                  a container
 *                             LIST(id, list path, bind) a list entry
 *   CHILDREN(WALK, LEAF), one row per recognised child; a parent tests its
 *   children in the order of their rows:
 *                             WALK(parent, "tag", id)
 *                             LEAF(parent, "tag", lvl, id, xpath test, bind)
 * `bind` says where a list or leaf mapper's body comes from: DUCK makes the
 * name an alias of the model's do-nothing default, OWN means a body of that
 * name is written (generated in _auto, or hand-written in _man).
 */
#ifndef OCP_REPLY_WALK_H
#define OCP_REPLY_WALK_H

#include <array>
#include <cstddef>

#include "ocp_common.h"

typedef uint32_t (*ocp_map_fn)(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out);
typedef uint32_t (*ocp_cont_map_fn)(tesk_map_ctx_t *ctx, tesk_node_t *node, uint32_t count,
                                    tesk_node_t *out);

/* The OpenConfig name of a native entity or subentity: the node's text. */
OCP_API const char *zq_inv_to_oc_plat_name_conv(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                                tesk_node_t *out);

namespace ocp {

/* A function's log call sites: its name and one filter cache per message. */
struct log_site {
    const char *func;
    int start, end, invalid, no_subtrees, no_tag, unsupported, no_keys, xpath, no_name;
};
#define OCP_LOG_SITE(func) {func, -1, -1, -1, -1, -1, -1, -1, -1, -1}

#define OCP_SITE_TRC(ctx, site, msg, fmt, ...) \
    OCP_TRC_AS(ctx, (site)->func, &(site)->msg, fmt, ##__VA_ARGS__)
#define OCP_SITE_ERR(ctx, site, msg, fmt, ...) \
    OCP_ERR_AS(ctx, (site)->func, &(site)->msg, fmt, ##__VA_ARGS__)

struct reply_child {
    const char *tag;
    ocp_map_fn handler; /* walker, list-entry walk or leaf wrapper */
};

struct reply_node {
    const char *native_ns;       /* unrecognised children of it are ignored */
    bool oper_only;              /* tag tests also require OP_READ_OPER */
    const reply_child *children; /* recognised, in test order */
    size_t child_count;
    ocp_cont_map_fn cont_mapper; /* container */
    const char *list_path;       /* list entry */
    ocp_map_fn list_mapper;
    ocp_map_fn hook; /* unrecognised child of another namespace */
};

struct reply_leaf {
    ocp_map_fn mapper;
    bool xpath_test;
};

/* The opening of every walker, wrapper and mapper: "Start", then whether its
 * arguments are there. */
inline bool opened(tesk_map_ctx_t *ctx, const tesk_node_t *node, const tesk_node_t *out,
                   log_site *site)
{
    TESK_ASSERT(ctx);
    OCP_SITE_TRC(ctx, site, start, "Start");
    return node && out;
}

/* The invalid-argument exit: logged, reported, no "End". */
inline uint32_t invalid_args(tesk_map_ctx_t *ctx, log_site *site)
{
    OCP_SITE_ERR(ctx, site, invalid, OCP_MSG_INVALID_ARGS);
    tesk_oc_error_path(ctx);
    return RC_INVALID_ARGS;
}

inline uint32_t ended(tesk_map_ctx_t *ctx, log_site *site, uint32_t rc)
{
    OCP_SITE_TRC(ctx, site, end, "End");
    return rc;
}

/* A child count without a child array: the node is not entered. */
inline uint32_t no_subtrees(tesk_map_ctx_t *ctx, log_site *site)
{
    OCP_SITE_ERR(ctx, site, no_subtrees, "Failed to get subtrees!");
    return ended(ctx, site, RC_SUBTREE_ERROR);
}

inline uint32_t walk_one_child(tesk_map_ctx_t *ctx, tesk_node_t *child, tesk_node_t *out,
                               const reply_node *d, log_site *site)
{
    if (!child->tag) {
        OCP_SITE_ERR(ctx, site, no_tag, "Tag name is not available!");
        return RC_SUBTREE_ERROR;
    }
    const char *tag = child->tag; /* read once: each test is a call */
    for (const reply_child *c = d->children, *end = c + d->child_count; c != end; c++) {
        if (tesk_map_do_these_match(tag, c->tag) &&
            (!d->oper_only || ocp_op_code(ctx) == OP_READ_OPER))
            return c->handler(ctx, child, out);
    }
    /* A node without a namespace is not the native model's. */
    if (child->ns && tesk_map_do_these_match(d->native_ns, child->ns)) {
        OCP_SITE_TRC(ctx, site, unsupported, "Unsupported tag. Ignoring.");
        return RC_OK;
    }
    return d->hook(ctx, child, out);
}

inline uint32_t walk_children(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                              const reply_node *d, log_site *site)
{
    uint32_t rc = RC_OK;
    for (uint32_t i = 0; i < node->child_count && rc == RC_OK; i++)
        rc = walk_one_child(ctx, &node->children[i], out, d, site);
    return rc;
}

inline uint32_t container_walk(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                               const reply_node *d, log_site *site)
{
    if (!opened(ctx, node, out, site))
        return invalid_args(ctx, site);

    uint32_t rc;
    if (!(node->node_flags & NODE_CHILDREN_VALID)) {
        tesk_map_add_to_node_hierarchy(ctx, node, HIERARCHY_CONTAINER);
        rc = d->cont_mapper(ctx, node, 0, out);
    } else if (node->child_count && !node->children) {
        return no_subtrees(ctx, site);
    } else {
        tesk_map_add_to_node_hierarchy(ctx, node, HIERARCHY_CONTAINER);
        rc = d->cont_mapper(ctx, node, node->child_count, out);
        if (rc == RC_OK)
            rc = walk_children(ctx, node, out, d, site);
    }
    tesk_map_remove_from_node_hierarchy(ctx, node);
    return ended(ctx, site, rc);
}

inline uint32_t list_walk(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                          const reply_node *d, log_site *site)
{
    if (!opened(ctx, node, out, site))
        return invalid_args(ctx, site);

    bool has_children = (node->node_flags & NODE_CHILDREN_VALID) && node->child_count;
    if (has_children && !node->children)
        return no_subtrees(ctx, site);
    if (!has_children)
        OCP_SITE_ERR(ctx, site, no_keys, "No keys specified with a list node.");

    tesk_map_add_to_node_hierarchy(ctx, node, HIERARCHY_LIST);
    uint32_t rc = tesk_map_update_current_list_node(ctx, d->list_path);
    if (rc == RC_OK) {
        rc = d->list_mapper(ctx, node, out);
        if (rc == RC_SKIP) {
            tesk_map_remove_from_node_hierarchy(ctx, node);
            return ended(ctx, site, RC_OK);
        }
    }

    tesk_request_t *req = ctx->request;
    uint8_t listed_before = req->output_list_count;
    tesk_add_to_output_list_ctx(ctx, node, out);
    bool listed = req->output_list_count > listed_before;

    if (rc == RC_OK && has_children)
        rc = walk_children(ctx, node, out, d, site);

    tesk_map_remove_from_node_hierarchy(ctx, node);
    if (listed)
        tesk_remove_from_output_list_ctx(ctx, node, out);
    return ended(ctx, site, rc == RC_SKIP ? RC_OK : rc);
}

inline uint32_t leaf_wrap(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                          const reply_leaf *d, log_site *site)
{
    if (!opened(ctx, node, out, site))
        return invalid_args(ctx, site);
    if (d->xpath_test && node->node_kind == NODE_KIND_ERROR &&
        (node->mark_flags & MARK_XPATH_ERROR)) {
        OCP_SITE_TRC(ctx, site, xpath, "got xpath error node ");
        ctx->request->request_flags |= REQ_XPATH_ERROR;
    }
    return ended(ctx, site, d->mapper(ctx, node, out));
}

/* Generated default augment hook: maps nothing. */
inline uint32_t default_hook(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                             log_site *site)
{
    if (!opened(ctx, node, out, site))
        return invalid_args(ctx, site);
    return ended(ctx, site, RC_OK);
}

/* The one add of a generated list or key mapper. */
inline uint32_t add_component_path(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *path,
                                   const char *value, tesk_node_t *source, uint32_t new_entry)
{
    return tesk_map_datatree_add_path_flagged(ctx, out, path, NS_OC_PLATFORM, value, source, NULL,
                                              new_entry, 0);
}

/* Whether an add that the config-leaf test governs (config_leaf) is held back. */
inline bool held_back(const tesk_map_ctx_t *ctx, bool config_leaf)
{
    return config_leaf && ocp_config_leaves_held_back(ctx);
}

/* The list mappers that start a new OpenConfig list entry for each native
 * entry; a deleted native entry hands its edit operation on. */
inline uint32_t map_list_entry(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                               const char *path, bool config_leaf, log_site *site)
{
    if (!opened(ctx, node, out, site))
        return invalid_args(ctx, site);
    uint32_t rc = RC_OK;
    if (!held_back(ctx, config_leaf))
        rc = add_component_path(ctx, out, path, NULL,
                                tesk_map_is_request_delete(node) ? node : NULL, 1);
    return ended(ctx, site, rc);
}

/* The name key mappers: the native key's text becomes the OpenConfig name.
 * How a missing name is reported, and whether the config-leaf test guards the
 * add, differ between them. */
enum name_key_mode {
    NAME_KEY_SILENT = 0,
    NAME_KEY_REPORT = 1,       /* "zq_inv_to_oc_plat_name_conv returned NULL" */
    NAME_KEY_REPORT_NAMED = 2, /* the same after the mapper's own name */
    NAME_KEY_CONFIG_LEAF = 4,  /* held back by the config-leaf test */
};

inline uint32_t map_name_key(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                             const char *path, unsigned mode, log_site *site)
{
    if (!opened(ctx, node, out, site))
        return invalid_args(ctx, site);
    const char *name = zq_inv_to_oc_plat_name_conv(ctx, node, out);
    if (!name && (mode & NAME_KEY_REPORT))
        OCP_SITE_ERR(ctx, site, no_name, "zq_inv_to_oc_plat_name_conv returned NULL");
    if (!name && (mode & NAME_KEY_REPORT_NAMED))
        OCP_SITE_ERR(ctx, site, no_name, "%s: zq_inv_to_oc_plat_name_conv returned NULL",
                     site->func);
    uint32_t rc = RC_OK;
    if (!held_back(ctx, mode & NAME_KEY_CONFIG_LEAF))
        rc = add_component_path(ctx, out, path, name, NULL, 0);
    return ended(ctx, site, rc);
}

/* A function of its own name whose body is `call`, given its log site. */
#define OCP_XO_SITE_BODY_(linkage, name, call)                                  \
    linkage uint32_t name OCP_XO_ARGS_                                          \
    {                                                                           \
        static ocp::log_site site = OCP_LOG_SITE(__func__);                     \
        return call;                                                            \
    }

/* A list mapper of its own name; with config_leaf the config-leaf test guards
 * the entry. */
#define OCP_XO_LIST_ENTRY_BODY(name, path, config_leaf) \
    OCP_XO_SITE_BODY_(OCP_API, name,                    \
                      ocp::map_list_entry(ctx, node, out, path, config_leaf, &site))

/* A name key mapper of its own name. */
#define OCP_XO_NAME_KEY_BODY(name, path, mode) \
    OCP_XO_SITE_BODY_(OCP_API, name, ocp::map_name_key(ctx, node, out, path, mode, &site))

/* A generated mapper that checks its arguments and hands the leaf to `call`,
 * whose result it returns. */
#define OCP_XO_FORWARD_BODY(name, call)                                         \
    OCP_API uint32_t name OCP_XO_ARGS_                                          \
    {                                                                           \
        TESK_ASSERT(ctx);                                                       \
        OCP_START(ctx);                                                         \
        OCP_CHECK_ARGS(ctx, node, out);                                         \
        uint32_t rc = call(ctx, node, out);                                     \
        OCP_END(ctx);                                                           \
        return rc;                                                              \
    }

/* A generated function that maps nothing and checks no argument. */
#define OCP_XO_NOOP_BODY(name, args, ...)                                       \
    OCP_API uint32_t name args                                                  \
    {                                                                           \
        (void)node, (void)out, ##__VA_ARGS__;                                   \
        TESK_ASSERT(ctx);                                                       \
        OCP_END(ctx);                                                           \
        return RC_OK;                                                           \
    }

/* ---- grouping a model's child rows by parent, at compile time ---------------------- */

template <typename Id> struct child_row {
    Id parent;
    reply_child child;
};

template <typename Id, size_t N>
constexpr size_t count_children(const child_row<Id> (&rows)[N], Id parent)
{
    size_t n = 0;
    for (size_t i = 0; i < N; i++)
        n += rows[i].parent == parent;
    return n;
}

template <size_t M, typename Id, size_t N>
constexpr std::array<reply_child, M> pick_children(const child_row<Id> (&rows)[N], Id parent)
{
    std::array<reply_child, M> out{};
    size_t n = 0;
    for (size_t i = 0; i < N; i++)
        if (rows[i].parent == parent)
            out[n++] = rows[i].child;
    return out;
}

} // namespace ocp

/* ---- names built from the model prefix OCP_XO_P and a node's name part -------------
 * A source that expands a model's table defines OCP_XO_P first. */
#define OCP_XO_WALKER(id) OCP_CAT3(OCP_XO_P, lvla_, id)
#define OCP_XO_CONT(id) OCP_CAT3(OCP_XO_P, cont_lvla_, id)
#define OCP_XO_LIST(id) OCP_CAT3(OCP_XO_P, list_lvla_, id)
#define OCP_XO_HOOK(id) OCP_CAT4(OCP_XO_P, lvla_, id, _parse_augments)
#define OCP_XO_WRAP(lvl, id) OCP_CAT4(OCP_XO_P, lvl, _, id)
#define OCP_XO_LEAF(lvl, id) OCP_CAT5(OCP_XO_P, leaf_, lvl, _, id)
#define OCP_XO_DUCK(kind) OCP_CAT3(OCP_XO_P, duck_map_, kind)
#define OCP_XO_ARGS_ (tesk_map_ctx_t * ctx, tesk_node_t * node, tesk_node_t * out)
#define OCP_XO_CONT_ARGS_ \
    (tesk_map_ctx_t * ctx, tesk_node_t * node, uint32_t count, tesk_node_t * out)
#define OCP_XO_NONE_(...)

/* ---- declarations of a model's exported mappers and hooks (its header) -------------- */
#define OCP_XO_DECL_MAP_(name) OCP_API uint32_t name OCP_XO_ARGS_;
#define OCP_XO_DECL_CONT_(id) OCP_API uint32_t OCP_XO_CONT(id) OCP_XO_CONT_ARGS_;
#define OCP_XO_DECL_ROOT_(id) OCP_XO_DECL_MAP_(OCP_XO_WALKER(id)) OCP_XO_DECL_CONT_NODE_(id)
#define OCP_XO_DECL_CONT_NODE_(id) OCP_XO_DECL_CONT_(id) OCP_XO_DECL_MAP_(OCP_XO_HOOK(id))
#define OCP_XO_DECL_LIST_NODE_(id, path, bind) \
    OCP_XO_DECL_MAP_(OCP_XO_LIST(id)) OCP_XO_DECL_MAP_(OCP_XO_HOOK(id))
#define OCP_XO_DECL_LEAF_ROW_(parent, tag, lvl, id, xpath, bind) \
    OCP_XO_DECL_MAP_(OCP_XO_LEAF(lvl, id))

#define OCP_XO_DECLARE_MODEL(NODES, CHILDREN)                                             \
    OCP_XO_DECL_MAP_(OCP_XO_DUCK(list))                                                   \
    OCP_XO_DECL_MAP_(OCP_XO_DUCK(leaf))                                                   \
    OCP_API uint32_t OCP_XO_DUCK(container) OCP_XO_CONT_ARGS_;                            \
    NODES(OCP_XO_DECL_ROOT_, OCP_XO_DECL_CONT_NODE_, OCP_XO_DECL_LIST_NODE_)              \
    CHILDREN(OCP_XO_NONE_, OCP_XO_DECL_LEAF_ROW_)

/* ---- a model's walkers and leaf wrappers (its _parser source) ----------------------
 * Every walker and wrapper is a function of its own name that hands its
 * description to the shared pattern, which logs under that name. The root's
 * walker is the model's exported entry. */
#define OCP_XO_NODE_ID_(id, ...) id,
#define OCP_XO_FWD_ROOT_(id) OCP_API uint32_t OCP_XO_WALKER(id) OCP_XO_ARGS_;
#define OCP_XO_FWD_WALKER_(id, ...) static uint32_t OCP_XO_WALKER(id) OCP_XO_ARGS_;
#define OCP_XO_FWD_WRAP_(parent, tag, lvl, id, xpath, bind) \
    static uint32_t OCP_XO_WRAP(lvl, id) OCP_XO_ARGS_;

#define OCP_XO_ROW_WALK_(parent, tag, id) {ids::parent, {tag, OCP_XO_WALKER(id)}},
#define OCP_XO_ROW_LEAF_(parent, tag, lvl, id, xpath, bind) \
    {ids::parent, {tag, OCP_XO_WRAP(lvl, id)}},

#define OCP_XO_KIDS_(id) k_children<ids::id>.data(), k_children<ids::id>.size()
#define OCP_XO_CONT_DESC_(id) \
    {k_native_ns, k_oper_only, OCP_XO_KIDS_(id), OCP_XO_CONT(id), NULL, NULL, OCP_XO_HOOK(id)}

#define OCP_XO_DEF_WALKER_(linkage, id, desc, walk)                             \
    namespace {                                                                 \
    constexpr ocp::reply_node OCP_CAT(k_node_, id) = desc;                      \
    }                                                                           \
    OCP_XO_SITE_BODY_(linkage, OCP_XO_WALKER(id),                               \
                      ocp::walk(ctx, node, out, &OCP_CAT(k_node_, id), &site))
#define OCP_XO_DEF_ROOT_(id) OCP_XO_DEF_WALKER_(OCP_API, id, OCP_XO_CONT_DESC_(id), container_walk)
#define OCP_XO_DEF_CONT_(id) OCP_XO_DEF_WALKER_(static, id, OCP_XO_CONT_DESC_(id), container_walk)
#define OCP_XO_DEF_LIST_(id, path, bind)                                        \
    OCP_XO_DEF_WALKER_(static, id,                                              \
                       OCP_XO_LIST_DESC_(id, path), list_walk)
#define OCP_XO_LIST_DESC_(id, path) \
    {k_native_ns, k_oper_only, OCP_XO_KIDS_(id), NULL, path, OCP_XO_LIST(id), OCP_XO_HOOK(id)}
#define OCP_XO_LEAF_DESC_(lvl, id) OCP_CAT4(k_leaf_, lvl, _, id)
#define OCP_XO_DEF_WRAP_(parent, tag, lvl, id, xpath, bind)                     \
    namespace {                                                                 \
    constexpr ocp::reply_leaf OCP_XO_LEAF_DESC_(lvl, id) = {OCP_XO_LEAF(lvl, id), xpath}; \
    }                                                                           \
    OCP_XO_SITE_BODY_(static, OCP_XO_WRAP(lvl, id),                             \
                      ocp::leaf_wrap(ctx, node, out, &OCP_XO_LEAF_DESC_(lvl, id), &site))

#define OCP_XO_DEFINE_WALKERS(NODES, CHILDREN, native_ns, oper_only)                          \
    namespace {                                                                               \
    enum class ids { NODES(OCP_XO_NODE_ID_, OCP_XO_NODE_ID_, OCP_XO_NODE_ID_) };               \
    constexpr const char *k_native_ns = native_ns;                                            \
    constexpr bool k_oper_only = oper_only;                                                   \
    }                                                                                         \
    NODES(OCP_XO_FWD_ROOT_, OCP_XO_FWD_WALKER_, OCP_XO_FWD_WALKER_)                           \
    CHILDREN(OCP_XO_NONE_, OCP_XO_FWD_WRAP_)                                                  \
    namespace {                                                                               \
    constexpr ocp::child_row<ids> k_rows[] = {CHILDREN(OCP_XO_ROW_WALK_, OCP_XO_ROW_LEAF_)};   \
    template <ids Id>                                                                         \
    constexpr auto k_children = ocp::pick_children<ocp::count_children(k_rows, Id)>(k_rows, Id); \
    }                                                                                         \
    CHILDREN(OCP_XO_NONE_, OCP_XO_DEF_WRAP_)                                                  \
    NODES(OCP_XO_DEF_ROOT_, OCP_XO_DEF_CONT_, OCP_XO_DEF_LIST_)

/* ---- a model's generated defaults (its _auto source) --------------------------------
 * Container mappers are names of the do-nothing container default; every
 * augment hook is a generated default under its double-underscore name; the
 * list and leaf mappers bound DUCK are names of the list and leaf defaults,
 * and those bound OWN get a body of their own elsewhere. */
#define OCP_XO_HOOK_BODY_(name) \
    OCP_XO_SITE_BODY_(OCP_API, name, ocp::default_hook(ctx, node, out, &site))
#define OCP_XO_HOOK_(id) OCP_GENERATED(OCP_XO_HOOK_BODY_, OCP_XO_HOOK(id))
#define OCP_XO_BIND_DUCK(kind, name) OCP_WEAK_ALIAS(OCP_XO_DUCK(kind), name)
#define OCP_XO_BIND_OWN(kind, name)
#define OCP_XO_AUTO_CONT_(id) OCP_XO_BIND_DUCK(container, OCP_XO_CONT(id)) OCP_XO_HOOK_(id)
#define OCP_XO_AUTO_LIST_(id, path, bind) OCP_XO_BIND_##bind(list, OCP_XO_LIST(id)) OCP_XO_HOOK_(id)
#define OCP_XO_AUTO_LEAF_(parent, tag, lvl, id, xpath, bind) \
    OCP_XO_BIND_##bind(leaf, OCP_XO_LEAF(lvl, id))

#define OCP_XO_DEFINE_DEFAULTS(NODES, CHILDREN)                                 \
    OCP_XO_NOOP_BODY(OCP_XO_DUCK(container), OCP_XO_CONT_ARGS_, (void)count)    \
    OCP_XO_NOOP_BODY(OCP_XO_DUCK(list), OCP_XO_ARGS_)                           \
    OCP_XO_NOOP_BODY(OCP_XO_DUCK(leaf), OCP_XO_ARGS_)                           \
    NODES(OCP_XO_AUTO_CONT_, OCP_XO_AUTO_CONT_, OCP_XO_AUTO_LIST_)              \
    CHILDREN(OCP_XO_NONE_, OCP_XO_AUTO_LEAF_)

#endif
