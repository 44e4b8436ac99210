// Request translation of the linecard, power-supply, extension and fan
// augments: their conversions and mappers, the augment entries and wrappers,
// and the models' defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>


#include "platform/platform.h"
#include "siblings/siblings.h"
#include "support.h"
#include "support_entries.h"
#include "support_host.h"
#include "support_journal.h"
#include "tesk/tesk_stub.h"

extern "C" {
// The same type as ConversionSlot, char[256], spelled again so that these conversions fit the
// template parameter of run_conversion. A conversion writes into an array of such slots and
// returns how many codes it gives.
typedef char slot_t[256];
// A function type, not a pointer: one declaration can then name many functions, and map_fn * can
// serve as a template argument and as a table field. cont_fn below has one more parameter, a
// uint32_t before the output node, so it needs the container adapter to be run as an Entry.
typedef uint32_t map_fn(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);
typedef uint32_t cont_fn(tesk_map_ctx_t *, tesk_node_t *, uint32_t, tesk_node_t *);
uint32_t oc_plat_to_zq_inv_power_admin_state_conv(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *,
                                                  slot_t *);
uint32_t oc_plat_to_zq_inv_power_supply_enabled_conv(tesk_map_ctx_t *, tesk_node_t *,
                                                     tesk_node_t *, slot_t *);
// MAN_(psu_inputcurrent) pastes to
// ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_psu_inputcurrent, and AUG_(psu,
// augment_lvla_state) to ymap_ox_oc_plat_openconfigplatformpsu_augment_lvla_state, with no
// underscore before the model.
#define MAN_(x) ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_##x
#define AUG_(model, x) ymap_ox_oc_plat_openconfigplatform##model##_##x
map_fn MAN_(linecard_config_poweradminstate), MAN_(linecard_state_poweradminstate),
    MAN_(linecard_state_slotid), MAN_(powersupply_config_enabled),
    MAN_(powersupply_state_enabled), MAN_(powersupply_state_capacity), MAN_(psu_inputcurrent),
    MAN_(psu_inputvoltage), MAN_(psu_outputcurrent), MAN_(psu_outputvoltage),
    MAN_(psu_outputpower), MAN_(fan_state_speed);
map_fn AUG_(ext, leaf_lvla_entityid), AUG_(psu, leaf_lvlb_enabled), AUG_(fan, leaf_lvla_speed);
map_fn AUG_(linecard, augment_lvla_component), AUG_(psu, augment_lvla_config),
    AUG_(psu, augment_lvla_state),
    AUG_(ext, augment_lvla_state), AUG_(fan, augment_lvla_state);
map_fn AUG_(psu, lvla_state_parse_augments);
// Declares three defaults of a model: leaf and list take the mapper form, the container the one
// with the extra argument. The last semicolon is part of the macro, so its uses carry none.
#define DEFAULTS_(model) \
    map_fn AUG_(model, duck_map_leaf), AUG_(model, duck_map_list); cont_fn AUG_(model, duck_map_container);
DEFAULTS_(linecard)
DEFAULTS_(psu)
DEFAULTS_(ext)
DEFAULTS_(fan)
cont_fn AUG_(linecard, cont_lvla_linecard_state);
#define HOOK_(x) ymap_ox_oc_plat_openconfigplatform_lvla_components_##x##_parse_augments
map_fn HOOK_(component), HOOK_(component_state), HOOK_(fan_state), HOOK_(powersupply_state),
    HOOK_(powersupply_config);
map_fn ymap_ox_oc_plat_openconfigplatform_augment_lvla_state;
int oc_optical_is_component_optical_channel(const char *);
int oc_optical_is_component_transceiver(const char *);
}

namespace {

using Strings = std::vector<std::string>;
using ocptest::Entry;
using ocptest::Options;
using Req = ocptest::Run;
using ocptest::native_adds;

// Returned by the adds that a test makes fail. The log prints codes as signed decimals, so
// expected messages convert through int: 0xaaf2e900 reads -1426921216 there.
constexpr uint32_t kFault = 0xaaf2e900u;
// The op code for an edit in these tests, as against OP_READ_OPER and OP_READ_CONFIG.
constexpr uint32_t kEditCode = 2;
constexpr const char *kAdd = "tesk_map_datatree_add_path_flagged";

constexpr const char *kPlatform = "http://openconfig.net/yang/platform";
constexpr const char *kPsu = "http://openconfig.net/yang/platform/psu";
constexpr const char *kFan = "http://openconfig.net/yang/platform/fan";
constexpr const char *kExt = "http://openconfig.net/yang/platform/extension";
constexpr const char *kLinecard = "http://openconfig.net/yang/platform/linecard";

// An element of namespace ns; NULL value: none.
std::string leaf(const char *ns, const char *tag, const char *value = nullptr)
{
    return ocptest::element(ns, tag, value);
}

// Counts the key lookups of a run. The blank after the name keeps a longer function name from
// counting, and rfind at position 0 tests the start of the line alone.
size_t lookups(const Req &run)
{
    size_t n = 0;
    for (const std::string &line : run.journal)
        n += line.rfind("tesk_map_get_node_info ", 0) == 0;
    return n;
}

// The functions that logged "Start", in order (trace-buffer lines).
Strings started(const Req &run)
{
    Strings out;
    // A line such as "a: TRC: foo: b,Start" gives foo: from is the colon before TRC, 7 is the
    // length of ": TRC: ", and to is the next colon. Without the marker from is npos and from + 7
    // wraps round to 6; that search does no harm, and the test below drops the line.
    for (const std::string &line : run.traces) {
        size_t from = line.find(": TRC: ");
        size_t to = line.find(':', from + 7);
        if (from != std::string::npos && line.find(",Start") != std::string::npos)
            out.push_back(line.substr(from + 7, to - from - 7));
    }
    return out;
}

// Journals the run, since native_adds and lookups read run.journal and would find it empty
// otherwise.
Options opts(uint32_t op = OP_READ_OPER)
{
    return ocptest::journaled(op);
}

// Paths as native_adds shortens them. In expected adds a bare path is a selection, made without a
// value, while a path ending in = is an add whose value is the empty string; the tables below use
// both, and the two are not interchangeable.
const std::string kClass = "inv-basic-bag/composite-class-code";
const std::string kValue = "env-sensor-info-xml/value";
const std::string kUnits = "env-sensor-info-xml/units";

// ---- conversions ------------------------------------------------------------------------

using ocptest::run_conversion;

// One row of a conversion table. slots may list places beyond count: kUntouched there shows that
// the conversion wrote nothing to them. With message NULL the log is not checked.
struct ConvCase {
    const char *value; // NULL: a leaf without value
    uint32_t count;
    Strings slots;     // what the first slots hold afterwards
    const char *message;
};

// Runs conv with the leaf as input and then reads g_conversion, which run_conversion prefills and
// fills while the entry runs. Slots compare as C strings, up to their first zero byte, and just
// those the row lists.
void check_conversion(Entry conv, const char *tag, const ConvCase &c)
{
    SCOPED_TRACE(c.value ? c.value : "(no value)");
    Req run;
    ocptest::request(run, conv, leaf(kPlatform, tag, c.value), opts());
    EXPECT_EQ(ocptest::g_conversion.count, c.count);
    for (size_t i = 0; i < c.slots.size(); i++)
        EXPECT_EQ(ocptest::g_conversion.slots[i], c.slots[i]) << "slot " << i;
    if (c.message) {
        EXPECT_EQ(run.count(c.message), 1u) << testing::PrintToString(run.messages());
    }
}

const std::string kUntouched(255, 'x');

void PrintTo(const ConvCase &c, std::ostream *os)
{
    *os << (c.value ? c.value : "(no value)");
}

class PowerAdminStateTable : public ::testing::TestWithParam<ConvCase> {};

TEST_P(PowerAdminStateTable, CodesOfEveryRow)
{
    check_conversion(run_conversion<oc_plat_to_zq_inv_power_admin_state_conv>,
                     "power-admin-state", GetParam());
}

// The trailing text of POWER_ENABLED_LATER and POWER_DISABLEDX changes nothing: the match covers
// the leading characters alone, and case counts. An unknown value gives no codes but empties the
// first slot; a leaf without a value gives one code, the empty string, which is not the same as
// none.
INSTANTIATE_TEST_SUITE_P(
    Rows, PowerAdminStateTable,
    ::testing::Values(
        ConvCase{"POWER_ENABLED", 3, {"1", "3", "4"}, "TRC:Number of ZQ Power Admin state - 3"},
        ConvCase{"POWER_ENABLED_LATER", 3, {"1", "3", "4"}, nullptr},
        ConvCase{"POWER_DISABLED", 1, {"2", kUntouched}, "TRC:Number of ZQ Power Admin state - 1"},
        ConvCase{"POWER_DISABLEDX", 1, {"2"}, nullptr},
        ConvCase{"power_enabled", 0, {"", kUntouched},
                 "TRC:Unknown Power admin state - power_enabled, Returning NULL"},
        ConvCase{nullptr, 1, {"", kUntouched}, nullptr}),
    [](const auto &info) { return ocptest::case_name(info.param.value); });

class PowerSupplyEnabledTable : public ::testing::TestWithParam<ConvCase> {};

TEST_P(PowerSupplyEnabledTable, CodesOfEveryRow)
{
    check_conversion(run_conversion<oc_plat_to_zq_inv_power_supply_enabled_conv>, "enabled",
                     GetParam());
}

// true matches by its leading characters too, so trueish gives code 1. Unlike in the power-admin
// conversion, an unknown value such as TRUE leaves the first slot untouched, so a caller has to go
// by the count of 0 and not by the slot's text.
INSTANTIATE_TEST_SUITE_P(
    Rows, PowerSupplyEnabledTable,
    ::testing::Values(ConvCase{"true", 1, {"1", kUntouched}, "TRC:Power state is enabled"},
                      ConvCase{"trueish", 1, {"1"}, "TRC:Power state is trueish"},
                      ConvCase{"false", 3, {"2", "3", "4", kUntouched},
                               "TRC:Power state is disabled"},
                      ConvCase{"TRUE", 0, {kUntouched}, "ERR:Input received is not expected"},
                      ConvCase{nullptr, 1, {"", kUntouched}, "TRC:No input received."}),
    [](const auto &info) { return ocptest::case_name(info.param.value); });

// Pins which conversion logs its start: the power-admin one does and logs no end, the enabled one
// logs neither. The second request clears the messages of the first, and a sum of 0 means that
// both counts are 0.
TEST(AugmentConversion, LogStartOnlyWherePartsSay)
{
    Req run;
    ocptest::request(run, run_conversion<oc_plat_to_zq_inv_power_admin_state_conv>,
                     leaf(kLinecard, "power-admin-state", "POWER_ENABLED"), opts());
    EXPECT_EQ(run.count("TRC:Start"), 1u);
    EXPECT_EQ(run.count("TRC:End"), 0u);
    ocptest::request(run, run_conversion<oc_plat_to_zq_inv_power_supply_enabled_conv>,
                     leaf(kPsu, "enabled", "true"), opts());
    EXPECT_EQ(run.count("TRC:Start") + run.count("TRC:End"), 0u);
}

// Fn on a broken node: one of its pointers cleared, its flags left as they are.
template <auto Field, ocptest::Entry Fn>
uint32_t cleared(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    // Field is a member pointer given as template argument, so this one function can clear the
    // value, tag, children or namespace of the input node. It changes the parsed tree itself,
    // after loading and just before Fn sees it.
    node->*Field = nullptr;
    return Fn(ctx, node, out);
}

// A node flagged as carrying a value whose text is missing carries none.
TEST(AugmentConversion, ValueFlagWithoutTextIsNoValue)
{
    constexpr auto value = &tesk_node_t::value;
    Req run;
    // The node keeps the flag that says it has a value, so a conversion that went by the flag
    // alone would read through a null pointer. Both conversions are expected to act as for an
    // absent value: one code, the empty string.
    ocptest::request(run, cleared<value, run_conversion<oc_plat_to_zq_inv_power_supply_enabled_conv>>,
                     leaf(kPsu, "enabled", "true"), opts());
    EXPECT_EQ(ocptest::g_conversion.count, 1u);
    EXPECT_STREQ(ocptest::g_conversion.slots[0], "");
    EXPECT_EQ(run.messages(), Strings{"TRC:No input received."});
    ocptest::request(run, cleared<value, run_conversion<oc_plat_to_zq_inv_power_admin_state_conv>>,
                     leaf(kLinecard, "power-admin-state", "POWER_ENABLED"), opts());
    EXPECT_EQ(ocptest::g_conversion.count, 1u);
    EXPECT_STREQ(ocptest::g_conversion.slots[0], "");
}

// ---- expanding mappers (no component entry around them: no key) ---------------------

struct ExpandCase {
    // mapper, tag, value and op make the run; adds and lookups are expectations. lookups also
    // gives the number of failed key lookups logged, since no component surrounds the leaf.
    map_fn *mapper;
    const char *tag;
    const char *value;
    uint32_t op;
    Strings adds;
    size_t lookups;
};

TEST(AugmentExpansion, ValuesAndCodes)
{
    // For POWER_ENABLED the adds are the class code, code 1 in the entity at hand, and then a new
    // list entry, +, before each of the codes 3 and 4. The key is looked up once for the run, not
    // once per code, and not at all for an unknown value or in an edit. Unknown values differ by
    // mapper: power-admin-state passes Power_Enabled on as it is, enabled selects its native state
    // without a value. An edit gives the class code alone.
    const std::string pas = "fru-info/power-administrative-state";
    const std::string cas = "fru-info/card-administrative-state";
    const ExpandCase cases[] = {
        {MAN_(linecard_state_poweradminstate), "power-admin-state", "POWER_ENABLED", OP_READ_OPER,
         {kClass, pas + "=1", "+", pas + "=3", "+", pas + "=4"}, 1},
        {MAN_(linecard_config_poweradminstate), "power-admin-state", "POWER_DISABLED",
         OP_READ_CONFIG, {kClass, pas + "=2"}, 1},
        {MAN_(linecard_config_poweradminstate), "power-admin-state", "Power_Enabled", OP_READ_OPER,
         {kClass, pas + "=Power_Enabled"}, 0},
        // A leaf without value: one empty code (a selection in the native request).
        {MAN_(linecard_state_poweradminstate), "power-admin-state", nullptr, OP_READ_OPER,
         {kClass, pas + "="}, 1},
        {MAN_(linecard_state_poweradminstate), "power-admin-state", "POWER_ENABLED", kEditCode,
         {kClass}, 0},
        {MAN_(powersupply_state_enabled), "enabled", "false", OP_READ_OPER,
         {kClass, cas + "=2", "+", cas + "=3", "+", cas + "=4"}, 1},
        {MAN_(powersupply_config_enabled), "enabled", "true", OP_READ_CONFIG,
         {kClass, cas + "=1"}, 1},
        {MAN_(powersupply_config_enabled), "enabled", "TRUE", OP_READ_OPER, {kClass, cas}, 0},
        {MAN_(powersupply_state_enabled), "enabled", nullptr, OP_READ_OPER, {kClass, cas + "="}, 1},
        {MAN_(powersupply_config_enabled), "enabled", "false", kEditCode, {kClass}, 0},
    };
    for (const ExpandCase &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + (c.value ? c.value : "(none)") + " op " +
                     std::to_string(c.op));
        Req run;
        ocptest::request(run, c.mapper, leaf(kPlatform, c.tag, c.value), opts(c.op));
        // A failed key lookup does not fail the mapper: the expansion goes on and the result stays
        // 0.
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(native_adds(run), c.adds);
        EXPECT_EQ(lookups(run), c.lookups);
        // Without a component entry around the leaf the key lookup fails,
        // which is logged; the further entries then carry no name.
        EXPECT_EQ(run.count("ERR:Error in tesk_map_get_node_info - " +
                            std::to_string((int)0xaaf2e100u)),
                  c.lookups);
    }
}

