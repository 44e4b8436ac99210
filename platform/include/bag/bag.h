/*
 * Record-encoding library: record formats, their registration, and the
 * decoding of encoded records into C records by a format's type table.
 */
#ifndef BAG_BAG_H
#define BAG_BAG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- result codes ------------------------------------------------------------ */
#define BAG_RC_OK 0u
#define BAG_RC_BAD_ARGS 0x4ba60001u     /* a required argument is missing */
#define BAG_RC_BAD_FORMAT 0x4ba60002u   /* the record format is malformed */
#define BAG_RC_BAD_DATA 0x4ba60003u     /* the encoded record is malformed or cut */
#define BAG_RC_WRONG_RECORD 0x4ba60004u /* the encoded record is of another format */
#define BAG_RC_NO_SESSION 0x4ba60005u   /* no registration session is open */
#define BAG_RC_SESSION_OPEN 0x4ba60006u /* a registration session is already open */
#define BAG_RC_DUPLICATE 0x4ba60007u    /* another format of that name is registered */
#define BAG_RC_NOT_DECODED 0x4ba60008u  /* the record holds no decoded indirections */
#define BAG_RC_NO_MEMORY 0x4ba60009u

/* ---- record formats -------------------------------------------------------------
 * A format names one or more record types in its format texts, each as
 * "$N=<fields>;". A field is a type code, optionally preceded by the
 * modifier P (shown as a pointer; takes no room) and, in the annotated text,
 * by its name in braces:
 *   D  unsigned 32-bit          H  unsigned 64-bit        h  signed 64-bit
 *   s  string reference (char *, 8 bytes)
 *   a($N)  array of records of type N, two slots: uint64_t count, then the
 *          pointer to the elements (see bag_array_t)
 * The first type named is the record the format describes.
 */

/* One record type of a format. `kind` is 0 for the only type of a format and
 * the 1-based position of the type otherwise; `offsets` holds one offset per
 * field slot, in field order (an array field takes two). */
typedef struct bag_type {
    uint64_t kind;
    uint64_t size;
    const uint64_t *offsets;
} bag_type_t;

typedef struct bag_format {
    uint64_t version;        /* BAG_FORMAT_VERSION */
    const char *name;        /* record name */
    uint64_t flags;          /* BAG_FORMAT_FLAGS */
    const char *desc_lib;    /* library with the record's descriptions */
    const bag_type_t *types; /* one entry per type named, in the order of the texts */
    const char *annotated;   /* format text with field names */
    const char *compact;     /* format text of type codes only */
} bag_format_t;

#define BAG_FORMAT_VERSION 1u
#define BAG_FORMAT_FLAGS 1u

/* What an array field holds once decoded. */
typedef struct bag_array {
    uint64_t count;
    void *elements;
} bag_array_t;

/* ---- registration --------------------------------------------------------------
 * Formats offered between start and end are registered together at end;
 * abort forgets them. Offering an already registered format again is fine. */
uint32_t bag_register_start(void);
uint32_t bag_register(const bag_format_t *format);
uint32_t bag_register_end(void);
uint32_t bag_register_abort(void);

/* ---- decoding -------------------------------------------------------------------
 * Fills the record (the format's first type) from an encoded record. Strings
 * and arrays are allocated; bag_free_indirections releases them. On failure
 * the record is left zeroed and holds nothing to release. */
uint32_t bag_decode(const void *data, uint32_t length, void *record,
                    const bag_format_t *format);
uint32_t bag_free_indirections(void *record, const bag_format_t *format);

/* ---- encoding -------------------------------------------------------------------
 * Encoded form: "BAG1", a 16-bit little-endian name length and the record
 * name, then the record's fields in format order: D 4 bytes, H and h 8 bytes
 * (little-endian), s a 32-bit length (0xffffffff: no string) and the bytes,
 * a($N) a 32-bit element count and the elements' fields. The buffer is the
 * caller's, to release with free(). */
uint32_t bag_encode(const void *record, const bag_format_t *format, void **data,
                    uint32_t *length);

#ifdef __cplusplus
}
#endif

#endif
