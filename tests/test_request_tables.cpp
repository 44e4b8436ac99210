// The request side's routing tables, one parameterised test each, every row:
// which wrapper and leaf mapper each request leaf reaches, which hand-written
// mapper each generated mapper hands its node to, and which augment entry each
// per-kind container and the component reach.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support.h"
#include "support_entries.h"

// Builds small XML requests, runs them through the request side and reads back from the trace log
// which functions were entered. Each table row is one test: RequestLeaf checks a leaf's wrapper
// and mapper, RequestForwarder calls a generated mapper directly, and AugmentRoute collects the
// augment entries reached by a component request. nested() and components() shape the XML, and
// started() turns the traces of a Run into an ordered list of names to compare. The checks rest on
// the functions named in the rows logging Start on entry.
extern "C" uint32_t ymap_ox_oc_plat_openconfigplatform_augment_lvla_state(tesk_map_ctx_t *,
                                                                        tesk_node_t *,
                                                                        tesk_node_t *);

namespace {

using Strings = std::vector<std::string>;

const std::string kPlatform = "http://openconfig.net/yang/platform";
// Serves as the filter in started() and as the stem to which the rows' shortened names are
// appended. The row macros below spell the same text out, because only literals can be joined at
// compile time, so both places must change together.
const std::string kPfx = "ymap_ox_oc_plat_openconfigplatform";

// The functions of the request side that logged "Start", in order.
Strings started(const ocptest::Run &run)
{
    Strings out;
    for (const std::string &line : run.traces) {
        // A wanted line has the form "#1: TRC: function:123 ...,Start". The size test comes before
        // the compare because line.size() - 6 would wrap around on a shorter line.
        size_t at = line.find(": TRC: ");
        if (at == std::string::npos || line.size() < 6 ||
            line.compare(line.size() - 6, 6, ",Start") != 0)
            continue;
        // Skips the seven characters of the marker, so that the name runs from here to the next
        // colon.
        at += 7;
        std::string fn = line.substr(at, line.find(':', at) - at);
        // Searching anywhere in the name, not only at its start, keeps the generated functions
        // too, which log themselves with two leading underscores.
        if (fn.find(kPfx) != std::string::npos)
            out.push_back(fn);
    }
    return out;
}

// Elements nested along a path of tags, the innermost holding `inner`.
std::string nested(const std::string &path, const std::string &inner)
{
    // Ends the recursion, and hands the inner text back unwrapped when a leaf has no parent path.
    if (path.empty())
        return inner;
    size_t slash = path.find('/');
    // Peels off the first tag and leaves the rest to the next call: state/memory around available
    // gives state holding memory holding available. Without a slash, npos as the length takes the
    // whole path, and the rest is empty.
    std::string tag = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    return "<" + tag + ">" + nested(rest, inner) + "</" + tag + ">";
}

std::string components(const std::string &inner)
{
    // Nested elements inherit this namespace unless they declare their own, which is why rows for
    // leaves of other models carry an extra xmlns.
    return "<components xmlns=\"" + kPlatform + "\">" + inner + "</components>";
}

ocptest::Options at(uint32_t op)
{
    ocptest::Options o;
    o.op = op;
    return o;
}

// ==== request leaves: their wrappers and leaf mappers ======================================

struct LeafRow {
    // Also gives the test its name and, split at the last slash, the request XML, unless xml is
    // set or the path is hardware-port.
    const char *path;    // below /components/component
    // Appended to kPfx as it stands: a platform wrapper starts with an underscore, as in
    // _lvla_hardwareport, an augment wrapper with its model, as in
    // linecard_lvla_linecard_state_slotid.
    const char *wrapper; // after the prefix ymap_ox_oc_plat_openconfigplatform
    // Compared whole with the logged name, so the two leading underscores of a generated mapper
    // belong in it.
    const char *mapper;  // the function that answers the wrapper's call, as it logs
    const char *xml = nullptr; // an augment leaf: the component's children that hold it
};

void PrintTo(const LeafRow &r, std::ostream *os) { *os << r.path; }

class RequestLeaf : public ::testing::TestWithParam<LeafRow> {};

// The leaf, named alone in an operational read, reaches the wrapper of its row,
// which calls the leaf mapper of its row.
TEST_P(RequestLeaf, ReachesItsWrapperAndMapper)
{
    const LeafRow &row = GetParam();
    const std::string path = row.path;
    ocptest::Run run;
    // Augment rows bring their XML ready made, since the foreign namespace sits on the container
    // in some and on the leaf in others, which the path alone cannot tell.
    if (row.xml) {
        ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                         components(std::string("<component><name>X</name>") + row.xml +
                                    "</component>"));
    } else if (path == "hardware-port") {
        // This leaf does not pass through the component walk. It is the root element handed to
        // augment_lvla_state, so it has to declare the platform namespace itself.
        ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_augment_lvla_state,
                         "<hardware-port xmlns=\"" + kPlatform + "\"/>");
    } else {
        // The path "name" has no slash: its parent is empty, and slash + 1 wraps from npos to 0,
        // so the tag is the whole path.
        size_t slash = path.rfind('/');
        std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
        std::string tag = path.substr(slash + 1);
        // A list's key names its entry; any other leaf is selected.
        const bool key = tag == "name" && parent.find('/') == std::string::npos;
        // K is sent when the parent has no slash, as for name, config/name and state/name. The
        // names directly under property and subcomponent go out as empty elements, like the other
        // leaves.
        std::string leaf = key ? "<name>K</name>" : "<" + tag + "/>";
        std::string inner;
        // Below a subcomponent the entry gets the key S beside the leaf. 27 is the length of
        // "subcomponents/subcomponent/" with its last slash, so a parent of
        // subcomponents/subcomponent/config leaves "config" for nested(). The other shapes are
        // plain nesting without an added key.
        if (parent == "properties/property" || parent == "subcomponents/subcomponent")
            inner = nested(parent, leaf);
        else if (parent.rfind("properties/property/", 0) == 0)
            inner = nested(parent, leaf); // no key: it would end the walk first
        else if (parent.rfind("subcomponents/subcomponent/", 0) == 0)
            inner = "<subcomponents><subcomponent><name>S</name>" +
                    nested(parent.substr(27), leaf) + "</subcomponent></subcomponents>";
        else
            inner = nested(parent, leaf);
        // For the component's own name the leaf already supplies the key K, so adding X would put
        // two name elements into one entry.
        const std::string named = path == "name" ? "" : "<name>X</name>";
        ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                         components("<component>" + named + inner + "</component>"));
    }
    const Strings s = started(run);
    const std::string wrapper = kPfx + row.wrapper;
    // started() keeps the call order, so the function that answers the wrapper is the very next
    // entry. Requiring one more entry catches a wrapper that calls nothing under the prefix, and
    // keeps it + 1 valid for the comparison.
    auto it = std::find(s.begin(), s.end(), wrapper);
    ASSERT_NE(it, s.end()) << testing::PrintToString(s);
    ASSERT_NE(it + 1, s.end());
    EXPECT_EQ(*(it + 1), row.mapper);
}