// In the second row /inventory/entities/entity is part of the class code's path, of the path for
// code 1 and of the new entry's, so with nth 3 it is the new entry that fails, and the codes 3 and
// 4 do not follow. The failing add itself is still journaled, which is why it ends the expected
// list.
TEST(AugmentExpansion, FailedAddsEndTheExpansionWithTheirCode)
{
    struct FailCase {
        map_fn *mapper;
        const char *tag;
        const char *value;
        const char *fail_path;
        unsigned nth;
        Strings adds;
        const char *message;
    };
    const std::string pas = "fru-info/power-administrative-state";
    const std::string cas = "fru-info/card-administrative-state";
    // The wording differs from mapper to mapper and is compared in full, with the code appended:
    // the linecard state message says fruinfo without a hyphen, and the one for an unknown enabled
    // value on the configuration side has (null) before the dash.
    const FailCase cases[] = {
        {MAN_(linecard_state_poweradminstate), "power-admin-state", "POWER_ENABLED",
         "power-administrative-state", 2, {kClass, pas + "=1", "+", pas + "=3"},
         "Error in tesk_map_datatree_add_path_flagged for "
         "/inventory/entities/entity/attributes/fruinfo/power-administrative-state - "},
        {MAN_(linecard_config_poweradminstate), "power-admin-state", "POWER_ENABLED",
         "/inventory/entities/entity", 3, {kClass, pas + "=1", "+"},
         "Error in tesk_map_datatree_add_path_flagged for /inventory/entities/entity - "},
        {MAN_(powersupply_config_enabled), "enabled", "bogus", "card-administrative-state", 1,
         {kClass, cas},
         "Error in tesk_map_datatree_add_path_flagged for "
         "/inventory/entities/entity/attributes/fru-info/card-administrative-state (null) - "},
        {MAN_(powersupply_state_enabled), "enabled", "false", "card-administrative-state", 3,
         {kClass, cas + "=2", "+", cas + "=3", "+", cas + "=4"},
         "Error in tesk_map_datatree_add_path_flagged for "
         "/inventory/entities/entity/attributes/fru-info/card-administrative-state - "},
    };
    for (const FailCase &c : cases) {
        SCOPED_TRACE(c.fail_path);
        Req run;
        // The nth add whose path holds fail_path fails; every path holds the
        // entity list's.
        tesk_fault_add(kAdd, c.fail_path, c.nth, kFault);
        ocptest::request(run, c.mapper, leaf(kPlatform, c.tag, c.value), opts());
        EXPECT_EQ(run.rc, kFault);
        EXPECT_EQ(native_adds(run), c.adds);
        EXPECT_EQ(run.count(std::string("ERR:") + c.message + std::to_string((int)kFault)), 1u)
            << testing::PrintToString(run.messages());
    }
}

// The counterpart of the bogus row above: on the state side the same failed add is returned as the
// result but leaves no message, so the loop checks that no message names the path.
TEST(AugmentExpansion, UnknownStateValueFailureIsNotLogged)
{
    Req run;
    tesk_fault_add(kAdd, "card-administrative-state", 1, kFault);
    ocptest::request(run, MAN_(powersupply_state_enabled), leaf(kPsu, "enabled", "bogus"),
                     opts());
    EXPECT_EQ(run.rc, kFault);
    for (const std::string &m : run.messages())
        EXPECT_EQ(m.find("card-administrative-state"), std::string::npos) << m;
}

TEST(AugmentExpansion, ClassCodeFailureOnlyLoggedOnReads)
{
    // On a read the add of the power state follows and succeeds, and its 0 replaces the failure.
    // In an edit the class code is the last add, so its code is the result. The message is logged
    // once in both cases.
    for (uint32_t op : {(uint32_t)OP_READ_OPER, kEditCode}) {
        Req run;
        tesk_fault_add(kAdd, "composite-class-code", 1, kFault);
        ocptest::request(run, MAN_(linecard_state_poweradminstate),
                         leaf(kLinecard, "power-admin-state", "POWER_DISABLED"), opts(op));
        EXPECT_EQ(run.rc, op == OP_READ_OPER ? 0u : kFault);
        EXPECT_EQ(run.count("ERR:Error in tesk_map_datatree_add_path_flagged for "
                            "/inventory/entities/entity/attributes/inv-basic-bag/"
                            "composite-class-code - " +
                            std::to_string((int)kFault)),
                  1u);
    }
}

// ---- readings, capacity, slot, entity-id ------------------------------------------------

// A mapper called as a walk-all hands it a node: walk_all is set around it.
template <map_fn *Fn>
uint32_t in_walk_all(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    // Fn sees the flag as it is during a walk-all; it is cleared before returning so that it
    // covers this call and nothing after it.
    ctx->request->walk_all = 1;
    uint32_t rc = Fn(ctx, node, out);
    ctx->request->walk_all = 0;
    return rc;
}

// The mapper of a table row, for in_walk_all.
map_fn *g_walked;
// in_walk_all takes its function as a template argument, which has to be a constant, while a table
// row's mapper is known at run time. This function is such a constant and calls whatever g_walked
// holds, so g_walked must be set before the request.
uint32_t call_walked(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    return g_walked(ctx, node, out);
}

// Runs each mapper four ways on one Run. With the value 12 a read adds value=12 after the head;
// without a value it selects; an edit stops after the head; and in a walk-all over the container
// it selects again. The head is the class code, for output-power followed by the units.
TEST(AugmentReadings, SensorValueBesideTheClassCode)
{
    struct Case {
        map_fn *mapper;
        const char *tag;
        bool units;
    };
    const Case cases[] = {
        {MAN_(psu_inputcurrent), "input-current", false},
        {MAN_(psu_inputvoltage), "input-voltage", false},
        {MAN_(psu_outputcurrent), "output-current", false},
        {MAN_(psu_outputvoltage), "output-voltage", false},
        {MAN_(psu_outputpower), "output-power", true},
        {MAN_(fan_state_speed), "speed", false},
    };
    const std::string units = "env-sensor-info-xml/units";
    const std::string value = "env-sensor-info-xml/value";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        Strings head = {kClass};
        if (c.units)
            head.push_back(units);
        Req run;
        ocptest::request(run, c.mapper, leaf(kPsu, c.tag, "12"), opts());
        Strings read = head;
        read.push_back(value + "=12");
        EXPECT_EQ(native_adds(run), read);
        ocptest::request(run, c.mapper, leaf(kPsu, c.tag), opts(OP_READ_CONFIG));
        Strings select = head;
        select.push_back(value);
        EXPECT_EQ(native_adds(run), select);
        ocptest::request(run, c.mapper, leaf(kPsu, c.tag, "12"), opts(kEditCode));
        EXPECT_EQ(native_adds(run), head);
        EXPECT_EQ(run.rc, 0u);
        // The container a walk-all runs for carries no value: a selection.
        g_walked = c.mapper;
        ocptest::request(run, in_walk_all<call_walked>, leaf(kPlatform, "state"), opts());
        EXPECT_EQ(native_adds(run), select);
    }
}

