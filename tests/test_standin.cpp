// The stand-in platform's own behaviour, where a fault would mislead the
// plug-in's tests: trees and path adds, lookups, list bookkeeping, strings,
// logging, journal and fault injection, and the small platform libraries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bag/bag.h"
#include "mirox/mirox.h"
#include "ocoptical/ifmap.h"
#include "platform/platform.h"
#include "siblings/siblings.h"
#include "support.h"
#include "tesk/tesk_stub.h"

namespace {

// Namespace given to the path adds and hand-built nodes here. The journal test spells the same
// text out as "ns=urn:test", so changing it means changing those expected lines too.
const char *const kNs = "urn:test";

// A context wired to its own request and operation. The request keeps the address of the op
// member, so an instance must stay where it was built; a copy would still point into the original.
struct Ctx {
    // The default is an operational read, which suits tests that do not care about the operation.
    // Tests of edit behaviour pass another code, since the add test depends on it.
    explicit Ctx(uint32_t code = OP_READ_OPER)
    {
        op.op_code = code;
        req.operation = &op;
        tesk_ctx_init(&ctx, &req);
    }
    // The destructor body runs before the members go, so the context is released while the request
    // and operation it was set up with still exist.
    ~Ctx() { tesk_ctx_release(&ctx); }
    tesk_operation_t op{};
    tesk_request_t req{};
    tesk_map_ctx_t ctx{};
};

// Owns a tree for the length of a test. Tests declare it after their Ctx, so by reverse
// destruction the tree is freed before the context is released.
struct Tree {
    explicit Tree(tesk_tree_kind_t kind) : t(tesk_tree_new(kind)) {}
    ~Tree() { tesk_tree_free(t); }
    tesk_node_t *root() { return tesk_tree_root(t); }
    tesk_tree_t *t;
};

// Path add with the test namespace and is_augment fixed at 0. A null value selects a node without
// giving it one, and new_list_instance 1 starts a fresh list entry at the last tag. The result
// code is returned unchecked, so a test that depends on success has to assert it.
uint32_t add(Ctx &c, tesk_node_t *tree, const char *path, const char *value,
             uint32_t new_list_instance = 0, tesk_node_t *source = nullptr,
             tesk_node_t **created = nullptr)
{
    return tesk_map_datatree_add_path_flagged(&c.ctx, tree, path, kNs, value, source, created,
                                              new_list_instance, 0);
}

// Children as "tag=value(children)"; a node without value shows its tag only.
std::string dump(const tesk_node_t *n)
{
    // The walk reads the children arrays directly, so the tests finalize or seal a tree before
    // dumping it. Order is part of the result: the same nodes in another order give another text.
    std::string s;
    for (uint32_t i = 0; i < n->child_count; i++) {
        const tesk_node_t &c = n->children[i];
        if (i)
            s += ',';
        // A record without a tag shows as "?", because appending a null pointer to a string is
        // undefined.
        s += c.tag ? c.tag : "?";
        // The flag decides, not the pointer or the text's length. An empty value therefore prints
        // "leaf=" while a mere selection prints "leaf", a difference the empty-text test relies
        // on.
        if (c.node_flags & NODE_HAS_VALUE)
            s += std::string("=") + c.value;
        // Recursion puts the subtree in brackets: b holding leaf=1 below a gives "a(b(leaf=1))". A
        // node without children gets no brackets.
        if (c.child_count)
            s += "(" + dump(&c) + ")";
    }
    return s;
}

// Returns the nth direct child with this tag, counting from 0, or null. A null parent also gives
// null, so calls can be nested without a check at each level; a missing step surfaces at the
// outermost result.
tesk_node_t *child(const tesk_node_t *n, const char *tag, unsigned nth = 0)
{
    // The counter drops only on a tag match, because && stops before nth-- otherwise. With nth 1
    // the first match compares 1, fails and leaves 0, and the second match is returned.
    for (uint32_t i = 0; n && i < n->child_count; i++)
        if (strcmp(n->children[i].tag, tag) == 0 && nth-- == 0)
            return &n->children[i];
    return nullptr;
}

// Copies the recorded lines into strings, so a test can compare the whole journal at once,
// including its order and the absence of extra lines.
std::vector<std::string> journal()
{
    return ocptest::lines(tesk_journal_count, tesk_journal_line);
}

// Tests that use the journal, faults, log sink or string copies share them through functions that
// take no context, so a new test on those must use this fixture or it would leave state behind for
// the next one.
class Standin : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, which leaves the test body early and would skip any cleanup
    // written at its end.
    void TearDown() override
    {
        tesk_journal_enable(0);
        tesk_journal_clear();
        tesk_fault_clear();
        // The sink's argument may be a local of the test body, already destroyed by now. Detaching
        // it keeps a later log call from writing into a dead object.
        tesk_log_set_sink(nullptr, nullptr);
        tesk_strdup_free_all();
    }
};

// ---- path adds ------------------------------------------------------------------

TEST_F(Standin, ListsUseTheirCurrentEntryAndNewInstancesStartOne)
{
    // The order of the adds is what is tested here: a path names no entry, so each add lands in
    // whichever component and subcomponent was current when it ran.
    Ctx c;
    Tree out(TESK_TREE_REPLY);
    ASSERT_EQ(0u, add(c, out.root(), "/components/component", nullptr, 1));
    ASSERT_EQ(0u, add(c, out.root(), "/components/component/name", "A"));
    // No subcomponent was started, so this add has to create the first entry itself before it can
    // place the name in it.
    ASSERT_EQ(0u, add(c, out.root(), "/components/component/subcomponents/subcomponent/name", "A1"));
    // The flag applies to the last tag of the path. The component stays the current one, and a
    // second subcomponent starts inside it.
    ASSERT_EQ(0u, add(c, out.root(), "/components/component/subcomponents/subcomponent", nullptr, 1));
    ASSERT_EQ(0u, add(c, out.root(), "/components/component/subcomponents/subcomponent/name", "A2"));
    // Starting a second component moves the current position. From here the same paths reach B,
    // and A keeps what it has.
    ASSERT_EQ(0u, add(c, out.root(), "/components/component", nullptr, 1));
    ASSERT_EQ(0u, add(c, out.root(), "/components/component/name", "B"));
    // Not a built-in list: it becomes one by being started as one.
    ASSERT_EQ(0u, add(c, out.root(), "/components/component/x/item", nullptr, 1));
    ASSERT_EQ(0u, add(c, out.root(), "/components/component/x/item/v", "1"));
    ASSERT_EQ(0u, add(c, out.root(), "/components/component/x/item", nullptr, 1));
    ASSERT_EQ(0u, add(c, out.root(), "/components/component/x/item/v", "2"));
    tesk_tree_finalize(out.t);
    // Had the flag been ignored, A2 would have replaced A1 and B would have replaced A, each
    // leaving a single entry. The expected text rules that out.
    EXPECT_EQ("components(component(name=A,subcomponents(subcomponent(name=A1),subcomponent(name=A2))),"
              "component(name=B,x(item(v=1),item(v=2))))",
              dump(out.root()));
}

TEST_F(Standin, LeafAddedAgainStaysOneNode)
{
    Ctx c;
    Tree out(TESK_TREE_REPLY);
    // The same leaf is added three times: selected, given a value, selected again. One node has to
    // absorb them in that order.
    add(c, out.root(), "/a/b/leaf", nullptr);
    add(c, out.root(), "/a/b/leaf", "1");
    add(c, out.root(), "/a/b/leaf", nullptr); // a later selection keeps the value
    add(c, out.root(), "/a/b/other", "x");
    add(c, out.root(), "/a/b/other", "y"); // a later value replaces it
    tesk_tree_finalize(out.t);
    EXPECT_EQ("a(b(leaf=1,other=y))", dump(out.root()));
    // The four are a, b, leaf and other. A duplicate from one of the repeated adds would raise the
    // count.
    EXPECT_EQ(4u, tesk_tree_node_count(out.t));
}