// Adjacent literals are joined, so one w gives both names: lvla_components_state_id yields the
// wrapper suffix _lvla_components_state_id and a mapper ending in _leaf_lvla_components_state_id.
// This macro and the next two differ only in the mapper they expect: two leading underscores,
// none, or the shared duck_map_leaf.
#define GENERATED_(path, w) LeafRow{path, "_" w, "__ymap_ox_oc_plat_openconfigplatform_leaf_" w}
#define HAND_(path, w) LeafRow{path, "_" w, "ymap_ox_oc_plat_openconfigplatform_leaf_" w}
#define DEFAULT_(path, w) \
    LeafRow{path, "_" w, "ymap_ox_oc_plat_openconfigplatform_duck_map_leaf"}
// An augment leaf: its model's wrapper and generated mapper, reached through the
// hooks and the augment entries.
#define AUGMENT_(path, model, w, xml) \
    LeafRow{path, model "_" w, "__ymap_ox_oc_plat_openconfigplatform" model "_leaf_" w, xml}
#define NS_(model) " xmlns=\"http://openconfig.net/yang/platform/" model "\""
// Only the leaf carries the psu namespace here, while power-supply and state stay in the platform
// one. The linecard rows put theirs on the container, from which config and state inherit it.
#define PSU_STATE_(tag, w) \
    AUGMENT_("power-supply/state/" tag, "psu", w, \
             "<power-supply><state><" tag NS_("psu") "/></state></power-supply>")

