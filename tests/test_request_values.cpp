// Request translation of component leaf values: the type and operational-status
// conversions, the expansion into one native entity entry per code, and the
// power, temperature, memory and alarm requests.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "support.h"
#include "support_host.h"
#include "support_journal.h"
#include "tesk/tesk_stub.h"

extern "C" {
// Feeds component leaves to the conversions and mappers and compares the native adds, the log
// messages and the result code with expected lists. Most tests call a mapper directly through
// ocptest::request() and then read the Run it filled: adds() for the journalled paths, messages()
// for the log, rc for the result. Faults set with tesk_fault_add() before a request make a chosen
// call fail. Later tests run the whole component walk or the host program, and the last group
// finds generated mappers by name.
typedef ocptest::ConversionSlot slot_t;
// The last parameter is the array of slots that receives the codes as text. run_conversion adapts
// this four-argument form to the three-argument Entry that request() takes.
uint32_t oc_plat_to_zq_inv_type_conv(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *, slot_t *);
uint32_t oc_plat_to_zq_inv_oper_state_conv(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *,
                                           slot_t *);
#define MAN_(x) ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_##x
// The hand-written mappers share one signature, which lets the case tables below hold them as
// plain Entry pointers.
#define DECLARE_(x) uint32_t MAN_(x)(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);
DECLARE_(state_type)
DECLARE_(state_operstatus)
DECLARE_(state_allocatedpower)
DECLARE_(state_usedpower)
DECLARE_(state_temperature_instant)
DECLARE_(temperature_avg)
DECLARE_(temperature_min)
DECLARE_(temperature_max)
DECLARE_(temperature_interval)
DECLARE_(state_memory_available)
DECLARE_(state_memory_utilized)
DECLARE_(state_temperature_alarmstatus)
DECLARE_(state_temperature_alarmthreshold)
DECLARE_(state_temperature_alarmseverity)
}