// The entries' walk-alls hand every mapper the node they run for: the leaf
// just dispatched, an unknown leaf of the model, a childless container (which
// the stand-in marks a leaf). A mapper handed a node that is not its own leaf
// by tag never carries that node's value (as a match on its own native leaf it
// would hide the entity) and asks for its native leaf as a selection; capacity
// keeps its own rule and asks for nothing outside a walk-all. (These mappers
// used to carry the value, and then, for power supplies, to ask for nothing.)
TEST(AugmentReadings, ANodeNotTheMappersOwnLeafIsMappedAsASelection)
{
    // enabled and power-admin-state give an add with an empty value where the readings give a bare
    // selection, hence the closing = in these two paths.
    const std::string cas = "fru-info/card-administrative-state=";
    const std::string pas = "fru-info/power-administrative-state=";
    const struct Case {
        const char *what;
        map_fn *mapper;
        const char *ns; // of the foreign leaf given
        Strings adds;
    } cases[] = {
        {"state enabled", MAN_(powersupply_state_enabled), kPsu, {kClass, cas}},
        {"config enabled", MAN_(powersupply_config_enabled), kPsu, {kClass, cas}},
        {"capacity", MAN_(powersupply_state_capacity), kPsu, {}},
        {"input-current", MAN_(psu_inputcurrent), kPsu, {kClass, kValue}},
        {"input-voltage", MAN_(psu_inputvoltage), kPsu, {kClass, kValue}},
        {"output-current", MAN_(psu_outputcurrent), kPsu, {kClass, kValue}},
        {"output-voltage", MAN_(psu_outputvoltage), kPsu, {kClass, kValue}},
        {"output-power", MAN_(psu_outputpower), kPsu, {kClass, kUnits, kValue}},
        {"fan speed", MAN_(fan_state_speed), kFan, {kClass, kValue}},
        {"entity-id", AUG_(ext, leaf_lvla_entityid), kExt, {"inv-basic-bag/unique-id"}},
        {"config power-admin-state", MAN_(linecard_config_poweradminstate), kLinecard,
         {kClass, pas}},
        {"state power-admin-state", MAN_(linecard_state_poweradminstate), kLinecard,
         {kClass, pas}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Three nodes that are not the mapper's own: a leaf rpm whose value false is one that
        // enabled would expand to 2, 3 and 4, a container without children, and speed-x, whose tag
        // begins with the fan's own tag, so that a comparison of leading characters would show up
        // as value=5.
        for (const std::string &node :
             {leaf(c.ns, "rpm", "false"), leaf(kPlatform, "state"), leaf(c.ns, "speed-x", "5")}) {
            Req run;
            ocptest::request(run, c.mapper, node, opts());
            EXPECT_EQ(run.rc, 0u) << node;
            EXPECT_EQ(native_adds(run), c.adds) << node;
        }
    }
}

TEST(AugmentReadings, ResultIsTheLastAdd)
{
    // rc is the mapper's expected result when the first add whose path contains fail gives kFault.
    struct Case {
        map_fn *mapper;
        const char *tag;
        uint32_t op;
        const char *fail;
        uint32_t rc;
        const char *message; // logged, with the code
    };
    const char *cc = "tesk_map_datatree_add_path_flagged returned error for "
                     "/inventory/entities/entity/attributes/inv-basic-bag/composite-class-code";
    // Two wordings of the same message, composite-class-coderc and composite-class-code rc: some
    // mappers log it without the blank. The strings are locals that outlive the table, which keeps
    // pointers into them.
    const std::string coderc = std::string(cc) + "rc - ";
    const std::string code_rc = std::string(cc) + " rc - ";
    const std::string units = "tesk_map_datatree_add_path_flagged returned error for "
                              "/inventory/entities/entity/attributes/env-sensor-info-xml/units "
                              "rc - ";
    // Output-power shows the rule: an edit adds the class code and then the units, so a failure of
    // the units is the result, while one of the class code is replaced by the 0 that the units
    // give. The fan adds the class code alone in an edit, and there the same failure comes back as
    // kFault.
    const Case cases[] = {
        {MAN_(psu_inputcurrent), "input-current", OP_READ_OPER, "composite-class-code", 0,
         coderc.c_str()},
        {MAN_(psu_outputcurrent), "output-current", OP_READ_OPER, "composite-class-code", 0,
         code_rc.c_str()},
        {MAN_(fan_state_speed), "speed", kEditCode, "composite-class-code", kFault,
         coderc.c_str()},
        {MAN_(psu_outputpower), "output-power", kEditCode, "units", kFault, units.c_str()},
        {MAN_(psu_outputpower), "output-power", kEditCode, "composite-class-code", 0,
         coderc.c_str()},
        {MAN_(psu_outputvoltage), "output-voltage", OP_READ_OPER, "env-sensor-info-xml/value",
         kFault, nullptr},
        // The slot's result is that of the node-id selection, the class code's only logged.
        {MAN_(linecard_state_slotid), "slot-id", OP_READ_OPER, "composite-class-code", 0,
         coderc.c_str()},
        {MAN_(linecard_state_slotid), "slot-id", OP_READ_CONFIG, "node-id/node-id", kFault,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fail);
        Req run;
        tesk_fault_add(kAdd, c.fail, 1, kFault);
        ocptest::request(run, c.mapper, leaf(kPsu, c.tag, "1"), opts(c.op));
        EXPECT_EQ(run.rc, c.rc);
        if (c.message) {
            EXPECT_EQ(run.count(std::string("ERR:") + c.message + std::to_string((int)kFault)),
                      1u)
                << testing::PrintToString(run.messages());
        }
    }
}

TEST(AugmentCapacity, OwnLeafOrWalkAll)
{
    // Here the capacity comes before the class code, the reverse of the readings. The value is
    // carried for the mapper's own leaf; another leaf outside a walk-all gives no adds and result
    // 0; in a walk-all the capacity is selected; an edit adds nothing, not even the class code.
    const std::string cap = "inv-basic-bag/power-capacity";
    Req run;
    ocptest::request(run, MAN_(powersupply_state_capacity), leaf(kPsu, "capacity", "1200"),
                     opts());
    EXPECT_EQ(native_adds(run), (Strings{cap + "=1200", kClass}));

    ocptest::request(run, MAN_(powersupply_state_capacity), leaf(kPsu, "input-current", "3"),
                     opts());
    EXPECT_EQ(native_adds(run), Strings{});
    EXPECT_EQ(run.rc, 0u);

    // The child x makes the state a container; without it the element would be marked a leaf.
    ocptest::request(run, in_walk_all<MAN_(powersupply_state_capacity)>,
                     "<state xmlns=\"http://openconfig.net/yang/platform\"><x/></state>", opts());
    EXPECT_EQ(native_adds(run), (Strings{cap, kClass}));

    ocptest::request(run, MAN_(powersupply_state_capacity), leaf(kPsu, "capacity", "1200"),
                     opts(kEditCode));
    EXPECT_EQ(native_adds(run), Strings{});
}

TEST(AugmentCapacity, CapacityFailureIsLoggedNotReturned)
{
    Req run;
    // The class code is added after the capacity and succeeds, so the result is 0 and the log
    // alone tells of the failure.
    tesk_fault_add(kAdd, "power-capacity", 1, kFault);
    ocptest::request(run, MAN_(powersupply_state_capacity), leaf(kPsu, "capacity", "1"), opts());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.count("ERR:Error in tesk_map_datatree_add_path_flagged for "
                        "/inventory/entities/entity/attributes/inv-basic-bag/power-capacity - " +
                        std::to_string((int)kFault)),
              1u);
}

TEST(AugmentSlotAndEntityId, SelectionsAndMatches)
{
    // The slot number 3 is dropped: the mapper selects node-id and does not match on it, whereas
    // entity-id 7 is carried over as the unique id. Both add nothing in an edit.
    Req run;
    ocptest::request(run, MAN_(linecard_state_slotid), leaf(kLinecard, "slot-id", "3"),
                     opts(OP_READ_CONFIG));
    EXPECT_EQ(native_adds(run), (Strings{kClass, "node-id/node-id"}));
    ocptest::request(run, MAN_(linecard_state_slotid), leaf(kLinecard, "slot-id", "3"),
                     opts(kEditCode));
    EXPECT_EQ(native_adds(run), Strings{});

    ocptest::request(run, AUG_(ext, leaf_lvla_entityid), leaf(kExt, "entity-id", "7"),
                     opts(OP_READ_CONFIG));
    EXPECT_EQ(native_adds(run), Strings{"inv-basic-bag/unique-id=7"});
    ocptest::request(run, AUG_(ext, leaf_lvla_entityid), leaf(kExt, "entity-id", "7"),
                     opts(kEditCode));
    EXPECT_EQ(native_adds(run), Strings{});
    EXPECT_EQ(run.rc, 0u);
}

// ---- defaults and generated mappers -----------------------------------------------------

template <map_fn *Fn>
uint32_t without_out(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *)
{
    // Hands Fn a null output node whatever the harness passes, to reach its argument check.
    return Fn(ctx, node, nullptr);
}

template <map_fn *Fn>
uint32_t without_args(tesk_map_ctx_t *ctx, tesk_node_t *, tesk_node_t *)
{
    return Fn(ctx, nullptr, nullptr);
}

template <cont_fn *Fn>
uint32_t container(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    // Fits a container function into the Entry form, with 0 for the extra argument.
    return Fn(ctx, node, 0, out);
}

TEST(AugmentDefaults, LeafDefaultRefusesWithTheTagAsLabel)
{
    for (map_fn *fn : {AUG_(linecard, duck_map_leaf), AUG_(psu, duck_map_leaf),
                       AUG_(ext, duck_map_leaf), AUG_(fan, duck_map_leaf)}) {
        Req run;
        // Even on a read the default refuses the leaf. The owner label of the copied tag is the
        // tag itself, which sets this refusal apart from that of an augment entry, whose label is
        // TESK MAP.
        ocptest::request(run, fn, leaf(kPsu, "wattage", "1"), opts(OP_READ_OPER));
        EXPECT_EQ(run.rc, 0xaaf2ec00u);
        EXPECT_EQ(run.error_tag, "wattage");
        ASSERT_NE(run.req.error_tag, nullptr);
        EXPECT_STREQ(tesk_strdup_owner(run.req.error_tag), "wattage");
        // The error path is recorded before the copy is made.
        Strings order;
        // Keeps just these two kinds of line and cuts them at the first blank, so other framework
        // calls in between do not disturb the comparison.
        for (const std::string &line : run.journal)
            if (line.rfind("tesk_oc_error_path", 0) == 0 || line.rfind("tesk_strdup", 0) == 0)
                order.push_back(line.substr(0, line.find(' ')));
        EXPECT_EQ(order, (Strings{"tesk_oc_error_path", "tesk_strdup"}));
        EXPECT_EQ(native_adds(run), Strings{});
    }
}

TEST(AugmentDefaults, ArgumentChecks)
{
    // The three defaults differ. The leaf default returns an error for a null output node, logs no
    // end and sets no error tag; the list default takes null for both nodes, returns 0 and logs
    // its end alone; the container default logs start and end.
    Req run;
    ocptest::request(run, without_out<AUG_(fan, duck_map_leaf)>, leaf(kFan, "x"), opts());
    EXPECT_EQ(run.rc, 0xaaf2a000u);
    EXPECT_EQ(run.req.error_tag, nullptr);
    EXPECT_EQ(run.messages(), (Strings{"TRC:Start", "ERR:Invalid arguments passed!"}));

    ocptest::request(run, without_args<AUG_(ext, duck_map_list)>, leaf(kExt, "x"), opts());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.messages(), Strings{"TRC:End"});

    ocptest::request(run, container<AUG_(linecard, cont_lvla_linecard_state)>,
                     leaf(kLinecard, "state"), opts());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.messages(), (Strings{"TRC:Start", "TRC:End"}));
    // Trace lines name the default, also under its alias.
    ASSERT_FALSE(run.traces.empty());
    EXPECT_NE(run.traces[0].find(
                  "ymap_ox_oc_plat_openconfigplatformlinecard_duck_map_container:"),
              std::string::npos);
}

