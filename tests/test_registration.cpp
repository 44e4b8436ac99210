// Registration records of the fifteen mapping trees and the terminal-device
// configuration tree's capability callback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ocoptical/ifmap.h"
#include "platform/platform.h"
#include "siblings/siblings.h"
#include "support_entries.h"
#include "tesk/tesk_stub.h"

extern "C" {
// Calls fifteen registration functions on a record filled with a known byte pattern and compares
// the result with a table, so both wrong values and fields written by mistake show up. For the two
// platform registrations, copies made to fail one at a time reveal the order in which the texts
// are written. The terminal-device configuration registration also runs an initialisation, whose
// result it returns, and installs a callback that answers by router type and namespace. The stubs
// keep their state from one test to the next, so the tests compare call counts by difference and
// put results and router type back.
#define REG_FN(name) void name(tesk_map_reg_t *reg);
REG_FN(tesk_map_reg_ocplatform_oper)
REG_FN(tesk_map_reg_ocplatform_cfg)
REG_FN(tesk_map_reg_oc_optical_pmengine)
REG_FN(tesk_map_reg_oc_optical_varnok_terminal_device_oper)
REG_FN(tesk_map_reg_oc_optical_media_eth_oper)
REG_FN(tesk_map_reg_oc_optical_otu_oper)
REG_FN(tesk_map_reg_oc_optical_odu_oper)
REG_FN(tesk_map_reg_oc_optical_ifmgr_augmentation)
REG_FN(tesk_map_reg_oc_optical_optics_augmentation)
REG_FN(tesk_map_reg_oc_optical_pmengine_augmentation)
REG_FN(tesk_map_reg_oc_optical_varnok_terminal_device_cfg_augmentation)
REG_FN(tesk_map_reg_oc_trans_ifmgr)
REG_FN(tesk_map_reg_oc_trans_optics)
REG_FN(tesk_map_reg_oc_trans_pmengine)
int tesk_map_reg_oc_optical_varnok_terminal_device_cfg(tesk_map_reg_t *reg);
int tesk_map_ocoptical_disable_cabability_cb(const char *ns);
}

