// Data trees: input building, path adds, keyed list entries, and the
// contiguous layout handed to readers.
//
// While a tree is built its nodes live in a pool of small records, each
// linked to its children in insertion order; a node gets a full record
// (tesk_node_t, whose address never moves) only once a caller is handed
// one. The children of one node that share a tag form a group: a single node, or a list with its entries,
// its current entry and its entries by key in a table of the tree (nodes
// added by number join theirs only once groups are looked at). Most nodes
// have no list below them and few children: those children are their
// groups, and need no record. Other nodes chain records of their groups,
// which were mostly made together and so sit together; a node with many
// also has them hashed, in the arena next to them. Tags and namespaces are
// interned. An absolute path is parsed once per tree, into
// steps that the paths with a common prefix share; each step keeps the node
// it reached, so an add walks again only from the first list on its path
// whose current entry has changed since. Finalize copies the records into one
// array in which every node's children are contiguous; sealing lays them out
// in the memory of the full records instead. Nodes, groups, lists and texts
// come from the tree's arenas: freeing a tree is a handful of frees, whatever
// its size.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tesk_internal.h"
#include "tesk_pool.h"
#include "tesk_schema.h"

namespace {

using tesk::hash_mix;
using tesk::hash_text;
using tesk::kNone;

// Above this many groups a node finds them by hash. The models' nodes have
// fewer kinds of children: a chain that short costs less to walk than an
// index costs to build and to keep.
constexpr uint32_t kGroupIndexAt = 16;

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
    // Asked at every node a path add makes: most paths end in no list's tag.
    if (path.empty() || (path.back() != 'y' && path.back() != 't'))
        return false;
    for (std::string_view p : kListPaths)
        if (p == path)
            return true;
    return false;
}

// Tags joined by '/', none empty; an absolute path starts with one.
bool valid_path(std::string_view path, bool absolute)
{
    size_t lead = absolute ? 1 : 0;
    if (path.size() <= lead || (path[0] == '/') != absolute || path.back() == '/')
        return false;
    return path.find("//") == std::string_view::npos;
}

// The flags a laid-out node takes from its children and value.
void set_layout_flags(tesk_node_t &rec, bool has_kids)
{
    rec.node_flags &= ~(NODE_IS_LEAF | NODE_CHILDREN_VALID | NODE_HAS_VALUE);
    rec.node_flags |= has_kids ? NODE_CHILDREN_VALID : NODE_IS_LEAF;
    if (rec.value)
        rec.node_flags |= NODE_HAS_VALUE;
}

// A field of a build record that holds one of two things, known by its high bit.
constexpr uint32_t kOther = 0x80000000u;
inline bool is_other(uint32_t v) { return v != kNone && (v & kOther); }

// A node as built. Its record (tesk_node_t) is made only when a caller is
// handed one, or its edit operation is not a merge, and is then the node's
// only record; until then the node keeps the value and namespace, and a
// record is made from them where one is read.
struct Node {
    const char *value = nullptr; // while it has no record
    // Its tag (interned); kOther marks a list entry.
    uint32_t tag_or_entry = kNone;
    // Its namespace (interned) while it has no record; then, kOther, the
    // record's number in the tree's recs.
    uint32_t ns_or_rec = kNone;
    uint32_t parent = kNone;
    // Children in insertion order, in a ring: the last one's next is the first.
    uint32_t last_kid = kNone;
    uint32_t next_sibling = kNone;
    // kNone while its children are its groups: none of them an entry, and
    // at most kGroupIndexAt of them looked through. Else the chain of its
    // group records; or, kOther, past kGroupIndexAt groups, where their hash
    // slots start in group_slot_store, after their number and the chain.
    uint32_t group_head = kNone;

    uint32_t tag() const { return is_other(tag_or_entry) ? tag_or_entry & ~kOther : tag_or_entry; }
    bool is_entry() const { return is_other(tag_or_entry); }
    uint32_t rec() const { return is_other(ns_or_rec) ? ns_or_rec & ~kOther : kNone; }
    uint32_t ns() const { return is_other(ns_or_rec) ? kNone : ns_or_rec; }
    uint32_t group_slots() const { return is_other(group_head) ? group_head & ~kOther : kNone; }
};

static_assert(sizeof(Node) == 32, "two nodes a cache line");

struct List {
    uint32_t tag = kNone; // of its entries
    uint32_t key_tag = kNone;
    uint32_t key_set = kNone; // its entries' keys in the key table
    // Its entries in order: a chain of entry links, kept off the nodes as
    // only a change of key tag walks it.
    uint32_t first = kNone;
    uint32_t last = kNone;
    uint32_t current = kNone; // a node
};

struct EntryLink {
    uint32_t entry = kNone;
    uint32_t next = kNone;
};

// The children of one node with one tag.
constexpr uint32_t kListRef = 0x80000000u;
// Its tag is that of the node or of the list's entries.
struct Group {
    uint32_t ref = 0; // a node, or a list with kListRef
    uint32_t next = kNone; // of the same parent
};

// Slots of the hashed groups of a node with this many: at most three
// quarters full.
uint32_t group_capacity(uint32_t count)
{
    uint32_t c = 1;
    while (c * 3 < count * 4)
        c <<= 1;
    return c;
}

// An entry of a list by the value of its key; a list's key set changes with
// its key tag, which leaves the keys of the old one unreachable. The slot
// names the key node, whose parent is the entry and whose value the key:
// half the bytes of keeping both, and only a slot whose hash matches reads
// the node.
struct KeySlot {
    uint32_t hash = 0;
    uint32_t set = kNone;
    uint32_t key = kNone; // a node
    bool empty() const { return set == kNone; }
};

// A tag below a prefix of the absolute paths resolved so far, shared by all
// paths that start with that prefix, and what it reached last time: the node
// it was looked up below, the node found, and the list that node is an entry
// of (kNone for a single node). That still stands while the step above
// reaches the same node, the list has the same current entry and no single
// node has become a list since (`shape`).
struct PathStep {
    uint32_t tag;
    uint32_t end; // length of the prefix it ends: the schema path up to it
    uint32_t up;  // the step above, kNone at the root
    uint32_t below = kNone;
    uint32_t node = kNone;
    uint32_t list = kNone;
    uint64_t shape = 0;
    // Whether the prefix is a list path, asked when the list paths that
    // callers started numbered list_paths_seen; SIZE_MAX: not yet asked.
    size_t list_paths_seen = SIZE_MAX;
    bool is_list = false;
    // The namespace an augment add in namespace aug_from gives the node
    // (interned ids): the same for every add through the step.
    uint32_t aug_from = kNone;
    uint32_t aug_ns = kNone;
};

struct StepSlot {
    uint32_t hash = 0;
    uint32_t step = kNone;
    bool empty() const { return step == kNone; }
};

// An absolute path resolved before: its text and its steps, root first.
struct ResolvedPath {
    const char *text;
    uint32_t len;
    uint32_t first_step; // in the tree's path_order
    uint32_t step_count;
};

struct PathSlot {
    uint32_t hash = 0;
    uint32_t path = kNone;
    bool empty() const { return path == kNone; }
};

} // namespace

struct tesk_tree {
    explicit tesk_tree(tesk_tree_kind_t k) : kind(k)
    {
        record(new_node(kNone, kNone, nullptr));
        name_tag = texts.add(arena, "name");
    }
    tesk_tree(const tesk_tree &) = delete;
    tesk_tree &operator=(const tesk_tree &) = delete;
    ~tesk_tree() { tesk::layout_block_give(layout, layout_capacity); }