// The meaning of "" depends on the kind of tree, so one identical add is run against both kinds
// and checked through the flag (in the dump) and through the value pointer.
TEST_F(Standin, EmptyTextSelectsInRequestTreesAndIsAValueInReplies)
{
    Ctx c;
    for (auto [kind, want] : {std::pair{TESK_TREE_REQUEST, "a(leaf)"},
                              std::pair{TESK_TREE_REPLY, "a(leaf=)"}}) {
        Tree out(kind);
        add(c, out.root(), "/a/leaf", "");
        tesk_tree_finalize(out.t);
        EXPECT_EQ(want, dump(out.root())) << kind;
        const tesk_node_t *leaf = child(child(out.root(), "a"), "leaf");
        // In a request the pointer has to be null, not a pointer to an empty text, since code that
        // tests for a value may look at either the pointer or the flag.
        if (kind == TESK_TREE_REQUEST)
            EXPECT_EQ(nullptr, leaf->value);
        else
            EXPECT_STREQ("", leaf->value);
    }
}

TEST_F(Standin, AddedNodeCarriesTheSourceEditOperation)
{
    Ctx c;
    Tree out(TESK_TREE_REQUEST);
    // A zeroed record outside any tree is enough as a source, because the add is expected to take
    // only its edit operation.
    tesk_node_t source{};
    source.edit_op = EDIT_DELETE;
    tesk_node_t *made = nullptr;
    // One add creates two nodes here, cfg and entity. Only the last tag of the path takes the
    // source's operation.
    add(c, out.root(), "/cfg/entity", nullptr, 1, &source, &made);
    // Without a source the name falls back to merge, although its parent entity is marked for
    // deletion: the operation is not inherited.
    add(c, out.root(), "/cfg/entity/name", "A");
    tesk_tree_finalize(out.t);
    const tesk_node_t *cfg = child(out.root(), "cfg");
    EXPECT_EQ((uint32_t)EDIT_MERGE, cfg->edit_op); // ancestors merge
    EXPECT_EQ((uint32_t)EDIT_DELETE, child(cfg, "entity")->edit_op);
    EXPECT_EQ((uint32_t)EDIT_MERGE, child(child(cfg, "entity"), "name")->edit_op);
    // The pointer handed out by the add is read after finalize, while child() above reads the
    // laid-out tree. Both views have to agree.
    EXPECT_EQ((uint32_t)EDIT_DELETE, made->edit_op);
}

// Collects a pointer from each of 5000 adds and reads them back afterwards. If nodes moved as the
// tree grew, early pointers would dangle or show another entry's text.
TEST_F(Standin, CreatedNodesStayValidAndFinalizeCopiesTheirFields)
{
    Ctx c;
    Tree out(TESK_TREE_REPLY);
    std::vector<tesk_node_t *> made;
    for (int i = 0; i < 5000; i++) {
        tesk_node_t *n = nullptr;
        add(c, out.root(), "/components/component", nullptr, 1);
        ASSERT_EQ(0u, add(c, out.root(), "/components/component/state/type",
                          std::to_string(i).c_str(), 0, nullptr, &n));
        made.push_back(n);
    }
    // A separate loop, run once the last add is done. Checking inside the first loop would see
    // each node before later growth could disturb it.
    for (int i = 0; i < 5000; i++)
        ASSERT_STREQ(std::to_string(i).c_str(), made[i]->value);
    // Fields written straight into a created node, after the add and before finalize, must reach
    // the laid-out tree. Entry 7 is arbitrary apart from its value "7", which identifies it below.
    made[7]->value_ns = "urn:types";
    made[7]->mark_flags = MARK_VALUE_NS;
    tesk_tree_finalize(out.t);
    const tesk_node_t *comps = child(out.root(), "components");
    ASSERT_EQ(5000u, comps->child_count);
    const tesk_node_t *type = child(child(&comps->children[7], "state"), "type");
    EXPECT_STREQ("7", type->value);
    EXPECT_STREQ("urn:types", type->value_ns);
    EXPECT_EQ(MARK_VALUE_NS, type->mark_flags);
    // The comparison is exact, so a stray extra flag fails it as well. The list entry below is
    // likewise expected to carry the children flag alone.
    EXPECT_EQ(NODE_IS_LEAF | NODE_HAS_VALUE, type->node_flags);
    EXPECT_EQ(NODE_CHILDREN_VALID, comps->children[7].node_flags);
}

TEST_F(Standin, NameIsAddedToAFinalizedInputNode)
{
    Ctx c;
    Tree in(TESK_TREE_INPUT);
    // A null parent places the node directly below the root; the other calls take the node
    // returned by an earlier one.
    tesk_node_t *comps = tesk_tree_add_child(in.t, nullptr, "components", kNs, nullptr);
    tesk_node_t *comp = tesk_tree_add_child(in.t, comps, "component", kNs, nullptr);
    tesk_tree_add_child(in.t, comp, "state", kNs, nullptr);
    tesk_tree_finalize(in.t);
    // The entry is taken from the finalized arrays, not from the pointer the builder returned,
    // because this test is about adding to a tree that is already laid out.
    tesk_node_t *entry = &child(in.root(), "components")->children[0];
    tesk_node_t *name = nullptr;
    // The path is relative, without a leading slash, and starts at the entry itself. This is how
    // one child is added to an input node in place.
    ASSERT_EQ(0u, tesk_map_datatree_add_path_flagged(&c.ctx, entry, "name", kNs, nullptr,
                                                     nullptr, &name, 0, 0));
    ASSERT_NE(nullptr, name);
    // No second finalize is called: the new child has to show up at once, after the existing one.
    EXPECT_EQ("components(component(state,name))", dump(in.root()));
    EXPECT_EQ(name, child(entry, "name"));
    EXPECT_EQ(nullptr, name->value);
    // The mask checks two bits together: children must be valid and the leaf bit must be clear.
    // Other flags are left open.
    EXPECT_EQ(NODE_CHILDREN_VALID, entry->node_flags & (NODE_CHILDREN_VALID | NODE_IS_LEAF));
    // Adding it again finds the same node.
    tesk_node_t *again = nullptr;
    tesk_map_datatree_add_path_flagged(&c.ctx, entry, "name", kNs, nullptr, nullptr, &again, 0, 0);
    EXPECT_EQ(name, again);
    // State and name make two. A third would mean the repeated add had appended a duplicate.
    EXPECT_EQ(2u, entry->child_count);
}

// Sealing trades the ability to build for a smaller tree. The test covers what stays readable,
// which adds are refused afterwards and which still work.
TEST_F(Standin, ASealedTreeReadsAsBuiltAndTakesOnlyAddsBelowItsNodes)
{
    Ctx c;
    Tree in(TESK_TREE_INPUT);
    tesk_node_t *comps = tesk_tree_add_child(in.t, nullptr, "components", kNs, nullptr);
    for (const char *name : {"A", "B"}) {
        tesk_node_t *comp = tesk_tree_add_child(in.t, comps, "component", kNs, nullptr);
        tesk_tree_add_child(in.t, comp, "name", kNs, name);
    }
    // Measured before the seal, since afterwards there is nothing left to compare with. The seal
    // must make the total strictly smaller.
    size_t built = tesk_tree_bytes(in.t);
    tesk_node_t *root = tesk_tree_seal(in.t);
    EXPECT_EQ(root, in.root());
    EXPECT_EQ("components(component(name=A),component(name=B))", dump(root));
    // Components, two component entries and two names make five.
    EXPECT_EQ(5u, tesk_tree_node_count(in.t));
    EXPECT_LT(tesk_tree_bytes(in.t), built);
    // Later finalize and seal calls must return the same root, so pointers into the sealed tree
    // are not invalidated by a caller that repeats them.
    EXPECT_EQ(root, tesk_tree_finalize(in.t)); // laid out for good
    EXPECT_EQ(root, tesk_tree_seal(in.t));

    EXPECT_EQ(nullptr, tesk_tree_add_child(in.t, nullptr, "x", kNs, nullptr));
    EXPECT_EQ(nullptr, tesk_tree_add_child(in.t, comps, "x", kNs, nullptr)); // a dead record
    // A path add from the root that leads through existing nodes is refused, and so is the keyed
    // search below. Adding deeper means starting from the node itself, as done next.
    EXPECT_EQ(TESK_RC_BAD_ARGS, add(c, root, "/components/component/state", "x"));
    void *store = nullptr;
    EXPECT_EQ(TESK_RC_BAD_ARGS, tesk_map_search_or_add_list(&c.ctx, root, &store,
                                                            "/components/component", "C",
                                                            "name", kNs));
    // Looked up again from the sealed root, because pointers returned while building are no longer
    // usable after the seal.
    tesk_node_t *entry = &child(root, "components")->children[1];
    ASSERT_EQ(0u, add(c, entry, "state/oper", "up"));
    ASSERT_EQ(0u, add(c, root, "extra", nullptr));
    EXPECT_EQ("components(component(name=A),component(name=B,state(oper=up))),extra", dump(root));
    // Three more than the five before: state and oper from one add, and extra below the root.
    EXPECT_EQ(8u, tesk_tree_node_count(in.t));
}

