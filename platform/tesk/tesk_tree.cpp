// Data trees: input building, path adds, keyed list entries, and the
// contiguous layout handed to readers.
//
// While a tree is built its nodes live in a deque (their addresses never
// move) with side records of their children: one group per distinct tag, and
// for a list tag its entries, its current entry and a hash of its entries by
// key. Finalize copies the records into one array in which every node's
// children are contiguous.
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tesk_internal.h"

namespace {

constexpr uint32_t kNone = UINT32_MAX;
// Above this many distinct child tags a node indexes them by hash.
constexpr size_t kGroupIndexAt = 8;

// Schema paths that are lists whether or not a caller ever starts an entry.
constexpr std::string_view kListPaths[] = {
    "/inventory/entities/entity",
    "/inventory/entities/entity/subentities/subentity",
    "/inventory-configurations/entity",
    "/components/component",
    "/components/component/properties/property",
    "/components/component/subcomponents/subcomponent",
};

bool builtin_list_path(std::string_view path)
{
    for (std::string_view p : kListPaths)
        if (p == path)
            return true;
    return false;
}

struct List {
    std::vector<uint32_t> entries;
    uint32_t current = kNone;
    std::string_view key_tag = "name";
    std::unordered_map<std::string_view, uint32_t> by_key;
};

// The children of one node that share a tag: a single node, or a list.
struct Group {
    std::string_view tag;
    uint32_t node = kNone;
    List *list = nullptr;
};

struct Node {
    tesk_node_t rec{};
    uint32_t parent = kNone;
    List *entry_of = nullptr; // the list this node is an entry of
    std::vector<uint32_t> kids;
    std::vector<Group> groups;
    std::unique_ptr<std::unordered_map<std::string_view, size_t>> group_index;
};

// Copies of values; blocks never move, so copies stay put.
class Arena {
public:
    const char *copy(std::string_view s)
    {
        size_t n = s.size() + 1;
        if (n > kBlock) {
            big_.push_back(std::make_unique<char[]>(n));
            return fill(big_.back().get(), s);
        }
        if (blocks_.empty() || used_ + n > kBlock) {
            blocks_.push_back(std::make_unique<char[]>(kBlock));
            used_ = 0;
        }
        char *p = blocks_.back().get() + used_;
        used_ += n;
        return fill(p, s);
    }

private:
    static constexpr size_t kBlock = 64 * 1024;
    static const char *fill(char *p, std::string_view s)
    {
        memcpy(p, s.data(), s.size());
        p[s.size()] = '\0';
        return p;
    }
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::unique_ptr<char[]>> big_;
    size_t used_ = 0;
};

// A path is "/tag/tag..." with no empty tag.
bool valid_absolute(std::string_view path)
{
    if (path.size() < 2 || path[0] != '/' || path.back() == '/')
        return false;
    return path.find("//") == std::string_view::npos;
}

bool valid_relative(std::string_view path)
{
    if (path.empty() || path[0] == '/' || path.back() == '/')
        return false;
    return path.find("//") == std::string_view::npos;
}

} // namespace

struct tesk_tree {
    explicit tesk_tree(tesk_tree_kind_t k) : kind(k) { new_node(kNone, {}, nullptr); }

    tesk_tree_kind_t kind;
    std::deque<Node> nodes; // nodes[0] is the root
    std::deque<List> lists;
    std::unordered_map<std::string_view, const char *> interned; // tags and namespaces
    std::unordered_set<std::string> list_paths; // lists that callers started
    Arena arena;
    // The finalized layout, and child arrays grown on it afterwards.
    std::vector<std::unique_ptr<tesk_node_t[]>> view;
    size_t view_extra = 0;

    Node &at(uint32_t i) { return nodes[i]; }

    const char *intern(std::string_view s)
    {
        if (s.data() == nullptr)
            return nullptr;
        auto it = interned.find(s);
        if (it != interned.end())
            return it->second;
        const char *copy = arena.copy(s);
        interned.emplace(std::string_view(copy, s.size()), copy);
        return copy;
    }