    tesk_tree_kind_t kind;
    tesk::Arena arena; // first in, last out: everything below lives in it
    // What only building needs, which sealing frees: the records of nodes,
    // groups and lists.
    tesk::Arena build_arena;
    tesk::Arena rec_arena; // of the handed-out records, and then of a sealed layout
    tesk::Pool<Node> nodes{build_arena}; // nodes[0] is the root
    tesk::Pool<tesk_node_t> recs{rec_arena}; // the records handed out
    tesk::Pool<Group> groups{build_arena};
    tesk::Pool<List> lists{build_arena};
    tesk::Pool<EntryLink> entry_links{build_arena};
    tesk::Interner texts;      // tags and namespaces
    tesk::Interner list_paths; // lists that callers started
    tesk::Table<KeySlot> keys;
    uint32_t name_tag = kNone;
    uint32_t key_sets = 0;
    uint64_t shape = 0; // counts single nodes that became lists
    uint64_t moves = 0; // counts the current entries set

    // The steps of the last absolute path resolved and the nodes they
    // reached, while no current entry was set and no single node became a
    // list since (`moves` and `shape` then): a path that starts with the same
    // steps reaches the same nodes through them.
    static constexpr uint32_t kMemoSteps = 16;
    uint32_t memo_steps[kMemoSteps];
    uint32_t memo_nodes[kMemoSteps];
    uint32_t memo_count = 0;
    uint64_t memo_moves = 0;
    uint64_t memo_shape = 0;

    // Absolute paths resolved so far, by their text; and by the address of
    // the text a caller passed last, as callers mostly pass literals: two
    // ways a slot, the later first, as a walk's few dozen paths lie close.
    tesk::Table<PathSlot> path_index;
    static constexpr size_t kRecentPaths = 128;
    struct Recent {
        const char *at = nullptr;
        uint32_t path = kNone;
        bool literal = false; // the text at `at` cannot have changed
    } recent[kRecentPaths];
    std::vector<ResolvedPath> paths;
    std::vector<uint32_t> path_order; // each path's steps, root first
    std::vector<PathStep> path_steps;
    tesk::Table<StepSlot> step_index; // by step above and tag
    std::vector<uint32_t> group_slot_store;

    // Once sealed, the root, and the nodes the layout held.
    bool sealed = false;
    tesk_node_t sealed_root{};
    uint32_t sealed_count = 0;

    // The finalized layout (layout_count records in a block of
    // layout_capacity bytes), and child arrays grown on it afterwards.
    tesk_node_t *layout = nullptr;
    size_t layout_capacity = 0;
    size_t layout_count = 0;
    std::vector<std::unique_ptr<tesk_node_t[]>> view;
    size_t view_extra = 0;
    size_t view_bytes = 0;

    const char *text_of(uint32_t id) const { return id == kNone ? nullptr : texts[id].text; }

    // Interned namespaces by the address of a literal text of them: callers
    // pass a few, again and again.
    static constexpr size_t kNsSlots = 8;
    struct NsSlot {
        const char *at = nullptr;
        uint32_t ns = kNone;
    } ns_slots[kNsSlots];

    uint32_t intern_ns_id(const char *ns)
    {
        if (!ns)
            return kNone;
        const NsSlot &slot = ns_slots[tesk::address_slot(ns, kNsSlots)];
        return slot.at == ns ? slot.ns : intern_ns_anew(ns);
    }

    // Other texts are mostly the one before (a loader's, say); at the same
    // address again (a loader's buffer) it needs no second look at whether
    // it is a literal.
    __attribute__((noinline)) uint32_t intern_ns_anew(const char *ns)
    {
        if (!last_ns || strcmp(last_ns, ns) != 0) {
            last_ns_id = texts.add(arena, ns);
            last_ns = texts[last_ns_id].text;
        } else if (ns == last_ns_at) {
            return last_ns_id;
        }
        last_ns_at = ns;
        if (tesk::is_literal(ns, strlen(last_ns)))
            ns_slots[tesk::address_slot(ns, kNsSlots)] = {ns, last_ns_id};
        return last_ns_id;
    }
    const char *last_ns = nullptr;
    const char *last_ns_at = nullptr; // the address last_ns was last passed at
    uint32_t last_ns_id = kNone;

    const char *intern_ns(const char *ns) { return text_of(intern_ns_id(ns)); }

    bool is_build_node(const tesk_node_t *n) const
    {
        if (n->fw_id == 0 || n->fw_id > nodes.size())
            return false;
        uint32_t rec = nodes[n->fw_id - 1].rec();
        return rec != kNone && &recs[rec] == n;
    }

    // Children have higher numbers than their parent and come in the order
    // they were made, so a node's next in number, when its child, is its
    // first: mostly so, and there the last child, mostly far off, is not read.
    uint32_t first_kid(uint32_t idx) const
    {
        uint32_t last = nodes[idx].last_kid;
        if (last == kNone)
            return kNone;
        return nodes[idx + 1].parent == idx ? idx + 1 : nodes[last].next_sibling;
    }

    // The child after kid of node idx, kNone after the last.
    uint32_t next_kid(uint32_t idx, uint32_t kid) const
    {
        return kid == nodes[idx].last_kid ? kNone : nodes[kid].next_sibling;
    }

    // Sets r to the record of build node idx as it stands, handed out or not.
    void snapshot(uint32_t idx, tesk_node_t &r) const
    {
        const Node &n = nodes[idx];
        if (n.rec() != kNone)
            r = recs[n.rec()];
        else
            make_record(idx, &r, nullptr, 0, n.value ? NODE_HAS_VALUE : 0);
    }

    // The record of build node idx, which has none, with these children and
    // flags, stored at `to` field by field where it stays: one made
    // elsewhere and copied would be read back in wider pieces than it was
    // written in, which stalls each copy.
    TESK_INLINE void make_record(uint32_t idx, tesk_node_t *to, tesk_node_t *kids, uint32_t count,
                                 uint32_t flags) const
    {
        const Node &n = nodes[idx];
        to->tag = text_of(n.tag());
        to->value = n.value;
        to->ns = text_of(n.ns());
        to->edit_op = EDIT_MERGE;
        to->fw_id = idx + 1;
        to->children = kids;
        to->child_count = count;
        to->map_state = 0;
        to->map_flags = 0;
        to->key_mark = 0;
        to->node_kind = 0;
        to->value_ns = nullptr;
        to->node_flags = flags;
        to->mark_flags = 0;
        to->owner = const_cast<tesk_tree *>(this);
    }

    // Writes the laid-out copy of build node idx at `to`, with its children,
    // once: the children set on the copy later, when its parent's room is
    // long written, would read it again.
    TESK_INLINE void write_laid_out(uint32_t idx, tesk_node_t *to, tesk_node_t *kids,
                                    uint32_t count) const
    {
        const Node &n = nodes[idx];
        if (n.rec() != kNone) {
            *to = recs[n.rec()];
            to->children = kids;
            to->child_count = count;
        } else {
            make_record(idx, to, kids, count, 0);
        }
        set_layout_flags(*to, kids);
    }

    // The record of build node idx for a caller to hold: made the first time.
    tesk_node_t &record(uint32_t idx)
    {
        Node &n = nodes[idx];
        if (n.rec() == kNone) {
            uint32_t at = recs.add();
            snapshot(idx, recs[at]);
            n.ns_or_rec = at | kOther;
        }
        return recs[n.rec()];
    }

    const char *value_of(uint32_t idx) const
    {
        const Node &n = nodes[idx];
        return n.rec() == kNone ? n.value : recs[n.rec()].value;
    }

    void set_ns(uint32_t idx, const char *ns) { set_ns_id(idx, intern_ns_id(ns)); }

