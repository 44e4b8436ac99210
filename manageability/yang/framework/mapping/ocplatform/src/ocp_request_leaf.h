/* Helpers shared by the request-side mappers of every model. */
#ifndef OCP_REQUEST_LEAF_H
#define OCP_REQUEST_LEAF_H

#include "ocp_common.h"

/* ---- native paths ------------------------------------------------------------------------ */
#define OCP_PATH_ENTITY "/inventory/entities/entity"
#define OCP_PATH_ENTITY_NAME OCP_PATH_ENTITY "/name"
#define OCP_PATH_SUBENTITY OCP_PATH_ENTITY "/subentities/subentity"
#define OCP_PATH_CFG_ENTITY "/inventory-configurations/entity"
#define OCP_PATH_ATTRIBUTES OCP_PATH_ENTITY "/attributes/"
#define OCP_PATH_BASIC_BAG OCP_PATH_ATTRIBUTES "inv-basic-bag/"
#define OCP_PATH_CLASS_CODE OCP_PATH_BASIC_BAG "composite-class-code"
#define OCP_PATH_FRU OCP_PATH_BASIC_BAG "is-field-replaceable-unit"
#define OCP_PATH_FRU_INFO OCP_PATH_ATTRIBUTES "fru-info/"
#define OCP_PATH_SENSOR_XML OCP_PATH_ATTRIBUTES "env-sensor-info-xml/"
#define OCP_PATH_SENSOR_VALUE OCP_PATH_SENSOR_XML "value"
#define OCP_PATH_SENSOR_UNITS OCP_PATH_SENSOR_XML "units"

/* ---- function shapes --------------------------------------------------------------------- */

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

/* An exported mapper whose body is `engine` instantiated for it, so that each
 * mapper keeps log call sites (and filter caches) of its own. The engine is
 * called with (ctx, node, out, the mapper's name, the rest). */
#define OCP_DEFINE_LEAF_MAPPER_ON(name, engine, ...) \
    OCP_DEFINE_LEAF_MAPPER(name, engine<name>(ctx, node, out, __func__, ##__VA_ARGS__))

/* A generated mapper: its body under the double-underscore name, with `name`
 * as its weak alias, so that a hand-written function of that name replaces it. */
#define OCP_DEFINE_GENERATED(name, body) OCP_GENERATED(OCP_DEFINE_LEAF_MAPPER, name, body)

/* A model's defaults: the list default does nothing and logs only "End", the
 * container default does nothing, the leaf default answers `leaf_body`. */
#define OCP_DEFINE_DEFAULT_MAPPERS(list, leaf, container, leaf_body)                       \
    OCP_API uint32_t list(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out)         \
    {                                                                                      \
        TESK_ASSERT(ctx);                                                                  \
        (void)node;                                                                        \
        (void)out;                                                                         \
        OCP_END(ctx);                                                                      \
        return RC_OK;                                                                      \
    }                                                                                      \
    OCP_DEFINE_LEAF_MAPPER(leaf, leaf_body)                                                \
    OCP_API uint32_t container(tesk_map_ctx_t *ctx, tesk_node_t *node, uint32_t child_count, \
                               tesk_node_t *out)                                           \
    {                                                                                      \
        TESK_ASSERT(ctx);                                                                  \
        (void)child_count;                                                                 \
        OCP_START(ctx);                                                                    \
        OCP_CHECK_ARGS(ctx, node, out);                                                    \
        OCP_END(ctx);                                                                      \
        return RC_OK;                                                                      \
    }

/* ---- values and adds --------------------------------------------------------------------- */

/* How a failed add is worded where the text names the path; the code follows. */
#define OCP_ADD_RETURNED_ERROR(path) \
    "tesk_map_datatree_add_path_flagged returned error for " path " rc - "

/* A request node's value text, or NULL when it carries none. */
static inline const char *ocp_node_text(const tesk_node_t *node)
{
    return (node->node_flags & NODE_HAS_VALUE) ? node->value : NULL;
}

static inline uint32_t ocp_add_path(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *path,
                                    const char *ns, const char *value, tesk_node_t *source,
                                    uint32_t new_list_instance)
{
    return tesk_map_datatree_add_path_flagged(ctx, out, path, ns, value, source, NULL,
                                              new_list_instance, 0);
}

/* The plain add of a path into the current entries of the operational tree. */
static inline uint32_t ocp_add_oper(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *path,
                                    const char *value)
{
    return ocp_add_path(ctx, out, path, NS_INVMGR_OPER, value, NULL, 0);
}

/* On reads, the native leaf at `path` with the request node's value: a content
 * match, or a selection for a node without one. */
static inline uint32_t ocp_map_direct(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                                      const char *path)
{
    return ocp_is_read(ctx) ? ocp_add_oper(ctx, out, path, node->value) : RC_OK;
}

/* The class-code selection that the reply reads beside a mapper's value; a
 * failure is logged on behalf of the mapper `Self` named `fn` as `failed`
 * followed by the code. */
template <auto Self>
uint32_t ocp_select_class_code(tesk_map_ctx_t *ctx, tesk_node_t *out, const char *fn,
                               const char *failed)
{
    uint32_t rc = ocp_add_oper(ctx, out, OCP_PATH_CLASS_CODE, NULL);
    if (rc != RC_OK)
        OCP_ERR_FOR(ctx, fn, "%s%d", failed, (int)rc);
    return rc;
}

/* Prefix compare over the name's length: case counts, and a value that goes
 * on after the name still matches. */
static inline int ocp_starts_with(const char *text, const char *name)
{
    return strncmp(text, name, strlen(name)) == 0;
}

/* The first row of a value table whose `name` the value starts with. */
template <typename Row, size_t N>
const Row *ocp_find_value(const Row (&rows)[N], const char *value)
{
    for (const Row &row : rows)
        if (ocp_starts_with(value, row.name))
            return &row;
    return nullptr;
}

#endif
