// The plug-in's memory-information record formats and their registration,
// against the stand-in record library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bag/bag_stub.h"
#include "support.h"

extern "C" {
extern const bag_format_t node_mem_info_bag;
extern const bag_format_t shared_window_bag;
extern const bag_format_t node_mem_info_detail_bag;
extern const bag_format_t shmwin_malloc_stats_bag_bag;
uint32_t bag_register_all_shellutil_meminfo_bags(void);
}

namespace {

// One structure within a format. The length of offsets matters: the format under test gives no
// count, so the comparison reads as many entries as are listed here.
struct Type {
    uint64_t kind, size;
    std::vector<uint64_t> offsets;
};

struct Expected {
    const bag_format_t *format;
    const char *name, *annotated, *compact;
    std::vector<Type> types;
};

// The end is included, and the distance should be a multiple of 8 for the last value to be
// reached. steps(0, 96) gives 13 offsets, one for each letter of the $4 record, whose size is 96 +
// 8 = 104.
std::vector<uint64_t> steps(uint64_t from, uint64_t to) // from, from + 8, ... to
{
    std::vector<uint64_t> v;
    for (uint64_t o = from; o <= to; o += 8)
        v.push_back(o);
    return v;
}

// Layout of a record that opens with two 4-byte members and goes on with 8-byte ones.
// two_words_then(88) gives 2 + 11 = 13 offsets: the compact text $1 has 16 letters, but its three
// P letters go with the letter that follows and take no offset themselves.
std::vector<uint64_t> two_words_then(uint64_t last) // 0, 4, then 8 ... last
{
    std::vector<uint64_t> v = {0, 4};
    for (uint64_t o : steps(8, last))
        v.push_back(o);
    return v;
}

// A format that refers to a second structure lists two types: the detail record first, then the $2
// window it holds an array of. Changing a member means changing four things here together:
// annotated text, compact text, size and offsets.
const std::vector<Expected> &expected()
{
    static const std::vector<Expected> e = {
        {&node_mem_info_bag, "node_mem_info",
         "$1={mi_length}PD{PageSize}D{RAMMemory}H{FreePhysicalMemory}H{SystemRAMMemory}H"
         "{FreeApplicationMemory}H{ImageMemory}H{BootRAMSize}H{ReservedMemory}H{IOMemory}H"
         "{FlashSystem}H{shmwin_start}PH{shmwin_end}PH;",
         "$1=PDDHHHHHHHHHPHPH;",
         {{0, 96, two_words_then(88)}}},
        {&shared_window_bag, "shared_window", "$2={SharedWindow}s{WindowSize}H;", "$2=sH;",
         {{0, 16, {0, 8}}}},
        {&node_mem_info_detail_bag, "node_mem_info_detail",
         "$3={mi_length}PD{PageSize}D{RAMMemory}H{FreePhysicalMemory}H{PrivatePhysicalMemory}H"
         "{SystemRAMMemory}H{FreeApplicationMemory}H{ImageMemory}H{BootRAMSize}H"
         "{ReservedMemory}H{IOMemory}H{FlashSystem}H{SharedWindows}a($2){TotalSharedWindow}H"
         "{AllocatedMemory}H{ProgramText}H{ProgramData}H{ProgramStack}H{TotalUsed}H"
         "{shmwin_start}PH{shmwin_end}PH;$2={SharedWindow}s{WindowSize}H;",
         "$3=PDDHHHHHHHHHHa($2)HHHHHHPHPH;$2=sH;",
         {{1, 168, two_words_then(160)}, {2, 16, {0, 8}}}},
        {&shmwin_malloc_stats_bag_bag, "shmwin_malloc_stats_bag",
         "$4={HeapSize}h{AllocMem}h{FreeMem}h{Overhead}h{BandAllocMem}h{BandFreeMem}h"
         "{BandOverhead}h{Allocs}H{Frees}H{Reallocs}H{CoreAllocs}H{CoreFrees}H"
         "{BlockFreeFailed}H;",
         "$4=hhhhhhhHHHHHH;",
         {{0, 104, steps(0, 96)}}},
    };
    return e;
}

std::vector<std::string> journal()
{
    return ocptest::lines(bag_stub_journal_count, bag_stub_journal_line);
}

class MeminfoBags : public ::testing::Test {
protected:
    // Drops refusals and failures set by an earlier case, which would otherwise decide the result
    // of the next registration.
    void SetUp() override { bag_stub_reset(); }
    void TearDown() override { bag_stub_reset(); }
};

TEST_F(MeminfoBags, FormatsAreTheFourRecordsExactly)
{
    for (const Expected &e : expected()) {
        SCOPED_TRACE(e.name);
        const bag_format_t &f = *e.format;
        EXPECT_EQ(f.version, 1u);
        EXPECT_STREQ(f.name, e.name);
        EXPECT_EQ(f.flags, 1u);
        EXPECT_STREQ(f.desc_lib, "libshow_memorybagdesc.so");
        EXPECT_STREQ(f.annotated, e.annotated);
        EXPECT_STREQ(f.compact, e.compact);
        for (size_t t = 0; t < e.types.size(); t++) {
            EXPECT_EQ(f.types[t].kind, e.types[t].kind);
            EXPECT_EQ(f.types[t].size, e.types[t].size);
            // Copied into a vector so that a mismatch prints both lists in full.
            std::vector<uint64_t> offsets(f.types[t].offsets,
                                          f.types[t].offsets + e.types[t].offsets.size());
            EXPECT_EQ(offsets, e.types[t].offsets) << "type " << t;
        }
        EXPECT_EQ(bag_stub_check_format(&f), 0u);
    }
}

TEST_F(MeminfoBags, RegistrationOffersTheFourInOrder)
{
    EXPECT_EQ(bag_register_all_shellutil_meminfo_bags(), 0u);
    EXPECT_EQ(journal(), (std::vector<std::string>{
                             "bag_register_start -> 0x00000000",
                             "bag_register node_mem_info -> 0x00000000",
                             "bag_register shared_window -> 0x00000000",
                             "bag_register node_mem_info_detail -> 0x00000000",
                             "bag_register shmwin_malloc_stats_bag -> 0x00000000",
                             "bag_register_end -> 0x00000000",
                         }));
    // Counted after the end call, so it shows what the finished session left registered.
    EXPECT_EQ(bag_stub_registered_count(), 4u);
    // Offering them again in a later session is no conflict.
    EXPECT_EQ(bag_register_all_shellutil_meminfo_bags(), 0u);
}

TEST_F(MeminfoBags, RefusedFormatAbortsWithTheLibrarysCode)
{
    // The second format is refused, so the loop has one accepted format behind it and two still to
    // offer. The journal shows that those two are not offered and that abort takes the place of
    // end.
    bag_stub_refuse("shared_window", 0x1234u);
    EXPECT_EQ(bag_register_all_shellutil_meminfo_bags(), 0x1234u);
    EXPECT_EQ(journal(), (std::vector<std::string>{
                             "bag_register_start -> 0x00000000",
                             "bag_register node_mem_info -> 0x00000000",
                             "bag_register shared_window -> 0x00001234",
                             "bag_register_abort -> 0x00000000",
                         }));
    // The accepted node_mem_info is gone too: an aborted session registers nothing.
    EXPECT_EQ(bag_stub_registered_count(), 0u);
    // The session was closed: a later registration starts cleanly.
    bag_stub_refuse("shared_window", 0);
    EXPECT_EQ(bag_register_all_shellutil_meminfo_bags(), 0u);
}

TEST_F(MeminfoBags, FailedStartOrEndIsReturned)
{
    bag_stub_fail("bag_register_start", 0x77u);
    EXPECT_EQ(bag_register_all_shellutil_meminfo_bags(), 0x77u);
    // A start that fails opens no session, so neither an abort nor an end follows.
    EXPECT_EQ(journal(), std::vector<std::string>{"bag_register_start -> 0x00000077"});

    bag_stub_reset();
    bag_stub_fail("bag_register_end", 0x78u);
    EXPECT_EQ(bag_register_all_shellutil_meminfo_bags(), 0x78u);
    // Start, four formats and end make six lines; a failed end is not followed by an abort.
    EXPECT_EQ(journal().size(), 6u);
    EXPECT_EQ(journal().back(), "bag_register_end -> 0x00000078");
}

// The detail record, with its array of named windows, survives a round trip
// through the record library and releases everything it was given.
TEST_F(MeminfoBags, DetailRecordRoundTrips)
{
    char name_a[] = "ipc", name_b[] = "heap";
    // Has to match the second type of the detail format: a pointer at 0 and a 64-bit size at 8, 16
    // bytes in all.
    struct Window {
        char *name;
        uint64_t size;
    } windows[] = {{name_a, 4096}, {name_b, 1u << 20}};
    unsigned char record[168] = {};
    // Members are reached by their index in the format. The array takes two entries, its count at
    // index 12 and its element pointer at 13, which here are bytes 88 and 96.
    const uint64_t *off = node_mem_info_detail_bag.types[0].offsets;
    uint64_t total = 8ull << 30, count = 2;
    // The record stores the address of the array, so the copy below takes the 8 bytes of this
    // pointer and not the windows themselves.
    void *elements = windows;
    memcpy(record + off[5], &total, 8); // SystemRAMMemory
    memcpy(record + off[12], &count, 8);
    memcpy(record + off[13], &elements, 8);

    void *data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(bag_encode(record, &node_mem_info_detail_bag, &data, &length), 0u);
    unsigned char decoded[168];
    ASSERT_EQ(bag_decode(data, length, decoded, &node_mem_info_detail_bag), 0u);
    // The encoded buffer is the caller's to free. Freeing it before the decoded record is read
    // means that nothing checked below may still point into it.
    free(data);

    uint64_t got_total, got_count;
    Window *got;
    memcpy(&got_total, decoded + off[5], 8);
    memcpy(&got_count, decoded + off[12], 8);
    memcpy(&got, decoded + off[13], 8);
    EXPECT_EQ(got_total, total);
    // Stops the case on a wrong count, because got[1] is read next.
    ASSERT_EQ(got_count, 2u);
    EXPECT_STREQ(got[1].name, "heap");
    EXPECT_EQ(got[1].size, 1u << 20);
    EXPECT_NE(got[0].name, name_a); // the decoder's own copy
    EXPECT_EQ(bag_stub_records_live(), 1u);
    // Releases what the decoded record points to, not the record, which is on the stack. The
    // pointer got must not be used after this.
    EXPECT_EQ(bag_free_indirections(decoded, &node_mem_info_detail_bag), 0u);
    EXPECT_EQ(bag_stub_records_live(), 0u);
    EXPECT_EQ(bag_stub_unbalanced_frees(), 0u);
}

} // namespace