namespace {

using Strings = std::vector<std::string>;
using ocptest::Entry;
using ocptest::Options;
using Req = ocptest::Run;

// Returned by the injected faults. The log prints result codes as signed numbers, hence the (int)
// casts wherever a message is matched.
constexpr uint32_t kFault = 0xaaf2e900u;
// Used both to choose the function that fails and to recognise its journal lines, so it has to
// match the framework's name exactly.
constexpr const char *kAdd = "tesk_map_datatree_add_path_flagged";

// An OpenConfig leaf of the platform namespace; NULL value: none.
std::string leaf(const char *tag, const char *value)
{
    return ocptest::element("http://openconfig.net/yang/platform", tag, value);
}

Strings adds(const Req &run)
{
    // The lists are abbreviated: "+" is the add of an entity entry itself, and other paths lose
    // /inventory/entities/entity/ and attributes/. A bare path was added without a value, "path="
    // with an empty text, and "path=5" with the text 5.
    return ocptest::native_adds(run);
}

size_t errors(const Req &run)
{
    size_t n = 0;
    // Each comparison adds 0 or 1. A message shorter than four characters merely compares unequal,
    // so no length check is needed.
    for (const std::string &m : run.messages())
        n += m.compare(0, 4, "ERR:") == 0;
    return n;
}

Options opts(uint32_t op = OP_READ_OPER)
{
    // adds() and the loops over run.journal need what these options record. The conversion tests
    // do without them, since they look only at messages and slots.
    return ocptest::journaled(op);
}

// ---- conversions ------------------------------------------------------------------

using ocptest::run_conversion;

struct ConvCase {
    const char *value; // NULL: a leaf without value
    // Can differ from the number of codes: FRU and a leaf without value report 1 with an empty
    // slot, and an unmatched text reports 0.
    uint32_t count;
    Strings slots; // the slots written (the cleared first slot when none are)
};

Strings written(size_t n)
{
    Strings out;
    // g_conversion is shared and holds the result of the latest conversion, so it has to be read
    // before the next request. n comes from the expected list, not from the reported count: even
    // with a count of 0 the first slot is read and must be empty.
    for (size_t i = 0; i < n; i++)
        out.push_back(ocptest::g_conversion.slots[i]);
    return out;
}

void check_conversion(Entry conversion, const char *tag, const ConvCase &c)
{
    Req run;
    ocptest::request(run, conversion, leaf(tag, c.value));
    SCOPED_TRACE(c.value ? c.value : "(no value)");
    EXPECT_EQ(ocptest::g_conversion.count, c.count);
    EXPECT_EQ(written(c.slots.size()), c.slots);
    // The conversions log their entry but no End, unlike a normal run of a mapper, which finishes
    // with one.
    EXPECT_EQ(run.count("TRC:Start"), 1u);
    EXPECT_EQ(run.count("TRC:End"), 0u);
}

void PrintTo(const ConvCase &c, std::ostream *os)
{
    *os << (c.value ? c.value : "(no value)");
}

class TypeTable : public ::testing::TestWithParam<ConvCase> {};

TEST_P(TypeTable, CodesInTheTableOrder)
{
    check_conversion(run_conversion<oc_plat_to_zq_inv_type_conv>, "type", GetParam());
}

// Each number is major class * 65536 + minor class: the first code of CPU, 655366, is 10 * 65536 +
// 6. The order inside a row is checked too, as SENSOR shows with 720902 before 720901. Matching is
// case sensitive and starts at the first character, so a value with a module prefix such as
// oc-platform-types: finds no code.
INSTANTIATE_TEST_SUITE_P(
    Rows, TypeTable,
    ::testing::Values(
        ConvCase{"CHASSIS", 1, {"65536"}}, ConvCase{"BACKPLANE", 1, {"1441792"}},
        ConvCase{"POWER_SUPPLY", 1, {"393216"}}, ConvCase{"FAN", 1, {"458752"}},
        ConvCase{"SENSOR",
                 7,
                 {"720896", "720897", "720898", "720899", "720900", "720902", "720901"}},
        ConvCase{"LINECARD", 1, {"655375"}}, ConvCase{"PORT", 1, {"983040"}},
        ConvCase{"TRANSCEIVER", 1, {"655374"}},
        ConvCase{"CPU", 4, {"655366", "655373", "655371", "655372"}},
        ConvCase{"OPTICAL_CHANNEL", 1, {"1507329"}},
        ConvCase{"CONTROLLER_CARD", 2, {"655376", "655377"}},
        ConvCase{"STORAGE", 1, {"655378"}},
        // a prefix compare: the value may go on after the name, but not precede it
        ConvCase{"LINECARD_X", 1, {"655375"}}, ConvCase{"FRU", 1, {""}},
        ConvCase{nullptr, 1, {""}}, ConvCase{"linecard", 0, {""}},
        ConvCase{"oc-platform-types:LINECARD", 0, {""}}),
    [](const auto &info) { return ocptest::case_name(info.param.value); });

TEST(TypeConversion, TracesEachCodeAndTheCount)
{
    Req run;
    ocptest::request(run, run_conversion<oc_plat_to_zq_inv_type_conv>, leaf("type", "CPU"));
    // One trace per code in slot order, then the total. For CPU count and k are both 4. For FRU
    // below, count is 1 and k is 0: the type is known but yields no code, and one empty slot
    // stands in for it.
    const Strings expected = {
        "TRC:Start",
        "TRC:oc_plat_to_zq_inv_type_conv - state/type: CPU",
        "TRC:oc_plat_to_zq_inv_type_conv - major_class : 10, sub_class : 6, composite_class : "
        "655366, zq_inv_class : 655366",
        "TRC:oc_plat_to_zq_inv_type_conv - major_class : 10, sub_class : 13, composite_class : "
        "655373, zq_inv_class : 655373",
        "TRC:oc_plat_to_zq_inv_type_conv - major_class : 10, sub_class : 11, composite_class : "
        "655371, zq_inv_class : 655371",
        "TRC:oc_plat_to_zq_inv_type_conv - major_class : 10, sub_class : 12, composite_class : "
        "655372, zq_inv_class : 655372",
        "TRC:Number of 'major-class'-'minor-class' combinations (count) : 4, k : 4",
    };
    EXPECT_EQ(run.messages(), expected);

    ocptest::request(run, run_conversion<oc_plat_to_zq_inv_type_conv>, leaf("type", "FRU"));
    EXPECT_EQ(run.messages().back(),
              "TRC:Number of 'major-class'-'minor-class' combinations (count) : 1, k : 0");
    ocptest::request(run, run_conversion<oc_plat_to_zq_inv_type_conv>, leaf("type", "MODULE"));
    EXPECT_EQ(run.messages().back(), "TRC:Unknown hardware type - MODULE. Returning NULL.");
    // Each request() refills run, so the messages of the earlier calls are gone. Without a value
    // the conversion stops after Start and logs no total.
    ocptest::request(run, run_conversion<oc_plat_to_zq_inv_type_conv>, leaf("type", nullptr));
    EXPECT_EQ(run.messages(), Strings{"TRC:Start"});
}

class OperStateTable : public ::testing::TestWithParam<ConvCase> {};

TEST_P(OperStateTable, StatesInTheTableOrder)
{
    check_conversion(run_conversion<oc_plat_to_zq_inv_oper_state_conv>, "oper-status",
                     GetParam());
}

// The three states share out the numbers 1 to 21 without overlap, as 5 + 15 + 1. ACTIVE_STANDBY
// gets the codes of ACTIVE because it begins with that word, while INACTIVE is not caught by it,
// since the compare starts at the first character.
INSTANTIATE_TEST_SUITE_P(
    Rows, OperStateTable,
    ::testing::Values(
        ConvCase{"ACTIVE", 5, {"2", "4", "19", "20", "21"}},
        ConvCase{"INACTIVE",
                 15,
                 {"1", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17",
                  "18"}},
        ConvCase{"DISABLED", 1, {"3"}}, ConvCase{"ACTIVE_STANDBY", 5, {"2", "4", "19", "20", "21"}},
        ConvCase{nullptr, 1, {""}}, ConvCase{"active", 0, {""}}),
    [](const auto &info) { return ocptest::case_name(info.param.value); });

TEST(OperStateConversion, Traces)
{
    Req run;
    ocptest::request(run, run_conversion<oc_plat_to_zq_inv_oper_state_conv>,
                     leaf("oper-status", "DISABLED"));
    // Unlike the type conversion, this one logs the value and the total but no line per code.
    EXPECT_EQ(run.messages(), (Strings{"TRC:Start", "TRC:Oper state - DISABLED",
                                       "TRC:Number of ZQ card oper state - 1"}));
    ocptest::request(run, run_conversion<oc_plat_to_zq_inv_oper_state_conv>,
                     leaf("oper-status", "UP"));
    EXPECT_EQ(run.messages().back(), "TRC:Unknown oper status - UP. Returning NULL.");
}

// ---- type and operational-status mappers, called alone ---------------------------------
// Without a component entry the key lookup fails: further entries carry no name.

TEST(TypeMapper, ExpandsOnOperationalReadsOnly)
{
    Req run;
    ocptest::request(run, MAN_(state_type), leaf("type", "CONTROLLER_CARD"), opts());
    EXPECT_EQ(run.rc, 0u);
    // CONTROLLER_CARD has two codes. The first goes into the current entity, the second into a new
    // entry, the "+", and the selection of is-field-replaceable-unit is repeated for each.
    EXPECT_EQ(adds(run), (Strings{"inv-basic-bag/composite-class-code=655376",
                                  "inv-basic-bag/is-field-replaceable-unit", "+",
                                  "inv-basic-bag/composite-class-code=655377",
                                  "inv-basic-bag/is-field-replaceable-unit"}));
    // Either lookup code is accepted, but the two counts must add up to exactly one message. The
    // failed lookup is not fatal: rc stays 0 and the second entry is added without a name.
    EXPECT_EQ(run.count("ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_state_"
                        "type : Error in tesk_map_get_node_info - " +
                        std::to_string((int)TESK_RC_NO_LIST)) +
                  run.count("ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_"
                            "state_type : Error in tesk_map_get_node_info - " +
                            std::to_string((int)TESK_RC_NOT_FOUND)),
              1u);

    // On an operational read SENSOR would expand to seven codes. Here the mapper returns success
    // without an add, and the lone Start shows that the conversion was not called, since it would
    // log a Start of its own.
    for (uint32_t op : {(uint32_t)OP_READ_CONFIG, (uint32_t)OP_KEYED_EDIT_1}) {
        ocptest::request(run, MAN_(state_type), leaf("type", "SENSOR"), opts(op));
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(adds(run), Strings{});
        EXPECT_EQ(run.messages(), (Strings{"TRC:Start", "TRC:End"}));
    }
}

TEST(TypeMapper, UnknownTypeIsCarriedAsItsText)
{
    Req run;
    ocptest::request(run, MAN_(state_type), leaf("type", "oc-platform-types:CPU"), opts());
    EXPECT_EQ(run.rc, 0u);
    // An unmatched value goes out as it came, without the is-field-replaceable-unit leaf that
    // accompanies converted codes. No key lookup may happen either, as there is no further entry
    // to name.
    EXPECT_EQ(adds(run), Strings{"inv-basic-bag/composite-class-code=oc-platform-types:CPU"});
    for (const std::string &line : run.journal)
        EXPECT_EQ(line.find("tesk_map_get_node_info"), std::string::npos) << line;
}

TEST(TypeMapper, NoValueGivesOneEmptyCode)
{
    for (const char *value : {(const char *)nullptr, "FRU"}) {
        Req run;
        ocptest::request(run, MAN_(state_type), leaf("type", value), opts());
        // Both inputs make the conversion report one empty slot rather than none, so the code is
        // added as an empty text and the second leaf follows, as for a real code.
        EXPECT_EQ(adds(run), (Strings{"inv-basic-bag/composite-class-code=",
                                      "inv-basic-bag/is-field-replaceable-unit"}));
    }
}

TEST(TypeMapper, InvalidArguments)
{
    Req run;
    // A lambda without captures converts to the plain function pointer that request() takes, so it
    // can drop the output node on the way. The refusal comes before any add, logs no End and
    // records one error path.
    ocptest::request(run, [](tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *) {
        return MAN_(state_type)(ctx, node, nullptr);
    }, leaf("type", "CPU"), opts());
    EXPECT_EQ(run.rc, 0xaaf2a000u);
    EXPECT_EQ(run.messages(), (Strings{"TRC:Start", "ERR:Invalid arguments passed!"}));
    EXPECT_EQ(adds(run), Strings{});
    EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), 1u);
}

