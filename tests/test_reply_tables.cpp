// The reply side's tables, one parameterised test each, every row: which leaf
// wrappers test for xpath error nodes, the component types of the class codes,
// the card and power state values, and which hand-written mapper each
// generated mapper hands its leaf to.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>

#include <string>
#include <vector>

#include "support.h"
#include "support_entries.h"

namespace {

using Strings = std::vector<std::string>;

// Default namespace of the XML given to the mappers. The walks over a whole inventory and the
// calls on a single leaf both use it.
const std::string kNative = "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper";
// Namespace expected on the mapped values. Both table tests compare it with `value_ns` of the
// output nodes.
const std::string kTypes = "http://openconfig.net/yang/platform-types";
// Common start of the mapper names. It serves two purposes: `dlsym` looks symbols up with it, and
// the trace checks match function names against it, so a wrong prefix breaks the lookup as well as
// the comparisons.
const std::string kPfx = "ymap_xo_oc_plat_varnokzemzqinvmgroper_";

// The functions that logged a trace-buffer line ending in ",<message>", in order.
Strings logged(const ocptest::Run &run, const std::string &message)
{
    // A line counts if it holds a level marker and ends in a comma plus the message. "a: TRC:
    // foo:12,Start" yields "foo" for the message "Start", while a line ending in ",Restart" is
    // passed over because the comma belongs to the suffix.
    Strings out;
    for (const std::string &line : run.traces) {
        size_t at = line.find(": TRC: ");
        if (at == std::string::npos)
            at = line.find(": ERR: ");
        // The length is tested before the subtraction in the `compare` call, since `size_t` would
        // wrap on a line shorter than the message plus its comma.
        if (at == std::string::npos || line.size() < message.size() + 1 ||
            line.compare(line.size() - message.size() - 1, std::string::npos, "," + message) != 0)
            continue;
        // Both markers are 7 characters long, so one offset skips either of them. The function
        // name then runs up to the next colon, or to the end of the line if there is none, as
        // `substr` cuts an oversized count.
        at += 7;
        out.push_back(line.substr(at, line.find(':', at) - at));
    }
    return out;
}

// Elements nested along a path of tags, the last one with `leaf_attrs` and `value`.
std::string nested(const std::string &path, const std::string &leaf_attrs,
                   const std::string &value)
{
    // Recursion on the first slash: "a/b" with value "1" gives `a` around `b` around 1. The outer
    // tags stay bare because the attributes are passed down unused until no slash is left. The
    // value goes in as it is, without escaping, so callers must pass text that is valid in XML.
    size_t slash = path.find('/');
    if (slash == std::string::npos)
        return "<" + path + leaf_attrs + ">" + value + "</" + path + ">";
    std::string tag = path.substr(0, slash);
    return "<" + tag + ">" + nested(path.substr(slash + 1), leaf_attrs, value) + "</" + tag + ">";
}

std::string inventory(const std::string &entities)
{
    // The `h` prefix is declared on the root so that the `h:xpath-error` attribute of the error
    // tests resolves at whatever depth the marked leaf sits.
    return "<inventory xmlns=\"" + kNative +
           "\" xmlns:h=\"urn:ocplat-map:host\"><entities>" + entities + "</entities></inventory>";
}

// Walks one entity per text of `attributes` (the inside of its attributes
// container) and hands back their component entries, in the same order.
std::vector<tesk_node_t *> components_of(ocptest::Run &run, const Strings &attributes)
{
    // The position of a text in `attributes` becomes the entity's number, E0, E1 and so on.
    // Callers rely on component i belonging to text i when they work out the expected result from
    // the index.
    std::string entities;
    for (size_t i = 0; i < attributes.size(); i++)
        entities += "<entity><name>E" + std::to_string(i) + "</name><attributes>" +
                    attributes[i] + "</attributes></entity>";
    ocptest::reply(run, ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory, inventory(entities));
    // The checks here are the non-fatal EXPECT kind, because gtest's ASSERT macros can only be
    // used in functions returning void. After a failure the caller still gets whatever was found.
    EXPECT_EQ(run.rc, 0u);
    std::vector<tesk_node_t *> out;
    tesk_node_t *list = ocptest::find(tesk_tree_root(run.output), "components");
    // The null test turns a missing `components` node into an empty result, which the size check
    // below then reports. The pointers refer to nodes inside the tree of `run.output`, so `run`
    // has to outlive them and its output must not be replaced meanwhile.
    for (uint32_t i = 0; list && i < list->child_count; i++)
        out.push_back(&list->children[i]);
    EXPECT_EQ(out.size(), attributes.size());
    return out;
}

std::string class_code(uint32_t major, uint32_t sub)
{
    // The major class fills the upper 16 bits and the sub class the lower 16; the shift binds
    // tighter than the `|`. Class 10/15 becomes 655360 + 15 = 655375, and 0xffff/0xffff gives
    // 4294967295, which still fits. A sub class above 0xffff would spill into the major.
    return "<composite-class-code>" + std::to_string(major << 16 | sub) + "</composite-class-code>";
}

// ==== the xpath error test of the 45 leaf wrappers ======================================

struct XpathRow {
    // Also the source of the test case name, so it has to differ from row to row.
    const char *path;    // of the leaf below `entity`
    const char *wrapper; // after the model's prefix
    // True if the wrapper is expected to trace the error node and set `REQ_XPATH_ERROR`.
    bool tested;
};

// gtest finds this overload through the namespace of the type. Without it a failing case would
// print the struct as raw bytes.
void PrintTo(const XpathRow &r, std::ostream *os) { *os << r.path; }

class XpathErrorTest : public ::testing::TestWithParam<XpathRow> {};

// The leaf is an xpath error node: only a wrapper with the test traces it,
// under its own name, and flags the request; every wrapper maps it all the same.
TEST_P(XpathErrorTest, OnlyTheListedWrappersTest)
{
    // Exactly one leaf of the entity carries the error mark. The branches differ because the
    // marked leaf may itself be a name: the entity or subentity then gets no second one. The exact
    // comparison with the subentity name has to come before the prefix test, which would match
    // that path too and build a marked `subentity-name` instead.
    const XpathRow &row = GetParam();
    const std::string path = row.path;
    std::string entity;
    const std::string marked = " h:xpath-error=\"true\"";
    if (path == "name")
        entity = nested(path, marked, "A");
    else if (path == "subentities/subentity/name")
        entity = "<name>A</name>" + nested(path, marked, "S");
    else if (path.rfind("subentities/", 0) == 0)
        entity = "<name>A</name><subentities><subentity><name>S</name>" +
                 nested("subentity-name", marked, "1") + "</subentity></subentities>";
    else
        entity = "<name>A</name>" + nested(path, marked, "1");
    ocptest::Run run;
    ocptest::reply(run, ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory,
                   inventory("<entity>" + entity + "</entity>"));
    const std::string wrapper = kPfx + row.wrapper;
    EXPECT_EQ(logged(run, "Start").size() > 0, true);
    // Membership is enough here, since the walk passes through other functions that log "Start" as
    // well.
    const Strings started = logged(run, "Start");
    EXPECT_NE(std::find(started.begin(), started.end(), wrapper), started.end())
        << "the leaf reaches its own wrapper";
    // Compares the complete list, so a second trace by the same wrapper or one by any other
    // function fails the case. The message ends in a space that has to match too.
    EXPECT_EQ(logged(run, "got xpath error node "),
              row.tested ? Strings{wrapper} : Strings{});
    EXPECT_EQ((run.req.request_flags & REQ_XPATH_ERROR) != 0, row.tested);
}

// These macros build names by joining adjacent string literals, so their arguments must be
// literals. With "minor-hi", the path starts as "attributes/threshold/minor-hi/thresh-bag/".
#define TB_(level) "attributes/threshold/" level "/thresh-bag/"
#define TW_(lvl, leaf) lvl "_inventory_threshbag_" leaf
// Expands to three rows separated by commas, which become three arguments of `Values`. The level
// in the path and the `lvl` in the wrapper's name are passed separately, and the pairing is made
// where the macro is used.
#define THRESHOLD_ROWS(level, lvl)                                                         \
    XpathRow{TB_(level) "threshold-value", TW_(lvl, "thresholdvalue"), true},              \
        XpathRow{TB_(level) "threshold-evaluation", TW_(lvl, "thresholdevaluation"), true}, \
        XpathRow{TB_(level) "threshold-notification-enabled",                              \
                 TW_(lvl, "thresholdnotificationenabled"), true}

// The lambda names the cases. gtest accepts only unique names of letters, digits and underscores,
// hence the paths with their slashes and dashes go through `case_name`.
INSTANTIATE_TEST_SUITE_P(
    Wrappers, XpathErrorTest,
    ::testing::Values(
        XpathRow{"name", "lvla_inventory_entity_name", false},
        XpathRow{"subentities/subentity/name", "lvla_inventory_subentity_name", false},
        XpathRow{"subentities/subentity/subentity-name", "lvla_inventory_subentity_subentityname",
                 true},
        XpathRow{"attributes/inv-asset-bag/manufacturer-assembly-number",
                 "lvla_inventory_invassetbag_manufacturerassemblynumber", false},
        XpathRow{"attributes/inv-basic-bag/description", "lvla_inventory_invbasicbag_description",
                 false},
        XpathRow{"attributes/inv-basic-bag/name", "lvla_inventory_invbasicbag_name", false},
        XpathRow{"attributes/inv-basic-bag/hardware-revision",
                 "lvla_inventory_invbasicbag_hardwarerevision", false},
        XpathRow{"attributes/inv-basic-bag/firmware-revision",
                 "lvla_inventory_invbasicbag_firmwarerevision", true},
        XpathRow{"attributes/inv-basic-bag/software-revision",
                 "lvla_inventory_invbasicbag_softwarerevision", true},
        XpathRow{"attributes/inv-basic-bag/serial-number",
                 "lvla_inventory_invbasicbag_serialnumber", false},
        XpathRow{"attributes/inv-basic-bag/manufacturer-name",
                 "lvla_inventory_invbasicbag_manufacturername", false},
        XpathRow{"attributes/inv-basic-bag/is-field-replaceable-unit",
                 "lvla_inventory_invbasicbag_isfieldreplaceableunit", true},
        XpathRow{"attributes/inv-basic-bag/composite-class-code",
                 "lvla_inventory_invbasicbag_compositeclasscode", false},
        XpathRow{"attributes/inv-basic-bag/unique-id", "lvla_inventory_invbasicbag_uniqueid",
                 false},
        XpathRow{"attributes/inv-basic-bag/allocated-power",
                 "lvla_inventory_invbasicbag_allocatedpower", true},
        XpathRow{"attributes/inv-basic-bag/power-capacity",
                 "lvla_inventory_invbasicbag_powercapacity", true},
        XpathRow{"attributes/fru-info/card-administrative-state",
                 "lvla_inventory_fruinfo_cardadministrativestate", true},
        XpathRow{"attributes/fru-info/power-administrative-state",
                 "lvla_inventory_fruinfo_poweradministrativestate", true},
        XpathRow{"attributes/fru-info/card-operational-state",
                 "lvla_inventory_fruinfo_cardoperationalstate", true},
        XpathRow{"attributes/env-sensor-info-xml/value", "lvla_inventory_envsensorinfoxml_value",
                 true},
        XpathRow{"attributes/env-sensor-info-xml/units", "lvla_inventory_envsensorinfoxml_units",
                 true},
        XpathRow{"attributes/env-sensor-info/average", "lvla_inventory_envsensorinfo_average",
                 true},
        XpathRow{"attributes/env-sensor-info/minimum", "lvla_inventory_envsensorinfo_minimum",
                 true},
        XpathRow{"attributes/env-sensor-info/maximum", "lvla_inventory_envsensorinfo_maximum",
                 true},
        XpathRow{"attributes/env-sensor-info/interval", "lvla_inventory_envsensorinfo_interval",
                 true},
        XpathRow{"attributes/node-id/node-id", "lvla_inventory_nodeid_nodeid", true},
        XpathRow{"attributes/vm-node-id/vm-node-id", "lvla_inventory_vmnodeid_vmnodeid", true},
        THRESHOLD_ROWS("minor-hi", "lvla"), THRESHOLD_ROWS("major-hi", "lvlb"),
        THRESHOLD_ROWS("minor-lo", "lvlc"), THRESHOLD_ROWS("major-lo", "lvld"),
        THRESHOLD_ROWS("critical-hi", "lvle"), THRESHOLD_ROWS("critical-lo", "lvlf")),
    [](const auto &info) { return ocptest::case_name(info.param.path); });

// ==== component types of the class codes =================================================

constexpr uint32_t kAny = 0xffff;

// One row stands for two entities per sub class: one replaceable, one not.
struct ClassRow {
    const char *name;
    uint32_t major;
    std::vector<uint32_t> subs; // sub classes tried; kAny stands for the highest
    const char *type;           // nullptr: the class gives no type
};

void PrintTo(const ClassRow &r, std::ostream *os) { *os << r.name; }

class ClassTable : public ::testing::TestWithParam<ClassRow> {};

// Each sub class of the row as one entity, once claiming to be replaceable and
// once not: a type of the class wins over "FRU"; a class without type gives
// "FRU" to a replaceable unit and nothing to any other.
TEST_P(ClassTable, TypeOfEveryClassOfTheRow)
{
    // The flag loop is the inner one, so entity i belongs to `subs[i / 2]` and is replaceable when
    // i is even. With subs 16 and 17 the order is 16 replaceable, 16, 17 replaceable, 17; index 3
    // gives `subs[1]`, not replaceable. Changing the loop order means changing the index
    // arithmetic below.
    const ClassRow &row = GetParam();
    Strings attributes;
    for (uint32_t sub : row.subs)
        for (bool fru : {true, false})
            attributes.push_back(
                "<inv-basic-bag>" + class_code(row.major, sub) +
                (fru ? "<is-field-replaceable-unit>true</is-field-replaceable-unit>" : "") +
                "</inv-basic-bag>");
    ocptest::Run run;
    const std::vector<tesk_node_t *> components = components_of(run, attributes);
    for (size_t i = 0; i < components.size(); i++) {
        tesk_node_t *c = components[i];
        const bool fru = i % 2 == 0;
        const std::string name = std::to_string(row.major) + "/" + std::to_string(row.subs[i / 2]) +
                                 (fru ? " replaceable" : "");
        // The row's type comes first, whatever the flag. For class 10/0, which has none, the even
        // entity expects "FRU" and the odd one expects no `state/type` node at all.
        const char *expected = row.type ? row.type : fru ? "FRU" : nullptr;
        tesk_node_t *type = ocptest::find(c, "state/type");
        if (!expected) {
            EXPECT_EQ(type, nullptr) << name;
            continue;
        }
        // Fatal, unlike the checks around it, because the next lines dereference the node.
        ASSERT_NE(type, nullptr) << name;
        EXPECT_STREQ(type->value, expected) << name;
        EXPECT_TRUE(type->mark_flags & MARK_VALUE_NS) << name;
        // Has to precede the comparison with `kTypes`: comparing a `std::string` with a null
        // pointer is undefined.
        ASSERT_NE(type->value_ns, nullptr) << name;
        EXPECT_EQ(type->value_ns, kTypes) << name;
        // Equal text is not enough: the namespace string must also report this owner.
        EXPECT_STREQ(tesk_strdup_owner(type->value_ns),
                     "TESK_NS_VARNOK_ZEM_ZQ_INVMGR_OPER_OC_PLATFORM_TYPES");
    }
}

// Majors 10 and 23 are the ones whose type depends on the sub class. The rows of 10 together cover
// subs 0 to 20 without a gap, plus the highest. Several typeless majors are tried with sub 15, a
// LINECARD under 10, or with 1 or 2, which have a type under 23, to show that a sub class means
// nothing without its major.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClassTable,
    ::testing::Values(
        ClassRow{"1 any", 1, {0, 1, kAny}, "CHASSIS"},
        ClassRow{"6 any", 6, {0, 2, kAny}, "POWER_SUPPLY"},
        ClassRow{"7 any", 7, {0, 3, kAny}, "FAN"},
        ClassRow{"10 14", 10, {14}, "TRANSCEIVER"},
        ClassRow{"10 6 11 12 13", 10, {6, 11, 12, 13}, "CPU"},
        ClassRow{"10 15", 10, {15}, "LINECARD"},
        ClassRow{"10 16 17", 10, {16, 17}, "CONTROLLER_CARD"},
        ClassRow{"10 18", 10, {18}, "STORAGE"},
        ClassRow{"10 other", 10, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 19, 20, kAny}, nullptr},
        ClassRow{"11 any", 11, {0, 2, 5, kAny}, "SENSOR"},
        ClassRow{"15 any", 15, {0, 3, kAny}, "PORT"},
        ClassRow{"22 any", 22, {0, 1, kAny}, "BACKPLANE"},
        ClassRow{"23 1", 23, {1}, "OPTICAL_CHANNEL"},
        ClassRow{"23 2", 23, {2}, "PORT"},
        ClassRow{"23 other", 23, {0, 3, kAny}, nullptr},
        ClassRow{"0", 0, {0, 15}, nullptr}, ClassRow{"2", 2, {0, 15}, nullptr},
        ClassRow{"3", 3, {0}, nullptr}, ClassRow{"4", 4, {0}, nullptr},
        ClassRow{"5", 5, {0}, nullptr}, ClassRow{"8", 8, {0}, nullptr},
        ClassRow{"9", 9, {0, 15}, nullptr}, ClassRow{"12", 12, {0, 2}, nullptr},
        ClassRow{"13", 13, {0}, nullptr}, ClassRow{"14", 14, {0}, nullptr},
        ClassRow{"16", 16, {0}, nullptr}, ClassRow{"17", 17, {0}, nullptr},
        ClassRow{"18", 18, {0}, nullptr}, ClassRow{"19", 19, {0}, nullptr},
        ClassRow{"20", 20, {0}, nullptr}, ClassRow{"21", 21, {0, 1}, nullptr},
        ClassRow{"24 and above", 24, {0, 15}, nullptr}, ClassRow{"25", 25, {0}, nullptr},
        ClassRow{"highest", 0xffff, {0, kAny}, nullptr}),
    [](const auto &info) { return "Major" + ocptest::case_name(info.param.name); });