namespace {

const std::string kOc = "http://openconfig.net/yang/";
const std::string kNative = "http://varnok.example/ns/yang/";
// Built from kOc, so it must stay below it: globals of one file are initialised in the order they
// are written.
const std::string kPlatform = kOc + "platform";
const std::string kTerminalDevice = kOc + "terminal-device";

// Neither zero nor text, so a field left alone can be told from one that was cleared or filled.
constexpr unsigned char kPattern = 0xA5;

struct Expected {
    const char *function;
    void (*reg)(tesk_map_reg_t *);
    const char *display, *native_module, *native_root;
    // Decides three fields together: the OpenConfig namespace, the root name and the entry
    // function for the direction from OpenConfig.
    bool terminal_device; // OpenConfig side: terminal-device, or components
    tesk_map_entry_fn xo;
    // Set in two rows, one for each OpenConfig side: the platform oper tree and the
    // terminal-device configuration tree.
    uint32_t is_primary;
    // Also decides what is checked behind the text. strncpy fills the rest of the field with
    // zeros, while for the bounded copy the tail is left unchecked.
    bool bounded_copy; // tesk_strncpy_s rather than strncpy
};

// Gives the one registration that returns int the signature the table needs. Its address also
// marks that row, and the tests compare against it to treat the row differently.
void terminal_device_cfg_void(tesk_map_reg_t *reg)
{
    tesk_map_reg_oc_optical_varnok_terminal_device_cfg(reg);
}

// Writes the name and the pointer from one token, so they cannot drift apart. The row that goes
// through the wrapper spells them out, as the macro would record the wrapper's name.
#define ROW(fn) #fn, fn
// Some rows look alike on purpose. Both optical pmengine rows share module, root and entry
// function and differ in the OpenConfig side; the trans pmengine row differs from the augmentation
// row in its entry function.
const Expected kRegistrations[] = {
    {ROW(tesk_map_reg_ocplatform_oper), "OC Platform oper tree", "Varnok-ZEM-ZQ-invmgr-oper",
     "inventory", false, ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory, 1, true},
    {ROW(tesk_map_reg_ocplatform_cfg), "OC Platform cfg tree", "Varnok-ZEM-ZQ-invmgr-cfg",
     "inventory-configurations", false,
     ymap_xo_oc_plat_varnokzemzqinvmgrcfg_lvla_inventoryconfigurations, 0, true},
    {"tesk_map_reg_oc_optical_varnok_terminal_device_cfg", terminal_device_cfg_void,
     "OC Optical varnok terminal device cfg tree", "Varnok-ZEM-ZQ-terminal-device-cfg",
     "logical-channels", true, ymap_xo_oc_optical_varnokzemzqterminaldevicecfg_lvla_logicalchannels,
     1, false},
    {ROW(tesk_map_reg_oc_optical_pmengine), "OC Optical pmengine oper tree",
     "Varnok-ZEM-ZQ-pmengine-oper", "performance-management-history", true,
     ymap_xo_oc_optical_varnokzemzqpmengineoper_lvla_performancemanagementhistory, 0, false},
    {ROW(tesk_map_reg_oc_optical_varnok_terminal_device_oper),
     "OC Optical varnok terminal device oper tree", "Varnok-ZEM-ZQ-terminal-device-oper",
     "optical-interface", true,
     ymap_xo_oc_optical_varnokzemzqterminaldeviceoper_lvla_opticalinterface, 0, false},
    {ROW(tesk_map_reg_oc_optical_media_eth_oper), "OC Optical drivers media ether oper tree",
     "Varnok-ZEM-ZQ-drivers-media-eth-oper", "ethernet-interface", true,
     ymap_xo_oc_optical_varnokzemzqdriversmediaethoper_lvla_ethernetinterface, 0, false},
    {ROW(tesk_map_reg_oc_optical_otu_oper), "OC Optical otu oper tree",
     "Varnok-ZEM-ZQ-controller-otu-oper", "otu", true,
     ymap_xo_oc_optical_varnokzemzqcontrollerotuoper_lvla_otu, 0, false},
    {ROW(tesk_map_reg_oc_optical_odu_oper), "OC Optical odu oper tree",
     "Varnok-ZEM-ZQ-controller-odu-oper", "odu", true,
     ymap_xo_oc_optical_varnokzemzqcontrolleroduoper_lvla_odu, 0, false},
    {ROW(tesk_map_reg_oc_optical_ifmgr_augmentation), "OC Optical Config tree",
     "Varnok-ZEM-ZQ-ifmgr-cfg", "interface-configurations", false,
     ymap_xo_oc_optical_varnokzemzqifmgrcfg_lvla_interfaceconfigurations, 0, false},
    {ROW(tesk_map_reg_oc_optical_optics_augmentation), "OC Optical Optics oper tree",
     "Varnok-ZEM-ZQ-controller-optics-oper", "optics-oper", false,
     ymap_xo_oc_optical_varnokzemzqcontrolleropticsoper_lvla_opticsoper, 0, false},
    {ROW(tesk_map_reg_oc_optical_pmengine_augmentation), "OC Optical pmengine oper tree",
     "Varnok-ZEM-ZQ-pmengine-oper", "performance-management-history", false,
     ymap_xo_oc_optical_varnokzemzqpmengineoper_lvla_performancemanagementhistory, 0, false},
    {ROW(tesk_map_reg_oc_optical_varnok_terminal_device_cfg_augmentation),
     "OC Optical varnok terminal device cfg tree", "Varnok-ZEM-ZQ-terminal-device-cfg",
     "optical-channels", false,
     ymap_xo_oc_optical_varnokzemzqterminaldevicecfg_lvla_opticalchannels, 0, false},
    {ROW(tesk_map_reg_oc_trans_ifmgr), "OC Optical Config tree", "Varnok-ZEM-ZQ-ifmgr-cfg",
     "interface-configurations", false,
     ymap_xo_oc_transceiver_varnokzemzqifmgrcfg_lvla_interfaceconfigurations, 0, false},
    {ROW(tesk_map_reg_oc_trans_optics), "OC Optical Optics oper tree",
     "Varnok-ZEM-ZQ-controller-optics-oper", "optics-oper", false,
     ymap_xo_oc_transceiver_varnokzemzqcontrolleropticsoper_lvla_opticsoper, 0, false},
    {ROW(tesk_map_reg_oc_trans_pmengine), "OC Optical pmengine oper tree",
     "Varnok-ZEM-ZQ-pmengine-oper", "performance-management-history", false,
     ymap_xo_oc_transceiver_varnokzemzqpmengineoper_lvla_performancemanagementhistory, 0, false},
};
#undef ROW

bool all_pattern(const void *p, size_t n)
{
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++)
        if (b[i] != kPattern)
            return false;
    return true;
}

// Needs a terminated field, since strlen sets the starting point; the caller checks that with
// memchr first. An empty text is allowed and requires the whole field to be zero.
bool zero_after_text(const char *field)
{
    for (size_t i = strlen(field); i < TESK_REG_TEXT_LEN; i++)
        if (field[i] != '\0')
            return false;
    return true;
}