// A failed add ends the expansion there, with that add's code and message.
TEST(TypeMapper, FailedAddStopsTheExpansion)
{
    struct Case {
        const char *match;
        unsigned nth;
        size_t adds_made; // the failed one included
        const char *message; // the failed path below the entity
    };
    // CPU adds code, unit leaf, new entry, code, and so on. The second class code is therefore add
    // 4 and the first unit leaf add 2. match covers part of a path, so the code and the unit leaf
    // of the first entity already count for /inventory/entities/entity, and its third match is the
    // new entry itself.
    const Case cases[] = {
        {"composite-class-code", 2, 4, "attributes/inv-basic-bag/composite-class-code"},
        {"is-field-replaceable-unit", 1, 2, "attributes/inv-basic-bag/is-field-replaceable-unit"},
        {"/inventory/entities/entity", 3, 3, ""},
    };
    for (const Case &c : cases) {
        Req run;
        tesk_fault_add(kAdd, c.match, c.nth, kFault);
        ocptest::request(run, MAN_(state_type), leaf("type", "CPU"), opts());
        SCOPED_TRACE(c.match);
        EXPECT_EQ(run.rc, kFault);
        EXPECT_EQ(adds(run).size(), c.adds_made);
        EXPECT_EQ(run.count(std::string("ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_"
                                        "components_state_type : Error in "
                                        "tesk_map_datatree_add_path_flagged for "
                                        "/inventory/entities/entity") +
                            (*c.message ? "/" : "") + c.message + " - " +
                            std::to_string((int)kFault)),
                  1u);
        // A failed add still leaves through the mapper's normal exit with End, unlike the argument
        // check.
        EXPECT_EQ(run.messages().back(), "TRC:End");
    }
}

TEST(OperStatusMapper, ExpandsOnBothReads)
{
    for (uint32_t op : {(uint32_t)OP_READ_CONFIG, (uint32_t)OP_READ_OPER}) {
        Req run;
        ocptest::request(run, MAN_(state_operstatus), leaf("oper-status", "ACTIVE"), opts(op));
        EXPECT_EQ(run.rc, 0u);
        // Nine adds: the first state uses the current entity, and each of the other four opens a
        // new one. In contrast to the type mapper, this one answers configuration reads as well
        // and adds a single leaf per entry.
        EXPECT_EQ(adds(run), (Strings{"fru-info/card-operational-state=2", "+",
                                      "fru-info/card-operational-state=4", "+",
                                      "fru-info/card-operational-state=19", "+",
                                      "fru-info/card-operational-state=20", "+",
                                      "fru-info/card-operational-state=21"}));
    }
    Req run;
    ocptest::request(run, MAN_(state_operstatus), leaf("oper-status", "ACTIVE"),
                     opts(OP_KEYED_EDIT_8));
    EXPECT_EQ(adds(run), Strings{});
    // As with types, an unmatched status is passed on as its own text in one entry.
    ocptest::request(run, MAN_(state_operstatus), leaf("oper-status", "UP"), opts());
    EXPECT_EQ(adds(run), Strings{"fru-info/card-operational-state=UP"});
}

TEST(OperStatusMapper, FailuresNameNoFunction)
{
    Req run;
    tesk_fault_add(kAdd, "card-operational-state", 2, kFault);
    ocptest::request(run, MAN_(state_operstatus), leaf("oper-status", "INACTIVE"), opts());
    EXPECT_EQ(run.rc, kFault);
    // The adds are the first state, the new entry and the second state, which fails; the failed
    // call is in the journal too.
    EXPECT_EQ(adds(run).size(), 3u);
    EXPECT_EQ(run.count("ERR:Error in tesk_map_datatree_add_path_flagged for "
                        "/inventory/entities/entity/attributes/fruinfo/card-operational-state - " +
                        std::to_string((int)kFault)),
              1u);

    // The first state's path already contains this text, so the second match is the add of the new
    // entry and the logged path ends at the entity.
    tesk_fault_add(kAdd, "/inventory/entities/entity", 2, kFault);
    ocptest::request(run, MAN_(state_operstatus), leaf("oper-status", "INACTIVE"), opts());
    EXPECT_EQ(run.count("ERR:Error in tesk_map_datatree_add_path_flagged for "
                        "/inventory/entities/entity - " +
                        std::to_string((int)kFault)),
              1u);
}

// ---- power, temperature and memory ----------------------------------------------------

struct LeafCase {
    Entry mapper;
    const char *tag;
    const char *value;
    uint32_t op;
    Strings adds;
};

void check_leaves(const LeafCase *cases, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        const LeafCase &c = cases[i];
        Req run;
        ocptest::request(run, c.mapper, leaf(c.tag, c.value), opts(c.op));
        SCOPED_TRACE(std::string(c.tag) + " op " + std::to_string(c.op));
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(adds(run), c.adds);
        EXPECT_EQ(run.messages().front(), "TRC:Start");
        EXPECT_EQ(run.messages().back(), "TRC:End");
    }
}

