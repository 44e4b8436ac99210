// Per-request framework state: node hierarchy, current list entries and the
// lookups against them, output list, itree stack, edit tests, leafref check
// and error paths.
#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tesk_internal.h"
#include "tesk_pool.h"

struct tesk_fw_state {
    struct Level {
        tesk_node_t *node;
        uint32_t kind;
    };
    // The entry recorded as current for a list path, with its children as
    // they were then: a walk may hide them for a while.
    struct Current {
        std::string path;
        tesk_node_t *node;
        tesk_node_t *children;
        uint32_t child_count;
    };
    // Where a lookup found a tag among a child array before: the walkers look
    // the same few leaves up again and again, by the same texts. Forgotten
    // when a walk starts.
    struct Found {
        const tesk_node_t *children = nullptr;
        const char *tag = nullptr; // the caller's text
        uint32_t count = 0;
        uint32_t len = 0;
        uint32_t index = 0;
    };
    static constexpr size_t kFoundSlots = 256;
    Found found[kFoundSlots];
    // Lookups asked before, by the addresses of their texts (path, further
    // tags, leaf, then NULL), kept only when every text is a literal, so
    // that the same addresses are the same question. The answer stands while
    // the current entries have not changed since (`entries` counts their
    // changes) nor any layout (`epoch`). The route it took, from the current
    // entry it started from (while no list path is recorded anew) through
    // the index and tag of the child taken at each step, is mostly the route
    // of the same question in the next entry of the same shape.
    static constexpr size_t kRouteSteps = 8;
    struct Route {
        uint32_t current = 0; // in `current`, while it has `currents` entries
        size_t currents = 0;
        const tesk_tree_t *tree = nullptr; // whose records it went through; NULL: none
        uint32_t steps = 0;
        uint32_t index[kRouteSteps];
        const char *tag[kRouteSteps]; // the tree's text of the tag
    };
    struct Answer {
        uint64_t entries = 0;
        uint64_t epoch = 0;
        const char *texts[4] = {};
        const tesk_node_t *found = nullptr;
        Route route;
    };
    static constexpr size_t kAnswerSlots = 128;
    static constexpr size_t kAnswerWays = 4; // the slots a question may take
    Answer answers[kAnswerSlots];
    uint64_t entries = 1;

    std::vector<Level> hierarchy;
    size_t hierarchy_faults = 0;
    std::vector<Current> current;
    std::vector<tesk_node_t *> output;
    std::deque<tesk_itree_entry_t> itree; // peaked entries stay put across pushes
    size_t error_paths = 0;
    std::string last_error_path;
};

