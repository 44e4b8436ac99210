// Reply translation of the inventory bags, class codes, card and power states
// and sensor readings of one native entity.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"
#include "support_host.h"
#include "support_journal.h"
#include "support_entries.h"

namespace {

using ocptest::Options;
using ocptest::Run;

constexpr uint32_t RC_OK = 0;
// Code a mapper must return when its input node or its output parent is null.
// MappersRefuseMissingArguments is the one test that compares against it.
constexpr uint32_t RC_INVALID_ARGS = 0xaaf2a000u;

// inventory() declares this as the default namespace of the root element, so the nested elements
// inherit it. An element that carries its own xmlns, as in BagWalk, is foreign to the native
// model.
const std::string kNative = "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper";
// Besides naming the base model, this is the dividing line for augments:
// AugmentAddsOfTheFullSample expects is_augment 0 for adds in this namespace and 1 for adds in the
// others.
const std::string kPlatform = "http://openconfig.net/yang/platform";
const std::string kPsu = "http://openconfig.net/yang/platform/psu";
const std::string kLinecard = "http://openconfig.net/yang/platform/linecard";
const std::string kFan = "http://openconfig.net/yang/platform/fan";
const std::string kExt = "http://openconfig.net/yang/platform/extension";
const std::string kTypes = "http://openconfig.net/yang/platform-types";

// Return code injected through tesk_fault_add. The log messages print codes as signed integers, so
// expectations cast it to int first and look for -559087615 rather than the unsigned value.
constexpr uint32_t kFault = 0xdead0001u;

// Packs a class code with the major class in the upper 16 bits: cls(10, 15) is 10 * 65536 + 15 =
// 655375. The sub class is not masked, so it must stay below 65536 or it would change the major
// class.
constexpr uint32_t cls(uint32_t major, uint32_t sub)
{
    return major << 16 | sub;
}

// Nothing is escaped, so the value must already be valid XML content. An empty value gives a start
// and an end tag with nothing between them, which the tests use as a leaf that is present but has
// no text.
std::string leaf(const std::string &tag, const std::string &value)
{
    return "<" + tag + ">" + value + "</" + tag + ">";
}

// A container is a leaf whose value is markup. This works because leaf() passes its value through
// untouched.
std::string bag(const std::string &tag, const std::string &leaves)
{
    return leaf(tag, leaves);
}

// Builds the bag that classifies an entity. The class code comes first and the extra leaves follow
// it, so a caller that needs a missing or malformed code has to build the bag itself, as
// ClassLookupFailures does.
std::string basic(uint32_t code, const std::string &more = "")
{
    return bag("inv-basic-bag", leaf("composite-class-code", std::to_string(code)) + more);
}

// One entity; `name` comes after the attributes, as the device sends it.
std::string entity(const std::string &name, const std::string &attributes,
                   const std::string &subentities = "")
{
    // The order matters to the sensor tests. While the attributes are walked the name has not been
    // passed yet, so a reading whose place depends on the name has to look it up, and
    // SensorReadingWithoutEntityName makes that lookup fail.
    return "<entity><attributes>" + attributes + "</attributes>" + subentities +
           leaf("name", name) + "</entity>";
}

std::string inventory(const std::string &entities)
{
    return "<inventory xmlns=\"" + kNative + "\"><entities>" + entities +
           "</entities></inventory>";
}

// Translates one document in process, starting at the inventory mapper. Output tree, messages,
// traces and journal stay in the run for the caller to inspect, so a test uses a fresh Run
// wherever leftovers of an earlier walk would blur its expectations.
uint32_t walk(Run &run, const std::string &xml, const Options &opt = {})
{
    ocptest::reply(run, ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory, xml, opt);
    return run.rc;
}

// Finds a component by its key leaf with a linear scan. The first match wins if two components
// share a name, and null comes back if the tree has no components container or no such name. The
// casts are there because find() takes a mutable node; nothing is modified.
const tesk_node_t *component(const tesk_node_t *root, const std::string &name)
{
    const tesk_node_t *list = ocptest::find(const_cast<tesk_node_t *>(root), "components");
    for (uint32_t i = 0; list && i < list->child_count; i++) {
        const tesk_node_t *c = &list->children[i];
        const tesk_node_t *key = ocptest::find(const_cast<tesk_node_t *>(c), "name");
        // A key leaf without value is skipped here, before the comparison, because comparing a
        // std::string with a null pointer is undefined.
        if (key && key->value && name == key->value)
            return c;
    }
    return nullptr;
}

// A leaf below the first (or the named) component of what the plug-in built.
const tesk_node_t *oc_leaf(Run &run, const std::string &path, const std::string &name = "")
{
    tesk_node_t *root = tesk_tree_root(run.output);
    const tesk_node_t *c = name.empty() ? ocptest::find(root, "components/component")
                                        : component(root, name);
    // A missing component and a missing leaf both come back as null, so callers see one "absent"
    // case. Callers that go on to read the ns member depend on the leaf being there.
    return c ? ocptest::find(const_cast<tesk_node_t *>(c), path) : nullptr;
}

// "<absent>" for no leaf, "<none>" for a leaf without value.
std::string text_of(const tesk_node_t *n)
{
    if (!n)
        return "<absent>";
    if (!(n->node_flags & NODE_HAS_VALUE) || !n->value)
        return "<none>";
    return n->value;
}

// Convenient for expectations because a null leaf is turned into "<absent>" instead of being
// dereferenced.
std::string oc_text(Run &run, const std::string &path, const std::string &name = "")
{
    return text_of(oc_leaf(run, path, name));
}

// For messages that must occur at least once. Tests that care about the exact number compare
// run.count() directly.
bool has_message(const Run &run, const std::string &message)
{
    return run.count(message) > 0;
}

// Trace-buffer lines of one function (generated bodies log under their
// double-underscore names) with the message, e.g. ("f", "Start").
size_t traced(const Run &run, const std::string &func, const std::string &message)
{
    // A line counts if it contains the function name followed by a colon and ends with a comma and
    // the message. For "Start" the last six characters must be ",Start". The size check comes
    // before the subtraction, which would otherwise wrap around on a line shorter than the
    // message. Since the name may begin anywhere, leading underscores do no harm.
    size_t n = 0;
    for (const std::string &t : run.traces) {
        n += t.find(func + ":") != std::string::npos && t.size() > message.size() &&
             t.compare(t.size() - message.size() - 1, std::string::npos, "," + message) == 0;
    }
    return n;
}

// ---- through the host ------------------------------------------------------------

std::string slurp(const std::string &path)
{
    // A file that cannot be opened is not reported here: the result is an empty string, and the
    // test then fails on what it expects from the translation.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The second route to the plug-in: the host is run with the reply command and the document as its
// input. Callers get the exit status, the rendered XML in out and the diagnostics in err.
ocptest::HostRun host_reply_text(const std::string &xml)
{
    return ocptest::run_host({"reply"}, xml);
}

// The host's output read back as a tree; the element text is what was rendered.
struct Rendered {
    explicit Rendered(const std::string &xml) : tree(ocptest::load(xml, &error)) {}
    ~Rendered() { tesk_tree_free(tree); }
    // The destructor frees the tree, so a copy would free the same tree a second time.
    Rendered(const Rendered &) = delete;
    Rendered &operator=(const Rendered &) = delete;

    // Yields null if the output could not be loaded, if the component is missing or if the path is
    // missing. Tests therefore assert on the tree first, so that a load failure is reported with
    // its own error text.
    const tesk_node_t *leaf(const std::string &name, const std::string &path) const
    {
        const tesk_node_t *c = tree ? component(tesk_tree_root(tree), name) : nullptr;
        return c ? ocptest::find(const_cast<tesk_node_t *>(c), path) : nullptr;
    }
    std::string text(const std::string &name, const std::string &path) const
    {
        return text_of(leaf(name, path));
    }

    // Must stay declared before tree. Members are initialised in declaration order, and the
    // initialiser of tree passes the address of this string to load(), which needs a constructed
    // string to write to.
    std::string error;
    tesk_tree_t *tree;
};

// ---- every bag leaf, through the host ----------------------------------------------

struct Expected {
    const char *path;
    // A reference, not a copy: rows bind to the namespace constants above, which live as long as
    // the program.
    const std::string &ns;
    const char *text;
};

// Compares text and namespace of a table of leaves below one component. The row count is deduced
// from the array, so rows can be added without a separate length.
template <size_t N>
void expect_leaves(const Rendered &out, const std::string &component, const Expected (&rows)[N])
{
    for (const Expected &e : rows) {
        const tesk_node_t *n = out.leaf(component, e.path);
        // Fatal because the namespace check below reads through the pointer. An ASSERT leaves just
        // this helper: the remaining rows are skipped, but the calling test carries on with its
        // next statement.
        ASSERT_NE(n, nullptr) << component << " " << e.path;
        EXPECT_EQ(text_of(n), e.text) << component << " " << e.path;
        EXPECT_EQ(n->ns ? n->ns : "", e.ns) << component << " " << e.path;
    }
}

// Checks the rendered form of the complete sample: a line card with its namespaces, a power
// supply, and then sensors picked out by component name. Going through the host also covers how
// identities, enumerations, booleans and floats are printed, which the in-process tests do not
// see.
TEST(ReplyValuesHost, FullEntitySampleGivesEveryLeaf)
{
    ocptest::HostRun r = host_reply_text(slurp(OCP_EXAMPLES "/full-inventory-reply.xml"));
    ASSERT_EQ(r.status, 0) << r.err;
    // The result code is looked for in the diagnostics, apart from the exit status, so a run that
    // exits with 0 but reports another code still fails.
    EXPECT_NE(r.err.find("result: 0x00000000 RC_OK"), std::string::npos) << r.err;
    Rendered out(r.out);
    ASSERT_NE(out.tree, nullptr) << out.error;

    // Some native values feed several rows. The component name appears as list key, config/name
    // and state/name, the unique id as state/id and as the extension's entity-id, and the
    // administrative power state under both config and state.
    const Expected linecard[] = {
        {"name", kPlatform, "0/1"},
        {"config/name", kPlatform, "0/1"},
        {"state/name", kPlatform, "0/1"},
        {"state/part-no", kPlatform, "73-1042-05"},
        {"state/description", kPlatform, "Line card, 36 ports"},
        {"state/hardware-version", kPlatform, "2.0"},
        {"state/firmware-version", kPlatform, "1.20"},
        {"state/software-version", kPlatform, "7.4.1"},
        {"state/serial-no", kPlatform, "LC1001"},
        {"state/mfg-name", kPlatform, "Example Systems"},
        {"state/removable", kPlatform, "true"},
        {"state/type", kPlatform, "oc-platform-types:LINECARD"},
        {"state/id", kPlatform, "8193"},
        {"state/entity-id", kExt, "8193"},
        {"state/allocated-power", kPlatform, "420"},
        {"state/oper-status", kPlatform, "oc-platform-types:ACTIVE"},
        {"linecard/config/power-admin-state", kLinecard, "POWER_ENABLED"},
        {"linecard/state/power-admin-state", kLinecard, "POWER_ENABLED"},
        {"subcomponents/subcomponent/name", kPlatform, "0/1-Inlet Temperature"},
        {"subcomponents/subcomponent/config/name", kPlatform, "0/1-Inlet Temperature"},
        {"subcomponents/subcomponent/state/name", kPlatform, "0/1-Inlet Temperature"},
    };
    expect_leaves(out, "0/1", linecard);
    // Card enablement and capacity belong to power supplies only.
    EXPECT_EQ(out.leaf("0/1", "power-supply"), nullptr);

    // As a worked case of the encoding, 3000 as a single is 0x453b8000. Its bytes 45 3b 80 00
    // become RTuAAA== in base64.
    const Expected psu[] = {
        {"state/type", kPlatform, "oc-platform-types:POWER_SUPPLY"},
        // ieeefloat32 leaves print as the base64 of their IEEE-754 single in
        // network byte order; the plug-in's decimal text is checked in process.
        {"power-supply/state/capacity", kPsu, "RTuAAA=="}, // 3000
        {"power-supply/config/enabled", kPsu, "true"},
        {"power-supply/state/enabled", kPsu, "true"},
    };
    expect_leaves(out, "0/PM0", psu);
    EXPECT_EQ(out.leaf("0/PM0", "linecard"), nullptr);

    EXPECT_EQ(out.text("0/2", "state/type"), "oc-platform-types:FRU");
    // 7.35 has no exact single. The nearest one is 0x40eb3333, and its bytes 40 eb 33 33 give this
    // text.
    EXPECT_EQ(out.text("0/PM0-Input Current", "power-supply/state/input-current"),
              "QOszMw=="); // 7.35
    EXPECT_EQ(out.text("0/PM0-Output Voltage", "power-supply/state/output-voltage"),
              "QUDMzQ=="); // 12.05
    // One output power reading yields two leaves. used-power holds the integer part, 2750, while
    // output-power below keeps the fraction, 2750.5. An input power sensor is checked for
    // used-power alone.
    EXPECT_EQ(out.text("0/PM0-Output Power", "state/used-power"), "2750");
    EXPECT_EQ(out.text("0/PM0-Output Power", "power-supply/state/output-power"),
              "RSvoAA=="); // 2750.5
    EXPECT_EQ(out.text("0/PM0-Input Power", "state/used-power"), "2818");
    EXPECT_EQ(out.text("0/FT0-Fan 1 Speed", "fan/state/speed"), "8400");
    // Pairs of leaf name and expected text. The instant reading and the four statistics come from
    // different native bags, env-sensor-info-xml and env-sensor-info, but must meet in one
    // temperature container.
    const char *temperature[][2] = {{"instant", "29"}, {"avg", "28"}, {"min", "24"},
                                    {"max", "33"},     {"interval", "300"}};
    for (const auto &t : temperature)
        EXPECT_EQ(out.text("0/1-Inlet Temperature", std::string("state/temperature/") + t[0]),
                  t[1])
            << t[0];
    // The identity prefix is declared for the types module.
    EXPECT_NE(r.out.find("xmlns:oc-platform-types=\"" + kTypes + "\""), std::string::npos);
}

// Every add of the sample is an augment exactly when it is not in the
// openconfig-platform namespace (entity-id, linecard, power supply, fan).
TEST(ReplyValues, AugmentAddsOfTheFullSample)
{
    ocptest::Run run;
    // Journaling has to be switched on for this walk, because the loop below judges the recorded
    // calls and not the resulting tree.
    EXPECT_EQ(walk(run, slurp(OCP_EXAMPLES "/full-inventory-reply.xml"), ocptest::journaled()),
              RC_OK);
    std::map<std::string, size_t> augments; // namespace -> adds
    size_t adds = 0;
    for (const std::string &line : run.journal) {
        // rfind with position 0 is a starts-with test. The blank at the end of the prefix keeps
        // out a function whose name merely begins with this one.
        if (line.rfind("tesk_map_datatree_add_path_flagged ", 0) != 0)
            continue;
        adds++;
        std::string ns = ocptest::journal_field(line, "ns");
        std::string is_augment = ocptest::journal_field(line, "is_augment");
        // The expected flag is derived from the namespace in the same journal line, so the check
        // needs no list of paths and covers adds that are introduced to the sample later.
        EXPECT_EQ(is_augment, ns == kPlatform ? "0" : "1") << line;
        if (ns != kPlatform)
            augments[ns]++;
    }
    // Without this check and the loop after it the test would pass on an empty journal. The loop
    // also demands at least one add from each of the four augmenting namespaces. Indexing the map
    // creates a zero for a namespace that was not met, which then fails.
    EXPECT_GT(adds, 0u);
    for (const std::string &ns : {kExt, kLinecard, kPsu, kFan})
        EXPECT_GT(augments[ns], 0u) << ns;
}

// ---- the value tables, through the host ---------------------------------------------

struct ValueCase {
    std::string native; // the native text, or "" for a leaf without value
    // An empty string is a third case beside a text and null: the leaf is expected, but its
    // converted value is empty. ValueTablesEveryRow skips such rows.
    const char *oc;     // the OpenConfig value, nullptr for no leaf
};

// One conversion with its rows. The what text also takes part in the entity names, "type-0",
// "type-1" and so on, so it must be unique among the tables.
struct TableCase {
    const char *what;
    // Chosen so that the conversion is reached at all: the mappers for card and power states skip
    // entities of other classes. It is ignored where the class code itself is the leaf under test.
    uint32_t code;              // the entity's class
    const char *native_leaf;    // in fru-info, or composite-class-code itself
    const char *oc_path;
    std::vector<ValueCase> rows;
};

// Builds the entity for one row. An empty native text becomes a self-closing element, so the leaf
// exists but has no value, which is a different case from leaving the leaf out.
std::string coded_entity(const std::string &name, const TableCase &t, const ValueCase &v)
{
    std::string value = v.native.empty() ? "<" + std::string(t.native_leaf) + "/>"
                                         : leaf(t.native_leaf, v.native);
    // Here the row supplies the class code, so basic() must not be used: it would add a second
    // composite-class-code to the bag.
    if (std::string(t.native_leaf) == "composite-class-code")
        return entity(name, bag("inv-basic-bag", value));
    return entity(name, basic(t.code) + bag("fru-info", value));
}

// The static vector is built once and returned by reference. Both passes of ValueTablesEveryRow
// iterate the same rows in the same order, which is what makes their index-based names agree.
const std::vector<TableCase> &value_tables()
{
    // Majors 10 and 23 need the sub class: (23, 1) is an optical channel and (23, 2) a port.
    // Chassis, power supply and sensor are tried with two sub classes each and give the same type.
    // States are read as numbers, as "01" for enabled shows, and text without digits counts as 0.
    // Numbers outside the known ones fall back to INACTIVE, POWER_DISABLED or false. A leaf
    // without value gives an empty value for the operational and power states, but false for
    // enabled.
    static const std::vector<TableCase> tables = {
        {"type", 0, "composite-class-code", "state/type",
         {{std::to_string(cls(1, 0)), "CHASSIS"},
          {std::to_string(cls(1, 9)), "CHASSIS"},
          {std::to_string(cls(6, 0)), "POWER_SUPPLY"},
          {std::to_string(cls(6, 4)), "POWER_SUPPLY"},
          {std::to_string(cls(7, 1)), "FAN"},
          {std::to_string(cls(10, 14)), "TRANSCEIVER"},
          {std::to_string(cls(10, 6)), "CPU"},
          {std::to_string(cls(10, 11)), "CPU"},
          {std::to_string(cls(10, 12)), "CPU"},
          {std::to_string(cls(10, 13)), "CPU"},
          {std::to_string(cls(10, 15)), "LINECARD"},
          {std::to_string(cls(10, 16)), "CONTROLLER_CARD"},
          {std::to_string(cls(10, 17)), "CONTROLLER_CARD"},
          {std::to_string(cls(10, 18)), "STORAGE"},
          {std::to_string(cls(10, 0)), nullptr},
          {std::to_string(cls(10, 5)), nullptr},
          {std::to_string(cls(10, 19)), nullptr},
          {std::to_string(cls(11, 0)), "SENSOR"},
          {std::to_string(cls(11, 2)), "SENSOR"},
          {std::to_string(cls(15, 3)), "PORT"},
          {std::to_string(cls(22, 0)), "BACKPLANE"},
          {std::to_string(cls(23, 1)), "OPTICAL_CHANNEL"},
          {std::to_string(cls(23, 2)), "PORT"},
          {std::to_string(cls(23, 3)), nullptr},
          {std::to_string(cls(0, 0)), nullptr},
          {std::to_string(cls(2, 0)), nullptr},
          {std::to_string(cls(5, 0)), nullptr},
          {std::to_string(cls(8, 0)), nullptr},
          {std::to_string(cls(9, 0)), nullptr},
          {std::to_string(cls(12, 0)), nullptr},
          {std::to_string(cls(14, 0)), nullptr},
          {std::to_string(cls(16, 0)), nullptr},
          {std::to_string(cls(21, 0)), nullptr},
          {std::to_string(cls(24, 0)), nullptr},
          {"abc", nullptr},                       // no digits: 0
          {" +655375 and more", "LINECARD"},       // blanks, sign, digits up to the rest
          {"4295622671", "LINECARD"},              // 2^32 + (10, 15): the low 32 bits
          {"-1", nullptr},                         // 0xffffffff: major 65535
          {"", nullptr}}},                         // no value
        {"oper-status", cls(10, 15), "card-operational-state", "state/oper-status",
         {{"0", "INACTIVE"},  {"1", "INACTIVE"},  {"2", "ACTIVE"},    {"3", "DISABLED"},
          {"4", "ACTIVE"},    {"5", "INACTIVE"},  {"18", "INACTIVE"}, {"19", "ACTIVE"},
          {"20", "ACTIVE"},   {"21", "ACTIVE"},   {"22", "INACTIVE"}, {"-1", "INACTIVE"},
          {"x", "INACTIVE"},  {"", ""}}},
        {"power-admin-state", cls(10, 15), "power-administrative-state",
         "linecard/state/power-admin-state",
         {{"0", "POWER_DISABLED"}, {"1", "POWER_ENABLED"},  {"2", "POWER_DISABLED"},
          {"3", "POWER_ENABLED"},  {"4", "POWER_ENABLED"},  {"5", "POWER_DISABLED"},
          {"-1", "POWER_DISABLED"}, {"", ""}}},
        {"enabled", cls(6, 2), "card-administrative-state", "power-supply/state/enabled",
         {{"1", "true"}, {"01", "true"}, {"0", "false"}, {"2", "false"}, {"-1", "false"},
          {"", "false"}}},
    };
    return tables;
}

// Puts the rows of the tables into one inventory, one entity per row, so a single host run covers
// them. A row is found again by its component name, such as "oper-status-3".
TEST(ReplyValuesHost, ValueTablesEveryRow)
{
    std::string entities;
    for (const TableCase &t : value_tables())
        for (size_t i = 0; i < t.rows.size(); i++)
            entities += coded_entity(std::string(t.what) + "-" + std::to_string(i), t, t.rows[i]);
    ocptest::HostRun r = host_reply_text(inventory(entities));
    ASSERT_EQ(r.status, 0) << r.err;
    Rendered out(r.out);
    ASSERT_NE(out.tree, nullptr) << out.error;
    for (const TableCase &t : value_tables())
        for (size_t i = 0; i < t.rows.size(); i++) {
            const ValueCase &v = t.rows[i];
            // An empty converted value is checked in the plug-in's own tree below.
            if (v.oc && !*v.oc)
                continue;
            // Must be composed exactly as in the first loop, since it is the key under which the
            // entity was sent.
            std::string name = std::string(t.what) + "-" + std::to_string(i);
            std::string text = out.text(name, t.oc_path);
            // No leaf at all is expected here, for instance for class (10, 5), which maps to no
            // type. An unmapped class is not an error, as the exit status checked above shows.
            if (!v.oc)
                EXPECT_EQ(text, "<absent>") << t.what << " of native '" << v.native << "'";
            else if (std::string(t.what) == "enabled" || // a boolean and an enumeration:
                     std::string(t.what) == "power-admin-state") // no identity prefix
                EXPECT_EQ(text, v.oc) << t.what << " of native '" << v.native << "'";
            else
                EXPECT_EQ(text, "oc-platform-types:" + std::string(v.oc))
                    << t.what << " of native '" << v.native << "'";
        }
}

// ---- sensor readings ----------------------------------------------------------------

struct SensorCase {
    const char *what;
    // Selects the kind of reading: 1 voltage, 2 temperature, 3 fan speed, 4 current, 5 power. The
    // values 0 and 6 lie just outside that range and must be ignored.
    uint32_t sub;                 // of major class 11
    const char *units;            // nullptr: no units leaf
    const char *value;            // nullptr: a value leaf without value
    // The words in the entity name decide which supply leaf a voltage, current or power reading
    // goes to, so the name is as much an input of the case as the value.
    const char *name;
    // Lists the whole expected outcome. The test goes through kReadingLeaves, and a path from
    // there that is missing in this map must be absent from the output. A path given here but not
    // in kReadingLeaves would not be compared.
    std::map<std::string, std::string> leaves; // path -> text ("<none>": no value)
};

// The units follow the value, so they have not been walked when the value is translated. The
// mapper has to fetch them by a lookup, the one that UnitsLookupFailureLeavesPowerUnconverted
// makes fail.
std::string sensor_entity(const SensorCase &c)
{
    std::string xml = c.value ? leaf("value", c.value) : "<value/>";
    if (c.units)
        xml += leaf("units", c.units);
    return entity(c.name, basic(cls(11, c.sub)) + bag("env-sensor-info-xml", xml));
}

// The places a sensor's value can end up in. Checking the full list for each case also catches a
// reading that lands in a second, wrong leaf.
const char *const kReadingLeaves[] = {
    "state/used-power",
    "power-supply/state/output-power",
    "power-supply/state/input-current",
    "power-supply/state/output-current",
    "power-supply/state/input-voltage",
    "power-supply/state/output-voltage",
    "fan/state/speed",
    "state/temperature/instant",
};

// Runs in process because the plug-in's decimal text is visible here, while the host prints floats
// in base64. Watts are kept, dbm is converted as 10^(x/10)/1000 and db as 10^(x/10): 30 dbm is 1
// W, 0 dbm is 0.001 W and 3 db is 1.995262. The units must match exactly, so "dBm", "W" and "db "
// leave the text as sent. Currents and voltages are divided by 1000: 980 becomes 0.980000.
TEST(ReplyValues, SensorReadings)
{
    // The odd digits come from single precision. 250.7 is stored as about 250.699997, singles near
    // 1234567 are 0.125 apart, so .89 becomes .875, and 16777217 rounds to 16777216. 0.0078125 is
    // exact, hence a true tie that goes to the even 0.007812. A reading stays raw in both power
    // leaves if either form fails: 3e9 would fit as decimal text but exceeds the largest int,
    // 2147483647. If a name holds both words, input wins, although output comes first in the name.
    const SensorCase cases[] = {
        {"watts", 5, "watts", "250.7", "PM0-Output Power",
         {{"state/used-power", "250"}, {"power-supply/state/output-power", "250.699997"}}},
        {"watts, not output", 5, "watts", "250.7", "PM0-Input Power",
         {{"state/used-power", "250"}}},
        // Six decimals of the reading's exact value, a tie to the even one.
        {"watts, a tie to even below", 5, "watts", "0.0078125", "Output Power",
         {{"state/used-power", "0"}, {"power-supply/state/output-power", "0.007812"}}},
        {"watts, a tie to even above", 5, "watts", "0.0234375", "Output Power",
         {{"state/used-power", "0"}, {"power-supply/state/output-power", "0.023438"}}},
        {"watts, below half a millionth", 5, "watts", "0.0000004", "Output Power",
         {{"state/used-power", "0"}, {"power-supply/state/output-power", "0.000000"}}},
        {"watts, negative below half a millionth", 5, "watts", "-0.0000004", "Output Power",
         {{"state/used-power", "0"}, {"power-supply/state/output-power", "-0.000000"}}},
        {"watts, negative", 5, "watts", "-7.9", "Output Power",
         {{"state/used-power", "-7"}, {"power-supply/state/output-power", "-7.900000"}}},
        {"watts, large", 5, "watts", "2000000000", "Output Power",
         {{"state/used-power", "2000000000"},
          {"power-supply/state/output-power", "2000000000.000000"}}},
        // Decimal texts as strtod reads them, into single precision.
        {"watts, a point and no fraction", 5, "watts", "5.", "Output Power",
         {{"state/used-power", "5"}, {"power-supply/state/output-power", "5.000000"}}},
        {"watts, no integer digits", 5, "watts", ".5", "Output Power",
         {{"state/used-power", "0"}, {"power-supply/state/output-power", "0.500000"}}},
        {"watts, leading zeros", 5, "watts", "007.25", "Output Power",
         {{"state/used-power", "7"}, {"power-supply/state/output-power", "7.250000"}}},
        {"watts, fifteen digits", 5, "watts", "1234567.89012345", "Output Power",
         {{"state/used-power", "1234567"},
          {"power-supply/state/output-power", "1234567.875000"}}},
        {"watts, sixteen digits", 5, "watts", "1234567.890123456", "Output Power",
         {{"state/used-power", "1234567"},
          {"power-supply/state/output-power", "1234567.875000"}}},
        {"watts, beyond single precision's integers", 5, "watts", "16777217", "Output Power",
         {{"state/used-power", "16777216"},
          {"power-supply/state/output-power", "16777216.000000"}}},
        {"watts, a second point", 5, "watts", "1.2.3", "Output Power",
         {{"state/used-power", "1"}, {"power-supply/state/output-power", "1.200000"}}},
        {"dbm 30", 5, "dbm", "30", "Output Power",
         {{"state/used-power", "1"}, {"power-supply/state/output-power", "1.000000"}}},
        {"dbm 0", 5, "dbm", "0", "Output Power",
         {{"state/used-power", "0"}, {"power-supply/state/output-power", "0.001000"}}},
        {"dbm -3.5", 5, "dbm", "-3.5", "Output Power",
         {{"state/used-power", "0"}, {"power-supply/state/output-power", "0.000447"}}},
        {"db 3", 5, "db", "3", "Output Power",
         {{"state/used-power", "1"}, {"power-supply/state/output-power", "1.995262"}}},
        {"db 10", 5, "db", "10", "Output Power",
         {{"state/used-power", "10"}, {"power-supply/state/output-power", "10.000000"}}},
        {"dBm", 5, "dBm", "30", "Output Power",
         {{"state/used-power", "30"}, {"power-supply/state/output-power", "30"}}},
        {"W", 5, "W", "7.5", "Output Power",
         {{"state/used-power", "7.5"}, {"power-supply/state/output-power", "7.5"}}},
        {"db and a blank", 5, "db ", "3", "Output Power",
         {{"state/used-power", "3"}, {"power-supply/state/output-power", "3"}}},
        {"no units", 5, nullptr, "3", "Output Power",
         {{"state/used-power", "3"}, {"power-supply/state/output-power", "3"}}},
        {"power without value", 5, "watts", nullptr, "Output Power",
         {{"state/used-power", "<none>"}, {"power-supply/state/output-power", "<none>"}}},
        // Readings that have no six-decimal text in 20 bytes or no integer stay as sent.
        {"watts too large", 5, "watts", "1e30", "Output Power",
         {{"state/used-power", "1e30"}, {"power-supply/state/output-power", "1e30"}}},
        {"watts beyond int", 5, "watts", "3e9", "Output Power",
         {{"state/used-power", "3e9"}, {"power-supply/state/output-power", "3e9"}}},
        {"dbm to infinity", 5, "dbm", "1e9", "Output Power",
         {{"state/used-power", "1e9"}, {"power-supply/state/output-power", "1e9"}}},
        {"watts nan", 5, "watts", "nan", "Output Power",
         {{"state/used-power", "nan"}, {"power-supply/state/output-power", "nan"}}},
        {"input current", 4, nullptr, "980", "PM0-Input Current",
         {{"power-supply/state/input-current", "0.980000"}}},
        {"output current", 4, nullptr, "980", "PM0-Output Current",
         {{"power-supply/state/output-current", "0.980000"}}},
        {"current, both words", 4, nullptr, "980", "Output Current and Input Current",
         {{"power-supply/state/input-current", "0.980000"}}},
        {"current, no word", 4, nullptr, "980", "PM0-Current", {}},
        {"current without value", 4, nullptr, nullptr, "PM0-Input Current",
         {{"power-supply/state/input-current", "<none>"}}},
        {"current too large", 4, nullptr, "1e20", "PM0-Input Current",
         {{"power-supply/state/input-current", "1e20"}}},
        {"input voltage", 1, nullptr, "12000", "PM0-Input Voltage",
         {{"power-supply/state/input-voltage", "12.000000"}}},
        {"output voltage", 1, nullptr, "-250", "PM0-Output Voltage",
         {{"power-supply/state/output-voltage", "-0.250000"}}},
        {"voltage, no word", 1, nullptr, "-250", "PM0-Voltage", {}},
        {"fan speed", 3, "rpm", "8400", "FT0-Fan 1", {{"fan/state/speed", "8400"}}},
        {"temperature", 2, "celsius", "31.5", "Inlet", {{"state/temperature/instant", "31.5"}}},
        {"sub class 0", 0, nullptr, "1", "Output Power", {}},
        {"sub class 6", 6, nullptr, "1", "Output Power", {}},
    };
    for (const SensorCase &c : cases) {
        // A new Run per case, because the paths are looked up in the first component and messages
        // would otherwise accumulate.
        ocptest::Run run;
        EXPECT_EQ(walk(run, inventory(sensor_entity(c))), RC_OK) << c.what;
        for (const char *path : kReadingLeaves) {
            auto it = c.leaves.find(path);
            EXPECT_EQ(oc_text(run, path), it == c.leaves.end() ? "<absent>" : it->second)
                << c.what << ": " << path;
        }
        // These two cases must not merely produce nothing: the mapper has to say that it ignored
        // the reading. The walk still returns RC_OK.
        if (c.sub == 0 || c.sub == 6) {
            EXPECT_TRUE(has_message(run, "TRC:sub_class " + std::to_string(c.sub) +
                                             " does not match any sensors.. Ignoring"))
                << c.what;
        }
    }
}

// Complements the value table with what it leaves out: the namespace of the added leaves and the
// trace lines along the way, including those for readings that end up nowhere.
TEST(ReplyValues, SensorReadingNamespacesAndTraces)
{
    ocptest::Run run;
    walk(run, inventory(entity("PM0-Output Power",
                               basic(cls(11, 5)) + bag("env-sensor-info-xml",
                                                       leaf("value", "-3.5") +
                                                           leaf("units", "dbm")))));
    EXPECT_EQ(oc_leaf(run, "state/used-power")->ns, kPlatform);
    EXPECT_EQ(oc_leaf(run, "power-supply/state/output-power")->ns, kPsu);
    // -3.5 dbm is 10^-0.35 / 1000, about 0.000447 W, so the integer form for used-power is 0. The
    // traces show the values after conversion, not the native -3.5.
    for (const char *m : {"TRC:Power Units: dbm", "TRC:Power Value float- 0.000447",
                          "TRC:Power Value int- 0",
                          "TRC:Entity name PM0-Output Power matches output power sensor, "
                          "updating powersupply-output power"})
        EXPECT_TRUE(has_message(run, m)) << m;

    ocptest::Run fan;
    walk(fan, inventory(entity("FT0", basic(cls(11, 3)) +
                                          bag("env-sensor-info-xml", leaf("value", "1")))));
    EXPECT_EQ(oc_leaf(fan, "fan/state/speed")->ns, kFan);

    // The name contains neither the input nor the output word. The reading is still converted, 980
    // to 0.980000, and traced, but no leaf takes it and a second message says why.
    ocptest::Run current;
    walk(current, inventory(entity("PM0-Current", basic(cls(11, 4)) +
                                                      bag("env-sensor-info-xml",
                                                          leaf("value", "980")))));
    EXPECT_TRUE(has_message(current, "TRC:Current sensor value in Amps: 0.980000"));
    EXPECT_TRUE(has_message(current, "TRC:Entity name PM0-Current does not match power "
                                     "supply input and output current"));

    // Units are present but the value is empty, so there is nothing to convert and the conversion
    // trace must not appear.
    ocptest::Run no_value;
    walk(no_value, inventory(entity("Output Power",
                                    basic(cls(11, 5)) + bag("env-sensor-info-xml",
                                                            "<value/>" +
                                                                leaf("units", "watts")))));
    EXPECT_EQ(no_value.count("TRC:Power Value float- "), 0u);

    // A sensor bag below an entity of another major class is passed over as a whole, with a
    // message that names the class found.
    ocptest::Run other;
    walk(other, inventory(entity("E", basic(cls(10, 2)) +
                                          bag("env-sensor-info-xml", leaf("value", "1")))));
    EXPECT_TRUE(has_message(other, "TRC:major_class 10 does not match sensor.. Ignoring"));
    EXPECT_EQ(oc_leaf(other, "state/used-power"), nullptr);
}

// Without the entity's name the supply's leaves cannot be placed; used power,
// fan speed and temperature need no name.
TEST(ReplyValues, SensorReadingWithoutEntityName)
{
    struct Case {
        // The sub classes are the five sensor kinds. present names a leaf that must survive the
        // failed lookup, absent one that must not appear, and null means that the case makes no
        // such check. Power has both.
        uint32_t sub;
        const char *present;
        const char *absent;
    } cases[] = {
        {4, nullptr, "power-supply/state/input-current"},
        {1, nullptr, "power-supply/state/output-voltage"},
        {5, "state/used-power", "power-supply/state/output-power"},
        {3, "fan/state/speed", nullptr},
        {2, "state/temperature/instant", nullptr},
    };
    for (const Case &c : cases) {
        ocptest::Run run;
        // The entity list mapper makes the first name lookup; the reading's is the second.
        tesk_fault_add("tesk_map_get_node_info", "/inventory/entities/entity", 2, kFault);
        // The names contain the words that would place the reading if the lookup worked: "Input
        // Current" for sub class 4, "Output Power" for 5 and "Output Voltage" for 1. An absent
        // leaf is therefore due to the failed lookup and not to an unmatched name.
        std::string name = c.sub == 1 ? "PM0-Output Voltage" : "Input Current Output Power";
        EXPECT_EQ(walk(run, inventory(entity(name, basic(cls(11, c.sub)) +
                                                       bag("env-sensor-info-xml",
                                                           leaf("value", "980") +
                                                               leaf("units", "watts"))))),
                  RC_OK);
        // Expected for the five sub classes alike, so the name is looked up even for fan speed and
        // temperature, which do not use it. The failure is logged but must not change the return
        // code.
        EXPECT_TRUE(has_message(run, "ERR:tesk_map_get_node_info failed to get name from "
                                     "/inventory/entities/entity rc - " +
                                         std::to_string((int)kFault)))
            << c.sub;
        if (c.present) {
            EXPECT_NE(oc_leaf(run, c.present), nullptr) << c.sub;
        }
        if (c.absent) {
            EXPECT_EQ(oc_leaf(run, c.absent), nullptr) << c.sub;
        }
    }
}

// Without units the reading is treated as one of unknown unit. The value 30 was sent with dbm and
// would normally become 1 and 1.000000; here the native text must reach both power leaves
// unchanged.
TEST(ReplyValues, UnitsLookupFailureLeavesPowerUnconverted)
{
    ocptest::Run run;
    tesk_fault_add("tesk_map_get_node_info", "env-sensor-info-xml", 1, kFault);
    walk(run, inventory(entity("Output Power", basic(cls(11, 5)) +
                                                   bag("env-sensor-info-xml",
                                                       leaf("value", "30") +
                                                           leaf("units", "dbm")))));
    EXPECT_EQ(run.rc, RC_OK);
    EXPECT_EQ(oc_text(run, "state/used-power"), "30");
    EXPECT_EQ(oc_text(run, "power-supply/state/output-power"), "30");
    EXPECT_TRUE(has_message(run, "ERR:tesk_map_get_node_info failed to get units from "
                                 "/inventory/entities/entity/attributes/env-sensor-info-xml "
                                 "rc - " + std::to_string((int)kFault)));
}

TEST(ReplyValues, TemperatureStatisticsOnlyForTemperatureSensors)
{
    // The same four statistics are sent below a temperature sensor and a fan, so the class is the
    // only relevant difference between the two walks.
    const std::string stats = bag("env-sensor-info", leaf("average", "30") +
                                                         leaf("minimum", "27") +
                                                         leaf("maximum", "34") +
                                                         leaf("interval", "300"));
    ocptest::Run temp;
    EXPECT_EQ(walk(temp, inventory(entity("T", basic(cls(11, 2)) + stats))), RC_OK);
    EXPECT_EQ(oc_text(temp, "state/temperature/avg"), "30");
    EXPECT_EQ(oc_text(temp, "state/temperature/min"), "27");
    EXPECT_EQ(oc_text(temp, "state/temperature/max"), "34");
    EXPECT_EQ(oc_text(temp, "state/temperature/interval"), "300");
    EXPECT_EQ(oc_leaf(temp, "state/temperature/avg")->ns, kPlatform);

    ocptest::Run fan;
    EXPECT_EQ(walk(fan, inventory(entity("F", basic(cls(11, 3)) + stats))), RC_OK);
    // The container itself must be missing, not merely empty: the class has to be checked before
    // anything is added below it.
    EXPECT_EQ(oc_leaf(fan, "state/temperature"), nullptr);
    // One message for each of the four statistic leaves, because the class is looked up and tested
    // per leaf rather than once for the bag.
    EXPECT_EQ(fan.count("TRC:major_class and sub_class does not belong to TEMP sensor "
                        "major_class: 11 sub_class: 3.. Skipping"),
              4u);
}

// ---- class lookup ---------------------------------------------------------------------

// Every mapper gated on the class skips its leaf, with RC_OK, when the class
// cannot be read, has no digits, or is read without a text.
TEST(ReplyValues, ClassLookupFailures)
{
    // Each row stands for one mapper that depends on the class. The lookups differ in function and
    // message wording, so the expected texts differ too and must be matched to the letter, up to
    // the code that is appended later.
    struct Case {
        const char *what;
        std::string attributes; // without inv-basic-bag
        // Containers and leaves that must be missing, both after a failed lookup and for a class
        // that reads as 0.
        std::vector<const char *> absent;
        const char *lookup_failed; // message on a failed lookup
    } cases[] = {
        {"capacity", "", {"power-supply"},
         "ERR:tesk_map_get_node_info_mpls_static returned error. Ignoring... rc- "},
        {"enabled", bag("fru-info", leaf("card-administrative-state", "1")), {"power-supply"},
         "ERR:tesk_map_get_node_info_mpls_static_info returned error for composite-class-code "
         "in /inventory/entities/entity/attributes/inv-basic-bag. rc - "},
        {"power admin", bag("fru-info", leaf("power-administrative-state", "1")), {"linecard"},
         "ERR:tesk_map_get_node_info failed to get zq_class_index from "
         "/inventory/entities/entity/attributes/inv-basic-bag. rc - "},
        {"reading", bag("env-sensor-info-xml", leaf("value", "1")), {"state/temperature", "fan"},
         "ERR:tesk_map_get_node_info failed to get zq_class_index from "
         "/inventory/entities/entity/attributes/inv-basic-bag rc - "},
        {"statistic", bag("env-sensor-info", leaf("average", "1")), {"state/temperature"},
         "ERR:tesk_map_get_node_info failed to get zq_class_index from "
         "/inventory/entities/entity/attributes/inv-basic-bag Ignoring... rc - "},
    };
    // Sent in the basic bag for each case. It is what triggers the class lookup of the first row,
    // whose own attributes are empty.
    const std::string capacity = leaf("power-capacity", "3000");
    for (const Case &c : cases) {
        // A lookup that fails: the class code leaf is missing from the bag.
        ocptest::Run failed;
        tesk_fault_add("tesk_map_get_node_info_mpls_static", "composite-class-code", 0, kFault);
        // The document does carry a class, the one of a temperature sensor. The reading and the
        // statistic would thus be translated if the lookup did not fail.
        EXPECT_EQ(walk(failed, inventory(entity("E", basic(cls(11, 2), capacity) + c.attributes))),
                  RC_OK)
            << c.what;
        // The statistic message also prints the text it failed to read, so " (null)" follows the
        // code there. The count of one shows that the mapper logs the failure once and does not
        // try again.
        EXPECT_EQ(failed.count(std::string(c.lookup_failed) + std::to_string((int)kFault) +
                               (std::string(c.what) == "statistic" ? " (null)" : "")),
                  1u)
            << c.what;
        // A class text without digits, and a class leaf without text: class 0.
        for (const std::string &code : {leaf("composite-class-code", "power supply"),
                                        std::string("<composite-class-code/>")}) {
            // The other way to lose the class: the lookup succeeds but the text yields no number.
            // This is no error, so the walk must return RC_OK, and class 0 matches neither a type
            // nor one of the gated mappers.
            ocptest::Run zero;
            EXPECT_EQ(walk(zero, inventory(entity("E", bag("inv-basic-bag", code + capacity) +
                                                           c.attributes))),
                      RC_OK)
                << c.what;
            EXPECT_EQ(oc_leaf(zero, "state/type"), nullptr) << c.what;
            for (const char *path : c.absent)
                EXPECT_EQ(oc_leaf(zero, path), nullptr) << c.what << " " << code;
        }
        for (const char *path : c.absent)
            EXPECT_EQ(oc_leaf(failed, path), nullptr) << c.what << " " << path;
    }
}

// The type comes from up to three inputs. The class gives a first answer; if it gives none, a
// replaceable unit becomes FRU. Once a type is known, a model name containing FILLER turns it into
// FRU. For class (10, 15) with MOD-FILLER-2 the result is FRU instead of LINECARD, while (10, 19)
// with the same model and "false" stays without type.
TEST(ReplyValues, TypeFromReplaceabilityAndModelName)
{
    struct Case {
        uint32_t code;
        // The text must be exactly "true". "True" and "true " with a trailing blank do not count.
        const char *fru;   // nullptr: no is-field-replaceable-unit leaf
        const char *model; // nullptr: no model-name leaf
        const char *type;  // nullptr: no state/type
    } cases[] = {
        {cls(10, 19), "true", nullptr, "FRU"},
        {cls(10, 19), "true", "MOD-FILLER-2", "FRU"},
        {cls(10, 19), "false", "MOD-FILLER-2", nullptr},
        {cls(10, 19), "True", nullptr, nullptr},
        {cls(10, 19), "true ", nullptr, nullptr},
        {cls(10, 19), nullptr, nullptr, nullptr},
        {cls(10, 19), "", nullptr, nullptr},          // read, but without text
        {cls(10, 15), nullptr, "", "LINECARD"},       // likewise
        {cls(10, 15), nullptr, "MOD-FILLER-2", "FRU"},
        {cls(10, 15), "false", "FILLER", "FRU"},
        {cls(10, 15), nullptr, "mod-filler-2", "LINECARD"},
        {cls(10, 15), nullptr, nullptr, "LINECARD"},
    };
    for (const Case &c : cases) {
        // Null leaves the element out, while an empty string sends it without text. Both must be
        // treated as no information, but they take different ways through the lookup.
        std::string more;
        if (c.fru)
            more += leaf("is-field-replaceable-unit", c.fru);
        if (c.model)
            more += leaf("model-name", c.model);
        ocptest::Run run;
        EXPECT_EQ(walk(run, inventory(entity("E", basic(c.code, more)))), RC_OK);
        EXPECT_EQ(oc_text(run, "state/type"), c.type ? c.type : "<absent>")
            << c.code << " " << (c.fru ? c.fru : "-") << " " << (c.model ? c.model : "-");
    }
    // model-name is read only once a type is known.
    ocptest::Run journal;
    walk(journal, inventory(entity("E", basic(cls(10, 19), leaf("is-field-replaceable-unit",
                                                                "false")))),
         ocptest::journaled());
    // The journal records the calls made to the library. For an entity that ends without a type,
    // none of them may mention model-name.
    for (const std::string &line : journal.journal)
        EXPECT_EQ(line.find("model-name"), std::string::npos) << line;
    EXPECT_EQ(journal.count("TRC:oc_hw_comp : FRU"), 0u);

    // A failed lookup of either leaf: no type for the first, the class type for the second.
    ocptest::Run fru_failed;
    // Class (24, 0) has no type of its own and the unit is sent as replaceable, so without the
    // fault the result would be FRU. The missing type shows that the failure was taken as not
    // replaceable.
    tesk_fault_add("tesk_map_get_node_info_mpls_static", "is-field-replaceable-unit", 0, kFault);
    walk(fru_failed, inventory(entity("E", basic(cls(24, 0), leaf("is-field-replaceable-unit",
                                                                  "true")))));
    EXPECT_EQ(oc_leaf(fru_failed, "state/type"), nullptr);
    EXPECT_EQ(fru_failed.count("ERR:tesk_map_get_node_info_mpls_static failed "
                               "/inventory/entities/entity/attributes/inv-basic-bag "
                               "is-field-replaceable-unit: (null) rc - " +
                               std::to_string((int)kFault)),
              1u);
    ocptest::Run model_failed;
    // The model name FILLER would turn the line card into FRU. With the lookup failing, the type
    // found from the class has to stand.
    tesk_fault_add("tesk_map_get_node_info_mpls_static", "model-name", 0, kFault);
    walk(model_failed, inventory(entity("E", basic(cls(10, 15), leaf("model-name", "FILLER")))));
    EXPECT_EQ(oc_text(model_failed, "state/type"), "LINECARD");
}

// ---- power figures --------------------------------------------------------------------

TEST(ReplyValues, AllocatedPowerAndCapacity)
{
    // Allocated power is left out for "0", "0.0" and "05": these texts start with 0, and "05"
    // shows that the numeric value is not what counts. A leaf without value is dropped as well.
    // Capacity is different: it is passed on even without value, but just for major class 6,
    // whatever the sub class, as 0, 1 and 9 show.
    struct Case {
        uint32_t code;
        const char *leaf_xml;
        const char *path;
        const char *text;
    } cases[] = {
        {cls(10, 15), "<allocated-power>150</allocated-power>", "state/allocated-power", "150"},
        {cls(10, 15), "<allocated-power>0</allocated-power>", "state/allocated-power", "<absent>"},
        {cls(10, 15), "<allocated-power>0.0</allocated-power>", "state/allocated-power",
         "<absent>"},
        {cls(10, 15), "<allocated-power>05</allocated-power>", "state/allocated-power",
         "<absent>"},
        {cls(10, 15), "<allocated-power/>", "state/allocated-power", "<absent>"},
        {cls(6, 0), "<power-capacity>3000</power-capacity>", "power-supply/state/capacity",
         "3000"},
        {cls(6, 9), "<power-capacity>1500</power-capacity>", "power-supply/state/capacity",
         "1500"},
        {cls(6, 1), "<power-capacity/>", "power-supply/state/capacity", "<none>"},
        {cls(7, 0), "<power-capacity>3000</power-capacity>", "power-supply/state/capacity",
         "<absent>"},
    };
    for (const Case &c : cases) {
        ocptest::Run run;
        EXPECT_EQ(walk(run, inventory(entity("E", basic(c.code, c.leaf_xml)))), RC_OK);
        EXPECT_EQ(oc_text(run, c.path), c.text) << c.leaf_xml << " class " << c.code;
    }
    ocptest::Run fan;
    walk(fan, inventory(entity("E", basic(cls(7, 0), "<power-capacity>1</power-capacity>"))));
    // The message gives the major class alone, since the sub class plays no part in this test.
    EXPECT_TRUE(has_message(fan, "TRC:major_class and sub_class does not match POWERSUPPLY "
                                 "major_class: 7 .. Skipping"));
    EXPECT_EQ(oc_leaf(fan, "power-supply"), nullptr);
}

TEST(ReplyValues, StatesOnlyForTheirClasses)
{
    // For a line card both halves of the class must match: (10, 16) has the right major and (6,
    // 15) the right sub class, and neither may produce the container. The supply needs the major
    // class alone.
    struct Case {
        uint32_t code;
        const char *fru_leaf;
        const char *container;
        const char *skipped;
    } cases[] = {
        {cls(7, 0), "card-administrative-state", "power-supply",
         "TRC:major_class is not POWER_SUPPLY.. Skipping"},
        {cls(10, 16), "power-administrative-state", "linecard",
         "TRC:major_class and sub_class does not LINECARD major_class: 10 sub_class: 16.. "
         "Skipping"},
        {cls(6, 15), "power-administrative-state", "linecard",
         "TRC:major_class and sub_class does not LINECARD major_class: 6 sub_class: 15.. "
         "Skipping"},
    };
    for (const Case &c : cases) {
        ocptest::Run run;
        EXPECT_EQ(walk(run, inventory(entity("E", basic(c.code) +
                                                      bag("fru-info", leaf(c.fru_leaf, "1"))))),
                  RC_OK);
        // Checks for the container rather than the leaf, so an empty linecard or power-supply left
        // behind would fail the test.
        EXPECT_EQ(oc_leaf(run, c.container), nullptr) << c.skipped;
        EXPECT_TRUE(has_message(run, c.skipped)) << c.skipped;
    }
}

// The operational-state and power-administrative-state conversions log "Start"
// and no "End"; the class and card-administrative-state conversions neither.
TEST(ReplyValues, ConversionsLogStartOnlyWhereTheyShould)
{
    // Runs once with the value 1 and once with leaves that have no value, since the conversions
    // leave by a different way when there is nothing to convert.
    for (const std::string &value : {std::string("1"), std::string()}) {
        auto fru = [&](const char *tag) {
            return value.empty() ? "<" + std::string(tag) + "/>" : leaf(tag, value);
        };
        ocptest::Run run;
        // Two entities are needed because the conversions are reached from different classes: the
        // power administrative state needs a line card, the card administrative state a power
        // supply.
        walk(run, inventory(entity("0/1", basic(cls(10, 15)) +
                                              bag("fru-info",
                                                  fru("card-operational-state") +
                                                      fru("power-administrative-state"))) +
                            entity("0/PM0", basic(cls(6, 0)) +
                                                bag("fru-info",
                                                    fru("card-administrative-state")))));
        EXPECT_EQ(run.rc, RC_OK);
        // Exact counts for the whole walk. The power administrative state is written to config and
        // state but must be converted once, so more than one Start would mean a repeated
        // conversion.
        const struct {
            const char *func;
            size_t starts;
        } conversions[] = {
            {"zq_inv_to_oc_plat_class_conv", 0},
            {"zq_inv_to_oc_plat_oper_state_conv", 1},
            {"zq_inv_to_oc_plat_power_admin_state_conv", 1},
            {"zq_inv_to_oc_plat_card_admin_state_conv", 0},
        };
        for (const auto &c : conversions) {
            EXPECT_EQ(traced(run, c.func, "Start"), c.starts) << c.func << " '" << value << "'";
            EXPECT_EQ(traced(run, c.func, "End"), 0u) << c.func << " '" << value << "'";
        }
        // Without a value these two conversions must also trace that they return null, once each.
        // That is the empty result the value tables describe for the same input.
        if (value.empty()) {
            EXPECT_EQ(traced(run, "zq_inv_to_oc_plat_oper_state_conv", "Returning NULL"), 1u);
            EXPECT_EQ(traced(run, "zq_inv_to_oc_plat_power_admin_state_conv", "Returning NULL"),
                      1u);
        }
    }
}

// ---- the config-leaf test -------------------------------------------------------------

TEST(ReplyValues, ConfigLeafTest)
{
    // held_back states whether config leaves are withheld. In these rows that happens exactly when
    // the mode is 2 and the options are not zero. Bit 28 is the highest bit of 0x1fffffff, so the
    // rows try the lowest bit, the highest one and the full set. Mode 3 with the full set
    // withholds nothing.
    struct Case {
        uint32_t mode, options;
        bool held_back;
    } cases[] = {
        {0, 0, false}, {2, 0, false},         {2, 1, true},  {2, 1u << 28, true},
        {1, 1, false}, {3, 0x1fffffff, false}, {2, 0x1fffffff, true},
    };
    // One document that yields the three config leaves under test, from the component name, the
    // subentity and the administrative power state, each with its state twin, and also the
    // supply's enabled pair.
    const std::string xml = inventory(
        entity("0/1",
               basic(cls(10, 15), leaf("name", "0/1")) +
                   bag("fru-info", leaf("power-administrative-state", "1")),
               "<subentities><subentity><name>S</name><subentity-name>S</subentity-name>"
               "</subentity></subentities>") +
        entity("0/PM0", basic(cls(6, 0)) + bag("fru-info", leaf("card-administrative-state",
                                                                "1"))));
    for (const Case &c : cases) {
        Options opt;
        opt.config_leaf_mode = c.mode;
        opt.config_leaf_options = c.options;
        ocptest::Run run;
        EXPECT_EQ(walk(run, xml, opt), RC_OK);
        std::string why = "mode " + std::to_string(c.mode) + " options " +
                          std::to_string(c.options);
        const char *config_leaves[] = {"config/name", "subcomponents/subcomponent/config/name",
                                       "linecard/config/power-admin-state"};
        const char *state_leaves[] = {"state/name", "subcomponents/subcomponent/state/name",
                                      "linecard/state/power-admin-state"};
        for (const char *p : config_leaves)
            EXPECT_EQ(oc_leaf(run, p, "0/1") == nullptr, c.held_back) << why << " " << p;
        // The state twins must be present in each row: withholding a config leaf may not take the
        // rest of its mapper's work with it.
        for (const char *p : state_leaves)
            EXPECT_NE(oc_leaf(run, p, "0/1"), nullptr) << why << " " << p;
        // The supply's config/enabled is not subject to the setting. It is expected in each row,
        // also in those where the other config leaves are held back.
        EXPECT_EQ(oc_text(run, "power-supply/config/enabled", "0/PM0"), "true") << why;
        EXPECT_EQ(oc_text(run, "power-supply/state/enabled", "0/PM0"), "true") << why;
    }
}

// ---- failures -------------------------------------------------------------------------

TEST(ReplyValues, FailedAddsEndTheWalkWithTheirCode)
{
    // Each row makes one add fail and states what must follow from it: the code returned by the
    // walk, the message logged, and the later adds that may no longer happen.
    struct Case {
        const char *path;                 // the add that fails
        std::string attributes;
        std::string message;              // ERR line, before the code
        // Filled where the same entity would otherwise have produced another leaf after the
        // failing one, for example state/id from the unique id that follows the class code.
        std::vector<const char *> absent; // not added after the failure
        // The default serves rows that do not depend on the name. Voltage, current and output
        // power rows must override it, or the reading would match no leaf and the failing add
        // would not be reached.
        const char *entity = "E";         // the entity's name, which sensors read
    } cases[] = {
        {"state/type", basic(cls(10, 15), leaf("unique-id", "7")),
         "ERR:ymap_xo_oc_plat_varnokzemzqinvmgroper_man_leaf_lvla_inventory_invbasicbag_"
         "compositeclasscode : Error in tesk_map_datatree_add_path_flagged - ",
         {"state/id"}},
        {"state/oper-status", basic(cls(10, 15)) + bag("fru-info",
                                                       leaf("card-operational-state", "2")),
         "ERR:Error in tesk_map_datatree_add_path_flagged for "
         "/components/component/state/oper-status oc_oper_status - ACTIVE rc- ",
         {}},
        {"power-supply/config/enabled",
         basic(cls(6, 0)) + bag("fru-info", leaf("card-administrative-state", "1")),
         "ERR:Error in tesk_map_datatree_add_path_flagged for "
         "/components/component/power-supply/config/enabled rc - ",
         {"power-supply/state/enabled"}},
        {"linecard/state/power-admin-state",
         basic(cls(10, 15)) + bag("fru-info", leaf("power-administrative-state", "3")),
         "ERR:tesk_map_datatree_add_path_flagged returned errorfor "
         "/components/component/linecard/state/power-admin-state oc_power_admin_state "
         "POWER_ENABLED rc- ",
         {}},
        {"state/allocated-power", basic(cls(10, 15), leaf("allocated-power", "150")),
         "ERR:tesk_map_datatree_add_path_flagged returned error for "
         "/components/component/state/allocated-power allocated-power 150 rc- ",
         {}},
        {"power-supply/state/capacity", basic(cls(6, 0), leaf("power-capacity", "9")),
         "ERR:tesk_map_datatree_add_path_flagged returned errorfor "
         "/components/component/power-supply/state/capacity oc_power_capacity 9 rc- ",
         {}},
        {"power-supply/state/output-voltage",
         basic(cls(11, 1)) + bag("env-sensor-info-xml", leaf("value", "1")),
         "ERR:tesk_map_datatree_add_path_flagged failed for "
         "/components/component/power-supply/state/output-voltage rc- ",
         {}, "Output Voltage"},
        {"power-supply/state/input-voltage",
         basic(cls(11, 1)) + bag("env-sensor-info-xml", leaf("value", "1")),
         "ERR:tesk_map_datatree_add_path_flagged failed for "
         "/components/component/power-supply/state/input-voltage rc - ",
         {}, "Input Voltage"},
        {"power-supply/state/input-current",
         basic(cls(11, 4)) + bag("env-sensor-info-xml", leaf("value", "1")),
         "ERR:tesk_map_datatree_add_path_flagged failed for "
         "/components/component/power-supply/state/input-current rc - ",
         {}, "Input Current"},
        {"power-supply/state/output-current",
         basic(cls(11, 4)) + bag("env-sensor-info-xml", leaf("value", "1")),
         "ERR:tesk_map_datatree_add_path_flagged failed for "
         "/components/component/power-supply/state/output-current rc - ",
         {}, "Output Current"},
        {"fan/state/speed", basic(cls(11, 3)) + bag("env-sensor-info-xml", leaf("value", "1")),
         "ERR:tesk_map_datatree_add_path_flagged failed for "
         "/components/component/fan/state/speed rc - ",
         {}},
        {"state/temperature/instant",
         basic(cls(11, 2)) + bag("env-sensor-info-xml", leaf("value", "1")),
         "ERR:tesk_map_datatree_add_path_flagged failed for "
         "/components/component/state/temperature/instant rc - ",
         {}},
        {"power-supply/state/output-power",
         basic(cls(11, 5)) + bag("env-sensor-info-xml", leaf("value", "1") + leaf("units", "watts")),
         "ERR:tesk_map_datatree_add_path_flagged failed for "
         "/components/component/power-supply/state/output-power rc - ",
         {}, "Output Power"},
        {"linecard/config/power-admin-state",
         basic(cls(10, 15)) + bag("fru-info", leaf("power-administrative-state", "3")),
         "ERR:tesk_map_datatree_add_path_flagged returned errorfor "
         "/components/component/linecard/config/power-admin-state oc_power_admin_state "
         "POWER_ENABLED rc- ",
         {"linecard/state/power-admin-state"}},
        {"power-supply/state/enabled",
         basic(cls(6, 0)) + bag("fru-info", leaf("card-administrative-state", "2")),
         "ERR:Error in tesk_map_datatree_add_path_flagged for "
         "/components/component/power-supply/state/enabled rc - ",
         {}},
    };
    for (const Case &c : cases) {
        ocptest::Run run;
        // Fails the first add that matches the path; adds for other paths go through. The row thus
        // needs attributes that lead to this very add.
        tesk_fault_add("tesk_map_datatree_add_path_flagged", c.path, 1, kFault);
        const std::string name = c.entity;
        // A second entity that is not walked once the first fails.
        EXPECT_EQ(walk(run, inventory(entity(name, c.attributes) +
                                      entity("NEXT", basic(cls(1, 0))))),
                  kFault)
            << c.path;
        // The message ends with the signed code and must appear exactly once: logging by an outer
        // level as well, in the same words, would be a regression.
        EXPECT_EQ(run.count(c.message + std::to_string((int)kFault)), 1u) << c.message;
        for (const char *p : c.absent)
            EXPECT_EQ(oc_leaf(run, p), nullptr) << c.path << ": " << p;
        // Shows that the error ended the entity loop instead of just the current entity.
        EXPECT_EQ(component(tesk_tree_root(run.output), "NEXT"), nullptr) << c.path;
        // The hierarchy kept in the context has to be unwound on the error path too, back to depth
        // 0, not just after a successful walk.
        EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
    }
    // No value namespace on a node added before the failing one.
    ocptest::Run half;
    // The config leaf is added before the state leaf, so failing the state add leaves the config
    // leaf in the tree, where its marks can be inspected.
    tesk_fault_add("tesk_map_datatree_add_path_flagged", "linecard/state", 1, kFault);
    walk(half, inventory(entity("E", basic(cls(10, 15)) +
                                         bag("fru-info",
                                             leaf("power-administrative-state", "1")))));
    const tesk_node_t *config = oc_leaf(half, "linecard/config/power-admin-state");
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->mark_flags & MARK_VALUE_NS);

    // A failed used-power add is logged; the output-power add after it decides.
    ocptest::Run power;
    // The exception to the rule tested above: losing used-power does not end the walk. The code of
    // the following output-power add replaces it, so the result is RC_OK and the value 2 arrives
    // as 2.000000.
    tesk_fault_add("tesk_map_datatree_add_path_flagged", "state/used-power", 1, kFault);
    EXPECT_EQ(walk(power, inventory(entity("Output Power",
                                           basic(cls(11, 5)) +
                                               bag("env-sensor-info-xml",
                                                   leaf("value", "2") + leaf("units", "watts"))))),
              RC_OK);
    EXPECT_EQ(power.count("ERR:tesk_map_datatree_add_path_flagged failed for "
                          "/components/component/state/used-power rc - " +
                          std::to_string((int)kFault)),
              1u);
    EXPECT_EQ(oc_text(power, "power-supply/state/output-power", "Output Power"), "2.000000");
}

// A unique id gives state/id and the extension's state/entity-id; that a
// failing first add of such a two-add leaf is not reported is held by the
// failure sweep (test_failure_sweep.cpp).
TEST(ReplyValues, UniqueIdGivesIdAndEntityId)
{
    // One native leaf leads to two adds with the same text in different namespaces: the id belongs
    // to the platform model and the entity-id to the extension.
    ocptest::Run ext;
    walk(ext, inventory(entity("E", basic(cls(1, 0), leaf("unique-id", "77")))));
    EXPECT_EQ(oc_text(ext, "state/id"), "77");
    EXPECT_EQ(oc_text(ext, "state/entity-id"), "77");
    EXPECT_EQ(oc_leaf(ext, "state/entity-id")->ns, kExt);
    EXPECT_EQ(oc_leaf(ext, "state/id")->ns, kPlatform);
}

// ---- the bag walk -----------------------------------------------------------------------

TEST(ReplyValues, BagWalk)
{
    // Declares the prefix for the host's xpath-error attribute, with which the document below
    // marks two leaves as having an xpath error.
    const std::string host_ns = "xmlns:h=\"urn:ocplat-map:host\"";
    ocptest::Run run;
    // One bag that mixes the cases a walk has to tell apart: plain leaves, leaves marked with an
    // xpath error, one without value, a known tag in a foreign namespace, an unknown foreign tag,
    // and a native tag that has no mapper.
    walk(run, inventory(entity(
                  "E",
                  "<inv-basic-bag " + host_ns + ">" + leaf("serial-number", "S1") +
                      "<firmware-revision h:xpath-error=\"true\">F1</firmware-revision>"
                      "<hardware-revision h:xpath-error=\"true\">H1</hardware-revision>" +
                      leaf("model-name", "M") + leaf("manufacturer-name", "V") +
                      "<software-revision/>" +
                      "<description xmlns=\"urn:other\">D</description>"
                      "<vendor-extra xmlns=\"urn:other\">X</vendor-extra></inv-basic-bag>" +
                      bag("fru-info", "<extra xmlns=\"urn:other\">1</extra>"))));
    EXPECT_EQ(run.rc, RC_OK);
    EXPECT_EQ(oc_text(run, "state/serial-no"), "S1");
    EXPECT_EQ(oc_text(run, "state/mfg-name"), "V");
    EXPECT_EQ(oc_text(run, "state/firmware-version"), "F1");
    EXPECT_EQ(oc_text(run, "state/hardware-version"), "H1");
    // A leaf without value is added all the same, without value.
    EXPECT_EQ(oc_text(run, "state/software-version"), "<none>");
    // Tags are tested before namespaces.
    EXPECT_EQ(oc_text(run, "state/description"), "D");
    // The xpath error test is made under firmware-revision, not hardware-revision.
    EXPECT_EQ(run.count("TRC:got xpath error node "), 1u);
    // Besides the trace line, the marked firmware-revision must leave a flag on the request, while
    // its value F1 is still translated.
    EXPECT_TRUE(run.req.request_flags & REQ_XPATH_ERROR);
    // model-name is native but not walked.
    EXPECT_EQ(run.count("TRC:Unsupported tag. Ignoring."), 1u);
    // Foreign children go to the bags' hooks.
    EXPECT_EQ(traced(run, "ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory_attributes_"
                          "invbasicbag_parse_augments", "Start"), 1u);
    // Just one foreign element per bag reaches the hook. description is foreign too but was taken
    // by its tag, so in the basic bag only vendor-extra is left for it.
    EXPECT_EQ(traced(run, "ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory_attributes_"
                          "fruinfo_parse_augments", "Start"), 1u);
    // Each level entered during the walk must have been left again, and without a recorded fault,
    // even though several children were skipped or passed to hooks.
    EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
    EXPECT_EQ(tesk_ctx_hierarchy_faults(&run.ctx), 0u);
}

// The two native names have different jobs. name becomes the list key, while subentity-name fills
// config/name and state/name. Distinct texts, "A" and "A name", reveal a mix-up.
TEST(ReplyValues, SubentityBecomesSubcomponent)
{
    ocptest::Run run;
    walk(run, inventory(entity("E", basic(cls(1, 0)),
                               "<subentities><subentity><name>A</name>"
                               "<subentity-name>A name</subentity-name></subentity>"
                               "<subentity><name>B</name></subentity></subentities>")));
    EXPECT_EQ(run.rc, RC_OK);
    const tesk_node_t *subs = oc_leaf(run, "subcomponents");
    ASSERT_NE(subs, nullptr);
    // Fatal because the lines below index the children directly, up to the second one.
    ASSERT_EQ(subs->child_count, 2u);
    EXPECT_EQ(text_of(ocptest::find(&subs->children[0], "name")), "A");
    EXPECT_EQ(text_of(ocptest::find(&subs->children[0], "config/name")), "A name");
    EXPECT_EQ(text_of(ocptest::find(&subs->children[0], "state/name")), "A name");
    EXPECT_EQ(text_of(ocptest::find(&subs->children[1], "name")), "B");
    // The second subentity has no subentity-name, so it consists of its key and must not get an
    // empty state container.
    EXPECT_EQ(ocptest::find(&subs->children[1], "state"), nullptr);
}

// ---- missing arguments ------------------------------------------------------------------

using Mapper = uint32_t (*)(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);

// The list of mappers under test, kept once and expanded twice: by VALS_DECLARE into declarations
// and by VALS_ENTRY into table rows. A mapper added here is declared and tested without further
// change; the name is given without the common prefix, which both macros add.
#define VALS_MAPPERS(X)                                                                  \
    X(leaf_lvla_inventory_invassetbag_manufacturerassemblynumber)                        \
    X(leaf_lvla_inventory_invbasicbag_name)                                              \
    X(leaf_lvla_inventory_invbasicbag_uniqueid)                                          \
    X(leaf_lvla_inventory_invbasicbag_compositeclasscode)                                \
    X(leaf_lvla_inventory_fruinfo_cardadministrativestate)                               \
    X(leaf_lvla_inventory_subentity_subentityname)                                       \
    X(list_lvla_inventory_subentities_subentity)                                         \
    X(leaf_lvla_inventory_envsensorinfoxml_value)                                        \
    X(leaf_lvla_inventory_envsensorinfo_average)                                         \
    X(man_leaf_lvla_inventory_invbasicbag_compositeclasscode)                            \
    X(man_leaf_lvla_inventory_invbasicbag_allocatedpower)                                \
    X(man_leaf_lvla_inventory_invbasicbag_powercapacity)                                 \
    X(man_leaf_lvla_inventory_fruinfo_cardadministrativestate)                           \
    X(man_leaf_lvla_inventory_fruinfo_poweradministrativestate)                          \
    X(man_leaf_lvla_inventory_fruinfo_cardoperationalstate)                              \
    X(man_leaf_lvla_inventory_envsensorinfoxml_value)

// C linkage keeps the plain symbol name, so a declaration inside this unnamed namespace still
// links to the plug-in's function.
#define VALS_DECLARE(name)                                                               \
    extern "C" uint32_t ymap_xo_oc_plat_varnokzemzqinvmgroper_##name(                    \
        tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);
