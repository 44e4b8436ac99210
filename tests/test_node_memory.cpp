// Linecard slots from node identifiers, and node memory read from the system
// database and decoded from the node's memory record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "invadmin/inv_admin_mempool.h"
#include "support.h"
#include "support_entries.h"
#include "support_host.h"
#include "support_memdb.h"

extern "C" {
extern const bag_format_t node_mem_info_bag;
uint32_t ymap_xo_oc_plat_varnokzemzqinvmgroper_leaf_lvla_inventory_nodeid_nodeid(
    tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);
uint32_t ymap_xo_oc_plat_varnokzemzqinvmgroper_leaf_lvla_inventory_vmnodeid_vmnodeid(
    tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);
uint32_t __ymap_xo_oc_plat_varnokzemzqinvmgroper_leaf_lvla_inventory_attributes_nodeid(
    tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);
}

namespace {

using ocptest::Options;
using Lines = std::vector<std::string>;

constexpr auto kOper = ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory;
// Log messages print return codes in decimal, so this one appears there as 4660.
constexpr uint32_t kFailure = 0x1234u;

const std::string kPath = "/components/component/state/memory/";
const std::string kSlotPath = "/components/component/linecard/state/slot-id";
// Item names carry the node id in hexadecimal without leading zeros, while the reply carries it in
// decimal: 256 in the reply is 0x100 and reads item 100, and 0x01000100 reads item 1000100.
const std::string kNodeItem = "/oper/memstat/node/100/show_mem";
const std::string kAdminItem = "/admin/oper/ipc/gl/inventory/mem/rack/0/location/1000100";
// 8 GiB in total and 6 GiB in use, in bytes, as the leaves are expected to show them.
const std::string k8G = "8589934592", k6G = "6442450944";
// The high byte sends the lookup to the admin path instead of the per-node one; the low part is
// still slot 1, as in 0x100.
constexpr uint32_t kAdminId = 0x01000100u;

// Puts the given attributes into the smallest reply the walk accepts: one entity with a name.
std::string entity(const std::string &attributes)
{
    return "<inventory xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper\""
           " xmlns:h=\"urn:ocplat-map:host\"><entities><entity><name>N</name><attributes>" +
           attributes + "</attributes></entity></entities></inventory>";
}

std::string vm_node(uint32_t id)
{
    return entity("<vm-node-id><vm-node-id>" + std::to_string(id) + "</vm-node-id></vm-node-id>");
}

// Asks for the run's journal as well, which some cases search for the leaves that were read.
Options journaled()
{
    Options opt;
    opt.journal = true;
    return opt;
}

// Every case leaves the system database and the record library as it found
// them: no bind held, no decoded record kept, nothing leaked.
class NodeMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ocptest::memdb_reset();
        // Without the library no bind succeeds, so the cases would never reach the database.
        ocpmap::set_mirox_library_present(true);
    }
    void TearDown() override
    {
        // The counts are checked before memdb_reset, so that the reset cannot hide a bind or a
        // record still held.
        EXPECT_EQ(mirox_stub_binds_live(), 0u);
        EXPECT_EQ(mirox_stub_bad_unbinds(), 0u);
        EXPECT_EQ(bag_stub_records_live(), 0u);
        EXPECT_EQ(bag_stub_unbalanced_frees(), 0u);
#if defined(__SANITIZE_ADDRESS__)
        // This form of the leak check reports and returns instead of ending the process, so it can
        // run after each case. Any leak found makes the result non-zero.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "leaked";
#endif
        ocptest::memdb_reset();
        ocpmap::set_mirox_library_present(false);
    }

    // The available leaf carries the total memory, not the free part, and utilized carries total
    // minus free. Comparing whole lists also proves that each leaf was added exactly once.
    void expect_memory(const ocptest::Run &run, const std::string &available,
                       const std::string &utilized)
    {
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(ocptest::added_values(run, kPath + "available"), Lines{available});
        EXPECT_EQ(ocptest::added_values(run, kPath + "utilized"), Lines{utilized});
    }
};