// Follows one failure through two layers: the generated forwarder logs its start, calls the mapper
// and returns the mapper's kFault, and the last message is an end all the same. With a null output
// node the forwarder returns by itself, so the mapper's name does not appear.
TEST(AugmentGenerated, ForwardersPassTheResultOnAndLogUnderTheirOwnName)
{
    Req run;
    tesk_fault_add(kAdd, "card-administrative-state", 1, kFault);
    ocptest::request(run, AUG_(psu, leaf_lvlb_enabled), leaf(kPsu, "enabled", "true"), opts());
    EXPECT_EQ(run.rc, kFault);
    EXPECT_EQ(started(run),
              (Strings{"__ymap_ox_oc_plat_openconfigplatformpsu_leaf_lvlb_enabled",
                       "ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_"
                       "powersupply_state_enabled"}));
    EXPECT_EQ(run.messages().back(), "TRC:End");

    ocptest::request(run, without_out<AUG_(fan, leaf_lvla_speed)>, leaf(kFan, "speed"), opts());
    EXPECT_EQ(run.rc, 0xaaf2a000u);
    EXPECT_EQ(started(run), Strings{"__ymap_ox_oc_plat_openconfigplatformfan_leaf_lvla_speed"});
}

// ---- augment entries ---------------------------------------------------------------------

const Strings kPsuStateWrappers = {
    "ymap_ox_oc_plat_openconfigplatformpsu_lvlb_enabled",
    "ymap_ox_oc_plat_openconfigplatformpsu_lvla_capacity",
    "ymap_ox_oc_plat_openconfigplatformpsu_lvla_inputcurrent",
    "ymap_ox_oc_plat_openconfigplatformpsu_lvla_inputvoltage",
    "ymap_ox_oc_plat_openconfigplatformpsu_lvla_outputcurrent",
    "ymap_ox_oc_plat_openconfigplatformpsu_lvla_outputvoltage",
    "ymap_ox_oc_plat_openconfigplatformpsu_lvla_outputpower",
};
// The two leading underscores belong to the logged name, though the function is called without
// them; expected lists have to spell it as it is logged.
const std::string kPsuStateHook = "__ymap_ox_oc_plat_openconfigplatformpsu_lvla_state_parse_augments";

// The entries, walkers, hooks and wrappers that ran, in order: mappers,
// defaults and conversions below them left out.
Strings walk(const Req &run)
{
    // Goes by function names alone. A wrapper such as
    // ymap_ox_oc_plat_openconfigplatformpsu_lvlb_enabled stays, while its forwarder, with
    // leaf_lvlb_enabled at the end, and the mapper below it both contain _leaf_ and drop out.
    Strings out;
    for (const std::string &f : started(run))
        if (f.find("_leaf_") == std::string::npos && f.find("duck_map") == std::string::npos &&
            f.find("_conv") == std::string::npos)
            out.push_back(f);
    return out;
}

TEST(AugmentEntry, StateContainerRequestedWhole)
{
    const std::string entry = "ymap_ox_oc_plat_openconfigplatformpsu_augment_lvla_state";
    Req run;
    ocptest::request(run, AUG_(psu, augment_lvla_state), leaf(kPlatform, "state"), opts());
    EXPECT_EQ(run.rc, 0u);
    // The hook runs once before the wrappers and once after them: with the entry that makes 1 + 1
    // + 7 + 1 = 10 names. On a configuration read the seven state wrappers are left out and both
    // hook calls remain.
    Strings expected = {entry, kPsuStateHook};
    expected.insert(expected.end(), kPsuStateWrappers.begin(), kPsuStateWrappers.end());
    expected.push_back(kPsuStateHook);
    EXPECT_EQ(walk(run), expected);
    // The container is no leaf: the wrappers mark it all the same, as selection.
    EXPECT_EQ(run.req.filter_flags, (uint32_t)FILTER_SELECTION_LEAF);

    ocptest::request(run, AUG_(psu, augment_lvla_state), leaf(kPlatform, "state"),
                     opts(OP_READ_CONFIG));
    EXPECT_EQ(walk(run), (Strings{entry, kPsuStateHook, kPsuStateHook}));
    EXPECT_EQ(native_adds(run), Strings{});
}

TEST(AugmentEntry, OwnLeafThenWalkAllWithThatLeaf)
{
    Req run;
    ocptest::request(run, AUG_(psu, augment_lvla_state), leaf(kPsu, "capacity", "900"), opts());
    // The leaf's own wrapper runs first, index 1 being capacity, then the seven of the walk-all,
    // then the hook, this time just once. Of the adds below, 2 come from the first mapping of
    // capacity, 2 from enabled, 2 from capacity again, 2 from each of four readings and 3 from
    // output-power: 17 altogether.
    Strings expected = {"ymap_ox_oc_plat_openconfigplatformpsu_augment_lvla_state",
                        kPsuStateWrappers[1]};
    expected.insert(expected.end(), kPsuStateWrappers.begin(), kPsuStateWrappers.end());
    expected.push_back(kPsuStateHook);
    EXPECT_EQ(walk(run), expected);
    // Capacity is mapped twice as its own leaf; the other mappers, handed a
    // leaf not their own, select their native leaves without its value (they
    // used to ask for nothing).
    EXPECT_EQ(native_adds(run),
              (Strings{"inv-basic-bag/power-capacity=900", kClass, kClass,
                       "fru-info/card-administrative-state=", "inv-basic-bag/power-capacity=900",
                       kClass, kClass, kValue, kClass, kValue, kClass, kValue, kClass, kValue,
                       kClass, kUnits, kValue}));

    // The fan's single leaf is mapped twice.
    ocptest::request(run, AUG_(fan, augment_lvla_state), leaf(kFan, "speed", "50"), opts());
    EXPECT_EQ(walk(run), (Strings{"ymap_ox_oc_plat_openconfigplatformfan_augment_lvla_state",
                                  "ymap_ox_oc_plat_openconfigplatformfan_lvla_speed",
                                  "ymap_ox_oc_plat_openconfigplatformfan_lvla_speed",
                                  "__ymap_ox_oc_plat_openconfigplatformfan_lvla_state_parse_augments"}));
}

TEST(AugmentEntry, FailureEndsTheEntry)
{
    Req run;
    // The first mapping of speed fails on its value add, so the second mapping and the hook, which
    // follow when nothing fails, are not reached.
    tesk_fault_add(kAdd, "env-sensor-info-xml/value", 1, kFault);
    ocptest::request(run, AUG_(fan, augment_lvla_state), leaf(kFan, "speed", "50"), opts());
    EXPECT_EQ(run.rc, kFault);
    EXPECT_EQ(walk(run), (Strings{"ymap_ox_oc_plat_openconfigplatformfan_augment_lvla_state",
                                  "ymap_ox_oc_plat_openconfigplatformfan_lvla_speed"}));
}

TEST(AugmentEntry, UnknownOwnTag)
{
    Req run;
    ocptest::request(run, AUG_(ext, augment_lvla_state), leaf(kExt, "serial", "1"),
                     opts(kEditCode));
    // In an edit the entry refuses an unknown tag of its own namespace before a wrapper runs, as
    // walk shows. The read below logs the same message but returns 0 and goes on.
    EXPECT_EQ(run.rc, 0xaaf2ec00u);
    EXPECT_EQ(run.error_tag, "serial");
    EXPECT_STREQ(tesk_strdup_owner(run.req.error_tag), "TESK MAP");
    EXPECT_EQ(run.count("ERR:Unsupported tag is specified in the request."), 1u);
    EXPECT_EQ(walk(run), Strings{"ymap_ox_oc_plat_openconfigplatformext_augment_lvla_state"});

    // On reads it is requested whole: the entity-id mapper selects the unique
    // id without carrying the unknown leaf's value (it used to match "1").
    ocptest::request(run, AUG_(ext, augment_lvla_state), leaf(kExt, "serial", "1"), opts());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.count("ERR:Unsupported tag is specified in the request."), 1u);
    EXPECT_EQ(native_adds(run), Strings{"inv-basic-bag/unique-id"});

    // An unknown power-supply state leaf requests the state whole: every
    // mapper but capacity (own rule: only in a walk-all) selects its leaf.
    ocptest::request(run, AUG_(psu, augment_lvla_state), leaf(kPsu, "serial", "1"), opts());
    // Thirteen adds: two from enabled, two from each of the four plain readings and three from
    // output-power; the two that capacity would give are absent.
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(native_adds(run),
              (Strings{kClass, "fru-info/card-administrative-state=", kClass, kValue, kClass,
                       kValue, kClass, kValue, kClass, kValue, kClass, kUnits, kValue}));
}

// Through the host: an unknown leaf of an augment's namespace carrying a value
// is requested as a selection of what its entry requests whole, never as a
// content match on a native leaf (unknown nodes are ignored on reads). The
// power-supply state is requested whole but for capacity, whose mapper asks
// for it only in a walk-all.
TEST(AugmentHost, UnknownAugmentLeafWithAValueSelects)
{
    // Each body sits inside the component, after its name, and holds one unknown leaf with the
    // value 5 in the augment's namespace. selected lists elements that the native request must
    // contain, in whatever order.
    const struct {
        const char *what;
        std::string body; // inside the component
        Strings selected;
    } cases[] = {
        {"fan", "<fan><state><rpm xmlns=\"" + std::string(kFan) + "\">5</rpm></state></fan>",
         {"<composite-class-code/>", "<value/>"}},
        {"linecard", "<foo xmlns=\"" + std::string(kLinecard) + "\">5</foo>",
         {"<composite-class-code/>", "<power-administrative-state/>", "<node-id/>"}},
        {"extension", "<state><serial xmlns=\"" + std::string(kExt) + "\">5</serial></state>",
         {"<unique-id/>"}},
        {"power supply",
         "<power-supply><state><serial xmlns=\"" + std::string(kPsu) +
             "\">5</serial></state></power-supply>",
         {"<composite-class-code/>", "<card-administrative-state/>", "<value/>", "<units/>"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ocptest::HostRun r = ocptest::run_host(
            {"request"}, "<components xmlns=\"" + std::string(kPlatform) +
                             "\"><component><name>C</name>" + c.body + "</component></components>");
        EXPECT_EQ(r.status, 0) << r.err;
        for (const std::string &sel : c.selected)
            EXPECT_NE(r.out.find(sel), std::string::npos) << sel << "\n" << r.out;
        // Looks for 5 as the whole text of an element, so it finds the value in whichever native
        // leaf might have taken it as a match.
        EXPECT_EQ(r.out.find(">5<"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("power-capacity"), std::string::npos) << r.out;
    }
}

TEST(AugmentEntry, BrokenNodes)
{
    Req run;
    // Clears one pointer in each of two runs: the tag, then the child list of a config that was
    // loaded with a child. Both give the same code, are told apart by the message and log an end;
    // the null output node further down gives another code.
    ocptest::request(run, cleared<&tesk_node_t::tag, AUG_(psu, augment_lvla_state)>,
                     leaf(kPsu, "capacity"), opts());
    EXPECT_EQ(run.rc, 0xaaf29e00u);
    EXPECT_EQ(run.messages(),
              (Strings{"TRC:Start", "ERR:Tag name is not available!", "TRC:End"}));

    ocptest::request(run, cleared<&tesk_node_t::children, AUG_(psu, augment_lvla_config)>,
                     "<config xmlns=\"http://openconfig.net/yang/platform\"><enabled/></config>",
                     opts());
    EXPECT_EQ(run.rc, 0xaaf29e00u);
    EXPECT_EQ(run.messages(),
              (Strings{"TRC:Start", "ERR:Failed to get subtrees!", "TRC:End"}));
    EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), 0u);

    ocptest::request(run, without_out<AUG_(psu, augment_lvla_config)>, leaf(kPsu, "enabled"),
                     opts());
    EXPECT_EQ(run.rc, 0xaaf2a000u);
}

TEST(AugmentEntry, DeletedConfigIsRemovedForItsLeavesThenDeletedAgain)
{
    const char *config = "<config xmlns=\"http://openconfig.net/yang/platform\" "
                         "xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\" "
                         "nc:operation=\"delete\"/>";
    // Both entries get the same deleted container. Whatever the entry does to the node on its way,
    // it must carry EDIT_DELETE at the end, with the rewritten flag set. The node can still be
    // read here because the Run keeps its input tree until the next call or its destruction.
    for (map_fn *entry : {AUG_(psu, augment_lvla_config), AUG_(psu, augment_lvla_state)}) {
        Req run;
        ocptest::request(run, entry, config, opts(kEditCode));
        EXPECT_EQ(run.rc, 0u);
        tesk_node_t *node = ocptest::find(tesk_tree_root(run.input), "config");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->edit_op, (uint32_t)EDIT_DELETE);
        EXPECT_TRUE(node->node_flags & NODE_OP_REWRITTEN);
        Strings w = walk(run);
        // The configuration side calls its wrapper; the state side only on
        // operational reads.
        bool config_side = entry == AUG_(psu, augment_lvla_config);
        EXPECT_EQ(w.size(), config_side ? 4u : 3u) << testing::PrintToString(w);
    }
}

