/*
 * Control side of the stand-in record library: what the host program and the
 * tests use to encode records from text, refuse a format, and check that every
 * decoded record was released. The plug-in never includes this header.
 */
#ifndef BAG_BAG_STUB_H
#define BAG_BAG_STUB_H

#include <stddef.h>

#include "bag/bag.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Encodes a record of the format's first type from "Field=value ..." (names of
 * the annotated text; numbers decimal or 0x-hex; a string runs to the next
 * blank). Fields not named are 0 or no string; arrays cannot be given. On an
 * error, a message goes to error (when given) and nothing is allocated. */
uint32_t bag_encode_text(const bag_format_t *format, const char *fields, void **data,
                         uint32_t *length, char *error, size_t error_size);

/* Checks a format as bag_register does; 0 when it is well formed. */
uint32_t bag_stub_check_format(const bag_format_t *format);

/* Makes bag_register refuse the format of that record name with rc (0: accept
 * again), or makes every call of func ("bag_register_start",
 * "bag_register_end", "bag_decode") answer rc without doing anything. */
void bag_stub_refuse(const char *record_name, uint32_t rc);
void bag_stub_fail(const char *func, uint32_t rc);

/* Forgets registrations, refusals, failures, the journal and the counters. */
void bag_stub_reset(void);

int bag_stub_is_registered(const char *record_name);
size_t bag_stub_registered_count(void);

/* Registration calls, one line each: "bag_register node_mem_info -> 0x00000000". */
size_t bag_stub_journal_count(void);
const char *bag_stub_journal_line(size_t i);

/* Records decoded and not yet released, releases of a record that held no
 * decoded indirections, and decode calls made. */
size_t bag_stub_records_live(void);
size_t bag_stub_unbalanced_frees(void);
size_t bag_stub_decode_calls(void);

#ifdef __cplusplus
}
#endif

#endif
