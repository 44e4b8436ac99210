// Optical interface-map initialisation: records its calls.
#include "ocoptical/ifmap.h"

namespace {

// Counts initialisation calls, keeps the arguments of the latest one and returns a result set
// beforehand, 0 by default.
int g_result = 0;
unsigned g_calls = 0;
int g_last_a = 0, g_last_b = 0;

} // namespace

extern "C" {

int ocoptical_ifmap_c_init(int a, int b)
{
    g_calls++;
    g_last_a = a;
    g_last_b = b;
    return g_result;
}

void ocoptical_ifmap_stub_set_result(int rc)
{
    g_result = rc;
}

unsigned ocoptical_ifmap_stub_calls(void)
{
    return g_calls;
}

int ocoptical_ifmap_stub_last_args(int *a, int *b)
{
    // Before the first call there are no arguments to report, so the outputs stay untouched.
    if (!g_calls)
        return 0;
    if (a)
        *a = g_last_a;
    if (b)
        *b = g_last_b;
    return 1;
}

void ocoptical_ifmap_stub_reset(void)
{
    g_result = 0;
    g_calls = 0;
    g_last_a = g_last_b = 0;
}

} // extern "C"