TEST(AugmentHook, DefaultHookRefusesWhatAnEditAdds)
{
    Req run;
    // Calls the hook directly with a leaf of another model. In an edit it refuses: the tag goes
    // into error_tag and one error path is recorded, yet no error is logged. The same node on a
    // read passes with result 0.
    ocptest::request(run, AUG_(psu, lvla_state_parse_augments), leaf(kFan, "fan-thing", "1"),
                     opts(kEditCode));
    EXPECT_EQ(run.rc, 0xaaf2f600u);
    EXPECT_EQ(run.error_tag, "fan-thing");
    EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), 1u);
    EXPECT_EQ(run.messages(), (Strings{"TRC:Start", "TRC:End"}));

    ocptest::request(run, AUG_(psu, lvla_state_parse_augments), leaf(kFan, "fan-thing", "1"),
                     opts());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.error_tag, "");
}

// ---- linecard walkers ---------------------------------------------------------------------

const std::string kLc = "ymap_ox_oc_plat_openconfigplatformlinecard_";

TEST(AugmentLinecard, WalkersRequestWhatTheRequestNames)
{
    Req run;
    ocptest::request(run, AUG_(linecard, augment_lvla_component),
                     "<linecard xmlns=\"http://openconfig.net/yang/platform/linecard\"><state>"
                     "<power-admin-state>POWER_ENABLED</power-admin-state><slot-id/>"
                     "</state></linecard>",
                     opts());
    EXPECT_EQ(run.rc, 0u);
    const std::string pas = "fru-info/power-administrative-state";
    // Codes 1, 3 and 4 come from power-admin-state, the last class code and node-id from slot-id.
    // The walk shows no hook, and a hierarchy depth of 0 at the end means that as many levels were
    // left as entered.
    EXPECT_EQ(native_adds(run), (Strings{kClass, pas + "=1", "+", pas + "=3", "+", pas + "=4", kClass,
                                  "node-id/node-id"}));
    // The entry requests nothing more of a node with children.
    EXPECT_EQ(walk(run), (Strings{kLc + "augment_lvla_component", kLc + "lvla_linecard",
                                  kLc + "lvla_linecard_state",
                                  kLc + "lvla_linecard_state_poweradminstate",
                                  kLc + "lvla_linecard_state_slotid"}));
    EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
    EXPECT_EQ(tesk_ctx_hierarchy_faults(&run.ctx), 0u);
}

TEST(AugmentLinecard, ChildlessLinecardIsWalkedTwiceThenTheHook)
{
    Req run;
    ocptest::request(run, AUG_(linecard, augment_lvla_component), leaf(kLinecard, "linecard"),
                     opts());
    EXPECT_EQ(run.rc, 0u);
    // One pass names nine functions: config before state, a hook after the leaves of each and one
    // for the linecard itself. With the entry and the component hook at the end, two passes make 2
    // * 9 + 2 = 20 names.
    const Strings once = {kLc + "lvla_linecard",
                          kLc + "lvla_linecard_config",
                          kLc + "lvla_linecard_config_poweradminstate",
                          "__" + kLc + "lvla_linecard_config_parse_augments",
                          kLc + "lvla_linecard_state",
                          kLc + "lvla_linecard_state_poweradminstate",
                          kLc + "lvla_linecard_state_slotid",
                          "__" + kLc + "lvla_linecard_state_parse_augments",
                          "__" + kLc + "lvla_linecard_parse_augments"};
    Strings expected = {kLc + "augment_lvla_component"};
    for (int i = 0; i < 2; i++)
        expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back("__" + kLc + "lvla_component_parse_augments");
    EXPECT_EQ(walk(run), expected);
    // After the walk-all the request must hold no leftovers: the flag is off and the low three
    // filter bits are clear, so that they cannot change how a later node is mapped.
    EXPECT_EQ(run.req.walk_all, 0u);
    EXPECT_EQ(run.req.filter_flags & 0x7u, 0u);
    EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
    EXPECT_EQ(tesk_ctx_hierarchy_faults(&run.ctx), 0u);
}

TEST(AugmentLinecard, UnknownLinecardChild)
{
    // power-level comes before the known leaf, which tells stopping from skipping: an edit ends at
    // it with no adds, a read logs it and still maps power-admin-state. That leaf has no value and
    // so gives an add with an empty one.
    const char *xml = "<linecard xmlns=\"http://openconfig.net/yang/platform/linecard\">"
                      "<config><power-level>3</power-level><power-admin-state/></config>"
                      "</linecard>";
    Req run;
    ocptest::request(run, AUG_(linecard, augment_lvla_component), xml, opts(kEditCode));
    EXPECT_EQ(run.rc, 0xaaf2ec00u);
    EXPECT_EQ(run.error_tag, "power-level");
    EXPECT_EQ(native_adds(run), Strings{});

    // On a read it is skipped and the leaf after it is mapped.
    ocptest::request(run, AUG_(linecard, augment_lvla_component), xml, opts());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.count("ERR:Unsupported tag is specified in the request."), 1u);
    EXPECT_EQ(native_adds(run), (Strings{kClass, "fru-info/power-administrative-state="}));
}

TEST(AugmentLinecard, StateIsWalkedOnOperationalReadsOnly)
{
    Req run;
    ocptest::request(run, AUG_(linecard, augment_lvla_component),
                     "<linecard xmlns=\"http://openconfig.net/yang/platform/linecard\"><state>"
                     "<slot-id/></state></linecard>",
                     opts(OP_READ_CONFIG));
    // On a configuration read the state container counts as an unsupported tag: one message, no
    // adds for the slot-id below it, and still result 0.
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.count("ERR:Unsupported tag is specified in the request."), 1u);
    EXPECT_EQ(native_adds(run), Strings{});
}

TEST(AugmentLinecard, DeleteAndReplace)
{
    const std::string open = "<linecard xmlns=\"http://openconfig.net/yang/platform/linecard\" "
                             "xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\" "
                             "nc:operation=\"";
    Req run;
    ocptest::request(run, AUG_(linecard, augment_lvla_component), open + "delete\"/>",
                     opts(kEditCode));
    EXPECT_EQ(run.rc, 0u);
    tesk_node_t *node = ocptest::find(tesk_tree_root(run.input), "linecard");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->edit_op, (uint32_t)EDIT_DELETE);
    // Configuration side only: no state walker on an edit.
    Strings w = walk(run);
    EXPECT_EQ(std::count(w.begin(), w.end(), kLc + "lvla_linecard_config"), 2);
    EXPECT_EQ(std::count(w.begin(), w.end(), kLc + "lvla_linecard_state"), 0);

    ocptest::request(run, AUG_(linecard, augment_lvla_component),
                     open + "replace\"><config><power-admin-state>POWER_DISABLED"
                            "</power-admin-state></config></linecard>",
                     opts(kEditCode));
    EXPECT_EQ(run.rc, 0u);
    // Looked up again: the second request freed the first input tree, so the old pointer no longer
    // points to a node.
    node = ocptest::find(tesk_tree_root(run.input), "linecard");
    ASSERT_NE(node, nullptr);
    // The replace ends as a merge. The node must have its one child in place, with the flag that
    // says so, and bits 0xc0 of the request flags must be clear, so that neither pass leaves its
    // state behind.
    EXPECT_EQ(node->edit_op, (uint32_t)EDIT_MERGE);
    EXPECT_TRUE(node->node_flags & NODE_CHILDREN_VALID);
    EXPECT_EQ(node->child_count, 1u);
    EXPECT_EQ(run.req.request_flags & 0xc0u, 0u);
    // The remove pass requests the removal of the configuration, the merge
    // pass walks the request's own children.
    w = walk(run);
    EXPECT_EQ(std::count(w.begin(), w.end(), kLc + "lvla_linecard_config"), 2);
    EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
}

// ---- name tests --------------------------------------------------------------------------

