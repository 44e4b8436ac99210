/*
 * System database client: a process binds to a path of the database and reads
 * the items below it. An item is an encoded record (see bag/bag.h).
 */
#ifndef MIROX_MIROX_H
#define MIROX_MIROX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Where the client library is installed on the device. */
#define MIROX_LIBRARY_PATH "/opt/platform/lib/libmirox.so"

#define MIROX_RC_OK 0u
#define MIROX_RC_BAD_ARGS 0x5c310001u   /* a required argument is missing */
#define MIROX_RC_BAD_HANDLE 0x5c310002u /* not a live bind */
#define MIROX_RC_NOT_FOUND 0x5c310003u  /* no item at that path */
#define MIROX_RC_REFUSED 0x5c310004u    /* the database refused the bind */
#define MIROX_RC_NO_MEMORY 0x5c310005u

/* Bind flags: read the replica of the local node rather than the owner's. */
#define MIROX_BIND_LOCAL 0x4u

/* What mirox_item_get is asked for and reports: the item's data, its length
 * and its modification stamp. */
#define MIROX_ITEM_DATA 0x1u
#define MIROX_ITEM_LENGTH 0x2u
#define MIROX_ITEM_STAMP 0x4u
#define MIROX_ITEM_ALL (MIROX_ITEM_DATA | MIROX_ITEM_LENGTH | MIROX_ITEM_STAMP)

typedef struct mirox_bind *mirox_handle_t;

/* Binds to path ("/oper/memstat/node/"); *handle is then the bind. */
uint32_t _mirox_bind(mirox_handle_t *handle, const char *path, uint32_t flags);

/* Reads the item at item_path below the bind. *what holds the parts wanted on
 * the call and the parts returned after it. On success *data is a heap copy
 * of the item that the caller releases with free(), *length its size; on
 * failure neither is written. options must be 0. */
uint32_t mirox_item_get(mirox_handle_t handle, const char *item_path, uint32_t *what,
                        void **data, uint32_t *length, uint32_t options);

/* Releases the bind. */
uint32_t _mirox_unbind(mirox_handle_t handle);

#ifdef __cplusplus
}
#endif

#endif