TEST(PowerTemperatureMemory, PathsAndOrder)
{
    // Appears bare in the lists below, as a selection: the class code is requested along with the
    // power and temperature leaves, not given a value.
    const char *cc = "inv-basic-bag/composite-class-code";
    // The order depends on the mapper: allocated-power and avg, min, max and interval add their
    // own leaf first and the class code last, while instant and used-power begin with the class
    // code. On edit codes allocated-power and interval add nothing, but instant still selects the
    // class code, and used-power the units as well. The memory mappers ignore the value and select
    // only vm-node-id.
    const LeafCase cases[] = {
        {MAN_(state_allocatedpower), "allocated-power", "120", OP_READ_OPER,
         {"inv-basic-bag/allocated-power=120", cc}},
        {MAN_(state_allocatedpower), "allocated-power", "120", OP_KEYED_EDIT_1, {}},
        {MAN_(temperature_avg), "avg", "30", OP_READ_OPER, {"env-sensor-info/average=30", cc}},
        {MAN_(temperature_avg), "avg", nullptr, OP_READ_CONFIG, {"env-sensor-info/average", cc}},
        {MAN_(temperature_min), "min", "1", OP_READ_OPER, {"env-sensor-info/minimum=1", cc}},
        {MAN_(temperature_max), "max", "50", OP_READ_OPER, {"env-sensor-info/maximum=50", cc}},
        {MAN_(temperature_interval), "interval", "9", OP_READ_OPER,
         {"env-sensor-info/interval=9", cc}},
        {MAN_(temperature_interval), "interval", "9", OP_KEYED_EDIT_15, {}},
        {MAN_(state_temperature_instant), "instant", "40", OP_READ_OPER,
         {cc, "env-sensor-info-xml/value=40"}},
        {MAN_(state_temperature_instant), "instant", "40", OP_KEYED_EDIT_1, {cc}},
        {MAN_(state_usedpower), "used-power", nullptr, OP_READ_OPER,
         {cc, "env-sensor-info-xml/units", "env-sensor-info-xml/value"}},
        {MAN_(state_usedpower), "used-power", "7", OP_KEYED_EDIT_1,
         {cc, "env-sensor-info-xml/units"}},
        {MAN_(state_memory_available), "available", "100", OP_READ_OPER,
         {"vm-node-id/vm-node-id"}},
        {MAN_(state_memory_utilized), "utilized", nullptr, OP_READ_CONFIG,
         {"vm-node-id/vm-node-id"}},
        {MAN_(state_memory_utilized), "utilized", "5", OP_KEYED_EDIT_8, {}},
    };
    check_leaves(cases, std::size(cases));
}

// Add failures are logged and never stop these mappers; the last add decides.
TEST(PowerTemperatureMemory, FailedAdds)
{
    struct Case {
        Entry mapper;
        const char *tag;
        const char *match;
        // 0 despite the failure means that a later add succeeded and replaced the result.
        uint32_t rc;
        const char *message; // NULL: nothing logged
    };
    // For max, the class code follows the maximum, so a failed maximum ends in 0 and a failed
    // class code in kFault. For instant the order is reversed: a failed class code ends in 0 and a
    // failed value in kFault. The last two rows report their failure through the result alone.
    const Case cases[] = {
        {MAN_(temperature_avg), "avg", "average", 0,
         "ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_temperature_avg "
         "tesk_map_datatree_add_path_flagged returned error for "
         "/inventory/entities/entity/attributes/env-sensor-info/average - rc - "},
        {MAN_(temperature_min), "min", "minimum", 0,
         "ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_temperature_min "
         "tesk_map_datatree_add_path_flagged returned error for "
         "/inventory/entities/entity/attributes/env-sensor-info/minimum - rc - "},
        {MAN_(temperature_max), "max", "maximum", 0,
         "ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_temperature_max "
         "tesk_map_datatree_add_path_flagged returned error for "
         "/inventory/entities/entity/attributes/env-sensor-info/maximum - rc - "},
        {MAN_(temperature_interval), "interval", "interval", 0,
         "ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_temperature_interval "
         "tesk_map_datatree_add_path_flagged returned error for "
         "/inventory/entities/entity/attributes/env-sensor-info/interval - rc - "},
        {MAN_(temperature_max), "max", "composite-class-code", kFault,
         "ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_temperature_max "
         "tesk_map_datatree_add_path_flagged returned error for "
         "/inventory/entities/entity/attributes/inv-basic-bag/composite-class-code - rc - "},
        {MAN_(state_allocatedpower), "allocated-power", "/allocated-power", 0,
         "ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_state_allocatedpower : "
         "Error in tesk_map_datatree_add_path_flagged for "
         "/inventory/entities/entity/attributes/inv-basic-bag/allocated-power - "},
        {MAN_(state_allocatedpower), "allocated-power", "composite-class-code", kFault,
         "ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_state_allocatedpower : "
         "Error in tesk_map_datatree_add_path_flagged for "
         "/inventory/entities/entity/attributes/inv-basic-bag/composite-class-code - "},
        {MAN_(state_usedpower), "used-power", "units", 0,
         "ERR:tesk_map_datatree_add_path_flagged returned error for "
         "/inventory/entities/entity/attributes/env-sensor-info-xml/units rc - "},
        {MAN_(state_usedpower), "used-power", "value", kFault,
         "ERR:tesk_map_datatree_add_path_flagged returned error for "
         "/inventory/entities/entity/attributes/env-sensor-info-xml/value rc - "},
        {MAN_(state_temperature_instant), "instant", "composite-class-code", 0,
         "ERR:tesk_map_datatree_add_path_flagged returned error for "
         "/inventory/entities/entity/attributes/inv-basic-bag/composite-class-code rc - "},
        {MAN_(state_temperature_instant), "instant", "value", kFault, nullptr},
        {MAN_(state_memory_available), "available", "vm-node-id", kFault, nullptr},
    };
    for (const Case &c : cases) {
        Req run;
        tesk_fault_add(kAdd, c.match, 1, kFault);
        ocptest::request(run, c.mapper, leaf(c.tag, "1"), opts());
        SCOPED_TRACE(std::string(c.tag) + " " + c.match);
        EXPECT_EQ(run.rc, c.rc);
        EXPECT_EQ(errors(run), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(run.count(c.message + std::to_string((int)kFault)), 1u);
        }
        EXPECT_EQ(run.messages().back(), "TRC:End");
    }
}

// ---- temperature alarms ----------------------------------------------------------------

Strings thresholds(const Strings &levels, const Strings &leaves, const std::string &value)
{
    // Builds the class code followed by each leaf of each level: two levels with two flags give 1
    // + 2 * 2 = 5 entries, and no levels leave the class code alone. value is glued to the path,
    // so "=true" means an add carrying true and an empty text means an add without a value.
    Strings out = {"inv-basic-bag/composite-class-code"};
    for (const std::string &level : levels)
        for (const std::string &l : leaves)
            out.push_back("threshold/" + level + "/thresh-bag/" + l + value);
    return out;
}

// Kept in the order in which the mappers add them, lo before hi within a severity, because the
// tests compare whole lists.
const Strings kAllLevels = {"minor-lo", "minor-hi",    "major-lo",
                            "major-hi", "critical-lo", "critical-hi"};
const Strings kFlags = {"threshold-evaluation", "threshold-notification-enabled"};

struct SeverityCase {
    const char *value; // NULL: a leaf without value
    Strings adds;
    // NULL where the row leaves the message unchecked.
    const char *trace;
};

void PrintTo(const SeverityCase &c, std::ostream *os)
{
    *os << (c.value ? c.value : "(no value)");
}

class AlarmSeverityTable : public ::testing::TestWithParam<SeverityCase> {};

TEST_P(AlarmSeverityTable, SeverityPicksItsTwoLevels)
{
    const SeverityCase &c = GetParam();
    Req run;
    ocptest::request(run, MAN_(state_temperature_alarmseverity), leaf("alarm-severity", c.value),
                     opts());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(adds(run), c.adds);
    if (c.trace) {
        EXPECT_EQ(run.count(c.trace), 1u);
    }
    if (c.value) {
        EXPECT_EQ(run.count(std::string("TRC:OC alarm severity - ") + c.value), 1u);
    }
}