    void set_ns_id(uint32_t idx, uint32_t ns)
    {
        Node &n = nodes[idx];
        if (n.rec() == kNone)
            n.ns_or_rec = ns;
        else
            recs[n.rec()].ns = text_of(ns);
    }

    void set_edit_op(uint32_t idx, uint32_t op)
    {
        if (op != EDIT_MERGE || nodes[idx].rec() != kNone)
            record(idx).edit_op = op;
    }

    bool is_list_path(std::string_view path)
    {
        return builtin_list_path(path) ||
               (!list_paths.empty() && list_paths.find(path, hash_text(path)) != kNone);
    }

    void remember_list_path(std::string_view path)
    {
        if (!path.empty() && !builtin_list_path(path))
            list_paths.add(arena, path);
    }

    TESK_INLINE uint32_t new_node(uint32_t parent, uint32_t tag, const char *ns)
    {
        return new_node_in(parent, tag, intern_ns_id(ns));
    }

    // The distinct tags nodes were made with, in the order first made; each
    // one's text is marked.
    std::vector<uint32_t> tags_made;

    // The same with the namespace interned.
    uint32_t new_node_in(uint32_t parent, uint32_t tag, uint32_t ns)
    {
        if (tag != kNone && texts.mark(tag))
            tags_made.push_back(tag);
        uint32_t idx = nodes.add();
        Node &n = nodes[idx];
        n.ns_or_rec = ns;
        n.parent = parent;
        n.tag_or_entry = tag;
        if (parent != kNone) {
            Node &p = nodes[parent];
            if (p.last_kid == kNone) {
                n.next_sibling = idx;
            } else {
                n.next_sibling = nodes[p.last_kid].next_sibling;
                nodes[p.last_kid].next_sibling = idx;
            }
            p.last_kid = idx;
        }
        return idx;
    }

    uint32_t tag_id(std::string_view tag) { return texts.add(arena, tag); }

    uint32_t group_tag(const Group &g) const
    {
        return g.ref & kListRef ? lists[g.ref & ~kListRef].tag
                                : nodes[g.ref].tag_or_entry; // a single node is no entry
    }

    // A list path as search_or_add_list takes it: the path above its last
    // tag (kNone: the root) and that tag. Kept by the address of a literal
    // text, which callers pass again for every entry.
    struct ListAt {
        const char *at = nullptr;
        uint32_t above = kNone; // in paths
        uint32_t tag = kNone;
        uint32_t key_tag = kNone; // of the last call's key tag, at key_at
        const char *key_at = nullptr;
    };
    static constexpr size_t kListAts = 16;
    ListAt list_ats[kListAts];

    // The list path at `at`, which is valid; remembered as a list path.
    bool known_list_at(const char *at) const
    {
        const ListAt &l = list_ats[tesk::address_slot(at, kListAts)];
        return l.at == at;
    }

    ListAt &list_at(const char *at)
    {
        ListAt &l = list_ats[tesk::address_slot(at, kListAts)];
        if (l.at == at)
            return l;
        std::string_view path(at);
        size_t slash = path.rfind('/');
        uint32_t above =
            slash == 0 ? kNone : (uint32_t)(path_record(path.substr(0, slash)) - paths.data());
        uint32_t tag = tag_id(path.substr(slash + 1));
        remember_list_path(path);
        l = ListAt{tesk::is_literal(at, path.size()) ? at : nullptr, above, tag};
        return l;
    }

    // The id of a key tag given with the list path l.
    uint32_t key_tag_id(ListAt &l, const char *key_tag)
    {
        if (l.at && key_tag == l.key_at)
            return l.key_tag;
        uint32_t id = tag_id(key_tag);
        if (tesk::is_literal(key_tag, strlen(key_tag))) {
            l.key_at = key_tag;
            l.key_tag = id;
        }
        return id;
    }

    // The group of tag below parent: a single node, a list with kListRef, or
    // kNone. *chain, when not found in a short chain of group records: its
    // length, which add_group then need not count.
    TESK_INLINE uint32_t find_group(uint32_t parent, uint32_t tag, uint32_t *chain = nullptr)
    {
        join_groups();
        if (nodes[parent].group_head == kNone)
            return find_kid(parent, tag, chain);
        const Group *g = find_recorded_group(nodes[parent], tag, chain);
        return g ? g->ref : kNone;
    }

    // find_group below a node whose children are its groups: the first child
    // with the tag. One with more children than a chain of groups would hold
    // has them recorded instead.
    TESK_INLINE uint32_t find_kid(uint32_t parent, uint32_t tag, uint32_t *chain)
    {
        uint32_t last = nodes[parent].last_kid;
        if (last == kNone)
            return kNone;
        uint32_t kid = nodes[last].next_sibling;
        for (uint32_t seen = 1;; seen++) {
            if (nodes[kid].tag_or_entry == tag) // no child here is an entry
                return kid;
            if (kid == last)
                return kNone;
            if (seen == kGroupIndexAt)
                break;
            kid = nodes[kid].next_sibling;
        }
        record_groups(parent);
        const Group *g = find_recorded_group(nodes[parent], tag, chain);
        return g ? g->ref : kNone;
    }

    // find_group below a node whose groups are recorded.
    TESK_INLINE Group *find_recorded_group(const Node &p, uint32_t tag, uint32_t *chain)
    {
        if (p.group_slots() != kNone)
            return find_hashed_group(p, tag);
        uint32_t length = 0;
        for (uint32_t g = p.group_head; g != kNone; g = groups[g].next, length++)
            if (group_tag(groups[g]) == tag)
                return &groups[g];
        if (chain)
            *chain = length;
        return nullptr;
    }

    __attribute__((noinline)) Group *find_hashed_group(const Node &p, uint32_t tag)
    {
        const uint32_t *slots = &group_slot_store[p.group_slots()];
        uint32_t mask = group_capacity(group_slot_store[p.group_slots() - 2]) - 1;
        for (uint32_t i = texts[tag].hash & mask; slots[i] != kNone; i = (i + 1) & mask)
            if (group_tag(groups[slots[i]]) == tag)
                return &groups[slots[i]];
        return nullptr;
    }

    // The recorded group of a single node or list that find_group found.
    Group &recorded_group(uint32_t parent, uint32_t tag)
    {
        if (nodes[parent].group_head == kNone)
            record_groups(parent);
        return *find_recorded_group(nodes[parent], tag, nullptr);
    }

    // Gives a node whose children are its groups a record of each, in the
    // order of the children: the first of a tag stands for it.
    __attribute__((noinline)) void record_groups(uint32_t parent)
    {
        uint32_t last = nodes[parent].last_kid;
        if (last == kNone)
            return;
        for (uint32_t kid = nodes[last].next_sibling;; kid = nodes[kid].next_sibling) {
            uint32_t chain = kNone;
            if (!find_recorded_group(nodes[parent], nodes[kid].tag_or_entry, &chain))
                record_group(parent, kid, chain);
            if (kid == last)
                return;
        }
    }

    void index_group(uint32_t at, uint32_t capacity, uint32_t group)
    {
        uint32_t *slots = &group_slot_store[at];
        uint32_t mask = capacity - 1;
        uint32_t i = texts[group_tag(groups[group])].hash & mask;
        while (slots[i] != kNone)
            i = (i + 1) & mask;
        slots[i] = group;
    }

    // A new group below parent: ref is a child of it, or a list. Until a list
    // comes, a child needs no record: the children are the groups.
    TESK_INLINE void add_group(uint32_t parent, uint32_t ref, uint32_t chain = kNone)
    {
        join_groups();
        if (nodes[parent].group_head == kNone) {
            if (!(ref & kListRef))
                return;
            record_groups(parent);
        }
        record_group(parent, ref, chain);
    }