// ==== the card and power state values ======================================================

struct StateRow {
    const char *name;
    const char *leaf;           // in fru-info
    // Decides which part of the component the leaf ends up in: the rows use 10/15, a LINECARD, for
    // the `linecard` paths and major 6, a POWER_SUPPLY, for the `power-supply` paths.
    uint32_t major, sub;        // the entity's class
    // Kept as text so that a row can hold values such as "-1", "x" or numbers beyond 32 bits.
    std::vector<std::string> natives; // "" for a leaf without value
    const char *oc;             // the value added
    std::vector<const char *> paths;   // the leaves that carry it
};

void PrintTo(const StateRow &r, std::ostream *os) { *os << r.leaf << " " << r.name; }

class StateTable : public ::testing::TestWithParam<StateRow> {};

TEST_P(StateTable, ValueOfEveryCodeOfTheRow)
{
    // Each native value gets an entity of its own with the same class, so one walk covers the row
    // and `natives[i]` belongs to component i. An empty text is written as a self-closing element:
    // the leaf is present but has no value.
    const StateRow &row = GetParam();
    Strings attributes;
    for (const std::string &v : row.natives)
        attributes.push_back("<inv-basic-bag>" + class_code(row.major, row.sub) +
                             "</inv-basic-bag><fru-info>" +
                             (v.empty() ? "<" + std::string(row.leaf) + "/>"
                                        : "<" + std::string(row.leaf) + ">" + v + "</" +
                                              row.leaf + ">") +
                             "</fru-info>");
    ocptest::Run run;
    const std::vector<tesk_node_t *> components = components_of(run, attributes);
    for (size_t i = 0; i < components.size(); i++)
        for (const char *path : row.paths) {
            const std::string what = "native '" + row.natives[i] + "' " + path;
            tesk_node_t *n = ocptest::find(components[i], path);
            // The node must exist even for a leaf without value; only its text may be missing.
            // Being fatal, this check also ends the remaining values of the row.
            ASSERT_NE(n, nullptr) << what;
            // A null value and an empty one both count as "", which is how the "no value" rows
            // match.
            EXPECT_STREQ(n->value ? n->value : "", row.oc) << what;
            EXPECT_TRUE(n->mark_flags & MARK_VALUE_NS) << what;
            ASSERT_NE(n->value_ns, nullptr) << what;
            EXPECT_EQ(n->value_ns, kTypes) << what;
            EXPECT_STREQ(tesk_strdup_owner(n->value_ns),
                         "TESK_NS_VARNOK_ZEM_ZQ_INVMGR_OPER_OC_PLATFORM_TYPES")
                << what;
        }
}