    const char *intern_ns(const char *ns)
    {
        if (!ns)
            return nullptr;
        if (last_ns_ && strcmp(last_ns_, ns) == 0)
            return last_ns_;
        return last_ns_ = intern(ns);
    }

    bool is_build_node(const tesk_node_t *n) const
    {
        return n->fw_id != 0 && n->fw_id <= nodes.size() && &nodes[n->fw_id - 1].rec == n;
    }

    bool is_list_path(std::string_view path) const
    {
        return builtin_list_path(path) || list_paths.count(std::string(path)) != 0;
    }

    void remember_list_path(std::string_view path)
    {
        if (!path.empty() && !builtin_list_path(path))
            list_paths.emplace(path);
    }

    uint32_t new_node(uint32_t parent, std::string_view tag, const char *ns)
    {
        uint32_t idx = (uint32_t)nodes.size();
        nodes.emplace_back();
        Node &n = nodes.back();
        n.rec.tag = intern(tag);
        n.rec.ns = intern_ns(ns);
        n.rec.edit_op = EDIT_MERGE;
        n.rec.owner = this;
        n.rec.fw_id = idx + 1;
        n.parent = parent;
        if (parent != kNone)
            nodes[parent].kids.push_back(idx);
        return idx;
    }

    Group *find_group(Node &p, std::string_view tag)
    {
        if (p.group_index) {
            auto it = p.group_index->find(tag);
            return it == p.group_index->end() ? nullptr : &p.groups[it->second];
        }
        for (Group &g : p.groups)
            if (g.tag == tag)
                return &g;
        return nullptr;
    }

    void add_group(Node &p, const Group &g)
    {
        p.groups.push_back(g);
        if (!p.group_index && p.groups.size() > kGroupIndexAt) {
            p.group_index = std::make_unique<std::unordered_map<std::string_view, size_t>>();
            for (size_t i = 0; i < p.groups.size(); i++)
                p.group_index->emplace(p.groups[i].tag, i);
        } else if (p.group_index) {
            p.group_index->emplace(g.tag, p.groups.size() - 1);
        }
    }

    // First child of node idx with this tag, when it is a single node.
    uint32_t single_child(uint32_t idx, std::string_view tag)
    {
        Group *g = find_group(nodes[idx], tag);
        return g && !g->list ? g->node : kNone;
    }

    void index_entry(List *l, uint32_t entry)
    {
        uint32_t key = single_child(entry, l->key_tag);
        if (key != kNone && nodes[key].rec.value)
            l->by_key.emplace(nodes[key].rec.value, entry);
    }

    uint32_t new_entry(uint32_t parent, std::string_view tag, List *l, const char *ns)
    {
        uint32_t e = new_node(parent, tag, ns);
        nodes[e].entry_of = l;
        l->entries.push_back(e);
        l->current = e;
        return e;
    }

    // The list of the group of tag under parent, made one if it is not yet.
    List *list_group(uint32_t parent, std::string_view tag)
    {
        Group *g = find_group(nodes[parent], tag);
        if (!g) {
            lists.emplace_back();
            add_group(nodes[parent], Group{intern(tag), kNone, &lists.back()});
            return &lists.back();
        }
        if (!g->list) {
            lists.emplace_back();
            List *l = &lists.back();
            if (g->node != kNone) {
                l->entries.push_back(g->node);
                l->current = g->node;
                nodes[g->node].entry_of = l;
                index_entry(l, g->node);
            }
            g->list = l;
            g->node = kNone;
        }
        return g->list;
    }

