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

// What a container mapper, hook or list mapper saw when its walker called it.
struct Seen {
    std::string mapper; // after kPrefix and "cont_lvla_"
    std::string tag;    // the node handed over
    uint32_t count, edit_op, walk_all, request_flags, filter_flags, list_delete_mode;
    uint32_t node_child_count; // the node's own, as the callee sees it
    bool node_children_valid;
    uint32_t list_node_op;
};
std::vector<Seen> g_seen;
std::map<std::string, uint32_t> g_cont_result; // mapper -> result instead of the default's
// mapper -> results of its next calls, taken in turn before g_cont_result
std::map<std::string, std::vector<uint32_t>> g_cont_results;
// mapper, hook or list mapper -> filter_flags it leaves behind once it has recorded
std::map<std::string, uint32_t> g_set_filter;

void record(const char *what, tesk_map_ctx_t *ctx, const tesk_node_t *node, uint32_t count)
{
    tesk_request_t *r = ctx->request;
    g_seen.push_back({what, node && node->tag ? node->tag : "", count, node ? node->edit_op : 0,
                      r->walk_all, r->request_flags, r->filter_flags, r->list_delete_mode,
                      node ? node->child_count : 0,
                      node && (node->node_flags & NODE_CHILDREN_VALID), ctx->list_node_op});
    auto set = g_set_filter.find(what);
    if (set != g_set_filter.end())
        r->filter_flags = set->second;
}

// What a recording mapper answers: the next of its queued results, the result
// forced for it, or the default's.
uint32_t forced_result(const char *what, uint32_t rc)
{
    auto queued = g_cont_results.find(what);
    if (queued != g_cont_results.end() && !queued->second.empty()) {
        rc = queued->second.front();
        queued->second.erase(queued->second.begin());
        return rc;
    }
    auto forced = g_cont_result.find(what);
    return forced == g_cont_result.end() ? rc : forced->second;
}

} // namespace

