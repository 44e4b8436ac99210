// The request walk of an OpenConfig `components` request: containers and lists
// entered and left, walk-alls, replace passes, deletes, key checks, refusals,
// leaf marks, and the component and subcomponent list and key mappers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support.h"
#include "tesk/tesk_stub.h"

// The walk's own tables: every container mapper is a default for good, so this
// suite stands in a recording one for each of them.
#include "../manageability/yang/framework/mapping/ocplatform/src/ocp_request_walk.h"

namespace {

using Names = std::vector<std::string>;
using ocptest::find;
using ocptest::Options;
using Req = ocptest::Run;

constexpr const char *kPrefix = "ymap_ox_oc_plat_openconfigplatform_";
constexpr const char *kAdd = "tesk_map_datatree_add_path_flagged";
constexpr uint32_t kFault = 0xaaf2e900u;

// What a container mapper saw when its walker called it.
struct Seen {
    std::string mapper; // after kPrefix and "cont_lvla_"
    std::string tag;    // the node handed over
    uint32_t count, edit_op, walk_all, request_flags, filter_flags, list_delete_mode;
};
std::vector<Seen> g_seen;
std::map<std::string, uint32_t> g_cont_result; // mapper -> result instead of the default's

void record(const char *what, const tesk_map_ctx_t *ctx, const tesk_node_t *node, uint32_t count)
{
    const tesk_request_t *r = ctx->request;
    g_seen.push_back({what, node && node->tag ? node->tag : "", count, node ? node->edit_op : 0,
                      r->walk_all, r->request_flags, r->filter_flags, r->list_delete_mode});
}

} // namespace