TEST_F(Standin, BadAddsAreRefused)
{
    Ctx c;
    Tree out(TESK_TREE_REQUEST);
    // Belongs to no tree, so there is nowhere to allocate a child for it. Such a record must be
    // refused like a null one.
    tesk_node_t loose{};
    // The paths are null, empty, a lone slash, an empty tag in the middle with and without a
    // leading slash, and a trailing slash. The cast gives the list a single element type; a bare
    // nullptr would not deduce with the literals.
    for (const char *path : {(const char *)nullptr, "", "/", "/a//b", "/a/", "a//b"})
        EXPECT_EQ(TESK_RC_BAD_PATH, add(c, out.root(), path, "v")) << (path ? path : "NULL");
    EXPECT_EQ(TESK_RC_BAD_ARGS, add(c, nullptr, "/a", "v"));
    EXPECT_EQ(TESK_RC_BAD_ARGS, add(c, &loose, "/a", "v"));
    EXPECT_EQ(TESK_RC_BAD_ARGS, tesk_map_datatree_add_path_flagged(nullptr, out.root(), "/a", kNs,
                                                                   "v", nullptr, nullptr, 0, 0));
    // Zero nodes shows that a refused add leaves no partial work. In "/a//b" the first tag is
    // good, yet "a" must not have been created.
    EXPECT_EQ(0u, tesk_tree_node_count(out.t));
}

// ---- keyed list entries -------------------------------------------------------

TEST_F(Standin, SearchOrAddListFindsEntriesByKeyAndMakesThemCurrent)
{
    Ctx c;
    Tree out(TESK_TREE_REPLY);
    // Output slot shared by the searches below. The lambda returns its content at once, since the
    // next search overwrites it.
    void *store = nullptr;
    auto search = [&](const char *key) {
        EXPECT_EQ(0u, tesk_map_search_or_add_list(&c.ctx, out.root(), &store,
                                                  "/components/component", key, "name", kNs));
        return store;
    };
    // A search that finds no match adds the entry with its key leaf and makes it current, so the
    // path add that follows lands in it.
    void *a = search("A");
    add(c, out.root(), "/components/component/state/id", "1");
    void *b = search("B");
    add(c, out.root(), "/components/component/state/id", "2");
    // The same handle must come back, and A becomes current again although B was added later. The
    // desc added next therefore has to appear under A.
    EXPECT_EQ(a, search("A"));
    add(c, out.root(), "/components/component/state/desc", "again");
    // An entry keyed by a path add is found by its key too.
    add(c, out.root(), "/components/component", nullptr, 1);
    add(c, out.root(), "/components/component/name", "C");
    // A null key gives an entry without a key leaf. It shows as the bare "component" at the end of
    // the dump and must not be confused with A.
    void *unkeyed = search(nullptr);
    // Only a non-null result is checked here; the dump below proves that C was found and not added
    // a second time, as it lists a single C.
    EXPECT_NE(nullptr, search("C"));
    EXPECT_NE(a, b);
    EXPECT_NE(a, unkeyed);
    tesk_tree_finalize(out.t);
    EXPECT_EQ("components(component(name=A,state(id=1,desc=again)),component(name=B,state(id=2)),"
              "component(name=C),component)",
              dump(out.root()));
    // A key value without a key name is an argument error, while the path without a leading slash
    // below is a path error. Callers can tell the two apart.
    EXPECT_EQ(TESK_RC_BAD_ARGS, tesk_map_search_or_add_list(&c.ctx, out.root(), &store,
                                                            "/components/component", "A",
                                                            nullptr, kNs));
    EXPECT_EQ(TESK_RC_BAD_PATH, tesk_map_search_or_add_list(&c.ctx, out.root(), &store,
                                                            "components", "A", "name", kNs));
}

// ---- lookups ----------------------------------------------------------------------

struct Inventory {
    // inventory/entities/entity{A,B} with attributes/inv-basic-bag and a threshold.
    Inventory() : in(TESK_TREE_INPUT)
    {
        // Both entities have the same shape but different values, so a lookup that answers for the
        // wrong entity returns a visibly wrong text.
        tesk_node_t *inv = tesk_tree_add_child(in.t, nullptr, "inventory", kNs, nullptr);
        tesk_node_t *ents = tesk_tree_add_child(in.t, inv, "entities", kNs, nullptr);
        for (const char *name : {"A", "B"}) {
            tesk_node_t *e = tesk_tree_add_child(in.t, ents, "entity", kNs, nullptr);
            tesk_node_t *attrs = tesk_tree_add_child(in.t, e, "attributes", kNs, nullptr);
            tesk_node_t *bag = tesk_tree_add_child(in.t, attrs, "inv-basic-bag", kNs, nullptr);
            tesk_tree_add_child(in.t, bag, "composite-class-code", kNs,
                                name[0] == 'A' ? "720898" : "393216");
            // Present but without a value, which lets tests tell "found, no value" apart from "not
            // found".
            tesk_tree_add_child(in.t, bag, "model-name", kNs, nullptr);
            tesk_node_t *th = tesk_tree_add_child(in.t, attrs, "threshold", kNs, nullptr);
            tesk_node_t *lvl = tesk_tree_add_child(in.t, th, "minor-lo", kNs, nullptr);
            tesk_node_t *tb = tesk_tree_add_child(in.t, lvl, "thresh-bag", kNs, nullptr);
            tesk_tree_add_child(in.t, tb, "threshold-value", kNs, name[0] == 'A' ? "10" : "20");
            tesk_node_t *sub = tesk_tree_add_child(in.t, e, "subentities", kNs, nullptr);
            tesk_node_t *se = tesk_tree_add_child(in.t, sub, "subentity", kNs, nullptr);
            tesk_tree_add_child(in.t, se, "name", kNs, name[0] == 'A' ? "A-sub" : "B-sub");
            // The key is added last on purpose: a lookup that stopped at the first children would
            // miss it.
            tesk_tree_add_child(in.t, e, "name", kNs, name);
        }
        tesk_tree_finalize(in.t);
        // Taken after finalize, because child() searches the laid-out arrays. The two pointers
        // stay usable as long as this object and its tree live.
        inventory = child(in.root(), "inventory");
        entities = child(inventory, "entities");
    }
    // Enters inventory, entities and entity i, and makes it current.
    void enter(Ctx &c, int i)
    {
        // Outermost first, as a walk would do. The update below then ties the list node just
        // pushed to the list path. A test that enters a second entity must first remove these
        // three in reverse.
        tesk_map_add_to_node_hierarchy(&c.ctx, inventory, HIERARCHY_CONTAINER);
        tesk_map_add_to_node_hierarchy(&c.ctx, entities, HIERARCHY_CONTAINER);
        tesk_map_add_to_node_hierarchy(&c.ctx, &entities->children[i], HIERARCHY_LIST);
        ASSERT_EQ(0u, tesk_map_update_current_list_node(&c.ctx, "/inventory/entities/entity"));
    }
    Tree in;
    tesk_node_t *inventory, *entities;
};

