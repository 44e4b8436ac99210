/*
 * Node identifiers: the 32-bit number that names a node (a card, or a
 * virtual machine on it) of the system.
 *
 *   bits 31..25  reserved, 0 in every valid identifier
 *   bit  24      admin: the node is the admin virtual machine of its card
 *   bits 23..16  rack
 *   bits 15..8   slot
 *   bits 7..0    instance (virtual machine or processor on the card)
 *
 * So 0x00000300 is instance 0 in slot 3 of rack 0, and 0x01000100 the admin
 * virtual machine of slot 1 of rack 0.
 */
#ifndef NODEID_NODEID_H
#define NODEID_NODEID_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NODEID_ADMIN_BIT 0x01000000u
#define NODEID_RESERVED_MASK 0xfe000000u

#define NODEID_RC_OK 0
#define NODEID_RC_INVALID 22 /* reserved bits set, or an output missing */

/* Fills rack, slot and instance; 0 on success, NODEID_RC_INVALID (nothing
 * written) otherwise. */
int nodeid_extract_fields(uint32_t nodeid, uint32_t *rack, uint32_t *slot, uint32_t *instance);

/* Non-zero when the identifier names an admin virtual machine. */
int nodeid_is_admin_vm(uint32_t nodeid);

/* Builds an identifier from its fields (for tests and samples). */
uint32_t nodeid_make(uint32_t rack, uint32_t slot, uint32_t instance, int admin);

#ifdef __cplusplus
}
#endif

#endif