// MAJORITY counts as MAJOR because only the length of the known word is compared, while "minor" in
// lower case is unknown. WARNING and UNKNOWN are recognised but have no native level, so just the
// class code goes out. Without a value both flags are selected on all six levels, giving 1 + 6 * 2
// = 13 adds.
INSTANTIATE_TEST_SUITE_P(
    Rows, AlarmSeverityTable,
    ::testing::Values(
        SeverityCase{"MAJOR", thresholds({"major-lo", "major-hi"}, kFlags, "=true"),
                     "TRC:Mapping the req to thresh_eval andthresh_notif_enabled for major_lo and "
                     "major_hi"},
        SeverityCase{"MAJORITY", thresholds({"major-lo", "major-hi"}, kFlags, "=true"), nullptr},
        SeverityCase{"MINOR", thresholds({"minor-lo", "minor-hi"}, kFlags, "=true"),
                     "TRC:Mapping the req to thresh_eval and thresh_notif_enabled for minor_lo and "
                     "minor_hi"},
        SeverityCase{"CRITICAL", thresholds({"critical-lo", "critical-hi"}, kFlags, "=true"),
                     "TRC:Mapping the req to thresh_eval andthresh_notif_enabled for critical_lo "
                     "and critical_hi"},
        SeverityCase{"WARNING", thresholds({}, {}, ""),
                     "TRC:Mapping to lower model not available. Ignoring"},
        SeverityCase{"UNKNOWN", thresholds({}, {}, ""),
                     "TRC:Mapping to lower model not available. Ignoring"},
        SeverityCase{"minor", thresholds({}, {}, ""), "TRC:Unknown Alarm severtity, Ignoring"},
        SeverityCase{nullptr, thresholds(kAllLevels, kFlags, ""),
                     "TRC:No input received. Mapping the req to thresh_eval and "
                     "thresh_notif_enabled for all the thresholds"}),
    [](const auto &info) { return ocptest::case_name(info.param.value); });

TEST(AlarmStatusAndThreshold, AllSixLevels)
{
    Req run;
    ocptest::request(run, MAN_(state_temperature_alarmstatus), leaf("alarm-status", "true"),
                     opts());
    EXPECT_EQ(adds(run), thresholds(kAllLevels, kFlags, "=true"));
    ocptest::request(run, MAN_(state_temperature_alarmstatus), leaf("alarm-status", nullptr),
                     opts(OP_READ_CONFIG));
    // Without a value the same twelve flags are requested as selections, on a configuration read
    // as well.
    EXPECT_EQ(adds(run), thresholds(kAllLevels, kFlags, ""));

    ocptest::request(run, MAN_(state_temperature_alarmthreshold), leaf("alarm-threshold", "85"),
                     opts());
    // Three adds per level, so 1 + 6 * 3 = 19 in all. The two flags end in "=" because this mapper
    // gives them an empty text, whereas the status mapper selects them without any value when its
    // leaf has none.
    Strings expected = {"inv-basic-bag/composite-class-code"};
    for (const std::string &level : kAllLevels)
        for (const char *l : {"threshold-value=85", "threshold-evaluation=",
                              "threshold-notification-enabled="})
            expected.push_back("threshold/" + level + "/thresh-bag/" + l);
    EXPECT_EQ(adds(run), expected);
    EXPECT_EQ(run.rc, 0u);
}

// The threshold value is copied afresh for each level, before that level's
// adds; without a value nothing is copied and each threshold value is an empty
// text, never NULL.
TEST(AlarmStatusAndThreshold, ThresholdCopiedForEachLevel)
{
    struct Case {
        const char *value;
        const char *carried; // what each threshold-value carries
        size_t copies;
    };
    for (const Case &c : {Case{"85", "85", 6}, Case{nullptr, "", 0}}) {
        SCOPED_TRACE(c.value ? c.value : "(no value)");
        Req run;
        ocptest::request(run, MAN_(state_temperature_alarmthreshold),
                         leaf("alarm-threshold", c.value), opts());
        EXPECT_EQ(run.rc, 0u);
        // Holds copies and adds in journal order, which is what shows that each copy directly
        // precedes the adds of its own level instead of all six coming first.
        Strings calls;
        for (const std::string &line : run.journal) {
            // rfind with position 0 tests only the start of the line, and the space after the name
            // makes the match cover the whole function name.
            if (line.rfind("tesk_strcpy_s ", 0) == 0) {
                EXPECT_EQ(ocptest::journal_field(line, "caller"),
                          "ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_state_"
                          "temperature_alarmthreshold");
                calls.push_back("copy");
            } else if (line.rfind(kAdd, 0) == 0) {
                // Keeps only the last step of the path, since the levels and their order are
                // checked by the test above.
                std::string path = ocptest::journal_field(line, "path");
                calls.push_back(path.substr(path.rfind('/') + 1) + "=" +
                                ocptest::journal_field(line, "value"));
            }
        }
        Strings level = {"threshold-value=" + std::string(c.carried), "threshold-evaluation=",
                         "threshold-notification-enabled="};
        if (c.copies)
            level.insert(level.begin(), "copy");
        // With 85 the list has 1 + 6 * 4 = 25 calls, without a value 1 + 6 * 3 = 19. "(sel)" is
        // how the journal shows an add without a value, as opposed to the empty text that may
        // follow the thresholds' equals signs.
        Strings expected = {"composite-class-code=(sel)"};
        for (size_t i = 0; i < kAllLevels.size(); i++)
            expected.insert(expected.end(), level.begin(), level.end());
        EXPECT_EQ(calls, expected);
    }
}

// A node flagged with a value but without text counts as having none: no NULL
// reaches a format or a copy, and the leaf is mapped as one without value.
TEST(RequestValues, FlaggedValueWithoutTextCountsAsNone)
{
    struct Case {
        Entry mapper;
        Strings adds;
    };
    // Static so that the lambda below can reach it without a capture, as a capturing lambda would
    // not convert to the function pointer request() takes.
    static Entry current;
    const Case cases[] = {
        {MAN_(state_type),
         {"inv-basic-bag/composite-class-code=", "inv-basic-bag/is-field-replaceable-unit"}},
        {MAN_(state_operstatus), {"fru-info/card-operational-state="}},
        {MAN_(state_temperature_alarmseverity), thresholds(kAllLevels, kFlags, "")},
        {MAN_(state_temperature_alarmthreshold),
         [] {
             Strings out = {"inv-basic-bag/composite-class-code"};
             for (const std::string &level : kAllLevels)
                 for (const char *l : {"threshold-value=", "threshold-evaluation=",
                                       "threshold-notification-enabled="})
                     out.push_back("threshold/" + level + "/thresh-bag/" + l);
             return out;
         }()},
    };
    for (const Case &c : cases) {
        current = c.mapper;
        Req run;
        ocptest::request(run, [](tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out) {
            auto *text = node->value; // the tree frees its own
            node->value = nullptr;
            // Together with the cleared pointer this makes the contradictory node under test: the
            // flag promises a value, but there is no text to read.
            node->node_flags |= NODE_HAS_VALUE;
            uint32_t rc = current(ctx, node, out);
            node->value = text;
            return rc;
        }, leaf("x", "v"), opts());
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(adds(run), c.adds);
        for (const std::string &m : run.messages())
            EXPECT_EQ(m.find("(null)"), std::string::npos) << m;
        // Even the threshold mapper, which otherwise copies the value once per level, must not
        // call the copy function here.
        for (const std::string &line : run.journal)
            EXPECT_NE(line.rfind("tesk_strcpy_s ", 0), 0u) << line;
    }
}