    // A node's index is a run of the slot store after the number of groups
    // and the first of their chain; one that fills up is made anew at its
    // end, twice the size, and the old run is left unused. Below the index
    // the number is the chain's length.
    TESK_INLINE void record_group(uint32_t parent, uint32_t ref, uint32_t chain)
    {
        uint32_t idx = groups.add();
        Node &p = nodes[parent];
        uint32_t at = p.group_slots();
        uint32_t &head = at == kNone ? p.group_head : group_slot_store[at - 1];
        groups[idx] = Group{ref, head};
        head = idx;
        if (at == kNone && chain != kNone && chain < kGroupIndexAt)
            return;
        index_new_group(parent, idx, chain);
    }

    // record_group past a short chain whose length it knows.
    __attribute__((noinline)) void index_new_group(uint32_t parent, uint32_t idx, uint32_t chain)
    {
        Node &p = nodes[parent];
        uint32_t at = p.group_slots();
        uint32_t count = 0;
        if (at == kNone) {
            if (chain != kNone)
                count = chain + 1;
            else // counted only as far as the index needs
                for (uint32_t g = idx; g != kNone && count <= kGroupIndexAt; g = groups[g].next)
                    count++;
            if (count <= kGroupIndexAt)
                return;
        } else {
            count = ++group_slot_store[at - 2];
        }
        uint32_t capacity = group_capacity(count);
        if (at != kNone && capacity == group_capacity(count - 1)) {
            index_group(at, capacity, idx);
            return;
        }
        group_slot_store.push_back(count);
        group_slot_store.push_back(idx);
        at = (uint32_t)group_slot_store.size();
        p.group_head = at | kOther;
        group_slot_store.resize(group_slot_store.size() + capacity, kNone);
        for (uint32_t g = idx; g != kNone; g = groups[g].next)
            index_group(at, capacity, g);
    }

    // Nodes added by number join their groups only once groups are looked at:
    // a tree that is loaded and sealed never needs them. Until then every
    // node from ungrouped_from on was added by number. One below a node whose
    // children are its groups is in its group already.
    uint32_t ungrouped_from = kNone;
    void join_groups()
    {
        if (ungrouped_from != kNone)
            join_ungrouped();
    }
    __attribute__((noinline)) void join_ungrouped()
    {
        uint32_t from = ungrouped_from;
        ungrouped_from = kNone;
        for (uint32_t idx = from; idx < nodes.size(); idx++) {
            uint32_t parent = nodes[idx].parent;
            if (nodes[parent].group_head == kNone)
                continue;
            uint32_t chain = kNone;
            if (!find_recorded_group(nodes[parent], nodes[idx].tag(), &chain))
                record_group(parent, idx, chain);
        }
    }

    // First child of node idx with this tag, when it is a single node.
    uint32_t single_child(uint32_t idx, uint32_t tag)
    {
        uint32_t g = find_group(idx, tag);
        return g != kNone && !(g & kListRef) ? g : kNone;
    }

    static uint32_t key_hash(uint32_t set, const char *key)
    {
        return hash_mix(hash_text(key), set);
    }

    KeySlot *find_key(uint32_t set, const char *key, uint32_t hash)
    {
        return keys.find(hash, [&](const KeySlot &k) {
            const char *text = k.set == set ? value_of(k.key) : nullptr;
            return text && strcmp(text, key) == 0;
        });
    }
    KeySlot *find_key(uint32_t set, const char *key)
    {
        return find_key(set, key, key_hash(set, key));
    }

    // The key of a new entry of a list none of whose entries has its value;
    // hash is the value's in the key set.
    void set_new_key(uint32_t key, const char *value, uint32_t set, uint32_t hash)
    {
        if (!is_value(value))
            return;
        nodes[key].value = arena.copy(value);
        keys.insert(KeySlot{hash, set, key});
    }

    // The entry whose key node is key, which has a value, unless the first
    // entry with that key has it already.
    void add_key(uint32_t set, uint32_t key)
    {
        uint32_t hash = key_hash(set, value_of(key));
        if (!find_key(set, value_of(key), hash))
            keys.insert(KeySlot{hash, set, key});
    }

    void index_entry(uint32_t list, uint32_t entry)
    {
        uint32_t key = single_child(entry, lists[list].key_tag);
        if (key != kNone && value_of(key))
            add_key(lists[list].key_set, key);
    }

    void set_current(List &l, uint32_t entry)
    {
        l.current = entry;
        moves++;
    }

    // Node becomes the last entry of l.
    void link_entry(List &l, uint32_t node)
    {
        nodes[node].tag_or_entry |= kOther;
        uint32_t link = entry_links.add();
        entry_links[link].entry = node;
        if (l.last == kNone)
            l.first = link;
        else
            entry_links[l.last].next = link;
        l.last = link;
    }

    // The list whose entry node is.
    uint32_t list_of_entry(uint32_t node)
    {
        const Node &n = nodes[node];
        return find_group(n.parent, n.tag()) & ~kListRef;
    }

    uint32_t new_entry(uint32_t parent, uint32_t list, const char *ns)
    {
        List &l = lists[list];
        uint32_t e = new_node(parent, l.tag, ns);
        link_entry(l, e);
        set_current(l, e);
        return e;
    }

    uint32_t new_list(uint32_t tag)
    {
        uint32_t idx = lists.add();
        List &l = lists[idx];
        l.tag = tag;
        l.key_tag = name_tag;
        l.key_set = key_sets++;
        return idx;
    }

    // A new group of tag under parent, which has none: a list without entries.
    // chain as add_group takes it.
    uint32_t new_list_group(uint32_t parent, uint32_t tag, uint32_t chain = kNone)
    {
        uint32_t list = new_list(tag);
        add_group(parent, list | kListRef, chain);
        return list;
    }

    // The list of the group of tag under parent, made one if it is not yet. A
    // single node becomes the list's first and current entry, so what a path
    // reached through it stays the same.
    uint32_t list_group(uint32_t parent, uint32_t tag)
    {
        uint32_t g = find_group(parent, tag);
        if (g == kNone)
            return new_list_group(parent, tag);
        if (g & kListRef)
            return g & ~kListRef;
        uint32_t node = g;
        uint32_t list = new_list(tag);
        recorded_group(parent, tag).ref = list | kListRef;
        shape++;
        List &l = lists[list];
        link_entry(l, node);
        l.current = node;
        index_entry(list, node);
        return list;
    }

    // One tag of a path below parent; prefix is the schema path up to it. The
    // one place where a path add makes a node.
    // Whether the prefix of step s (NULL: a path not kept) is a list path;
    // callers only ever add list paths, so an answer stands while their
    // number does.
    bool step_is_list(PathStep *s, std::string_view prefix)
    {
        if (!s)
            return is_list_path(prefix);
        if (s->list_paths_seen != list_paths.size()) {
            s->is_list = is_list_path(prefix);
            s->list_paths_seen = list_paths.size();
        }
        return s->is_list;
    }

