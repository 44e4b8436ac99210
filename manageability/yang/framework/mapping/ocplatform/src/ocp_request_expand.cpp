/* Expansion of one OpenConfig value into one native entity entry per code. */
#include "ocp_request_expand.h"

namespace {

// Runs one mapper's expansion as a fixed sequence of adds to the output tree. Expansion holds what
// stays the same throughout a call, so the loop passes just a path, a value and the new-instance
// flag, while each failure uses its own cache from the caller's sites. The first failing add ends
// the run, and earlier adds stay in the tree.
struct Expansion {
    tesk_map_ctx_t *ctx;
    const char *mapper;
    tesk_node_t *out;
    const ocp_expansion_t *how;

    void failed(int *cache, const char *text, uint32_t rc) const
    {
        OCP_ERR_AS(ctx, mapper, cache, "%s%s%s%d", how->named ? mapper : "",
                   how->named ? " : " : "", OCP_STR(text), (int)rc);
    }

    uint32_t add(const char *path, const char *value, uint32_t new_list_instance) const
    {
        return tesk_map_datatree_add_path_flagged(ctx, out, path, NS_INVMGR_OPER, value, NULL,
                                                  NULL, new_list_instance, 0);
    }
};

} // namespace

uint32_t ocp_expand_values_at(tesk_map_ctx_t *ctx, const char *mapper,
                              ocp_expansion_sites_t *sites, tesk_node_t *out,
                              const ocp_expansion_t *how, const ocp_slot_t *slots,
                              uint32_t count)
{
    const Expansion x{ctx, mapper, out, how};

    /* Borrowed from the request; every further entry is keyed with it. */
    const char *key = NULL;
    uint32_t rc = tesk_map_get_node_info(ctx, "/components/component", "name", &key);
    if (rc != RC_OK)
        x.failed(&sites->key_failed, how->key_failed, rc);

    // A failed key lookup is logged but not returned; with a count of 0 the result is RC_OK and
    // nothing is added.
    rc = RC_OK;
    for (uint32_t i = 0; i < count; i++) {
        if ((rc = x.add(how->value_path, slots[i], 0)) != RC_OK) {
            x.failed(&sites->value_failed, how->value_failed, rc);
            return rc;
        }
        if (how->extra_path && (rc = x.add(how->extra_path, NULL, 0)) != RC_OK) {
            x.failed(&sites->extra_failed, how->extra_failed, rc);
            return rc;
        }
        // Stops before starting an entry that no code would fill: a count of 3 adds three values
        // but starts two entries.
        if (i + 1 == count)
            break;
        // Must precede the name and the next value, which go into the current entry.
        if ((rc = x.add(OCP_PATH_ENTITY, NULL, 1)) != RC_OK) {
            x.failed(&sites->entry_failed, how->entry_failed, rc);
            return rc;
        }
        // Without a key, the new entry gets no name and the expansion continues.
        if (key && (rc = x.add(OCP_PATH_ENTITY_NAME, key, 0)) != RC_OK) {
            x.failed(&sites->name_failed, how->name_failed, rc);
            return rc;
        }
    }
    return rc;
}