namespace {

// Handles that stand for the platform's log filters and trace buffer.
int g_error_filter, g_trace_filter, g_trace_buffer;

bool usable(const tesk_map_ctx_t *ctx)
{
    return ctx && ctx->fw;
}

// Start of a call about one node, which is its subject by its tag.
TESK_INLINE inline bool node_call_refused(tesk::Call &call, const tesk_map_ctx_t *ctx,
                                          const tesk_node_t *node, uint32_t *rc)
{
    call.text("tag", node ? node->tag : nullptr, true);
    return call.refused(usable(ctx) && node, rc);
}

constexpr uint32_t kNoIndex = UINT32_MAX;

// Splits "a/b//c" into its non-empty tags.
template <typename Fn>
bool each_tag(std::string_view s, Fn fn)
{
    size_t pos = 0;
    while (pos <= s.size()) {
        const void *slash = pos < s.size() ? memchr(s.data() + pos, '/', s.size() - pos) : nullptr;
        size_t end = slash ? (size_t)((const char *)slash - s.data()) : s.size();
        if (end > pos && !fn(s.substr(pos, end - pos)))
            return false;
        pos = end + 1;
    }
    return true;
}

const tesk_node_t *child_by_tag(const tesk_node_t *children, uint32_t count,
                                std::string_view tag)
{
    if (!children)
        return nullptr;
    for (uint32_t i = 0; i < count; i++)
        if (tesk::tag_is(children[i].tag, tag))
            return &children[i];
    return nullptr;
}

// child_by_tag through the lookups' memory: a slot holds the first child of
// a tag in one child array, found by where the caller's text lies rather than
// by a hash of it. It is taken only for the same array, the same count and a
// child that still has the tag, so the answer is the scan's.
const tesk_node_t *child_by_tag(tesk_fw_state &fw, const tesk_node_t *children, uint32_t count,
                                std::string_view tag)
{
    // A child or two are scanned sooner than a slot is found.
    if (!children || count <= 2)
        return child_by_tag(children, count, tag);
    uint64_t at = (uintptr_t)tag.data() ^ ((uint64_t)tag.size() << 48);
    tesk_fw_state::Found &f =
        fw.found[tesk::hash_mix((uint32_t)(at ^ (at >> 32)), (uintptr_t)children ^ count) %
                 tesk_fw_state::kFoundSlots];
    if (f.children == children && f.count == count && f.tag == tag.data() && f.len == tag.size() &&
        tesk::tag_is(children[f.index].tag, tag))
        return &children[f.index];
    const tesk_node_t *c = child_by_tag(children, count, tag);
    if (c)
        f = {children, tag.data(), count, (uint32_t)tag.size(), (uint32_t)(c - children)};
    return c;
}

// The current entry of the longest recorded list path that is a prefix of
// path at a tag boundary.
const tesk_fw_state::Current *current_for(const tesk_fw_state &fw, std::string_view path)
{
    const tesk_fw_state::Current *best = nullptr;
    for (const auto &c : fw.current) {
        std::string_view cp(c.path);
        if (path.substr(0, cp.size()) != cp)
            continue;
        if (path.size() != cp.size() && path[cp.size()] != '/')
            continue;
        if (!best || cp.size() > best->path.size())
            best = &c;
    }
    return best;
}

// What a lookup asks: the path, the further tags, then the leaf, and NULL
// after them; n counts them.
struct Question {
    const char *texts[4];
    size_t n;
};

// Resolves path, then each of the further tags, then leaf, below the current
// entry; the first child of a tag is taken at each step. NULL: not there.
const tesk_node_t *resolve(tesk_fw_state &fw, const Question &q, tesk_fw_state::Route *route)
{
    std::string_view p(q.texts[0]);
    const tesk_fw_state::Current *cur = current_for(fw, p);
    if (!cur)
        return nullptr;
    *route = {(uint32_t)(cur - fw.current.data()), fw.current.size(), nullptr, 0, {}, {}};
    const tesk_node_t *children = cur->children;
    uint32_t count = cur->child_count;
    const tesk_node_t *found = nullptr;
    bool routed = true; // every child taken is a tree's record, and there are few
    auto descend = [&](std::string_view tag) {
        found = child_by_tag(fw, children, count, tag);
        if (!found)
            return false;
        routed = routed && found->owner && (!route->tree || route->tree == found->owner) &&
                 route->steps < tesk_fw_state::kRouteSteps;
        if (routed) {
            route->tree = found->owner;
            route->index[route->steps] = (uint32_t)(found - children);
            route->tag[route->steps++] = found->tag;
        }
        children = found->children;
        count = found->child_count;
        return true;
    };
    bool ok = each_tag(p.substr(cur->path.size()), descend);
    for (size_t i = 1; i + 1 < q.n; i++)
        ok = ok && each_tag(q.texts[i], descend);
    found = nullptr;
    ok = ok && each_tag(q.texts[q.n - 1], descend) && found;
    if (!ok || !routed)
        route->tree = nullptr;
    return ok ? found : nullptr;
}

// The route taken again from the current entry it started from: at each
// step the first child with the step's tag, looked for at the index it had
// before, then from the start. Within one tree a tag is one text, so its
// records are told apart by the address of their tag alone: while every
// child looked at is the route's tree's, the route tells where the lookup
// leads, or that it leads nowhere (*found NULL). False: it cannot tell.
bool follow(const tesk_fw_state &fw, tesk_fw_state::Route &r, const tesk_node_t **found)
{
    if (!r.tree || r.currents != fw.current.size())
        return false;
    const tesk_fw_state::Current &cur = fw.current[r.current];
    const tesk_node_t *children = cur.children;
    uint32_t count = cur.child_count;
    *found = nullptr;
    for (uint32_t s = 0; s < r.steps; s++) {
        const char *tag = r.tag[s];
        uint32_t at = r.index[s];
        if (!children)
            count = 0;
        if (at < count && children[at].tag == tag && children[at].owner == r.tree) {
            // The first with it, when no child before it has it.
            for (uint32_t i = 0; i < at && at != kNoIndex; i++)
                if (children[i].owner != r.tree)
                    return false;
                else if (children[i].tag == tag)
                    at = i;
        } else {
            at = kNoIndex;
            for (uint32_t i = 0; i < count && at == kNoIndex; i++)
                if (children[i].owner != r.tree)
                    return false;
                else if (children[i].tag == tag)
                    at = i;
            if (at == kNoIndex) {
                *found = nullptr; // no child has it
                return true;
            }
            r.index[s] = at;
        }
        *found = &children[at];
        children = (*found)->children;
        count = (*found)->child_count;
    }
    return true;
}

// Whether two questions are asked by the same texts.
bool same_texts(const char *const (&a)[4], const char *const (&b)[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// The slot of the answer to a lookup of these texts (NULL after the last):
// of the few a question may take, the one that holds it, or else the one
// answered longest ago. A walk asks a few dozen questions again and again;
// with fewer ways, three that share a pair of slots kept driving each other
// out.
tesk_fw_state::Answer &answer_slot(tesk_fw_state &fw, const char *const (&texts)[4])
{
    uint64_t at = 0;
    for (const char *t : texts)
        at = at * 31 + (uintptr_t)t;
    constexpr size_t kWays = tesk_fw_state::kAnswerWays;
    size_t set = tesk::hash_mix((uint32_t)at, at >> 32) % (tesk_fw_state::kAnswerSlots / kWays);
    tesk_fw_state::Answer *ways = &fw.answers[set * kWays];
    tesk_fw_state::Answer *oldest = ways;
    for (size_t w = 0; w < kWays; w++) {
        if (same_texts(texts, ways[w].texts))
            return ways[w];
        if (ways[w].entries < oldest->entries)
            oldest = &ways[w];
    }
    return *oldest;
}

// Resolves the question through the answers kept.
uint32_t lookup(tesk::Call &call, tesk_map_ctx_t *ctx, const Question &q, const char **value)
{
    uint32_t rc = 0;
    if (call.refused(usable(ctx) && q.texts[0] && q.texts[q.n - 1] && value, &rc))
        return call.end(rc);
    for (size_t i = 1; i + 1 < q.n; i++)
        if (!q.texts[i])
            return call.end(TESK_RC_BAD_ARGS);
    tesk_fw_state &fw = *ctx->fw;
    tesk_fw_state::Answer &a = answer_slot(fw, q.texts);
    const tesk_node_t *found;
    bool asked = a.epoch == tesk::g_layout_epoch && same_texts(q.texts, a.texts);
    if (asked && a.entries == fw.entries) {
        found = a.found;
    } else if (asked && follow(fw, a.route, &found)) {
        a.entries = fw.entries;
        a.found = found;
    } else {
        tesk_fw_state::Route route;
        found = resolve(fw, q, &route);
        if (!asked && std::all_of(q.texts, q.texts + q.n, [](const char *t) {
                return tesk::is_literal(t, strlen(t));
            })) {
            a = {};
            a.epoch = tesk::g_layout_epoch;
            std::copy(q.texts, q.texts + 4, a.texts);
            asked = true;
        }
        if (asked) {
            a.entries = fw.entries;
            a.found = found;
            if (route.tree)
                a.route = route;
        }
    }
    if (!found)
        return call.end(TESK_RC_NOT_FOUND);
    *value = found->value;
    call.text("value", found->value);
    return call.end(0);
}

std::string hierarchy_path(const tesk_fw_state &fw)
{
    std::string path;
    for (const auto &level : fw.hierarchy)
        path.append("/").append(level.node->tag ? level.node->tag : "");
    return path.empty() ? "/" : path;
}

// The output-list calls: checked and journaled alike, then `change` is applied
// to the list and gives the result.
template <typename Change>
uint32_t output_list_call(const char *func, tesk_map_ctx_t *ctx, tesk_node_t *entry,
                          Change change)
{
    tesk::Call call(func);
    uint32_t rc = 0;
    if (node_call_refused(call, ctx, entry, &rc))
        return call.end(rc);
    return call.end(change(ctx->fw->output, ctx->request));
}

} // namespace

extern "C" {

void tesk_ctx_init(tesk_map_ctx_t *ctx, tesk_request_t *request)
{
    if (!ctx)
        return;
    memset(ctx, 0, sizeof *ctx);
    tesk::literals_refresh();
    ctx->request = request;
    ctx->error_log_filter = &g_error_filter;
    ctx->trace_log_filter = &g_trace_filter;
    ctx->trace_buffer = &g_trace_buffer;
    ctx->fw = new tesk_fw_state;
}

void tesk_ctx_release(tesk_map_ctx_t *ctx)
{
    if (!ctx)
        return;
    delete ctx->fw;
    ctx->fw = nullptr;
}

size_t tesk_ctx_hierarchy_depth(const tesk_map_ctx_t *ctx)
{
    return usable(ctx) ? ctx->fw->hierarchy.size() : 0;
}

size_t tesk_ctx_hierarchy_faults(const tesk_map_ctx_t *ctx)
{
    return usable(ctx) ? ctx->fw->hierarchy_faults : 0;
}

size_t tesk_ctx_output_list_size(const tesk_map_ctx_t *ctx)
{
    return usable(ctx) ? ctx->fw->output.size() : 0;
}

size_t tesk_ctx_itree_size(const tesk_map_ctx_t *ctx)
{
    return usable(ctx) ? ctx->fw->itree.size() : 0;
}

size_t tesk_ctx_error_path_count(const tesk_map_ctx_t *ctx)
{
    return usable(ctx) ? ctx->fw->error_paths : 0;
}

const char *tesk_ctx_error_path(const tesk_map_ctx_t *ctx)
{
    if (!usable(ctx) || ctx->fw->error_paths == 0)
        return nullptr;
    return ctx->fw->last_error_path.c_str();
}

uint32_t tesk_map_get_node_info(tesk_map_ctx_t *ctx, const char *path, const char *leaf,
                                const char **value)
{
    tesk::Call call(__func__);
    call.text("path", path, true).text("leaf", leaf, true);
    return lookup(call, ctx, {{path, leaf}, 2}, value);
}

uint32_t tesk_map_get_node_info_mpls_static(tesk_map_ctx_t *ctx, const char *path,
                                            const char *container, const char *leaf,
                                            const char **value)
{
    tesk::Call call(__func__);
    call.text("path", path, true).text("container", container, true).text("leaf", leaf, true);
    return lookup(call, ctx, {{path, container, leaf}, 3}, value);
}

uint32_t tesk_map_get_node_info_inv_thresh_static(tesk_map_ctx_t *ctx, const char *path,
                                                  const char *level,
                                                  const char *container,
                                                  const char *leaf, const char **value)
{
    tesk::Call call(__func__);
    call.text("path", path, true)
        .text("level", level, true)
        .text("container", container)
        .text("leaf", leaf, true);
    return lookup(call, ctx, {{path, level, container, leaf}, 4}, value);
}

// Out of line: every tag test of the walkers asks, mostly with the journal off.
__attribute__((noinline, cold)) static int journal_match(const char *a, const char *b)
{
    int match = a && b && strcmp(a, b) == 0;
    tesk::Call("tesk_map_do_these_match").text("a", a).text("b", b).end((uint32_t)match);
    return match;
}

int tesk_map_do_these_match(const char *a, const char *b)
{
    if (__builtin_expect(tesk::g_journal_all, 0))
        return journal_match(a, b);
    // Most tests differ at the first or second byte; this way the common
    // case saves and restores nothing.
    if (!a || !b || a[0] != b[0])
        return 0;
    return a[0] == '\0' || (a[1] == b[1] && strcmp(a + 1, b + 1) == 0);
}

uint32_t tesk_map_add_to_node_hierarchy(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                        uint32_t kind)
{
    tesk::Call call(__func__);
    call.text("tag", node ? node->tag : nullptr, true).num("kind", kind);
    uint32_t rc = 0;
    if (call.refused(usable(ctx) && node, &rc))
        return call.end(rc);
    if (ctx->fw->hierarchy.empty())
        std::fill(std::begin(ctx->fw->found), std::end(ctx->fw->found), tesk_fw_state::Found{});
    ctx->fw->hierarchy.push_back({node, kind});
    return call.end(0);
}

uint32_t tesk_map_remove_from_node_hierarchy(tesk_map_ctx_t *ctx, tesk_node_t *node)
{
    tesk::Call call(__func__);
    uint32_t rc = 0;
    if (node_call_refused(call, ctx, node, &rc))
        return call.end(rc);
    auto &h = ctx->fw->hierarchy;
    if (!h.empty() && h.back().node == node) {
        h.pop_back();
        return call.end(0);
    }
    // Out of order: a fault of the caller, counted; the stack is unwound to
    // the node when it is deeper down.
    ctx->fw->hierarchy_faults++;
    for (size_t i = h.size(); i-- > 0;) {
        if (h[i].node == node) {
            h.resize(i);
            break;
        }
    }
    return call.end(TESK_RC_STACK);
}

uint32_t tesk_map_update_current_list_node(tesk_map_ctx_t *ctx, const char *list_path)
{
    tesk::Call call(__func__);
    call.text("list_path", list_path, true);
    uint32_t rc = 0;
    if (call.refused(usable(ctx), &rc))
        return call.end(rc);
    if (!list_path || !*list_path)
        return call.end(TESK_RC_BAD_PATH);
    auto &fw = *ctx->fw;
    if (fw.hierarchy.empty())
        return call.end(TESK_RC_NO_LIST);
    tesk_node_t *node = fw.hierarchy.back().node;
    call.text("tag", node->tag);
    tesk_fw_state::Current *cur = nullptr;
    for (auto &c : fw.current) {
        if (strcmp(c.path.c_str(), list_path) == 0) { // == would measure list_path first
            cur = &c;
            break;
        }
    }
    if (!cur)
        cur = &fw.current.emplace_back(tesk_fw_state::Current{list_path, {}, {}, 0});
    cur->node = node;
    cur->children = node->children;
    cur->child_count = node->child_count;
    fw.entries++;
    return call.end(0);
}

uint32_t tesk_add_to_output_list_ctx(tesk_map_ctx_t *ctx, tesk_node_t *entry,
                                     tesk_node_t *out)
{
    (void)out;
    return output_list_call(__func__, ctx, entry, [entry](auto &list, tesk_request_t *req) {
        list.push_back(entry);
        if (req)
            req->output_list_count++;
        return 0u;
    });
}

uint32_t tesk_remove_from_output_list_ctx(tesk_map_ctx_t *ctx, tesk_node_t *entry,
                                          tesk_node_t *out)
{
    (void)out;
    return output_list_call(__func__, ctx, entry, [entry](auto &list, tesk_request_t *req) {
        for (size_t i = list.size(); i-- > 0;) {
            if (list[i] == entry) {
                list.erase(list.begin() + (long)i);
                if (req)
                    req->output_list_count--;
                return 0u;
            }
        }
        return TESK_RC_NOT_FOUND;
    });
}

uint32_t tesk_map_util_itree_stack_push(tesk_map_ctx_t *ctx, tesk_node_t *instances,
                                        uint32_t count, tesk_itree_cb_t callback)
{
    tesk::Call call(__func__);
    call.num("count", count).text("callback", callback ? "yes" : "no");
    uint32_t rc = 0;
    if (call.refused(usable(ctx), &rc))
        return call.end(rc);
    ctx->fw->itree.push_back({instances, count, callback});
    return call.end(0);
}

uint32_t tesk_map_util_itree_stack_pop(tesk_map_ctx_t *ctx)
{
    tesk::Call call(__func__);
    uint32_t rc = 0;
    if (call.refused(usable(ctx), &rc))
        return call.end(rc);
    if (ctx->fw->itree.empty())
        return call.end(TESK_RC_STACK);
    ctx->fw->itree.pop_back();
    return call.end(0);
}

uint32_t tesk_map_util_itree_stack_peak(tesk_map_ctx_t *ctx, tesk_itree_entry_t **entry)
{
    tesk::Call call(__func__);
    uint32_t rc = 0;
    if (call.refused(usable(ctx) && entry, &rc))
        return call.end(rc);
    if (ctx->fw->itree.empty())
        return call.end(TESK_RC_STACK);
    *entry = &ctx->fw->itree.back();
    return call.end(0);
}

uint32_t tesk_map_util_itree_stack_size(tesk_map_ctx_t *ctx)
{
    tesk::Call call(__func__);
    uint32_t rc = 0;
    if (call.faulted(&rc))
        return call.end(rc);
    return call.end(usable(ctx) ? (uint32_t)ctx->fw->itree.size() : 0);
}

namespace {

bool deletes(const tesk_node_t *node)
{
    return node && (node->edit_op == EDIT_DELETE || node->edit_op == EDIT_REMOVE);
}

bool adds(const tesk_map_ctx_t *ctx, const tesk_node_t *node)
{
    if (!ctx || !ctx->request || !ctx->request->operation || !node)
        return false;
    uint32_t op = ctx->request->operation->op_code;
    return op != OP_READ_CONFIG && op != OP_READ_OPER && !deletes(node);
}

// The edit tests are journaled only when everything is.
int journal_test(const char *func, const tesk_node_t *node, bool answer)
{
    if (tesk::g_journal_all)
        tesk::Call(func).text("tag", node ? node->tag : nullptr).end(answer);
    return answer;
}

} // namespace

int tesk_map_is_request_delete(const tesk_node_t *node)
{
    return journal_test(__func__, node, deletes(node));
}

int tesk_map_is_request_add(tesk_map_ctx_t *ctx, const tesk_node_t *node)
{
    return journal_test(__func__, node, adds(ctx, node));
}

uint32_t tesk_map_check_oc_leafref(tesk_map_ctx_t *ctx, const char *list_path,
                                   const char *container, const char *key_tag,
                                   tesk_node_t *list_node)
{
    tesk::Call call(__func__);
    call.text("list_path", list_path, true).text("container", container).text("key_tag", key_tag, true);
    uint32_t rc = 0;
    if (call.refused(ctx && container && key_tag && list_node, &rc))
        return call.end(rc);
    // Only a config/<key> that is given and differs from the key breaks it.
    const tesk_node_t *key = child_by_tag(list_node->children, list_node->child_count, key_tag);
    const tesk_node_t *cont =
        child_by_tag(list_node->children, list_node->child_count, container);
    const tesk_node_t *ref = cont ? child_by_tag(cont->children, cont->child_count, key_tag)
                                  : nullptr;
    if (!ref || !ref->value)
        return call.end(0);
    const char *key_value = key ? key->value : nullptr;
    return call.end(tesk_map_do_these_match(ref->value, key_value) ? 0 : TESK_RC_LEAFREF);
}

void tesk_oc_error_path(tesk_map_ctx_t *ctx)
{
    tesk::Call call(__func__);
    if (!usable(ctx)) {
        call.text("path", nullptr).end(TESK_RC_BAD_ARGS);
        return;
    }
    ctx->fw->last_error_path = hierarchy_path(*ctx->fw);
    ctx->fw->error_paths++;
    call.text("path", ctx->fw->last_error_path.c_str()).end(0);
}

} // extern "C"