const std::vector<const char *> kOperStatus = {"state/oper-status"};
// The same value is expected in the config and the state container, so each entity is checked
// twice.
const std::vector<const char *> kPowerAdmin = {"linecard/config/power-admin-state",
                                               "linecard/state/power-admin-state"};
const std::vector<const char *> kEnabled = {"power-supply/config/enabled",
                                            "power-supply/state/enabled"};

// The rows cover every code from 0 to 22. Whatever is neither active nor disabled falls to
// INACTIVE, including text that is no number. An empty leaf is the exception and yields an empty
// value, not INACTIVE.
INSTANTIATE_TEST_SUITE_P(
    OperStatus, StateTable,
    ::testing::Values(
        StateRow{"active", "card-operational-state", 10, 15, {"2", "4", "19", "20", "21"},
                 "ACTIVE", kOperStatus},
        StateRow{"disabled", "card-operational-state", 10, 15, {"3"}, "DISABLED", kOperStatus},
        StateRow{"inactive", "card-operational-state", 10, 15,
                 {"0", "1", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
                  "17", "18", "22", "1000", "4294967295", "-1", "x"},
                 "INACTIVE", kOperStatus},
        StateRow{"no value", "card-operational-state", 10, 15, {""}, "", kOperStatus}),
    [](const auto &info) { return ocptest::case_name(info.param.name); });