    // *list: the list the node reached is an entry of, kNone for a single
    // node; known here without reading the node, which is mostly new.
    TESK_INLINE uint32_t step(uint32_t parent, uint32_t tag, std::string_view prefix,
                              const char *ns, bool new_instance, PathStep *s = nullptr,
                              uint32_t *list = nullptr)
    {
        uint32_t in = kNone;
        uint32_t idx = kNone;
        uint32_t chain = kNone;
        uint32_t g = new_instance ? kNone : find_group(parent, tag, &chain);
        if (new_instance) {
            remember_list_path(prefix);
            in = list_group(parent, tag);
            idx = new_entry(parent, in, ns);
        } else if (g == kNone && step_is_list(s, prefix)) {
            in = new_list_group(parent, tag, chain);
            idx = new_entry(parent, in, ns);
        } else if (g == kNone) {
            idx = new_node(parent, tag, ns);
            add_group(parent, idx, chain);
        } else if (!(g & kListRef)) {
            idx = g;
        } else {
            in = g & ~kListRef;
            idx = lists[in].current;
            if (idx == kNone)
                idx = new_entry(parent, in, ns);
        }
        if (list)
            *list = in;
        return idx;
    }

    // Walks the tags of full from offset pos below cur.
    uint32_t walk(uint32_t cur, std::string_view full, size_t pos, const char *ns,
                  bool new_instance)
    {
        while (true) {
            size_t end = std::min(full.find('/', pos), full.size());
            bool last_tag = end == full.size();
            cur = step(cur, tag_id(full.substr(pos, end - pos)), full.substr(0, end), ns,
                       last_tag && new_instance);
            if (last_tag)
                return cur;
            pos = end + 1;
        }
    }

    // The record of an absolute path resolved before, or NULL.
    ResolvedPath *find_path(std::string_view path, uint32_t hash)
    {
        PathSlot *slot = path_index.find(hash, [&](const PathSlot &s) {
            const ResolvedPath &r = paths[s.path];
            return r.len == path.size() && memcmp(r.text, path.data(), path.size()) == 0;
        });
        return slot ? &paths[slot->path] : nullptr;
    }

    // The record of a valid absolute path new to the tree: its tags interned,
    // no node reached yet.
    ResolvedPath &add_path(std::string_view path, uint32_t hash)
    {
        ResolvedPath r{arena.copy(path), (uint32_t)path.size(), (uint32_t)path_order.size(), 0};
        uint32_t up = kNone;
        for (size_t pos = 1; pos <= path.size(); r.step_count++) {
            size_t end = std::min(path.find('/', pos), path.size());
            up = path_step(up, tag_id(path.substr(pos, end - pos)), (uint32_t)end);
            path_order.push_back(up);
            pos = end + 1;
        }
        path_index.insert(PathSlot{hash, (uint32_t)paths.size()});
        paths.push_back(r);
        return paths.back();
    }

    // The step of tag below the step up, made when new.
    uint32_t path_step(uint32_t up, uint32_t tag, uint32_t end)
    {
        uint32_t hash = hash_mix(tag, up);
        StepSlot *slot = step_index.find(hash, [&](const StepSlot &s) {
            return path_steps[s.step].up == up && path_steps[s.step].tag == tag;
        });
        if (slot)
            return slot->step;
        PathStep s;
        s.tag = tag;
        s.end = end;
        s.up = up;
        s.shape = shape - 1; // not resolved yet
        path_steps.push_back(s);
        step_index.insert(StepSlot{hash, (uint32_t)path_steps.size() - 1});
        return (uint32_t)path_steps.size() - 1;
    }

    // The two slots a text at `at` may take.
    Recent *recent_ways(const char *at)
    {
        return &recent[tesk::address_slot(at, kRecentPaths / 2) * 2];
    }

    // The record of the absolute path at `at`, which holds the same text as
    // the last time it was passed, or NULL.
    ResolvedPath *recent_path(const char *at)
    {
        const Recent *w = recent_ways(at);
        const Recent *r = w[0].at == at ? &w[0] : w[1].at == at ? &w[1] : nullptr;
        if (!r)
            return nullptr;
        ResolvedPath &p = paths[r->path];
        if (r->literal)
            return &p;
        return strncmp(p.text, at, p.len) == 0 && at[p.len] == '\0' ? &p : nullptr;
    }

    // path_record of a terminated text, remembered by its address.
    ResolvedPath *path_record(const char *at)
    {
        if (ResolvedPath *p = recent_path(at))
            return p;
        ResolvedPath *p = path_record(std::string_view(at));
        if (p) {
            Recent *w = recent_ways(at);
            if (w[0].at != at)
                w[1] = w[0];
            w[0] = {at, (uint32_t)(p - paths.data()), tesk::is_literal(at, p->len)};
        }
        return p;
    }

    // The record of an absolute path; NULL when it is new and not valid.
    ResolvedPath *path_record(std::string_view path)
    {
        uint32_t hash = hash_text(path);
        if (ResolvedPath *r = find_path(path, hash))
            return r;
        return valid_path(path, true) ? &add_path(path, hash) : nullptr;
    }

    // A valid absolute path from the root. Each tag reaches the node it
    // reached last time unless the node above, a list's current entry or the
    // shape of the tree has changed since; a new instance is always started
    // anew.
    TESK_INLINE uint32_t resolve(const ResolvedPath &r, const char *ns, bool new_instance)
    {
        const uint32_t *order = &path_order[r.first_step];
        uint32_t cur = 0;
        uint32_t i = 0;
        if (memo_moves == moves && memo_shape == shape) {
            // A step is one tag below one step above, so the deepest step
            // the two paths share tells they share all above it. A new
            // instance's last step is always taken anew.
            i = std::min(memo_count, r.step_count - (new_instance ? 1 : 0));
            while (i > 0 && memo_steps[i - 1] != order[i - 1])
                i--;
            if (i)
                cur = memo_nodes[i - 1];
        }
        for (; i < r.step_count; i++) {
            PathStep &s = path_steps[order[i]];
            bool last = i + 1 == r.step_count;
            if (s.below == cur && s.shape == shape && !(new_instance && last) &&
                (s.list == kNone || lists[s.list].current == s.node)) {
                cur = s.node;
            } else {
                s.below = cur;
                cur = step(cur, s.tag, std::string_view(r.text, s.end), ns, new_instance && last,
                           &s, &s.list);
                s.node = cur;
                s.shape = shape;
            }
            if (i < kMemoSteps) {
                memo_steps[i] = order[i];
                memo_nodes[i] = cur;
            }
        }
        memo_count = std::min(r.step_count, kMemoSteps);
        memo_moves = moves;
        memo_shape = shape;
        return cur;
    }

    // Schema path of a build node ("" for the root).
    std::string schema_path(uint32_t idx)
    {
        std::vector<uint32_t> chain;
        for (; idx != kNone && idx != 0; idx = nodes[idx].parent)
            chain.push_back(idx);
        std::string path;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            path.append("/").append(texts[nodes[*it].tag()].view());
        return path;
    }

    // The nodes an augment add made, from idx (at schema path `path`) up to
    // the first that was there before (index below first_new), take the
    // namespace of their schema place.
    void place_augment(uint32_t idx, std::string_view path, uint32_t first_new, const char *ns)
    {
        for (; idx != kNone && idx >= first_new; idx = nodes[idx].parent) {
            set_ns(idx, tesk::augment_node_ns(ns, path));
            path = path.substr(0, path.rfind('/'));
        }
    }

    // place_augment for an absolute path just resolved: its steps name the
    // nodes it reached, and keep what each one's place makes of ns.
    void place_augment(const ResolvedPath &r, uint32_t first_new, const char *ns)
    {
        uint32_t from = intern_ns_id(ns);
        const uint32_t *order = &path_order[r.first_step];
        for (uint32_t i = r.step_count; i-- > 0;) {
            PathStep &s = path_steps[order[i]];
            if (s.node < first_new)
                break;
            if (s.aug_from != from) {
                s.aug_from = from;
                s.aug_ns = intern_ns_id(
                    tesk::augment_node_ns(text_of(from), std::string_view(r.text, s.end)));
            }
            set_ns_id(s.node, s.aug_ns);
        }
    }

