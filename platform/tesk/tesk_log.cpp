// Log gate, filtered debug log and trace buffer: every line goes to the sink.
#include <cstdarg>
#include <cstdio>

#include "tesk_internal.h"

namespace {

// Longest filtered log line handed on; longer lines are cut.
constexpr size_t kLogLineLen = 2048;

tesk_log_sink_fn g_sink = nullptr;
void *g_sink_arg = nullptr;
uint32_t g_trace_index = 0;

void emit(int channel, const char *line)
{
    if (g_sink)
        g_sink(g_sink_arg, channel, line);
}

} // namespace

extern "C" {

// Out of line: the gate is asked at every log call site, mostly with the
// journal off.
__attribute__((noinline, cold)) static void journal_should_log(int level, int allowed)
{
    tesk::Call("tesk_debug_should_log").num("level", (uint64_t)level).end((uint32_t)allowed);
}

int tesk_debug_should_log(const tesk_debug_ctx_t *dbg, int level)
{
    int allowed = (unsigned)level < 32 && dbg && ((dbg->level_mask >> level) & 1u);
    if (tesk::g_journal_all)
        journal_should_log(level, allowed);
    return allowed;
}

uint32_t ret_nc_tesk_trace_index_incr(void)
{
    ++g_trace_index;
    if (tesk::g_journal_all)
        tesk::Call(__func__).end(g_trace_index);
    return g_trace_index;
}

void tesk_trace_index_reset(void)
{
    g_trace_index = 0;
}

void _qor_dt_log_filter_adv(void *filter, int a, int b, int c, int d, uint64_t e,
                            int *cache, const char *fmt, ...)
{
    (void)filter, (void)a, (void)b, (void)c, (void)d, (void)e;
    if (cache && *cache < 0)
        *cache = 1;
    if (!fmt)
        return;
    char line[kLogLineLen];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (tesk::g_journal_all)
        tesk::Call(__func__).text("line", line).end(0);
    emit(TESK_LOG_FILTER, line);
}

void _lstrace(void *trace_buffer, uint64_t flags, const char *line)
{
    (void)trace_buffer;
    if (tesk::g_journal_all)
        tesk::Call(__func__).num("flags", flags).text("line", line).end(0);
    if (line)
        emit(TESK_LOG_TRACE_BUFFER, line);
}

void tesk_log_set_sink(tesk_log_sink_fn fn, void *arg)
{
    g_sink = fn;
    g_sink_arg = arg;
}

} // extern "C"