TEST_F(Standin, LookupsResolveAgainstTheCurrentEntry)
{
    Ctx c;
    Inventory inv;
    // A marker, not a result. It lets a test see whether a lookup wrote null, wrote a text or left
    // the output alone.
    const char *text = "untouched";
    // The tree is built but nothing is current yet, so even a correct path finds nothing. With an
    // empty hierarchy the update likewise has no list to make current.
    EXPECT_EQ(TESK_RC_NOT_FOUND, tesk_map_get_node_info(&c.ctx, "/inventory/entities/entity",
                                                        "name", &text));
    EXPECT_EQ(TESK_RC_NO_LIST, tesk_map_update_current_list_node(&c.ctx, "/x"));
    inv.enter(c, 1);
    // The key comes last among the entity's children: the whole entry counts.
    EXPECT_EQ(0u, tesk_map_get_node_info(&c.ctx, "/inventory/entities/entity", "name", &text));
    EXPECT_STREQ("B", text);
    // The path stops at attributes, and the bag and leaf are given apart from it. The part of the
    // path beyond the current list has to be walked down from the entry.
    EXPECT_EQ(0u, tesk_map_get_node_info_mpls_static(&c.ctx, "/inventory/entities/entity/attributes",
                                                     "inv-basic-bag", "composite-class-code", &text));
    EXPECT_STREQ("393216", text);
    // One level more than the call above: threshold, then minor-lo, then thresh-bag, then the
    // leaf. The value 20 belongs to B, the entity entered.
    EXPECT_EQ(0u, tesk_map_get_node_info_inv_thresh_static(
                      &c.ctx, "/inventory/entities/entity/attributes/threshold", "minor-lo",
                      "thresh-bag", "threshold-value", &text));
    EXPECT_STREQ("20", text);
    text = "untouched";
    // The leaf exists without a value: the call succeeds and writes null. A caller must check the
    // text as well as the result code.
    EXPECT_EQ(0u, tesk_map_get_node_info_mpls_static(&c.ctx, "/inventory/entities/entity/attributes",
                                                     "inv-basic-bag", "model-name", &text));
    EXPECT_EQ(nullptr, text);
    text = "untouched";
    // The leaf does not exist: the call fails and the output keeps its old content, so a caller
    // may preset a default.
    EXPECT_EQ(TESK_RC_NOT_FOUND,
              tesk_map_get_node_info_mpls_static(&c.ctx, "/inventory/entities/entity/attributes",
                                                 "inv-basic-bag", "serial-number", &text));
    EXPECT_STREQ("untouched", text);
    EXPECT_EQ(TESK_RC_BAD_ARGS, tesk_map_get_node_info(&c.ctx, "/inventory/entities/entity",
                                                       nullptr, &text));
    // Another entry made current replaces the first.
    for (int i = 0; i < 3; i++)
        tesk_map_remove_from_node_hierarchy(&c.ctx, i == 0   ? &inv.entities->children[1]
                                                    : i == 1 ? inv.entities
                                                             : inv.inventory);
    // The loop above removed the entity, then entities, then inventory, top of the stack first.
    // Entering A now must replace B as the current entry for the same path.
    inv.enter(c, 0);
    EXPECT_EQ(0u, tesk_map_get_node_info(&c.ctx, "/inventory/entities/entity", "name", &text));
    EXPECT_STREQ("A", text);
    // Confirms that the removes were in proper order. One out of order would have been counted,
    // even though the lookups still gave the right answers.
    EXPECT_EQ(0u, tesk_ctx_hierarchy_faults(&c.ctx));
}

TEST_F(Standin, LookupTakesTheLongestCurrentListAndSeesHiddenChildren)
{
    Ctx c;
    Inventory inv;
    inv.enter(c, 0);
    tesk_node_t *entity = &inv.entities->children[0];
    tesk_node_t *sub = &child(entity, "subentities")->children[0];
    // Two lists are current from here on, and the outer path is a prefix of the inner one. That
    // makes the choice between them matter.
    tesk_map_add_to_node_hierarchy(&c.ctx, sub, HIERARCHY_LIST);
    tesk_map_update_current_list_node(&c.ctx, "/inventory/entities/entity/subentities/subentity");
    const char *text = nullptr;
    tesk_map_get_node_info(&c.ctx, "/inventory/entities/entity/subentities/subentity", "name", &text);
    // Resolving through the outer entity would give "A" or nothing. "A-sub" shows that the longer
    // list path won.
    EXPECT_STREQ("A-sub", text);
    // A walk hides an entry's children for a while; the lookup still finds them.
    tesk_node_t *kids = entity->children;
    uint32_t count = entity->child_count;
    // Pointer, count and flag are cleared together, so the record looks childless. The lookup has
    // to know the children from elsewhere, not from these fields.
    entity->children = nullptr;
    entity->child_count = 0;
    entity->node_flags &= ~NODE_CHILDREN_VALID;
    tesk_map_get_node_info(&c.ctx, "/inventory/entities/entity", "name", &text);
    EXPECT_STREQ("A", text);
    entity->children = kids;
    entity->child_count = count;
    // A prefix counts only at a tag boundary.
    EXPECT_EQ(TESK_RC_NOT_FOUND, tesk_map_get_node_info(&c.ctx, "/inventory/entities/entityx",
                                                        "name", &text));
}