TEST_F(NodeMemory, OrdinaryNodeFromItsShowMemRecord)
{
    // RAMMemory=1 is there to be ignored: the total has to come from SystemRAMMemory. The used
    // part is 8589934592 - 2147483648 = 6442450944.
    ocptest::memdb_put(kNodeItem, &node_mem_info_bag,
                       "SystemRAMMemory=8589934592 FreeApplicationMemory=2147483648 RAMMemory=1");
    ocptest::Run run;
    ocptest::reply(run, kOper, vm_node(0x100), journaled());
    expect_memory(run, k8G, k6G);
    // The bind is made on the directory and the item is named relative to it; the two together
    // give kNodeItem. The unbind comes last and names the same path as the bind.
    EXPECT_EQ(ocptest::memdb_journal(),
              (Lines{"_mirox_bind path=/oper/memstat/node/ flags=4 -> 0x00000000",
                     "mirox_item_get item=100/show_mem what=7 options=0 -> 0x00000000 length=115",
                     "_mirox_unbind path=/oper/memstat/node/ -> 0x00000000"}));
    for (const char *m : {"TRC:Retrieved vm_nodeid 100", "TRC:Bound to mirox path /oper/memstat/node/",
                          "TRC:item_path: 100/show_mem",
                          "TRC:total_memory = 8589934592 available_memory = 2147483648 "
                          "utilized_memory = 6442450944"})
        EXPECT_EQ(run.count(m), 1u) << m;
    std::string xml = run.xml();
    EXPECT_NE(xml.find("<available>8589934592</available>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<utilized>6442450944</utilized>"), std::string::npos) << xml;
}

TEST_F(NodeMemory, AdminVirtualMachineFromItsPoolRecordInKB)
{
    // The pool record counts in KB: 8388608 * 1024 = 8589934592 bytes in total, and (8388608 -
    // 2097152) * 1024 = 6442450944 bytes in use.
    ocptest::memdb_put(kAdminItem, &inv_admin_mempool_data_bag,
                       "total_kb=8388608 free_kb=2097152 pool_name=admin");
    ocptest::Run run;
    ocptest::reply(run, kOper, vm_node(kAdminId), journaled());
    expect_memory(run, k8G, k6G);
    Lines db = ocptest::memdb_journal();
    ASSERT_EQ(db.size(), 3u);
    EXPECT_EQ(db[0], "_mirox_bind path=/admin/oper/ipc/gl/inventory/mem/ flags=0 -> 0x00000000");
    // Compares the start of the line only, which leaves the options, result and record length
    // open.
    EXPECT_EQ(db[1].find("mirox_item_get item=rack/0/location/1000100 what=7"), 0u) << db[1];
    EXPECT_EQ(run.count("TRC:nodeid fields: rack: 0, slot: 1 inst: 0 rc: 0"), 1u);
    // The trace mixes units: total and used have been converted to bytes, while the free amount is
    // printed in KB as stored.
    EXPECT_EQ(run.count("TRC:total_memory = 8589934592 B available_memory = 2097152 KB "
                        "utilized_memory = 6442450944 B"),
              1u);
}

