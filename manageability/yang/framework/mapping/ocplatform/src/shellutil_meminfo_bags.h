/* Memory-information records and the formats that describe them to the
 * record library. Each record is listed once, as its fields in format order;
 * the C record, its offset table and its two format texts all follow from
 * that list. */
#ifndef SHELLUTIL_MEMINFO_BAGS_H
#define SHELLUTIL_MEMINFO_BAGS_H

#include <stdint.h>

#include "bag/bag.h"
#include "ocp_common.h"

/* F(record, field, type code, C type) for a field of one slot,
 * A(record, field, type code, C type of the elements) for an array. The two
 * node records share runs of fields. */
#define MEMINFO_HEAD_FIELDS(F, R)           \
    F(R, mi_length, "PD", uint32_t)          \
    F(R, PageSize, "D", uint32_t)            \
    F(R, RAMMemory, "H", uint64_t)           \
    F(R, FreePhysicalMemory, "H", uint64_t)

#define MEMINFO_SYSTEM_FIELDS(F, R)            \
    F(R, SystemRAMMemory, "H", uint64_t)        \
    F(R, FreeApplicationMemory, "H", uint64_t)  \
    F(R, ImageMemory, "H", uint64_t)            \
    F(R, BootRAMSize, "H", uint64_t)            \
    F(R, ReservedMemory, "H", uint64_t)         \
    F(R, IOMemory, "H", uint64_t)               \
    F(R, FlashSystem, "H", uint64_t)

#define MEMINFO_SHMWIN_FIELDS(F, R)     \
    F(R, shmwin_start, "PH", uint64_t)   \
    F(R, shmwin_end, "PH", uint64_t)

#define NODE_MEM_INFO_FIELDS(F, A, R) \
    MEMINFO_HEAD_FIELDS(F, R)          \
    MEMINFO_SYSTEM_FIELDS(F, R)        \
    MEMINFO_SHMWIN_FIELDS(F, R)

#define SHARED_WINDOW_FIELDS(F, A, R) \
    F(R, SharedWindow, "s", char *)   \
    F(R, WindowSize, "H", uint64_t)

#define NODE_MEM_INFO_DETAIL_FIELDS(F, A, R)   \
    MEMINFO_HEAD_FIELDS(F, R)                   \
    F(R, PrivatePhysicalMemory, "H", uint64_t)  \
    MEMINFO_SYSTEM_FIELDS(F, R)                 \
    A(R, SharedWindows, "a($2)", shared_window) \
    F(R, TotalSharedWindow, "H", uint64_t)      \
    F(R, AllocatedMemory, "H", uint64_t)        \
    F(R, ProgramText, "H", uint64_t)            \
    F(R, ProgramData, "H", uint64_t)            \
    F(R, ProgramStack, "H", uint64_t)           \
    F(R, TotalUsed, "H", uint64_t)              \
    MEMINFO_SHMWIN_FIELDS(F, R)

#define SHMWIN_MALLOC_STATS_BAG_FIELDS(F, A, R) \
    F(R, HeapSize, "h", int64_t)                \
    F(R, AllocMem, "h", int64_t)                \
    F(R, FreeMem, "h", int64_t)                 \
    F(R, Overhead, "h", int64_t)                \
    F(R, BandAllocMem, "h", int64_t)            \
    F(R, BandFreeMem, "h", int64_t)             \
    F(R, BandOverhead, "h", int64_t)            \
    F(R, Allocs, "H", uint64_t)                 \
    F(R, Frees, "H", uint64_t)                  \
    F(R, Reallocs, "H", uint64_t)               \
    F(R, CoreAllocs, "H", uint64_t)             \
    F(R, CoreFrees, "H", uint64_t)              \
    F(R, BlockFreeFailed, "H", uint64_t)

#define OCP_BAG_MEMBER(R, name, code, type) type name;
#define OCP_BAG_ARRAY_MEMBER(R, name, code, type) bag_array_t name;
#define OCP_BAG_RECORD(R, FIELDS) \
    typedef struct R {            \
        FIELDS(OCP_BAG_MEMBER, OCP_BAG_ARRAY_MEMBER, R) \
    } R;

OCP_BAG_RECORD(node_mem_info, NODE_MEM_INFO_FIELDS)
OCP_BAG_RECORD(shared_window, SHARED_WINDOW_FIELDS)
OCP_BAG_RECORD(node_mem_info_detail, NODE_MEM_INFO_DETAIL_FIELDS)
OCP_BAG_RECORD(shmwin_malloc_stats_bag, SHMWIN_MALLOC_STATS_BAG_FIELDS)

OCP_API const bag_format_t node_mem_info_bag;
OCP_API const bag_format_t shared_window_bag;
OCP_API const bag_format_t node_mem_info_detail_bag;
OCP_API const bag_format_t shmwin_malloc_stats_bag_bag;

OCP_API uint32_t bag_register_all_shellutil_meminfo_bags(void);

#endif