// Entries of different shapes, asked the same questions in turn: each answer
// is the current entry's, wherever its tags sit and whatever was asked before.
TEST_F(Standin, LookupsAskedAgainAnswerForEachEntry)
{
    Tree in(TESK_TREE_INPUT);
    tesk_node_t *inv = tesk_tree_add_child(in.t, nullptr, "inventory", kNs, nullptr);
    tesk_node_t *ents = tesk_tree_add_child(in.t, inv, "entities", kNs, nullptr);
    // Each entity's attributes: its bags of leaves, "-" a bag without them.
    const std::vector<std::vector<std::string>> shapes = {
        {"inv-basic-bag:composite-class-code=1"},
        {"threshold:x=0", "inv-basic-bag:model-name=m,composite-class-code=2"},
        {"inv-basic-bag:model-name=m"},
        {"inv-basic-bag:composite-class-code=4a,composite-class-code=4b",
         "inv-basic-bag:composite-class-code=4c"},
        {"threshold:x=0"},
    };
    for (const auto &bags : shapes) {
        tesk_node_t *e = tesk_tree_add_child(in.t, ents, "entity", kNs, nullptr);
        tesk_node_t *attrs = tesk_tree_add_child(in.t, e, "attributes", kNs, nullptr);
        for (const std::string &bag : bags) {
            // A shape reads "bag:leaf=value,leaf=value". The text before the colon is the bag's
            // tag, the rest its leaves.
            size_t colon = bag.find(':');
            tesk_node_t *b =
                tesk_tree_add_child(in.t, attrs, bag.substr(0, colon).c_str(), kNs, nullptr);
            // The added comma ends the last leaf like the others, so the loop needs no special
            // case. "model-name=m,composite-class-code=2," is cut at its two commas into two
            // leaves.
            std::string leaves = bag.substr(colon + 1) + ",";
            for (size_t at = 0, comma; (comma = leaves.find(',', at)) != std::string::npos;
                 at = comma + 1) {
                std::string leaf = leaves.substr(at, comma - at);
                // Splits "composite-class-code=2" into tag and value. The shapes above give each
                // leaf an "=", which this cut depends on.
                size_t eq = leaf.find('=');
                tesk_tree_add_child(in.t, b, leaf.substr(0, eq).c_str(), kNs,
                                    leaf.substr(eq + 1).c_str());
            }
        }
    }
    tesk_tree_finalize(in.t);
    // One answer per shape, null meaning not found. Shape 1 has the leaf second in the second bag.
    // Shape 3 has three candidates, and the first leaf of the first matching bag wins. Shape 2
    // lacks the leaf and shape 4 the bag.
    const char *const expected[] = {"1", "2", nullptr, "4a", nullptr};
    Ctx c;
    tesk_node_t *entities = child(child(in.root(), "inventory"), "entities");
    for (int round = 0; round < 2; round++) {
        // Round 0 visits entries 0 to 4 and round 1 goes back from 4 to 0. Each entry is thus
        // asked after different neighbours, which would expose an answer or position carried over
        // from the previous one.
        for (int i = round ? 4 : 0; round ? i >= 0 : i < 5; i += round ? -1 : 1) {
            tesk_map_add_to_node_hierarchy(&c.ctx, &entities->children[i], HIERARCHY_LIST);
            tesk_map_update_current_list_node(&c.ctx, "/inventory/entities/entity");
            // The immediate repeat must give the same answer, for a hit as well as a miss.
            for (int again = 0; again < 2; again++) {
                // Reset before each question. Otherwise a text left from the previous entry could
                // pass for an answer, or hide that a failed lookup wrote something.
                const char *text = "untouched";
                uint32_t rc = tesk_map_get_node_info_mpls_static(
                    &c.ctx, "/inventory/entities/entity/attributes", "inv-basic-bag",
                    "composite-class-code", &text);
                SCOPED_TRACE(testing::Message() << "round " << round << " entity " << i);
                EXPECT_EQ(expected[i] ? 0u : TESK_RC_NOT_FOUND, rc);
                EXPECT_STREQ(expected[i] ? expected[i] : "untouched", text);
            }
            // Takes the entry off before the next one is pushed, so the entries follow each other
            // as siblings and do not pile up.
            tesk_map_remove_from_node_hierarchy(&c.ctx, &entities->children[i]);
        }
    }

    // A text the caller changes in place is asked anew.
    tesk_map_add_to_node_hierarchy(&c.ctx, &entities->children[1], HIERARCHY_LIST);
    tesk_map_update_current_list_node(&c.ctx, "/inventory/entities/entity");
    // A writable buffer, so that the next question can use the same address with other content. A
    // lookup that recognised its tag by pointer alone would repeat the first answer.
    char leaf[32] = "composite-class-code";
    const char *text = nullptr;
    tesk_map_get_node_info_mpls_static(&c.ctx, "/inventory/entities/entity/attributes",
                                       "inv-basic-bag", leaf, &text);
    EXPECT_STREQ("2", text);
    // Entry 1 has both leaves, so the two questions have different right answers, "2" and "m",
    // from the same bag.
    strcpy(leaf, "model-name");
    tesk_map_get_node_info_mpls_static(&c.ctx, "/inventory/entities/entity/attributes",
                                       "inv-basic-bag", leaf, &text);
    EXPECT_STREQ("m", text);

    // Records of no tree, the same tags in another order: read by their texts.
    tesk_node_t leaves[2]{}, bags[2]{}, loose{};
    // The leaf asked for stands second here and its bag is also second. Nothing learned from the
    // tree's entries about positions may be applied to these records.
    leaves[0].tag = "model-name";
    leaves[1].tag = "composite-class-code";
    leaves[1].value = "loose";
    bags[0].tag = "threshold";
    bags[1].tag = "inv-basic-bag";
    bags[1].children = leaves;
    bags[1].child_count = 2;
    // Links the records by hand: entity, attributes, two bags, and two leaves in the second bag.
    // They live on the stack and no tree owns them.
    tesk_node_t att{};
    att.tag = "attributes";
    att.children = bags;
    att.child_count = 2;
    loose.tag = "entity";
    loose.children = &att;
    loose.child_count = 1;
    // Pushed on top of entry 1, which is still in the hierarchy. The update takes the top list
    // node, so the loose record becomes current.
    tesk_map_add_to_node_hierarchy(&c.ctx, &loose, HIERARCHY_LIST);
    tesk_map_update_current_list_node(&c.ctx, "/inventory/entities/entity");
    EXPECT_EQ(0u, tesk_map_get_node_info_mpls_static(&c.ctx, "/inventory/entities/entity/attributes",
                                                     "inv-basic-bag", "composite-class-code",
                                                     &text));
    EXPECT_STREQ("loose", text);

    // A child added to a finalized node is found, though nothing else changed.
    tesk_map_add_to_node_hierarchy(&c.ctx, &entities->children[1], HIERARCHY_LIST);
    tesk_map_update_current_list_node(&c.ctx, "/inventory/entities/entity");
    tesk_node_t *attrs = child(&entities->children[1], "attributes");
    // The miss comes first on purpose. A remembered "not found" would have to be dropped once the
    // leaf is added below.
    EXPECT_EQ(TESK_RC_NOT_FOUND,
              tesk_map_get_node_info_mpls_static(&c.ctx, "/inventory/entities/entity/attributes",
                                                 "threshold", "y", &text));
    // Adds the leaf below the finalized threshold node by a relative path. The entry, the current
    // list and the question stay the same, so the new child is the sole difference.
    ASSERT_EQ(0u, add(c, child(attrs, "threshold"), "y", "late"));
    EXPECT_EQ(0u, tesk_map_get_node_info_mpls_static(
                      &c.ctx, "/inventory/entities/entity/attributes", "threshold", "y", &text));
    EXPECT_STREQ("late", text);
}

// ---- hierarchy, output list, itree stack ------------------------------------------

TEST_F(Standin, HierarchyCountsRemovesThatAreNotOnTop)
{
    Ctx c;
    // Zeroed records are enough, because the hierarchy is expected to compare node addresses and
    // not to read their contents.
    tesk_node_t a{}, b{}, d{}, stray{};
    for (tesk_node_t *n : {&a, &b, &d})
        tesk_map_add_to_node_hierarchy(&c.ctx, n, HIERARCHY_CONTAINER);
    EXPECT_EQ(TESK_RC_STACK, tesk_map_remove_from_node_hierarchy(&c.ctx, &stray));
    EXPECT_EQ(3u, tesk_ctx_hierarchy_depth(&c.ctx)); // not on the stack: left alone
    // Node d lies above b, so this remove is out of order. It reports an error but still takes
    // both off, bringing the depth from 3 to 1.
    EXPECT_EQ(TESK_RC_STACK, tesk_map_remove_from_node_hierarchy(&c.ctx, &b));
    EXPECT_EQ(1u, tesk_ctx_hierarchy_depth(&c.ctx)); // unwound down to and including b
    EXPECT_EQ(0u, tesk_map_remove_from_node_hierarchy(&c.ctx, &a));
    // The stack is empty by now, which is an error of the same kind as a node that is not on it.
    EXPECT_EQ(TESK_RC_STACK, tesk_map_remove_from_node_hierarchy(&c.ctx, &a));
    // The three are the stray node, b removed from under d, and the second remove of a. The proper
    // remove of a does not count.
    EXPECT_EQ(3u, tesk_ctx_hierarchy_faults(&c.ctx));
    EXPECT_EQ(0u, tesk_ctx_hierarchy_depth(&c.ctx));
}

