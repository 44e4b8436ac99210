// Record format of the admin memory pool record.
#include <cstddef>

#include "invadmin/inv_admin_mempool.h"

namespace {

// Describes the layout of inv_admin_mempool_data for the bag code: the offsets feed the type
// table, which the exported format object refers to.
constexpr uint64_t kOffsets[] = {
    offsetof(inv_admin_mempool_data, total_kb),
    offsetof(inv_admin_mempool_data, free_kb),
    offsetof(inv_admin_mempool_data, pool_name),
};

// The offsets follow the order of the fields in the format text below.
constexpr bag_type_t kTypes[] = {{0, sizeof(inv_admin_mempool_data), kOffsets}};

} // namespace

extern "C" __attribute__((visibility("default"))) const bag_format_t inv_admin_mempool_data_bag = {
    BAG_FORMAT_VERSION,
    "inv_admin_mempool_data",
    BAG_FORMAT_FLAGS,
    "libinv_admin_bagdesc.so",
    kTypes,
    "$1={total_kb}D{free_kb}D{pool_name}s;",
    "$1=DDs;",
};
