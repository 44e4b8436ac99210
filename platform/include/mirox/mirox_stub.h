/*
 * Control side of the stand-in system database: what the host program and the
 * tests use to publish items, refuse binds and check that every bind was
 * released. The plug-in never includes this header.
 */
#ifndef MIROX_MIROX_STUB_H
#define MIROX_MIROX_STUB_H

#include <stddef.h>

#include "mirox/mirox.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Publishes a copy of data at the full path (bind path and item path:
 * "/oper/memstat/node/100/show_mem"), replacing an item already there. */
uint32_t mirox_stub_put(const char *path, const void *data, uint32_t length);
size_t mirox_stub_item_count(void);

/* Makes binds to exactly that path fail with rc (0: accept again). */
void mirox_stub_refuse_bind(const char *path, uint32_t rc);

/* Forgets items, refusals, live binds, the journal and the counters. */
void mirox_stub_reset(void);

/* Binds not yet released, releases of something that was not a live bind,
 * and item buffers handed out. */
size_t mirox_stub_binds_live(void);
size_t mirox_stub_bad_unbinds(void);
size_t mirox_stub_buffers_handed(void);

/* Every call, one line each, e.g.
 * "_mirox_bind path=/oper/memstat/node/ flags=4 -> 0x00000000". */
size_t mirox_stub_journal_count(void);
const char *mirox_stub_journal_line(size_t i);

#ifdef __cplusplus
}
#endif

#endif