TEST(Alarms, EditCodesSelectOnlyTheClassCode)
{
    for (Entry mapper : {MAN_(state_temperature_alarmstatus),
                         MAN_(state_temperature_alarmthreshold),
                         MAN_(state_temperature_alarmseverity)}) {
        Req run;
        ocptest::request(run, mapper, leaf("alarm-status", "MAJOR"), opts(OP_KEYED_EDIT_1));
        // MAJOR would select thresholds in the severity mapper on a read; on an edit code none of
        // the three mappers gets past the class code.
        EXPECT_EQ(adds(run), Strings{"inv-basic-bag/composite-class-code"});
        EXPECT_EQ(run.rc, 0u);

        // With no threshold add after it, the class code is the last add here, so its failure
        // becomes the result.
        tesk_fault_add(kAdd, "composite-class-code", 1, kFault);
        ocptest::request(run, mapper, leaf("alarm-status", "MAJOR"), opts(OP_KEYED_EDIT_1));
        EXPECT_EQ(run.rc, kFault);
    }
}

TEST(Alarms, FailedThresholdAddStopsTheMapper)
{
    Req run;
    // The matches are evaluation and notification for minor-lo, then evaluation for minor-hi,
    // which fails. The nine threshold adds that would follow are not made.
    tesk_fault_add(kAdd, "thresh-bag", 3, kFault);
    ocptest::request(run, MAN_(state_temperature_alarmstatus), leaf("alarm-status", "true"),
                     opts());
    EXPECT_EQ(run.rc, kFault);
    EXPECT_EQ(adds(run).size(), 4u); // class code, two adds, the failed one
    EXPECT_EQ(run.count("ERR:tesk_map_datatree_add_path_flagged returned error for "
                        "/inventory/entities/entity/attributes/threshold/minor-hi/thresh-bag/"
                        "threshold-evaluation. rc - " +
                        std::to_string((int)kFault)),
              1u);
    EXPECT_EQ(run.messages().back(), "TRC:End");

    // A failed class-code add shows only when no threshold add follows.
    tesk_fault_clear();
    // The severity mapper carries on after this failure, and the threshold adds for MAJOR then
    // succeed and replace the result, so only the message tells of it.
    tesk_fault_add(kAdd, "composite-class-code", 1, kFault);
    ocptest::request(run, MAN_(state_temperature_alarmseverity), leaf("alarm-severity", "MAJOR"),
                     opts());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.count("ERR:tesk_map_datatree_add_path_flagged returned error for "
                        "/inventory/entities/entity/attributes/inv-basic-bag/composite-class-code "
                        "rc - " +
                        std::to_string((int)kFault)),
              1u);
}

// The threshold mapper is exported: it checks its arguments like the others.
TEST(Alarms, NullArgumentsAreRefused)
{
    for (Entry mapper : {MAN_(state_temperature_alarmstatus),
                         MAN_(state_temperature_alarmthreshold),
                         MAN_(state_temperature_alarmseverity)}) {
        Req run;
        static Entry current;
        current = mapper;
        // Drops the request node, where the type mapper's test drops the output node; both give
        // the same code and message, and neither makes an add.
        ocptest::request(run, [](tesk_map_ctx_t *ctx, tesk_node_t *, tesk_node_t *out) {
            return current(ctx, nullptr, out);
        }, leaf("alarm-threshold", "1"), opts());
        EXPECT_EQ(run.rc, 0xaaf2a000u);
        EXPECT_EQ(adds(run), Strings{});
        EXPECT_EQ(run.count("ERR:Invalid arguments passed!"), 1u);
    }
}

} // namespace

// ---- through the request walk ------------------------------------------------------------

extern "C" uint32_t ymap_ox_oc_plat_openconfigplatform_lvla_components(tesk_map_ctx_t *,
                                                                       tesk_node_t *,
                                                                       tesk_node_t *);

namespace {

// A read of component X whose state holds `state`.
std::string component_x(const std::string &state)
{
    // The fixed key X is what the expected "name=X" adds and "X=..." entries below refer to.
    return "<components xmlns=\"http://openconfig.net/yang/platform\"><component><name>X</name>"
           "<state>" +
           state + "</state></component></components>";
}

// Each native entity entry of the host's request as "name=value" of the leaf at
// `path` below it ("-" for an entry without that leaf).
Strings entities(const std::string &xml, const std::string &path)
{
    std::string error;
    // ASSERT macros need a function returning void, so a failed load is only reported here, and
    // the null checks below then let the function return an empty list.
    tesk_tree_t *tree = ocptest::load(xml, &error);
    EXPECT_NE(tree, nullptr) << error << "\n" << xml;
    Strings out;
    tesk_node_t *list = tree ? ocptest::find(tesk_tree_root(tree), "inventory/entities") : nullptr;
    for (uint32_t i = 0; list && i < list->child_count; i++) {
        tesk_node_t *entity = &list->children[i];
        tesk_node_t *name = ocptest::find(entity, "name");
        tesk_node_t *leaf = ocptest::find(entity, path);
        // Gives "X=3" for a leaf with text, "X=" for one without, and "X=-" when the entry lacks
        // the leaf. The strings are copies, so they stay valid after the tree is freed.
        out.push_back(std::string(name && name->value ? name->value : "") + "=" +
                      (!leaf ? "-" : leaf->value ? leaf->value : ""));
    }
    tesk_tree_free(tree);
    return out;
}

Strings named_x(const Strings &values)
{
    Strings out;
    for (const std::string &v : values)
        out.push_back("X=" + v);
    return out;
}

TEST(RequestValuesHost, TypeAndStatusExpandIntoEntities)
{
    const std::string code = "attributes/inv-basic-bag/composite-class-code";
    const std::string state = "attributes/fru-info/card-operational-state";
    struct Case {
        const char *leaf;
        // A reference, so it must name a string that outlives the cases, such as code or state
        // above.
        const std::string &path;
        Strings entries;
    };
    const Case cases[] = {
        {"<type>SENSOR</type>", code,
         named_x({"720896", "720897", "720898", "720899", "720900", "720902", "720901"})},
        {"<type>LINECARD</type>", code, {"X=655375"}},
        {"<type/>", code, {"X="}},
        {"<type>MODULE</type>", code, {"X=MODULE"}},
        {"<oper-status>ACTIVE</oper-status>", state, named_x({"2", "4", "19", "20", "21"})},
        {"<oper-status>INACTIVE</oper-status>", state,
         named_x({"1", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17",
                  "18"})},
        {"<oper-status>DISABLED</oper-status>", state, {"X=3"}},
        {"<oper-status/>", state, {"X="}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leaf);
        // Repeats the expansion from outside: the request goes through the host program, and the
        // native XML it returns is parsed again. Here the further entries do carry the name X, as
        // the request holds a component whose key can be looked up.
        ocptest::HostRun r = ocptest::run_host({"request", "--op", "read-oper"}, component_x(c.leaf));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(entities(r.out, c.path), c.entries);
        EXPECT_NE(r.err.find("result: 0x00000000 RC_OK"), std::string::npos) << r.err;
    }
}

// Each further entry is keyed with the name the key lookup gave; a failed add
// ends the expansion there and is the walk's result. (The selection of
// `description` keeps `state` from being requested whole.)
TEST(RequestValuesWalk, FailedAddEndsTheExpansion)
{
    const std::string request = component_x("<description/><type>CPU</type>");
    // The adds up to the point of failure: entry and name of component X, the description, CPU's
    // first code with its unit leaf, then the entry and the name for the second code.
    const Strings head = {"+", "name=X", "inv-basic-bag/description",
                          "inv-basic-bag/composite-class-code=655366",
                          "inv-basic-bag/is-field-replaceable-unit", "+", "name=X"};
    Req run;
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components, request, opts());
    EXPECT_EQ(run.rc, 0u);
    Strings all = adds(run);
    // That makes 3 + 8 + 6 = 17: entry, name and description, then two adds for each of four
    // codes, then an entry and a name for each of the three further codes.
    EXPECT_EQ(all.size(), 3 + 4 * 2 + 3 * 2); // two adds per code, two per further entry
    ASSERT_GE(all.size(), head.size());
    EXPECT_EQ(Strings(all.begin(), all.begin() + head.size()), head);

