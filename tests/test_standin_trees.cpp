// How the stand-in's trees are found and stored, where a fault would put a
// node in the wrong place without any call failing: the reuse of resolved
// paths and the nodes they reached, nodes with many distinct children,
// entries by key, large values, memory reused from tree to tree, and
// framework-owned copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tesk/tesk_stub.h"

namespace {

const char *const kNs = "urn:test";

struct Fixture {
    Fixture() : tree(tesk_tree_new(TESK_TREE_REPLY))
    {
        op.op_code = OP_READ_OPER;
        req.operation = &op;
        tesk_ctx_init(&ctx, &req);
    }
    ~Fixture()
    {
        tesk_ctx_release(&ctx);
        tesk_tree_free(tree);
    }
    tesk_node_t *root() { return tesk_tree_root(tree); }

    uint32_t add(const char *path, const char *value, uint32_t new_instance = 0,
                 tesk_node_t *at = nullptr, tesk_node_t **made = nullptr)
    {
        return tesk_map_datatree_add_path_flagged(&ctx, at ? at : root(), path, kNs, value,
                                                  nullptr, made, new_instance, 0);
    }
    tesk_node_t *search(const char *key, const char *key_tag = "name")
    {
        void *store = nullptr;
        EXPECT_EQ(0u, tesk_map_search_or_add_list(&ctx, root(), &store, "/components/component",
                                                  key, key_tag, kNs));
        return static_cast<tesk_node_t *>(store);
    }
    std::string dump()
    {
        tesk_tree_finalize(tree);
        return dump(root());
    }
    static std::string dump(const tesk_node_t *n)
    {
        std::string s;
        for (uint32_t i = 0; i < n->child_count; i++) {
            const tesk_node_t &c = n->children[i];
            s += i ? "," : "";
            s += c.tag;
            if (c.node_flags & NODE_HAS_VALUE)
                s += std::string("=") + c.value;
            if (c.child_count)
                s += "(" + dump(&c) + ")";
        }
        return s;
    }

