/*
 * Control side of the stand-in framework: what the host program and the tests
 * use to build input trees, set up a mapping context, read back what the
 * plug-in built, and journal or fail the framework's calls. The plug-in never
 * includes this header.
 */
#ifndef TESK_STUB_H
#define TESK_STUB_H

#include "tesk/tesk_map.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Framework-specific failure codes of the stand-in (never the plug-in's). */
#define TESK_RC_NOT_FOUND 0xaaf2e100u
#define TESK_RC_BAD_PATH 0xaaf2e200u
#define TESK_RC_LEAFREF 0xaaf2e300u
#define TESK_RC_NO_LIST 0xaaf2e400u
#define TESK_RC_STACK 0xaaf2e500u
#define TESK_RC_BAD_ARGS 0xaaf2e600u /* a required argument is missing */

/* ---- trees -------------------------------------------------------------------
 * A tree owns its nodes and strings. Its root is a synthetic node without tag
 * whose children are the top-level nodes. A request tree (one the plug-in
 * fills with a native request) takes an empty text as a selection; a reply tree
 * keeps it as an empty value.
 *
 * Path adds resolve an absolute path one tag at a time from the root; a list
 * on the path (a built-in list path, or one ever started with
 * new_list_instance) uses its current entry, and a tag that is not a list is
 * one node per parent. A path without a leading '/' is added below the node
 * passed as the tree, which may be a finalized input node. Nodes handed back
 * by adds keep their addresses while the tree is built; read a built tree
 * after tesk_tree_finalize.
 *
 * The framework knows where each augment the plug-in adds into hangs from
 * openconfig-platform (the augment statements of the published models):
 * linecard from /components/component, psu from power-supply/config and
 * power-supply/state, fan from fan/state, extension from state, all below
 * /components/component. A node that an add with is_augment 1 creates in a
 * tree being built takes the add's namespace only below that anchor; the
 * nodes on the way to it, the anchor too, take openconfig-platform's
 * (power-supply/state is openconfig-platform's, its capacity the psu
 * module's). Nodes already there keep theirs, and so does every node of an
 * add into a namespace not listed. */
typedef enum { TESK_TREE_REQUEST = 1, TESK_TREE_REPLY = 2, TESK_TREE_INPUT = 3 } tesk_tree_kind_t;

typedef struct tesk_tree tesk_tree_t;

tesk_tree_t *tesk_tree_new(tesk_tree_kind_t kind);
void tesk_tree_free(tesk_tree_t *tree);
tesk_node_t *tesk_tree_root(tesk_tree_t *tree);
tesk_tree_kind_t tesk_tree_kind(const tesk_tree_t *tree);

/* Input building: appends a child (value NULL: none; parent NULL: the root).
 * Pointers returned stay valid until tesk_tree_finalize, which copies every
 * node into one layout where each child array is contiguous, in insertion
 * order, with NODE_CHILDREN_VALID, NODE_IS_LEAF and NODE_HAS_VALUE set from
 * the children and value, and returns the root; after it, walk the tree from
 * the root. Finalizing again lays the tree out anew from what was built
 * (pointers into the previous layout, and nodes added to it, are gone). */
tesk_node_t *tesk_tree_add_child(tesk_tree_t *tree, tesk_node_t *parent, const char *tag,
                                 const char *ns, const char *value);
/* The same by node number (the root being 0, as tesk_tree_built_node numbers
 * them), handing out no record: returns the new node's number, or
 * TESK_TREE_NO_NODE when tesk_tree_add_child would return NULL or parent is
 * no node of the tree. */
uint32_t tesk_tree_add_built(tesk_tree_t *tree, uint32_t parent, const char *tag,
                             const char *ns, const char *value);
/* The same with the tag and namespace given by their numbers in the tree
 * (tesk_tree_text_number: the same for the same text; ns TESK_TREE_NO_NODE
 * for none) and a value (NULL: none) of value_len bytes and a terminating
 * zero, as a loader that meets the same few names again and again adds
 * nodes. */
uint32_t tesk_tree_text_number(tesk_tree_t *tree, const char *text);
uint32_t tesk_tree_add_built_numbered(tesk_tree_t *tree, uint32_t parent, uint32_t tag,
                                      uint32_t ns, const char *value, size_t value_len);
tesk_node_t *tesk_tree_finalize(tesk_tree_t *tree);
/* Finalizes the tree for good, as tesk_tree_finalize does, and frees what only
 * building needs (about a third of an input tree). Afterwards the tree takes adds
 * only below its finalized nodes, by relative paths: tesk_tree_add_child,
 * absolute path adds and tesk_map_search_or_add_list are refused, and
 * finalizing again returns the root as it is. */
tesk_node_t *tesk_tree_seal(tesk_tree_t *tree);

/* Reading a tree as it is being built, without laying it out: its nodes by
 * number, the root being 0, each child after its parent. For node number
 * `node`, *record (when not NULL) gets its record as finalizing would lay it
 * out, but without children (children NULL, child_count 0), *first_child and
 * *next_sibling the numbers of its first child and next sibling in insertion
 * order, TESK_TREE_NO_NODE for none. False, and nothing set, for a sealed
 * tree or a number out of range. */
