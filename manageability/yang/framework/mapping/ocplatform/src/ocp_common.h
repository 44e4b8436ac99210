/* Result codes, namespaces, log macros and small helpers shared by the plug-in. */
#ifndef OCP_COMMON_H
#define OCP_COMMON_H

#include <stdint.h>
#include <string.h>

#include "tesk/tesk_map.h"

/* ---- result codes ----------------------------------------------------------- */
#define RC_OK 0u
#define RC_INVALID_ARGS 0xaaf2a000u
#define RC_SUBTREE_ERROR 0xaaf29e00u
#define RC_UNSUPPORTED_TAG 0xaaf2ec00u
#define RC_LIST_KEY_ERROR 0xaaf2ee00u
#define RC_KEY_DELETE 0xaaf2f000u
#define RC_SKIP 0xaaf2f400u
#define RC_AUGMENT_REFUSED 0xaaf2f600u
#define RC_UNMAPPED_LEAF 0x36u
#define RC_NAME_MISMATCH 0x10u

/* ---- namespaces ----------------------------------------------------------------- */
#define OCP_OC_NS "http://openconfig.net/yang/"
#define OCP_NATIVE_NS "http://varnok.example/ns/yang/"

#define NS_OC_PLATFORM OCP_OC_NS "platform"
#define NS_OC_PLATFORM_LINECARD OCP_OC_NS "platform/linecard"
#define NS_OC_PLATFORM_PSU OCP_OC_NS "platform/psu"
#define NS_OC_PLATFORM_FAN OCP_OC_NS "platform/fan"
#define NS_OC_PLATFORM_EXT OCP_OC_NS "platform/extension"
#define NS_OC_PLATFORM_TRANSCEIVER OCP_OC_NS "platform/transceiver"
#define NS_OC_PLATFORM_TYPES OCP_OC_NS "platform-types"
#define NS_OC_ALARM_TYPES OCP_OC_NS "alarms/types"
#define NS_OC_TERMINAL_DEVICE OCP_OC_NS "terminal-device"
#define NS_OC_TERMINAL_DEVICE_DEVIATIONS \
    OCP_NATIVE_NS "varnok-zq-openconfig-terminal-device-deviations"

#define NS_INVMGR_OPER OCP_NATIVE_NS "Varnok-ZEM-ZQ-invmgr-oper"
#define NS_INVMGR_CFG OCP_NATIVE_NS "Varnok-ZEM-ZQ-invmgr-cfg"
#define NS_TERMINAL_DEVICE_CFG OCP_NATIVE_NS "Varnok-ZEM-ZQ-terminal-device-cfg"
#define NS_TERMINAL_DEVICE_OPER OCP_NATIVE_NS "Varnok-ZEM-ZQ-terminal-device-oper"
#define NS_PMENGINE_OPER OCP_NATIVE_NS "Varnok-ZEM-ZQ-pmengine-oper"
#define NS_MEDIA_ETH_OPER OCP_NATIVE_NS "Varnok-ZEM-ZQ-drivers-media-eth-oper"
#define NS_OTU_OPER OCP_NATIVE_NS "Varnok-ZEM-ZQ-controller-otu-oper"
#define NS_ODU_OPER OCP_NATIVE_NS "Varnok-ZEM-ZQ-controller-odu-oper"
#define NS_IFMGR_CFG OCP_NATIVE_NS "Varnok-ZEM-ZQ-ifmgr-cfg"
#define NS_OPTICS_OPER OCP_NATIVE_NS "Varnok-ZEM-ZQ-controller-optics-oper"

/* ---- linkage ----------------------------------------------------------------------- */
#ifdef __cplusplus
#define OCP_EXTERN_C extern "C"
#else
#define OCP_EXTERN_C
#endif

#define OCP_EXPORT __attribute__((visibility("default")))
#define OCP_API OCP_EXTERN_C OCP_EXPORT

/* Defines `name` as a weak exported name of the function `target`, so that a
 * hand-written function of that name replaces it at link time. */
#define OCP_WEAK_ALIAS(target, name) \
    OCP_API __typeof__(target) name __attribute__((weak, alias(OCP_XSTR(target))));

/* Token helpers for names built from parts (the arguments are expanded first). */
#define OCP_STR_(x) #x
#define OCP_XSTR(x) OCP_STR_(x)
#define OCP_CAT_(a, b) a##b
#define OCP_CAT(a, b) OCP_CAT_(a, b)
#define OCP_CAT3(a, b, c) OCP_CAT(OCP_CAT(a, b), c)
#define OCP_CAT4(a, b, c, d) OCP_CAT(OCP_CAT3(a, b, c), d)
#define OCP_CAT5(a, b, c, d, e) OCP_CAT(OCP_CAT4(a, b, c, d), e)

/* A generated body of `name`, defined under the name with two leading
 * underscores (OCP_GEN), with `name` as its weak alias: BODY(generated name,
 * the rest of the arguments). */