TEST(AugmentNames, OpticalChannelAndTransceiverForms)
{
    struct Case {
        const char *name;
        int optical, transceiver;
    };
    // A match is 0/n-OpticalChannel or 0/n-Optics followed by four numbers with slashes between
    // them. A first number of 1, just three numbers after Optics, or an x in place of the last one
    // fail, while text after the fourth number passes. Null and the empty string give 0 from both
    // tests.
    const Case cases[] = {
        {nullptr, 0, 0},
        {"0/0-OpticalChannel0/0/0/1", 1, 0},
        {"0/0-Optics0/0/0/1", 0, 1},
        {"0/0-Optics0/0/0/1/extra", 0, 1},
        {"0/ 3-Optics-1/0/+2/1", 0, 1}, // as "%d" reads: blanks and signs pass
        {"0/0-Optics0/0/0", 0, 0},
        {"1/0-Optics0/0/0/1", 0, 0},
        {"0/0-OpticalChannel0/0/0/x", 0, 0},
        {"", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(oc_optical_is_component_optical_channel(c.name), c.optical);
        EXPECT_EQ(oc_optical_is_component_transceiver(c.name), c.transceiver);
    }
}

// ---- the component hook: linecard step and routing ------------------------------------------

constexpr const char *kTerminal = "http://openconfig.net/yang/terminal-device";
constexpr const char *kTransceiver = "http://openconfig.net/yang/platform/transceiver";
constexpr const char *kOpticalEntry =
    "ymap_ox_oc_optical_openconfigterminaldevice_augment_lvla_component";
constexpr const char *kOpticalDelete = "ymap_oc_optical_delete_component_optical_channel";
constexpr const char *kTransceiverEntry =
    "ymap_ox_oc_transceiver_openconfigplatformtransceiver_augment_lvla_component";
constexpr const char *kTransceiverDelete = "ymap_oc_transceiver_delete_component_transceiver";
const std::string kLinecardEntry = kLc + "augment_lvla_component";

// An Entry has no parameter for the name, so a test sets it here before the request;
// component_hook copies it into the request and stores in g_name_after what the hook left of it.
std::string g_component_name;
std::string g_name_after;

// The hook as the list walker calls it, with the name the key mapper left.
uint32_t component_hook(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)
{
    // snprintf cuts a name that is too long for the field and still ends it with a zero.
    snprintf(ctx->request->component_name, sizeof ctx->request->component_name, "%s",
             g_component_name.c_str());
    uint32_t rc = HOOK_(component)(ctx, node, out);
    g_name_after = ctx->request->component_name;
    return rc;
}

// The sibling functions called, in order; "linecard" first when the linecard
// entry ran.
Strings handed_to(const Req &run)
{
    Strings out;
    Strings s = started(run);
    // linecard goes to the front by this function's own doing, so the list does not prove that the
    // entry ran before the siblings; that order is tested through the host, by positions in the
    // trace.
    if (std::find(s.begin(), s.end(), kLinecardEntry) != s.end())
        out.push_back("linecard");
    for (unsigned i = 0; i < sibling_stub_call_count(); i++) {
        // The text of a recorded call goes on with the tag and the component after the first
        // blank; the function's name is what stands before it.
        std::string call = sibling_stub_call(i);
        out.push_back(call.substr(0, call.find(' ')));
    }
    return out;
}

void give_siblings_results()
{
    // Each sibling gets a result of its own, so the hook's result tells whose was passed on: where
    // both entries run, 0x202 shows that the later one counts. The reset also drops the calls
    // recorded so far.
    sibling_stub_reset();
    sibling_stub_set_result(kOpticalEntry, 0x101);
    sibling_stub_set_result(kTransceiverEntry, 0x202);
    sibling_stub_set_result(kOpticalDelete, 0x303);
    sibling_stub_set_result(kTransceiverDelete, 0x404);
}

constexpr const char *kOpticalName = "0/0-OpticalChannel0/0/0/1";
constexpr const char *kTransceiverName = "0/0-Optics0/0/0/1";

// One row of the routing table. calls is compared with handed_to and rc with the hook's result.
// trace is the kind named in the expected routing message, optical channel or transceiver; with
// NULL neither message may appear.
struct RouteCase {
    int router;
    uint32_t op;
    const char *ns;
    bool deleted;
    const char *name;
    Strings calls;
    uint32_t rc;
    const char *error_tag;
    const char *trace; // a routing trace logged, or NULL for none
};

std::string route_name(const RouteCase &c)
{
    const std::string name = c.name;
    // Compares pointers, not text, so the rows have to use these constants for ns. The name is
    // built from router, op, namespace, deletion and kind of component name, for example
    // Router7ReadPlatformEmptyName, and two rows alike in these five would clash as test names.
    const char *ns = c.ns == kPlatform    ? "Platform"
                     : c.ns == kLinecard  ? "Linecard"
                     : c.ns == kTerminal  ? "TerminalDevice"
                                          : "Transceiver";
    return "Router" + std::to_string(c.router) +
           (c.op == OP_READ_OPER ? "Read" : c.op == OP_READ_CONFIG ? "ReadConfig" : "Edit") + ns +
           (c.deleted ? "Delete" : "") +
           (name == kOpticalName       ? "OpticalChannelName"
            : name == kTransceiverName ? "TransceiverName"
            : name.empty()             ? "EmptyName"
                                       : "OtherName");
}

void PrintTo(const RouteCase &c, std::ostream *os) { *os << route_name(c); }

class ComponentHookRouting : public ::testing::TestWithParam<RouteCase> {};

TEST_P(ComponentHookRouting, RoutingTable)
{
    const RouteCase &c = GetParam();
    const std::string del = " xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\" "
                            "nc:operation=\"delete\"";
    std::string tag = c.ns == kPlatform ? "component" : c.ns == kLinecard ? "linecard"
                                                                           : "channel";
    give_siblings_results();
    g_component_name = c.name;
    // Set to something other than empty, so that the check for an empty name below proves that the
    // hook ran and cleared it.
    g_name_after = "unset";
    Options o = opts(c.op);
    o.router_type = c.router;
    Req run;
    std::string xml = "<" + tag + " xmlns=\"" + c.ns + "\"" + (c.deleted ? del : "") + "/>";
    ocptest::request(run, component_hook, xml, o);
    EXPECT_EQ(handed_to(run), c.calls);
    EXPECT_EQ(run.rc, c.rc);
    EXPECT_EQ(run.error_tag, c.error_tag);
    EXPECT_EQ(g_name_after, "");
    // With a trace expected, counts that one message; with none, adds up both kinds, so that
    // either would make the sum differ from 0.
    size_t routed = run.count(std::string("TRC:SIL: Component Name type ") +
                              (c.trace ? c.trace : "optical channel") + ": " + c.name) +
                    (c.trace ? 0 : run.count(std::string("TRC:SIL: Component Name type ") +
                                             "transceiver: " + c.name));
    EXPECT_EQ(routed, c.trace ? 1u : 0u);
    EXPECT_EQ(run.count(std::string("TRC:SIL: Component Name: ") + c.name), 1u);
    sibling_stub_reset();
}

constexpr const char *O = kOpticalName;
constexpr const char *T = kTransceiverName;

// With router 0 no sibling is called; with 7 or 17 namespace and name decide. On a read of the
// platform component an optical name goes to the optical entry, a transceiver name to the other,
// an empty name to both and 0/RP0 to neither. A node in one sibling's namespace under the other's
// kind of name reaches no sibling and gives 0x10. Deleting the component calls the delete function
// that fits the name, while editing 0/RP0 is refused with 0xaaf2f600.
INSTANTIATE_TEST_SUITE_P(
    Rows, ComponentHookRouting,
    ::testing::Values(
        RouteCase{0, OP_READ_OPER, kPlatform, false, O, {"linecard"}, 0, "", nullptr},
        RouteCase{17, OP_READ_OPER, kPlatform, false, O, {"linecard", kOpticalEntry}, 0x101, "",
                  nullptr},
        RouteCase{7, OP_READ_OPER, kPlatform, false, "",
                  {"linecard", kOpticalEntry, kTransceiverEntry}, 0x202, "", nullptr},
        RouteCase{7, OP_READ_CONFIG, kPlatform, false, T, {"linecard", kTransceiverEntry}, 0x202,
                  "", nullptr},
        RouteCase{7, OP_READ_OPER, kPlatform, false, "0/RP0", {"linecard"}, 0, "", nullptr},
        RouteCase{7, OP_READ_OPER, kLinecard, false, O, {"linecard"}, 0, "", nullptr},
        RouteCase{7, OP_READ_OPER, kTerminal, false, T, {}, 0x10, "", nullptr},
        RouteCase{7, OP_READ_OPER, kTerminal, false, "", {kOpticalEntry}, 0x101, "", nullptr},
        RouteCase{7, OP_READ_OPER, kTerminal, false, O, {kOpticalEntry}, 0x101, "",
                  "optical channel"},
        RouteCase{17, OP_READ_OPER, kTransceiver, false, T, {kTransceiverEntry}, 0x202, "",
                  "transceiver"},
        RouteCase{17, OP_READ_OPER, kTransceiver, false, O, {}, 0x10, "", nullptr},
        RouteCase{17, kEditCode, kPlatform, true, O, {kOpticalDelete}, 0x303, "component", nullptr},
        RouteCase{7, kEditCode, kPlatform, true, T, {kTransceiverDelete}, 0x404, "component",
                  nullptr},
        RouteCase{17, kEditCode, kPlatform, false, T, {kTransceiverEntry}, 0x202, "component",
                  nullptr},
        RouteCase{7, kEditCode, kPlatform, false, "", {}, 0x10, "component", nullptr},
        RouteCase{7, kEditCode, kPlatform, false, "0/RP0", {}, 0xaaf2f600u, "component", nullptr},
        RouteCase{7, kEditCode, kTransceiver, false, O, {}, 0x10, "", "transceiver"},
        RouteCase{7, kEditCode, kTerminal, true, O, {kOpticalEntry}, 0x101, "", "optical channel"},
        RouteCase{7, kEditCode, kTerminal, false, "", {}, 0x10, "", "optical channel"},
        RouteCase{0, kEditCode, kLinecard, false, O, {}, 0xaaf2f600u, "linecard", nullptr},
        RouteCase{7, kEditCode, kLinecard, false, O, {}, 0xaaf2f600u, "linecard", nullptr},
        RouteCase{0, kEditCode, kTerminal, false, O, {}, 0, "", nullptr},
        RouteCase{0, OP_READ_OPER, kTransceiver, false, T, {}, 0, "", nullptr}),
    [](const auto &info) { return route_name(info.param); });

TEST(AugmentComponentHook, AsksThePlatformAfreshForEachRouterType)
{
    for (int router : {0, 7, 17}) {
        platform_stub_reset_router_type_reads();
        Options o = opts();
        o.router_type = router;
        Req run;
        g_component_name = "X";
        ocptest::request(run, component_hook, leaf(kLinecard, "linecard"), o);
        // The count is 1 for type 7 and 2 for the others, as when 7 is tested first and 17 just if
        // that fails, each with a question of its own. Keeping the answer in a variable would
        // change these counts. The counter is reset in each round because it outlives the Run.
        EXPECT_EQ(platform_stub_router_type_reads(), router == 7 ? 1u : 2u);
    }
    sibling_stub_reset();
}

TEST(AugmentComponentHook, InvalidArgumentsLeaveTheName)
{
    Req run;
    ocptest::request(run, without_out<HOOK_(component)>, leaf(kPlatform, "component"), opts());
    EXPECT_EQ(run.rc, 0xaaf2a000u);
    // The harness's request record starts with an empty name; set one and
    // call again by hand.
    strcpy(run.req.component_name, "kept");
    // The context of the request above is still live, since a Run releases it at its next call or
    // when destroyed, so the hook can be called on it by hand. The argument check comes before the
    // name is cleared, which is why the name survives.
    EXPECT_EQ(HOOK_(component)(&run.ctx, nullptr, nullptr), 0xaaf2a000u);
    EXPECT_STREQ(run.req.component_name, "kept");
}

// ---- the container hooks -------------------------------------------------------------------

TEST(AugmentContainerHooks, ReadsReachTheEntryEditsAreAcceptedOrRefused)
{
    struct Case {
        map_fn *hook;
        const char *ns;
        uint32_t op;
        const char *entry; // the augment entry reached, or NULL
        uint32_t rc;
        const char *message; // error logged, or NULL
    };
    const std::string psu_config = "ymap_ox_oc_plat_openconfigplatformpsu_augment_lvla_config";
    const std::string psu_state = "ymap_ox_oc_plat_openconfigplatformpsu_augment_lvla_state";
    const std::string ext = "ymap_ox_oc_plat_openconfigplatformext_augment_lvla_state";
    const std::string fan = "ymap_ox_oc_plat_openconfigplatformfan_augment_lvla_state";
    // A read reaches the augment entry when the namespace is the augment's own, and in two rows
    // when it is the platform model's; a foreign one is logged and ignored with result 0. The
    // configuration hook refuses an edit in both namespaces tried. The power-supply hooks log
    // Unknown namespace, the component-state and fan hooks Unsupported namespace.
    const Case cases[] = {
        {HOOK_(powersupply_config), kPsu, OP_READ_OPER, psu_config.c_str(), 0, nullptr},
        {HOOK_(powersupply_config), kPlatform, OP_READ_CONFIG, psu_config.c_str(), 0, nullptr},
        {HOOK_(powersupply_config), kFan, OP_READ_OPER, nullptr, 0, "ERR:Unknown namespace"},
        {HOOK_(powersupply_config), kPsu, kEditCode, nullptr, 0xaaf2f600u, nullptr},
        {HOOK_(powersupply_config), kFan, kEditCode, nullptr, 0xaaf2f600u, nullptr},
        {HOOK_(powersupply_state), kPsu, OP_READ_OPER, psu_state.c_str(), 0, nullptr},
        {HOOK_(powersupply_state), kExt, OP_READ_OPER, nullptr, 0, "ERR:Unknown namespace"},
        {HOOK_(component_state), kExt, OP_READ_OPER, ext.c_str(), 0, nullptr},
        {HOOK_(component_state), kPlatform, OP_READ_OPER, ext.c_str(), 0, nullptr},
        {HOOK_(component_state), kFan, OP_READ_OPER, nullptr, 0, "ERR:Unsupported namespace"},
        {HOOK_(fan_state), kFan, OP_READ_OPER, fan.c_str(), 0, nullptr},
        {HOOK_(fan_state), kPsu, OP_READ_OPER, nullptr, 0, "ERR:Unsupported namespace"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.ns) + " op " + std::to_string(c.op));
        Req run;
        ocptest::request(run, c.hook, leaf(c.ns, "enabled", "true"), opts(c.op));
        EXPECT_EQ(run.rc, c.rc);
        EXPECT_EQ(run.count(std::string("TRC:namespace: ") + c.ns), 1u);
        Strings w = walk(run);
        ASSERT_FALSE(w.empty());
        // The first name in the walk is the hook itself, so a second one is the entry it reached;
        // if there is none, no entry ran.
        EXPECT_EQ(w.size() > 1 ? w[1] : "", c.entry ? c.entry : "");
        if (c.message) {
            EXPECT_EQ(run.count(c.message), 1u);
        }
        // enabled is the tag of the node handed in; it becomes the error tag just when the hook
        // fails.
        EXPECT_EQ(run.error_tag, c.rc ? "enabled" : "");
    }
}