    // A value lands on a node; a selection leaves what is there.
    bool is_value(const char *value) const
    {
        return value && !(kind == TESK_TREE_REQUEST && value[0] == '\0');
    }

    void set_value(tesk_node_t &rec, const char *value)
    {
        if (!is_value(value))
            return;
        rec.value = arena.copy(value);
        rec.node_flags |= NODE_HAS_VALUE;
    }

    // set_value on a build node, keeping its list's key index current.
    TESK_INLINE void set_build_value(uint32_t idx, const char *value)
    {
        Node &n = nodes[idx];
        const char *old = value_of(idx);
        // The same text again (a key its entry was made with, mostly): the
        // copy there stands, and so does its place in the key index.
        if ((old && value && strcmp(old, value) == 0) || !is_value(value))
            return;
        // A key's slot reads the key node's value: it goes before the value.
        uint32_t set = kNone;
        if (n.parent != kNone && nodes[n.parent].is_entry()) {
            uint32_t list = list_of_entry(n.parent);
            if (lists[list].key_tag == n.tag())
                set = lists[list].key_set;
        }
        if (set != kNone && old) {
            KeySlot *k = find_key(set, old);
            if (k && nodes[k->key].parent == n.parent)
                keys.erase(k);
        }
        if (n.rec() != kNone)
            set_value(recs[n.rec()], value);
        else
            n.value = arena.copy(value);
        if (set != kNone)
            add_key(set, idx);
    }

    void set_key_tag(uint32_t list, uint32_t key_tag)
    {
        List &l = lists[list];
        if (l.key_tag == key_tag)
            return;
        l.key_tag = key_tag;
        l.key_set = key_sets++;
        for (uint32_t link = l.first; link != kNone; link = entry_links[link].next)
            index_entry(list, entry_links[link].entry);
    }

    // Child of a finalized node reached by tag, made when missing: the child
    // array is copied into a larger one, the old one stays allocated.
    tesk_node_t *view_child(tesk_node_t *parent, std::string_view tag, const char *ns)
    {
        if (parent->children)
            for (uint32_t i = 0; i < parent->child_count; i++)
                if (tesk::tag_is(parent->children[i].tag, tag))
                    return &parent->children[i];
        uint32_t count = parent->children ? parent->child_count : 0;
        std::unique_ptr<tesk_node_t[]> grown(new tesk_node_t[count + 1]());
        if (count)
            memcpy(grown.get(), parent->children, count * sizeof(tesk_node_t));
        tesk_node_t &child = grown[count];
        child.tag = texts[tag_id(tag)].text;
        child.ns = intern_ns(ns);
        child.edit_op = EDIT_MERGE;
        child.node_flags = NODE_IS_LEAF;
        child.owner = this;
        parent->children = grown.get();
        parent->child_count = count + 1;
        parent->node_flags = (parent->node_flags | NODE_CHILDREN_VALID) & ~NODE_IS_LEAF;
        view.push_back(std::move(grown));
        tesk::g_layout_epoch++;
        view_extra++;
        view_bytes += (count + 1) * sizeof(tesk_node_t);
        return &child;
    }

    tesk_node_t *view_resolve(tesk_node_t *from, std::string_view rel, const char *ns)
    {
        size_t pos = 0;
        while (true) {
            size_t end = std::min(rel.find('/', pos), rel.size());
            from = view_child(from, rel.substr(pos, end - pos), ns);
            if (end == rel.size())
                return from;
            pos = end + 1;
        }
    }

    size_t bytes() const
    {
        size_t n = sizeof *this + arena.held() + build_arena.held() + rec_arena.held() +
                   nodes.index_bytes() +
                   recs.index_bytes() + groups.index_bytes() +
                   lists.index_bytes() + entry_links.index_bytes() + texts.bytes() +
                   list_paths.bytes() + keys.bytes() +
                   path_index.bytes() + paths.capacity() * sizeof(ResolvedPath) +
                   path_order.capacity() * sizeof(uint32_t) + step_index.bytes() +
                   path_steps.capacity() * sizeof(PathStep) +
                   group_slot_store.capacity() * sizeof(uint32_t) +
                   tags_made.capacity() * sizeof(uint32_t) +
                   view.capacity() * sizeof(view[0]);
        // A sealed layout lives in the arenas.
        return n + (sealed ? 0 : layout_count * sizeof(tesk_node_t)) + view_bytes;
    }

    static void give_kids(tesk_node_t &r, tesk_node_t *kids, uint32_t count)
    {
        r.children = kids;
        r.child_count = count;
        set_layout_flags(r, kids);
    }

    // Lays the tree out below top, a copy of the root's record: depth first,
    // in the order the nodes were mostly built, each node's children side by
    // side in the room take(count) gives, taken when the node is reached.
    // Its copy is written then, whole, into the place its parent's room gave
    // it; it names its build node by its id, and copied(node) hears of it.
    // Handed-out records get the children too unless `handed` is false.
    template <typename Take, typename Copied>
    void lay_out(tesk_node_t *top, bool handed, Take take, Copied copied)
    {
        // Each place with the build node to copy there.
        std::vector<std::pair<tesk_node_t *, uint32_t>> todo{{top, top->fw_id - 1}};
        std::vector<uint32_t> kid_ids; // of the node at hand, read once
        while (!todo.empty()) {
            auto [out, idx] = todo.back();
            todo.pop_back();
            kid_ids.clear();
            for (uint32_t k = first_kid(idx); k != kNone; k = next_kid(idx, k))
                kid_ids.push_back(k);
            uint32_t kid_count = (uint32_t)kid_ids.size();
            tesk_node_t *kids = kid_count ? take(kid_count) : nullptr;
            if (out == top) {
                give_kids(*top, kids, kid_count);
            } else {
                // Read whole before copied() can give its record's memory away.
                write_laid_out(idx, out, kids, kid_count);
                copied(idx);
            }
            uint32_t rec = nodes[idx].rec();
            if (handed && rec != kNone && &recs[rec] != top)
                give_kids(recs[rec], kids, kid_count);
            for (uint32_t i = kid_count; i-- > 0;)
                todo.push_back({&kids[i], kid_ids[i]});
        }
    }

    // The same for a tree whose numbers run in document order, as loading
    // and most walks build it: each node is read once, in number order, and
    // reaches its place through the path to it, rather than each node's
    // children again from their parent. The same take()s in the same order;
    // handed-out records below the root get the children too when kHanded,
    // and no copy is heard of. False for a tree numbered otherwise: with
    // nothing laid out when kCheckFirst, which counts each node's children
    // and checks the order in a pass of its own first; else with part of a
    // layout, to be made again, as the children of each node are counted
    // when it is reached and the order is found out only at its first fault.
    // Both are known where it is called: each form does only its own work.
    template <bool kCheckFirst, bool kHanded, typename Take>
    bool lay_out_in_number_order(tesk_node_t *top, Take take)
    {
        uint32_t count = nodes.size();
        std::vector<uint32_t> kid_counts;
        if (kCheckFirst) {
            kid_counts.resize(count);
            std::vector<uint32_t> path{0}; // from the root to the node before
            for (uint32_t i = 1; i < count; i++) {
                uint32_t parent = nodes[i].parent;
                while (!path.empty() && path.back() != parent)
                    path.pop_back();
                if (path.empty())
                    return false;
                kid_counts[parent]++;
                path.push_back(i);
            }
        }
        // Counted from a node's own children, which in number order are
        // mostly read next anyway, rather than in a pass over every node.
        auto kids_of = [&](uint32_t idx) {
            if (kCheckFirst)
                return kid_counts[idx];
            uint32_t n = 0;
            for (uint32_t k = first_kid(idx); k != kNone; k = next_kid(idx, k))
                n++;
            return n;
        };
        struct Open {
            uint32_t node;
            tesk_node_t *next_kid; // where its next child goes
        };
        std::vector<Open> open;
        uint32_t root_kids = kids_of(0);
        give_kids(*top, root_kids ? take(root_kids) : nullptr, root_kids);
        open.push_back({0, top->children});
        for (uint32_t i = 1; i < count; i++) {
            uint32_t parent = nodes[i].parent;
            while (!open.empty() && open.back().node != parent)
                open.pop_back();
            if (open.empty()) // out of order; never after the check first
                return false;
            tesk_node_t *out = open.back().next_kid++;
            uint32_t kid_count = kids_of(i);
            tesk_node_t *kids = kid_count ? take(kid_count) : nullptr;
            write_laid_out(i, out, kids, kid_count);
            uint32_t rec = kHanded ? nodes[i].rec() : kNone;
            if (rec != kNone)
                give_kids(recs[rec], kids, kid_count);
            open.push_back({i, kids});
        }
        return true;
    }