#define OCP_GEN(name) OCP_CAT(__, name)
#define OCP_GENERATED(BODY, name, ...) \
    BODY(OCP_GEN(name), ##__VA_ARGS__) OCP_WEAK_ALIAS(OCP_GEN(name), name)

/* ---- logging ------------------------------------------------------------------------
 * A line is logged under the name of a function and with a filter cache. The
 * trace-buffer copy is made whenever the buffer is on, whatever the gate says. */
#define OCP_LOG_AS_(ctx, func, cache, level, filter, pfx, fmt, ...)                     \
    do {                                                                                \
        tesk_map_ctx_t *ocp_ctx_ = (ctx);                                               \
        if (tesk_debug_should_log(&ocp_ctx_->_debug_ctx, (level)))                      \
            _qor_dt_log_filter_adv(ocp_ctx_->filter, 0, 0, 0, 0, 0ULL, (cache),        \
                                   pfx ": TESK: ctx=%p," fmt, (void *)ocp_ctx_,         \
                                   ##__VA_ARGS__);                                      \
        if (ocp_ctx_->trace_buffer_on) {                                                \
            char ocp_line_[TESK_TRACE_LINE_LEN];                                        \
            snprintf(ocp_line_, sizeof ocp_line_, "#%u: " pfx ": %s:%d ctx=%p," fmt,    \
                     ret_nc_tesk_trace_index_incr(), (func), __LINE__,                  \
                     (void *)ocp_ctx_, ##__VA_ARGS__);                                  \
            _lstrace(ocp_ctx_->trace_buffer, TESK_TRACE_FLAGS, ocp_line_);              \
        }                                                                               \
    } while (0)

/* The same with a filter cache of the call site's own. */
#define OCP_LOG_FOR_(ctx, func, level, filter, pfx, fmt, ...)                           \
    do {                                                                                \
        static int ocp_site_cache_ = -1;                                                \
        OCP_LOG_AS_(ctx, func, &ocp_site_cache_, level, filter, pfx, fmt, ##__VA_ARGS__); \
    } while (0)

/* For shared code that logs on behalf of the function named func: with the
 * filter cache given (_AS), or with one of the call site's own (_FOR). */
#define OCP_TRC_AS(ctx, func, cache, fmt, ...)                                         \
    OCP_LOG_AS_(ctx, func, cache, TESK_LOG_LEVEL_TRACE, trace_log_filter, "TRC", fmt,   \
                ##__VA_ARGS__)
#define OCP_ERR_AS(ctx, func, cache, fmt, ...)                                         \
    OCP_LOG_AS_(ctx, func, cache, TESK_LOG_LEVEL_ERROR, error_log_filter, "ERR", fmt,   \
                ##__VA_ARGS__)
#define OCP_TRC_FOR(ctx, func, fmt, ...)                                               \
    OCP_LOG_FOR_(ctx, func, TESK_LOG_LEVEL_TRACE, trace_log_filter, "TRC", fmt,         \
                 ##__VA_ARGS__)
#define OCP_ERR_FOR(ctx, func, fmt, ...)                                               \
    OCP_LOG_FOR_(ctx, func, TESK_LOG_LEVEL_ERROR, error_log_filter, "ERR", fmt,         \
                 ##__VA_ARGS__)

/* Logs under the calling function's own name. */
#define OCP_TRC(ctx, fmt, ...) OCP_TRC_FOR(ctx, __func__, fmt, ##__VA_ARGS__)
#define OCP_ERR(ctx, fmt, ...) OCP_ERR_FOR(ctx, __func__, fmt, ##__VA_ARGS__)

#define OCP_START(ctx) OCP_TRC(ctx, "Start")
#define OCP_END(ctx) OCP_TRC(ctx, "End")

/* A text that may be absent, made safe for a %s format. */
#define OCP_STR(s) ((s) ? (s) : "(null)")

#define OCP_MSG_INVALID_ARGS "Invalid arguments passed!"

/* The common invalid-argument exit: logged, reported, no "End". */
#define OCP_CHECK_ARGS(ctx, node, out)              \
    do {                                            \
        if (!(node) || !(out)) {                    \
            OCP_ERR(ctx, OCP_MSG_INVALID_ARGS);     \
            tesk_oc_error_path(ctx);                \
            return RC_INVALID_ARGS;                 \
        }                                           \
    } while (0)

static inline uint32_t ocp_op_code(const tesk_map_ctx_t *ctx)
{
    return ctx->request->operation->op_code;
}

static inline int ocp_is_read(const tesk_map_ctx_t *ctx)
{
    uint32_t op = ocp_op_code(ctx);
    return op == OP_READ_CONFIG || op == OP_READ_OPER;
}

static inline int ocp_is_keyed_edit(const tesk_map_ctx_t *ctx)
{
    uint32_t op = ocp_op_code(ctx);
    return op == OP_KEYED_EDIT_1 || op == OP_KEYED_EDIT_8 || op == OP_KEYED_EDIT_15;
}

/* Configuration leaves are held back exactly when the mode is 2 and an option
 * is set; the mode is not read otherwise. */
static inline int ocp_config_leaves_held_back(const tesk_map_ctx_t *ctx)
{
    const tesk_operation_t *op = ctx->request->operation;
    return op->config_leaf_options != 0 && op->config_leaf_mode == 2;
}

#endif