TEST(AugmentContainerHooks, StateHooksAcceptEditsSilently)
{
    for (map_fn *hook : {HOOK_(component_state), HOOK_(fan_state), HOOK_(powersupply_state)}) {
        Req run;
        // Unlike the configuration hook, these return 0 for an edit, and the exact list of
        // messages shows that no entry started: its own start would add a line.
        ocptest::request(run, hook, leaf(kPlatform, "state"), opts(kEditCode));
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(run.messages(),
                  (Strings{"TRC:Start", std::string("TRC:namespace: ") + kPlatform, "TRC:End"}));
    }
}

TEST(AugmentContainerHooks, NodeWithoutNamespaceIsOfNoModel)
{
    Req run;
    // On a read a null namespace is treated like a foreign one: logged as (null), then ignored
    // with result 0.
    ocptest::request(run, cleared<&tesk_node_t::ns, HOOK_(powersupply_state)>,
                     leaf(kPsu, "enabled", "true"), opts());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.messages(), (Strings{"TRC:Start", "TRC:namespace: (null)",
                                       "ERR:Unknown namespace", "TRC:End"}));
}

// ---- through the whole request walk ------------------------------------------------------

std::string component(const char *name, const std::string &inner = "")
{
    // The name comes before inner, so the key is mapped, and the component's name known, by the
    // time the walk gets to the augment.
    return std::string("<components xmlns=\"") + kPlatform + "\"><component><name>" + name +
           "</name>" + inner + "</component></components>";
}

// The adds from the first one of `path` on.
Strings adds_from(const Req &run, const std::string &path)
{
    Strings a = native_adds(run);
    // Skips what the walk adds before, such as the component's own key. The match is by prefix, so
    // a path finds path=1 as well as a bare selection, and without a match the list is empty.
    auto at = std::find_if(a.begin(), a.end(),
                           [&](const std::string &s) { return s.rfind(path, 0) == 0; });
    return Strings(at, a.end());
}

TEST(AugmentWalk, LinecardPowerEnabledGivesThreeEntriesOfTheComponent)
{
    Req run;
    // Inside a component the key lookup succeeds, so each new entry gets name=X before its code,
    // which the bare mapper runs could not give. After code 4 come the adds of the second,
    // selecting pass: class code and empty power state, then class code and node-id.
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                     component("X", "<linecard xmlns=\"http://openconfig.net/yang/platform/"
                                    "linecard\"><state><power-admin-state>POWER_ENABLED"
                                    "</power-admin-state></state></linecard>"),
                     opts());
    EXPECT_EQ(run.rc, 0u);
    const std::string pas = "fru-info/power-administrative-state";
    // A state that names content matches only is then requested whole: its
    // leaves are selected once more.
    EXPECT_EQ(adds_from(run, pas),
              (Strings{pas + "=1", "+", "name=X", pas + "=3", "+", "name=X", pas + "=4", kClass,
                       pas + "=", kClass, "node-id/node-id"}));
    EXPECT_EQ(run.req.component_name[0], '\0');
}

TEST(AugmentWalk, PowerSupplyEnabled)
{
    const std::string cas = "fru-info/card-administrative-state";
    auto psu = [](const char *value) {
        return component("X", std::string("<power-supply><state><enabled xmlns=\"") + kPsu +
                                  "\">" + value + "</enabled></state></power-supply>");
    };
    Req run;
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components, psu("false"),
                     opts());
    EXPECT_EQ(run.rc, 0u);
    const Strings expansion = {cas + "=2", "+", "name=X", cas + "=3", "+", "name=X", cas + "=4"};
    Strings a = adds_from(run, cas);
    // Guards the range below: with fewer adds than the seven of the expansion, the end iterator
    // would lie beyond the list.
    ASSERT_GE(a.size(), expansion.size());
    EXPECT_EQ(Strings(a.begin(), a.begin() + expansion.size()), expansion);
    // The entry's walk-all maps the leaf once more (a second expansion, whose
    // first code lands in the last entry); no other mapper carries its value:
    // the readings, handed a leaf not their own, select the sensor value (they
    // used to match it with "false"), and capacity asks for nothing outside a
    // walk-all. Every native entry still matches one code and nothing else.
    const Strings readings = {kClass, kValue, kClass, kValue, kClass, kValue, kClass, kValue,
                              kClass, kUnits, kValue};
    // The first mapping gives 7 adds, the walk-all the class code and the same 7 again, and the
    // readings 11, which makes 26. For true there is one code and no new entry, so the list
    // further down has 1 + 2 + 11 = 14.
    Strings want = {cas + "=2", "+", "name=X", cas + "=3", "+", "name=X", cas + "=4",
                    kClass, cas + "=2", "+", "name=X", cas + "=3", "+", "name=X", cas + "=4"};
    want.insert(want.end(), readings.begin(), readings.end());
    EXPECT_EQ(a, want);

    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components, psu("true"),
                     opts());
    want = {cas + "=1", kClass, cas + "=1"};
    want.insert(want.end(), readings.begin(), readings.end());
    EXPECT_EQ(adds_from(run, cas), want);

    // An unknown value selects the native state and looks up no key. The
    // entry's walk-all hands the leaf to every wrapper, so it is mapped twice.
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components, psu("off"),
                     opts());
    EXPECT_EQ(run.rc, 0u);
    a = adds_from(run, cas);
    // Counts the bare path, so an add with an empty value would not pass for a selection; no +
    // means that no further entry was opened.
    EXPECT_EQ(std::count(a.begin(), a.end(), cas), 2);
    EXPECT_EQ(std::count(a.begin(), a.end(), "+"), 0);
    EXPECT_EQ(run.count("ERR:Input received is not expected"), 2u);
}

TEST(AugmentWalk, FailedNameAddEndsTheExpansion)
{
    Req run;
    // The key mapper adds the first name; the expansion's first name is the second.
    tesk_fault_add(kAdd, "/inventory/entities/entity/name", 2, kFault);
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                     component("X", "<linecard xmlns=\"http://openconfig.net/yang/platform/"
                                    "linecard\"><config><power-admin-state>POWER_ENABLED"
                                    "</power-admin-state></config></linecard>"),
                     opts());
    // The failing name add is journaled, and then the expansion stops before code 3. The adds that
    // follow for the container succeed, yet the result stays kFault.
    EXPECT_EQ(run.rc, kFault);
    const std::string pas = "fru-info/power-administrative-state";
    // The failure ends the expansion; the config container is still requested
    // whole for the content match it held.
    EXPECT_EQ(adds_from(run, pas), (Strings{pas + "=1", "+", "name=X", kClass, pas + "="}));
    EXPECT_EQ(run.count("ERR:Error in tesk_map_datatree_add_path_flagged for "
                        "/inventory/entities/entity/name - " +
                        std::to_string((int)kFault)),
              1u);

    // The two enabled mappers word the same failure apart.
    struct Case {
        // The messages differ by one blank, name- for config and name - for state; the code is
        // appended when they are compared.
        const char *container, *message;
    } cases[] = {
        {"config", "ERR:Error in tesk_map_datatree_add_path_flagged for "
                   "/inventory/entities/entity/name- "},
        {"state", "ERR:Error in tesk_map_datatree_add_path_flagged for "
                  "/inventory/entities/entity/name - "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.container);
        Req one;
        tesk_fault_add(kAdd, "/inventory/entities/entity/name", 2, kFault);
        ocptest::request(one, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                         component("X", std::string("<power-supply><") + c.container +
                                            "><enabled xmlns=\"" + kPsu + "\">false</enabled></" +
                                            c.container + "></power-supply>"),
                         opts());
        EXPECT_EQ(one.rc, kFault);
        EXPECT_EQ(one.count(c.message + std::to_string((int)kFault)), 1u)
            << testing::PrintToString(one.messages());
    }
}

TEST(AugmentWalk, TwoForeignChildrenTheSecondFindsNoName)
{
    sibling_stub_reset();
    Options o = opts();
    // Type 7 makes the hook route foreign nodes to siblings. It clears the name after each child,
    // so a is handed over with the component's name and b with an empty one; an empty name does
    // not keep the transceiver entry from being called.
    o.router_type = 7;
    Req run;
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                     component("0/0-Optics0/0/0/1",
                               std::string("<a xmlns=\"") + kTransceiver + "\"/><b xmlns=\"" +
                                   kTransceiver + "\"/>"),
                     o);
    ASSERT_EQ(sibling_stub_call_count(), 2u);
    EXPECT_EQ(std::string(sibling_stub_call(0)),
              std::string(kTransceiverEntry) + " tag=a component=0/0-Optics0/0/0/1");
    EXPECT_EQ(std::string(sibling_stub_call(1)), std::string(kTransceiverEntry) + " tag=b component=");
    EXPECT_EQ(run.rc, 0u);

    // A sibling's failure ends the list walker's child loop.
    give_siblings_results();
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                     component("0/0-Optics0/0/0/1",
                               std::string("<a xmlns=\"") + kTransceiver + "\"/><b xmlns=\"" +
                                   kTransceiver + "\"/>"),
                     o);
    // Now the entry returns 0x202 for child a, so b is not reached: one call is recorded, counted
    // from the reset in give_siblings_results.
    EXPECT_EQ(run.rc, 0x202u);
    EXPECT_EQ(sibling_stub_call_count(), 1u);
    sibling_stub_reset();
}