    tesk_node_t *finalize()
    {
        view.clear();
        view_extra = 0;
        view_bytes = 0;
        uint32_t count = nodes.size() - 1;
        // Every slot is written below. The block is the process's spare when
        // that is large enough: a large tree after another faults in no
        // fresh pages for it.
        tesk::layout_block_give(layout, layout_capacity);
        layout = (tesk_node_t *)tesk::layout_block_take(count * sizeof(tesk_node_t),
                                                        &layout_capacity);
        layout_count = count;
        size_t next = 0;
        auto take = [&](uint32_t n) {
            next += n;
            return &layout[next - n];
        };
        // A layout by number that meets a node out of order is made again,
        // over what it wrote.
        if (!lay_out_in_number_order<false, true>(&record(0), take)) {
            next = 0;
            lay_out(&record(0), true, take, [](uint32_t) {});
        }
        return &record(0);
    }

    // Finalizes for good and frees what only building needs. The layout is
    // made in the handed-out records' own memory as they are copied: a chunk
    // of them all copied takes children arrays next, so sealing a tree
    // built in document order holds its records about once, not twice. Only
    // arrays longer than a chunk, and what runs ahead of the copies, take
    // fresh memory (from the arena); so does all of a tree built by number,
    // as loading builds it, which has no records but the root's.
    tesk_node_t *seal()
    {
        if (sealed)
            return &sealed_root;
        view.clear();
        view_extra = 0;
        view_bytes = 0;
        tesk::layout_block_give(layout, layout_capacity);
        layout = nullptr;
        layout_capacity = 0;
        layout_count = nodes.size() - 1;

        constexpr uint32_t kChunk = tesk::Pool<tesk_node_t>::kChunk;
        std::vector<uint32_t> left(recs.chunk_count()); // records of a chunk not yet copied
        for (uint32_t c = 0; c < left.size(); c++)
            left[c] = std::min(kChunk, recs.size() - c * kChunk);
        std::vector<tesk_node_t *> spare; // chunks all copied
        auto copied = [&](uint32_t node) {
            uint32_t r = nodes[node].rec();
            if (r != kNone && --left[r / kChunk] == 0)
                spare.push_back(recs.chunk(r / kChunk));
        };
        tesk_node_t *room = nullptr;
        uint32_t room_left = 0;
        auto take = [&](uint32_t n) {
            if (n > kChunk)
                return (tesk_node_t *)arena.alloc(n * sizeof(tesk_node_t), alignof(tesk_node_t));
            if (n > room_left) {
                if (!spare.empty()) {
                    room = spare.back();
                    spare.pop_back();
                } else {
                    room = (tesk_node_t *)arena.alloc(kChunk * sizeof(tesk_node_t),
                                                      alignof(tesk_node_t));
                }
                room_left = kChunk;
            }
            room += n;
            room_left -= n;
            return room - n;
        };
        snapshot(0, sealed_root);
        copied(0);
        if (recs.size() > 1 || !lay_out_in_number_order<true, false>(&sealed_root, take))
            lay_out(&sealed_root, false, take, copied);
        rec_arena.free_own_blocks({spare.begin(), spare.end()}); // never taken

        sealed = true;
        sealed_count = nodes.size() - 1;
        nodes.clear();
        recs.clear(); // their memory holds the layout now
        groups.clear();
        lists.clear();
        entry_links.clear();
        keys = {};
        list_paths.clear();
        path_index = {};
        // Assigning {} would keep a vector's memory.
        paths = std::vector<ResolvedPath>();
        path_order = std::vector<uint32_t>();
        path_steps = std::vector<PathStep>();
        step_index = {};
        group_slot_store = std::vector<uint32_t>();
        tags_made = std::vector<uint32_t>();
        for (Recent &r : recent)
            r = Recent{};
        for (ListAt &l : list_ats)
            l = ListAt{};
        build_arena.release();
        return &sealed_root;
    }

    tesk_node_t *root() { return sealed ? &sealed_root : &record(0); }
};

namespace tesk {
uint64_t g_layout_epoch = 0;
} // namespace tesk