// Codes 1, 3 and 4 mean enabled, while 2, lying between them, does not, so a range test would fail
// here. As with the operational state, an empty leaf stays empty.
INSTANTIATE_TEST_SUITE_P(
    PowerAdminState, StateTable,
    ::testing::Values(StateRow{"enabled", "power-administrative-state", 10, 15, {"1", "3", "4"},
                               "POWER_ENABLED", kPowerAdmin},
                      StateRow{"disabled", "power-administrative-state", 10, 15,
                               {"0", "2", "5", "6", "1000", "-1"}, "POWER_DISABLED", kPowerAdmin},
                      StateRow{"no value", "power-administrative-state", 10, 15, {""}, "",
                               kPowerAdmin}),
    [](const auto &info) { return ocptest::case_name(info.param.name); });

// "01" counts as 1, so the text is read as a number. The large values show a reduction to 32 bits:
// 4294967297 is 2^32 + 1 and acts as 1, 4294967296 acts as 0. Unlike in the two tables above, an
// empty leaf gives "false".
INSTANTIATE_TEST_SUITE_P(
    Enabled, StateTable,
    ::testing::Values(StateRow{"enabled", "card-administrative-state", 6, 0,
                               {"1", "01", "4294967297"}, "true", kEnabled},
                      StateRow{"disabled", "card-administrative-state", 6, 7,
                               {"0", "2", "3", "4", "4294967296", "-1", ""}, "false", kEnabled}),
    [](const auto &info) { return ocptest::case_name(info.param.name); });

