// The stand-in system database, record library and node identifiers, where a
// fault would mislead the node memory tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "invadmin/inv_admin_mempool.h"
#include "nodeid/nodeid.h"
#include "support_memdb.h"

namespace {

// Exercises the record encoder and decoder, the item store with its binds and journal, the library
// probe and the node identifier functions within the test process. Record tests first turn
// Field=value text into bytes through encode, then decode those bytes intact or damaged. The
// counters and journal outlive a single test and are compared with fixed numbers, so the fixture
// resets them before and after. The node identifier test needs no such state and uses no fixture.
class MemdbStandin : public ::testing::Test {
protected:
    void SetUp() override { ocptest::memdb_reset(); }
    void TearDown() override { ocptest::memdb_reset(); }
};

std::vector<unsigned char> encode(const char *fields)
{
    void *data = nullptr;
    uint32_t length = 0;
    char error[128] = "";
    EXPECT_EQ(bag_encode_text(&inv_admin_mempool_data_bag, fields, &data, &length, error,
                              sizeof error),
              0u)
        << error;
    // The bytes are copied so that tests can cut and alter them freely. The encoder's buffer
    // belongs to the caller and is released with free.
    std::vector<unsigned char> bytes(static_cast<unsigned char *>(data),
                                     static_cast<unsigned char *>(data) + length);
    free(data);
    return bytes;
}

TEST_F(MemdbStandin, TextRecordDecodesAndReleases)
{
    // Decimal and hexadecimal values are both accepted: 0x200000 has to come back as 2097152.
    std::vector<unsigned char> bytes = encode("total_kb=8388608 free_kb=0x200000 pool_name=main");
    inv_admin_mempool_data rec;
    ASSERT_EQ(bag_decode(bytes.data(), uint32_t(bytes.size()), &rec, &inv_admin_mempool_data_bag),
              0u);
    EXPECT_EQ(rec.total_kb, 8388608u);
    EXPECT_EQ(rec.free_kb, 2097152u);
    EXPECT_STREQ(rec.pool_name, "main");
    EXPECT_EQ(bag_free_indirections(&rec, &inv_admin_mempool_data_bag), 0u);
    // The release also clears the pointer, so the freed string cannot be reached through the
    // record.
    EXPECT_EQ(rec.pool_name, nullptr);
    // A second release finds nothing decoded and leaves the record alone.
    EXPECT_EQ(bag_free_indirections(&rec, &inv_admin_mempool_data_bag), BAG_RC_NOT_DECODED);
    EXPECT_EQ(bag_stub_unbalanced_frees(), 1u);
}

TEST_F(MemdbStandin, BadTextIsRefusedWithAMessage)
{
    // The name total is the beginning of total_kb, so field names must match in full. 4294967296
    // is one more than 32 bits can hold, and -1 must be refused, not wrapped to 4294967295.
    const struct {
        const char *fields, *message;
    } cases[] = {
        {"total=1", "no field 'total' in record inv_admin_mempool_data"},
        {"total_kb=4294967296", "bad value '4294967296' for field 'total_kb'"},
        {"free_kb=-1", "bad value '-1' for field 'free_kb'"},
        {"free_kb", "expected Field=value, got 'free_kb'"},
    };
    for (const auto &c : cases) {
        void *data = nullptr;
        uint32_t length = 0;
        char error[128] = "";
        EXPECT_EQ(bag_encode_text(&inv_admin_mempool_data_bag, c.fields, &data, &length, error,
                                  sizeof error),
                  BAG_RC_BAD_ARGS);
        EXPECT_STREQ(error, c.message);
        // A refusal hands over no buffer, so there is nothing to free.
        EXPECT_EQ(data, nullptr);
    }
}

// A record that does not decode leaves nothing to release, however it fails.
TEST_F(MemdbStandin, BadEncodingsFailCleanly)
{
    std::vector<unsigned char> good = encode("total_kb=1 pool_name=abcdef");
    // Dropping two bytes ends the data inside the string, after the number has already been
    // readable; the decoder must still clear the whole record.
    std::vector<unsigned char> cut(good.begin(), good.end() - 2);
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    std::vector<unsigned char> renamed = good;
    renamed[6] = 'X'; // first letter of the record name
    const struct {
        const char *what;
        std::vector<unsigned char> bytes;
        uint32_t rc;
    } cases[] = {
        {"cut in the string", cut, BAG_RC_BAD_DATA},
        {"trailing byte", longer, BAG_RC_BAD_DATA},
        {"other record", renamed, BAG_RC_WRONG_RECORD},
        {"no magic", std::vector<unsigned char>(good.begin() + 1, good.end()), BAG_RC_BAD_DATA},
    };
    for (const auto &c : cases) {
        inv_admin_mempool_data rec;
        // Filled with a nonzero pattern, so the zero and null found afterwards must have been
        // written by the failed decode.
        memset(&rec, 0x5a, sizeof rec);
        EXPECT_EQ(bag_decode(c.bytes.data(), uint32_t(c.bytes.size()), &rec,
                             &inv_admin_mempool_data_bag),
                  c.rc)
            << c.what;
        EXPECT_EQ(rec.total_kb, 0u) << c.what;
        EXPECT_EQ(rec.pool_name, nullptr) << c.what;
    }
    EXPECT_EQ(bag_stub_records_live(), 0u);
}

TEST_F(MemdbStandin, MalformedFormatIsRefused)
{
    static const uint64_t offsets[] = {0, 4, 12}; // the string slot is not 8-aligned
    static const bag_type_t types[] = {{0, 16, offsets}};
    // Starts from a valid format and changes one thing. It is copied afresh before the second
    // change, so that the two faults are tested separately.
    bag_format_t bad = inv_admin_mempool_data_bag;
    bad.types = types;
    EXPECT_EQ(bag_stub_check_format(&bad), BAG_RC_BAD_FORMAT);
    bad = inv_admin_mempool_data_bag;
    bad.compact = "$1=DDH;";
    EXPECT_EQ(bag_stub_check_format(&bad), BAG_RC_BAD_FORMAT);
    // Registration must refuse the same format. The attempt is closed with abort, so nothing is
    // committed.
    ASSERT_EQ(bag_register_start(), 0u);
    EXPECT_EQ(bag_register(&bad), BAG_RC_BAD_FORMAT);
    EXPECT_EQ(bag_register_abort(), 0u);
}

TEST_F(MemdbStandin, BindReadUnbind)
{
    std::vector<unsigned char> bytes = {1, 2, 3};
    ASSERT_EQ(mirox_stub_put("/oper/memstat/node/100/show_mem", bytes.data(), 3), 0u);
    mirox_handle_t h = nullptr;
    // Item names are relative to the bound path: 100/show_mem under /oper/memstat/node/ is the
    // item stored above.
    ASSERT_EQ(_mirox_bind(&h, "/oper/memstat/node/", MIROX_BIND_LOCAL), 0u);
    uint32_t what = MIROX_ITEM_ALL, length = 0;
    void *data = nullptr;
    ASSERT_EQ(mirox_item_get(h, "100/show_mem", &what, &data, &length, 0), 0u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(memcmp(data, bytes.data(), 3), 0);
    // The caller owns the data returned by a successful get. A failed get, as below, leaves the
    // pointer null.
    free(data);
    void *none = nullptr;
    EXPECT_EQ(mirox_item_get(h, "200/show_mem", &what, &none, &length, 0), MIROX_RC_NOT_FOUND);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(mirox_stub_binds_live(), 1u);
    EXPECT_EQ(_mirox_unbind(h), 0u);
    // A repeated unbind is refused and counted as a bad one, and the number of live binds stays at
    // zero.
    EXPECT_EQ(_mirox_unbind(h), MIROX_RC_BAD_HANDLE);
    EXPECT_EQ(mirox_stub_binds_live(), 0u);
    EXPECT_EQ(mirox_stub_bad_unbinds(), 1u);
    EXPECT_STREQ(mirox_stub_journal_line(0),
                 "_mirox_bind path=/oper/memstat/node/ flags=4 -> 0x00000000");
    EXPECT_STREQ(mirox_stub_journal_line(1),
                 "mirox_item_get item=100/show_mem what=7 options=0 -> 0x00000000 length=3");

    mirox_stub_refuse_bind("/oper/memstat/node/", MIROX_RC_REFUSED);
    mirox_handle_t refused = nullptr;
    EXPECT_EQ(_mirox_bind(&refused, "/oper/memstat/node/", MIROX_BIND_LOCAL), MIROX_RC_REFUSED);
    EXPECT_EQ(refused, nullptr);
}

TEST_F(MemdbStandin, ProbeAnswersWithoutTheFileSystem)
{
    // The probe count is compared as a difference, so earlier probes in the same process do not
    // matter. Two calls on the library path come before the comparison.
    unsigned before = ocpmap::mirox_library_probes();
    EXPECT_NE(access(MIROX_LIBRARY_PATH, R_OK), 0);
    ocpmap::set_mirox_library_present(true);
    EXPECT_EQ(access(MIROX_LIBRARY_PATH, R_OK), 0);
    // Puts the setting back, so later tests see the library as absent again.
    ocpmap::set_mirox_library_present(false);
    EXPECT_EQ(ocpmap::mirox_library_probes(), before + 2);
    EXPECT_EQ(access("/", R_OK), 0); // any other path is the C library's
}

TEST(NodeId, LayoutAsDocumented)
{
    // Reading 0x01020504 from the top byte down gives admin 1, rack 2, slot 5 and instance 4. The
    // two invalid identifiers still answer the admin question, so that function does not depend on
    // validity.
    const struct {
        uint32_t id;
        int rc, admin;
        uint32_t rack, slot, instance;
    } cases[] = {
        {0x00000300u, 0, 0, 0, 3, 0},
        {0x00000100u, 0, 0, 0, 1, 0},
        {0x01020504u, 0, 1, 2, 5, 4},
        {0x03000100u, NODEID_RC_INVALID, 1, 0, 0, 0},
        {0xffffffffu, NODEID_RC_INVALID, 1, 0, 0, 0},
    };
    for (const auto &c : cases) {
        // Set to zero in each round; otherwise an invalid identifier that leaves the outputs
        // untouched would show the previous row's values.
        uint32_t rack = 0, slot = 0, instance = 0;
        EXPECT_EQ(nodeid_extract_fields(c.id, &rack, &slot, &instance), c.rc) << std::hex << c.id;
        EXPECT_EQ(nodeid_is_admin_vm(c.id) != 0, c.admin != 0) << std::hex << c.id;
        EXPECT_EQ(rack, c.rack);
        EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(instance, c.instance);
    }
    EXPECT_EQ(nodeid_make(2, 5, 4, 1), 0x01020504u);
}

} // namespace