#define RECORDING_CONT_(p)                                                                         \
    extern "C" uint32_t OCP_OX(cont_lvla_##p)(tesk_map_ctx_t *ctx, tesk_node_t *node,              \
                                              uint32_t count, tesk_node_t *out)                    \
    {                                                                                              \
        record(#p, ctx, node, count);                                                              \
        return forced_result(#p, OCP_OX(duck_map_container)(ctx, node, count, out));               \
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
RECORDING_HOOK_(components_fan_config)

// The property list mapper is a default for good too: this one can push
// entries of the request list on the itree stack, as a list mapper may.
namespace {
// Once, from the entry it maps first: `count` entries of the request list from
// the one `from` places after that entry on.
struct Push {
    uint32_t from, count;
};
Push g_push = {0, 0};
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
    record("list_components_properties_property", ctx, node, 0);
    if (g_push.count && node) {
        tesk_map_util_itree_stack_push(ctx, node + g_push.from, g_push.count, record_instance);
        g_push = {0, 0};
    }
    return forced_result("list_components_properties_property",
                         OCP_OX(duck_map_list)(ctx, node, out));
}

namespace {

std::string comps(const std::string &inner, const std::string &attrs = "")
{
    return R"(<components xmlns="http://openconfig.net/yang/platform" )"
           R"(xmlns:nc="urn:ietf:params:xml:ns:netconf:base:1.0" )"
           R"(xmlns:h="urn:ocplat-map:host" xmlns:aug="urn:example:augment")" +
           attrs + ">" + inner + "</components>";
}

// The filter flags the request record holds when the walk starts.
uint32_t g_preset_filter = 0;

uint32_t preset_entry(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    ctx->request->filter_flags = g_preset_filter;
    return OCP_OX(lvla_components)(ctx, node, out);
}

// Runs the entry; every request must leave the framework's stacks as it found them.
void walk(Req &run, const std::string &xml, uint32_t op, bool journal = false)
{
    g_seen.clear();
    Options opt;
    opt.op = op;
    opt.journal = journal;
    ocptest::request(run, preset_entry, xml, opt);
    g_preset_filter = 0;
    g_set_filter.clear();
    g_cont_results.clear();
    g_push = {0, 0};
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
    bool naming_fails = false; // the component list cannot be made current
    Push push = {0, 0};        // what the property list mapper pushes
};

// The journal's copies of error tags and error path reports, in order.
Names refusal_calls(const Req &run)
{
    Names out;
    for (const std::string &line : run.journal)
        if (line.rfind("tesk_strdup ", 0) == 0)
            out.push_back(line.substr(0, line.find(" -> ")));
        else if (line.rfind("tesk_oc_error_path", 0) == 0)
            out.push_back("tesk_oc_error_path");
    return out;
}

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
        // Two keys are refused whatever their values, and a keyed edit whose
        // list cannot be named counts no key at all.
        {"two keys, one without value", OP_READ_CONFIG,
         "<component><name>X</name><name/></component>", RC_LIST_KEY_ERROR, "name", 1,
         "List key node error."},
        {"keyed edit whose list cannot be named", OP_KEYED_EDIT_1,
         "<component><name>X</name><config/></component>", RC_LIST_KEY_ERROR, "name", 1,
         "List key node error.", true},
        {"read whose list cannot be named", OP_READ_OPER,
         "<component><name>X</name><name>Y</name></component>", kFault, "", 0, nullptr, true},
        // In the child loop a key without value is refused on keyed edits, and
        // before its delete. An entry's own key check refuses such a key first, so
        // these reach the loop through an entry that the property list mapper
        // pushes while it maps the valued one before it.
        {"keyed edit of a pushed entry with an empty key", OP_KEYED_EDIT_1,
         "<component><name>X</name><properties><property><name>p</name></property>"
         "<property><name/></property></properties></component>",
         RC_LIST_KEY_ERROR, "name", 1, "Empty list key specified.", false, {1, 1}},
        {"empty key after a container of a pushed entry", OP_KEYED_EDIT_8,
         "<component><name>X</name><properties><property><name>p</name></property>"
         "<property><config/><name/></property></properties></component>",
         RC_LIST_KEY_ERROR, "name", 1, "Empty list key specified.", false, {1, 1}},
        {"empty key that is also deleted", OP_KEYED_EDIT_15,
         "<component><name>X</name><properties><property><name>p</name></property>"
         R"(<property><name nc:operation="delete"/></property></properties></component>)",
         RC_LIST_KEY_ERROR, "name", 1, "Empty list key specified.", false, {1, 1}},
        {"deleted empty key outside keyed edits", 2,
         "<component><name>X</name><properties><property><name>p</name></property>"
         R"(<property><name nc:operation="delete"/></property></properties></component>)",
         RC_KEY_DELETE, "", 1, "The key node should not have delete operation.", false, {1, 1}},
        {"deleted key in a keyed edit", OP_KEYED_EDIT_1,
         R"(<component><name nc:operation="delete">X</name><config/></component>)", RC_KEY_DELETE,
         "", 1, "The key node should not have delete operation."},
        {"power-supply configuration augment", 2,
         "<component><name>X</name><power-supply><config><enabled "
         "xmlns=\"http://openconfig.net/yang/platform/psu\">true</enabled></config>"
         "</power-supply></component>",
         RC_AUGMENT_REFUSED, "enabled", 1, nullptr},
        {"linecard augment", 2,
         "<component><name>X</name><linecard "
         "xmlns=\"http://openconfig.net/yang/platform/linecard\"/></component>",
         RC_AUGMENT_REFUSED, "linecard", 1, nullptr},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        Req run;
        if (c.naming_fails)
            tesk_fault_add("tesk_map_update_current_list_node", "/components/component", 1,
                           kFault);
        g_push = c.push;
        walk(run, comps(c.inner), c.op, true);
        tesk_fault_clear();
        EXPECT_EQ(run.rc, c.rc);
        EXPECT_EQ(run.error_tag, c.error_tag);
        EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), c.error_paths);
        if (c.message) {
            EXPECT_GE(run.count(std::string("ERR:") + c.message), 1u);
        }
        if (*c.error_tag) {
            EXPECT_EQ(std::string(tesk_strdup_owner(run.req.error_tag)), "TESK MAP");
            // The copy is labelled and stored before the error path is reported.
            Names calls = refusal_calls(run);
            ASSERT_GE(calls.size(), 2u);
            EXPECT_EQ(Names(calls.end() - 2, calls.end()),
                      (Names{std::string("tesk_strdup text=") + c.error_tag + " owner=TESK MAP",
                             "tesk_oc_error_path"}));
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
    // The remove pass requested the removal of config with the chassis node,
    // which showed no children: config did not walk the chassis's own.
    EXPECT_EQ(seen("components_chassis_config", 0)->tag, "chassis");
    EXPECT_EQ(seen("components_chassis_config", 0)->edit_op, (uint32_t)EDIT_REMOVE);
    EXPECT_EQ(seen("components_chassis_config", 0)->count, 0u);
    EXPECT_EQ(seen("components_chassis_config", 0)->node_child_count, 0u);
    EXPECT_FALSE(seen("components_chassis_config", 0)->node_children_valid);
    EXPECT_EQ(run.count("ERR:Unsupported tag is specified in the request."), 0u);
    EXPECT_EQ(run.error_tag, "");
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

// ==== walk rules ====================================================================

// Entering a container or a list on a read, and ending a walk-all, keep exactly
// the bits of the mask 0x11111110; edits keep every bit.
TEST(RequestWalk, FilterResetKeepsTheMaskedBits)
{
    struct Case {
        const char *name;
        uint32_t op;
        const char *inner;
        const char *setter; // sets every bit once it has recorded; "": the walk starts so
        const char *where;  // whose record shows the flags after the reset; "": the end
        uint32_t flags;
    } cases[] = {
        {"entering the root on a read", OP_READ_OPER, "<component/>", "", "components",
         0x11111110u},
        {"entering the root on an edit", 2, "<component/>", "", "components", 0xffffffffu},
        {"entering a list on a read", OP_READ_CONFIG,
         "<component><name>X</name><properties><property><config/></property></properties>"
         "</component>",
         "components_component_properties", "list_components_properties_property", 0x11111110u},
        {"entering a list on an edit", 2,
         "<component><name>X</name><properties><property><config/></property></properties>"
         "</component>",
         "components_component_properties", "list_components_properties_property", 0xffffffffu},
        {"ending a walk-all", OP_READ_OPER, "", "components_parse_augments", "", 0x11111110u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.setter)
            g_set_filter[c.setter] = 0xffffffffu;
        else
            g_preset_filter = 0xffffffffu;
        Req run;
        walk(run, comps(c.inner), c.op);
        EXPECT_EQ(run.rc, RC_OK);
        if (*c.where) {
            ASSERT_TRUE(seen(c.where));
            EXPECT_EQ(seen(c.where)->filter_flags, c.flags);
        } else {
            EXPECT_EQ(run.req.filter_flags, c.flags);
        }
    }
}

// After a list mapper that succeeds the context holds the list node's edit
// operation when a walker has rewritten it, else 0; after one that fails it
// is left as it was.
TEST(RequestWalk, ListNodeOpAfterEachListMapperCall)
{
    struct Case {
        const char *name;
        const char *inner;
        std::vector<uint32_t> list_results;
        const char *where; // whose record shows list_node_op; "": the end of the walk
        size_t nth;
        uint32_t op;
    } cases[] = {
        {"entry walked as it came", "<property><config/></property>", {},
         "components_property_config", 0, 0},
        {"deleted entry, not rewritten", R"(<property nc:operation="delete"><config/></property>)",
         {}, "components_property_config", 0, 0},
        {"deleted holder hands the list over as a removal", "", {}, "components_property_config", 0,
         EDIT_REMOVE},
        {"replaced entry: remove pass, then merge pass",
         R"(<property nc:operation="replace"><config/></property>)", {},
         "list_components_properties_property", 1, EDIT_REMOVE},
        {"failing merge pass leaves the remove pass's",
         R"(<property nc:operation="replace"><config/></property>)", {RC_OK, kFault}, "", 0,
         EDIT_REMOVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_cont_results["list_components_properties_property"] = c.list_results;
        Req run;
        std::string holder = *c.inner ? "<properties>" + std::string(c.inner) + "</properties>"
                                      : R"(<properties nc:operation="delete"/>)";
        walk(run, comps("<component><name>X</name>" + holder + "</component>"), 2);
        if (*c.where) {
            ASSERT_TRUE(seen(c.where, c.nth));
            EXPECT_EQ(seen(c.where, c.nth)->list_node_op, c.op);
        } else {
            EXPECT_EQ(run.rc, kFault);
            EXPECT_EQ(run.ctx.list_node_op, c.op);
        }
    }
}

// The list mapper of an entry deleted by its key alone runs under
// LIST_DELETE_ENTRY, that of a list deleted whole under LIST_DELETE_WALK, any
// other without a list delete; the key is then handled outside it.
TEST(RequestEdit, ListDeleteModeAroundTheListMapper)
{
    struct Case {
        const char *name;
        const char *properties;
        uint32_t mode;
    } cases[] = {
        {"entry by its key alone", R"(<properties><property nc:operation="delete"><name>p</name>)"
                                   R"(</property></properties>)",
         LIST_DELETE_ENTRY},
        {"entry with another child", R"(<properties><property nc:operation="delete"><name>p</name>)"
                                     R"(<config/></property></properties>)",
         LIST_DELETE_NONE},
        {"entry merged by its key", "<properties><property><name>p</name></property></properties>",
         LIST_DELETE_NONE},
        {"the whole list", R"(<properties nc:operation="delete"/>)", LIST_DELETE_WALK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Req run;
        walk(run, comps(std::string("<component><name>X</name>") + c.properties + "</component>"),
             2);
        ASSERT_TRUE(seen("list_components_properties_property"));
        EXPECT_EQ(seen("list_components_properties_property")->list_delete_mode, c.mode);
        if (tesk_node_t *key = find(tesk_tree_root(run.input),
                                    "components/component/properties/property/name")) {
            EXPECT_EQ(key->map_state, (uint32_t)MAP_STATE_LEAF);
        }
    }
}

// A walker requests its node whole on reads and deletes only; a merge of a
// node without children asks for nothing more.
TEST(RequestWalk, WalkAllsOnlyOnReadsAndDeletes)
{
    struct Case {
        const char *name;
        const char *inner;
        const char *handler; // called only by the walk-all
    } cases[] = {
        {"container without children",
         "<component><name>X</name><chassis{op}/></component>", "components_chassis_config"},
        {"entry named by its key alone", "<component{op}><name>X</name></component>",
         "components_component_config"},
        {"list without children", "<component{op}/>", "components_component_config"},
        {"root without children", "", "components_component_config"},
    };
    for (const Case &c : cases)
        for (const char *op : {"", R"( nc:operation="delete")", R"( nc:operation="merge")"}) {
            for (uint32_t code : {(uint32_t)OP_READ_OPER, (uint32_t)OP_READ_CONFIG, 2u}) {
                const bool read = code != 2;
                const bool deleted = *op && std::string(op).find("delete") != std::string::npos;
                if (!read && !*op)
                    continue;
                std::string inner = c.inner;
                size_t at = inner.find("{op}");
                std::string attrs;
                if (at != std::string::npos)
                    inner.replace(at, 4, op);
                else
                    attrs = op;
                SCOPED_TRACE(std::string(c.name) + op + " code " + std::to_string(code));
                Req run;
                walk(run, comps(inner, attrs), code);
                EXPECT_EQ(run.rc, RC_OK);
                EXPECT_EQ(seen_count(c.handler) > 0, read || deleted);
            }
        }
}

// Inside a walk-all, a list node without children is walked on every code:
// the keyed edit's "No keys" exit is for a list the request names itself.
TEST(RequestEdit, NoKeysExitIsSkippedInsideWalkAlls)
{
    Req root;
    walk(root, comps("", R"( nc:operation="delete")"), OP_KEYED_EDIT_1, true);
    EXPECT_EQ(root.rc, RC_OK);
    ASSERT_FALSE(adds_of(root).empty());
    EXPECT_EQ(adds_of(root).front(), "/inventory-configurations/entity (sel) 4 1");

    Req holder;
    walk(holder,
         comps(R"(<component><name>X</name><properties nc:operation="delete"/></component>)"),
         OP_KEYED_EDIT_15);
    EXPECT_EQ(holder.rc, RC_OK);
    EXPECT_EQ(seen_count("list_components_properties_property"), 1u);
    EXPECT_EQ(holder.count("ERR:No keys specified with a list node."), 1u);
}

// A recognised tag is handled by its row whatever the child's namespace.
TEST(RequestRead, ForeignChildWithATagOfTheTableIsHandledByIt)
{
    struct Case {
        const char *walker;
        const char *inner;
        const char *handler;
    } cases[] = {
        {"root", "<aug:component><name>X</name></aug:component>", "lvla_components_component"},
        {"list", "<component><name>X</name><aug:config/></component>",
         "lvla_components_component_config"},
        {"list key", "<component><aug:name>X</aug:name></component>",
         "lvla_components_component_name"},
        {"config walker", "<component><name>X</name><config><aug:name/></config></component>",
         "lvla_components_config_name"},
        {"state walker", "<component><name>X</name><state><aug:type/></state></component>",
         "lvla_components_state_type"},
        {"kind container", "<component><name>X</name><fan><aug:state/></fan></component>",
         "lvla_components_fan_state"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.walker);
        Req run;
        walk(run, comps(c.inner), OP_READ_OPER);
        EXPECT_EQ(run.rc, RC_OK);
        Names s = starts(run);
        EXPECT_NE(std::find(s.begin(), s.end(), c.handler), s.end());
    }
}

// RC_SKIP from a container mapper while a remove pass runs skips the rest of
// that pass only: the walker goes on with its merge pass, or ends normally.
TEST(RequestEdit, SkipInARemovePass)
{
    // The walker's own remove pass: no walk-all there, the merge pass walks config.
    g_cont_results["components_component_fan"] = {RC_SKIP};
    Req own;
    walk(own,
         comps(R"(<component><name>X</name><fan nc:operation="replace">)"
               R"(<config nc:operation="merge"/></fan></component>)"),
         2);
    EXPECT_EQ(own.rc, RC_OK);
    ASSERT_EQ(seen_count("components_component_fan"), 2u);
    ASSERT_EQ(seen_count("components_fan_config"), 1u);
    EXPECT_EQ(seen("components_fan_config")->tag, "config");
    EXPECT_EQ(seen("components_fan_config")->edit_op, (uint32_t)EDIT_MERGE);
    EXPECT_EQ(at(own, "components/component/fan")->edit_op, (uint32_t)EDIT_MERGE);
    EXPECT_EQ(at(own, "components/component/fan")->child_count, 1u);

    // The remove pass of a walker above: the walker called in its walk-all
    // skips its own walk-all (no hook) and returns as usual.
    g_cont_result = {{"components_fan_config", RC_SKIP}};
    Req above;
    walk(above, comps(R"(<component><name>X</name><fan nc:operation="replace"/></component>)"), 2);
    g_cont_result.clear();
    EXPECT_EQ(above.rc, RC_OK);
    EXPECT_EQ(seen("components_fan_config")->request_flags, REQ_REMOVE_PASS);
    EXPECT_EQ(seen_count("components_fan_config_parse_augments"), 0u);
    Names ends;
    for (const std::string &line : above.traces)
        if (line.find(kPrefix + std::string("lvla_components_fan_config:")) != std::string::npos &&
            line.compare(line.size() - 4, 4, ",End") == 0)
            ends.push_back(line);
    EXPECT_EQ(ends.size(), 1u); // no early return
}

// The log gate decides the filtered log alone and the trace-buffer switch the
// trace buffer alone, level by level.
TEST(RequestWalk, LogGateAndTraceBufferAreIndependent)
{
    struct Case {
        uint32_t levels; // bit n: level n passes the gate
        bool buffer;
        size_t trace_logs, error_logs; // in the filtered log
    } cases[] = {
        {0, true, 0, 0},
        {1u << TESK_LOG_LEVEL_ERROR, false, 0, 1},
        {1u << TESK_LOG_LEVEL_TRACE, false, 1, 0},
        {(1u << TESK_LOG_LEVEL_ERROR) | (1u << TESK_LOG_LEVEL_TRACE), false, 1, 1},
    };
    Req all;
    walk(all, comps("<bogus/>"), OP_READ_OPER);
    const size_t lines = all.traces.size();
    ASSERT_GT(lines, 1u);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + (c.buffer ? " with buffer" : ""));
        Options opt;
        opt.gate_levels = (int)c.levels;
        opt.trace_buffer = c.buffer ? 1 : 0;
        Req run;
        ocptest::request(run, OCP_OX(lvla_components), comps("<bogus/>"), opt);
        EXPECT_EQ(run.traces.size(), c.buffer ? lines : 0u);
        size_t trc = 0, err = 0;
        for (const std::string &m : run.messages()) {
            trc += m.rfind("TRC:", 0) == 0;
            err += m.rfind("ERR:", 0) == 0;
        }
        EXPECT_EQ(trc > 0, c.trace_logs > 0);
        EXPECT_EQ(err, c.error_logs); // the one unsupported tag
    }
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
    g_push = {0, 2};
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