    tesk_operation_t op{};
    tesk_request_t req{};
    tesk_map_ctx_t ctx{};
    tesk_tree_t *tree;
};

// Each step changes which entry a list path leads to, or which node a path
// shares with the one before; the next add must follow.
TEST(StandinTrees, PathsFollowTheCurrentEntryHoweverItChanged)
{
    struct Case {
        const char *name;
        void (*run)(Fixture &f);
        const char *want;
    } cases[] = {
        {"search makes an earlier entry current",
         [](Fixture &f) {
             f.search("A");
             f.add("/components/component/state/x", "1");
             f.search("B");
             f.add("/components/component/state/x", "2");
             f.search("A");
             f.add("/components/component/state/y", "3");
         },
         "components(component(name=A,state(x=1,y=3)),component(name=B,state(x=2)))"},
        {"the same path twice with a new instance",
         [](Fixture &f) {
             f.add("/components/component", nullptr, 1);
             f.add("/components/component", nullptr, 1);
             f.add("/components/component/name", "second");
         },
         "components(component,component(name=second))"},
        {"a relative add starts an entry on the last path",
         [](Fixture &f) {
             tesk_node_t *comps = nullptr;
             f.add("/components", nullptr, 0, nullptr, &comps);
             f.add("/components/component/name", "A");
             f.add("component", nullptr, 1, comps);
             f.add("/components/component/name", "B");
         },
         "components(component(name=A),component(name=B))"},
        {"a single node becomes a list",
         [](Fixture &f) {
             f.add("/a/item/v", "1");
             f.add("/a/item/w", "2");
             f.add("/a/item", nullptr, 1);
             f.add("/a/item/v", "3");
             f.add("/a/other/item/v", "4"); // another parent: not a list there
             f.add("/a/other/item/v", "5");
         },
         "a(item(v=1,w=2),item(v=3),other(item(v=5)))"},
        {"a list beside single nodes",
         [](Fixture &f) {
             tesk_node_t *a = nullptr;
             f.add("/a", nullptr, 0, nullptr, &a);
             f.add("/a/x", "1");
             f.add("/a/item", nullptr, 1);
             f.add("/a/item/v", "2");
             f.add("x", "3", 0, a); // found anew below a, not through the path
         },
         "a(x=3,item(v=2))"},
        {"a path that stops short of the last one",
         [](Fixture &f) {
             f.add("/a/b/c/d", "1");
             f.add("/a/b", "2");
             f.add("/a/bc", "3"); // shares bytes, not a tag
             f.add("/a/b/c/e", "4");
         },
         "a(b=2(c(d=1,e=4)),bc=3)"},
        {"one buffer holding path after path",
         [](Fixture &f) {
             static char buf[32];
             for (auto [path, value] : {std::pair{"/a/b/long-tag", "1"}, {"/a/b/c", "2"},
                                        {"/a/b/long-taX", "3"}, {"/a/b/c", "4"}}) {
                 strcpy(buf, path); // a shorter text at the same address, too
                 f.add(buf, value);
             }
         },
         "a(b(long-tag=1,c=4,long-taX=3))"},
    };
    for (const Case &c : cases) {
        Fixture f;
        c.run(f);
        EXPECT_EQ(c.want, f.dump()) << c.name;
    }
}

TEST(StandinTrees, NodesWithManyChildTagsFindEachOne)
{
    Fixture f;
    const int kTags = 100; // well past the point where a node hashes its children
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < kTags; i++)
            ASSERT_EQ(0u, f.add(("/wide/leaf" + std::to_string(i)).c_str(),
                                std::to_string(round * 1000 + i).c_str()));
    f.add("/wide/leaf42", nullptr, 1); // one of them becomes a list
    f.add("/wide/leaf42", "x");
    EXPECT_EQ(size_t(kTags + 2), tesk_tree_node_count(f.tree));
    f.dump();
    const tesk_node_t *wide = &f.root()->children[0];
    ASSERT_EQ(uint32_t(kTags + 1), wide->child_count);
    for (int i = 0; i < kTags; i++) {
        EXPECT_STREQ(("leaf" + std::to_string(i)).c_str(), wide->children[i].tag);
        EXPECT_STREQ(std::to_string(1000 + i).c_str(), wide->children[i].value);
    }
    EXPECT_STREQ("leaf42", wide->children[kTags].tag);
    EXPECT_STREQ("x", wide->children[kTags].value);

    // Input trees index their children the same way.
    tesk_tree_t *in = tesk_tree_new(TESK_TREE_INPUT);
    tesk_node_t *top = tesk_tree_add_child(in, nullptr, "top", kNs, nullptr);
    for (int i = 0; i < kTags; i++)
        tesk_tree_add_child(in, top, ("t" + std::to_string(i)).c_str(), kNs, "v");
    tesk_node_t *made = nullptr;
    EXPECT_EQ(0u, f.add("t77/deeper", "w", 0, top, &made));
    EXPECT_EQ(size_t(kTags + 2), tesk_tree_node_count(in));
    tesk_tree_finalize(in);
    EXPECT_EQ("deeper=w", Fixture::dump(&tesk_tree_root(in)->children[0].children[77]));
    tesk_tree_free(in);
}