// The test names come from the paths, and GoogleTest wants them unique within a suite, so a path
// may appear only once.
INSTANTIATE_TEST_SUITE_P(
    Leaves, RequestLeaf,
    ::testing::Values(
        HAND_("name", "lvla_components_component_name"),
        HAND_("config/name", "lvla_components_config_name"),
        GENERATED_("state/name", "lvla_components_state_name"),
        GENERATED_("state/type", "lvla_components_state_type"),
        GENERATED_("state/id", "lvla_components_state_id"),
        GENERATED_("state/description", "lvla_components_state_description"),
        GENERATED_("state/mfg-name", "lvla_components_state_mfgname"),
        GENERATED_("state/hardware-version", "lvla_components_state_hardwareversion"),
        GENERATED_("state/firmware-version", "lvla_components_state_firmwareversion"),
        GENERATED_("state/software-version", "lvla_components_state_softwareversion"),
        GENERATED_("state/serial-no", "lvla_components_state_serialno"),
        GENERATED_("state/part-no", "lvla_components_state_partno"),
        GENERATED_("state/removable", "lvla_components_state_removable"),
        GENERATED_("state/oper-status", "lvla_components_state_operstatus"),
        GENERATED_("state/used-power", "lvla_components_state_usedpower"),
        GENERATED_("state/allocated-power", "lvla_components_state_allocatedpower"),
        GENERATED_("state/temperature/instant", "lvla_components_temperature_instant"),
        GENERATED_("state/temperature/avg", "lvla_components_temperature_avg"),
        GENERATED_("state/temperature/min", "lvla_components_temperature_min"),
        GENERATED_("state/temperature/max", "lvla_components_temperature_max"),
        GENERATED_("state/temperature/interval", "lvla_components_temperature_interval"),
        GENERATED_("state/temperature/alarm-status", "lvla_components_temperature_alarmstatus"),
        GENERATED_("state/temperature/alarm-threshold",
                   "lvla_components_temperature_alarmthreshold"),
        GENERATED_("state/temperature/alarm-severity",
                   "lvla_components_temperature_alarmseverity"),
        GENERATED_("state/memory/available", "lvla_components_memory_available"),
        GENERATED_("state/memory/utilized", "lvla_components_memory_utilized"),
        DEFAULT_("properties/property/name", "lvla_components_property_name"),
        GENERATED_("properties/property/config/name", "lvlb_components_config_name"),
        GENERATED_("properties/property/config/value", "lvla_components_config_value"),
        GENERATED_("properties/property/state/name", "lvlb_components_state_name"),
        GENERATED_("properties/property/state/value", "lvla_components_state_value"),
        GENERATED_("properties/property/state/configurable",
                   "lvla_components_state_configurable"),
        HAND_("subcomponents/subcomponent/name", "lvla_components_subcomponent_name"),
        HAND_("subcomponents/subcomponent/config/name", "lvlc_components_config_name"),
        GENERATED_("subcomponents/subcomponent/state/name", "lvlc_components_state_name"),
        DEFAULT_("hardware-port", "lvla_hardwareport"),
        AUGMENT_("linecard/config/power-admin-state", "linecard",
                 "lvla_linecard_config_poweradminstate",
                 "<linecard" NS_("linecard") "><config><power-admin-state/></config></linecard>"),
        AUGMENT_("linecard/state/power-admin-state", "linecard",
                 "lvla_linecard_state_poweradminstate",
                 "<linecard" NS_("linecard") "><state><power-admin-state/></state></linecard>"),
        AUGMENT_("linecard/state/slot-id", "linecard", "lvla_linecard_state_slotid",
                 "<linecard" NS_("linecard") "><state><slot-id/></state></linecard>"),
        AUGMENT_("power-supply/config/enabled", "psu", "lvla_enabled",
                 "<power-supply><config><enabled" NS_("psu") "/></config></power-supply>"),
        PSU_STATE_("enabled", "lvlb_enabled"), PSU_STATE_("capacity", "lvla_capacity"),
        PSU_STATE_("input-current", "lvla_inputcurrent"),
        PSU_STATE_("input-voltage", "lvla_inputvoltage"),
        PSU_STATE_("output-current", "lvla_outputcurrent"),
        PSU_STATE_("output-voltage", "lvla_outputvoltage"),
        PSU_STATE_("output-power", "lvla_outputpower"),
        AUGMENT_("state/entity-id", "ext", "lvla_entityid",
                 "<state><entity-id" NS_("extension") "/></state>"),
        AUGMENT_("fan/state/speed", "fan", "lvla_speed",
                 "<fan><state><speed" NS_("fan") "/></state></fan>")),
    [](const auto &info) { return ocptest::case_name(info.param.path); });

