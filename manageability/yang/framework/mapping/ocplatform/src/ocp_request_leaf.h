/* Helpers shared by the request-side leaf mappers of every model. */
#ifndef OCP_REQUEST_LEAF_H
#define OCP_REQUEST_LEAF_H

#include "ocp_common.h"

#define OCP_PATH_ENTITY "/inventory/entities/entity"
#define OCP_PATH_ENTITY_NAME OCP_PATH_ENTITY "/name"
#define OCP_PATH_ATTRIBUTES OCP_PATH_ENTITY "/attributes/"
#define OCP_PATH_BASIC_BAG OCP_PATH_ATTRIBUTES "inv-basic-bag/"
#define OCP_PATH_CLASS_CODE OCP_PATH_BASIC_BAG "composite-class-code"

/* A function (ctx, node, out) of the given linkage whose result is `body`: the
 * context asserted, "Start", the common invalid-argument exit, "End". The body
 * may log on behalf of the function through `__func__`. */
#define OCP_DEFINE_LEAF_FN(linkage, name, body)                                         \
    linkage uint32_t name(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)     \
    {                                                                                   \
        TESK_ASSERT(ctx);                                                               \
        OCP_START(ctx);                                                                 \
        OCP_CHECK_ARGS(ctx, node, out);                                                 \
        uint32_t rc = (body);                                                           \
        OCP_END(ctx);                                                                   \
        return rc;                                                                      \
    }

/* An exported leaf mapper of that form. */
#define OCP_DEFINE_LEAF_MAPPER(name, body) OCP_DEFINE_LEAF_FN(OCP_API, name, body)

/* A request node's value text, or NULL when it carries none. */
static inline const char *ocp_node_text(const tesk_node_t *node)
{
    return (node->node_flags & NODE_HAS_VALUE) ? node->value : NULL;
}

/* The plain add of a path into the current entries of the operational tree. */
static inline uint32_t ocp_add_oper(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *path,
                                    const char *value)
{
    return tesk_map_datatree_add_path_flagged(ctx, out, path, NS_INVMGR_OPER, value, NULL,
                                              NULL, 0, 0);
}

/* Prefix compare over the name's length: case counts, and a value that goes
 * on after the name still matches. */
static inline int ocp_starts_with(const char *text, const char *name)
{
    return strncmp(text, name, strlen(name)) == 0;
}

#endif
