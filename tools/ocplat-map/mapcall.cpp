/*
 * Clears the caller's three blocks before filling them, so nothing of an earlier call carries
 * over; the request keeps a pointer to the operation block, which must outlive its use.
 */
#include "mapcall.h"

#include "platform/platform.h"

namespace ocpmap {

void begin_call(const CallSettings &s, tesk_operation_t *op, tesk_request_t *req,
                tesk_map_ctx_t *ctx)
{
    *op = tesk_operation_t{};
    op->op_code = s.op_code;
    op->config_leaf_mode = s.config_leaf_mode;
    // Drops the top three bits: 0xffffffff becomes 0x1fffffff.
    op->config_leaf_options = s.config_leaf_options & 0x1fffffffu;
    *req = tesk_request_t{};
    req->operation = op;
    *ctx = tesk_map_ctx_t{};
    tesk_ctx_init(ctx, req);
    ctx->_debug_ctx.level_mask =
        s.trace ? (1u << TESK_LOG_LEVEL_ERROR) | (1u << TESK_LOG_LEVEL_TRACE) : 0u;
    ctx->trace_buffer_on = s.trace ? 1u : 0u;
    platform_stub_set_router_type(s.router_type);
    tesk_trace_index_reset();
}

} // namespace ocpmap
