/*
 * The two walk algorithms of the request side, shared by the walkers of every
 * model: the container walker and the list walker. A walker is a description
 * of its node (its name for the log, the namespace of its model, its form,
 * its mapper, the rows of the children it recognises and its augment hook);
 * instantiating walk_container or walk_list on it gives the walker's body.
 * Also the leaf wrappers and the marks they leave, and the default augment hook.
 */
#ifndef OCP_REQUEST_WALKER_H
#define OCP_REQUEST_WALKER_H

#include "ocp_request_leaf.h"

#include <stddef.h>

typedef uint32_t ocp_ox_fn(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out);
typedef uint32_t ocp_ox_cont_fn(tesk_map_ctx_t *ctx, tesk_node_t *node, uint32_t child_count,
                                tesk_node_t *out);

/* ---- leaf marks ------------------------------------------------------------------------ */

static inline void ocp_set_map_state(tesk_node_t *node, uint32_t state)
{
    node->map_state = state;
    node->map_flags |= MAP_STATE_SET;
}

/* A walk-all or a list delete requests a part whole: its handlers are handed
 * the node it runs for, not their own leaves. */
static inline int ocp_requesting_whole(const tesk_map_ctx_t *ctx)
{
    const tesk_request_t *req = ctx->request;
    return req->walk_all == 1 || req->list_delete_mode != LIST_DELETE_NONE;
}

/* What a leaf wrapper records after its mapper ran: nothing while a part is
 * requested whole; else a leaf and, on reads, a content match (a value) or a
 * selection for the enclosing walker's filter. Keys are neither. */
static inline void ocp_mark_leaf(tesk_map_ctx_t *ctx, tesk_node_t *node, int key)
{
    tesk_request_t *req = ctx->request;
    if (ocp_requesting_whole(ctx))
        return;
    ocp_set_map_state(node, MAP_STATE_LEAF);
    if (key || !ocp_is_read(ctx))
        return;
    if (node->node_flags & NODE_HAS_VALUE) {
        req->filter_flags |= FILTER_CONTENT_MATCH_LEAF;
        ocp_set_map_state(node, MAP_STATE_MATCH);
        req->filter_flags |= FILTER_CONTENT_MATCH_ANY;
    } else {
        req->filter_flags |= FILTER_SELECTION_LEAF;
    }
}

/* What a leaf wrapper returns: its mapper's result, once the node is marked. */
static inline uint32_t ocp_marked_leaf(tesk_map_ctx_t *ctx, tesk_node_t *node, int key,
                                       uint32_t rc)
{
    ocp_mark_leaf(ctx, node, key);
    return rc;
}

/* A leaf wrapper of the given linkage: the result of `mapper`, whatever it is,
 * after the node is marked (as a key when `key`). */
#define OCP_DEFINE_LEAF_WRAPPER(linkage, name, mapper, key) \
    OCP_DEFINE_LEAF_FN(linkage, name, ocp_marked_leaf(ctx, node, key, mapper(ctx, node, out)))