// Nodes added by number are the same nodes as those added by record: a path
// add below them finds the first of each tag, in runs of one tag or not.
TEST(StandinTrees, NodesAddedByNumberJoinTheirTagsGroup)
{
    Fixture f;
    tesk_tree_t *in = tesk_tree_new(TESK_TREE_INPUT);
    uint32_t top = tesk_tree_add_built(in, 0, "top", kNs, nullptr);
    ASSERT_EQ(1u, top);
    for (const char *tag : {"a", "a", "b", "a", "c", "c"})
        ASSERT_NE(TESK_TREE_NO_NODE, tesk_tree_add_built(in, top, tag, kNs, tag));
    tesk_node_t *top_rec = nullptr;
    tesk_tree_built_node(in, 0, nullptr, &top, nullptr);
    ASSERT_EQ(1u, top);
    top_rec = tesk_tree_add_child(in, nullptr, "other", kNs, nullptr);
    ASSERT_NE(nullptr, top_rec);
    EXPECT_EQ(TESK_TREE_NO_NODE, tesk_tree_add_built(in, 99, "x", kNs, nullptr));
    EXPECT_EQ(TESK_TREE_NO_NODE, tesk_tree_add_built(in, top, nullptr, kNs, nullptr));
    EXPECT_EQ(TESK_TREE_NO_NODE, tesk_tree_add_built(nullptr, 0, "x", kNs, nullptr));
    for (const char *path : {"/top/a/x", "/top/b/y", "/top/c/z"})
        EXPECT_EQ(0u, f.add(path, "1", 0, tesk_tree_root(in))) << path;
    tesk_tree_finalize(in);
    EXPECT_EQ("top(a=a(x=1),a=a,b=b(y=1),a=a,c=c(z=1),c=c),other",
              Fixture::dump(tesk_tree_root(in)));
    tesk_tree_seal(in);
    EXPECT_EQ(TESK_TREE_NO_NODE, tesk_tree_add_built(in, 0, "late", kNs, nullptr));
    tesk_tree_free(in);
}