    // The second entry's name is the second add of that path (the key's own is the first).
    tesk_fault_add(kAdd, "/inventory/entities/entity/name", 2, kFault);
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components, request, opts());
    EXPECT_EQ(run.rc, kFault);
    // The failing name is the last element of head, so nothing may be added after it.
    EXPECT_EQ(adds(run), head);
    EXPECT_EQ(run.count("ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_state_"
                        "type : Error in tesk_map_datatree_add_path_flagged for "
                        "/inventory/entities/entity/name - " +
                        std::to_string((int)kFault)),
              1u);
    // The walk has to take down the hierarchy it built in the context even when it stops early.
    EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
}

TEST(RequestValuesWalk, FailedKeyLookupLeavesFurtherEntriesUnnamed)
{
    Req run;
    // The lookup only supplies the name for further entries. Its failure is logged, the second
    // entry is opened without a name, and the result stays 0.
    tesk_fault_add("tesk_map_get_node_info", nullptr, 0, kFault);
    ocptest::request(run, ymap_ox_oc_plat_openconfigplatform_lvla_components,
                     component_x("<description/><type>CONTROLLER_CARD</type>"), opts());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(adds(run), (Strings{"+", "name=X", "inv-basic-bag/description",
                                  "inv-basic-bag/composite-class-code=655376",
                                  "inv-basic-bag/is-field-replaceable-unit", "+",
                                  "inv-basic-bag/composite-class-code=655377",
                                  "inv-basic-bag/is-field-replaceable-unit"}));
    EXPECT_EQ(run.count("ERR:ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_components_state_"
                        "type : Error in tesk_map_get_node_info - " +
                        std::to_string((int)kFault)),
              1u);
}

} // namespace

// ---- generated leaf mappers -----------------------------------------------------------

namespace {

Entry mapper_named(const std::string &name)
{
    // The generated mappers are not declared in this file but found by name, so a missing one
    // shows up as a test failure carrying that name, and the caller gets a null pointer.
    Entry e = reinterpret_cast<Entry>(dlsym(RTLD_DEFAULT, name.c_str()));
    EXPECT_NE(e, nullptr) << name;
    return e;
}

std::string leaf_mapper(const std::string &leaf)
{
    // Gives the exported name. The same function appears in the log with two more underscores in
    // front, which the checks against first_logger() add.
    return "ymap_ox_oc_plat_openconfigplatform_leaf_" + leaf;
}

// The function that logged the first trace-buffer line ("#1: TRC: <function>:<line> ...").
std::string first_logger(const Req &run)
{
    if (run.traces.empty())
        return "";
    // The mapper called by the test logs its Start before anything it calls can log, so the first
    // line names it.
    const std::string &line = run.traces.front();
    size_t at = line.find("TRC: ") + 5;
    return line.substr(at, line.find(':', at) - at);
}

struct DirectLeaf {
    const char *mapper; // after ymap_ox_oc_plat_openconfigplatform_leaf_
    // Shortened the way adds() shortens it, so the attributes level is left out.
    const char *path;   // of the native leaf, below the entity
};

void PrintTo(const DirectLeaf &d, std::ostream *os) { *os << d.mapper; }

class DirectStateLeaf : public ::testing::TestWithParam<DirectLeaf> {};

TEST_P(DirectStateLeaf, NativeLeafOnReadsOnly)
{
    const DirectLeaf &d = GetParam();
    Entry mapper = mapper_named(leaf_mapper(d.mapper));
    Req run;
    ocptest::request(run, mapper, leaf("x", "abc"), opts(OP_READ_CONFIG));
    // The text goes out unchanged, in one add and without a class code beside it, which sets these
    // leaves apart from the hand-written ones.
    EXPECT_EQ(adds(run), Strings{std::string(d.path) + "=abc"});
    EXPECT_EQ(first_logger(run), "__" + leaf_mapper(d.mapper));
    ocptest::request(run, mapper, leaf("x", nullptr), opts());
    EXPECT_EQ(adds(run), Strings{d.path});
    ocptest::request(run, mapper, leaf("x", "abc"), opts(OP_KEYED_EDIT_1));
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(adds(run), Strings{});
    EXPECT_EQ(run.messages(), (Strings{"TRC:Start", "TRC:End"}));

    // With no path given, the first add fails whatever its path is; these mappers make just one,
    // so its code must be the result.
    tesk_fault_add(kAdd, nullptr, 1, kFault);
    ocptest::request(run, mapper, leaf("x", "abc"), opts());
    EXPECT_EQ(run.rc, kFault);
    EXPECT_EQ(errors(run), 0u); // the framework's code goes up unlogged
}

// The native name often differs from the request's: id becomes unique-id, mfgname becomes
// manufacturer-name, and partno goes to inv-asset-bag instead of inv-basic-bag. The lvlc name
// belongs to a subcomponent and lands in the subentity list.
INSTANTIATE_TEST_SUITE_P(
    Rows, DirectStateLeaf,
    ::testing::Values(
        DirectLeaf{"lvla_components_state_name", "inv-basic-bag/name"},
        DirectLeaf{"lvla_components_state_id", "inv-basic-bag/unique-id"},
        DirectLeaf{"lvla_components_state_description", "inv-basic-bag/description"},
        DirectLeaf{"lvla_components_state_mfgname", "inv-basic-bag/manufacturer-name"},
        DirectLeaf{"lvla_components_state_hardwareversion", "inv-basic-bag/hardware-revision"},
        DirectLeaf{"lvla_components_state_firmwareversion", "inv-basic-bag/firmware-revision"},
        DirectLeaf{"lvla_components_state_softwareversion", "inv-basic-bag/software-revision"},
        DirectLeaf{"lvla_components_state_serialno", "inv-basic-bag/serial-number"},
        DirectLeaf{"lvla_components_state_partno", "inv-asset-bag/manufacturer-assembly-number"},
        DirectLeaf{"lvla_components_state_removable", "inv-basic-bag/is-field-replaceable-unit"},
        DirectLeaf{"lvlc_components_state_name", "subentities/subentity/subentity-name"}),
    [](const auto &info) { return ocptest::case_name(info.param.mapper); });

TEST(GeneratedMappers, PropertyLeavesAreUnmapped)
{
    for (const char *name : {"lvlb_components_config_name", "lvla_components_config_value",
                             "lvlb_components_state_name", "lvla_components_state_value",
                             "lvla_components_state_configurable"}) {
        SCOPED_TRACE(name);
        Entry mapper = mapper_named(leaf_mapper(name));
        for (uint32_t op : {(uint32_t)OP_READ_OPER, (uint32_t)OP_KEYED_EDIT_8}) {
            Req run;
            ocptest::request(run, mapper, leaf("value", "v"), opts(op));
            // An unmapped leaf answers with this code rather than 0, on reads and edits alike. It
            // adds nothing and records no error path.
            EXPECT_EQ(run.rc, (uint32_t)0x36);
            EXPECT_EQ(adds(run), Strings{});
            EXPECT_EQ(first_logger(run), "__" + leaf_mapper(name));
            EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), 0u);
        }
    }
}