namespace ocp_walk {

/* ==== shared vocabulary ================================================================ */

/* Entering a node on a read and ending a walk-all keep only these bits. */
constexpr uint32_t FILTER_RESET_MASK = 0x11111110u;

constexpr const char MSG_NO_SUBTREES[] = "Failed to get subtrees!";
constexpr const char MSG_NO_TAG[] = "Tag name is not available!";
constexpr const char MSG_UNSUPPORTED[] = "Unsupported tag is specified in the request.";
constexpr const char MSG_NO_KEYS[] = "No keys specified with a list node.";
constexpr const char MSG_LEAFREF[] = "leafref value check fail";
constexpr const char MSG_KEY_ERROR[] = "List key node error.";
constexpr const char MSG_EMPTY_KEY[] = "Empty list key specified.";
constexpr const char MSG_KEY_DELETE[] = "The key node should not have delete operation.";
constexpr const char KEY_TAG[] = "name";
constexpr const char ERROR_TAG_OWNER[] = "TESK MAP";

/* A state walker (of `state` and the containers below it) walks its children
 * on operational reads only; a config walker walks every other container. */
enum class form { config, state };

/* One recognised child: its tag, its handler and whether the tag test also
 * asks for an operational read. */
struct child {
    const char *tag;
    ocp_ox_fn *handler;
    bool oper_only;
};

struct table {
    const child *rows;
    size_t count;
};

template <size_t N> constexpr table rows_of(const child (&rows)[N]) { return {rows, N}; }
constexpr table NO_ROWS = {nullptr, 0};

struct container_desc {
    const char *name;
    const char *own_ns; /* children of this namespace that no row knows are refused */
    form shape;
    bool skip_test; /* RC_SKIP from the container mapper skips the node */
    ocp_ox_cont_fn *mapper;
    table children;
    ocp_ox_fn *hook;
};

struct list_desc {
    const char *name;
    const char *own_ns;
    const char *path;
    ocp_ox_fn *mapper;
    ocp_ox_fn *key;
    table children;
    ocp_ox_fn *hook;
};

/* Log lines of the shared algorithms carry the walker's own name; each call
 * site of each walker keeps its own filter cache. */
#define WALK_TRC(fmt, ...) OCP_TRC_FOR(ctx, D.name, fmt, ##__VA_ARGS__)
#define WALK_ERR(fmt, ...) OCP_ERR_FOR(ctx, D.name, fmt, ##__VA_ARGS__)

inline bool walk_all_on(const tesk_request_t *req) { return req->walk_all == 1; }

/* Starts a walk-all; true for the call that set walk_all, which alone ends it. */
inline bool start_walk_all(tesk_request_t *req)
{
    if (walk_all_on(req))
        return false;
    req->walk_all = 1;
    return true;
}

inline bool deleting(const tesk_node_t *node) { return tesk_map_is_request_delete(node) != 0; }

inline void rewrite_op(tesk_node_t *node, uint32_t op)
{
    node->edit_op = op;
    node->node_flags |= NODE_OP_REWRITTEN;
}

inline void mark_key(tesk_node_t *node)
{
    node->key_mark = 1;
    node->mark_flags |= MARK_KEY;
}

inline void filter_reset(tesk_request_t *req) { req->filter_flags &= FILTER_RESET_MASK; }

inline void hide_children(tesk_node_t *node)
{
    node->children = nullptr;
    node->child_count = 0;
    node->node_flags &= ~NODE_CHILDREN_VALID;
}

inline void restore_children(tesk_node_t *node, tesk_node_t *children, uint32_t count)
{
    node->children = children;
    node->child_count = count;
    node->node_flags |= NODE_CHILDREN_VALID;
}

inline bool tag_is(const tesk_node_t *node, const char *tag)
{
    return tesk_map_do_these_match(node->tag, tag) != 0;
}

/* A node without namespace is of no model. */
inline bool ns_is(const tesk_node_t *node, const char *ns)
{
    return node->ns && tesk_map_do_these_match(ns, node->ns) != 0;
}

inline bool oper_only(form shape, const child &row)
{
    return shape == form::state || row.oper_only;
}

/* The first row whose tag test passes: a tag that matches a row asking for an
 * operational read falls through to the later rows on any other code. */
inline const child *find_row(tesk_map_ctx_t *ctx, const table &t, form shape,
                             const tesk_node_t *node)
{
    for (size_t i = 0; i < t.count; ++i) {
        const child &row = t.rows[i];
        if (tag_is(node, row.tag) && (!oper_only(shape, row) || ocp_op_code(ctx) == OP_READ_OPER))
            return &row;
    }
    return nullptr;
}

/* Hands `node` itself to the handlers of the rows that ask (or do not ask) for an
 * operational read; their results do not matter to a walk-all. */
inline void call_rows(tesk_map_ctx_t *ctx, const table &t, form shape, bool oper_rows,
                      tesk_node_t *node, tesk_node_t *out)
{
    for (size_t i = 0; i < t.count; ++i)
        if (oper_only(shape, t.rows[i]) == oper_rows)
            t.rows[i].handler(ctx, node, out);
}

inline uint32_t refuse(tesk_map_ctx_t *ctx, const char *tag, uint32_t rc)
{
    ctx->request->error_tag = tesk_strdup(tag, ERROR_TAG_OWNER);
    tesk_oc_error_path(ctx);
    return rc;
}

/* The default augment hook's verdict: a node that adds data in an edit is
 * refused, anything else passes. */
inline uint32_t default_hook(tesk_map_ctx_t *ctx, tesk_node_t *node)
{
    if (!tesk_map_is_request_add(ctx, node))
        return RC_OK;
    return refuse(ctx, node->tag, RC_AUGMENT_REFUSED);
}

/* The common start of a walker: its arguments, then the child array in use,
 * none unless the node says its children are valid. */
template <const auto &D>
uint32_t walk_begin(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                    tesk_node_t **children, uint32_t *count)
{
    TESK_ASSERT(ctx);
    WALK_TRC("Start");
    if (!node || !out) {
        WALK_ERR(OCP_MSG_INVALID_ARGS);
        tesk_oc_error_path(ctx);
        return RC_INVALID_ARGS;
    }
    *children = nullptr;
    *count = 0;
    if (!(node->node_flags & NODE_CHILDREN_VALID))
        return RC_OK;
    if (!node->children && node->child_count) {
        WALK_ERR("%s", MSG_NO_SUBTREES);
        WALK_TRC("End");
        return RC_SUBTREE_ERROR;
    }
    *children = node->children;
    *count = node->child_count;
    return RC_OK;
}

/* Hands a child to the handler of its row, or, when no row knows it, refuses an
 * element of this model (a read only logs it) and gives any other to the hook.
 * `handled` tells whether a handler or the hook took the child. */
template <const auto &D>
uint32_t dispatch(tesk_map_ctx_t *ctx, tesk_node_t *kid, form shape, tesk_node_t *out,
                  bool *handled)
{
    if (const child *row = find_row(ctx, D.children, shape, kid)) {
        *handled = true;
        return row->handler(ctx, kid, out);
    }
    if (ns_is(kid, D.own_ns)) {
        WALK_ERR("%s", MSG_UNSUPPORTED);
        return ocp_is_read(ctx) ? RC_OK : refuse(ctx, kid->tag, RC_UNSUPPORTED_TAG);
    }
    *handled = true;
    return D.hook(ctx, kid, out);
}

/* ==== container walker =================================================================== */

template <const container_desc &D>
uint32_t container_children(tesk_map_ctx_t *ctx, tesk_node_t *children, uint32_t count,
                            tesk_node_t *out)
{
    uint32_t rc = RC_OK;
    for (uint32_t i = 0; i < count && rc == RC_OK; ++i) {
        if (!children[i].tag) {
            WALK_ERR("%s", MSG_NO_TAG);
            return RC_SUBTREE_ERROR;
        }
        bool handled = false;
        rc = dispatch<D>(ctx, &children[i], D.shape, out, &handled);
    }
    return rc;
}

/* After the children: a container that saw content-match leaves only, or
 * nothing at all, is requested whole. */
template <const container_desc &D>
void container_walk_all(tesk_map_ctx_t *ctx, tesk_node_t *node, uint32_t count, tesk_node_t *out)
{
    tesk_request_t *req = ctx->request;
    uint32_t &filter = req->filter_flags;
    if ((filter & FILTER_CONTENT_MATCH_LEAF) && !(filter & FILTER_SELECTION_LEAF)) {
        filter |= FILTER_SELECT_ALL;
        filter &= ~(FILTER_CONTENT_MATCH_LEAF | FILTER_SELECTION_LEAF);
    }
    if (count != 0 && !(filter & FILTER_SELECT_ALL))
        return;
    if (!ocp_is_read(ctx) && !(D.shape == form::config && deleting(node)))
        return;

    const bool set_here = start_walk_all(req);
    if (D.shape == form::config) {
        /* The configuration side of a deleted node is removed; its state
         * and hook see the delete again. */
        const bool bracket = deleting(node) && node->edit_op == EDIT_DELETE;
        if (bracket)
            rewrite_op(node, EDIT_REMOVE);
        call_rows(ctx, D.children, D.shape, false, node, out);
        if (bracket)
            rewrite_op(node, EDIT_DELETE);
    }
    if (ocp_op_code(ctx) == OP_READ_OPER)
        call_rows(ctx, D.children, D.shape, true, node, out);
    D.hook(ctx, node, out);
    /* Only the walker that started the walk-all ends it: the walkers called
     * inside must all still see FILTER_SELECT_ALL and request their part whole. */
    if (set_here) {
        req->walk_all = 0;
        filter_reset(req);
    }
}

template <const container_desc &D>
uint32_t walk_container(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    tesk_node_t *children;
    uint32_t count;
    if (uint32_t rc = walk_begin<D>(ctx, node, out, &children, &count))
        return rc;
    tesk_request_t *req = ctx->request;

    const bool entered = !walk_all_on(req);
    if (entered) {
        tesk_map_add_to_node_hierarchy(ctx, node, HIERARCHY_CONTAINER);
        ocp_set_map_state(node, MAP_STATE_CONTAINER);
        if (ocp_is_read(ctx))
            filter_reset(req);
    } else if (req->filter_flags & FILTER_SELECT_ALL) {
        /* Handed the caller's node in its walk-all: its children are the
         * caller's content matches, not ours. */
        count = 0;
    }

    /* A replace runs twice: a remove pass that sees no children, then a merge
     * pass over the request's own. */
    const bool replace = node->edit_op == EDIT_REPLACE;
    tesk_node_t *const saved_children = children;
    const uint32_t saved_count = count;
    if (replace) {
        rewrite_op(node, EDIT_REMOVE);
        req->request_flags |= REQ_REMOVE_PASS;
        hide_children(node);
        count = 0;
    }

    uint32_t rc = RC_OK;
    for (int pass = 0; pass < (replace ? 2 : 1); ++pass) {
        bool skipped = false;
        if (rc == RC_OK) {
            rc = D.mapper(ctx, node, count, out);
            if (D.skip_test && rc == RC_SKIP) {
                rc = RC_OK;
                if (!(req->request_flags & REQ_REMOVE_PASS)) {
                    if (replace)
                        req->request_flags &= ~(REQ_REMOVE_PASS | REQ_MERGE_PASS);
                    if (entered)
                        tesk_map_remove_from_node_hierarchy(ctx, node);
                    return RC_OK;
                }
                skipped = true;
            } else if (rc == RC_OK && count > 0) {
                rc = container_children<D>(ctx, children, count, out);
            }
        }
        if (!skipped)
            container_walk_all<D>(ctx, node, count, out);
        if (replace) {
            rewrite_op(node, EDIT_MERGE);
            req->request_flags |= REQ_MERGE_PASS;
            req->request_flags &= ~REQ_REMOVE_PASS;
            restore_children(node, saved_children, saved_count);
            children = saved_children;
            count = saved_count;
        }
    }
    if (replace)
        req->request_flags &= ~(REQ_REMOVE_PASS | REQ_MERGE_PASS);
    if (entered)
        tesk_map_remove_from_node_hierarchy(ctx, node);
    WALK_TRC("End");
    return rc;
}

/* ==== list walker ========================================================================== */

/* What one call of a list walker knows about the entry it walks. */
struct list_walk {
    tesk_node_t *children = nullptr; /* the list node's */
    uint32_t count = 0;
    uint32_t keys = 0;
    uint32_t valued_keys = 0;
    bool selection_key = false; /* a key without value */
    bool other_child = false;   /* a child other than a key */
    bool entry_delete = false;  /* the mapper was called for a deleted entry or list */
    bool set_delete_mode = false;
    bool leafref_failed = false;
    tesk_itree_entry_t *itree = nullptr; /* pushed by the list mapper */
};

/* Counts and marks the keys, then checks that a keyed edit names the entry by
 * exactly one valued key and that no request names two. */
template <const list_desc &D>
uint32_t check_keys(tesk_map_ctx_t *ctx, tesk_node_t *node, list_walk &w, uint32_t rc)
{
    if (w.count == 0 || ocp_requesting_whole(ctx))
        return rc;
    if (rc == RC_OK) {
        for (uint32_t i = 0; i < w.count; ++i) {
            if (ocp_requesting_whole(ctx))
                return rc;
            tesk_node_t *kid = &w.children[i];
            if (!kid->tag || !tag_is(kid, KEY_TAG)) {
                w.other_child = true;
                continue;
            }
            ++w.keys;
            if (ocp_is_keyed_edit(ctx)) {
                uint32_t check = tesk_map_check_oc_leafref(ctx, D.path, "config", kid->tag, node);
                if (check != RC_OK) {
                    WALK_ERR("%s", MSG_LEAFREF);
                    w.leafref_failed = true;
                    return check;
                }
            }
            mark_key(kid);
            if (kid->node_flags & NODE_HAS_VALUE)
                ++w.valued_keys;
            else
                w.selection_key = true;
        }
    }
    if ((ocp_is_keyed_edit(ctx) && w.valued_keys == 0) || w.valued_keys > 1 || w.keys > 1) {
        WALK_ERR("%s", MSG_KEY_ERROR);
        return refuse(ctx, KEY_TAG, RC_LIST_KEY_ERROR);
    }
    return rc;
}

template <const list_desc &D>
uint32_t call_list_mapper(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, list_walk &w)
{
    tesk_request_t *req = ctx->request;
    const uint16_t stack_before = (uint16_t)tesk_map_util_itree_stack_size(ctx);
    const bool del = deleting(node);
    uint32_t rc;
    if (del && !w.other_child && w.keys != 0 && req->list_delete_mode == LIST_DELETE_NONE) {
        /* An entry named by its key alone is deleted. */
        req->list_delete_mode = LIST_DELETE_ENTRY;
        rc = D.mapper(ctx, node, out);
        req->list_delete_mode = LIST_DELETE_NONE;
        w.entry_delete = true;
    } else {
        if (del && w.count == 0 && req->list_delete_mode == LIST_DELETE_NONE && walk_all_on(req)) {
            /* The whole list is deleted from the parent's walk-all. */
            req->list_delete_mode = LIST_DELETE_WALK;
            w.set_delete_mode = true;
            w.entry_delete = true;
        }
        rc = D.mapper(ctx, node, out);
    }
    if ((uint16_t)tesk_map_util_itree_stack_size(ctx) > stack_before &&
        tesk_map_util_itree_stack_peak(ctx, &w.itree) != RC_OK)
        w.itree = nullptr;
    if (rc == RC_OK)
        ctx->list_node_op = (node->node_flags & NODE_OP_REWRITTEN) ? node->edit_op : 0;
    return rc;
}

template <const list_desc &D>
uint32_t list_key(tesk_map_ctx_t *ctx, tesk_node_t *key, tesk_node_t *out, list_walk &w)
{
    if (ocp_is_keyed_edit(ctx) && !(key->node_flags & NODE_HAS_VALUE)) {
        WALK_ERR("%s", MSG_EMPTY_KEY);
        return refuse(ctx, key->tag, RC_LIST_KEY_ERROR);
    }
    if (deleting(key)) {
        WALK_ERR("%s", MSG_KEY_DELETE);
        tesk_oc_error_path(ctx);
        return RC_KEY_DELETE;
    }
    uint32_t rc = D.key(ctx, key, out);
    if (key->node_flags & NODE_HAS_VALUE)
        w.keys = 1;
    mark_key(key);
    return rc;
}

/* The children of one entry; the remove pass of a replace handles its key only. */
template <const list_desc &D>
uint32_t list_children(tesk_map_ctx_t *ctx, tesk_node_t *children, uint32_t count, tesk_node_t *out,
                       list_walk &w)
{
    const tesk_request_t *req = ctx->request;
    uint32_t rc = RC_OK;
    for (uint32_t i = 0; i < count && rc == RC_OK; ++i) {
        tesk_node_t *kid = &children[i];
        if (!kid->tag) {
            WALK_ERR("%s", MSG_NO_TAG);
            return RC_SUBTREE_ERROR;
        }
        if (tag_is(kid, KEY_TAG)) {
            rc = list_key<D>(ctx, kid, out, w);
        } else if (!(req->request_flags & REQ_REMOVE_PASS)) {
            bool handled = false;
            rc = dispatch<D>(ctx, kid, form::config, out, &handled);
            w.other_child = w.other_child || handled;
        }
    }
    return rc;
}

inline void end_list_walk_all(tesk_request_t *req, bool set_here, list_walk &w)
{
    if (set_here)
        req->walk_all = 0;
    if (w.set_delete_mode) {
        req->list_delete_mode = LIST_DELETE_NONE;
        w.set_delete_mode = false;
    }
}

/* An entry named by its key alone is requested whole: every handler sees the
 * entry without children and requests its part. */
template <const list_desc &D>
void entry_walk_all(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *target, tesk_node_t *out,
                    list_walk &w)
{
    tesk_request_t *req = ctx->request;
    const bool set_here = start_walk_all(req);
    if (w.entry_delete) {
        req->list_delete_mode = LIST_DELETE_WALK;
        w.set_delete_mode = true;
    }
    if (deleting(node))
        rewrite_op(target, EDIT_REMOVE);
    tesk_node_t *const children = target->children;
    const uint32_t count = target->child_count;
    const bool pushed = tesk_map_util_itree_stack_push(ctx, children, count, nullptr) == RC_OK;
    hide_children(target);

    for (size_t i = 0; i < D.children.count; ++i) {
        const child &row = D.children.rows[i];
        if (!row.oper_only || ocp_op_code(ctx) == OP_READ_OPER)
            row.handler(ctx, target, out);
    }
    D.hook(ctx, target, out);

    end_list_walk_all(req, set_here, w);
    restore_children(target, children, count);
    if (pushed)
        tesk_map_util_itree_stack_pop(ctx);
}

/* A list node without children stands for every entry, requested whole. */
template <const list_desc &D>
void no_key_walk_all(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, list_walk &w)
{
    tesk_request_t *req = ctx->request;
    const bool set_here = start_walk_all(req);
    bool write_back = false;
    if (deleting(node)) {
        if (node->edit_op == EDIT_DELETE) {
            rewrite_op(node, EDIT_REMOVE);
            write_back = true;
        }
        if (req->list_delete_mode == LIST_DELETE_NONE) {
            req->list_delete_mode = LIST_DELETE_WALK;
            w.set_delete_mode = true;
        }
    }
    D.key(ctx, node, out);
    call_rows(ctx, D.children, form::config, false, node, out);
    if (write_back)
        rewrite_op(node, EDIT_DELETE);
    if (ocp_op_code(ctx) == OP_READ_OPER)
        call_rows(ctx, D.children, form::config, true, node, out);
    D.hook(ctx, node, out);

    end_list_walk_all(req, set_here, w);
}

/* One instance of the entry: the list node itself, or one of the instances
 * the list mapper pushed on the itree stack. */
template <const list_desc &D>
uint32_t walk_instance(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, list_walk &w,
                       uint32_t index, uint32_t *instances, uint32_t rc)
{
    tesk_node_t *instance = nullptr;
    bool instance_entered = false;
    tesk_node_t *children = w.children;
    uint32_t count = w.count;
    const bool read = ocp_is_read(ctx);
    if (rc == RC_OK) {
        const tesk_itree_entry_t *itree = w.itree;
        if (itree && itree->instance_count > 0 && itree->instances) {
            instance = &itree->instances[index];
            children = instance->children;
            count = children ? instance->child_count : 0;
            *instances = itree->instance_count;
            if (index > 0) {
                tesk_map_add_to_node_hierarchy(ctx, instance, HIERARCHY_LIST);
                instance_entered = true;
                rc = tesk_map_update_current_list_node(ctx, D.path);
            }
            if (itree->callback) {
                if (deleting(node))
                    rewrite_op(instance, EDIT_REMOVE);
                itree->callback(ctx, instance, out, 0);
            }
        }
        if (rc == RC_OK && count > 0)
            rc = list_children<D>(ctx, children, count, out, w);
        if (rc == RC_OK && !w.selection_key && !w.other_child && w.keys != 0 &&
            (read || deleting(node)))
            entry_walk_all<D>(ctx, node, instance ? instance : node, out, w);
    }
    if (count == 0 && (read || deleting(node)))
        no_key_walk_all<D>(ctx, node, out, w);
    if (instance_entered)
        tesk_map_remove_from_node_hierarchy(ctx, instance);
    return rc;
}

/* A read that names children of an entry but not its key selects the key. */
inline uint32_t select_empty_key(tesk_map_ctx_t *ctx, tesk_node_t *node, list_walk &w)
{
    tesk_node_t *added = nullptr;
    uint32_t rc = tesk_map_datatree_add_path_flagged(ctx, node, KEY_TAG, node->ns, nullptr, nullptr,
                                                     &added, 0, 0);
    if (added)
        mark_key(added);
    /* The add may have moved the node's children. */
    const bool valid = node->node_flags & NODE_CHILDREN_VALID;
    w.children = valid ? node->children : nullptr;
    w.count = valid && node->children ? node->child_count : 0;
    return rc;
}

template <const list_desc &D>
uint32_t walk_list(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    list_walk w;
    if (uint32_t rc = walk_begin<D>(ctx, node, out, &w.children, &w.count))
        return rc;
    tesk_request_t *req = ctx->request;

    const bool entered = !walk_all_on(req);
    if (w.count == 0) {
        WALK_ERR("%s", MSG_NO_KEYS);
        if (entered && req->list_delete_mode == LIST_DELETE_NONE && ocp_is_keyed_edit(ctx)) {
            WALK_ERR("%s", MSG_NO_KEYS);
            WALK_TRC("End");
            return RC_SUBTREE_ERROR;
        }
    }
    if (entered) {
        tesk_map_add_to_node_hierarchy(ctx, node, HIERARCHY_LIST);
        ocp_set_map_state(node, MAP_STATE_LIST);
        if (ocp_is_read(ctx))
            filter_reset(req);
    }

    uint32_t rc = tesk_map_update_current_list_node(ctx, D.path);
    rc = check_keys<D>(ctx, node, w, rc);
    if (w.leafref_failed) {
        if (entered)
            tesk_map_remove_from_node_hierarchy(ctx, node);
        WALK_TRC("End");
        return rc;
    }

    /* A replace runs twice: a remove pass that handles the key only, then a
     * merge pass over the request's children. */
    const bool replace = node->edit_op == EDIT_REPLACE;
    if (replace) {
        rewrite_op(node, EDIT_REMOVE);
        req->request_flags |= REQ_REMOVE_PASS;
        w.selection_key = false;
        w.other_child = false;
    }

    uint32_t instances = 0;
    for (int pass = 0; pass < (replace ? 2 : 1); ++pass) {
        if (rc == RC_OK)
            rc = call_list_mapper<D>(ctx, node, out, w);
        uint32_t index = 0;
        do
            rc = walk_instance<D>(ctx, node, out, w, index, &instances, rc);
        while (++index < instances);
        if (rc == RC_OK && ocp_is_read(ctx) && !walk_all_on(req) && w.keys == 0 && w.other_child)
            rc = select_empty_key(ctx, node, w);
        if (replace) {
            rewrite_op(node, EDIT_MERGE);
            req->request_flags &= ~REQ_REMOVE_PASS;
        }
    }
    if (replace)
        req->request_flags &= ~(REQ_REMOVE_PASS | REQ_MERGE_PASS);
    /* A delete mode set for a walk-all that never ran must not outlive the call. */
    if (w.set_delete_mode)
        req->list_delete_mode = LIST_DELETE_NONE;
    if (w.itree && w.itree->instances)
        tesk_map_util_itree_stack_pop(ctx);
    if (entered)
        tesk_map_remove_from_node_hierarchy(ctx, node);
    WALK_TRC("End");
    return rc;
}

} // namespace ocp_walk

/* A walker of the given linkage (none for one declared before) whose body is
 * `algorithm` instantiated on its description `desc`. */
#define OCP_DEFINE_WALKER(linkage, name, algorithm, desc)                                 \
    linkage uint32_t name(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)       \
    {                                                                                     \
        return algorithm<desc>(ctx, node, out);                                           \
    }

/* A generated default augment hook of that name (see ocp_walk::default_hook). */
#define OCP_DEFINE_DEFAULT_HOOK(name) OCP_DEFINE_GENERATED(name, ocp_walk::default_hook(ctx, node))

#undef WALK_TRC
#undef WALK_ERR

#endif
