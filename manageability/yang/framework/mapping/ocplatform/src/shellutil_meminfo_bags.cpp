// The memory-information record formats and their registration.
#include "shellutil_meminfo_bags.h"

#include <stddef.h>

// Turns the field lists of four memory records into descriptions for the record library and
// registers them as one batch. Each list is expanded several times: into an offset table, an
// annotated text and a compact text, so all three keep the same field order. Type tables pair
// record sizes with those offsets, and the format objects tie them to the texts. Registration then
// walks the format objects between a start and an end call.
#define OCP_BAG_OFFSET(R, name, code, type) offsetof(R, name),
// An array field fills two consecutive slots, count before elements, so the table has more entries
// than the list has fields.
#define OCP_BAG_ARRAY_OFFSETS(R, name, code, type) \
    offsetof(R, name.count), offsetof(R, name.elements),
#define OCP_BAG_ANNOTATED(R, name, code, type) "{" #name "}" code
#define OCP_BAG_COMPACT(R, name, code, type) code

#define OCP_BAG_OFFSETS(R, FIELDS) \
    static const uint64_t R##_offsets[] = {FIELDS(OCP_BAG_OFFSET, OCP_BAG_ARRAY_OFFSETS, R)};
// Adjacent literals join into one string: shared_window gives "$2={SharedWindow}s{WindowSize}H;"
// annotated and "$2=sH;" compact. The record argument stays empty because the text macros ignore
// it.
#define OCP_BAG_TEXT(id, FIELDS, X) "$" #id "=" FIELDS(X, X, ) ";"

#define OCP_BAG_FORMAT(object, record_name, types, annotated, compact) \
    OCP_API const bag_format_t object = {                             \
        1, record_name, 1, "libshow_memorybagdesc.so", types, annotated, compact};

OCP_BAG_OFFSETS(node_mem_info, NODE_MEM_INFO_FIELDS)
OCP_BAG_OFFSETS(shared_window, SHARED_WINDOW_FIELDS)
OCP_BAG_OFFSETS(node_mem_info_detail, NODE_MEM_INFO_DETAIL_FIELDS)
OCP_BAG_OFFSETS(shmwin_malloc_stats_bag, SHMWIN_MALLOC_STATS_BAG_FIELDS)

static_assert(sizeof(node_mem_info) == 96, "node_mem_info layout");
static_assert(sizeof(shared_window) == 16, "shared_window layout");
static_assert(sizeof(node_mem_info_detail) == 168, "node_mem_info_detail layout");
// 24 bytes of head fields, 8 for PrivatePhysicalMemory and 56 for the seven system fields put the
// array at 88.
static_assert(offsetof(node_mem_info_detail, SharedWindows) == 88, "SharedWindows slots");
static_assert(sizeof(shmwin_malloc_stats_bag) == 104, "shmwin_malloc_stats_bag layout");
// 20 single fields plus two slots for SharedWindows.
static_assert(sizeof(node_mem_info_detail_offsets) / sizeof(uint64_t) == 22, "detail slots");

static const bag_type_t node_mem_info_types[] = {
    {0, sizeof(node_mem_info), node_mem_info_offsets}};
static const bag_type_t shared_window_types[] = {
    {0, sizeof(shared_window), shared_window_offsets}};
// The second entry describes the elements of SharedWindows, with offsets counted from the start of
// each element.
static const bag_type_t node_mem_info_detail_types[] = {
    {1, sizeof(node_mem_info_detail), node_mem_info_detail_offsets},
    {2, sizeof(shared_window), shared_window_offsets}};
static const bag_type_t shmwin_malloc_stats_bag_types[] = {
    {0, sizeof(shmwin_malloc_stats_bag), shmwin_malloc_stats_bag_offsets}};

OCP_BAG_FORMAT(node_mem_info_bag, "node_mem_info", node_mem_info_types,
               OCP_BAG_TEXT(1, NODE_MEM_INFO_FIELDS, OCP_BAG_ANNOTATED),
               OCP_BAG_TEXT(1, NODE_MEM_INFO_FIELDS, OCP_BAG_COMPACT))
OCP_BAG_FORMAT(shared_window_bag, "shared_window", shared_window_types,
               OCP_BAG_TEXT(2, SHARED_WINDOW_FIELDS, OCP_BAG_ANNOTATED),
               OCP_BAG_TEXT(2, SHARED_WINDOW_FIELDS, OCP_BAG_COMPACT))
OCP_BAG_FORMAT(node_mem_info_detail_bag, "node_mem_info_detail", node_mem_info_detail_types,
               OCP_BAG_TEXT(3, NODE_MEM_INFO_DETAIL_FIELDS, OCP_BAG_ANNOTATED)
                   OCP_BAG_TEXT(2, SHARED_WINDOW_FIELDS, OCP_BAG_ANNOTATED),
               OCP_BAG_TEXT(3, NODE_MEM_INFO_DETAIL_FIELDS, OCP_BAG_COMPACT)
                   OCP_BAG_TEXT(2, SHARED_WINDOW_FIELDS, OCP_BAG_COMPACT))
OCP_BAG_FORMAT(shmwin_malloc_stats_bag_bag, "shmwin_malloc_stats_bag",
               shmwin_malloc_stats_bag_types,
               OCP_BAG_TEXT(4, SHMWIN_MALLOC_STATS_BAG_FIELDS, OCP_BAG_ANNOTATED),
               OCP_BAG_TEXT(4, SHMWIN_MALLOC_STATS_BAG_FIELDS, OCP_BAG_COMPACT))

OCP_API uint32_t bag_register_all_shellutil_meminfo_bags(void)
{
    // A new format must also be listed here, or this function won't register it.
    static const bag_format_t *const formats[] = {
        &node_mem_info_bag, &shared_window_bag, &node_mem_info_detail_bag,
        &shmwin_malloc_stats_bag_bag};
    uint32_t rc = bag_register_start();
    // A failed start returns at once, without calling abort.
    if (rc)
        return rc;
    for (const bag_format_t *format : formats) {
        rc = bag_register(format);
        // The first failure ends the batch; the caller gets that code, not a result from the
        // abort.
        if (rc) {
            bag_register_abort();
            return rc;
        }
    }
    // Success also depends on the end call, whose result is returned unchanged.
    return bag_register_end();
}
