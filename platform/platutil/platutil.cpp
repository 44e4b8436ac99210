// Small platform services: router type, integer formatting, result texts.
#include <cstdio>

#include "bag/bag.h"
#include "mirox/mirox.h"
#include "platform/platform.h"
#include "tesk/tesk_stub.h"

namespace {

// Holds three independent services: a settable router type whose reads are counted, integer
// formatting in bases 2 to 36, and a table that turns result codes into texts. Only the router
// type and its read counter are state shared between calls.
int g_router_type = 0;
unsigned g_router_type_reads = 0;

struct CodeText {
    uint32_t rc;
    const char *text;
};

// Searched from the top, so the first entry with a matching code wins.
constexpr CodeText kTexts[] = {
    {0, "Success"},
    {0xaaf2a000u, "Invalid arguments"},
    {0xaaf29e00u, "Failed to get subtrees"},
    {0xaaf2ec00u, "Unsupported tag"},
    {0xaaf2ee00u, "List key error"},
    {0xaaf2f000u, "List key cannot be deleted"},
    {0xaaf2f400u, "Skip"},
    {0xaaf2f600u, "Augment refused"},
    {TESK_RC_NOT_FOUND, "Not found"},
    {TESK_RC_BAD_PATH, "Bad path"},
    {TESK_RC_LEAFREF, "Leafref check failed"},
    {TESK_RC_NO_LIST, "No current list node"},
    {TESK_RC_STACK, "Stack error"},
    {TESK_RC_BAD_ARGS, "Missing argument"},
    {MIROX_RC_BAD_ARGS, "Missing argument"},
    {MIROX_RC_BAD_HANDLE, "Not a live bind"},
    {MIROX_RC_NOT_FOUND, "No item at that path"},
    {MIROX_RC_REFUSED, "Bind refused"},
    {MIROX_RC_NO_MEMORY, "Out of memory"},
    {BAG_RC_BAD_ARGS, "Missing argument"},
    {BAG_RC_BAD_FORMAT, "Malformed record format"},
    {BAG_RC_BAD_DATA, "Malformed or cut record"},
    {BAG_RC_WRONG_RECORD, "Record of another format"},
    {BAG_RC_NO_SESSION, "No registration session open"},
    {BAG_RC_SESSION_OPEN, "Registration session already open"},
    {BAG_RC_DUPLICATE, "Another format of that name is registered"},
    {BAG_RC_NOT_DECODED, "Record holds nothing decoded"},
    {BAG_RC_NO_MEMORY, "Out of memory"},
};

} // namespace

extern "C" {

int platform_get_router_type(void)
{
    g_router_type_reads++;
    return g_router_type;
}

void platform_stub_set_router_type(int type)
{
    g_router_type = type;
}

unsigned platform_stub_router_type_reads(void)
{
    return g_router_type_reads;
}

void platform_stub_reset_router_type_reads(void)
{
    // Leaves the router type itself as set.
    g_router_type_reads = 0;
}

// Negative values carry a sign in base 10; other bases show the two's
// complement bits, as the traditional itoa does. buf must hold 34 bytes.
char *itoa(int value, char *buf, int base)
{
    if (!buf)
        return nullptr;
    if (base < 2 || base > 36) {
        buf[0] = '\0';
        return buf;
    }
    bool negative = base == 10 && value < 0;
    // Negating as unsigned avoids signed overflow: INT_MIN becomes 2147483648.
    unsigned u = negative ? 0u - (unsigned)value : (unsigned)value;
    // Base 2 needs the most room, 32 digits for a 32-bit int.
    char digits[33];
    int n = 0;
    // The test comes last so that 0 still yields one digit.
    do {
        digits[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[u % (unsigned)base];
        u /= (unsigned)base;
    } while (u);
    char *p = buf;
    if (negative)
        *p++ = '-';
    // Digits were produced lowest first, so they are copied backwards: -42 stores '2', '4' and
    // comes out as "-42".
    while (n)
        *p++ = digits[--n];
    *p = '\0';
    return buf;
}

const char *zorb_strerror(uint32_t rc)
{
    for (const CodeText &t : kTexts)
        if (t.rc == rc)
            return t.text;
    // One buffer per thread: the text of an unknown code is overwritten by the next unknown code
    // on the same thread, while table texts stay valid. The longest result takes 25 bytes with its
    // terminator.
    static thread_local char unknown[32];
    snprintf(unknown, sizeof unknown, "Unknown error 0x%08x", rc);
    return unknown;
}

} // extern "C"