// ==== generated mappers and the hand-written ones they hand over to ========================

struct ForwardRow {
    const char *generated; // after the model's prefix
    // A leading "__" is put before the model's prefix when the full name is built. An empty list
    // means that no mapper of the model logs "Start".
    Strings starts;        // the mappers that log "Start", in order, after the prefix
};

void PrintTo(const ForwardRow &r, std::ostream *os) { *os << r.generated; }

class ReplyForwarder : public ::testing::TestWithParam<ForwardRow> {};

// A generated mapper, under its double-underscore name, hands the leaf to the
// hand-written mapper of its own row and to no other; the threshold leaves
// that start no alarm map nothing and log only "End".
TEST_P(ReplyForwarder, HandsTheLeafToItsOwnMapper)
{
    const ForwardRow &row = GetParam();
    // The mapper is looked up by its unmangled name among the symbols visible to the dynamic
    // linker, so it has to be exported. A misspelt row shows up as a null pointer at run time, not
    // as a link error.
    auto mapper = reinterpret_cast<ocptest::Entry>(
        dlsym(RTLD_DEFAULT, (kPfx + row.generated).c_str()));
    ASSERT_NE(mapper, nullptr) << row.generated;
    ocptest::Run run;
    // The mapper is the entry point itself and gets a lone leaf, with no inventory walk around it,
    // so what is logged comes from this one call.
    ocptest::reply(run, mapper, "<leaf xmlns=\"" + kNative + "\">1</leaf>");
    EXPECT_EQ(run.rc, 0u);
    Strings expected;
    // "__leaf_x" becomes "__" + `kPfx` + "leaf_x", and "man_leaf_x" becomes `kPfx` + "man_leaf_x".
    for (const std::string &f : row.starts)
        expected.push_back(f.rfind("__", 0) == 0 ? "__" + kPfx + f.substr(2) : kPfx + f);
    Strings mappers;
    // Functions outside the model may log "Start" too; they are dropped before the lists are
    // compared. The comparison then covers order and number as well as names.
    for (const std::string &f : logged(run, "Start"))
        if (f.rfind(kPfx, 0) == 0 || f.rfind("__" + kPfx, 0) == 0)
            mappers.push_back(f);
    EXPECT_EQ(mappers, expected);
    // An empty "Start" list would also result if the mapper had done nothing at all. The single
    // "End" under its own name proves that it ran.
    if (row.starts.empty()) {
        EXPECT_EQ(logged(run, "End"), Strings{"__" + kPfx + row.generated});
    }
}