// A forwarder checks its arguments before the hand-written mapper runs, and
// returns whatever that mapper returns.
TEST(GeneratedMappers, ForwardersCheckThenPassTheResultOn)
{
    static Entry forwarder;
    forwarder = mapper_named(leaf_mapper("lvla_components_temperature_alarmseverity"));
    Req run;
    ocptest::request(run, [](tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *) {
        return forwarder(ctx, node, nullptr);
    }, leaf("alarm-severity", "MAJOR"), opts());
    EXPECT_EQ(run.rc, 0xaaf2a000u);
    // The single Start shows that the call ended in the forwarder, since the hand-written mapper
    // would have logged one of its own.
    EXPECT_EQ(run.messages(), (Strings{"TRC:Start", "ERR:Invalid arguments passed!"}));

    // MAJOR adds to major-lo first, so the hand-written mapper is already part way through when
    // this add fails, and its code must come back through the forwarder unchanged.
    tesk_fault_add(kAdd, "major-hi", 1, kFault);
    ocptest::request(run, forwarder, leaf("alarm-severity", "MAJOR"), opts());
    EXPECT_EQ(run.rc, kFault);
    ASSERT_GE(run.traces.size(), 2u);
    // The second trace line must already belong to the hand-written mapper, right after the
    // forwarder's own Start.
    EXPECT_NE(run.traces[1].find("TRC: ymap_ox_oc_plat_openconfigplatform_man_leaf_lvla_"
                                 "components_state_temperature_alarmseverity:"),
              std::string::npos)
        << run.traces[1];
}

// The generated list and key bodies stay exported beside the hand-written ones.
TEST(GeneratedMappers, ReplacedBodiesKeepTheirAdds)
{
    struct Case {
        const char *mapper;
        uint32_t op;
        Strings adds; // "path value source_op new_list_instance"
    };
    // Here the looked-up symbols carry the two underscores themselves. A component has an entry in
    // two native trees, so the list body adds one to each, with new_list_instance set to 1. Its
    // key is written three times, because the configuration entry takes it both as name and as
    // name-zq.
    const Case cases[] = {
        {"__ymap_ox_oc_plat_openconfigplatform_list_lvla_components_component", OP_READ_OPER,
         {"/inventory/entities/entity (sel) - 1", "/inventory-configurations/entity (sel) - 1"}},
        {"__ymap_ox_oc_plat_openconfigplatform_leaf_lvla_components_component_name",
         OP_KEYED_EDIT_1,
         {"/inventory/entities/entity/name X 0 0", "/inventory-configurations/entity/name X 0 0",
          "/inventory-configurations/entity/name-zq X 0 0"}},
        {"__ymap_ox_oc_plat_openconfigplatform_leaf_lvla_components_config_name", OP_READ_CONFIG,
         {"/inventory/entities/entity/attributes/inv-basic-bag/name X - 0"}},
        {"__ymap_ox_oc_plat_openconfigplatform_leaf_lvlc_components_config_name",
         OP_KEYED_EDIT_1,
         {"/inventory/entities/entity/subentities/subentity/subentity-name X 0 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mapper);
        Req run;
        ocptest::request(run, mapper_named(c.mapper), leaf("name", "X"), opts(c.op));
        EXPECT_EQ(run.rc, 0u);
        Strings made;
        // Reads the journal directly because the short form of adds() leaves out the full path,
        // the source operation and the list flag.
        for (const std::string &line : run.journal)
            if (line.compare(0, strlen(kAdd), kAdd) == 0)
                made.push_back(ocptest::journal_field(line, "path") + " " +
                               ocptest::journal_field(line, "value") + " " +
                               ocptest::journal_field(line, "source_op") + " " +
                               ocptest::journal_field(line, "new_list_instance"));
        EXPECT_EQ(made, c.adds);
    }

    // A deleted config/name is added without its value, carrying the delete.
    Req run;
    // Sends the leaf with the NETCONF delete operation. The value X must then be missing from the
    // add, shown as "(sel)", and source_op must be 3, where the plain edits above have 0.
    ocptest::request(run,
                     mapper_named("__ymap_ox_oc_plat_openconfigplatform_leaf_lvla_components_"
                                  "config_name"),
                     "<name xmlns=\"http://openconfig.net/yang/platform\" "
                     "xmlns:nc=\"urn:ietf:params:xml:ns:netconf:base:1.0\" "
                     "nc:operation=\"delete\">X</name>",
                     opts(OP_KEYED_EDIT_1));
    // Stops the test unless there is exactly one add, because the checks below read the last
    // journal line and take it for that add.
    ASSERT_EQ(adds(run).size(), 1u);
    EXPECT_EQ(ocptest::journal_field(run.journal.back(), "value"), "(sel)");
    EXPECT_EQ(ocptest::journal_field(run.journal.back(), "source_op"), "3");
}

} // namespace