    // One tag of a path below parent; prefix is the schema path up to it.
    uint32_t step(uint32_t parent, std::string_view tag, std::string_view prefix,
                  const char *ns, bool new_instance)
    {
        Group *g = find_group(nodes[parent], tag);
        if (new_instance) {
            remember_list_path(prefix);
            List *l = list_group(parent, tag);
            return new_entry(parent, tag, l, ns);
        }
        if (!g) {
            if (!prefix.empty() && is_list_path(prefix)) {
                List *l = list_group(parent, tag);
                return new_entry(parent, tag, l, ns);
            }
            uint32_t idx = new_node(parent, tag, ns);
            add_group(nodes[parent], Group{nodes[idx].rec.tag, idx, nullptr});
            return idx;
        }
        if (g->list) {
            List *l = g->list;
            return l->current != kNone ? l->current : new_entry(parent, tag, l, ns);
        }
        return g->node;
    }

    // Schema path of a build node ("" for the root).
    std::string schema_path(uint32_t idx)
    {
        std::vector<const char *> tags;
        for (; idx != kNone && idx != 0; idx = nodes[idx].parent)
            tags.push_back(nodes[idx].rec.tag ? nodes[idx].rec.tag : "");
        std::string path;
        for (auto it = tags.rbegin(); it != tags.rend(); ++it)
            path.append("/").append(*it);
        return path;
    }

    // Walks "a/b/c" below from; full is from's schema path followed by rel.
    uint32_t resolve(uint32_t from, std::string_view rel, std::string_view full,
                     size_t rel_at, const char *ns, bool new_instance)
    {
        uint32_t cur = from;
        size_t pos = 0;
        while (true) {
            size_t end = rel.find('/', pos);
            bool last = end == std::string_view::npos;
            std::string_view tag = rel.substr(pos, last ? std::string_view::npos : end - pos);
            std::string_view prefix =
                full.substr(0, last ? std::string_view::npos : rel_at + end);
            cur = step(cur, tag, prefix, ns, last && new_instance);
            if (last)
                return cur;
            pos = end + 1;
        }
    }

    // A value lands on a node; a selection leaves what is there.
    void set_value(tesk_node_t &rec, const char *value)
    {
        if (!value || (kind == TESK_TREE_REQUEST && value[0] == '\0'))
            return;
        rec.value = arena.copy(value);
        rec.node_flags |= NODE_HAS_VALUE;
    }

    // set_value on a build node, keeping its list's key index current.
    void set_build_value(uint32_t idx, const char *value)
    {
        Node &n = nodes[idx];
        const char *old = n.rec.value;
        set_value(n.rec, value);
        if (n.rec.value == old || n.parent == kNone)
            return;
        List *l = nodes[n.parent].entry_of;
        if (!l || l->key_tag != std::string_view(n.rec.tag ? n.rec.tag : ""))
            return;
        if (old) {
            auto it = l->by_key.find(old);
            if (it != l->by_key.end() && it->second == n.parent)
                l->by_key.erase(it);
        }
        l->by_key.emplace(n.rec.value, n.parent);
    }

    void set_key_tag(List *l, std::string_view key_tag)
    {
        if (l->key_tag == key_tag)
            return;
        l->key_tag = intern(key_tag);
        l->by_key.clear();
        for (uint32_t e : l->entries)
            index_entry(l, e);
    }

    // Child of a finalized node reached by tag, made when missing: the child
    // array is copied into a larger one, the old one stays allocated.
    tesk_node_t *view_child(tesk_node_t *parent, std::string_view tag, const char *ns)
    {
        if (parent->children)
            for (uint32_t i = 0; i < parent->child_count; i++)
                if (parent->children[i].tag && tag == parent->children[i].tag)
                    return &parent->children[i];
        uint32_t count = parent->children ? parent->child_count : 0;
        auto grown = std::make_unique<tesk_node_t[]>(count + 1);
        if (count)
            memcpy(grown.get(), parent->children, count * sizeof(tesk_node_t));
        tesk_node_t &child = grown[count];
        child.tag = intern(tag);
        child.ns = intern_ns(ns);
        child.edit_op = EDIT_MERGE;
        child.node_flags = NODE_IS_LEAF;
        child.owner = this;
        parent->children = grown.get();
        parent->child_count = count + 1;
        parent->node_flags = (parent->node_flags | NODE_CHILDREN_VALID) & ~NODE_IS_LEAF;
        view.push_back(std::move(grown));
        view_extra++;
        return &child;
    }

