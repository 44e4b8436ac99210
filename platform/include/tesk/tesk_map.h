/*
 * Mapping interface of the tesk management framework: the records that a
 * mapping plug-in is handed and the services it may call.
 */
#ifndef TESK_MAP_H
#define TESK_MAP_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- operation codes -------------------------------------------------- */
enum {
    /* The values have gaps and are matched by number, so a table indexed by op code would need
       sixteen slots, 0 to 15, with most of them empty. */
    OP_READ_CONFIG = 0,
    OP_KEYED_EDIT_1 = 1,
    OP_KEYED_EDIT_8 = 8,
    OP_READ_OPER = 10,
    OP_KEYED_EDIT_15 = 15,
};

/* ---- edit operations ---------------------------------------------------- */
enum {
    EDIT_MERGE = 0,
    EDIT_REPLACE = 1,
    EDIT_CREATE = 2,
    /* As in NETCONF, a delete of data that does not exist is an error, while a remove of it is
       silently ignored; the two are not interchangeable. */
    EDIT_DELETE = 3,
    EDIT_REMOVE = 4,
};

/* ---- node flags ----------------------------------------------------------- */
#define NODE_IS_LEAF 0x01u
#define NODE_HAS_VALUE 0x02u
#define NODE_OP_REWRITTEN 0x10u
#define NODE_CHILDREN_VALID 0x40u

#define MARK_KEY 0x02u
#define MARK_XPATH_ERROR 0x08u
#define MARK_VALUE_NS 0x10u

#define MAP_STATE_SET 0x02u

#define NODE_KIND_ERROR 5u

enum {
    /* No state is 0, so a node whose map_state was only zeroed matches none of these. */
    MAP_STATE_LEAF = 1,
    MAP_STATE_CONTAINER = 3,
    MAP_STATE_LIST = 4,
    MAP_STATE_MATCH = 6,
};

/* ---- request record flags ------------------------------------------------- */
#define REQ_REMOVE_PASS 0x40u
/* The passes are separate bits that share request_flags with the error bit, so test them with &: a
   remove pass with an XPath error reads 0x140 and equals neither constant. */
#define REQ_MERGE_PASS 0x80u
#define REQ_XPATH_ERROR 0x100u

#define FILTER_SELECT_ALL 0x1u
#define FILTER_SELECTION_LEAF 0x2u
#define FILTER_CONTENT_MATCH_LEAF 0x4u
/* Bit 16 lies outside the low half of the word, so a copy of filter_flags kept in 16 bits would
   lose it. */
#define FILTER_CONTENT_MATCH_ANY 0x10000u

enum {
    LIST_DELETE_NONE = 0,
    LIST_DELETE_WALK = 1,
    LIST_DELETE_ENTRY = 2,
};

enum {
    HIERARCHY_CONTAINER = 1,
    HIERARCHY_LIST = 2,
};

/* ---- records ---------------------------------------------------------------- */

struct tesk_tree;

/* One node of a data tree; the same record in request and reply trees. */
typedef struct tesk_node {
    const char *tag;
    const char *value;
    const char *ns;
    /* One of the EDIT_ values; a zeroed node therefore asks for a merge. */
    uint32_t edit_op;
    /* With 8-byte pointers, edit_op sits at offset 24 and this field at 28, so children still
       starts at 32 with no gap. */
    uint32_t fw_id;             /* framework private, in what would be padding */
    /* Nothing terminates the array: child i is children[i] for i below child_count. */
    struct tesk_node *children; /* one contiguous array */
    uint32_t child_count;
    uint32_t map_state;
    uint32_t map_flags;
    uint32_t key_mark;
    uint32_t node_kind;
    const char *value_ns;
    uint32_t node_flags;
    uint32_t mark_flags;
    struct tesk_tree *owner; /* framework private */
} tesk_node_t;

/* The operation block the request record points to. */
typedef struct tesk_operation {
    uint32_t op_code;
    uint32_t reserved[3];
    uint32_t config_leaf_mode;
    /* Shares one 32-bit word with the 3 spare bits below, so the largest value it holds is
       0x1fffffff; higher bits are lost on assignment. */
    uint32_t config_leaf_options : 29;
    uint32_t config_leaf_spare : 3;
} tesk_operation_t;

#define TESK_COMPONENT_NAME_LEN 200