VALS_MAPPERS(VALS_DECLARE)

TEST(ReplyValues, MappersRefuseMissingArguments)
{
#define VALS_ENTRY(name) {#name, ymap_xo_oc_plat_varnokzemzqinvmgroper_##name},
    // Each row pairs the stringised name with the function pointer, so a failed expectation can
    // tell which mapper it was.
    const std::pair<const char *, Mapper> mappers[] = {VALS_MAPPERS(VALS_ENTRY)};
    ocptest::Run run;
    // A complete walk first, to obtain a used context together with a real input node and output
    // root. In the calls below exactly one argument is then missing, so the refusal can be traced
    // to it.
    walk(run, inventory(entity("E", basic(cls(1, 0)))));
    tesk_node_t *out = tesk_tree_root(run.output);
    tesk_node_t *node = ocptest::find(tesk_tree_root(run.input), "inventory");
    for (const auto &m : mappers) {
        // The context is shared by the whole loop, so the count keeps growing and has to be taken
        // afresh for each mapper. The two refused calls must record one error path each, hence the
        // difference of 2.
        size_t reported = tesk_ctx_error_path_count(&run.ctx);
        EXPECT_EQ(m.second(&run.ctx, nullptr, out), RC_INVALID_ARGS) << m.first;
        EXPECT_EQ(m.second(&run.ctx, node, nullptr), RC_INVALID_ARGS) << m.first;
        EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), reported + 2) << m.first;
    }
}

} // namespace