    tesk_node_t *view_resolve(tesk_node_t *from, std::string_view rel, const char *ns)
    {
        size_t pos = 0;
        while (true) {
            size_t end = rel.find('/', pos);
            bool last = end == std::string_view::npos;
            from = view_child(from, rel.substr(pos, last ? std::string_view::npos : end - pos), ns);
            if (last)
                return from;
            pos = end + 1;
        }
    }

    tesk_node_t *finalize()
    {
        view.clear();
        view_extra = 0;
        size_t count = nodes.size() - 1;
        auto layout = std::make_unique<tesk_node_t[]>(count ? count : 1);
        // Breadth first: each node's children are copied side by side.
        std::vector<std::pair<uint32_t, tesk_node_t *>> queue;
        queue.reserve(nodes.size());
        queue.emplace_back(0, &nodes[0].rec);
        size_t next = 0;
        for (size_t q = 0; q < queue.size(); q++) {
            auto [idx, out] = queue[q];
            Node &b = nodes[idx];
            tesk_node_t *kids = b.kids.empty() ? nullptr : &layout[next];
            for (uint32_t kid : b.kids) {
                layout[next] = nodes[kid].rec;
                queue.emplace_back(kid, &layout[next]);
                next++;
            }
            for (tesk_node_t *rec : {out, &b.rec}) {
                rec->children = kids;
                rec->child_count = (uint32_t)b.kids.size();
                rec->node_flags &= ~(NODE_IS_LEAF | NODE_CHILDREN_VALID | NODE_HAS_VALUE);
                rec->node_flags |= kids ? NODE_CHILDREN_VALID : NODE_IS_LEAF;
                if (rec->value)
                    rec->node_flags |= NODE_HAS_VALUE;
            }
        }
        view.push_back(std::move(layout));
        return &nodes[0].rec;
    }

private:
    const char *last_ns_ = nullptr;
};

namespace {

uint32_t do_add_path(tesk_tree *t, tesk_node_t *at, const char *path, const char *ns,
                     const char *value, const tesk_node_t *source, tesk_node_t **created,
                     uint32_t new_list_instance)
{
    std::string_view p(path);
    tesk_node_t *rec;
    uint32_t idx = kNone;
    if (p[0] == '/') {
        if (!valid_absolute(p))
            return TESK_RC_BAD_PATH;
        idx = t->resolve(0, p.substr(1), p, 1, ns, new_list_instance != 0);
    } else if (!valid_relative(p)) {
        return TESK_RC_BAD_PATH;
    } else if (t->is_build_node(at)) {
        uint32_t from = at->fw_id - 1;
        std::string full = t->schema_path(from);
        size_t rel_at = full.size() + 1;
        full.append("/").append(p);
        idx = t->resolve(from, p, full, rel_at, ns, new_list_instance != 0);
    }
    if (idx != kNone) {
        rec = &t->at(idx).rec;
        t->set_build_value(idx, value);
    } else {
        rec = t->view_resolve(at, p, ns);
        t->set_value(*rec, value);
    }
    if (source)
        rec->edit_op = source->edit_op;
    if (created)
        *created = rec;
    return 0;
}

} // namespace

