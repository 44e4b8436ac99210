// Framework-owned string copies and bounded copies.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "tesk_internal.h"
#include "tesk_pool.h"

namespace {

// Live tesk_strdup copies: the texts and their owner labels in one arena,
// in the order they were made. The owners are few, so each label is kept
// once. Only a question about a copy's owner needs them by address: they are
// indexed then, not as they are made.
struct Copies {
    struct Copy {
        const char *copy;
        const char *owner;
    };
    struct Slot {
        uint32_t hash = 0;
        uint32_t copy = tesk::kNone; // in made
        bool empty() const { return copy == tesk::kNone; }
    };
    tesk::Arena arena;
    tesk::Interner owners;
    std::vector<Copy> made;
    tesk::Table<Slot> by_address; // the first `indexed` of made
    size_t indexed = 0;
    // The label of the owner text last passed, when that is a literal.
    const char *last_owner_at = nullptr;
    const char *last_owner = nullptr;

    static uint32_t hash(const char *p) { return tesk::hash_mix(0, (uintptr_t)p); }

    const char *owner_of(const char *p)
    {
        for (; indexed < made.size(); indexed++)
            by_address.insert(Slot{hash(made[indexed].copy), (uint32_t)indexed});
        Slot *s = by_address.find(hash(p), [&](const Slot &x) { return made[x.copy].copy == p; });
        return s ? made[s->copy].owner : nullptr;
    }

    const char *label(const char *owner)
    {
        if (owner && owner == last_owner_at)
            return last_owner;
        std::string_view o(owner ? owner : "");
        const char *l = owners[owners.add(arena, o)].text;
        if (owner && tesk::is_literal(owner, o.size())) {
            last_owner_at = owner;
            last_owner = l;
        }
        return l;
    }

    char *add(const char *text, const char *owner)
    {
        size_t n = strlen(text) + 1;
        char *copy = (char *)arena.alloc(n, 1);
        memcpy(copy, text, n);
        made.push_back({copy, label(owner)});
        return copy;
    }

    void clear()
    {
        made.clear();
        by_address.clear();
        indexed = 0;
        last_owner_at = last_owner = nullptr;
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
    return copies().owner_of(text);
}

size_t tesk_strdup_live(void)
{
    return copies().made.size();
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