#define RECORDING_CONT_(p)                                                                         \
    extern "C" uint32_t OCP_OX(cont_lvla_##p)(tesk_map_ctx_t *ctx, tesk_node_t *node,              \
                                              uint32_t count, tesk_node_t *out)                    \
    {                                                                                              \
        record(#p, ctx, node, count);                                                              \
        uint32_t rc = OCP_OX(duck_map_container)(ctx, node, count, out);                           \
        auto forced = g_cont_result.find(#p);                                                      \
        return forced == g_cont_result.end() ? rc : forced->second;                                \
    }
OCP_OX_CONTAINERS(RECORDING_CONT_)

// A few default hooks, recorded as "<path>_parse_augments", to show what a walker
// hands its hook after the configuration side of a delete.
#define RECORDING_HOOK_(p)                                                                         \
    extern "C" uint32_t OCP_OX(lvla_##p##_parse_augments)(tesk_map_ctx_t *ctx, tesk_node_t *node,  \
                                                          tesk_node_t *out)                        \
    {                                                                                              \
        record(#p "_parse_augments", ctx, node, 0);                                                \
        return OCP_OX_DEF(lvla_##p##_parse_augments)(ctx, node, out);                              \
    }
RECORDING_HOOK_(components)
RECORDING_HOOK_(components_component_subcomponents)
RECORDING_HOOK_(components_component_integratedcircuit)

// The property list mapper is a default for good too: this one can push the
// entries of the request list on the itree stack, as a list mapper may.
namespace {
bool g_push_instances = false;
Names g_callbacks;
uint32_t record_instance(tesk_map_ctx_t *, tesk_node_t *instance, tesk_node_t *, uint32_t)
{
    g_callbacks.push_back(instance->tag);
    return kFault; // ignored by the walker
}
} // namespace

extern "C" uint32_t OCP_OX(list_lvla_components_properties_property)(tesk_map_ctx_t *ctx,
                                                                     tesk_node_t *node,
                                                                     tesk_node_t *out)
{
    if (g_push_instances && node) {
        g_push_instances = false; // once, from the first of the two entries
        tesk_map_util_itree_stack_push(ctx, node, 2, record_instance);
    }
    return OCP_OX(duck_map_list)(ctx, node, out);
}

namespace {

std::string comps(const std::string &inner, const std::string &attrs = "")
{
    return R"(<components xmlns="http://openconfig.net/yang/platform" )"
           R"(xmlns:nc="urn:ietf:params:xml:ns:netconf:base:1.0" )"
           R"(xmlns:h="urn:ocplat-map:host" xmlns:aug="urn:example:augment")" +
           attrs + ">" + inner + "</components>";
}

// Runs the entry; every request must leave the framework's stacks as it found them.
void walk(Req &run, const std::string &xml, uint32_t op, bool journal = false)
{
    g_seen.clear();
    Options opt;
    opt.op = op;
    opt.journal = journal;
    ocptest::request(run, OCP_OX(lvla_components), xml, opt);
    EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
    EXPECT_EQ(tesk_ctx_hierarchy_faults(&run.ctx), 0u);
    EXPECT_EQ(tesk_ctx_itree_size(&run.ctx), 0u);
    EXPECT_EQ(run.req.walk_all, 0u);
    EXPECT_EQ(run.req.list_delete_mode, (uint32_t)LIST_DELETE_NONE);
    EXPECT_EQ(run.req.request_flags & (REQ_REMOVE_PASS | REQ_MERGE_PASS), 0u);
}

// Loads a request and sets its context up without walking it, for calls by hand.
void load(Req &run, const std::string &xml)
{
    ocptest::request(run, [](tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *) { return 0u; }, xml);
}

// Walkers, wrappers and hooks that logged "Start", in order, without the common
// prefix; a generated hook is named like the hand-written one that may replace it.
Names starts(const Req &run)
{
    Names out;
    for (const std::string &line : run.traces) {
        size_t at = line.find(": TRC: ");
        if (at == std::string::npos || line.compare(line.size() - 6, 6, ",Start") != 0)
            continue;
        std::string fn = line.substr(at + 7, line.find(':', at + 7) - at - 7);
        if (fn.rfind("__", 0) == 0)
            fn.erase(0, 2);
        if (fn.rfind(kPrefix, 0) != 0)
            continue;
        fn.erase(0, strlen(kPrefix));
        bool mapper = false;
        for (const char *m : {"leaf_", "cont_", "list_", "man_leaf_", "duck_map_"})
            mapper = mapper || fn.rfind(m, 0) == 0;
        if (!mapper)
            out.push_back(fn);
    }
    return out;
}

Names operator+(Names a, const Names &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string hook(const std::string &path) { return "lvla_" + path + "_parse_augments"; }

// What each walker calls when it requests its node whole.
Names config_whole()
{
    return {"lvla_components_component_config", "lvla_components_config_name",
            hook("components_component_config")};
}

Names state_whole()
{
    Names n = {"lvla_components_component_state"};
    for (const char *w :
         {"name", "type", "id", "description", "mfgname", "hardwareversion", "firmwareversion",
          "softwareversion", "serialno", "partno", "removable", "operstatus"})
        n.push_back(std::string("lvla_components_state_") + w);
    n.push_back("lvla_components_state_temperature");
    for (const char *w : {"instant", "avg", "min", "max", "interval", "alarmstatus",
                          "alarmthreshold", "alarmseverity"})
        n.push_back(std::string("lvla_components_temperature_") + w);
    n = n + Names{hook("components_state_temperature"),   "lvla_components_state_memory",
                  "lvla_components_memory_available",     "lvla_components_memory_utilized",
                  hook("components_state_memory"),        "lvla_components_state_usedpower",
                  "lvla_components_state_allocatedpower", hook("components_component_state")};
    return n;
}

Names properties_whole(bool oper)
{
    Names n = {"lvla_components_component_properties", "lvla_components_properties_property",
               "lvla_components_property_name",        "lvla_components_property_config",
               "lvlb_components_config_name",          "lvla_components_config_value",
               hook("components_property_config")};
    if (oper)
        n = n + Names{"lvla_components_property_state", "lvlb_components_state_name",
                      "lvla_components_state_value", "lvla_components_state_configurable",
                      hook("components_property_state")};
    return n +
           Names{hook("components_properties_property"), hook("components_component_properties")};
}

Names subcomponents_whole(bool oper)
{
    Names n = {"lvla_components_component_subcomponents",
               "lvla_components_subcomponents_subcomponent",
               "lvla_components_subcomponent_name",
               "lvla_components_subcomponent_config",
               "lvlc_components_config_name",
               hook("components_subcomponent_config")};
    if (oper)
        n = n + Names{"lvla_components_subcomponent_state", "lvlc_components_state_name",
                      hook("components_subcomponent_state")};
    return n + Names{hook("components_subcomponents_subcomponent"),
                     hook("components_component_subcomponents")};
}

const char *const kKinds[] = {"chassis", "port", "powersupply",       "fan",      "fabric",
                              "storage", "cpu",  "integratedcircuit", "backplane"};

Names kind_whole(const std::string &k, bool oper)
{
    Names n = {"lvla_components_component_" + k, "lvla_components_" + k + "_config",
               hook("components_" + k + "_config")};
    if (oper)
        n = n + Names{"lvla_components_" + k + "_state", hook("components_" + k + "_state")};
    return n + Names{hook("components_component_" + k)};
}

Names kinds_whole(bool oper)
{
    Names n;
    for (const char *k : kKinds)
        n = n + kind_whole(k, oper);
    return n;
}

// Entry walk-all of a component named by its key alone.
Names entry_whole(bool oper)
{
    return config_whole() + (oper ? state_whole() : Names{}) + properties_whole(oper) +
           subcomponents_whole(oper) + kinds_whole(oper) + Names{hook("components_component")};
}

// No-key walk-all of the component list: state after the configuration side.
Names list_whole(bool oper)
{
    return Names{"lvla_components_component_name"} + config_whole() + properties_whole(oper) +
           subcomponents_whole(oper) + kinds_whole(oper) + (oper ? state_whole() : Names{}) +
           Names{hook("components_component")};
}

Names journal_of(const Req &run, const std::string &fn)
{
    Names out;
    for (const std::string &line : run.journal)
        if (line.rfind(fn + " ", 0) == 0)
            out.push_back(line.substr(fn.size() + 1));
    return out;
}

// The native adds, one "path value source_op new_list_instance" each.
Names adds_of(const Req &run)
{
    Names adds;
    for (const std::string &line : journal_of(run, kAdd)) {
        auto field = [&](const std::string &key) {
            size_t at = line.find(key + "=") + key.size() + 1;
            return line.substr(at, line.find(' ', at) - at);
        };
        adds.push_back(field("path") + " " + field("value") + " " + field("source_op") + " " +
                       field("new_list_instance"));
    }
    return adds;
}

const Seen *seen(const std::string &mapper, size_t nth = 0)
{
    for (const Seen &s : g_seen)
        if (s.mapper == mapper && nth-- == 0)
            return &s;
    return nullptr;
}

size_t seen_count(const std::string &mapper)
{
    size_t n = 0;
    for (const Seen &s : g_seen)
        n += s.mapper == mapper;
    return n;
}

tesk_node_t *at(Req &run, const std::string &path)
{
    tesk_node_t *n = find(tesk_tree_root(run.input), path);
    EXPECT_TRUE(n) << path;
    return n;
}

// The native operational request of the one entity X, as the host renders it.
std::string entity_x(const std::string &inner)
{
    return "<inventory xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper\">\n"
           "  <entities>\n    <entity>\n      <name>X</name>\n" +
           inner + "    </entity>\n  </entities>\n</inventory>\n";
}

// ==== reads ========================================================================

TEST(RequestRead, StateLeavesBecomeMatchAndSelectionOfOneEntity)
{
    Req run;
    walk(run,
         comps("<component><name>X</name><state><serial-no>abc</serial-no>"
               "<description/></state></component>"),
         OP_READ_OPER);
    // One content match and one selection: no walk-all of `state`.
    EXPECT_EQ(starts(run),
              (Names{"lvla_components", "lvla_components_component",
                     "lvla_components_component_name", "lvla_components_component_state",
                     "lvla_components_state_serialno", "lvla_components_state_description"}));
    EXPECT_EQ(at(run, "components/component/state/serial-no")->map_state,
              (uint32_t)MAP_STATE_MATCH);
    EXPECT_EQ(at(run, "components/component/state/description")->map_state,
              (uint32_t)MAP_STATE_LEAF);
    EXPECT_EQ(at(run, "components/component/name")->map_state, (uint32_t)MAP_STATE_LEAF);
    EXPECT_EQ(run.req.filter_flags,
              FILTER_SELECTION_LEAF | FILTER_CONTENT_MATCH_LEAF | FILTER_CONTENT_MATCH_ANY);
    EXPECT_STREQ(run.req.component_name, "X");
    EXPECT_EQ(run.rc, RC_OK);
    EXPECT_EQ(run.xml(), entity_x(R"(      <attributes>
        <inv-basic-bag>
          <serial-number>abc</serial-number>
          <description/>
        </inv-basic-bag>
      </attributes>
)"));
}

TEST(RequestRead, ComponentByKeyAloneIsRequestedWhole)
{
    for (uint32_t op : {OP_READ_OPER, OP_READ_CONFIG}) {
        SCOPED_TRACE(op);
        Req run;
        walk(run, comps("<component><name>X</name></component>"), op, true);
        EXPECT_EQ(run.rc, RC_OK);
        const bool oper = op == OP_READ_OPER;
        EXPECT_EQ(starts(run), Names({"lvla_components", "lvla_components_component",
                                      "lvla_components_component_name"}) +
                                   entry_whole(oper));
        // The handlers saw the entry without children; afterwards it has them back.
        ASSERT_TRUE(seen("components_component_config"));
        EXPECT_EQ(seen("components_component_config")->tag, "component");
        EXPECT_EQ(seen("components_component_config")->walk_all, 1u);
        tesk_node_t *entry = at(run, "components/component");
        EXPECT_EQ(entry->child_count, 1u);
        EXPECT_TRUE(entry->node_flags & NODE_CHILDREN_VALID);
        EXPECT_EQ(entry->map_state, (uint32_t)MAP_STATE_LIST);
        EXPECT_EQ(journal_of(run, "tesk_map_util_itree_stack_push"),
                  Names{"count=1 callback=no -> 0x00000000"});
        // The entry, keyed; what the walk-all adds inside it is the mappers' concern.
        tesk_node_t *root = tesk_tree_root(run.output);
        const Names keys = oper ? Names{"inventory/entities/entity/name"}
                                : Names{"inventory-configurations/entity/name",
                                        "inventory-configurations/entity/name-zq"};
        for (const std::string &key : keys) {
            tesk_node_t *name = find(root, key);
            ASSERT_TRUE(name) << key;
            EXPECT_STREQ(name->value, "X");
        }
    }
}

TEST(RequestRead, ListAndRootWithoutChildrenRequestEveryEntryWhole)
{
    for (uint32_t op : {OP_READ_OPER, OP_READ_CONFIG}) {
        SCOPED_TRACE(op);
        const bool oper = op == OP_READ_OPER;
        Req list;
        walk(list, comps("<component/>"), op);
        EXPECT_EQ(list.rc, RC_OK);
        // Also from the property and subcomponent lists handed the childless node.
        EXPECT_EQ(list.count("ERR:No keys specified with a list node."), 3u);
        EXPECT_EQ(starts(list),
                  Names({"lvla_components", "lvla_components_component"}) + list_whole(oper));

        // The root hands the list walker its own node while walk_all is set: the
        // list is not entered, but still named.
        Req root;
        walk(root, comps(""), op, true);
        EXPECT_EQ(root.rc, RC_OK);
        EXPECT_EQ(starts(root), Names({"lvla_components", "lvla_components_component"}) +
                                    list_whole(oper) + Names{hook("components")});
        Names entered = journal_of(root, "tesk_map_add_to_node_hierarchy");
        ASSERT_EQ(entered.size(), 1u);
        EXPECT_NE(entered[0].find("tag=components"), std::string::npos);
        EXPECT_EQ(journal_of(root, "tesk_map_update_current_list_node").front(),
                  "list_path=/components/component tag=components -> 0x00000000");
        EXPECT_EQ(seen("components_component_config")->tag, "components");
    }
}

TEST(RequestRead, ContainerOfContentMatchesOnlyIsRequestedWhole)
{
    Req run;
    walk(run,
         comps("<component><name>X</name><state><serial-no>abc</serial-no></state>"
               "</component>"),
         OP_READ_OPER);
    Names whole = state_whole();
    whole.erase(whole.begin()); // the state walker itself
    EXPECT_EQ(
        starts(run),
        Names({"lvla_components", "lvla_components_component", "lvla_components_component_name",
               "lvla_components_component_state", "lvla_components_state_serialno"}) +
            whole);
    // temperature and memory were handed the state node and requested their leaves.
    EXPECT_EQ(seen("components_state_memory")->tag, "state");
    EXPECT_EQ(seen("components_state_memory")->count, 0u);
    EXPECT_EQ(seen("components_state_memory")->filter_flags & FILTER_SELECT_ALL, FILTER_SELECT_ALL);
    EXPECT_EQ(run.req.filter_flags, FILTER_CONTENT_MATCH_ANY);
    // The wrappers left the state node a container.
    EXPECT_EQ(at(run, "components/component/state")->map_state, (uint32_t)MAP_STATE_CONTAINER);
}

TEST(RequestRead, KeySelectionAndEmptyKey)
{
    // A key without value selects the keys only.
    Req keys;
    walk(keys, comps("<component><name/></component>"), OP_READ_OPER);
    EXPECT_EQ(starts(keys), (Names{"lvla_components", "lvla_components_component",
                                   "lvla_components_component_name"}));
    EXPECT_EQ(
        keys.count("ERR:ymap_ox_oc_plat_openconfigplatform_leaf_lvla_components_component_name: "
                   "oc_plat_to_zq_inv_name_conv returned NULL"),
        1u);

    // Children without a key: the key is selected in the request itself.
    Req nokey;
    walk(nokey, comps("<component><config><name/></config></component>"), OP_READ_OPER);
    EXPECT_EQ(nokey.rc, RC_OK);
    tesk_node_t *name = at(nokey, "components/component/name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->key_mark, 1u);
    EXPECT_TRUE(name->mark_flags & MARK_KEY);
    EXPECT_FALSE(name->node_flags & NODE_HAS_VALUE);
}

TEST(RequestRead, UnrecognisedNodesAreLoggedAndIgnored)
{
    Req run;
    walk(run,
         comps("<bogus/><component><name>X</name><frobnicate/><state><temperature>"
               "<memory/></temperature></state></component>"),
         OP_READ_OPER);
    EXPECT_EQ(run.rc, RC_OK);
    EXPECT_EQ(run.count("ERR:Unsupported tag is specified in the request."), 3u);
    EXPECT_EQ(run.error_tag, "");
    EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), 0u);
    // `state` is walked on operational reads only.
    Req cfg;
    walk(cfg, comps("<component><name>X</name><state/><fabric><state/></fabric></component>"),
         OP_READ_CONFIG);
    EXPECT_EQ(cfg.rc, RC_OK);
    EXPECT_EQ(cfg.count("ERR:Unsupported tag is specified in the request."), 2u);
    EXPECT_EQ(seen_count("components_component_state"), 0u);
}

TEST(RequestRead, LeafMarks)
{
    // Keys mark a leaf only; leaves of an edit are leaves, not matches.
    Req read;
    walk(read, comps("<component><name>X</name><config><name>X</name></config></component>"),
         OP_READ_CONFIG);
    EXPECT_EQ(at(read, "components/component/name")->map_state, (uint32_t)MAP_STATE_LEAF);
    EXPECT_EQ(at(read, "components/component/config/name")->map_state, (uint32_t)MAP_STATE_MATCH);
    EXPECT_TRUE(at(read, "components/component/config/name")->map_flags & MAP_STATE_SET);

    Req edit;
    walk(edit, comps("<component><name>X</name><config><name>X</name></config></component>"), 2);
    EXPECT_EQ(edit.rc, RC_OK);
    EXPECT_EQ(at(edit, "components/component/config/name")->map_state, (uint32_t)MAP_STATE_LEAF);
    EXPECT_EQ(edit.req.filter_flags, 0u);
}

// ==== edits ==========================================================================

struct Refusal {
    const char *name;
    uint32_t op;
    const char *inner;
    uint32_t rc;
    const char *error_tag;
    size_t error_paths;
    const char *message;
};

TEST(RequestEdit, Refusals)
{
    std::string keys256 = "<component>";
    for (int i = 0; i < 256; ++i)
        keys256 += "<name>X</name>";
    keys256 += "</component>";
    const Refusal cases[] = {
        {"state in an edit", OP_KEYED_EDIT_1, "<component><name>X</name><state/></component>",
         RC_UNSUPPORTED_TAG, "state", 1, "Unsupported tag is specified in the request."},
        {"state below a kind", 2,
         "<component><name>X</name><storage><state/></storage></component>", RC_UNSUPPORTED_TAG,
         "state", 1, "Unsupported tag is specified in the request."},
        {"unknown leaf in config", 2,
         "<component><name>X</name><backplane><config><bogus>1</bogus></config></backplane></"
         "component>",
         RC_UNSUPPORTED_TAG, "bogus", 1, "Unsupported tag is specified in the request."},
        {"augment node that adds data", 2,
         "<component><name>X</name><cpu><config><aug:x>1</aug:x></config></cpu></component>",
         RC_AUGMENT_REFUSED, "x", 1, nullptr},
        {"keyed edit without key", OP_KEYED_EDIT_8,
         "<component><config><name>X</name></config></component>", RC_LIST_KEY_ERROR, "name", 1,
         "List key node error."},
        {"keyed edit with an empty key", OP_KEYED_EDIT_15,
         "<component><name/><config/></component>", RC_LIST_KEY_ERROR, "name", 1,
         "List key node error."},
        {"two keys", OP_READ_OPER, "<component><name>X</name><name>Y</name></component>",
         RC_LIST_KEY_ERROR, "name", 1, "List key node error."},
        {"256 keys do not count as none", OP_READ_OPER, keys256.c_str(), RC_LIST_KEY_ERROR, "name",
         1, "List key node error."},
        {"key disagrees with config/name", OP_KEYED_EDIT_1,
         "<component><name>X</name><config><name>Y</name></config></component>", TESK_RC_LEAFREF,
         "", 0, "leafref value check fail"},
        {"deleted key", 2,
         R"(<component><name nc:operation="delete">X</name><config/></component>)", RC_KEY_DELETE,
         "", 1, "The key node should not have delete operation."},
        {"keyed edit of a list without children", OP_KEYED_EDIT_1, "<component/>", RC_SUBTREE_ERROR,
         "", 0, "No keys specified with a list node."},
        {"property key", OP_READ_OPER,
         "<component><name>X</name><properties><property><name>p</name></property></properties></"
         "component>",
         RC_UNMAPPED_LEAF, "", 0, nullptr},
        {"property leaf", OP_READ_OPER,
         "<component><name>X</name><properties><property><config><value>v</value></config>"
         "</property></properties></component>",
         RC_UNMAPPED_LEAF, "", 0, nullptr},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        Req run;
        walk(run, comps(c.inner), c.op, true);
        EXPECT_EQ(run.rc, c.rc);
        EXPECT_EQ(run.error_tag, c.error_tag);
        EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), c.error_paths);
        if (c.message) {
            EXPECT_GE(run.count(std::string("ERR:") + c.message), 1u);
        }
        if (*c.error_tag) {
            EXPECT_EQ(std::string(tesk_strdup_owner(run.req.error_tag)), "TESK MAP");
        }
    }
}

TEST(RequestEdit, KeyedEditOfEmptyListStopsBeforeTheListMapper)
{
    Req run;
    walk(run, comps("<component/>"), OP_KEYED_EDIT_1, true);
    EXPECT_EQ(run.count("ERR:No keys specified with a list node."), 2u);
    EXPECT_TRUE(journal_of(run, kAdd).empty());
    EXPECT_EQ(journal_of(run, "tesk_map_add_to_node_hierarchy").size(), 1u); // components only
}

TEST(RequestEdit, ReplaceOfAnEntryRunsRemoveThenMerge)
{
    Req run;
    walk(run,
         comps(R"(<component nc:operation="replace"><name>X</name>)"
               R"(<config><name>X</name></config></component>)"),
         2, true);
    EXPECT_EQ(run.rc, RC_OK);
    // Remove pass: the entry as EDIT_REMOVE under a list delete; merge pass: as merge.
    EXPECT_EQ(adds_of(run), (Names{"/inventory-configurations/entity (sel) 4 1",
                                   "/inventory-configurations/entity/name X 0 0",
                                   "/inventory-configurations/entity/name-zq X 0 0",
                                   "/inventory-configurations/entity (sel) - 1",
                                   "/inventory-configurations/entity/name X 0 0",
                                   "/inventory-configurations/entity/name-zq X 0 0"}));
    // The entry's remove pass hands config the entry; in the merge pass config,
    // which inherited the replace, runs its own two passes.
    Names config;
    for (const Seen &c : g_seen)
        if (c.mapper == "components_component_config")
            config.push_back(c.tag + " " + std::to_string(c.edit_op) + " " +
                             std::to_string(c.request_flags));
    EXPECT_EQ(config, (Names{"component 4 64", "config 4 64", "config 0 128"}));
    tesk_node_t *entry = at(run, "components/component");
    EXPECT_EQ(entry->edit_op, (uint32_t)EDIT_MERGE);
    EXPECT_TRUE(entry->node_flags & NODE_OP_REWRITTEN);
    EXPECT_EQ(entry->child_count, 2u);
}

TEST(RequestEdit, ReplaceOfAContainerHidesItsChildrenInTheRemovePass)
{
    Req run;
    walk(run,
         comps(R"(<component><name>X</name><chassis nc:operation="replace"><config/>)"
               R"(</chassis></component>)"),
         2);
    EXPECT_EQ(run.rc, RC_OK);
    ASSERT_EQ(seen_count("components_component_chassis"), 2u);
    const Seen *removal = seen("components_component_chassis", 0);
    EXPECT_EQ(removal->count, 0u);
    EXPECT_EQ(removal->edit_op, (uint32_t)EDIT_REMOVE);
    EXPECT_EQ(removal->request_flags, REQ_REMOVE_PASS);
    const Seen *merge = seen("components_component_chassis", 1);
    EXPECT_EQ(merge->count, 1u);
    EXPECT_EQ(merge->edit_op, (uint32_t)EDIT_MERGE);
    EXPECT_EQ(merge->request_flags, REQ_MERGE_PASS);
    // The remove pass requested the removal of config with the chassis node.
    EXPECT_EQ(seen("components_chassis_config", 0)->tag, "chassis");
    EXPECT_EQ(seen("components_chassis_config", 0)->edit_op, (uint32_t)EDIT_REMOVE);
    EXPECT_EQ(seen("components_chassis_config", 1)->tag, "config");
    tesk_node_t *chassis = at(run, "components/component/chassis");
    EXPECT_EQ(chassis->edit_op, (uint32_t)EDIT_MERGE);
    EXPECT_EQ(chassis->child_count, 1u);
    EXPECT_TRUE(chassis->node_flags & NODE_CHILDREN_VALID);
}

TEST(RequestEdit, DeleteOfAComponentByKey)
{
    Req run;
    walk(run, comps(R"(<component nc:operation="delete"><name>X</name></component>)"), 2, true);
    EXPECT_EQ(run.rc, RC_OK);
    // The entry is mapped as the delete it is; the keys carry their own merge.
    EXPECT_EQ(adds_of(run), (Names{"/inventory-configurations/entity (sel) 3 1",
                                   "/inventory-configurations/entity/name X 0 0",
                                   "/inventory-configurations/entity/name-zq X 0 0"}));
    // Every configuration-side handler was handed the entry as EDIT_REMOVE.
    EXPECT_EQ(starts(run), Names({"lvla_components", "lvla_components_component",
                                  "lvla_components_component_name"}) +
                               entry_whole(false));
    for (const Seen &s : g_seen) {
        if (s.mapper == "components")
            continue;
        EXPECT_EQ(s.tag, "component") << s.mapper;
        EXPECT_EQ(s.edit_op, (uint32_t)EDIT_REMOVE) << s.mapper;
        EXPECT_EQ(s.list_delete_mode, (uint32_t)LIST_DELETE_WALK) << s.mapper;
    }
    tesk_node_t *entry = at(run, "components/component");
    EXPECT_EQ(entry->edit_op, (uint32_t)EDIT_REMOVE);
    EXPECT_TRUE(entry->node_flags & NODE_OP_REWRITTEN);
}

TEST(RequestEdit, DeleteOfWholeContainersWritesTheDeleteBack)
{
    // The root: the list walker and the configuration side see EDIT_REMOVE.
    Req root;
    walk(root, comps("", R"( nc:operation="delete")"), 2, true);
    EXPECT_EQ(root.rc, RC_OK);
    EXPECT_EQ(seen("components_component_config")->edit_op, (uint32_t)EDIT_REMOVE);
    EXPECT_EQ(adds_of(root).front(), "/inventory-configurations/entity (sel) 4 1");
    EXPECT_EQ(seen("components_parse_augments")->edit_op, (uint32_t)EDIT_DELETE);
    tesk_node_t *components = at(root, "components");
    EXPECT_EQ(components->edit_op, (uint32_t)EDIT_DELETE);
    EXPECT_TRUE(components->node_flags & NODE_OP_REWRITTEN);

    // A per-kind container: its config walker sees EDIT_REMOVE, the state walker is not called.
    Req kind;
    walk(kind,
         comps(R"(<component><name>X</name><integrated-circuit nc:operation="delete"/>)"
               R"(</component>)"),
         2);
    EXPECT_EQ(kind.rc, RC_OK);
    EXPECT_EQ(seen("components_integratedcircuit_config")->edit_op, (uint32_t)EDIT_REMOVE);
    EXPECT_EQ(seen_count("components_integratedcircuit_state"), 0u);
    EXPECT_EQ(seen("components_component_integratedcircuit_parse_augments")->edit_op,
              (uint32_t)EDIT_DELETE);
    EXPECT_EQ(at(kind, "components/component/integrated-circuit")->edit_op, (uint32_t)EDIT_DELETE);

    // A list holder: the list walker is handed the holder as EDIT_REMOVE, the hook as EDIT_DELETE.
    Req holder;
    walk(holder,
         comps(R"(<component><name>X</name><subcomponents nc:operation="delete"/></component>)"),
         2);
    EXPECT_EQ(holder.rc, RC_OK);
    EXPECT_EQ(seen("components_subcomponent_config")->tag, "subcomponents");
    EXPECT_EQ(seen("components_subcomponent_config")->edit_op, (uint32_t)EDIT_REMOVE);
    EXPECT_EQ(seen("components_component_subcomponents_parse_augments")->edit_op,
              (uint32_t)EDIT_DELETE);

    // A list node without children: every entry removed, the delete written back.
    Req list;
    walk(list, comps(R"(<component nc:operation="delete"/>)"), 2);
    EXPECT_EQ(list.rc, RC_OK);
    EXPECT_EQ(seen("components_component_config")->edit_op, (uint32_t)EDIT_REMOVE);
    EXPECT_EQ(seen("components_component_config")->list_delete_mode, (uint32_t)LIST_DELETE_WALK);
    EXPECT_EQ(at(list, "components/component")->edit_op, (uint32_t)EDIT_DELETE);

    // `state` below a kind is an element it does not have in an edit, deleted or not.
    Req state;
    walk(state,
         comps(R"(<component><name>X</name><fan><state nc:operation="delete"/></fan></component>)"),
         2);
    EXPECT_EQ(state.rc, RC_UNSUPPORTED_TAG); // state below a kind only on operational reads
}

// ==== container mappers and bad input =================================================

TEST(RequestWalk, ContainerMapperResults)
{
    // The skip test leaves the node at once; a walker without it treats RC_SKIP
    // as an error, but still requests its node whole.
    Req skip;
    g_cont_result = {{"components_state_temperature", RC_SKIP}};
    walk(skip,
         comps("<component><name>X</name><state><temperature><instant/></temperature>"
               "</state></component>"),
         OP_READ_OPER);
    EXPECT_EQ(skip.rc, RC_OK);
    Names skipped = starts(skip);
    EXPECT_EQ(std::count(skipped.begin(), skipped.end(), "lvla_components_temperature_instant"), 0);

    // RC_SKIP in the merge pass of the walker's own replace leaves the node at
    // once, and no pass flag behind (walk() checks).
    Req replace;
    g_cont_result = {{"components_fan_config", RC_SKIP}};
    walk(replace,
         comps(R"(<component><name>X</name><fan><config nc:operation="replace"><aug:x/>)"
               R"(</config></fan></component>)"),
         2);
    EXPECT_EQ(replace.rc, RC_OK); // the augment child, refused if walked, was not
    EXPECT_EQ(seen_count("components_fan_config"), 2u);
    EXPECT_EQ(at(replace, "components/component/fan/config")->edit_op, (uint32_t)EDIT_MERGE);

    Req fail;
    g_cont_result = {{"components_component_config", kFault}};
    walk(fail, comps("<component><name>X</name><config/></component>"), OP_READ_CONFIG);
    g_cont_result.clear();
    EXPECT_EQ(fail.rc, kFault);
    Names s = starts(fail);
    EXPECT_EQ(Names(s.end() - 3, s.end()), config_whole()); // no child walked, walk-all ran
}

TEST(RequestWalk, EntryWalkAllPopsOnlyWhatItPushed)
{
    Req run;
    tesk_fault_add("tesk_map_util_itree_stack_push", nullptr, 0, kFault);
    walk(run, comps("<component><name>X</name></component>"), OP_READ_OPER, true);
    tesk_fault_clear();
    EXPECT_EQ(run.rc, RC_OK);
    EXPECT_EQ(journal_of(run, "tesk_map_util_itree_stack_push").size(), 1u);
    EXPECT_TRUE(journal_of(run, "tesk_map_util_itree_stack_pop").empty());
    EXPECT_EQ(at(run, "components/component")->child_count, 1u);
}

TEST(RequestWalk, InstancesPushedByTheListMapperAreEachWalked)
{
    Req run;
    g_push_instances = true;
    g_callbacks.clear();
    // Two entries of one array: the mapper hands both over when the first is walked,
    // and the walker walks the second as an instance of the first.
    walk(run,
         comps("<component><name>X</name><properties><property><config/></property>"
               "<property><config/></property></properties></component>"),
         2, true);
    EXPECT_EQ(run.rc, RC_OK);
    EXPECT_EQ(g_callbacks, (Names{"property", "property"}));
    EXPECT_EQ(seen_count("components_property_config"), 3u);
    Names entered = journal_of(run, "tesk_map_add_to_node_hierarchy");
    EXPECT_EQ(std::count_if(
                  entered.begin(), entered.end(),
                  [](const std::string &l) { return l.find("tag=property") != std::string::npos; }),
              3); // each list node, and the second instance
    EXPECT_EQ(journal_of(run, "tesk_map_util_itree_stack_pop").size(), 1u);
}

TEST(RequestWalk, BrokenNodes)
{
    // A child count without children, at the root and in the list.
    for (const char *path : {"components", "components/component"}) {
        SCOPED_TRACE(path);
        Req run;
        load(run, comps("<component><name>X</name></component>"));
        tesk_node_t *node = at(run, path);
        node->children = nullptr;
        node->child_count = 3;
        tesk_node_t *root = at(run, "components");
        g_seen.clear();
        run.rc = OCP_OX(lvla_components)(&run.ctx, root, tesk_tree_root(run.output));
        EXPECT_EQ(run.rc, RC_SUBTREE_ERROR);
        EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
        EXPECT_EQ(tesk_ctx_hierarchy_faults(&run.ctx), 0u);
        EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), 0u);
    }
    // A child without tag ends the loop; the nodes entered are left.
    for (const char *path : {"components/component/state/type", "components/component/config"}) {
        SCOPED_TRACE(path);
        Req run;
        load(run, comps("<component><name>X</name><config/><state><type/></state></component>"));
        at(run, path)->tag = nullptr;
        run.rc =
            OCP_OX(lvla_components)(&run.ctx, at(run, "components"), tesk_tree_root(run.output));
        EXPECT_EQ(run.rc, RC_SUBTREE_ERROR);
        EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
        EXPECT_EQ(tesk_ctx_hierarchy_faults(&run.ctx), 0u);
        EXPECT_EQ(run.req.walk_all, 0u);
    }
}

TEST(RequestWalk, MissingArguments)
{
    Req run;
    load(run, comps(""));
    run.logs.clear();
    tesk_log_set_sink(
        [](void *arg, int channel, const char *line) {
            if (channel == TESK_LOG_FILTER)
                static_cast<Req *>(arg)->logs.push_back(line);
        },
        &run);
    tesk_node_t *root = at(run, "components");
    EXPECT_EQ(OCP_OX(lvla_components)(&run.ctx, nullptr, tesk_tree_root(run.output)),
              RC_INVALID_ARGS);
    EXPECT_EQ(OCP_OX(lvla_components)(&run.ctx, root, nullptr), RC_INVALID_ARGS);
    EXPECT_EQ(OCP_OX(lvla_components_parse_augments)(&run.ctx, root, nullptr), RC_INVALID_ARGS);
    for (auto *m :
         {&OCP_OX(list_lvla_components_component), &OCP_OX(leaf_lvla_components_component_name),
          &OCP_OX(leaf_lvla_components_config_name),
          &OCP_OX(list_lvla_components_subcomponents_subcomponent),
          &OCP_OX(leaf_lvla_components_subcomponent_name),
          &OCP_OX(leaf_lvlc_components_config_name), &OCP_OX(duck_map_leaf)})
        EXPECT_EQ(m(&run.ctx, root, nullptr), RC_INVALID_ARGS);
    EXPECT_EQ(OCP_OX(duck_map_container)(&run.ctx, nullptr, 0, tesk_tree_root(run.output)),
              RC_INVALID_ARGS);
    tesk_log_set_sink(nullptr, nullptr);
    EXPECT_EQ(run.count("ERR:Invalid arguments passed!"), 11u);
    EXPECT_EQ(run.count("TRC:End"), 0u);
    EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), 11u);
    EXPECT_DEATH(OCP_OX(lvla_components)(nullptr, root, tesk_tree_root(run.output)),
                 "assertion failed");
}