// CTest takes the printed parameter into the test's name: the registration's
// name, not the bytes of the row with their addresses.
void PrintTo(const Expected &e, std::ostream *os)
{
    *os << e.function;
}

class Registration : public ::testing::TestWithParam<Expected> {};

TEST_P(Registration, FillsTheRecordAsTheTableSays)
{
    const Expected &e = GetParam();
    tesk_map_reg_t reg;
    // Every byte is set beforehand, so a field the function does not write keeps the pattern.
    memset(&reg, kPattern, sizeof reg);
    tesk_journal_clear();
    // Recording covers just the one call, so the copies counted below belong to this registration.
    tesk_journal_enable(1);
    e.reg(&reg);
    tesk_journal_enable(0);

    const char *texts[] = {reg.display_name, reg.native_ns, reg.oc_ns, reg.native_root,
                           reg.oc_root};
    for (const char *field : texts) {
        // An unwritten field is solid pattern with no terminator, and the string comparisons below
        // would run past its end. The assertion stops the test before that.
        ASSERT_NE(memchr(field, '\0', TESK_REG_TEXT_LEN), nullptr) << "unterminated field";
        EXPECT_TRUE(e.bounded_copy || zero_after_text(field)) << field;
    }
    EXPECT_STREQ(reg.display_name, e.display);
    EXPECT_EQ(reg.native_ns, kNative + e.native_module);
    EXPECT_EQ(reg.oc_ns, e.terminal_device ? kTerminalDevice : kPlatform);
    EXPECT_STREQ(reg.native_root, e.native_root);
    EXPECT_STREQ(reg.oc_root, e.terminal_device ? "terminal-device" : "components");

    tesk_map_entry_fn ox = e.terminal_device
                               ? ymap_ox_oc_optical_openconfigterminaldevice_lvla_terminaldevice
                               : ymap_ox_oc_plat_openconfigplatform_lvla_components;
    EXPECT_EQ(reg.ox_entry, ox);
    EXPECT_EQ(reg.xo_entry, e.xo);
    EXPECT_EQ(reg.reg_flags, 0u);
    EXPECT_EQ(reg.is_primary, e.is_primary);

    // The registrations must leave the reserved parts as the caller had them, not clear them.
    EXPECT_TRUE(all_pattern(&reg.reserved_1, sizeof reg.reserved_1));
    EXPECT_TRUE(all_pattern(&reg.reserved_2, sizeof reg.reserved_2));
    EXPECT_TRUE(all_pattern(&reg.reserved_3, sizeof reg.reserved_3));
    if (e.reg == terminal_device_cfg_void) {
        EXPECT_EQ(reg.capability_cb, tesk_map_ocoptical_disable_cabability_cb);
    } else {
        // Fourteen of the functions do not set the callback, so a caller cannot expect a null
        // there; the field holds whatever it held before.
        EXPECT_TRUE(all_pattern(&reg.capability_cb, sizeof reg.capability_cb));
    }

    // The platform's two copy with the bounded copy, under their own names.
    size_t copies = 0;
    for (size_t i = 0; i < tesk_journal_count(); i++) {
        std::string line = tesk_journal_line(i);
        // rfind with position 0 can match only at the start of the line, so this is a test for a
        // prefix.
        if (line.rfind("tesk_strncpy_s", 0) != 0)
            continue;
        copies++;
        EXPECT_NE(line.find(std::string("caller=") + e.function), std::string::npos) << line;
    }
    // One copy for each of the five text fields. Rows that use strncpy must leave no such line.
    EXPECT_EQ(copies, e.bounded_copy ? 5u : 0u);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique;
// the function names meet both conditions.
INSTANTIATE_TEST_SUITE_P(AllFifteen, Registration, ::testing::ValuesIn(kRegistrations),
                         [](const ::testing::TestParamInfo<Expected> &info) {
                             return std::string(info.param.function);
                         });

// The nth bounded copy failing leaves the nth field in copy order as it was.
TEST(PlatformRegistrations, CopyTheTextsInRecordOrder)
{
    for (const Expected &e : kRegistrations) {
        if (!e.bounded_copy)
            continue;
        for (unsigned nth = 1; nth <= 5; nth++) {
            SCOPED_TRACE(std::string(e.function) + " copy " + std::to_string(nth));
            tesk_map_reg_t reg;
            memset(&reg, kPattern, sizeof reg);
            // The fault is tied to the calling function's name and to the nth copy it makes, with
            // 22 as the code the copy returns.
            tesk_fault_add("tesk_strncpy_s", e.function, nth, 22);
            e.reg(&reg);
            tesk_fault_clear();
            // Listed in the order of the copies, which begins with the native namespace and puts
            // the display name third.
            const char *in_order[] = {reg.native_ns, reg.oc_ns, reg.display_name,
                                      reg.native_root, reg.oc_root};
            // Exactly one field may still hold the pattern. With nth = 3 that is display_name at
            // index 2, which also shows that a failed copy does not stop the two after it.
            for (unsigned i = 0; i < 5; i++)
                EXPECT_EQ(all_pattern(in_order[i], TESK_REG_TEXT_LEN), i + 1 == nth) << i;
        }
    }
}

TEST(TerminalDeviceCfg, ReturnsTheInitialisationResult)
{
    // A zero, a positive and a negative result, so a function that reduced the result to 0 or 1
    // would be noticed.
    for (int result : {0, 7, -3}) {
        ocoptical_ifmap_stub_set_result(result);
        unsigned calls = ocoptical_ifmap_stub_calls();
        tesk_map_reg_t reg;
        memset(&reg, kPattern, sizeof reg);
        EXPECT_EQ(tesk_map_reg_oc_optical_varnok_terminal_device_cfg(&reg), result);
        EXPECT_EQ(ocoptical_ifmap_stub_calls(), calls + 1);
        // Started at -1 so that the zeros expected below must come from the recorded call.
        int a = -1, b = -1;
        ASSERT_TRUE(ocoptical_ifmap_stub_last_args(&a, &b));
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);
    }
    // The stub keeps its result between tests, so later registrations get success again.
    ocoptical_ifmap_stub_set_result(0);
}