extern "C" {

tesk_tree_t *tesk_tree_new(tesk_tree_kind_t kind)
{
    return new tesk_tree(kind);
}

void tesk_tree_free(tesk_tree_t *tree)
{
    delete tree;
}

tesk_node_t *tesk_tree_root(tesk_tree_t *tree)
{
    return tree ? &tree->nodes[0].rec : nullptr;
}

tesk_tree_kind_t tesk_tree_kind(const tesk_tree_t *tree)
{
    return tree ? tree->kind : (tesk_tree_kind_t)0;
}

tesk_node_t *tesk_tree_add_child(tesk_tree_t *tree, tesk_node_t *parent, const char *tag,
                                 const char *ns, const char *value)
{
    if (!tree || !tag)
        return nullptr;
    if (parent && !tree->is_build_node(parent))
        return nullptr;
    uint32_t p = parent ? parent->fw_id - 1 : 0;
    uint32_t idx = tree->new_node(p, tag, ns);
    if (!tree->find_group(tree->at(p), tag))
        tree->add_group(tree->at(p), Group{tree->at(idx).rec.tag, idx, nullptr});
    tree->set_build_value(idx, value);
    return &tree->at(idx).rec;
}

tesk_node_t *tesk_tree_finalize(tesk_tree_t *tree)
{
    return tree ? tree->finalize() : nullptr;
}

size_t tesk_tree_node_count(const tesk_tree_t *tree)
{
    return tree ? tree->nodes.size() - 1 + tree->view_extra : 0;
}

uint32_t tesk_map_datatree_add_path_flagged(tesk_map_ctx_t *ctx, tesk_node_t *tree,
                                            const char *path, const char *ns,
                                            const char *value, tesk_node_t *source_node,
                                            tesk_node_t **created_node,
                                            uint32_t new_list_instance,
                                            uint32_t is_augment)
{
    tesk::Call call(__func__);
    call.text("path", path, true)
        .text("ns", ns)
        .text("value", value ? value : "(sel)")
        .text("source_op", source_node ? std::to_string(source_node->edit_op).c_str() : "-")
        .num("new_list_instance", new_list_instance)
        .num("is_augment", is_augment);
    uint32_t rc = 0;
    if (call.refused(ctx && tree && tree->owner, &rc))
        return call.end(rc);
    if (!path || !*path)
        return call.end(TESK_RC_BAD_PATH);
    return call.end(do_add_path(tree->owner, tree, path, ns, value, source_node,
                                created_node, new_list_instance));
}

uint32_t tesk_map_search_or_add_list(tesk_map_ctx_t *ctx, tesk_node_t *out,
                                     void **list_instance_store, const char *list_path,
                                     const char *key_value, const char *key_tag,
                                     const char *ns)
{
    tesk::Call call(__func__);
    call.text("list_path", list_path, true)
        .text("key", key_value, true)
        .text("key_tag", key_tag)
        .text("ns", ns);
    uint32_t rc = 0;
    if (call.refused(ctx && out && out->owner && (key_tag || !key_value), &rc))
        return call.end(rc);
    if (!list_path || !valid_absolute(list_path))
        return call.end(TESK_RC_BAD_PATH);
    tesk_tree *t = out->owner;
    std::string_view path(list_path);
    size_t slash = path.rfind('/');
    uint32_t parent =
        slash == 0 ? 0 : t->resolve(0, path.substr(1, slash - 1), path.substr(0, slash), 1, ns, false);
    std::string_view tag = path.substr(slash + 1);
    t->remember_list_path(path);
    List *l = t->list_group(parent, tag);
    uint32_t entry = kNone;
    bool found = false;
    if (key_value) {
        t->set_key_tag(l, key_tag);
        auto it = l->by_key.find(key_value);
        found = it != l->by_key.end();
        if (found) {
            entry = it->second;
        } else {
            entry = t->new_entry(parent, tag, l, ns);
            uint32_t key = t->new_node(entry, key_tag, ns);
            t->add_group(t->at(entry), Group{t->at(key).rec.tag, key, nullptr});
            t->set_build_value(key, key_value);
        }
    } else {
        entry = t->new_entry(parent, tag, l, ns);
    }
    l->current = entry;
    call.num("found", found);
    if (list_instance_store)
        *list_instance_store = &t->at(entry).rec;
    return call.end(0);
}

} // extern "C"