// The generated mapper logs its own "Start" first, followed by the mappers given as further
// arguments. `MAN_FWD_("x")` therefore expects "__leaf_x" and then "man_leaf_x".
#define FWD_(leaf, ...) ForwardRow{"leaf_" leaf, {"__leaf_" leaf, __VA_ARGS__}}
#define MAN_FWD_(leaf) FWD_(leaf, "man_leaf_" leaf)
#define THRESH_LEAF_(lvl, leaf) lvl "_inventory_threshbag_" leaf
// Value and evaluation start nothing at any of the six levels. The notification leaf is left out
// because it differs by level; `THRESH_NONE_` adds it where it starts nothing either.
#define THRESH_NOOP_(lvl)                                           \
    ForwardRow{"leaf_" THRESH_LEAF_(lvl, "thresholdvalue"), {}},     \
        ForwardRow{"leaf_" THRESH_LEAF_(lvl, "thresholdevaluation"), {}}
#define THRESH_NONE_(lvl) \
    THRESH_NOOP_(lvl), ForwardRow{"leaf_" THRESH_LEAF_(lvl, "thresholdnotificationenabled"), {}}
// The name contains "lvla" for every level: the alarm mappers are shared, not one set per level.
#define ALARM_(x) "man_leaf_lvla_inventory_threshold_threshbag_alarm_" x