TEST_F(Standin, OutputListKeepsTheRequestCount)
{
    Ctx c;
    tesk_node_t a{}, b{};
    // Preset to the largest eight-bit value, so the first add shows the wrap: 255 plus 1 gives 0.
    // The list itself must not lose entries over it.
    c.req.output_list_count = 255;
    EXPECT_EQ(0u, tesk_add_to_output_list_ctx(&c.ctx, &a, nullptr));
    EXPECT_EQ(0, c.req.output_list_count); // eight bits wrap
    tesk_add_to_output_list_ctx(&c.ctx, &b, nullptr);
    tesk_add_to_output_list_ctx(&c.ctx, &a, nullptr);
    EXPECT_EQ(3u, tesk_ctx_output_list_size(&c.ctx));
    // The list holds a, b, a. Each remove takes out one entry, so one a is left after a and b are
    // removed.
    EXPECT_EQ(0u, tesk_remove_from_output_list_ctx(&c.ctx, &a, nullptr));
    EXPECT_EQ(0u, tesk_remove_from_output_list_ctx(&c.ctx, &b, nullptr));
    EXPECT_EQ(TESK_RC_NOT_FOUND, tesk_remove_from_output_list_ctx(&c.ctx, &b, nullptr));
    EXPECT_EQ(1u, tesk_ctx_output_list_size(&c.ctx));
    // After the wrap to 0 two adds bring the count to 2 and two removes bring it back to 0. The
    // failed remove must not lower it, or it would read 255.
    EXPECT_EQ(0, c.req.output_list_count);
    EXPECT_EQ(TESK_RC_BAD_ARGS, tesk_add_to_output_list_ctx(&c.ctx, nullptr, nullptr));
}

TEST_F(Standin, ItreeStackCopiesEntriesAndRefusesUnderflow)
{
    Ctx c;
    tesk_node_t kids[2]{};
    tesk_itree_entry_t *top = nullptr;
    // Both calls on an empty stack report a stack error, which callers can use to end a loop.
    EXPECT_EQ(TESK_RC_STACK, tesk_map_util_itree_stack_peak(&c.ctx, &top));
    EXPECT_EQ(TESK_RC_STACK, tesk_map_util_itree_stack_pop(&c.ctx));
    tesk_map_util_itree_stack_push(&c.ctx, kids, 2, nullptr);
    ASSERT_EQ(0u, tesk_map_util_itree_stack_peak(&c.ctx, &top));
    // A hundred pushes are meant to force growth. The pointer obtained from the peak must still
    // show the first entry, not moved or overwritten storage.
    for (int i = 0; i < 100; i++) // a peaked entry survives later pushes
        tesk_map_util_itree_stack_push(&c.ctx, nullptr, 0, nullptr);
    EXPECT_EQ(kids, top->instances);
    EXPECT_EQ(2u, top->instance_count);
    EXPECT_EQ(101u, tesk_map_util_itree_stack_size(&c.ctx));
    // The failing pop ends the loop, so it runs 101 times and then leaves the stack empty.
    while (tesk_map_util_itree_stack_pop(&c.ctx) == 0) {
    }
    EXPECT_EQ(0u, tesk_ctx_itree_size(&c.ctx));
}

// ---- edit tests, leafref, error path --------------------------------------------

TEST_F(Standin, EditTests)
{
    struct Case {
        uint32_t op_code, edit_op;
        int add, del;
    } cases[] = {
        {OP_READ_OPER, EDIT_MERGE, 0, 0},   {OP_READ_CONFIG, EDIT_DELETE, 0, 1},
        {OP_KEYED_EDIT_1, EDIT_MERGE, 1, 0}, {OP_KEYED_EDIT_1, EDIT_REPLACE, 1, 0},
        {3, EDIT_DELETE, 0, 1},              {3, EDIT_REMOVE, 0, 1},
    };
    // Whether something is an add depends on both the operation and the node's edit: a merge
    // counts under a keyed edit but not under an operational read. Deletion is judged from the
    // node alone, as its single argument shows.
    for (const Case &k : cases) {
        Ctx c(k.op_code);
        tesk_node_t n{};
        n.edit_op = k.edit_op;
        // Comparing with 0 first accepts any non-zero answer as true, so the test does not fix the
        // exact number returned.
        EXPECT_EQ(k.add, tesk_map_is_request_add(&c.ctx, &n) != 0) << k.op_code << "/" << k.edit_op;
        EXPECT_EQ(k.del, tesk_map_is_request_delete(&n) != 0) << k.edit_op;
    }
    EXPECT_EQ(0, tesk_map_is_request_delete(nullptr));
    EXPECT_EQ(0, tesk_map_is_request_add(nullptr, nullptr));
    EXPECT_NE(0, tesk_map_do_these_match("a", "a"));
    EXPECT_EQ(0, tesk_map_do_these_match("a", "b"));
    EXPECT_EQ(0, tesk_map_do_these_match(nullptr, "a"));
}

TEST_F(Standin, LeafrefFailsOnlyOnAConfigNameThatDiffers)
{
    struct Case {
        const char *key;     // nullptr: no key child
        const char *config;  // nullptr: no config/name; "-": config/name without value
        uint32_t rc;
    } cases[] = {
        {"A", nullptr, 0},        {"A", "A", 0},    {"A", "B", TESK_RC_LEAFREF},
        {nullptr, "A", TESK_RC_LEAFREF}, {"A", "-", 0},
    };
    // Rows with no config name, an equal one or one without a value pass. A different name fails,
    // and so does a config name when the key child is missing, since there is nothing for it to
    // equal.
    for (const Case &k : cases) {
        Ctx c(OP_KEYED_EDIT_1);
        Tree in(TESK_TREE_INPUT);
        tesk_node_t *e = tesk_tree_add_child(in.t, nullptr, "component", kNs, nullptr);
        if (k.key)
            tesk_tree_add_child(in.t, e, "name", kNs, k.key);
        // Without this the config container itself is missing, not just its name, so the check
        // must cope with a missing level.
        if (k.config) {
            tesk_node_t *cfg = tesk_tree_add_child(in.t, e, "config", kNs, nullptr);
            // strcmp gives non-zero for a text other than "-", so that text becomes the value. For
            // "-" the leaf is added with a null value.
            tesk_tree_add_child(in.t, cfg, "name", kNs, strcmp(k.config, "-") ? k.config : nullptr);
        }
        tesk_tree_finalize(in.t);
        // The component was added directly below the root, so it is the root's first child in the
        // finalized tree.
        EXPECT_EQ(k.rc, tesk_map_check_oc_leafref(&c.ctx, "/components/component", "config",
                                                  "name", &in.root()->children[0]))
            << (k.key ? k.key : "-") << " " << (k.config ? k.config : "none");
    }
}

TEST_F(Standin, ErrorPathNamesTheHierarchy)
{
    Ctx c;
    // With nothing in the hierarchy the path is a lone slash, not an empty text.
    tesk_oc_error_path(&c.ctx);
    EXPECT_STREQ("/", tesk_ctx_error_path(&c.ctx));
    tesk_node_t comps{}, comp{}, state{};
    comps.tag = "components";
    comp.tag = "component";
    state.tag = "state";
    for (tesk_node_t *n : {&comps, &comp, &state})
        tesk_map_add_to_node_hierarchy(&c.ctx, n, HIERARCHY_CONTAINER);
    // The path is made from the tags on the stack at the moment of the call, so it has to be built
    // again after the three pushes.
    tesk_oc_error_path(&c.ctx);
    EXPECT_STREQ("/components/component/state", tesk_ctx_error_path(&c.ctx));
    // Counts the two calls made with a context. The null call below has no result to check; it
    // must simply return.
    EXPECT_EQ(2u, tesk_ctx_error_path_count(&c.ctx));
    tesk_oc_error_path(nullptr);
}

// ---- strings ------------------------------------------------------------------------