// ==== generated mappers and the hand-written ones they hand over to =========================

struct ForwardRow {
    // Must be an exported symbol, because the test looks it up at run time. The function logs
    // itself under this name with two underscores in front.
    const char *generated;    // full name
    const char *hand_written; // full name
};

void PrintTo(const ForwardRow &r, std::ostream *os) { *os << r.generated; }

class RequestForwarder : public ::testing::TestWithParam<ForwardRow> {};

// The generated mapper, under its double-underscore name, hands its node to the
// hand-written mapper of its own row and to no other.
TEST_P(RequestForwarder, HandsTheNodeToItsOwnMapper)
{
    const ForwardRow &row = GetParam();
    // Searching the symbols of the whole process needs no declaration, and a missing mapper fails
    // its own row instead of the link. The cast is unchecked, so the symbol must really have the
    // Entry signature.
    auto mapper =
        reinterpret_cast<ocptest::Entry>(dlsym(RTLD_DEFAULT, row.generated));
    ASSERT_NE(mapper, nullptr) << row.generated;
    ocptest::Run run;
    ocptest::request(run, mapper, "<leaf xmlns=\"" + kPlatform + "\">1</leaf>");
    Strings s = started(run);
    // Comparing the whole list, rather than searching it, is what rules out a second mapper. The
    // inner parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ(s, (Strings{std::string("__") + row.generated, row.hand_written}));
}

#define OX_(x) "ymap_ox_oc_plat_openconfigplatform_" x
// Both names are spelled out because they do not always match: temperature_instant goes to
// state_temperature_instant, whereas temperature_avg keeps its name.
#define FWD_(leaf, man) ForwardRow{OX_("leaf_" leaf), OX_("man_leaf_" man)}
// The model follows the prefix without an underscore, and the targets share one stem in the
// platform's own family, so psu with lvlb_enabled hands over to
// man_leaf_lvla_components_powersupply_state_enabled.
#define AUG_FWD_(model, leaf, man) \
    ForwardRow{"ymap_ox_oc_plat_openconfigplatform" model "_leaf_" leaf, \
               OX_("man_leaf_lvla_components_" man)}

