// Framework-owned string copies and bounded copies.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "tesk_internal.h"

namespace {

// Live tesk_strdup copies and their owner labels.
std::unordered_map<const char *, std::string> &live_copies()
{
    static std::unordered_map<const char *, std::string> copies;
    return copies;
}

int bounded_copy(const char *func, const char *caller, char *dst, size_t dst_size,
                 const char *src, size_t count)
{
    tesk::Call call(func);
    call.text("caller", caller, true);
    uint32_t rc = 0;
    if (call.faulted(&rc))
        return (int)call.end(rc);
    if (!dst || dst_size == 0)
        return (int)call.end(EINVAL);
    if (!src) {
        dst[0] = '\0';
        return (int)call.end(EINVAL);
    }
    size_t want = count < dst_size ? count : dst_size; // never reads past either bound
    size_t len = strnlen(src, want);
    bool cut = len == dst_size; // the source goes on past what fits
    if (cut)
        len = dst_size - 1;
    memcpy(dst, src, len);
    dst[len] = '\0';
    if (cut)
        call.text("truncated", "yes").num("size", dst_size);
    return (int)call.end(cut ? ERANGE : 0);
}

} // namespace

extern "C" {

char *tesk_strdup(const char *text, const char *owner)
{
    if (!text)
        return nullptr;
    char *copy = strdup(text);
    if (copy)
        live_copies().emplace(copy, owner ? owner : "");
    tesk::Call("tesk_strdup").text("text", text).text("owner", owner).end(copy ? 0 : ENOMEM);
    return copy;
}

const char *tesk_strdup_owner(const char *text)
{
    auto it = live_copies().find(text);
    return it == live_copies().end() ? nullptr : it->second.c_str();
}

size_t tesk_strdup_live(void)
{
    return live_copies().size();
}

void tesk_strdup_free_all(void)
{
    for (auto &entry : live_copies())
        free(const_cast<char *>(entry.first));
    live_copies().clear();
}

int tesk_strncpy_s(const char *caller, char *dst, size_t dst_size, const char *src,
                   size_t count)
{
    return bounded_copy(__func__, caller, dst, dst_size, src, count);
}

int tesk_strcpy_s(const char *caller, char *dst, size_t dst_size, const char *src)
{
    return bounded_copy(__func__, caller, dst, dst_size, src, SIZE_MAX);
}

} // extern "C"