TEST_F(Standin, StrdupCopiesAreLabelledUntilFreed)
{
    EXPECT_EQ(nullptr, tesk_strdup(nullptr, "TESK MAP"));
    char *a = tesk_strdup("state", "TESK MAP");
    char *b = tesk_strdup("x", "x");
    EXPECT_STREQ("state", a);
    EXPECT_STREQ("TESK MAP", tesk_strdup_owner(a));
    EXPECT_STREQ("x", tesk_strdup_owner(b));
    // A literal did not come from tesk_strdup, so it has no owner even though its text equals that
    // of a live copy.
    EXPECT_EQ(nullptr, tesk_strdup_owner("state"));
    EXPECT_EQ(2u, tesk_strdup_live());
    // Copies made after a question, and an owner text changed in place.
    char owner[8] = "one";
    // The label has to be copied when the string is made. The buffer then changes to "two", yet
    // this copy must still report "one".
    char *c = tesk_strdup("c", owner);
    strcpy(owner, "two");
    // Same owner address as before with other content. Recognising labels by pointer would give
    // this copy the label "one".
    char *d = tesk_strdup("d", owner);
    char *e = tesk_strdup("e", "TESK MAP");
    EXPECT_STREQ("one", tesk_strdup_owner(c));
    EXPECT_STREQ("two", tesk_strdup_owner(d));
    EXPECT_STREQ("TESK MAP", tesk_strdup_owner(e));
    EXPECT_STREQ("x", tesk_strdup_owner(b));
    tesk_strdup_free_all();
    EXPECT_EQ(0u, tesk_strdup_live());
    EXPECT_EQ(nullptr, tesk_strdup_owner(a));
}

TEST_F(Standin, BoundedCopiesAlwaysTerminate)
{
    // Size is the room in the destination, count the most characters to take. "abcd" into 4 bytes
    // keeps "abc" and fails, as the terminator needs the fourth. "abcdef" with count 3 gives the
    // same text but succeeds, because the caller asked for no more.
    struct Case {
        size_t size, count;
        const char *src;
        const char *want; // nullptr: dst untouched
        bool ok;
    } cases[] = {
        {8, 8, "abc", "abc", true},         {4, 8, "abcd", "abc", false},
        {4, 3, "abcdef", "abc", true},      {8, 2, "abcdef", "ab", true},
        {1, 8, "a", "", false},             {8, 8, nullptr, "", false},
        {0, 8, "a", nullptr, false},
    };
    for (const Case &k : cases) {
        char dst[8];
        // A known filler makes a missing terminator visible, and shows for size 0 that not even a
        // terminator was written.
        memset(dst, 'Z', sizeof dst);
        int rc = tesk_strncpy_s("caller", dst, k.size, k.src, k.count);
        EXPECT_EQ(k.ok, rc == 0) << k.size << "/" << k.count;
        if (k.want)
            EXPECT_STREQ(k.want, dst);
        else
            EXPECT_EQ('Z', dst[0]);
    }
    char dst[4];
    // The copy is cut to "too" and terminated, but the result is an error, so a caller can notice
    // the loss.
    EXPECT_NE(0, tesk_strcpy_s("caller", dst, sizeof dst, "toolong"));
    EXPECT_STREQ("too", dst);
    EXPECT_EQ(0, tesk_strcpy_s("caller", dst, sizeof dst, "ok"));
    EXPECT_NE(0, tesk_strcpy_s("caller", nullptr, 4, "ok"));
}

// ---- logging ------------------------------------------------------------------------

struct Lines {
    // Static, so it can serve as a plain callback; the object comes back through arg. The line is
    // copied into a string and does not depend on the logger's buffer after the call.
    static void sink(void *arg, int channel, const char *line)
    {
        static_cast<Lines *>(arg)->got.emplace_back(channel, line);
    }
    std::vector<std::pair<int, std::string>> got;
};

TEST_F(Standin, LogGateAndLines)
{
    // The mask holds one bit per level and here just the trace bit. Levels are therefore
    // independent: trace is on while error is off.
    tesk_debug_ctx_t dbg{1u << TESK_LOG_LEVEL_TRACE};
    EXPECT_NE(0, tesk_debug_should_log(&dbg, TESK_LOG_LEVEL_TRACE));
    EXPECT_EQ(0, tesk_debug_should_log(&dbg, TESK_LOG_LEVEL_ERROR));
    EXPECT_EQ(0, tesk_debug_should_log(&dbg, 40));
    EXPECT_EQ(0, tesk_debug_should_log(nullptr, TESK_LOG_LEVEL_TRACE));

    // Starts at -1, so the change to 1 is visible. The filter fills it in even when no sink is set
    // and the line is dropped.
    int cache = -1;
    _qor_dt_log_filter_adv(nullptr, 0, 0, 0, 0, 0, &cache, "dropped %d", 1); // no sink
    EXPECT_EQ(1, cache);
    Lines lines;
    tesk_log_set_sink(&Lines::sink, &lines);
    _qor_dt_log_filter_adv(nullptr, 0, 0, 0, 0, 0, &cache, "TRC: TESK: ctx=%p,%s", (void *)0x10,
                           "Start");
    // Much longer than a log line may be. The checks below leave the exact limit open: more than
    // 1000 characters must arrive, but fewer than 5000.
    std::string longtext(5000, 'x');
    _qor_dt_log_filter_adv(nullptr, 0, 0, 0, 0, 0, &cache, "%s", longtext.c_str());
    _lstrace(nullptr, TESK_TRACE_FLAGS, "#1: TRC: f:1 ctx=0x10,Start");
    _lstrace(nullptr, TESK_TRACE_FLAGS, nullptr);
    // The filter line, the long line and the trace line make three. The one logged before the sink
    // was set and the null trace line leave nothing.
    ASSERT_EQ(3u, lines.got.size());
    EXPECT_EQ(std::make_pair((int)TESK_LOG_FILTER, std::string("TRC: TESK: ctx=0x10,Start")),
              lines.got[0]);
    EXPECT_GT(lines.got[1].second.size(), 1000u);
    EXPECT_LT(lines.got[1].second.size(), longtext.size());
    EXPECT_EQ(TESK_LOG_TRACE_BUFFER, lines.got[2].first);

    // The index is counted outside any test object, so it is reset first. The value returned is
    // the one after the increment, hence 1 and not 0.
    tesk_trace_index_reset();
    EXPECT_EQ(1u, ret_nc_tesk_trace_index_incr());
    EXPECT_EQ(2u, ret_nc_tesk_trace_index_incr());
}

// ---- journal and fault injection ------------------------------------------------

TEST_F(Standin, JournalLinesNameTheCallArguments)
{
    Ctx c;
    Tree out(TESK_TREE_REQUEST);
    tesk_node_t source{};
    source.edit_op = EDIT_REMOVE;
    // Switched on after the set-up, so the journal holds exactly the three calls that follow.
    tesk_journal_enable(1);
    add(c, out.root(), "/a/b", nullptr, 1, &source);
    // Called directly because add() fixes is_augment at 0, and the journal line for 1 is wanted as
    // well.
    tesk_map_datatree_add_path_flagged(&c.ctx, out.root(), "/a/b/c", kNs, "v", nullptr, nullptr,
                                       0, 1);
    // Nothing was pushed, so this fails. A failed call must be recorded too, with its error code
    // as the result.
    tesk_map_util_itree_stack_pop(&c.ctx);
    // An absent value is written as "(sel)" and an absent source as "-", so both differ from real
    // texts and numbers. The REMOVE operation shows up as source_op=4.
    EXPECT_EQ((std::vector<std::string>{
                  "tesk_map_datatree_add_path_flagged path=/a/b ns=urn:test value=(sel) source_op=4 "
                  "new_list_instance=1 is_augment=0 -> 0x00000000",
                  "tesk_map_datatree_add_path_flagged path=/a/b/c ns=urn:test value=v source_op=- "
                  "new_list_instance=0 is_augment=1 -> 0x00000000",
                  "tesk_map_util_itree_stack_pop -> 0xaaf2e500",
              }),
              journal());
}