#define TESK_TREE_NO_NODE 0xffffffffu
int tesk_tree_built_node(const tesk_tree_t *tree, uint32_t node, tesk_node_t *record,
                         uint32_t *first_child, uint32_t *next_sibling);

/* A lean read of the same for a writer of the tree: of node `first` and the
 * siblings after it in insertion order (at most count of them), in views[0],
 * views[1], ..., each node's texts, edit operation and flags as finalizing
 * would lay them out, and its first child and next sibling as above, with no
 * record made or copied. Returns how many were read: 0 where
 * tesk_tree_built_node is false. */
typedef struct tesk_built_view {
    const char *tag;
    const char *value;
    const char *ns;
    const char *value_ns;
    uint32_t edit_op;
    uint32_t node_flags;
    uint32_t mark_flags;
    uint32_t first_child;
    uint32_t next_sibling;
} tesk_built_view_t;
size_t tesk_tree_built_views(const tesk_tree_t *tree, uint32_t first, tesk_built_view_t *views,
                             size_t count);

/* What a writer of a tree as built looks at first, without reading every
 * node: the distinct tags its nodes were made with (into tags, at most max
 * of them; returns how many there are), and the records handed out so far,
 * the root's first, from the first-th on (into records, at most count of
 * them; returns how many were read). A node without a record has the tag it
 * was made with, no value namespace and no edit operation but a merge. Both
 * 0 where tesk_tree_built_node is false. */
size_t tesk_tree_built_tags(const tesk_tree_t *tree, const char **tags, size_t max);
size_t tesk_tree_built_records(const tesk_tree_t *tree, size_t first,
                               const tesk_node_t **records, size_t count);

/* Number of nodes in the tree (root excluded). */
size_t tesk_tree_node_count(const tesk_tree_t *tree);
/* Bytes of memory the tree holds: its records, texts, indexes and layouts. A
 * tree only grows until it is freed, so this is also its peak. */
size_t tesk_tree_bytes(const tesk_tree_t *tree);

/* ---- mapping context ----------------------------------------------------------- */

/* Sets up ctx for one request: zeroes it, sets request and the log handles,
 * and allocates the framework state (node hierarchy, current list entries,
 * output list, itree stack, error paths) that tesk_ctx_release frees
 * (tesk_strdup copies are not: see below). The lookups resolve against the
 * entry made current by tesk_map_update_current_list_node, with its children
 * as they were then. */
void tesk_ctx_init(tesk_map_ctx_t *ctx, tesk_request_t *request);
void tesk_ctx_release(tesk_map_ctx_t *ctx);

/* What a test checks after an entry returns. */
size_t tesk_ctx_hierarchy_depth(const tesk_map_ctx_t *ctx);
size_t tesk_ctx_hierarchy_faults(const tesk_map_ctx_t *ctx);
size_t tesk_ctx_output_list_size(const tesk_map_ctx_t *ctx);
size_t tesk_ctx_itree_size(const tesk_map_ctx_t *ctx);
size_t tesk_ctx_error_path_count(const tesk_map_ctx_t *ctx);
const char *tesk_ctx_error_path(const tesk_map_ctx_t *ctx); /* last, or NULL */

/* ---- framework-owned strings ----------------------------------------------------
 * tesk_strdup copies belong to the framework's records; the stand-in keeps
 * them, with their owner labels, until tesk_strdup_free_all. */
const char *tesk_strdup_owner(const char *text); /* NULL: no live copy */
size_t tesk_strdup_live(void);
void tesk_strdup_free_all(void);

/* ---- journal and fault injection ------------------------------------------------
 * While enabled, each framework call is journaled as one line
 * "function arg=value ... -> 0x%08x" (a NULL value of a path add shows as
 * "(sel)"). TESK_JOURNAL_CALLS leaves out the pure tests
 * (tesk_map_do_these_match, tesk_map_is_request_add, tesk_map_is_request_delete)
 * and the log calls, which would flood it; TESK_JOURNAL_ALL takes them too. */
enum { TESK_JOURNAL_OFF = 0, TESK_JOURNAL_CALLS = 1, TESK_JOURNAL_ALL = 2 };
void tesk_journal_enable(int on);
void tesk_journal_clear(void);
size_t tesk_journal_count(void);
const char *tesk_journal_line(size_t i);

/* Makes the nth (1-based; 0: every) call of func fail with rc, among the calls
 * whose path, list path, key, tag or leaf contains match (NULL: any); the
 * call then does nothing but return rc. Bounded copies match on the caller. */
void tesk_fault_add(const char *func, const char *match, unsigned nth, uint32_t rc);
void tesk_fault_clear(void);

/* ---- logging ------------------------------------------------------------------------
 * Every filtered log line and trace-buffer line is handed to the sink. */
enum { TESK_LOG_FILTER = 0, TESK_LOG_TRACE_BUFFER = 1 };
typedef void (*tesk_log_sink_fn)(void *arg, int channel, const char *line);
void tesk_log_set_sink(tesk_log_sink_fn fn, void *arg);
void tesk_trace_index_reset(void);

#ifdef __cplusplus
}
#endif

#endif