TEST(RequestWalk, Defaults)
{
    Req run;
    load(run, comps(""));
    tesk_node_t *root = at(run, "components");
    tesk_node_t *out = tesk_tree_root(run.output);
    // The list default checks nothing.
    EXPECT_EQ(OCP_OX(list_lvla_components_properties_property)(&run.ctx, nullptr, nullptr), RC_OK);
    EXPECT_EQ(OCP_OX(duck_map_container)(&run.ctx, root, 0, out), RC_OK);
    for (uint32_t op : {(uint32_t)OP_READ_OPER, 2u}) {
        run.op.op_code = op;
        EXPECT_EQ(OCP_OX(leaf_lvla_components_property_name)(&run.ctx, root, out),
                  RC_UNMAPPED_LEAF);
        EXPECT_EQ(OCP_OX(leaf_lvla_hardwareport)(&run.ctx, root, out), RC_UNMAPPED_LEAF);
    }
    EXPECT_EQ(tesk_tree_node_count(run.output), 0u);
}

// ==== list and key mappers ==============================================================

TEST(RequestMappers, ComponentEntryByOperation)
{
    struct Case {
        const char *name;
        uint32_t op;
        const char *inner;
        Names adds; // path value source_op
    } cases[] = {
        {"operational read",
         OP_READ_OPER,
         "<component><name>X</name><config><name>X</name></config></component>",
         {"/inventory/entities/entity (sel) - 1", "/inventory/entities/entity/name X - 0",
          "/inventory/entities/entity/attributes/inv-basic-bag/name X - 0",
          "/inventory/entities/entity/attributes/inv-basic-bag/name (sel) - 0"}},
        {"configuration read",
         OP_READ_CONFIG,
         "<component><name>X</name><config><name>X</name></config></component>",
         {"/inventory-configurations/entity (sel) - 1",
          "/inventory-configurations/entity/name X - 0",
          "/inventory-configurations/entity/name-zq X - 0"}},
        {"merge",
         2,
         "<component><name>X</name><config><name>X</name></config></component>",
         {"/inventory-configurations/entity (sel) - 1",
          "/inventory-configurations/entity/name X 0 0",
          "/inventory-configurations/entity/name-zq X 0 0"}},
        {"key without value",
         OP_READ_OPER,
         "<component><name/></component>",
         {"/inventory/entities/entity (sel) - 1", "/inventory/entities/entity/name (sel) - 0"}},
        {"subcomponent, operational",
         OP_READ_OPER,
         "<component><name>X</name><subcomponents><subcomponent><name>S</name><config><name>S</"
         "name>"
         "</config></subcomponent></subcomponents></component>",
         {"/inventory/entities/entity (sel) - 1", "/inventory/entities/entity/name X - 0",
          "/inventory/entities/entity/subentities/subentity (sel) - 1",
          "/inventory/entities/entity/subentities/subentity/name S - 0",
          "/inventory/entities/entity/subentities/subentity/subentity-name S - 0",
          "/inventory/entities/entity/subentities/subentity/subentity-name (sel) - 0"}},
        {"subcomponent, configuration",
         OP_READ_CONFIG,
         "<component><name>X</name><subcomponents><subcomponent><name>S</name><config><name>S</"
         "name>"
         "</config></subcomponent></subcomponents></component>",
         {"/inventory-configurations/entity (sel) - 1",
          "/inventory-configurations/entity/name X - 0",
          "/inventory-configurations/entity/name-zq X - 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Req run;
        walk(run, comps(c.inner), c.op, true);
        EXPECT_EQ(run.rc, RC_OK);
        EXPECT_EQ(adds_of(run), c.adds);
    }
}

TEST(RequestMappers, KeyNameIsKeptBounded)
{
    const std::string name(300, 'n');
    Req run;
    walk(run, comps("<component><name>" + name + "</name></component>"), OP_READ_CONFIG);
    EXPECT_EQ(run.rc, RC_OK);
    // The component hook consumes and clears the kept name; its trace shows
    // what the key mapper kept.
    const std::string kept = name.substr(0, TESK_COMPONENT_NAME_LEN - 1);
    EXPECT_EQ(run.count("TRC:SIL: Component Name: " + kept), 1u);
    EXPECT_STREQ(run.req.component_name, "");
    EXPECT_NE(run.xml().find("<name>" + name + "</name>"), std::string::npos);
    // The list node of a walk-all has no value: the name is left empty.
    Req list;
    walk(list, comps("<component/>"), OP_READ_CONFIG);
    EXPECT_GE(list.count("TRC:SIL: Component Name: "), 1u);
    EXPECT_STREQ(list.req.component_name, "");
}

// A failed key add, the first of the configuration pair too, is the key
// mapper's result: held by the failure sweep (test_failure_sweep.cpp).
TEST(RequestMappers, NameConversionOfNoNodeIsNone)
{
    EXPECT_EQ(oc_plat_to_zq_inv_name_conv(nullptr, nullptr, nullptr), nullptr);
}

} // namespace