TEST(TerminalDeviceCfg, OtherRegistrationsDoNotInitialise)
{
    unsigned calls = ocoptical_ifmap_stub_calls();
    for (const Expected &e : kRegistrations) {
        if (e.reg == terminal_device_cfg_void)
            continue;
        // Left uninitialised, as the record is not looked at here; the test is about the number of
        // initialisation calls.
        tesk_map_reg_t reg;
        e.reg(&reg);
    }
    EXPECT_EQ(ocoptical_ifmap_stub_calls(), calls);
}

struct CapabilityCase {
    const char *name; // of the case in test names: router type and namespace
    int router_type;
    const char *ns;
    int expected;
    // How often the callback asks for the router type. Type 7 is settled by the first read; the
    // other types in the table take a second one.
    unsigned reads;
};

void PrintTo(const CapabilityCase &c, std::ostream *os)
{
    *os << c.name;
}

class Capability : public ::testing::TestWithParam<CapabilityCase> {};

// A result of 1 or 0 depends on type and namespace together. In the table, types 7 and 17 give 1
// for each namespace tried. Types 0 and 3 give 0 for the terminal-device namespace, and type 0
// also for its deviations, but 1 for other namespaces, including an empty or null one.
TEST_P(Capability, AnswersAndReadsTheRouterType)
{
    const CapabilityCase &c = GetParam();
    platform_stub_set_router_type(c.router_type);
    // The count is cleared after the type is set and just before the call, so it holds the
    // callback's reads alone.
    platform_stub_reset_router_type_reads();
    EXPECT_EQ(tesk_map_ocoptical_disable_cabability_cb(c.ns), c.expected);
    EXPECT_EQ(platform_stub_router_type_reads(), c.reads);
    platform_stub_set_router_type(0);
}

const std::string kDeviations = kNative + "varnok-zq-openconfig-terminal-device-deviations";

// The rows keep bare pointers into the namespace strings, which must therefore be defined above
// this table and never be changed.
const CapabilityCase kCapabilityCases[] = {
    {"Type7TerminalDevice", 7, kTerminalDevice.c_str(), 1, 1},
    {"Type7Platform", 7, kPlatform.c_str(), 1, 1},
    {"Type17TerminalDevice", 17, kTerminalDevice.c_str(), 1, 2},
    {"Type17Deviations", 17, kDeviations.c_str(), 1, 2},
    {"Type0TerminalDevice", 0, kTerminalDevice.c_str(), 0, 2},
    {"Type0Deviations", 0, kDeviations.c_str(), 0, 2},
    {"Type0Platform", 0, kPlatform.c_str(), 1, 2},
    {"Type0EmptyNamespace", 0, "", 1, 2},
    {"Type0NoNamespace", 0, nullptr, 1, 2},
    {"Type3TerminalDevice", 3, kTerminalDevice.c_str(), 0, 2},
    {"Type3OtherNamespace", 3, "urn:other", 1, 2},
};

INSTANTIATE_TEST_SUITE_P(RouterTypes, Capability, ::testing::ValuesIn(kCapabilityCases),
                         [](const ::testing::TestParamInfo<CapabilityCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