// On configuration reads the configuration augments are still mapped, into the
// operational tree; their state counterparts are not walked.
TEST(AugmentWalk, ConfigurationAugmentsOnConfigurationReads)
{
    Req run;
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                     component("X", std::string("<linecard xmlns=\"") + kLinecard +
                                        "\"><config><power-admin-state>POWER_DISABLED"
                                        "</power-admin-state></config><state><slot-id/></state>"
                                        "</linecard><power-supply><config><enabled xmlns=\"" +
                                        kPsu + "\">true</enabled></config><state><capacity "
                                        "xmlns=\"" + kPsu + "\"/></state></power-supply>"),
                     opts(OP_READ_CONFIG));
    EXPECT_EQ(run.rc, 0u);
    Strings oper;
    // Reads the journal lines directly because native_adds drops the namespace, and the adds to
    // the operational model have to be told from the others. The paths are therefore full ones
    // here, and an add without a value ends in =(sel).
    for (const std::string &line : run.journal)
        if (line.rfind(kAdd, 0) == 0 &&
            ocptest::journal_field(line, "ns") ==
                "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper")
            oper.push_back(ocptest::journal_field(line, "path") + "=" +
                           ocptest::journal_field(line, "value"));
    const std::string attrs = "/inventory/entities/entity/attributes/";
    for (const std::string &add : {attrs + "fru-info/power-administrative-state=2",
                                   attrs + "fru-info/card-administrative-state=1"})
        EXPECT_NE(std::find(oper.begin(), oper.end(), add), oper.end()) << add;
    for (const std::string &add : oper) {
        EXPECT_EQ(add.find("node-id"), std::string::npos) << add;
        EXPECT_EQ(add.find("power-capacity"), std::string::npos) << add;
    }
    // One message for each of the two state containers, linecard and power supply; their leaves
    // slot-id and capacity must leave no adds, as the loop above checks.
    EXPECT_EQ(run.count("ERR:Unsupported tag is specified in the request."), 2u);
}

// The key mapper keeps the name on every code, so that the component hook can
// route by it: a delete by key reaches the sibling's delete function.
TEST(AugmentWalk, KeptNameRoutesOnEveryCode)
{
    struct Case {
        int router;
        uint32_t op;
        bool deleted;
        const char *name;
        const char *sibling;
    } cases[] = {
        {7, kEditCode, true, "0/0-OpticalChannel0/0/0/1", kOpticalDelete},
        {17, OP_KEYED_EDIT_1, true, "0/0-Optics0/0/0/1", kTransceiverDelete},
        {17, OP_READ_CONFIG, false, "0/0-OpticalChannel0/0/0/1", kOpticalEntry},
        {7, OP_READ_OPER, false, "0/0-Optics0/0/0/1", kTransceiverEntry},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " op " + std::to_string(c.op));
        sibling_stub_reset();
        Options o = opts(c.op);
        o.router_type = c.router;
        Req run;
        ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                         std::string("<components xmlns=\"") + kPlatform +
                             "\" xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\"><component" +
                             (c.deleted ? " nc:operation=\"delete\"" : "") + "><name>" + c.name +
                             "</name></component></components>",
                         o);
        // The recorded call ends in the full component name, which shows that the key mapper had
        // stored it by the time the hook ran. Each row has an op code of its own, and between them
        // the rows reach the four sibling functions.
        ASSERT_EQ(sibling_stub_call_count(), 1u);
        EXPECT_EQ(std::string(sibling_stub_call(0)),
                  std::string(c.sibling) + " tag=component component=" + c.name);
    }
    sibling_stub_reset();
}

TEST(AugmentWalk, EditOfTheLinecardAugmentIsRefused)
{
    Req run;
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                     component("X", "<linecard xmlns=\"http://openconfig.net/yang/platform/"
                                    "linecard\"><config><power-admin-state>POWER_ENABLED"
                                    "</power-admin-state></config></linecard>"),
                     opts(kEditCode));
    // In an edit the component hook refuses the augment's node, here under the tag linecard, as it
    // does in the routing table. The name is cleared on this way out too.
    EXPECT_EQ(run.rc, 0xaaf2f600u);
    EXPECT_EQ(run.error_tag, "linecard");
    EXPECT_EQ(run.req.component_name[0], '\0');
}

// ---- through the host ----------------------------------------------------------------------

ocptest::HostRun host(const std::string &xml, const std::vector<std::string> &options)
{
    // request is the host's first argument, and run_host puts the file name last, so the options
    // land between the two.
    std::vector<std::string> args = {"request"};
    args.insert(args.end(), options.begin(), options.end());
    return ocptest::run_host(args, xml);
}

TEST(AugmentHost, ComponentRequestedWholeReachesEveryAugment)
{
    // No router type is given and no handover line may appear on standard error, so the selections
    // have to come from the augments of this plug-in itself.
    ocptest::HostRun r = host(component("X"), {"--op", "read-oper"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char *sel : {"<composite-class-code/>", "<power-administrative-state/>",
                            "<node-id/>", "<card-administrative-state/>", "<power-capacity/>",
                            "<unique-id/>", "<units/>", "<value/>"})
        EXPECT_NE(r.out.find(sel), std::string::npos) << sel << "\n" << r.out;
    EXPECT_EQ(r.err.find("handover:"), std::string::npos) << r.err;
}

TEST(AugmentHost, SiblingHandoverOnRouterTypes7And17)
{
    struct Case {
        const char *name;
        int router;
        const char *handover; // NULL: none
    };
    const Case cases[] = {
        {"0/0-OpticalChannel0/0/0/1", 17, kOpticalEntry},
        {"0/0-Optics0/0/0/1", 17, kTransceiverEntry},
        {"0/0-OpticalChannel0/0/0/1", 0, nullptr},
        {"0/0-Optics0/0/0/1", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(c.router));
        ocptest::HostRun r = host(component(c.name), {"--op", "read-oper", "--trace",
                                                      "--router-type", std::to_string(c.router)});
        EXPECT_EQ(r.status, 0) << r.err;
        // find gives the first occurrence, so comparing positions in standard error compares the
        // order in which the lines were written.
        const size_t linecard = r.err.find(kLinecardEntry + ":");
        EXPECT_NE(linecard, std::string::npos);
        const size_t handover = r.err.find("handover: ");
        if (!c.handover) {
            EXPECT_EQ(handover, std::string::npos) << r.err;
            continue;
        }
        // The linecard entry first, then the sibling, with the name the key left.
        const size_t sibling = r.err.find(std::string("handover: ") + c.handover +
                                          " tag=component component=" + c.name);
        EXPECT_NE(sibling, std::string::npos) << r.err;
        EXPECT_LT(linecard, sibling);
    }
}

// ---- interface hardware-port augment entry ---------------------------------------------------

TEST(AugmentHardwarePort, LeafIsUnmappedAndMarked)
{
    // In the three cases the result is 0x36 and no native add is made; what differs is the marks.
    // A leaf without a value becomes a selection, one with a value a content match, and in a
    // walk-all both the node's state and the filter flags stay 0.
    struct Case {
        const char *value;
        bool walk_all;
        uint32_t map_state, filter;
    };
    const Case cases[] = {
        {nullptr, false, MAP_STATE_LEAF, FILTER_SELECTION_LEAF},
        {"Ethernet0", false, MAP_STATE_MATCH, FILTER_CONTENT_MATCH_LEAF | FILTER_CONTENT_MATCH_ANY},
        {"Ethernet0", true, 0, 0},
    };
    for (const Case &c : cases) {
        Req run;
        Entry entry = c.walk_all ? in_walk_all<ymap_ox_oc_plat_openconfigplatform_augment_lvla_state>
                                 : ymap_ox_oc_plat_openconfigplatform_augment_lvla_state;
        ocptest::request(run, entry, leaf(kPlatform, "hardware-port", c.value), opts());
        EXPECT_EQ(run.rc, 0x36u);
        EXPECT_EQ(native_adds(run), Strings{});
        tesk_node_t *node = ocptest::find(tesk_tree_root(run.input), "hardware-port");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->map_state, c.map_state);
        EXPECT_EQ(run.req.filter_flags, c.filter);
    }
}

// The entry's own namespace is openconfig-platform's: an element of it that is
// not hardware-port is refused in an edit and ignored, then requested whole, in
// a read; hardware-port is taken by its tag in any namespace.
TEST(AugmentHardwarePort, OwnNamespaceIsThePlatformModel)
{
    const std::string entry = "ymap_ox_oc_plat_openconfigplatform_augment_lvla_state";
    const std::string wrapper = "ymap_ox_oc_plat_openconfigplatform_lvla_hardwareport";
    const std::string hook = "__ymap_ox_oc_plat_openconfigplatform_lvla_state_parse_augments";
    Req run;
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_augment_lvla_state,
                     leaf(kPlatform, "port-name", "1"), opts(kEditCode));
    EXPECT_EQ(run.rc, 0xaaf2ec00u);
    EXPECT_EQ(run.error_tag, "port-name");
    EXPECT_EQ(run.count("ERR:Unsupported tag is specified in the request."), 1u);
    EXPECT_EQ(walk(run), Strings{entry});

    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_augment_lvla_state,
                     leaf(kPlatform, "port-name"), opts());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.count("ERR:Unsupported tag is specified in the request."), 1u);
    EXPECT_EQ(walk(run), (Strings{entry, wrapper, hook}));

    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_augment_lvla_state,
                     leaf(kPsu, "hardware-port"), opts());
    // The power-supply namespace does not matter once the tag fits: the wrapper runs, gives 0x36
    // and so ends the entry, and unlike in the read before no hook follows.
    EXPECT_EQ(run.rc, 0x36u);
    EXPECT_EQ(walk(run), (Strings{entry, wrapper}));
}

TEST(AugmentHardwarePort, InterfaceStateRequestedWhole)
{
    const std::string entry = "ymap_ox_oc_plat_openconfigplatform_augment_lvla_state";
    const std::string hook = "__ymap_ox_oc_plat_openconfigplatform_lvla_state_parse_augments";
    const std::string wrapper = "ymap_ox_oc_plat_openconfigplatform_lvla_hardwareport";
    const char *state = "<state xmlns=\"http://openconfig.net/yang/interfaces\"/>";
    Req run;
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_augment_lvla_state, state, opts());
    EXPECT_EQ(run.rc, 0u);
    // For the parent state the hook runs before and after the wrapper. The configuration read
    // below keeps both hook calls and drops the wrapper, and the edit is refused with state as the
    // error tag.
    EXPECT_EQ(walk(run), (Strings{entry, hook, wrapper, hook}));
    EXPECT_EQ(native_adds(run), Strings{});

    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_augment_lvla_state, state,
                     opts(OP_READ_CONFIG));
    EXPECT_EQ(walk(run), (Strings{entry, hook, hook}));

    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_augment_lvla_state, state,
                     opts(kEditCode));
    EXPECT_EQ(run.rc, 0xaaf2f600u);
    EXPECT_EQ(run.error_tag, "state");
}

// ---- leaf wrappers -------------------------------------------------------------------------

TEST(AugmentWrapper, MarksTheLeafForTheWalker)
{
    struct Case {
        uint32_t op;
        const char *value;
        bool walk_all;
        uint32_t map_state;
        uint32_t filter;
    };
    // On a read a value makes the leaf a content match, and no value a selection. An edit marks it
    // as a plain leaf even with a value and sets no filter flags. In a walk-all nothing is marked,
    // although the leaf has a value.
    const Case cases[] = {
        {OP_READ_OPER, "1", false, MAP_STATE_MATCH,
         FILTER_CONTENT_MATCH_LEAF | FILTER_CONTENT_MATCH_ANY},
        {OP_READ_CONFIG, nullptr, false, MAP_STATE_LEAF, FILTER_SELECTION_LEAF},
        {kEditCode, "1", false, MAP_STATE_LEAF, 0},
        {OP_READ_OPER, "1", true, 0, 0},
    };
    for (const Case &c : cases) {
        Req run;
        Entry entry = c.walk_all ? in_walk_all<AUG_(ext, augment_lvla_state)>
                                 : AUG_(ext, augment_lvla_state);
        ocptest::request(run, entry, leaf(kExt, "entity-id", c.value), opts(c.op));
        tesk_node_t *node = ocptest::find(tesk_tree_root(run.input), "entity-id");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->map_state, c.map_state);
        EXPECT_EQ(run.req.filter_flags, c.filter);
    }
}

} // namespace
