/* One OpenConfig value that stands for several native codes becomes one native
 * entity entry per code: the first code goes into the current entity entry, and
 * before each further code a new entry is started and keyed with the
 * component's name. Shared by the mappers of every request-side model. */
#ifndef OCP_REQUEST_EXPAND_H
#define OCP_REQUEST_EXPAND_H

#include "ocp_request_leaf.h"

/* Native value slots: the caller's array of texts that a conversion fills. */
#define OCP_SLOT_LEN 256
typedef char ocp_slot_t[OCP_SLOT_LEN];

/* Message texts of a failed step, logged as given and followed by the code. */
#define OCP_EXPAND_ADD_FAILED(path) "Error in tesk_map_datatree_add_path_flagged for " path " - "
#define OCP_EXPAND_KEY_FAILED "Error in tesk_map_get_node_info - "

/* What one expanding mapper adds, and what it logs when a step fails. */
typedef struct ocp_expansion {
    const char *value_path; /* native leaf that takes each code */
    const char *extra_path; /* selection added beside each code, or NULL */
    int named;              /* messages begin with "<mapper> : " */
    const char *key_failed;
    const char *value_failed;
    const char *extra_failed;
    const char *entry_failed;
    const char *name_failed;
} ocp_expansion_t;

/* The filter caches of an expanding mapper's failure messages, one per message. */
typedef struct ocp_expansion_sites {
    int key_failed, value_failed, extra_failed, entry_failed, name_failed;
} ocp_expansion_sites_t;
#define OCP_EXPANSION_SITES_INIT {-1, -1, -1, -1, -1}

/* Looks up the component key, then adds the count codes of slots into
 * `how->value_path` as described above, logging on behalf of `mapper` with its
 * caches `sites`. Stops at the first failing add and returns its code; else the
 * last add's (RC_OK). */
uint32_t ocp_expand_values_at(tesk_map_ctx_t *ctx, const char *mapper,
                              ocp_expansion_sites_t *sites, tesk_node_t *out,
                              const ocp_expansion_t *how, const ocp_slot_t *slots,
                              uint32_t count);

/* The same with caches of `Self`'s own, as every call site keeps its own. */
template <auto Self>
uint32_t ocp_expand_values(tesk_map_ctx_t *ctx, const char *mapper, tesk_node_t *out,
                           const ocp_expansion_t *how, const ocp_slot_t *slots, uint32_t count)
{
    static ocp_expansion_sites_t sites = OCP_EXPANSION_SITES_INIT;
    return ocp_expand_values_at(ctx, mapper, &sites, out, how, slots, count);
}

#endif