// Only the notification leaves of lvlc, lvld and lvlf, the minor, major and critical "lo"
// thresholds of the wrapper table, start alarm mappers. For lvlf the status mapper has to run
// before the severity one. The units row is spelled out since nothing follows its own "Start", and
// the vm-node-id row uses `FWD_` because its hand-written mapper's name lacks the "inventory"
// part.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReplyForwarder,
    ::testing::Values(
        MAN_FWD_("lvla_inventory_invbasicbag_compositeclasscode"),
        MAN_FWD_("lvla_inventory_invbasicbag_allocatedpower"),
        MAN_FWD_("lvla_inventory_invbasicbag_powercapacity"),
        MAN_FWD_("lvla_inventory_fruinfo_cardadministrativestate"),
        MAN_FWD_("lvla_inventory_fruinfo_poweradministrativestate"),
        MAN_FWD_("lvla_inventory_fruinfo_cardoperationalstate"),
        MAN_FWD_("lvla_inventory_envsensorinfoxml_value"),
        ForwardRow{"leaf_lvla_inventory_envsensorinfoxml_units",
                   {"__leaf_lvla_inventory_envsensorinfoxml_units"}},
        MAN_FWD_("lvla_inventory_envsensorinfo_average"),
        MAN_FWD_("lvla_inventory_envsensorinfo_minimum"),
        MAN_FWD_("lvla_inventory_envsensorinfo_maximum"),
        MAN_FWD_("lvla_inventory_envsensorinfo_interval"),
        MAN_FWD_("lvla_inventory_nodeid_nodeid"),
        FWD_("lvla_inventory_vmnodeid_vmnodeid", "man_leaf_lvla_vmnodeid_vmnodeid"),
        THRESH_NONE_("lvla"),
        THRESH_NONE_("lvlb"),
        THRESH_NOOP_("lvlc"),
        FWD_(THRESH_LEAF_("lvlc", "thresholdnotificationenabled"), ALARM_("severity_minor")),
        THRESH_NOOP_("lvld"),
        FWD_(THRESH_LEAF_("lvld", "thresholdnotificationenabled"), ALARM_("severity_major")),
        THRESH_NONE_("lvle"),
        THRESH_NOOP_("lvlf"),
        FWD_(THRESH_LEAF_("lvlf", "thresholdnotificationenabled"), ALARM_("status"),
             ALARM_("severity_critical"))),
    [](const auto &info) { return ocptest::case_name(info.param.generated); });

} // namespace
