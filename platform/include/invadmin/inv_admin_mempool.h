/* Memory pool record that the admin virtual machine's inventory publishes. */
#ifndef INVADMIN_INV_ADMIN_MEMPOOL_H
#define INVADMIN_INV_ADMIN_MEMPOOL_H

#include <stdint.h>

#include "bag/bag.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct inv_admin_mempool_data {
    uint32_t total_kb; /* memory of the node, in KB */
    uint32_t free_kb;  /* of which free, in KB */
    char *pool_name;
} inv_admin_mempool_data;

extern const bag_format_t inv_admin_mempool_data_bag;

#ifdef __cplusplus
}
#endif

#endif
