/*
 * Walker source of the openconfig-platform-linecard augment: the entry of the
 * component list entry, the walkers of `linecard` and its `config` and
 * `state`, their leaf wrappers and hooks.
 *
 * The three walkers follow the request side's container walk: enter the node,
 * run a replace as a remove pass and a merge pass, call the container mapper,
 * dispatch the children by tag, namespace or hook, and request the node whole
 * when the request names nothing inside it, only content matches, or deletes
 * it. Unrecognised children are judged against the linecard namespace.
 */
#include "ocp_augment.h"

#define LC(x) OCP_AUG(openconfigplatformlinecard, x)

#define OCP_LINECARD_WRAPPER_(model, w, man) \
    OCP_AUG_DEFINE_WRAPPER(OCP_AUG(model, w), OCP_AUG(model, leaf_##w))
OCP_AUG_LINECARD_LEAVES(OCP_LINECARD_WRAPPER_)

OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformlinecard, component)
OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformlinecard, linecard)
OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformlinecard, linecard_config)
OCP_AUG_DEFINE_DEFAULT_HOOK(openconfigplatformlinecard, linecard_state)

namespace {

/* Entering a node on a read and ending a walk-all keep only these bits. */
constexpr uint32_t FILTER_RESET_MASK = 0x11111110u;

/* A state walker dispatches and requests its children on operational reads
 * only; a config walker does so on every code, but for a `state` child. */
enum class form { config, state };

struct row {
    const char *tag;
    tesk_map_entry_fn handler;
    bool oper_only;
};

typedef uint32_t cont_mapper(tesk_map_ctx_t *ctx, tesk_node_t *node, uint32_t child_count,
                             tesk_node_t *out);

struct walker_desc {
    form shape;
    cont_mapper *mapper;
    const row *rows;
    size_t row_count;
    tesk_map_entry_fn hook;
};

bool oper_row(const walker_desc &w, const row &r) { return w.shape == form::state || r.oper_only; }

void filter_reset(tesk_request_t *req) { req->filter_flags &= FILTER_RESET_MASK; }

template <auto Self>
uint32_t walk_children(tesk_map_ctx_t *ctx, tesk_node_t *kids, uint32_t count, tesk_node_t *out,
                       const char *fn, const walker_desc &w)
{
    uint32_t rc = RC_OK;
    for (uint32_t i = 0; i < count && rc == RC_OK; i++) {
        tesk_node_t *kid = &kids[i];
        if (!kid->tag) {
            OCP_AUG_ERR(ctx, fn, "Tag name is not available!");
            return RC_SUBTREE_ERROR;
        }
        const row *hit = nullptr;
        for (size_t r = 0; !hit && r < w.row_count; r++)
            if (ocp_aug::tag_is(kid, w.rows[r].tag) &&
                (!oper_row(w, w.rows[r]) || ocp_op_code(ctx) == OP_READ_OPER))
                hit = &w.rows[r];
        if (hit) {
            rc = hit->handler(ctx, kid, out);
        } else if (ocp_aug::ns_is(kid, NS_OC_PLATFORM_LINECARD)) {
            OCP_AUG_ERR(ctx, fn, "Unsupported tag is specified in the request.");
            if (!ocp_is_read(ctx))
                rc = ocp_aug::refuse(ctx, kid, RC_UNSUPPORTED_TAG);
        } else {
            rc = w.hook(ctx, kid, out);
        }
    }
    return rc;
}

/* A container that saw content-match leaves only, or nothing, is requested
 * whole: each handler is handed the node itself, then the hook. */
void walk_all(tesk_map_ctx_t *ctx, tesk_node_t *node, uint32_t count, tesk_node_t *out,
              const walker_desc &w)
{
    tesk_request_t *req = ctx->request;
    uint32_t &filter = req->filter_flags;
    if ((filter & FILTER_CONTENT_MATCH_LEAF) && !(filter & FILTER_SELECTION_LEAF)) {
        filter |= FILTER_SELECT_ALL;
        filter &= ~(FILTER_CONTENT_MATCH_LEAF | FILTER_SELECTION_LEAF);
    }
    if (count != 0 && !(filter & FILTER_SELECT_ALL))
        return;
    const bool deleted = tesk_map_is_request_delete(node) != 0;
    if (!ocp_is_read(ctx) && !(w.shape == form::config && deleted))
        return;

    const bool set_here = req->walk_all != 1;
    if (set_here)
        req->walk_all = 1;
    if (w.shape == form::config) {
        const bool bracket = deleted && node->edit_op == EDIT_DELETE;
        if (bracket)
            ocp_aug::rewrite_op(node, EDIT_REMOVE);
        for (size_t r = 0; r < w.row_count; r++)
            if (!oper_row(w, w.rows[r]))
                w.rows[r].handler(ctx, node, out);
        if (bracket)
            ocp_aug::rewrite_op(node, EDIT_DELETE);
    }
    if (ocp_op_code(ctx) == OP_READ_OPER)
        for (size_t r = 0; r < w.row_count; r++)
            if (oper_row(w, w.rows[r]))
                w.rows[r].handler(ctx, node, out);
    w.hook(ctx, node, out);
    /* Only the walker that started the walk-all ends it, so that every walker
     * called inside still requests its part whole. */
    if (set_here) {
        req->walk_all = 0;
        filter_reset(req);
    }
}

template <auto Self>
uint32_t walk(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out, const char *fn,
              const walker_desc &w)
{
    TESK_ASSERT(ctx);
    OCP_AUG_TRC(ctx, fn, "Start");
    if (!node || !out) {
        OCP_AUG_ERR(ctx, fn, OCP_MSG_INVALID_ARGS);
        tesk_oc_error_path(ctx);
        return RC_INVALID_ARGS;
    }
    tesk_request_t *req = ctx->request;
    tesk_node_t *kids = nullptr;
    uint32_t count = 0;
    if (node->node_flags & NODE_CHILDREN_VALID) {
        if (!node->children && node->child_count) {
            OCP_AUG_ERR(ctx, fn, "Failed to get subtrees!");
            OCP_AUG_TRC(ctx, fn, "End");
            return RC_SUBTREE_ERROR;
        }
        kids = node->children;
        count = node->child_count;
    }

    const bool entered = req->walk_all != 1;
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
    tesk_node_t *const saved_kids = kids;
    const uint32_t saved_count = count;
    if (replace) {
        ocp_aug::rewrite_op(node, EDIT_REMOVE);
        req->request_flags |= REQ_REMOVE_PASS;
        node->children = nullptr;
        node->child_count = 0;
        node->node_flags &= ~NODE_CHILDREN_VALID;
        count = 0;
    }

    uint32_t rc = RC_OK;
    for (int pass = 0; pass < (replace ? 2 : 1); pass++) {
        bool skipped = false;
        if (rc == RC_OK) {
            rc = w.mapper(ctx, node, count, out);
            if (rc == RC_SKIP) {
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
                rc = walk_children<Self>(ctx, kids, count, out, fn, w);
            }
        }
        if (!skipped)
            walk_all(ctx, node, count, out, w);
        if (replace) {
            ocp_aug::rewrite_op(node, EDIT_MERGE);
            req->request_flags |= REQ_MERGE_PASS;
            req->request_flags &= ~REQ_REMOVE_PASS;
            node->children = saved_kids;
            node->child_count = saved_count;
            node->node_flags |= NODE_CHILDREN_VALID;
            kids = saved_kids;
            count = saved_count;
        }
    }
    if (replace)
        req->request_flags &= ~(REQ_REMOVE_PASS | REQ_MERGE_PASS);
    if (entered)
        tesk_map_remove_from_node_hierarchy(ctx, node);
    OCP_AUG_TRC(ctx, fn, "End");
    return rc;
}

uint32_t LC(lvla_linecard) OCP_AUG_ARGS_;
uint32_t LC(lvla_linecard_config) OCP_AUG_ARGS_;
uint32_t LC(lvla_linecard_state) OCP_AUG_ARGS_;

constexpr row k_linecard_rows[] = {
    {"config", LC(lvla_linecard_config), false},
    {"state", LC(lvla_linecard_state), true},
};
constexpr row k_config_rows[] = {
    {"power-admin-state", LC(lvla_linecard_config_poweradminstate), false},
};
constexpr row k_state_rows[] = {
    {"power-admin-state", LC(lvla_linecard_state_poweradminstate), false},
    {"slot-id", LC(lvla_linecard_state_slotid), false},
};

constexpr walker_desc k_linecard = {form::config, LC(cont_lvla_linecard), k_linecard_rows,
                                    std::size(k_linecard_rows),
                                    LC(lvla_linecard_parse_augments)};
constexpr walker_desc k_config = {form::config, LC(cont_lvla_linecard_config), k_config_rows,
                                  std::size(k_config_rows),
                                  LC(lvla_linecard_config_parse_augments)};
constexpr walker_desc k_state = {form::state, LC(cont_lvla_linecard_state), k_state_rows,
                                 std::size(k_state_rows), LC(lvla_linecard_state_parse_augments)};

#define OCP_LINECARD_WALKER_(name, desc) \
    uint32_t name OCP_AUG_ARGS_ { return walk<name>(ctx, node, out, __func__, desc); }
OCP_LINECARD_WALKER_(LC(lvla_linecard), k_linecard)
OCP_LINECARD_WALKER_(LC(lvla_linecard_config), k_config)
OCP_LINECARD_WALKER_(LC(lvla_linecard_state), k_state)

constexpr ocp_aug::handler k_component_tags[] = {
    {"linecard", LC(lvla_linecard)},
};

constexpr ocp_aug::entry_desc k_component = {NS_OC_PLATFORM_LINECARD, k_component_tags,
                                             std::size(k_component_tags),
                                             LC(lvla_component_parse_augments),
                                             ocp_aug::side::config};

} // namespace

OCP_AUG_DEFINE_ENTRY(LC(augment_lvla_component), k_component)
