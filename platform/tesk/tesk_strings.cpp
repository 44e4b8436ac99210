// Framework-owned string copies and bounded copies.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tesk_internal.h"
#include "tesk_pool.h"

namespace {

// Live tesk_strdup copies: the texts and their owner labels in one arena,
// known by address. The owners are few, so each label is kept once.
struct Copies {
    struct Slot {
        uint32_t hash = 0;
        uint32_t owner = 0; // in owners
        const char *copy = nullptr;
        bool empty() const { return copy == nullptr; }
    };
    tesk::Arena arena;
    tesk::Interner owners;
    tesk::Table<Slot> live;

    static uint32_t hash(const char *p) { return tesk::hash_mix(0, (uintptr_t)p); }

    Slot *find(const char *p)
    {
        return live.find(hash(p), [&](const Slot &s) { return s.copy == p; });
    }

    char *add(const char *text, const char *owner)
    {
        std::string_view t(text);
        char *copy = (char *)arena.alloc(t.size() + 1, 1);
        memcpy(copy, text, t.size() + 1);
        live.insert(Slot{hash(copy), owners.add(arena, owner ? owner : ""), copy});
        return copy;
    }

    void clear()
    {
        live.clear();
        owners.clear();
        arena.release();
    }
};

Copies &copies()
{
    static Copies c;
    return c;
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
    char *copy = copies().add(text, owner);
    tesk::Call("tesk_strdup").text("text", text).text("owner", owner).end(0);
    return copy;
}

const char *tesk_strdup_owner(const char *text)
{
    Copies::Slot *s = copies().find(text);
    return s ? copies().owners[s->owner].text : nullptr;
}

size_t tesk_strdup_live(void)
{
    return copies().live.size();
}

void tesk_strdup_free_all(void)
{
    copies().clear();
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