// Adds by number and path adds by turns, below a node with a dozen tags,
// some of them twice: each path add finds the first node of its tag,
// whenever that node was added.
TEST(StandinTrees, NodesAddedByNumberBetweenPathAddsJoinTheirGroups)
{
    Fixture f;
    tesk_tree_t *in = tesk_tree_new(TESK_TREE_INPUT);
    uint32_t top = tesk_tree_add_built(in, 0, "top", kNs, nullptr);
    const char *tags[] = {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10"};
    for (const char *tag : tags)
        tesk_tree_add_built(in, top, tag, kNs, "1");
    tesk_tree_add_built(in, top, "t5", kNs, "2");
    EXPECT_EQ(0u, f.add("/top/t5/x", "a", 0, tesk_tree_root(in)));
    tesk_tree_add_built(in, top, "t11", kNs, "1");
    tesk_tree_add_built(in, top, "t11", kNs, "2");
    tesk_tree_add_built(in, top, "t0", kNs, "3");
    tesk_tree_add_built(in, top, "t12", kNs, "1");
    EXPECT_EQ(0u, f.add("/top/t11/y", "b", 0, tesk_tree_root(in)));
    EXPECT_EQ(0u, f.add("/top/t0/z", "c", 0, tesk_tree_root(in)));
    EXPECT_EQ(0u, f.add("/top/t12", "d", 0, tesk_tree_root(in)));
    tesk_tree_finalize(in);
    EXPECT_EQ("top(t0=1(z=c),t1=1,t2=1,t3=1,t4=1,t5=1(x=a),t6=1,t7=1,t8=1,t9=1,t10=1,t5=2,"
              "t11=1(y=b),t11=2,t0=3,t12=d)",
              Fixture::dump(tesk_tree_root(in)));
    tesk_tree_free(in);
}

// The same below a node with more children than a lookup walks through, two
// tags of them twice: a path add finds the first node of its tag, one added
// by number after the lookups began too.
TEST(StandinTrees, NodesAddedByNumberPastTheChildrenWalkedJoinTheirGroups)
{
    Fixture f;
    tesk_tree_t *in = tesk_tree_new(TESK_TREE_INPUT);
    uint32_t top = tesk_tree_add_built(in, 0, "top", kNs, nullptr);
    std::string want;
    for (int i = 0; i < 20; i++) {
        int n = i < 2 ? i : i - 2; // t0, t1, t0, t1, t2, ... t17
        std::string tag = "t" + std::to_string(n), value = std::to_string(i);
        tesk_tree_add_built(in, top, tag.c_str(), kNs, value.c_str());
        const char *below = i == 0 ? "(w=d)" : i == 1 ? "(z=c)" : n == 17 ? "(x=a)" : "";
        want += (i ? "," : "") + tag + "=" + value + below;
    }
    EXPECT_EQ(0u, f.add("/top/t17/x", "a", 0, tesk_tree_root(in)));
    tesk_tree_add_built(in, top, "t18", kNs, "20");
    tesk_tree_add_built(in, top, "t1", kNs, "21");
    EXPECT_EQ(0u, f.add("/top/t18/y", "b", 0, tesk_tree_root(in)));
    EXPECT_EQ(0u, f.add("/top/t1/z", "c", 0, tesk_tree_root(in)));
    EXPECT_EQ(0u, f.add("/top/t0/w", "d", 0, tesk_tree_root(in)));
    tesk_tree_finalize(in);
    EXPECT_EQ("top(" + want + ",t18=20(y=b),t1=21)", Fixture::dump(tesk_tree_root(in)));
    tesk_tree_free(in);
}

// What a writer reads of a tree as built: its distinct tags, its records
// root first, and the views of a node and its next siblings.
TEST(StandinTrees, TreesAsBuiltAreReadByTagsRecordsAndViews)
{
    tesk_tree_t *t = tesk_tree_new(TESK_TREE_REPLY);
    uint32_t top = tesk_tree_add_built(t, 0, "top", kNs, nullptr);
    tesk_tree_add_built(t, top, "a", kNs, "1");
    tesk_node_t *b = tesk_tree_add_child(t, nullptr, "b", kNs, nullptr);
    tesk_tree_add_built(t, top, "a", kNs, "2");
    tesk_tree_add_built(t, top, "c", nullptr, nullptr);
    const char *tags[2];
    EXPECT_EQ(4u, tesk_tree_built_tags(t, tags, 2));
    EXPECT_STREQ("top", tags[0]);
    EXPECT_STREQ("a", tags[1]);
    const tesk_node_t *records[4];
    ASSERT_EQ(2u, tesk_tree_built_records(t, 0, records, 4));
    EXPECT_EQ(tesk_tree_root(t), records[0]);
    EXPECT_EQ(b, records[1]);
    EXPECT_EQ(1u, tesk_tree_built_records(t, 1, records, 4));
    EXPECT_EQ(0u, tesk_tree_built_records(t, 2, records, 4));

    tesk_built_view_t views[8];
    ASSERT_EQ(1u, tesk_tree_built_views(t, 0, views, 8));
    EXPECT_EQ(top, views[0].first_child);
    ASSERT_EQ(2u, tesk_tree_built_views(t, top, views, 8)); // top and b
    EXPECT_STREQ("b", views[1].tag);
    EXPECT_EQ(TESK_TREE_NO_NODE, views[1].next_sibling);
    EXPECT_EQ(uint32_t(NODE_IS_LEAF), views[1].node_flags);
    ASSERT_EQ(3u, tesk_tree_built_views(t, views[0].first_child, views, 8));
    EXPECT_STREQ("1", views[0].value);
    EXPECT_EQ(uint32_t(NODE_IS_LEAF | NODE_HAS_VALUE), views[0].node_flags);
    EXPECT_STREQ("2", views[1].value);
    EXPECT_STREQ("c", views[2].tag);
    EXPECT_EQ(nullptr, views[2].ns);
    EXPECT_EQ(nullptr, views[2].value);
    EXPECT_EQ(TESK_TREE_NO_NODE, views[2].next_sibling);
    b->edit_op = EDIT_DELETE;
    ASSERT_EQ(1u, tesk_tree_built_views(t, 3, views, 1)); // b, the third made
    EXPECT_EQ(uint32_t(EDIT_DELETE), views[0].edit_op);  // read from its record

    tesk_tree_seal(t);
    EXPECT_EQ(0u, tesk_tree_built_tags(t, tags, 2));
    EXPECT_EQ(0u, tesk_tree_built_records(t, 0, records, 4));
    EXPECT_EQ(0u, tesk_tree_built_views(t, 0, views, 8));
    tesk_tree_free(t);
}

// Sealing a tree added by number lays out what the same tree added by record
// lays out, whether its numbers run in document order (as loading adds them)
// or not.
TEST(StandinTrees, TreesAddedByNumberSealAsTreesAddedByRecord)
{
    // Adds by number, or by record when records is not NULL; returns the number.
    auto grow = [](tesk_tree_t *t, bool in_order, std::vector<tesk_node_t *> *records) {
        uint32_t made = 0;
        auto add = [&](uint32_t parent, const char *tag, const char *value) {
            if (!records)
                return tesk_tree_add_built(t, parent, tag, kNs, value);
            records->push_back(
                tesk_tree_add_child(t, parent ? (*records)[parent] : nullptr, tag, kNs, value));
            return ++made;
        };
        if (records)
            records->push_back(nullptr); // the root
        uint32_t top = add(0, "top", nullptr);
        std::vector<uint32_t> entries;
        for (int i = 0; i < 300; i++) {
            uint32_t e = add(top, "e", nullptr);
            entries.push_back(e);
            add(e, "k", std::to_string(i).c_str());
            if (in_order && i % 7 == 0)
                add(add(e, "deep", nullptr), "x", "v");
        }
        if (!in_order) // a later child of each entry
            for (uint32_t e : entries)
                add(e, "late", "w");
        add(0, "second", "2");
    };
    std::function<void(const tesk_node_t *, const tesk_node_t *)> same =
        [&](const tesk_node_t *x, const tesk_node_t *y) {
            ASSERT_EQ(x->child_count, y->child_count);
            EXPECT_EQ(x->node_flags, y->node_flags);
            EXPECT_STREQ(x->ns, y->ns);
            for (uint32_t i = 0; i < x->child_count; i++)
                same(&x->children[i], &y->children[i]);
        };
    for (bool in_order : {true, false}) {
        tesk_tree_t *by_record = tesk_tree_new(TESK_TREE_INPUT);
        tesk_tree_t *by_number = tesk_tree_new(TESK_TREE_INPUT);
        std::vector<tesk_node_t *> records;
        grow(by_record, in_order, &records);
        grow(by_number, in_order, nullptr);
        const tesk_node_t *a = tesk_tree_seal(by_record), *b = tesk_tree_seal(by_number);
        std::string want = Fixture::dump(a);
        EXPECT_EQ(want, Fixture::dump(b)) << in_order;
        EXPECT_NE(want.find(in_order ? "deep(x=v)" : "late=w"), std::string::npos);
        same(a, b);
        tesk_tree_free(by_record);
        tesk_tree_free(by_number);
    }
}

TEST(StandinTrees, EntriesAreFoundByTheirKeyAsItIsNow)
{
    Fixture f;
    tesk_node_t *a = f.search("A");
    tesk_node_t *b = f.search("B");
    f.add("/components/component/name", "C"); // B's key changes
    EXPECT_EQ(b, f.search("C"));
    tesk_node_t *b2 = f.search("B");
    EXPECT_NE(b, b2);
    EXPECT_EQ(a, f.search("A"));
    // Another key tag: entries are found by it from then on.
    tesk_node_t *id1 = f.search("1", "id");
    EXPECT_EQ(id1, f.search("1", "id"));
    EXPECT_EQ(a, f.search("A")); // back to names
    EXPECT_EQ(b, f.search("C")); // every entry, not just the first
    EXPECT_EQ("components(component(name=A),component(name=C),component(name=B),component(id=1))",
              f.dump());
}

TEST(StandinTrees, LargeValuesAndManyTreesKeepTheirContents)
{
    std::string big(3 << 20, 'v'); // larger than any block of the tree's own
    big.back() = 'e';
    for (int round = 0; round < 6; round++) {
        Fixture f;
        // Enough nodes that each tree takes memory an earlier one gave back.
        for (int i = 0; i < 4000; i++) {
            f.add("/components/component", nullptr, 1);
            f.add("/components/component/name", std::to_string(round * 10000 + i).c_str());
            f.add("/components/component/state/description", "x");
        }
        tesk_node_t *leaf = nullptr;
        f.add("/big", big.c_str(), 0, nullptr, &leaf);
        ASSERT_EQ(big.size(), strlen(leaf->value));
        EXPECT_EQ('e', leaf->value[big.size() - 1]);
        f.dump();
        const tesk_node_t *comps = &f.root()->children[0];
        ASSERT_EQ(4000u, comps->child_count);
        for (uint32_t i = 0; i < comps->child_count; i += 999)
            EXPECT_STREQ(std::to_string(round * 10000 + i).c_str(),
                         comps->children[i].children[0].value);
    }
}

// A smaller tree finalized after a larger one lays out in the memory the
// larger one gave back, however much smaller: a fresh block would fault in
// new pages each time. Under AddressSanitizer no memory is kept back.
TEST(StandinTrees, SmallerTreesLayOutInTheMemoryALargerOneGaveBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "no memory is kept back under AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "no memory is kept back under AddressSanitizer";
#endif
#endif
    auto laid_out = [](int components) {
        Fixture f;
        for (int i = 0; i < components; i++) {
            f.add("/components/component", nullptr, 1);
            f.add("/components/component/name", std::to_string(i).c_str());
        }
        f.dump();
        const tesk_node_t &list = f.root()->children[0];
        EXPECT_EQ((uint32_t)components, list.child_count);
        EXPECT_STREQ(std::to_string(components - 1).c_str(),
                     list.children[components - 1].children[0].value);
        return (const void *)f.root()->children;
    };
    const void *large = laid_out(3000);
    EXPECT_EQ(large, laid_out(100));
    EXPECT_EQ(large, laid_out(2999));
}

TEST(StandinTrees, ManyCopiesKeepTheirOwners)
{
    const char *owners[] = {"TESK MAP", "alarm types", nullptr};
    std::vector<char *> made;
    for (int i = 0; i < 5000; i++)
        made.push_back(tesk_strdup(std::to_string(i).c_str(), owners[i % 3]));
    EXPECT_EQ(5000u, tesk_strdup_live());
    for (int i = 0; i < 5000; i += 7) {
        EXPECT_STREQ(std::to_string(i).c_str(), made[i]);
        EXPECT_STREQ(owners[i % 3] ? owners[i % 3] : "", tesk_strdup_owner(made[i]));
    }
    EXPECT_EQ(nullptr, tesk_strdup_owner(made[10] + 1)); // inside a copy is not a copy
    EXPECT_EQ(nullptr, tesk_strdup_owner(nullptr));
    tesk_strdup_free_all();
    EXPECT_EQ(0u, tesk_strdup_live());
    EXPECT_STREQ("TESK MAP", tesk_strdup_owner(tesk_strdup("again", "TESK MAP")));
    tesk_strdup_free_all();
}

// A node an augment add creates takes the augment's namespace only below the
// node the published model's augment statement hangs from; the nodes on the
// way there belong to openconfig-platform, and nodes already made keep theirs.
TEST(StandinTrees, AugmentAddsPlaceNodesInTheirModelsNamespace)
{
    const std::string oc = "http://openconfig.net/yang/platform";
    const std::string lc = oc + "/linecard", psu = oc + "/psu", fan = oc + "/fan",
                      ext = oc + "/extension", other = "urn:other";
    struct Add {
        const char *path;
        std::string ns;
        uint32_t is_augment;
    };
    struct Case {
        const char *name;
        std::vector<Add> adds;
        const char *leaf;            // the path whose nodes are checked
        std::vector<std::string> ns; // of its nodes, from the top
    } cases[] = {
        {"power-supply state leaf",
         {{"/components/component/power-supply/state/capacity", psu, 1}},
         "/components/component/power-supply/state/capacity",
         {oc, oc, oc, oc, psu}},
        {"power-supply config leaf",
         {{"/components/component/power-supply/config/enabled", psu, 1}},
         "/components/component/power-supply/config/enabled",
         {oc, oc, oc, oc, psu}},
        {"fan state leaf",
         {{"/components/component/fan/state/speed", fan, 1}},
         "/components/component/fan/state/speed",
         {oc, oc, oc, oc, fan}},
        {"component state leaf",
         {{"/components/component/state/entity-id", ext, 1}},
         "/components/component/state/entity-id",
         {oc, oc, oc, ext}},
        {"linecard container is the augment's",
         {{"/components/component/linecard/state/slot-id", lc, 1}},
         "/components/component/linecard/state/slot-id",
         {oc, oc, lc, lc, lc}},
        {"nodes already there keep theirs",
         {{"/components/component/power-supply", other, 0},
          {"/components/component/power-supply/state/capacity", psu, 1}},
         "/components/component/power-supply/state/capacity",
         {other, other, other, oc, psu}},
        {"no augment: the add's namespace throughout",
         {{"/components/component/fan/state/speed", fan, 0}},
         "/components/component/fan/state/speed",
         {fan, fan, fan, fan, fan}},
        {"an augment the framework does not know",
         {{"/components/component/state/x", other, 1}},
         "/components/component/state/x",
         {other, other, other, other}},
        {"a node off the augment's way",
         {{"/components/component/power-supply/x", psu, 1}},
         "/components/component/power-supply/x",
         {oc, oc, oc, psu}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (const Add &a : c.adds)
            ASSERT_EQ(0u, tesk_map_datatree_add_path_flagged(&f.ctx, f.root(), a.path,
                                                             a.ns.c_str(), "1", nullptr,
                                                             nullptr, 0, a.is_augment));
        f.dump();
        std::vector<std::string> got;
        const tesk_node_t *n = f.root();
        std::string path = c.leaf;
        for (size_t pos = 1; pos < path.size();) {
            size_t end = std::min(path.find('/', pos), path.size());
            std::string tag = path.substr(pos, end - pos);
            const tesk_node_t *next = nullptr;
            for (uint32_t i = 0; i < n->child_count && !next; i++)
                if (tag == n->children[i].tag)
                    next = &n->children[i];
            ASSERT_NE(nullptr, next) << tag;
            got.push_back(next->ns ? next->ns : "(none)");
            n = next;
            pos = end + 1;
        }
        EXPECT_EQ(c.ns, got);
    }
}

// The place an augment add gives a node depends on the add's namespace as
// well as on the path: the same steps, taken again in another entry with
// another augment's namespace, place their new nodes anew.
TEST(StandinTrees, AugmentAddsInOtherNamespacesPlaceTheSameStepsAnew)
{
    const std::string oc = "http://openconfig.net/yang/platform";
    const std::string psu = oc + "/psu", fan = oc + "/fan";
    const char *const leaf = "/components/component/power-supply/state/capacity";
    const std::string entries[] = {psu, fan, psu};
    Fixture f;
    for (size_t e = 0; e < 3; e++) {
        if (e) {
            ASSERT_EQ(0u, tesk_map_datatree_add_path_flagged(&f.ctx, f.root(),
                                                             "/components/component",
                                                             oc.c_str(), nullptr, nullptr,
                                                             nullptr, 1, 0));
        }
        ASSERT_EQ(0u, tesk_map_datatree_add_path_flagged(&f.ctx, f.root(), leaf,
                                                         entries[e].c_str(), "1", nullptr,
                                                         nullptr, 0, 1));
    }
    f.dump();
    const tesk_node_t &components = f.root()->children[0];
    ASSERT_EQ(3u, components.child_count);
    const std::vector<std::string> want[] = {{oc, oc, psu}, {fan, fan, fan}, {oc, oc, psu}};
    for (size_t e = 0; e < 3; e++) {
        SCOPED_TRACE(e);
        std::vector<std::string> got;
        for (const tesk_node_t *n = &components.children[e]; n->child_count;) {
            n = &n->children[0];
            got.push_back(n->ns ? n->ns : "(none)");
        }
        EXPECT_EQ(want[e], got);
    }
}

} // namespace