/* The framework's per-request record. */
typedef struct tesk_request {
    tesk_operation_t *operation;
    char *error_tag;
    uint32_t request_flags;
    /* Eight bits wide, so its range is 0 to 255. */
    uint8_t output_list_count;
    void *list_instance_store;
    /* Stored inside the record, so copying a request copies the name, whereas operation and
       error_tag stay shared with the original. The longest terminated name is 199 characters. */
    char component_name[TESK_COMPONENT_NAME_LEN];
    uint32_t list_delete_mode;
    uint32_t walk_all;
    uint32_t filter_flags;
} tesk_request_t;

typedef struct tesk_debug_ctx {
    uint32_t level_mask; /* bit n allows level n */
} tesk_debug_ctx_t;

struct tesk_fw_state;

/* Context of one mapping call. */
typedef struct tesk_map_ctx {
    tesk_request_t *request;
    /* Held by value; pass its address to tesk_debug_should_log, which takes this type and not the
       mapping context. */
    tesk_debug_ctx_t _debug_ctx;
    void *error_log_filter;
    void *trace_log_filter;
    void *trace_buffer;
    uint32_t trace_buffer_on;
    uint32_t list_node_op;
    /* Allocated by tesk_ctx_init and freed by tesk_ctx_release. A plain copy of the context points
       to the same state, so only one of the two may be released. */
    struct tesk_fw_state *fw; /* framework private */
} tesk_map_ctx_t;

struct tesk_itree_entry;
/* Differs from tesk_map_entry_fn by the trailing flags, so an entry function cannot be pushed as a
   callback without a wrapper. */
typedef uint32_t (*tesk_itree_cb_t)(tesk_map_ctx_t *ctx, tesk_node_t *instance,
                                    tesk_node_t *out, uint32_t flags);

/* Record on the context's itree stack. */
typedef struct tesk_itree_entry {
    tesk_node_t *instances;
    uint32_t instance_count;
    tesk_itree_cb_t callback;
} tesk_itree_entry_t;

/* SIBLING_ENTRY declares functions of exactly this signature, which lets them be stored in a
   registration record; change both together. */
typedef uint32_t (*tesk_map_entry_fn)(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                      tesk_node_t *out);
typedef int (*tesk_map_capability_fn)(const char *ns);

#define TESK_REG_TEXT_LEN 81

/* Registration record of one mapping tree. */
typedef struct tesk_map_reg {
    /* The five texts take 5 * 81 = 405 bytes, each holding at most 80 characters and a terminator.
       With 8-byte pointers, 3 bytes of padding follow and ox_entry starts at 408. */
    char display_name[TESK_REG_TEXT_LEN];
    char native_ns[TESK_REG_TEXT_LEN];
    char oc_ns[TESK_REG_TEXT_LEN];
    char native_root[TESK_REG_TEXT_LEN];
    char oc_root[TESK_REG_TEXT_LEN];
    tesk_map_entry_fn ox_entry;
    uint64_t reserved_1;
    uint64_t reserved_2;
    tesk_map_entry_fn xo_entry;
    uint32_t reg_flags;
    uint32_t is_primary;
    uint64_t reserved_3;
    tesk_map_capability_fn capability_cb;
} tesk_map_reg_t;

/* ---- mapping services --------------------------------------------------------- */

uint32_t tesk_map_datatree_add_path_flagged(tesk_map_ctx_t *ctx, tesk_node_t *tree,
                                            const char *path, const char *ns,
                                            const char *value, tesk_node_t *source_node,
                                            tesk_node_t **created_node,
                                            uint32_t new_list_instance,
                                            uint32_t is_augment);

/* Resolves against the entry last made current by tesk_map_update_current_list_node, with its
   children as they were at that call, so update again after moving to another entry or changing
   it. */
uint32_t tesk_map_get_node_info(tesk_map_ctx_t *ctx, const char *path, const char *leaf,
                                const char **value);
uint32_t tesk_map_get_node_info_mpls_static(tesk_map_ctx_t *ctx, const char *path,
                                            const char *container, const char *leaf,
                                            const char **value);
uint32_t tesk_map_get_node_info_inv_thresh_static(tesk_map_ctx_t *ctx, const char *path,
                                                  const char *level,
                                                  const char *container,
                                                  const char *leaf, const char **value);

int tesk_map_do_these_match(const char *a, const char *b);

/* Pair each add with tesk_map_remove_from_node_hierarchy on every way out, error returns included;
   otherwise the hierarchy keeps its extra depth after the entry returns. */
