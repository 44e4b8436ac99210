// Sets up one call of a mapping entry the way the framework does, for the
// host program and the tests alike.
#pragma once

#include <cstdint>

#include "tesk/tesk_stub.h"

namespace ocpmap {

struct CallSettings {
    uint32_t op_code = OP_READ_OPER;
    uint32_t config_leaf_mode = 0;
    uint32_t config_leaf_options = 0; // 29 bits
    int router_type = 0;
    bool trace = false; // both log levels and the trace buffer on
};

// Fills the operation block and the request record, sets up ctx for them
// (release it with tesk_ctx_release) and sets the router type the platform
// reports. The trace index starts again at 0.
void begin_call(const CallSettings &settings, tesk_operation_t *op, tesk_request_t *req,
                tesk_map_ctx_t *ctx);

} // namespace ocpmap