// Whatever fails, nothing is added, the walk goes on with RC_OK and every
// bind and buffer obtained is released.
TEST_F(NodeMemory, FailuresAddNothingAndReleaseEverything)
{
    const struct {
        const char *what;
        uint32_t id;
        // A plain function pointer, so the lambdas in the table must capture nothing; they can
        // still use the constants at namespace scope.
        void (*arrange)();
        const char *error;
        // Shows how far the lookup got. A refused bind is 1 call, with no unbind after it. A bind
        // followed straight by an unbind is 2. Once a read is tried it is 3, whether the read or
        // the later decoding fails.
        size_t db_calls; // bind, get, unbind made
    } cases[] = {
        {"bind refused", 0x100,
         [] { mirox_stub_refuse_bind("/oper/memstat/node/", MIROX_RC_REFUSED); },
         "ERR:Failed to bind to mirox path /oper/memstat/node/", 1},
        {"item missing", 0x100, [] {},
         "ERR:No data received from path 100/show_mem rc 1546715139 error: No item at that "
         "path",
         3},
        {"record of another format", 0x100,
         [] {
             // The item exists and is read, but it was written in the admin format, so decoding it
             // with the node's format is what fails.
             ocptest::memdb_put(kNodeItem, &inv_admin_mempool_data_bag, "total_kb=1");
         },
         "ERR:Failed to decode bag", 3},
        {"admin record of another format", kAdminId,
         [] {
             ocptest::memdb_put(kAdminItem, &node_mem_info_bag, "SystemRAMMemory=1");
         },
         "ERR:Failed to decode bag", 3},
        {"admin node id unreadable", 0x03000100,
         [] {
             // The item is put in place under the id's hexadecimal name, so a missing item cannot
             // explain why no read is made. The id is rejected after the bind, hence the two
             // calls.
             ocptest::memdb_put("/admin/oper/ipc/gl/inventory/mem/rack/0/location/3000100",
                                &inv_admin_mempool_data_bag, "total_kb=1");
         },
         "ERR:nodeid_extract_fields returned error", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with an empty journal and without the refusal or item of the row before
        // it; otherwise db_calls would not match.
        ocptest::memdb_reset();
        c.arrange();
        ocptest::Run run;
        ocptest::reply(run, kOper, vm_node(c.id), journaled());
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(run.count(c.error), 1u);
        EXPECT_TRUE(ocptest::added_values(run, kPath + "available").empty());
        EXPECT_TRUE(ocptest::added_values(run, kPath + "utilized").empty());
        EXPECT_EQ(ocptest::memdb_journal().size(), c.db_calls);
        // Checked inside the loop, since the reset for the next row comes before the fixture looks
        // at these counts.
        EXPECT_EQ(mirox_stub_binds_live(), 0u);
        EXPECT_EQ(bag_stub_records_live(), 0u);
    }
    // An unreadable node id reads nothing, so nothing is decoded either.
    EXPECT_EQ(bag_stub_decode_calls(), 0u);
    // The probe asked for read access, not just for existence. It may have been made by an earlier
    // case, as a library once found is not looked for again.
    EXPECT_EQ(ocpmap::mirox_library_last_probe_mode(), R_OK);
}

TEST_F(NodeMemory, FreeAboveTotalIsNoUsedMemory)
{
    // Plain unsigned subtraction of 4096 from 1024 would wrap to a huge number; the used amount is
    // expected to be 0 instead.
    ocptest::memdb_put(kNodeItem, &node_mem_info_bag,
                       "SystemRAMMemory=1024 FreeApplicationMemory=4096");
    ocptest::memdb_put(kAdminItem, &inv_admin_mempool_data_bag, "total_kb=1 free_kb=2");
    // Both items are in the database at once, and each id reads its own. The admin total of 1 KB
    // also comes out as 1024 bytes, but its message quotes the KB values 2 and 1.
    for (uint32_t id : {0x100u, kAdminId}) {
        ocptest::Run run;
        ocptest::reply(run, kOper, vm_node(id), journaled());
        expect_memory(run, "1024", "0");
        EXPECT_EQ(run.count(id == kAdminId
                                ? "ERR:free memory 2 above total memory 1, utilized_memory taken as 0"
                                : "ERR:free memory 4096 above total memory 1024, utilized_memory "
                                  "taken as 0"),
                  1u);
    }
}

TEST_F(NodeMemory, FailedAvailableAddIsOnlyLoggedAFailedUtilizedEndsTheWalk)
{
    ocptest::memdb_put(kNodeItem, &node_mem_info_bag,
                       "SystemRAMMemory=8589934592 FreeApplicationMemory=2147483648");
    {
        // The path fragment limits the fault to the available leaf, so the utilized leaf added
        // after it still goes through and the walk ends with 0.
        tesk_fault_add("tesk_map_datatree_add_path_flagged", "memory/available", 0, kFailure);
        ocptest::Run run;
        ocptest::reply(run, kOper, vm_node(0x100), journaled());
        EXPECT_EQ(run.rc, 0u);
        EXPECT_EQ(ocptest::added_values(run, kPath + "utilized"), Lines{k6G});
        EXPECT_EQ(run.count("ERR:tesk_map_datatree_add_path_flagged returned error for "
                            "/components/component/state/memory/available total_memory "
                            "8589934592 rc = 4660"),
                  1u);
    }
    tesk_fault_add("tesk_map_datatree_add_path_flagged", "memory/utilized", 0, kFailure);
    ocptest::Run run;
    ocptest::reply(run, kOper, vm_node(0x100), journaled());
    // Here the code of the failed add becomes the result of the whole walk, unlike the failure of
    // the available leaf above.
    EXPECT_EQ(run.rc, kFailure);
    EXPECT_EQ(run.count("ERR:tesk_map_datatree_add_path_flagged returned error for "
                        "/components/component/state/memory/utilized utilized_memory "
                        "6442450944 rc = 4660"),
              1u);
    // The early end still releases the bind.
    EXPECT_EQ(ocptest::memdb_journal().back(),
              "_mirox_unbind path=/oper/memstat/node/ -> 0x00000000");
}

TEST_F(NodeMemory, FoundLibraryIsNotProbedAgain)
{
    ocptest::Run first;
    ocptest::reply(first, kOper, vm_node(0x100));
    EXPECT_EQ(ocpmap::mirox_library_last_probe_mode(), R_OK);
    // Taken after the first reply, because that run may be the one that finds the library.
    unsigned probes = ocpmap::mirox_library_probes();
    // The library is gone for the second run, yet the bind must still succeed: the earlier finding
    // is kept for the life of the process.
    ocpmap::set_mirox_library_present(false);
    ocptest::Run second;
    ocptest::reply(second, kOper, vm_node(0x100));
    EXPECT_EQ(ocpmap::mirox_library_probes(), probes);
    EXPECT_EQ(second.count("TRC:Bound to mirox path /oper/memstat/node/"), 1u);
}

TEST_F(NodeMemory, NoValueNoLookup)
{
    // An element without text is not read as 0; it ends the lookup before any bind.
    ocptest::Run run;
    ocptest::reply(run, kOper, entity("<vm-node-id><vm-node-id/></vm-node-id>"));
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(run.count("TRC:No input received.. Skipping"), 1u);
    EXPECT_TRUE(ocptest::memdb_journal().empty());
}

// ---- linecard slot ---------------------------------------------------------------

std::string linecard(const std::string &class_code, const std::string &node_id)
{
    // With an empty class code the whole inv-basic-bag is left out, so the mapper finds no node at
    // all rather than an empty leaf.
    std::string bag = class_code.empty() ? ""
                                          : "<inv-basic-bag><composite-class-code>" + class_code +
                                                "</composite-class-code></inv-basic-bag>";
    return entity(bag + "<node-id><node-id>" + node_id + "</node-id></node-id>");
}

// The class sits in the upper 16 bits and the second number in the lower: 10 * 65536 + 15 =
// 655375. The 10/14 case below differs in the lower half alone and is no linecard.
const std::string kLinecard = std::to_string(10 << 16 | 15);

TEST(LinecardSlot, SlotOfALinecardNodeId)
{
    ocptest::Run run;
    // 768 is 0x300, and the slot is taken from the bits above the lowest eight, which gives 3.
    ocptest::reply(run, kOper, linecard(kLinecard, "768"), journaled());
    EXPECT_EQ(run.rc, 0u);
    EXPECT_EQ(ocptest::added_values(run, kSlotPath), Lines{"3"});
    std::string xml = run.xml();
    EXPECT_NE(xml.find("<linecard xmlns=\"http://openconfig.net/yang/platform/linecard\">"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<slot-id>3</slot-id>"), std::string::npos) << xml;
    EXPECT_EQ(run.count("TRC:zq_class_index - " + kLinecard), 1u);
}

TEST(LinecardSlot, NoSlotWithoutALinecardOrAReadableNodeId)
{
    // None of these is an error to the caller: the walk returns 0 and just adds no slot. The id
    // 0xfe000300 has the same low part as 768, so it is the high bits that make it unreadable.
    const struct {
        const char *what;
        std::string class_code, node_id, message;
    } cases[] = {
        {"class 10/14", std::to_string(10 << 16 | 14), "768",
         "TRC:composite_class does not match the LINECARD, ignoring"},
        {"no class code", "", "768",
         "ERR:tesk_map_get_node_info failed to get zq_class_index from "
         "/inventory/entities/entity/attributes/inv-basic-bag. rc - " +
             std::to_string((int)TESK_RC_NOT_FOUND)},
        {"node id with reserved bits", kLinecard, std::to_string(0xfe000300u),
         "ERR:nodeid_extract_fields returned error"},
        // A node id without value is not even looked at: no class is read.
        {"node id without value", kLinecard, "", ""},
    };
    for (const auto &c : cases) {
        ocptest::Run run;
        ocptest::reply(run, kOper, linecard(c.class_code, c.node_id), journaled());
        EXPECT_EQ(run.rc, 0u) << c.what;
        EXPECT_TRUE(ocptest::added_values(run, kSlotPath).empty()) << c.what;
        if (!c.message.empty()) {
            EXPECT_EQ(run.count(c.message), 1u) << c.what;
        } else {
            // With no message to look for, the row proves an absence: the class is not traced, and
            // the journal shows no read of its leaf.
            EXPECT_EQ(run.count("TRC:zq_class_index - " + kLinecard), 0u) << c.what;
            for (const std::string &line : run.journal)
                EXPECT_EQ(line.find("leaf=composite-class-code"), std::string::npos) << line;
        }
    }
}

// A node identifier's text is read as strtol reads it in base 10, saturating
// beyond the range of long, and keeps the low 32 bits of that: 2^64 + 767
// saturates (reserved bits set: no slot) where wrapping would give slot 2, and
// -(10^20) saturates to a low half of 0 (slot 0).
TEST(LinecardSlot, NodeIdTextsReadAsStrtolReadsThem)
{
    const struct {
        const char *text;
        // Kept apart from "0", which is a real slot and is expected for the large negative text.
        const char *slot; // nullptr: none
        const char *vm_trace;
    } cases[] = {
        {"768", "3", "TRC:Retrieved vm_nodeid 300"},
        {"18446744073709552383", nullptr, "TRC:Retrieved vm_nodeid ffffffff"},
        {"99999999999999999999", nullptr, "TRC:Retrieved vm_nodeid ffffffff"},
        {"-99999999999999999999", "0", "TRC:Retrieved vm_nodeid 0"},
        {"4294967808", "2", "TRC:Retrieved vm_nodeid 200"}, // 2^32 + 512: the low half
        {" +768x", "3", "TRC:Retrieved vm_nodeid 300"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Each text is tried twice: as a node id through run_host, where the slot shows the
        // outcome, and below as a virtual machine's node id, where the trace shows the 32 bits
        // that were kept.
        ocptest::HostRun r = ocptest::run_host({"reply"}, linecard(kLinecard, c.text));
        EXPECT_EQ(r.status, 0) << r.err;
        // If no slot is expected, the bare opening tag is searched for, so that a slot with any
        // number fails the check.
        std::string slot = c.slot ? std::string("<slot-id>") + c.slot + "</slot-id>" : "<slot-id>";
        EXPECT_EQ(r.out.find(slot) != std::string::npos, c.slot != nullptr) << r.out;

        ocptest::Run run;
        ocptest::reply(run, kOper,
                       entity(std::string("<vm-node-id><vm-node-id>") + c.text +
                              "</vm-node-id></vm-node-id>"));
        EXPECT_EQ(run.count(c.vm_trace), 1u) << testing::PrintToString(run.messages());
    }
}

TEST(LinecardSlot, FailedAddEndsTheWalkWithItsCode)
{
    // Unlike an unreadable id, a failed add is passed on: the injected code comes back as the
    // result of the walk.
    tesk_fault_add("tesk_map_datatree_add_path_flagged", "slot-id", 0, kFailure);
    ocptest::Run run;
    ocptest::reply(run, kOper, linecard(kLinecard, "768"));
    EXPECT_EQ(run.rc, kFailure);
    EXPECT_EQ(run.count("ERR:tesk_map_datatree_add_path_flagged returned error for "
                        "/components/component/linecard/state/slot-id slot_str: 3 rc - 4660"),
              1u);
}

// The generated node-id mappers check their arguments before handing over;
// the one no walker calls maps nothing.
TEST(NodeIdMappers, ArgumentsAreChecked)
{
    for (auto mapper : {ymap_xo_oc_plat_varnokzemzqinvmgroper_leaf_lvla_inventory_nodeid_nodeid,
                        ymap_xo_oc_plat_varnokzemzqinvmgroper_leaf_lvla_inventory_vmnodeid_vmnodeid,
                        __ymap_xo_oc_plat_varnokzemzqinvmgroper_leaf_lvla_inventory_attributes_nodeid}) {
        ocptest::Run run;
        ocptest::reply(run, mapper, "<node-id/>");
        EXPECT_EQ(run.rc, 0u);
        // A mapper that traces its start must trace its end too; one that traces neither also
        // passes.
        EXPECT_EQ(run.count("TRC:End"), run.count("TRC:Start"));
        // A null input node, with a valid output node, is answered with an error code. The run is
        // new for each mapper, so exactly one error path has been counted.
        EXPECT_EQ(mapper(&run.ctx, nullptr, tesk_tree_root(run.output)), 0xaaf2a000u);
        EXPECT_EQ(tesk_ctx_error_path_count(&run.ctx), 1u);
    }
}

} // namespace