// The test name starts behind the prefix and the six characters of "_leaf_".
INSTANTIATE_TEST_SUITE_P(
    Platform, RequestForwarder,
    ::testing::Values(
        FWD_("lvla_components_state_type", "lvla_components_state_type"),
        FWD_("lvla_components_state_operstatus", "lvla_components_state_operstatus"),
        FWD_("lvla_components_state_allocatedpower", "lvla_components_state_allocatedpower"),
        FWD_("lvla_components_state_usedpower", "lvla_components_state_usedpower"),
        FWD_("lvla_components_temperature_instant", "lvla_components_state_temperature_instant"),
        FWD_("lvla_components_temperature_avg", "lvla_components_temperature_avg"),
        FWD_("lvla_components_temperature_min", "lvla_components_temperature_min"),
        FWD_("lvla_components_temperature_max", "lvla_components_temperature_max"),
        FWD_("lvla_components_temperature_interval", "lvla_components_temperature_interval"),
        FWD_("lvla_components_memory_available", "lvla_components_state_memory_available"),
        FWD_("lvla_components_memory_utilized", "lvla_components_state_memory_utilized"),
        FWD_("lvla_components_temperature_alarmstatus",
             "lvla_components_state_temperature_alarmstatus"),
        FWD_("lvla_components_temperature_alarmthreshold",
             "lvla_components_state_temperature_alarmthreshold"),
        FWD_("lvla_components_temperature_alarmseverity",
             "lvla_components_state_temperature_alarmseverity")),
    [](const auto &info) { return ocptest::case_name(info.param.generated + kPfx.size() + 6); });

// Only the prefix is cut from the test names here, so they keep the model. For psu, lvla_enabled
// is the config leaf and lvlb_enabled the state leaf.
INSTANTIATE_TEST_SUITE_P(
    Augments, RequestForwarder,
    ::testing::Values(
        AUG_FWD_("linecard", "lvla_linecard_config_poweradminstate",
                 "linecard_config_poweradminstate"),
        AUG_FWD_("linecard", "lvla_linecard_state_poweradminstate",
                 "linecard_state_poweradminstate"),
        AUG_FWD_("linecard", "lvla_linecard_state_slotid", "linecard_state_slotid"),
        AUG_FWD_("psu", "lvla_enabled", "powersupply_config_enabled"),
        AUG_FWD_("psu", "lvlb_enabled", "powersupply_state_enabled"),
        AUG_FWD_("psu", "lvla_capacity", "powersupply_state_capacity"),
        AUG_FWD_("psu", "lvla_inputcurrent", "psu_inputcurrent"),
        AUG_FWD_("psu", "lvla_inputvoltage", "psu_inputvoltage"),
        AUG_FWD_("psu", "lvla_outputcurrent", "psu_outputcurrent"),
        AUG_FWD_("psu", "lvla_outputvoltage", "psu_outputvoltage"),
        AUG_FWD_("psu", "lvla_outputpower", "psu_outputpower"),
        AUG_FWD_("fan", "lvla_speed", "fan_state_speed")),
    [](const auto &info) { return ocptest::case_name(info.param.generated + kPfx.size()); });

// ==== per-kind containers and the component: the augment entries they reach =================

struct RouteRow {
    const char *name;
    uint32_t op;
    const char *inner;     // below the component entry keyed X (NULL: the key alone)
    // Written without kPfx. An empty list demands that no augment entry is reached at all.
    Strings entries;       // augment entries reached, in order of their first call
};

void PrintTo(const RouteRow &r, std::ostream *os) { *os << r.name; }

class AugmentRoute : public ::testing::TestWithParam<RouteRow> {};