uint32_t tesk_map_add_to_node_hierarchy(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                        uint32_t kind);
uint32_t tesk_map_remove_from_node_hierarchy(tesk_map_ctx_t *ctx, tesk_node_t *node);

uint32_t tesk_map_update_current_list_node(tesk_map_ctx_t *ctx, const char *list_path);
uint32_t tesk_map_search_or_add_list(tesk_map_ctx_t *ctx, tesk_node_t *out,
                                     void **list_instance_store, const char *list_path,
                                     const char *key_value, const char *key_tag,
                                     const char *ns);
uint32_t tesk_add_to_output_list_ctx(tesk_map_ctx_t *ctx, tesk_node_t *entry,
                                     tesk_node_t *out);
uint32_t tesk_remove_from_output_list_ctx(tesk_map_ctx_t *ctx, tesk_node_t *entry,
                                          tesk_node_t *out);

/* Pop takes no record to name, so nested walks must pop in the reverse order of their pushes, and
   a failing walk must still pop what it pushed. */
uint32_t tesk_map_util_itree_stack_push(tesk_map_ctx_t *ctx, tesk_node_t *instances,
                                        uint32_t count, tesk_itree_cb_t callback);
uint32_t tesk_map_util_itree_stack_pop(tesk_map_ctx_t *ctx);
uint32_t tesk_map_util_itree_stack_peak(tesk_map_ctx_t *ctx, tesk_itree_entry_t **entry);
/* Returns the count itself, not a result code like the calls above, so a non-zero answer is no
   failure. */
uint32_t tesk_map_util_itree_stack_size(tesk_map_ctx_t *ctx);

int tesk_map_is_request_add(tesk_map_ctx_t *ctx, const tesk_node_t *node);
int tesk_map_is_request_delete(const tesk_node_t *node);

/* In OpenConfig a list key is a leafref to the leaf of the same name in a container of the entry:
   key name refers to config/name, and the two must agree. */
uint32_t tesk_map_check_oc_leafref(tesk_map_ctx_t *ctx, const char *list_path,
                                   const char *container, const char *key_tag,
                                   tesk_node_t *list_node);

void tesk_oc_error_path(tesk_map_ctx_t *ctx);

/* ---- strings ------------------------------------------------------------------ */

char *tesk_strdup(const char *text, const char *owner);
/* Bounded, always terminated copies; non-zero when the source was cut or absent. */
int tesk_strncpy_s(const char *caller, char *dst, size_t dst_size, const char *src,
                   size_t count);
/* dst_size includes the terminator: 81 leaves room for 80 characters. A cut copy is still a valid
   string, so only the return value tells that text was lost. */
int tesk_strcpy_s(const char *caller, char *dst, size_t dst_size, const char *src);

/* ---- logging -------------------------------------------------------------------- */

#define TESK_LOG_LEVEL_ERROR 0
/* Levels are bit numbers, not masks: this one is allowed by 0x8 in level_mask, and 0x9 allows
   errors as well. */
#define TESK_LOG_LEVEL_TRACE 3
#define TESK_TRACE_LINE_LEN 250
/* Bits 24, 32 and 40 are set, so the value needs the 64-bit flags parameter of _lstrace; 32 bits
   would keep just 0x01000000. */
#define TESK_TRACE_FLAGS 0x10101000000ULL

int tesk_debug_should_log(const tesk_debug_ctx_t *dbg, int level);
uint32_t ret_nc_tesk_trace_index_incr(void);
/* The format attribute counts parameters from 1: fmt is the 8th and its arguments start at the
   9th. Adding a parameter before fmt means raising both numbers. */
void _qor_dt_log_filter_adv(void *filter, int a, int b, int c, int d, uint64_t e,
                            int *cache, const char *fmt, ...)
    __attribute__((format(printf, 8, 9)));
/* Takes a finished line and no format arguments, so the text has to be formatted before the call. */
void _lstrace(void *trace_buffer, uint64_t flags, const char *line);

/* A missing context is a broken contract. */
#define TESK_ASSERT(cond)                                                           \
    do {                                                                            \
        if (!(cond)) {                                                              \
            fprintf(stderr, "%s: %d %s -- assertion failed\n", __FILE__, __LINE__,  \
                    #cond);                                                         \
            abort();                                                                \
        }                                                                           \
    } while (0)

#ifdef __cplusplus
}
#endif

#endif