TEST_F(Standin, FullJournalTakesThePureTestsAndTheLogCalls)
{
    Ctx c;
    tesk_node_t node{};
    node.tag = "x";
    node.edit_op = EDIT_DELETE;
    tesk_debug_ctx_t dbg{1u << TESK_LOG_LEVEL_TRACE};
    int cache = -1;
    // One set of calls for both journal settings, so a difference in the journal can come only
    // from the setting.
    auto pure_calls = [&] {
        tesk_map_do_these_match("a", "a");
        tesk_map_is_request_delete(&node);
        tesk_debug_should_log(&dbg, TESK_LOG_LEVEL_ERROR);
        _qor_dt_log_filter_adv(nullptr, 0, 0, 0, 0, 0, &cache, "TRC: %s", "hi");
        _lstrace(nullptr, TESK_TRACE_FLAGS, "#1: TRC: f:1 ctx=0,hi");
    };
    // At this setting the pure tests and log calls leave no line, which keeps ordinary journals
    // short. The full setting below records the same calls in order.
    tesk_journal_enable(TESK_JOURNAL_CALLS);
    pure_calls();
    EXPECT_TRUE(journal().empty());
    tesk_journal_enable(TESK_JOURNAL_ALL);
    pure_calls();
    // Results are recorded even when they are 0, as for the error level that the mask leaves off.
    // The filter's line appears formatted, "TRC: hi", not as its pattern.
    EXPECT_EQ((std::vector<std::string>{
                  "tesk_map_do_these_match a=a b=a -> 0x00000001",
                  "tesk_map_is_request_delete tag=x -> 0x00000001",
                  "tesk_debug_should_log level=0 -> 0x00000000",
                  "_qor_dt_log_filter_adv line=TRC: hi -> 0x00000000",
                  "_lstrace flags=1103823372288 line=#1: TRC: f:1 ctx=0,hi -> 0x00000000",
              }),
              journal());
}

TEST_F(Standin, FaultsHitTheNthMatchingCallAndDoNothing)
{
    Ctx c;
    Tree out(TESK_TREE_REPLY);
    // Fails the second call whose arguments contain "/state/". Other calls of the function pass
    // and do not count towards the two.
    tesk_fault_add("tesk_map_datatree_add_path_flagged", "/state/", 2, 0x77);
    // With no text to match and number 0, the fault hits each call of this function until it is
    // cleared.
    tesk_fault_add("tesk_map_update_current_list_node", nullptr, 0, 0x88);
    const char *paths[] = {"/c/name", "/c/state/a", "/c/state/b", "/c/state/d", "/c/config/e"};
    std::vector<uint32_t> rcs;
    for (const char *p : paths)
        rcs.push_back(add(c, out.root(), p, "1"));
    // "/c/name" does not match, "/c/state/a" is the first match and "/c/state/b" the second, which
    // fails. "/c/state/d" is the third and passes again.
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0x77, 0, 0}), rcs);
    tesk_tree_finalize(out.t);
    // There is no b: an injected fault returns its code without doing the work, so the tree stays
    // as if the call had not been made.
    EXPECT_EQ("c(name=1,state(a=1,d=1),config(e=1))", dump(out.root()));
    tesk_node_t n{};
    tesk_map_add_to_node_hierarchy(&c.ctx, &n, HIERARCHY_LIST);
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(0x88u, tesk_map_update_current_list_node(&c.ctx, "/c"));
    // Clearing is enough to bring the real behaviour back. The node pushed earlier is still there,
    // so the update now succeeds.
    tesk_fault_clear();
    EXPECT_EQ(0u, tesk_map_update_current_list_node(&c.ctx, "/c"));
}

// ---- small platform libraries -------------------------------------------------

TEST_F(Standin, PlatformUtilities)
{
    // The sign is used in base 10 only: -1 in base 16 gives the bits as unsigned, "ffffffff".
    // Bases 1 and 37 lie just outside the range 2 to 36 and give an empty text. The smallest int
    // is written as a subtraction because 2147483648 does not fit an int.
    struct Case {
        int value, base;
        const char *want;
    } cases[] = {
        {0, 10, "0"},   {42, 10, "42"},  {-42, 10, "-42"},         {-2147483647 - 1, 10, "-2147483648"},
        {255, 16, "ff"}, {5, 2, "101"},  {35, 36, "z"},            {-1, 16, "ffffffff"},
        {7, 1, ""},      {7, 37, ""},
    };
    for (const Case &k : cases) {
        // Base 2 can need 32 digits and a terminator, so 40 leaves room for any base.
        char buf[40];
        EXPECT_EQ(buf, itoa(k.value, buf, k.base));
        EXPECT_STREQ(k.want, buf) << k.value << " base " << k.base;
    }
    EXPECT_EQ(nullptr, itoa(1, nullptr, 10));
    EXPECT_STREQ("Not found", zorb_strerror(TESK_RC_NOT_FOUND));
    EXPECT_STREQ("No item at that path", zorb_strerror(MIROX_RC_NOT_FOUND));
    EXPECT_STREQ("Record of another format", zorb_strerror(BAG_RC_WRONG_RECORD));
    // A code without a text of its own is shown as eight hex digits, so it can still be found in a
    // log.
    EXPECT_STREQ("Unknown error 0x00001234", zorb_strerror(0x1234));

    // The counter is shared by the process, and earlier code may have read the type. The reset
    // makes the count of 2 below exact.
    platform_stub_reset_router_type_reads();
    EXPECT_EQ(0, platform_get_router_type());
    platform_stub_set_router_type(17);
    EXPECT_EQ(17, platform_get_router_type());
    EXPECT_EQ(2u, platform_stub_router_type_reads());
    // Put back by hand, since the fixture's TearDown does not touch the router type.
    platform_stub_set_router_type(0);

    int a = -1, b = -1;
    ocoptical_ifmap_stub_reset();
    // Before the first call there are no arguments to report, which the 0 says. After the call the
    // same question answers 1 and fills both outputs.
    EXPECT_EQ(0, ocoptical_ifmap_stub_last_args(&a, &b));
    ocoptical_ifmap_stub_set_result(5);
    EXPECT_EQ(5, ocoptical_ifmap_c_init(0, 3));
    EXPECT_EQ(1, ocoptical_ifmap_stub_last_args(&a, &b));
    EXPECT_EQ(std::make_pair(0, 3), std::make_pair(a, b));
    EXPECT_EQ(1u, ocoptical_ifmap_stub_calls());
    // The forced result 5 would otherwise outlast this test; TearDown does not cover this stub.
    ocoptical_ifmap_stub_reset();
}

TEST_F(Standin, SiblingsRecordEveryCallInOneRecorder)
{
    Ctx c;
    // The recorder takes the component name from the request and the tag from the node, so the two
    // parts of a line can be absent separately.
    strcpy(c.req.component_name, "0/0-OpticalChannel0/0/0/1");
    tesk_node_t node{};
    node.tag = "component";
    sibling_stub_reset();
    // The result is set by function name. The other two siblings must keep returning 0, which
    // shows that the setting does not spill over.
    sibling_stub_set_result("ymap_oc_transceiver_delete_component_transceiver", 0x99);
    EXPECT_EQ(0u, ymap_ox_oc_optical_openconfigterminaldevice_augment_lvla_component(&c.ctx, &node,
                                                                                     nullptr));
    EXPECT_EQ(0x99u, ymap_oc_transceiver_delete_component_transceiver(&c.ctx, nullptr, nullptr));
    // With no context there is no request to read a name from. The call must still be recorded,
    // with "(null)" in both places.
    EXPECT_EQ(0u, ymap_oc_optical_delete_component_optical_channel(nullptr, nullptr, nullptr));
    ASSERT_EQ(3u, sibling_stub_call_count());
    EXPECT_STREQ("ymap_ox_oc_optical_openconfigterminaldevice_augment_lvla_component tag=component "
                 "component=0/0-OpticalChannel0/0/0/1",
                 sibling_stub_call(0));
    EXPECT_STREQ("ymap_oc_transceiver_delete_component_transceiver tag=(null) "
                 "component=0/0-OpticalChannel0/0/0/1",
                 sibling_stub_call(1));
    EXPECT_STREQ("ymap_oc_optical_delete_component_optical_channel tag=(null) component=(null)",
                 sibling_stub_call(2));
    // Three calls have indexes 0 to 2. Asking past the end gives null and not an old line.
    EXPECT_EQ(nullptr, sibling_stub_call(3));
    sibling_stub_reset();
}

} // namespace