namespace {

uint32_t do_add_path(tesk_tree *t, tesk_node_t *at, const char *path, const char *ns,
                     const char *value, const tesk_node_t *source, tesk_node_t **created,
                     uint32_t new_list_instance, uint32_t is_augment)
{
    bool absolute = path[0] == '/';
    std::string_view p = absolute ? std::string_view() : std::string_view(path); // relative
    uint32_t idx = kNone;
    uint32_t first_new = t->nodes.size();
    std::string full; // the schema path a relative add reaches
    ResolvedPath *r = nullptr;
    if (absolute && t->sealed) {
        return TESK_RC_BAD_ARGS; // nothing is built any more
    } else if (absolute) {
        r = t->path_record(path);
        if (!r)
            return TESK_RC_BAD_PATH;
        idx = t->resolve(*r, ns, new_list_instance != 0);
    } else if (!valid_path(p, false)) {
        return TESK_RC_BAD_PATH;
    } else if (t->is_build_node(at)) {
        uint32_t from = at->fw_id - 1;
        full = t->schema_path(from);
        size_t pos = full.size() + 1;
        full.append("/").append(p);
        idx = t->walk(from, full, pos, ns, new_list_instance != 0);
    }
    if (idx != kNone) {
        if (is_augment && r)
            t->place_augment(*r, first_new, ns);
        else if (is_augment)
            t->place_augment(idx, full, first_new, ns);
        t->set_build_value(idx, value);
        if (source)
            t->set_edit_op(idx, source->edit_op);
        if (created)
            *created = &t->record(idx);
        return 0;
    }
    tesk_node_t *rec = t->view_resolve(at, p, ns);
    t->set_value(*rec, value);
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
    tesk::literals_refresh();
    return new tesk_tree(kind);
}

void tesk_tree_free(tesk_tree_t *tree)
{
    tesk::g_layout_epoch++;
    delete tree;
}

tesk_node_t *tesk_tree_root(tesk_tree_t *tree)
{
    return tree ? tree->root() : nullptr;
}

tesk_tree_kind_t tesk_tree_kind(const tesk_tree_t *tree)
{
    return tree ? tree->kind : (tesk_tree_kind_t)0;
}

tesk_node_t *tesk_tree_add_child(tesk_tree_t *tree, tesk_node_t *parent, const char *tag,
                                 const char *ns, const char *value)
{
    // A sealed tree's records are gone: its parent is not to be read.
    if (!tree || tree->sealed || (parent && !tree->is_build_node(parent)))
        return nullptr;
    uint32_t idx = tesk_tree_add_built(tree, parent ? parent->fw_id - 1 : 0, tag, ns, value);
    return idx == kNone ? nullptr : &tree->record(idx);
}

uint32_t tesk_tree_add_built(tesk_tree_t *tree, uint32_t parent, const char *tag,
                             const char *ns, const char *value)
{
    if (!tree || !tag || tree->sealed || parent >= tree->nodes.size())
        return kNone;
    return tesk_tree_add_built_numbered(tree, parent, tree->tag_id(tag), tree->intern_ns_id(ns),
                                        value, value ? strlen(value) : 0);
}

uint32_t tesk_tree_text_number(tesk_tree_t *tree, const char *text)
{
    return tree && text ? tree->texts.add(tree->arena, text) : kNone;
}

uint32_t tesk_tree_add_built_numbered(tesk_tree_t *tree, uint32_t parent, uint32_t tag,
                                      uint32_t ns, const char *value, size_t value_len)
{
    if (!tree || tree->sealed || parent >= tree->nodes.size() || tag >= tree->texts.size() ||
        (ns != kNone && ns >= tree->texts.size()))
        return kNone;
    uint32_t idx = tree->new_node_in(parent, tag, ns);
    if (tree->ungrouped_from == kNone)
        tree->ungrouped_from = idx;
    // Only a list entry's key is indexed, and only path adds make lists.
    if (tree->nodes[parent].is_entry())
        tree->set_build_value(idx, value);
    else if (tree->is_value(value))
        tree->nodes[idx].value = tree->arena.copy({value, value_len});
    return idx;
}

tesk_node_t *tesk_tree_finalize(tesk_tree_t *tree)
{
    tesk::g_layout_epoch++;
    return !tree ? nullptr : tree->sealed ? &tree->sealed_root : tree->finalize();
}

tesk_node_t *tesk_tree_seal(tesk_tree_t *tree)
{
    tesk::g_layout_epoch++;
    return tree ? tree->seal() : nullptr;
}

static_assert(TESK_TREE_NO_NODE == kNone, "a node's links are its numbers");

int tesk_tree_built_node(const tesk_tree_t *tree, uint32_t node, tesk_node_t *record,
                         uint32_t *first_child, uint32_t *next_sibling)
{
    if (!tree || tree->sealed || node >= tree->nodes.size())
        return 0;
    const Node &n = tree->nodes[node];
    if (record) {
        tree->snapshot(node, *record);
        record->children = nullptr;
        record->child_count = 0;
        set_layout_flags(*record, n.last_kid != kNone);
    }
    if (first_child)
        *first_child = tree->first_kid(node);
    if (next_sibling)
        *next_sibling = node == 0 ? kNone : tree->next_kid(n.parent, node);
    return 1;
}

size_t tesk_tree_built_views(const tesk_tree_t *tree, uint32_t first, tesk_built_view_t *views,
                             size_t count)
{
    if (!tree || tree->sealed || first >= tree->nodes.size())
        return 0;
    size_t read = 0;
    for (uint32_t node = first; read < count && node != kNone; read++) {
        const Node &n = tree->nodes[node];
        tesk_built_view_t &view = views[read];
        uint32_t layout_flags = n.last_kid != kNone ? NODE_CHILDREN_VALID : NODE_IS_LEAF;
        if (n.rec() == kNone) {
            view = {tree->text_of(n.tag()), n.value, tree->text_of(n.ns()), nullptr, EDIT_MERGE,
                    layout_flags | (n.value ? NODE_HAS_VALUE : 0u), 0, kNone, kNone};
        } else {
            const tesk_node_t &r = tree->recs[n.rec()];
            uint32_t flags = r.node_flags & ~(NODE_IS_LEAF | NODE_CHILDREN_VALID | NODE_HAS_VALUE);
            view = {r.tag, r.value, r.ns, r.value_ns, r.edit_op,
                    flags | layout_flags | (r.value ? NODE_HAS_VALUE : 0u), r.mark_flags, kNone,
                    kNone};
        }
        view.first_child = tree->first_kid(node);
        // Siblings are numbered in insertion order, so the ring of them goes
        // back to a lower number only from the last one.
        view.next_sibling = n.next_sibling > node ? n.next_sibling : kNone;
        node = view.next_sibling;
    }
    return read;
}

size_t tesk_tree_built_tags(const tesk_tree_t *tree, const char **tags, size_t max)
{
    if (!tree || tree->sealed)
        return 0;
    for (size_t i = 0; i < max && i < tree->tags_made.size(); i++)
        tags[i] = tree->text_of(tree->tags_made[i]);
    return tree->tags_made.size();
}

size_t tesk_tree_built_records(const tesk_tree_t *tree, size_t first,
                               const tesk_node_t **records, size_t count)
{
    if (!tree || tree->sealed || first >= tree->recs.size())
        return 0;
    count = std::min<size_t>(count, tree->recs.size() - first);
    for (size_t i = 0; i < count; i++)
        records[i] = &tree->recs[(uint32_t)(first + i)];
    return count;
}

size_t tesk_tree_bytes(const tesk_tree_t *tree)
{
    return tree ? tree->bytes() : 0;
}

size_t tesk_tree_node_count(const tesk_tree_t *tree)
{
    if (!tree)
        return 0;
    return (tree->sealed ? tree->sealed_count : tree->nodes.size() - 1) + tree->view_extra;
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
        .text("value", value ? value : "(sel)");
    if (source_node) // its number, formatted only for the journal
        call.num("source_op", source_node->edit_op);
    else
        call.text("source_op", "-");
    call.num("new_list_instance", new_list_instance).num("is_augment", is_augment);
    uint32_t rc = 0;
    if (call.refused(ctx && tree && tree->owner, &rc))
        return call.end(rc);
    if (!path || !*path)
        return call.end(TESK_RC_BAD_PATH);
    return call.end(do_add_path(tree->owner, tree, path, ns, value, source_node,
                                created_node, new_list_instance, is_augment));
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
    if (call.refused(ctx && out && out->owner && !out->owner->sealed && (key_tag || !key_value),
                     &rc))
        return call.end(rc);
    tesk_tree *t = out->owner;
    if (!list_path || (!t->known_list_at(list_path) && !valid_path(list_path, true)))
        return call.end(TESK_RC_BAD_PATH);
    tesk_tree::ListAt &at = t->list_at(list_path);
    uint32_t parent = at.above == kNone ? 0 : t->resolve(t->paths[at.above], ns, false);
    uint32_t list = t->list_group(parent, at.tag);
    uint32_t entry = kNone;
    bool found = false;
    if (key_value) {
        uint32_t key_id = t->key_tag_id(at, key_tag);
        t->set_key_tag(list, key_id);
        uint32_t set = t->lists[list].key_set;
        uint32_t hash = tesk_tree::key_hash(set, key_value);
        KeySlot *k = t->find_key(set, key_value, hash);
        found = k != nullptr;
        if (found) {
            entry = t->nodes[k->key].parent;
        } else {
            entry = t->new_entry(parent, list, ns);
            uint32_t key = t->new_node(entry, key_id, ns);
            t->add_group(entry, key, 0); // its first
            t->set_new_key(key, key_value, set, hash);
        }
    } else {
        entry = t->new_entry(parent, list, ns);
    }
    t->set_current(t->lists[list], entry);
    call.num("found", found);
    if (list_instance_store)
        *list_instance_store = &t->record(entry);
    return call.end(0);
}

} // extern "C"
