/* One OpenConfig value that stands for several native codes becomes one native
 * entity entry per code: the first code goes into the current entity entry, and
 * before each further code a new entry is started and keyed with the
 * component's name. Shared by the mappers of every request-side model. */
#ifndef OCP_REQUEST_EXPAND_H
#define OCP_REQUEST_EXPAND_H

#include "ocp_request_leaf.h"
#include "platform/platform.h"

/* ---- native value slots: the caller's array of texts that a conversion fills ---------- */
#define OCP_SLOT_LEN 256
typedef char ocp_slot_t[OCP_SLOT_LEN];

typedef uint32_t ocp_conversion_fn(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                                   ocp_slot_t *slots);

/* One empty code: what a node without value converts to. */
static inline uint32_t ocp_empty_slot(ocp_slot_t *slots)
{
    memset(slots[0], 0, sizeof slots[0]);
    return 1;
}

/* One row of a value table: an OpenConfig value, tried as a prefix, and the
 * native codes it stands for, in order. */
template <size_t Codes> struct ocp_code_row {
    const char *name;
    uint32_t count;
    int codes[Codes];
    const char *trace; /* what a match is logged as, where it is */
};

/* The row's codes as decimal texts, first code in the first slot. */
template <size_t Codes>
uint32_t ocp_fill_slots(ocp_slot_t *slots, const ocp_code_row<Codes> &row)
{
    for (uint32_t i = 0; i < row.count; i++)
        itoa(row.codes[i], slots[i], 10);
    return row.count;
}

/* An exported conversion of a node's value into the codes of its row in
 * `rows`: a node without value gives one empty code, a value no row knows
 * none (and an empty first slot). Logs "Start" and the three traces given,
 * of the value, of an unknown value and of the count. */
#define OCP_DEFINE_CODE_CONVERSION(name, rows, value_trace, unknown_trace, count_trace)   \
    OCP_API uint32_t name(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,       \
                          ocp_slot_t *slots)                                              \
    {                                                                                     \
        (void)out;                                                                        \
        TESK_ASSERT(ctx);                                                                 \
        OCP_START(ctx);                                                                   \
        const char *value = ocp_node_text(node);                                          \
        if (!value)                                                                       \
            return ocp_empty_slot(slots);                                                 \
        OCP_TRC(ctx, value_trace, value);                                                 \
        const auto *row = ocp_find_value(rows, value);                                    \
        if (!row) {                                                                       \
            OCP_TRC(ctx, unknown_trace, value);                                           \
            ocp_empty_slot(slots);                                                        \
            return 0;                                                                     \
        }                                                                                 \
        uint32_t count = ocp_fill_slots(slots, *row);                                     \
        OCP_TRC(ctx, count_trace, (int)count);                                            \
        return count;                                                                     \
    }

/* ---- expansion ------------------------------------------------------------------------ */

/* Message texts of a failed step, logged as given and followed by the code. */
#define OCP_EXPAND_ADD_FAILED(path) "Error in tesk_map_datatree_add_path_flagged for " path " - "
#define OCP_EXPAND_KEY_FAILED "Error in tesk_map_get_node_info - "

/* What one expanding mapper adds, and what it logs when a step fails (NULL:
 * that step's failure is not logged). */
typedef struct ocp_expansion {
    const char *value_path; /* native leaf that takes each code */
    const char *extra_path; /* selection added beside each code, or NULL */
    int named;              /* messages begin with "<mapper> : " */
    const char *key_failed;
    const char *value_failed;
    const char *extra_failed;
    const char *entry_failed;
    const char *name_failed;
    const char *unknown_failed; /* the add of a value the conversion does not know */
} ocp_expansion_t;

/* A failed step of an expansion, logged on behalf of the mapper with a filter
 * cache of this call site's own. */
#define OCP_EXPAND_FAILED_(text, rc)                                                      \
    do {                                                                                  \
        if (text)                                                                         \
            OCP_ERR_FOR(ctx, mapper, "%s%s%s%d", how->named ? mapper : "",                \
                        how->named ? " : " : "", (text), (int)(rc));                      \
    } while (0)

/* Looks up the component key, then adds the count codes of slots into
 * `how->value_path` as described above, logging on behalf of the mapper
 * `Self` named `mapper`. Stops at the first failing add and returns its code;
 * else the last add's (RC_OK). */
template <auto Self>
uint32_t ocp_expand_values(tesk_map_ctx_t *ctx, const char *mapper, tesk_node_t *out,
                           const ocp_expansion_t *how, const ocp_slot_t *slots, uint32_t count)
{
    /* Borrowed from the request; every further entry is keyed with it. */
    const char *key = NULL;
    uint32_t rc = tesk_map_get_node_info(ctx, "/components/component", "name", &key);
    if (rc != RC_OK)
        OCP_EXPAND_FAILED_(how->key_failed, rc);

    rc = RC_OK;
    for (uint32_t i = 0; i < count; i++) {
        if ((rc = ocp_add_oper(ctx, out, how->value_path, slots[i])) != RC_OK) {
            OCP_EXPAND_FAILED_(how->value_failed, rc);
            return rc;
        }
        if (how->extra_path && (rc = ocp_add_oper(ctx, out, how->extra_path, NULL)) != RC_OK) {
            OCP_EXPAND_FAILED_(how->extra_failed, rc);
            return rc;
        }
        if (i + 1 == count)
            break;
        if ((rc = ocp_add_path(ctx, out, OCP_PATH_ENTITY, NS_INVMGR_OPER, NULL, NULL, 1)) !=
            RC_OK) {
            OCP_EXPAND_FAILED_(how->entry_failed, rc);
            return rc;
        }
        if (key && (rc = ocp_add_oper(ctx, out, OCP_PATH_ENTITY_NAME, key)) != RC_OK) {
            OCP_EXPAND_FAILED_(how->name_failed, rc);
            return rc;
        }
    }
    return rc;
}

/* Converts the node's value into at most Slots codes and expands them; a
 * value the conversion does not know is added as `unknown` (the node's own
 * text: a match that no native entry has; NULL: a selection). */
template <auto Self, size_t Slots>
uint32_t ocp_map_codes(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                       const char *mapper, ocp_conversion_fn *convert,
                       const ocp_expansion_t *how, const char *unknown)
{
    ocp_slot_t slots[Slots];
    uint32_t count = convert(ctx, node, out, slots);
    if (count)
        return ocp_expand_values<Self>(ctx, mapper, out, how, slots, count);
    uint32_t rc = ocp_add_oper(ctx, out, how->value_path, unknown);
    if (rc != RC_OK)
        OCP_EXPAND_FAILED_(how->unknown_failed, rc);
    return rc;
}

#undef OCP_EXPAND_FAILED_

#endif