// Only the hand-written hooks lead into the augments, each to the entry of the
// augment model that extends its node.
TEST_P(AugmentRoute, ReachesItsAugmentEntry)
{
    const RouteRow &row = GetParam();
    ocptest::Run run;
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                     components(std::string("<component><name>X</name>") +
                                (row.inner ? row.inner : "") + "</component>"),
                     at(row.op));
    EXPECT_EQ(run.rc, 0u);
    Strings reached;
    // Keeps the first occurrence of each entry, so the order of first calls counts but the number
    // of calls does not.
    for (const std::string &f : started(run))
        if (f.find("_augment_lvla_") != std::string::npos &&
            std::find(reached.begin(), reached.end(), f) == reached.end())
            reached.push_back(f);
    Strings expected;
    for (const std::string &e : row.entries)
        expected.push_back(kPfx + e);
    EXPECT_EQ(reached, expected);
}

// Model, then augment, then the node it extends; glued directly to kPfx when the expected list is
// built.
const std::string kLinecardEntry = "linecard_augment_lvla_component";
const std::string kPsuConfig = "psu_augment_lvla_config";
const std::string kPsuState = "psu_augment_lvla_state";
const std::string kExtState = "ext_augment_lvla_state";
const std::string kFanState = "fan_augment_lvla_state";

// Gives three rows per container: its config, its state, and the empty container element, which
// asks for it whole. A list of two entries must come in parentheses, as for power-supply, because
// the preprocessor splits arguments at commas inside braces.
#define KIND_ROWS_(tag, config, state, whole)                                              \
    RouteRow{tag " config", OP_READ_OPER, "<" tag "><config/></" tag ">", config},         \
        RouteRow{tag " state", OP_READ_OPER, "<" tag "><state/></" tag ">", state},        \
        RouteRow{tag, OP_READ_OPER, "<" tag "/>", whole}

// A whole power-supply reaches its config entry before its state entry. fan has a state entry
// only, and the other kinds have none, so a hook added for one of them must change its rows here.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AugmentRoute,
    ::testing::Values(KIND_ROWS_("chassis", {}, {}, {}), KIND_ROWS_("port", {}, {}, {}),
                      KIND_ROWS_("power-supply", {kPsuConfig}, {kPsuState},
                                 (Strings{kPsuConfig, kPsuState})),
                      KIND_ROWS_("fan", {}, {kFanState}, {kFanState}),
                      KIND_ROWS_("fabric", {}, {}, {}), KIND_ROWS_("storage", {}, {}, {}),
                      KIND_ROWS_("cpu", {}, {}, {}), KIND_ROWS_("integrated-circuit", {}, {}, {}),
                      KIND_ROWS_("backplane", {}, {}, {})),
    [](const auto &info) { return ocptest::case_name(info.param.name); });

// With the key alone, an operational read reaches all five entries in walk order, while a
// configuration read keeps two of them. linecard declares its own namespace because it comes from
// another model; power-supply and fan inherit the platform one.
INSTANTIATE_TEST_SUITE_P(
    Component, AugmentRoute,
    ::testing::Values(
        RouteRow{"state", OP_READ_OPER, "<state/>", {kExtState}},
        RouteRow{"linecard", OP_READ_OPER,
                 "<linecard xmlns=\"http://openconfig.net/yang/platform/linecard\"/>",
                 {kLinecardEntry}},
        RouteRow{"whole", OP_READ_OPER, nullptr,
                 {kExtState, kPsuConfig, kPsuState, kFanState, kLinecardEntry}},
        // The configuration augments are reached on configuration reads too,
        // the state ones are not.
        RouteRow{"whole on read config", OP_READ_CONFIG, nullptr, {kPsuConfig, kLinecardEntry}},
        RouteRow{"power supply on read config", OP_READ_CONFIG, "<power-supply/>", {kPsuConfig}},
        RouteRow{"fan on read config", OP_READ_CONFIG, "<fan/>", {}},
        RouteRow{"linecard on read config", OP_READ_CONFIG,
                 "<linecard xmlns=\"http://openconfig.net/yang/platform/linecard\"/>",
                 {kLinecardEntry}}),
    [](const auto &info) { return ocptest::case_name(info.param.name); });

} // namespace
