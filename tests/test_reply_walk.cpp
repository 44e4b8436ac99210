// The reply walks of the native operational and configuration inventory trees:
// component entries and names, the walk's bookkeeping in the framework, and
// what bad input and failing calls do to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support.h"
#include "support_entries.h"
#include "support_journal.h"

// Three container mappers are defaults for good; these record what their
// walkers hand them and can answer a chosen code instead of the default's.
namespace {
// One call of a recording container mapper: the id under which the macro below defined it, and the
// child count its walker passed. The count is what matters to the tests, since it can be 0 even
// for a container that has children in the reply.
struct ContCall {
    std::string mapper;
    uint32_t count;
};
// Grows with every walk in this process that reaches a recording mapper, whichever test started
// it. A test that reads it therefore clears it first; without that, calls from earlier tests would
// shift the indexes it checks.
std::vector<ContCall> g_cont_calls;
std::string g_cont_fails; // mapper that answers g_cont_result, on its next call
// Read only when g_cont_fails names the mapper being called, so a value left from an earlier test
// does no harm by itself.
uint32_t g_cont_result = 0;
} // namespace

// Defines the mapper for one id. It records the call under the id's spelling, so
// inventory_entity_attributes is stored as that string, then runs the default mapper before
// deciding what to return. The default thus does its work and writes its traces even when its code
// is replaced, which the count of duck_map_container lines in WalkersLogUnderTheirOwnNames relies
// on. The id must match g_cont_fails exactly for the replacement to happen.
#define RECORDING_CONT_(model, id)                                                                 \
    extern "C" uint32_t ymap_xo_oc_plat_##model##_duck_map_container(                              \
        tesk_map_ctx_t *, tesk_node_t *, uint32_t, tesk_node_t *);                                 \
    extern "C" uint32_t ymap_xo_oc_plat_##model##_cont_lvla_##id(tesk_map_ctx_t *ctx,              \
                                                                 tesk_node_t *node, uint32_t count, \
                                                                 tesk_node_t *out)                 \
    {                                                                                              \
        g_cont_calls.push_back({#id, count});                                                      \
        uint32_t rc = ymap_xo_oc_plat_##model##_duck_map_container(ctx, node, count, out);         \
        if (g_cont_fails != #id)                                                                   \
            return rc;                                                                             \
        g_cont_fails.clear(); /* once */                                                           \
        return g_cont_result;                                                                      \
    }
RECORDING_CONT_(varnokzemzqinvmgroper, inventory_entity_attributes)
RECORDING_CONT_(varnokzemzqinvmgroper, inventory_attributes_nodeid)
RECORDING_CONT_(varnokzemzqinvmgrcfg, inventoryconfigurations)

namespace {

using ocptest::Options;

// The entry points of the two trees. Besides being called, they are compared with a case's entry
// to choose the expectation where the trees differ, so a parameterised case must hold these very
// pointers and not a wrapper.
constexpr auto kOper = ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory;
constexpr auto kCfg = ymap_xo_oc_plat_varnokzemzqinvmgrcfg_lvla_inventoryconfigurations;

constexpr uint32_t RC_INVALID_ARGS = 0xaaf2a000u;
constexpr uint32_t RC_SUBTREE_ERROR = 0xaaf29e00u;
// The one nonzero code that the walks absorb: it gives up an entry, and the run as a whole still
// returns 0.
constexpr uint32_t RC_SKIP = 0xaaf2f400u;
// Stands for any code the walkers give no special treatment. It has to differ from RC_SKIP, and
// from the two codes above so that a result can be told apart from one a walker produced itself.
constexpr uint32_t kFailure = 0x1234u;

const std::string kOperNs = "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper";
const std::string kCfgNs = "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-cfg";
// Walkers and mappers trace under this prefix plus a suffix for their place in the tree; the hooks
// for foreign children put two underscores in front of it.
const std::string kPfx = "ymap_xo_oc_plat_varnokzemzqinvmgroper_";
const std::string kCfgPfx = "ymap_xo_oc_plat_varnokzemzqinvmgrcfg_";

// Builds an operational reply whose entries sit inside an entities container, with extra placed
// after that container as further children of the root. The f and h prefixes are declared here so
// that callers can write foreign elements and host attributes such as h:children-valid in their
// fragments; a fragment using another prefix, such as nc, needs its own root.
std::string inventory(const std::string &entities, const std::string &extra = "")
{
    return "<inventory xmlns=\"" + kOperNs +
           "\" xmlns:f=\"urn:example:foreign\" xmlns:h=\"urn:ocplat-map:host\">"
           "<entities>" +
           entities + "</entities>" + extra + "</inventory>";
}

// The configuration counterpart. Entries are direct children of the root, with no entities
// container between, which is why tests that edit the node tree must work out where the list
// begins. It also declares nc, for edit operations on an entry.
std::string configurations(const std::string &entities)
{
    return "<inventory-configurations xmlns=\"" + kCfgNs +
           "\" xmlns:f=\"urn:example:foreign\" xmlns:h=\"urn:ocplat-map:host\""
           " xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\">" +
           entities + "</inventory-configurations>";
}

// Options with the call journal switched on. The helpers calls, name_adds and oc_adds read that
// journal, so a run started without it gives them nothing to find, whatever was mapped.
Options journaled(uint32_t op = OP_READ_OPER)
{
    Options opt;
    opt.op = op;
    opt.journal = true;
    return opt;
}

// Journal lines that start with the function and contain every part.
std::vector<size_t> calls(const ocptest::Run &run, const std::string &func,
                          const std::vector<std::string> &parts = {})
{
    // Positions in the journal rather than the lines themselves, so that tests can compare the
    // results of two searches to prove which call came first.
    std::vector<size_t> at;
    for (size_t i = 0; i < run.journal.size(); i++) {
        const std::string &line = run.journal[i];
        // The space is part of the comparison so that a function whose name is merely the
        // beginning of a longer one does not match the longer one's lines.
        if (line.compare(0, func.size() + 1, func + " ") != 0)
            continue;
        bool all = true;
        // With no parts given, all stays true and each line of the function counts.
        for (const std::string &p : parts)
            all = all && line.find(p) != std::string::npos;
        if (all)
            at.push_back(i);
    }
    return at;
}

// Values of the OpenConfig name adds of a path, in order.
std::vector<std::string> name_adds(const ocptest::Run &run, const std::string &path)
{
    // The space after the path in the search below keeps out longer paths that begin the same way.
    // A value is read up to the next space, so this suits the one-word names used here; oc_adds
    // reads values differently.
    std::vector<std::string> names;
    for (size_t i : calls(run, "tesk_map_datatree_add_path_flagged", {"path=" + path + " "})) {
        const std::string &line = run.journal[i];
        size_t v = line.find(" value=") + 7;
        names.push_back(line.substr(v, line.find(' ', v) - v));
    }
    return names;
}

// Every entered node was left, in order, and the output list is as it was.
void expect_balanced(const ocptest::Run &run)
{
    // These hold for failed walks as well as good ones: a walker that stops early must still leave
    // the nodes it entered and take its entry off the list. Tests therefore call this after
    // injected errors too.
    EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
    EXPECT_EQ(tesk_ctx_hierarchy_faults(&run.ctx), 0u);
    EXPECT_EQ(tesk_ctx_output_list_size(&run.ctx), 0u);
}

// The functions that logged a line with the message, in order, from the trace buffer.
std::vector<std::string> loggers(const ocptest::Run &run, const std::string &message)
{
    // Cuts the function name out of a trace line: it starts after the second colon and space and
    // ends at the next colon, so a line shaped like "a: b: f:7,Start" yields "f". The message must
    // close the line and follow a comma, which keeps "Start" from matching the tail of a longer
    // text.
    std::vector<std::string> out;
    for (const std::string &line : run.traces) {
        size_t colon = line.find(": ", line.find(": ") + 2);
        size_t name_end = line.find(':', colon + 2);
        if (line.size() >= message.size() &&
            line.compare(line.size() - message.size(), message.size(), message) == 0 &&
            line[line.size() - message.size() - 1] == ',')
            out.push_back(line.substr(colon + 2, name_end - colon - 2));
    }
    return out;
}

size_t count_of(const std::vector<std::string> &v, const std::string &s)
{
    return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

// The name stands first in A but last in B and C, after their subentities. The entries must still
// be keyed before their children are walked, so the key has to come from a lookup among the
// children and not from having already walked the name.
const std::string kThreeEntities = inventory(
    "<entity><name>A</name><attributes/>"
    "<subentities><subentity><name>A1</name></subentity>"
    "<subentity><name>A2</name></subentity></subentities></entity>"
    "<entity><attributes/><subentities><subentity><name>B1</name></subentity></subentities>"
    "<name>B</name></entity>"
    "<entity><subentities><subentity><name>C1</name></subentity></subentities>"
    "<name>C</name></entity>");

TEST(OperReply, EntitiesBecomeComponentsKeyedAndNamed)
{
    ocptest::Run run;
    ocptest::reply(run, kOper, kThreeEntities, journaled());
    EXPECT_EQ(run.rc, 0u);
    expect_balanced(run);

    // The keys given to the list search are gathered apart from the name leaves added later,
    // because the two come from different steps: the key from the list mapper, the name from the
    // walk of the name leaf. Both must give A, B, C.
    std::vector<std::string> keys;
    for (size_t i : calls(run, "tesk_map_search_or_add_list", {"list_path=/components/component"})) {
        const std::string &line = run.journal[i];
        size_t k = line.find(" key=") + 5;
        keys.push_back(line.substr(k, line.find(' ', k) - k));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(name_adds(run, "/components/component/name"),
              (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(name_adds(run, "/components/component/subcomponents/subcomponent/name"),
              (std::vector<std::string>{"A1", "A2", "B1", "C1"}));

    // The journal shows which calls were made; the serialised output shows that the names really
    // ended up in the tree.
    std::string xml = run.xml();
    for (const char *name : {"<name>A</name>", "<name>B</name>", "<name>C</name>"})
        EXPECT_NE(xml.find(name), std::string::npos) << xml;
}

TEST(OperReply, EachEntryIsListedExactlyWhileItsChildrenAreMapped)
{
    ocptest::Run run;
    ocptest::reply(run, kOper, kThreeEntities, journaled());
    // The filter tag=entity matches neither "tag=entities" nor "tag=subentity", so the four
    // subentities in the reply do not disturb the counts of three.
    std::vector<size_t> added = calls(run, "tesk_add_to_output_list_ctx", {"tag=entity"});
    std::vector<size_t> removed = calls(run, "tesk_remove_from_output_list_ctx", {"tag=entity"});
    std::vector<size_t> left = calls(run, "tesk_map_remove_from_node_hierarchy", {"tag=entity"});
    std::vector<size_t> named = calls(run, "tesk_map_datatree_add_path_flagged",
                                      {"path=/components/component/name "});
    std::vector<size_t> keyed = calls(run, "tesk_map_search_or_add_list");
    ASSERT_EQ(added.size(), 3u);
    ASSERT_EQ(removed.size(), 3u);
    ASSERT_EQ(left.size(), 3u);
    ASSERT_EQ(named.size(), 3u);
    // For one entry the order is: keyed, put on the output list, named, out of the hierarchy, off
    // the list. The removal must be the very next journal line after leaving, hence the + 1. The
    // last check wants an entry gone before the next is listed; e + 1 == 3 comes first so that
    // added[3] is not read.
    for (size_t e = 0; e < 3; e++) {
        EXPECT_LT(keyed[e], added[e]);
        EXPECT_LT(added[e], named[e]);
        EXPECT_LT(named[e], left[e]);
        EXPECT_EQ(removed[e], left[e] + 1) << "taken off right after leaving the hierarchy";
        EXPECT_TRUE(e + 1 == 3 || removed[e] < added[e + 1]);
    }
}

TEST(OperReply, WalkersLogUnderTheirOwnNames)
{
    ocptest::Run run;
    ocptest::reply(run, kOper, inventory("<entity><name>A</name><attributes>"
                                         "<vm-node-id><vm-node-id>1</vm-node-id></vm-node-id>"
                                         "</attributes></entity>"));
    // The expected Start lines in call order, depth first: a walker logs before its mapper, and a
    // list entry's mapper runs before the entry's children. The whole sequence is compared, so an
    // added, missing or reordered call shows up.
    const std::vector<std::string> starts = {
        kPfx + "lvla_inventory",
        kPfx + "lvla_inventory_entities",
        kPfx + "lvla_inventory_entities_entity",
        kPfx + "list_lvla_inventory_entities_entity",
        kPfx + "lvla_inventory_entity_name",
        kPfx + "leaf_lvla_inventory_entity_name",
        "zq_inv_to_oc_plat_name_conv",
        kPfx + "lvla_inventory_entity_attributes",
        kPfx + "lvla_inventory_attributes_vmnodeid",
        kPfx + "lvla_inventory_vmnodeid_vmnodeid",
        "__" + kPfx + "leaf_lvla_inventory_vmnodeid_vmnodeid",
        kPfx + "man_leaf_lvla_vmnodeid_vmnodeid",
    };
    EXPECT_EQ(loggers(run, "Start"), starts);
    std::vector<std::string> ends = loggers(run, "End");
    for (const std::string &walker : starts) {
        // The name conversion logs a Start but no End; the others in the list log both, once.
        size_t expected = walker == "zq_inv_to_oc_plat_name_conv" ? 0 : 1;
        EXPECT_EQ(count_of(ends, walker), expected) << walker;
    }
    // The containers in this reply are inventory, entities, attributes and the outer vm-node-id,
    // which makes four. The one for attributes goes through a recording mapper and counts only
    // because that mapper forwards to the default.
    EXPECT_EQ(count_of(ends, kPfx + "duck_map_container"), 4u);
    EXPECT_EQ(count_of(ends, kPfx + "duck_map_leaf"), 0u);
}

TEST(OperReply, OtherOperationCodesMapNothing)
{
    // One child of each sort below the root: a known container, an unknown element of the tree's
    // own namespace, and a foreign one. Under these codes the known container is treated like the
    // unknown one, giving two "Unsupported tag" lines, while the foreign child still goes to the
    // hook. The root itself is entered and left, and the result is 0.
    const std::string reply =
        inventory("<entity><name>A</name></entity>", "<spare/><f:other/>");
    for (uint32_t op : {0u, 1u, 3u, 8u, 15u}) {
        SCOPED_TRACE("op " + std::to_string(op));
        ocptest::Run run;
        ocptest::reply(run, kOper, reply, journaled(op));
        EXPECT_EQ(run.rc, 0u);
        expect_balanced(run);
        EXPECT_EQ(tesk_tree_node_count(run.output), 0u);
        EXPECT_EQ(run.count("TRC:Unsupported tag. Ignoring."), 2u) << "entities and spare";
        EXPECT_EQ(count_of(loggers(run, "Start"), "__" + kPfx + "lvla_inventory_parse_augments"), 1u);
        EXPECT_EQ(calls(run, "tesk_map_add_to_node_hierarchy").size(), 1u) << "only inventory";
    }
}

TEST(OperReply, UnrecognisedChildrenAreIgnoredOrHookedAndSiblingsWalked)
{
    ocptest::Run run;
    // Three odd children precede the name. spare is unknown and is logged as unsupported, f:extra
    // is foreign and goes to the hook, and f:attributes carries a known tag and is walked. The
    // name at the end proves that none of them stops the walk of later siblings.
    ocptest::reply(run, kOper,
                   inventory("<entity><spare>x</spare><f:extra/>"
                             "<f:attributes><vm-node-id><vm-node-id>1</vm-node-id></vm-node-id>"
                             "</f:attributes><name>A</name></entity>"),
                   journaled());
    EXPECT_EQ(run.rc, 0u);
    expect_balanced(run);
    EXPECT_EQ(run.count("TRC:Unsupported tag. Ignoring."), 1u);
    EXPECT_EQ(count_of(loggers(run, "Start"), "__" + kPfx + "lvla_inventory_entities_entity_parse_augments"),
              1u);
    // A recognised tag is walked whatever its namespace.
    EXPECT_EQ(calls(run, "tesk_map_add_to_node_hierarchy", {"tag=attributes"}).size(), 1u);
    EXPECT_EQ(count_of(loggers(run, "Start"), kPfx + "lvla_inventory_vmnodeid_vmnodeid"), 1u);
    EXPECT_EQ(name_adds(run, "/components/component/name"), std::vector<std::string>{"A"});
}

TEST(OperReply, ListMapperResultDropsThatEntityOrEndsTheWalk)
{
    // RC_SKIP drops A (not listed, not walked) and goes on with B; any other
    // code leaves A unwalked but listed, and ends the walk with that code.
    for (uint32_t code : {RC_SKIP, kFailure}) {
        SCOPED_TRACE(code);
        bool skip = code == RC_SKIP;
        ocptest::Run run;
        // The fault is tied to the key A, so the search for B is left alone and shows whether the
        // walk went on.
        tesk_fault_add("tesk_map_search_or_add_list", "A", 1, code);
        ocptest::reply(run, kOper,
                       inventory("<entity><name>A</name></entity><entity><name>B</name></entity>"),
                       journaled());
        EXPECT_EQ(run.rc, skip ? 0u : kFailure);
        expect_balanced(run);
        // One listing in both cases, but of different entries: after RC_SKIP it is B's, since A is
        // dropped before being listed; after the other code it is A's, as the walk ends before B.
        EXPECT_EQ(calls(run, "tesk_add_to_output_list_ctx", {"tag=entity"}).size(), 1u);
        EXPECT_EQ(calls(run, "tesk_map_search_or_add_list").size(), skip ? 2u : 1u);
        EXPECT_EQ(name_adds(run, "/components/component/name"),
                  skip ? std::vector<std::string>{"B"} : std::vector<std::string>{});
    }
}

// The OpenConfig adds of a run, in order, below "/components/component/",
// "[+]" marking a new list entry; the failed add itself is left out.
std::vector<std::string> oc_adds(const ocptest::Run &run)
{
    // The final slash means that the component entry's own path does not match and is kept in
    // full, while a leaf such as /components/component/state/serial-no with value S becomes
    // "state/serial-no=S".
    static const std::string kRoot = "/components/component/";
    std::vector<std::string> out;
    for (size_t i : calls(run, "tesk_map_datatree_add_path_flagged")) {
        const std::string &line = run.journal[i];
        if (line.find(" (injected)") != std::string::npos)
            continue;
        size_t p = line.find(" path=") + 6;
        std::string path = line.substr(p, line.find(' ', p) - p);
        if (path.compare(0, kRoot.size(), kRoot) == 0)
            path = path.substr(kRoot.size());
        if (line.find(" new_list_instance=1") != std::string::npos)
            path += "[+]";
        // The value runs up to the source_op field and not to the next space, so a value
        // containing spaces stays whole.
        size_t v = line.find(" value=") + 7;
        out.push_back(path + "=" + line.substr(v, line.find(" source_op=", v) - v));
    }
    return out;
}

// An entry that reaches leaves in two bags and two subentities, the first with both of its name
// leaves and the second with just one. For "A" the subentity names are SA1, A1 and A2. The order
// of elements fixes the order of adds that entity_adds lists, so a change here needs the same
// change there.
std::string full_entity(const std::string &n)
{
    return "<entity><name>" + n + "</name><attributes><inv-basic-bag>"
           "<serial-number>S</serial-number><description>D</description></inv-basic-bag>"
           "<inv-asset-bag><manufacturer-assembly-number>P</manufacturer-assembly-number>"
           "</inv-asset-bag></attributes><subentities>"
           "<subentity><subentity-name>S" + n + "1</subentity-name><name>" + n + "1</name>"
           "</subentity><subentity><name>" + n + "2</name></subentity></subentities></entity>";
}

// What a fully walked entity adds, up to (not with) its nth add.
std::vector<std::string> entity_adds(const std::string &n, size_t upto = 10)
{
    // Ten adds, in walk order. A single subentity-name element gives two of them, config/name and
    // then state/name. With upto 6 the list for A ends at config/name=SA1, which is what remains
    // when the following add, state/name, is the one that fails.
    std::vector<std::string> all = {"name=" + n,
                                    "state/serial-no=S",
                                    "state/description=D",
                                    "state/part-no=P",
                                    "subcomponents/subcomponent[+]=(sel)",
                                    "subcomponents/subcomponent/config/name=S" + n + "1",
                                    "subcomponents/subcomponent/state/name=S" + n + "1",
                                    "subcomponents/subcomponent/name=" + n + "1",
                                    "subcomponents/subcomponent[+]=(sel)",
                                    "subcomponents/subcomponent/name=" + n + "2"};
    // Without the minimum, an upto above ten would make resize pad the list with empty strings.
    all.resize(std::min(upto, all.size()));
    return all;
}

// Takes the left list by value, so appending changes a copy and the operands stay as they were. It
// lets the cases below spell a whole run as a sum of partial entries.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One failure injected somewhere below the first entry, with the adds expected from the whole run,
// both entries included. For RC_SKIP the result differs from the injected code, being 0; any other
// code comes back unchanged.
struct BelowCase {
    const char *what;
    const char *fails;            // OpenConfig path whose first add fails, or the
                                  // container mapper answering instead ("cont:")
    uint32_t rc;                  // what it answers
    uint32_t result;              // what the entry returns
    std::vector<std::string> adds;
};

// GoogleTest finds this by argument type and prints the case's name in its messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const BelowCase &c, std::ostream *os)
{
    *os << c.what;
}

class FailureBelowAnEntry : public ::testing::TestWithParam<BelowCase> {};

TEST_P(FailureBelowAnEntry, EndsThatEntryOrTheWalk)
{
    const BelowCase &c = GetParam();
    ocptest::Run run;
    std::string fails = c.fails;
    // The prefix is five characters long, so the rest is the mapper id exactly as the macro
    // records it. Failures of adds need no such switch, because the framework's own fault
    // injection covers them.
    if (fails.compare(0, 5, "cont:") == 0) {
        g_cont_fails = fails.substr(5);
        g_cont_result = c.rc;
    } else {
        tesk_fault_add("tesk_map_datatree_add_path_flagged", c.fails, 1, c.rc);
    }
    // Two full entries, so that the adds of B tell a skip from an ended walk.
    ocptest::reply(run, kOper, inventory(full_entity("A") + full_entity("B")), journaled());
    // The mapper clears this itself once it has answered. Clearing again covers a run that ended
    // before reaching the mapper, which would otherwise pass the failure on to a later test.
    g_cont_fails.clear();
    EXPECT_EQ(run.rc, c.result);
    expect_balanced(run);
    // With RC_SKIP on the first subentity's state/name, A keeps its first six adds, the second
    // subentity adds its entry and name, and B adds all ten: 6 + 2 + 10 = 18. With kFailure at the
    // same place the run stops at A's six.
    EXPECT_EQ(oc_adds(run), c.adds);
}

// RC_SKIP below an entry ends that entry's walk (its own or a subentity's),
// through every container in between, and from a list mapper drops that
// entry; any other code ends the whole walk.
INSTANTIATE_TEST_SUITE_P(
    Codes, FailureBelowAnEntry,
    ::testing::Values(
        BelowCase{"skip_at_the_key", "/components/component/name", RC_SKIP, 0, entity_adds("B")},
        BelowCase{"skip_in_a_bag", "/components/component/state/serial-no", RC_SKIP, 0,
                  entity_adds("A", 1) + entity_adds("B")},
        BelowCase{"skip_from_a_container_mapper", "cont:inventory_entity_attributes", RC_SKIP, 0,
                  entity_adds("A", 1) + entity_adds("B")},
        BelowCase{"skip_in_a_subentity", "subcomponent/state/name", RC_SKIP, 0,
                  entity_adds("A", 6) + std::vector<std::string>{
                                            "subcomponents/subcomponent[+]=(sel)",
                                            "subcomponents/subcomponent/name=A2"} +
                      entity_adds("B")},
        BelowCase{"skip_from_the_subentity_list_mapper", "subcomponents/subcomponent", RC_SKIP, 0,
                  entity_adds("A", 4) + std::vector<std::string>{
                                            "subcomponents/subcomponent[+]=(sel)",
                                            "subcomponents/subcomponent/name=A2"} +
                      entity_adds("B")},
        BelowCase{"other_from_the_subentity_list_mapper", "subcomponents/subcomponent", kFailure,
                  kFailure, entity_adds("A", 4)},
        BelowCase{"other_at_the_key", "/components/component/name", kFailure, kFailure, {}},
        BelowCase{"other_in_a_bag", "/components/component/state/serial-no", kFailure, kFailure,
                  entity_adds("A", 1)},
        BelowCase{"other_from_a_container_mapper", "cont:inventory_entity_attributes", kFailure,
                  kFailure, entity_adds("A", 1)},
        BelowCase{"other_in_a_subentity", "subcomponent/state/name", kFailure, kFailure,
                  entity_adds("A", 6)}),
    [](const auto &info) { return std::string(info.param.what); });

// What differs between the two trees when the same test runs on both. Tests rewrite the reply by
// searching for its literal text, so it must hold one entity, spelled
// "<entity><name>A</name></entity>".
struct TreeCase {
    const char *what;
    ocptest::Entry entry;
    std::string reply;
    // The input tree's path of the entries, used to aim a fault at the update of the current list
    // node. It is not a path in the OpenConfig output.
    std::string list_path;
};

void PrintTo(const TreeCase &c, std::ostream *os)
{
    *os << c.what;
}

class EitherTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(EitherTree, FailingCurrentListNodeEndsTheWalkWithItsResult)
{
    const TreeCase &c = GetParam();
    ocptest::Run run;
    // The update of the current list node comes before the list mapper, so failing it leaves no
    // node lookup and no add. The entry is listed even so, and must be taken off again, which is
    // why one listing and one removal are still expected.
    tesk_fault_add("tesk_map_update_current_list_node", c.list_path.c_str(), 1, kFailure);
    ocptest::reply(run, c.entry, c.reply, journaled());
    EXPECT_EQ(run.rc, kFailure);
    expect_balanced(run);
    EXPECT_EQ(calls(run, "tesk_map_update_current_list_node").size(), 1u) << "no further entry";
    EXPECT_TRUE(calls(run, "tesk_map_get_node_info").empty()) << "list mapper skipped";
    EXPECT_TRUE(calls(run, "tesk_map_datatree_add_path_flagged").empty());
    EXPECT_EQ(calls(run, "tesk_add_to_output_list_ctx").size(), 1u);
    EXPECT_EQ(calls(run, "tesk_remove_from_output_list_ctx").size(), 1u);
}

TEST_P(EitherTree, EntryWithoutChildrenIsStillWalked)
{
    const TreeCase &c = GetParam();
    ocptest::Run run;
    std::string empty_entity = c.reply;
    // Replaces everything from the opening tag through the closing tag, which is nine characters
    // long, by an empty element.
    size_t at = empty_entity.find("<entity>");
    empty_entity.replace(at, empty_entity.find("</entity>") + 9 - at, "<entity/>");
    ocptest::reply(run, c.entry, empty_entity, journaled());
    expect_balanced(run);
    // A missing key is reported but does not stop the entry: it is still entered as a list node,
    // made current, listed and taken off.
    EXPECT_EQ(run.count("ERR:No keys specified with a list node."), 1u);
    EXPECT_EQ(calls(run, "tesk_map_add_to_node_hierarchy", {"tag=entity", "kind=2"}).size(), 1u);
    EXPECT_EQ(calls(run, "tesk_map_update_current_list_node").size(), 1u);
    EXPECT_EQ(calls(run, "tesk_add_to_output_list_ctx").size(), 1u);
    EXPECT_EQ(calls(run, "tesk_remove_from_output_list_ctx").size(), 1u);
    if (c.entry == kOper) // keyed by the name it could not look up
        EXPECT_EQ(calls(run, "tesk_map_search_or_add_list", {"key=(null)"}).size(), 1u);
    else // a nameless entry
        EXPECT_EQ(calls(run, "tesk_map_datatree_add_path_flagged", {"path=/components/component "})
                      .size(),
                  1u);
}

TEST_P(EitherTree, MissingArgumentsAreRefused)
{
    const TreeCase &c = GetParam();
    // A lambda can become a plain function pointer only if it captures nothing, so the entry point
    // is handed to it through a static. It is assigned on every run because the static keeps the
    // previous parameter's value. The unary plus does the conversion, giving both arms of the
    // conditional below the same type.
    static ocptest::Entry entry;
    entry = c.entry;
    for (bool node_missing : {true, false}) {
        ocptest::Run run;
        auto call = node_missing
                        ? +[](tesk_map_ctx_t *ctx, tesk_node_t *, tesk_node_t *out) {
                              return entry(ctx, nullptr, out);
                          }
                        : +[](tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *) {
                              return entry(ctx, node, nullptr);
                          };
        ocptest::reply(run, call, c.reply, journaled());
        EXPECT_EQ(run.rc, RC_INVALID_ARGS);
        // The whole message list is compared: the refusal comes right after the Start line, with
        // no End and before the hierarchy is touched. Unlike the subtree errors tested further
        // down, it also records one error path.
        EXPECT_EQ(run.messages(), (std::vector<std::string>{"TRC:Start",
                                                             "ERR:Invalid arguments passed!"}));
        EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), 1u);
        EXPECT_TRUE(calls(run, "tesk_map_add_to_node_hierarchy").empty());
    }
}

TEST_P(EitherTree, MissingContextIsABrokenContract)
{
    const TreeCase &c = GetParam();
    // Both nodes are present, though zeroed, so that the context is the one argument missing.
    // Unlike a missing node, this does not return a code: the process aborts, and the death test
    // runs the call in a child process to observe it.
    tesk_node_t node{};
    tesk_node_t out{};
    EXPECT_DEATH(c.entry(nullptr, &node, &out), "assertion failed");
}

TEST_P(EitherTree, ChildCountWithoutChildrenIsASubtreeError)
{
    const TreeCase &c = GetParam();
    static ocptest::Entry entry;
    entry = c.entry;
    // The root's first child, and the first entry below it, each lose their array.
    for (int depth : {0, 1}) {
        static int cut_depth;
        cut_depth = depth;
        ocptest::Run run;
        auto call = +[](tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out) {
            // Picks the node to damage. In the operational tree depth 0 is the entities container
            // and depth 1 the entity inside it. In the configuration tree the first child is
            // already the entity, so depth 0 moves back up to the root and depth 1 stays on the
            // entity.
            tesk_node_t *n = &node->children[0];
            if (cut_depth == 1 && std::string(n->tag) == "entities")
                n = &n->children[0];
            else if (cut_depth == 0 && std::string(n->tag) == "entity")
                n = node;
            // Only the array is dropped; the child count keeps its value, and that disagreement is
            // the error. A container marked as having no valid children is judged differently, see
            // ContainerMapperIsHandedTheChildCountInUse.
            n->children = nullptr;
            return entry(ctx, node, out);
        };
        ocptest::reply(run, call, c.reply, journaled());
        EXPECT_EQ(run.rc, RC_SUBTREE_ERROR);
        expect_balanced(run);
        EXPECT_EQ(run.count("ERR:Failed to get subtrees!"), 1u);
        EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), 0u);
        // Even when the entry itself is the damaged node, no component is begun: its children are
        // checked before the list mapper adds anything.
        EXPECT_TRUE(calls(run, "tesk_map_datatree_add_path_flagged").empty());
    }
}

TEST_P(EitherTree, ChildWithoutTagEndsTheWalkAfterWhatCameBefore)
{
    const TreeCase &c = GetParam();
    static ocptest::Entry entry;
    entry = c.entry;
    ocptest::Run run;
    std::string two = c.reply;
    // The end is taken from the original text, and the first entity is copied in right behind
    // itself. The list then has two equal entries, of which the second loses its tag below.
    size_t end = two.find("</entity>") + 9;
    size_t start = two.find("<entity>");
    two.insert(end, two.substr(start, end - start));
    auto call = +[](tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out) {
        // The entries' parent is the entities container in the operational tree and the root in
        // the configuration tree.
        tesk_node_t *list = std::string(node->children[0].tag) == "entities" ? &node->children[0]
                                                                              : node;
        list->children[1].tag = nullptr;
        return entry(ctx, node, out);
    };
    ocptest::reply(run, call, two, journaled());
    EXPECT_EQ(run.rc, RC_SUBTREE_ERROR);
    expect_balanced(run);
    EXPECT_EQ(run.count("ERR:Tag name is not available!"), 1u);
    // The first entry was complete before the bad sibling was met, and its output stays: the walk
    // does not undo earlier work when it fails.
    EXPECT_EQ(name_adds(run, "/components/component/name"), std::vector<std::string>{"A"});
}

TEST_P(EitherTree, NameWithoutValueAddsANamelessLeaf)
{
    const TreeCase &c = GetParam();
    ocptest::Run run;
    std::string reply = c.reply;
    // "<name>A</name>" is 14 characters long. The leaf stays in the reply and loses just its
    // value, so its mapper still runs.
    reply.replace(reply.find("<name>A</name>"), 14, "<name/>");
    ocptest::reply(run, c.entry, reply, journaled());
    EXPECT_EQ(run.rc, 0u);
    // The trees word the same failure differently: the configuration mapper puts its own name in
    // the message, the operational one for entity names does not. Neither treats it as an error of
    // the walk, so the result is 0 and the leaf is added with no value, which the journal writes
    // as "(sel)".
    std::string message = c.entry == kOper
                              ? "ERR:zq_inv_to_oc_plat_name_conv returned NULL"
                              : "ERR:" + kCfgPfx +
                                    "leaf_lvla_inventoryconfigurations_entity_name: "
                                    "zq_inv_to_oc_plat_name_conv returned NULL";
    EXPECT_EQ(run.count(message), 1u);
    EXPECT_EQ(name_adds(run, "/components/component/name"), std::vector<std::string>{"(sel)"});
}

// The reply with a second entry, named B, after the first.
std::string with_second_entry(const std::string &reply)
{
    size_t start = reply.find("<entity>");
    size_t end = reply.find("</entity>") + 9;
    std::string second = reply.substr(start, end - start);
    // The copy must contain the name A spelled exactly so; if it did not, find would return npos
    // and replace would throw.
    second.replace(second.find("<name>A</name>"), 14, "<name>B</name>");
    return std::string(reply).insert(end, second);
}

TEST_P(EitherTree, SkipFromCurrentListNodeDropsOnlyThatEntry)
{
    const TreeCase &c = GetParam();
    ocptest::Run run;
    tesk_fault_add("tesk_map_update_current_list_node", c.list_path.c_str(), 1, RC_SKIP);
    ocptest::reply(run, c.entry, with_second_entry(c.reply), journaled());
    EXPECT_EQ(run.rc, 0u);
    expect_balanced(run);
    EXPECT_EQ(name_adds(run, "/components/component/name"), std::vector<std::string>{"B"});
    // Compare ListMapperResultDropsThatEntryOrEndsTheWalk, where RC_SKIP from the list mapper
    // leaves A off the list. Here the code comes from the earlier step, and A is listed and taken
    // off without being walked.
    EXPECT_EQ(calls(run, "tesk_add_to_output_list_ctx").size(), 2u) << "A is listed all the same";
    EXPECT_EQ(calls(run, "tesk_remove_from_output_list_ctx").size(), 2u);
}

TEST_P(EitherTree, OnlyWhatTheOutputListTookIsTakenOff)
{
    const TreeCase &c = GetParam();
    // A refused add, and one that the 8-bit count shows no rise for (255 to 0):
    // that entry is not counted as listed, so it is not taken off.
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "count wraps");
        static ocptest::Entry entry;
        entry = c.entry;
        ocptest::Run run;
        if (refused)
            tesk_fault_add("tesk_add_to_output_list_ctx", nullptr, 1, kFailure);
        // Starting from 255, the add for A takes the 8-bit count to 0, which looks like no rise
        // although the add succeeded. The add for B takes it from 0 to 1 and is recognised.
        auto call = refused ? entry : +[](tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out) {
            ctx->request->output_list_count = 255;
            return entry(ctx, node, out);
        };
        ocptest::reply(run, call, with_second_entry(c.reply), journaled());
        // Neither event is an error for the walk: both entries are still named, and what changes
        // is the clean-up alone.
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(name_adds(run, "/components/component/name"),
                  (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(calls(run, "tesk_add_to_output_list_ctx").size(), 2u);
        std::vector<size_t> off = calls(run, "tesk_remove_from_output_list_ctx");
        ASSERT_EQ(off.size(), 1u) << "only B";
        // The single removal comes after the second add, so it belongs to B.
        EXPECT_GT(off[0], calls(run, "tesk_add_to_output_list_ctx")[1]);
        // When the count wraps, A really was added and is left on the list, so one item remains.
        // When the add was refused there is nothing to leave. This is why the general balance
        // check is not used here.
        EXPECT_EQ(tesk_ctx_output_list_size(&run.ctx), refused ? 0u : 1u);
    }
}

TEST_P(EitherTree, RootTagIsNotTested)
{
    const TreeCase &c = GetParam();
    ocptest::Run run;
    std::string reply = c.reply;
    std::string root = c.entry == kOper ? "inventory" : "inventory-configurations";
    // Only the tag name is replaced, and the search includes the space after it so that the root's
    // opening tag with its attributes is what matches. The closing tag is sought from the end, and
    // its length is the name plus three for the slash and brackets.
    reply.replace(reply.find("<" + root + " "), root.size() + 1, "<stock");
    reply.replace(reply.rfind("</" + root + ">"), root.size() + 3, "</stock>");
    ocptest::reply(run, c.entry, reply, journaled());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(name_adds(run, "/components/component/name"), std::vector<std::string>{"A"});
}

TEST_P(EitherTree, ContainersAndListEntriesEnterTheHierarchyByKind)
{
    const TreeCase &c = GetParam();
    ocptest::Run run;
    std::string reply = c.reply;
    if (c.entry == kOper)
        reply.replace(reply.find("</entity>"), 9,
                      "<attributes><inv-basic-bag><serial-number>S</serial-number></inv-basic-bag>"
                      "<threshold><minor-hi><thresh-bag><threshold-value>1</threshold-value>"
                      "</thresh-bag></minor-hi></threshold>"
                      "<node-id h:children-valid=\"false\"><node-id>5</node-id></node-id>"
                      "</attributes><subentities><subentity><name>S</name></subentity>"
                      "</subentities></entity>");
    ocptest::reply(run, c.entry, reply, journaled());
    EXPECT_EQ(run.rc, 0u);
    std::vector<std::string> entered;
    for (size_t i : calls(run, "tesk_map_add_to_node_hierarchy"))
        entered.push_back(ocptest::journal_field(run.journal[i], "tag") + " " +
                          ocptest::journal_field(run.journal[i], "kind"));
    // Kind 1 is a container and kind 2 a list entry, in the order the walk meets them. Leaves such
    // as name and serial-number do not appear, because they are not entered. Two nodes called
    // node-id are in the reply, and just the outer, a container, is listed.
    std::vector<std::string> expected =
        c.entry == kOper
            ? std::vector<std::string>{"inventory 1",  "entities 1",   "entity 2",
                                       "attributes 1", "inv-basic-bag 1", "threshold 1",
                                       "minor-hi 1",   "thresh-bag 1", "node-id 1",
                                       "subentities 1", "subentity 2"}
            : std::vector<std::string>{"inventory-configurations 1", "entity 2"};
    EXPECT_EQ(entered, expected);
}

// The name generator turns each case's label into part of the test name, where GoogleTest accepts
// letters, digits and underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Trees, EitherTree,
    ::testing::Values(TreeCase{"oper", kOper, inventory("<entity><name>A</name></entity>"),
                               "/inventory/entities/entity"},
                      TreeCase{"cfg", kCfg, configurations("<entity><name>A</name></entity>"),
                               "/inventory-configurations/entity"}),
    [](const auto &info) { return std::string(info.param.what); });

TEST(OperReply, SubentityNameWithoutValueIsReportedUnderTheMappersName)
{
    ocptest::Run run;
    ocptest::reply(run, kOper,
                   inventory("<entity><name>A</name><subentities><subentity><name/></subentity>"
                             "</subentities></entity>"),
                   journaled());
    EXPECT_EQ(run.rc, 0u);
    // Within the operational tree the subentity mapper names itself in this message, while the
    // entity name's mapper does not, as NameWithoutValueAddsANamelessLeaf shows. As there, the
    // leaf is added without a value and the walk succeeds.
    EXPECT_EQ(run.count("ERR:" + kPfx +
                        "leaf_lvla_inventory_subentity_name: zq_inv_to_oc_plat_name_conv "
                        "returned NULL"),
              1u);
    EXPECT_EQ(name_adds(run, "/components/component/subcomponents/subcomponent/name"),
              std::vector<std::string>{"(sel)"});
}

TEST(OperReply, EntityNameLookupFailureIsLoggedAndTheKeyPassedAbsent)
{
    ocptest::Run run;
    // With no text to match, the fault takes the first node lookup of the run, which is the list
    // mapper's search for the key. The mapper logs the code and still goes on to add the list
    // entry, with an absent key.
    tesk_fault_add("tesk_map_get_node_info", nullptr, 1, kFailure);
    ocptest::reply(run, kOper, inventory("<entity><name>A</name></entity>"), journaled());
    EXPECT_EQ(run.count("ERR:Error in tesk_map_get_node_info - " + std::to_string(kFailure)), 1u);
    EXPECT_EQ(calls(run, "tesk_map_search_or_add_list", {"key=(null)"}).size(), 1u);
}

TEST(OperReply, XpathErrorNodesAreFlaggedOnlyWhereTested)
{
    struct Case {
        const char *entity;
        bool flagged;
    };
    // The mark is tested leaf by leaf. The vm-node-id leaf is reported and the entity's name is
    // not. In the third case both leaves of the subentity carry the mark, yet one trace line is
    // expected, so just one of the two is tested. The mark does not make the walk fail.
    const Case cases[] = {
        {"<name>A</name><attributes><vm-node-id><vm-node-id h:xpath-error=\"true\">1"
         "</vm-node-id></vm-node-id></attributes>",
         true},
        {"<name h:xpath-error=\"true\">A</name>", false},
        {"<name>A</name><subentities><subentity><name h:xpath-error=\"true\">S</name>"
         "<subentity-name h:xpath-error=\"true\">S</subentity-name></subentity></subentities>",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entity);
        ocptest::Run run;
        ocptest::reply(run, kOper, inventory(std::string("<entity>") + c.entity + "</entity>"));
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(run.count("TRC:got xpath error node "), c.flagged ? 1u : 0u);
        EXPECT_EQ((run.req.request_flags & REQ_XPATH_ERROR) != 0, c.flagged);
        // This run uses default options, so the zero says nothing about what was mapped; it pins
        // down that name_adds needs the journal.
        EXPECT_EQ(name_adds(run, "/components/component/name").size(), 0u) << "journal off";
    }
}

TEST(CfgReply, EntitiesStartComponentsOnEveryOperationCode)
{
    const std::string reply = configurations(
        "<entity><name>A</name><name-zq>A</name-zq></entity><entity><name>B</name></entity>");
    // Unlike the operational tree, which maps nothing for codes 0, 1 and 3, this one maps the same
    // output for all four codes tried here.
    for (uint32_t op : {0u, 10u, 1u, 3u}) {
        SCOPED_TRACE("op " + std::to_string(op));
        ocptest::Run run;
        ocptest::reply(run, kCfg, reply, journaled(op));
        EXPECT_EQ(run.rc, 0u);
        expect_balanced(run);
        EXPECT_EQ(calls(run, "tesk_map_datatree_add_path_flagged",
                        {"path=/components/component ", "value=(sel)", "new_list_instance=1"})
                      .size(),
                  2u);
        // Both name and name-zq write the component's name, so the first entity gives A twice and
        // the second gives B once.
        EXPECT_EQ(name_adds(run, "/components/component/name"),
                  (std::vector<std::string>{"A", "A", "B"}));
        std::string xml = run.xml();
        EXPECT_NE(xml.find("<name>A</name>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<name>B</name>"), std::string::npos) << xml;
    }
}

TEST(CfgReply, BothKeysNameTheEntryInTheirOrder)
{
    // Two different values show which leaf wrote which add. Both go to the same path in document
    // order, with neither leaf taking precedence.
    for (bool zq_first : {false, true}) {
        ocptest::Run run;
        ocptest::reply(run, kCfg,
                       configurations(zq_first ? "<entity><name-zq>B</name-zq><name>A</name></entity>"
                                               : "<entity><name>A</name><name-zq>B</name-zq></entity>"),
                       journaled());
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(name_adds(run, "/components/component/name"),
                  zq_first ? (std::vector<std::string>{"B", "A"})
                           : (std::vector<std::string>{"A", "B"}));
    }
}

TEST(CfgReply, ConfigLeafTestHoldsEntriesAndNamesBack)
{
    struct Case {
        uint32_t mode, options;
        bool held_back;
    };
    // Holding back takes both mode 2 and a nonzero options word: bit 0 and bit 28 each suffice in
    // mode 2, mode 2 with no options holds nothing back, and bit 0 has no such effect in mode 1.
    for (const Case &c : {Case{2, 1, true}, Case{2, 1u << 28, true}, Case{2, 0, false},
                          Case{1, 1, false}, Case{0, 0, false}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " options " + std::to_string(c.options));
        ocptest::Run run;
        Options opt = journaled(OP_READ_CONFIG);
        opt.config_leaf_mode = c.mode;
        opt.config_leaf_options = c.options;
        ocptest::reply(run, kCfg,
                       configurations("<entity><name>A</name><name-zq>A</name-zq></entity>"
                                      "<entity><name>B</name></entity>"),
                       opt);
        EXPECT_EQ(run.rc, 0u);
        expect_balanced(run);
        // The five are two component entries plus three names, A, A and B. When held back, the
        // adds alone are missing: both entities are still entered and listed, as the next checks
        // show.
        EXPECT_EQ(calls(run, "tesk_map_datatree_add_path_flagged").size(), c.held_back ? 0u : 5u);
        EXPECT_EQ(calls(run, "tesk_add_to_output_list_ctx").size(), 2u);
        EXPECT_EQ(calls(run, "tesk_map_add_to_node_hierarchy", {"tag=entity"}).size(), 2u);
    }
}

TEST(CfgReply, DeletedEntityHandsItsEditOperationToTheComponentEntry)
{
    ocptest::Run run;
    ocptest::reply(run, kCfg,
                   configurations("<entity nc:operation=\"delete\"><name>A</name></entity>"
                                  "<entity><name>B</name></entity>"),
                   journaled(OP_KEYED_EDIT_1));
    EXPECT_EQ(run.rc, 0u);
    std::vector<size_t> entries = calls(run, "tesk_map_datatree_add_path_flagged",
                                        {"path=/components/component "});
    ASSERT_EQ(entries.size(), 2u);
    // The delete on the entity arrives as 3 on the add that begins its component. The second
    // entity has no operation, shown as "-", so nothing carries over from the first. The name adds
    // have none in either entry.
    EXPECT_NE(run.journal[entries[0]].find("source_op=3"), std::string::npos);
    EXPECT_NE(run.journal[entries[1]].find("source_op=-"), std::string::npos);
    EXPECT_EQ(calls(run, "tesk_map_datatree_add_path_flagged",
                    {"path=/components/component/name ", "source_op=-"})
                  .size(),
              2u);
}

TEST(CfgReply, UnrecognisedChildrenAndXpathErrorNodes)
{
    ocptest::Run run;
    ocptest::reply(run, kCfg,
                   configurations("<entity><spare/><f:extra/><name h:xpath-error=\"true\">A</name>"
                                  "</entity><f:other/><spare/>"),
                   journaled());
    EXPECT_EQ(run.rc, 0u);
    expect_balanced(run);
    // One spare inside the entity and one below the root make two. The foreign children, again one
    // at each level, go to two different hooks, one per level, and are checked by name below.
    EXPECT_EQ(run.count("TRC:Unsupported tag. Ignoring."), 2u);
    std::vector<std::string> starts = loggers(run, "Start");
    EXPECT_EQ(count_of(starts, "__" + kCfgPfx + "lvla_inventoryconfigurations_entity_parse_augments"), 1u);
    EXPECT_EQ(count_of(starts, "__" + kCfgPfx + "lvla_inventoryconfigurations_parse_augments"), 1u);
    // The name carries the error mark, but this mapper does not test it: there is no trace and no
    // request flag, and A is mapped as usual.
    EXPECT_EQ(run.count("TRC:got xpath error node "), 0u);
    EXPECT_EQ(run.req.request_flags & REQ_XPATH_ERROR, 0u);
    EXPECT_EQ(name_adds(run, "/components/component/name"), std::vector<std::string>{"A"});
}

TEST(OperReply, ContainerMapperIsHandedTheChildCountInUse)
{
    struct Case {
        const char *what;
        std::string node_id; // the node-id container
        bool cut_array;      // children-valid clear and no child array either
        uint32_t count;
    };
    // The first case counts the unknown spare too, giving 2: the mapper gets the number of
    // children present, not of those recognised. With children marked not valid the count handed
    // over is 0 although a node-id leaf is there. In the last case the array is gone as well, and
    // that is no subtree error, because invalid children are not looked for.
    const Case cases[] = {
        {"valid", "<node-id><node-id>5</node-id><spare/></node-id>", false, 2},
        {"not valid", "<node-id h:children-valid=\"false\"><node-id>5</node-id></node-id>", false,
         0},
        {"not valid, no array", "<node-id h:children-valid=\"false\"><node-id>5</node-id></node-id>",
         true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_cont_calls.clear();
        ocptest::Run run;
        // Static for the same reason as the entry points above: the lambda must capture nothing to
        // be usable as a function pointer.
        static bool cut;
        cut = c.cut_array;
        auto entry = +[](tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out) {
            if (cut)
                ocptest::find(node, "entities/entity/attributes/node-id")->children = nullptr;
            return kOper(ctx, node, out);
        };
        ocptest::reply(run, entry,
                       inventory("<entity><name>A</name><attributes>" + c.node_id +
                                 "<spare/></attributes></entity>"),
                       journaled());
        EXPECT_EQ(run.rc, 0u);
        expect_balanced(run);
        EXPECT_EQ(run.count("ERR:Failed to get subtrees!"), 0u);
        // Two calls, as the walks of inventory and entities reach mappers that do not record. The
        // outer container comes first, and its own count of 2 is node-id plus spare, unaffected by
        // the state of node-id's children.
        ASSERT_EQ(g_cont_calls.size(), 2u);
        EXPECT_EQ(g_cont_calls[0].mapper, "inventory_entity_attributes");
        EXPECT_EQ(g_cont_calls[0].count, 2u);
        EXPECT_EQ(g_cont_calls[1].mapper, "inventory_attributes_nodeid");
        EXPECT_EQ(g_cont_calls[1].count, c.count);
        // The container is entered and left; children that are not valid are not walked.
        EXPECT_EQ(calls(run, "tesk_map_add_to_node_hierarchy", {"tag=node-id"}).size(), 1u);
        EXPECT_EQ(calls(run, "tesk_map_remove_from_node_hierarchy", {"tag=node-id"}).size(), 1u);
        EXPECT_EQ(count_of(loggers(run, "Start"), kPfx + "lvla_inventory_nodeid_nodeid"),
                  c.count ? 1u : 0u);
    }
}

TEST(CfgReply, RootWithoutValidChildrenIsEnteredAndMapsNothing)
{
    g_cont_calls.clear();
    ocptest::Run run;
    std::string reply = configurations("<entity><name>A</name></entity>");
    // The first closing bracket in the text ends the root's opening tag, so the attribute lands on
    // the root. Its h prefix is declared in that same tag.
    reply.replace(reply.find(">"), 1, " h:children-valid=\"false\">");
    ocptest::reply(run, kCfg, reply, journaled());
    EXPECT_EQ(run.rc, 0u);
    expect_balanced(run);
    ASSERT_EQ(g_cont_calls.size(), 1u);
    // The container mapper runs even with nothing to walk, and is told 0 although an entity is in
    // the reply. The entity is then not entered, leaving the root as the one node in the
    // hierarchy.
    EXPECT_EQ(g_cont_calls[0].count, 0u);
    EXPECT_EQ(calls(run, "tesk_map_add_to_node_hierarchy").size(), 1u);
    EXPECT_TRUE(calls(run, "tesk_map_datatree_add_path_flagged").empty());
}

TEST(OperReply, DeletedSubentityHandsItsEditOperationToTheSubcomponent)
{
    ocptest::Run run;
    // Written out by hand because inventory() does not declare the nc prefix that the operation
    // attributes need.
    ocptest::reply(run, kOper,
                   "<inventory xmlns=\"" + kOperNs +
                       "\" xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\"><entities>"
                       "<entity><name>A</name><subentities>"
                       "<subentity nc:operation=\"delete\"><name>S1</name></subentity>"
                       "<subentity nc:operation=\"remove\"><name>S2</name></subentity>"
                       "<subentity><name>S3</name></subentity>"
                       "</subentities></entity></entities></inventory>",
                   journaled());
    EXPECT_EQ(run.rc, 0u);
    std::vector<std::string> sources;
    for (size_t i : calls(run, "tesk_map_datatree_add_path_flagged",
                          {"path=/components/component/subcomponents/subcomponent "}))
        sources.push_back(ocptest::journal_field(run.journal[i], "source_op"));
    // Delete arrives as 3, remove as 4, and a subentity without an operation as "-". The two kinds
    // of removal thus stay distinct in the output, and an operation does not spill over to the
    // next subentity.
    EXPECT_EQ(sources, (std::vector<std::string>{"3", "4", "-"}));
    // The names carry none.
    EXPECT_EQ(calls(run, "tesk_map_datatree_add_path_flagged",
                    {"path=/components/component/subcomponents/subcomponent/name ", "source_op=-"})
                  .size(),
              3u);
}

} // namespace
