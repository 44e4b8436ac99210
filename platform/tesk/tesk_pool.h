// Storage of the stand-in's trees and string copies: bump allocation released
// at once, chunked pools whose records never move, open-addressing tables and
// interned texts. Nothing here frees record by record, so building a tree and
// releasing it stay linear in its size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tesk {

constexpr uint32_t kNone = UINT32_MAX;

// Texts hashed here are tags, keys and paths: eight bytes at a time, the
// last ones by fixed-size loads that overlap where they must.
inline uint32_t hash_text(std::string_view s)
{
    constexpr uint64_t kMul = 0x9e3779b97f4a7c15ull;
    const char *p = s.data();
    size_t n = s.size();
    uint64_t h = n * kMul;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    uint64_t w = 0;
    if (n >= 4) {
        uint32_t a, b;
        memcpy(&a, p, 4);
        memcpy(&b, p + n - 4, 4);
        w = (uint64_t)a << 32 | b;
    } else if (n) {
        w = (uint64_t)(unsigned char)p[0] << 16 | (uint64_t)(unsigned char)p[n / 2] << 8 |
            (unsigned char)p[n - 1];
    }
    h = (h ^ w) * kMul;
    h ^= h >> 32;
    return (uint32_t)h;
}

// Folds an owner (a parent node, a list, a pointer) into a hash, with the
// murmur3 finalizer so that neighbouring owners spread over the table.
inline uint32_t hash_mix(uint32_t h, uint64_t owner)
{
    uint64_t x = h ^ (owner * 0x9e3779b97f4a7c15ull);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return (uint32_t)x;
}

// malloc, but never NULL: the stand-in has no way to report an exhausted heap.
inline void *checked_malloc(size_t bytes)
{
    void *p = malloc(bytes ? bytes : 1);
    if (!p)
        abort();
    return p;
}

// Standard arena blocks outlive their arenas up to a bound, so that building
// tree after tree reuses memory the process already touched instead of
// faulting in fresh pages each time. Not under AddressSanitizer, which could
// then not see a use of a freed tree.
// Blocks come in kArenaSizes standard sizes, doubling from the first an
// arena takes to kArenaBlock; they are known by their number.
constexpr size_t kArenaBlock = 1024 * 1024;
constexpr unsigned kArenaSizes = 7;
constexpr size_t arena_size(unsigned size) { return kArenaBlock >> (kArenaSizes - 1 - size); }
void *arena_block_take(unsigned size);
void arena_block_give(void *block, unsigned size);

// The same for the one large array of a finalized tree: the largest given
// back is kept for the next that fits in it. take gives at least `bytes`
// (*capacity: how many); give takes back what take gave.
void *layout_block_take(size_t bytes, size_t *capacity);
void layout_block_give(void *block, size_t capacity);

// Bump allocation in blocks that grow with use; everything goes at once.
class Arena {
public:
    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    ~Arena() { release(); }

    void *alloc(size_t n, size_t align = alignof(std::max_align_t))
    {
        uintptr_t at = ((uintptr_t)cur_ + align - 1) & ~(uintptr_t)(align - 1);
        if (!cur_ || at + n > (uintptr_t)end_)
            return fresh(n, align);
        cur_ = (char *)(at + n);
        return (void *)at;
    }

    // A terminated copy of s.
    const char *copy(std::string_view s)
    {
        char *p = (char *)alloc(s.size() + 1, 1);
        if (!s.empty())
            memcpy(p, s.data(), s.size());
        p[s.size()] = '\0';
        return p;
    }

    // A copy of a terminated text, made with its zero in one piece: most
    // values of a tree are copied so.
    __attribute__((always_inline)) const char *copy(const char *s)
    {
        size_t n = strlen(s) + 1;
        char *p = (char *)alloc(n, 1);
        memcpy(p, s, n);
        return p;
    }

    // Bytes of the blocks taken so far.
    size_t held() const { return held_; }

    void release()
    {
        held_ = 0;
        while (head_) {
            Block *next = head_->next;
            if (head_->standard != kOwnBlock)
                arena_block_give(head_, head_->standard);
            else
                free(head_);
            head_ = next;
        }
        cur_ = end_ = nullptr;
        next_size_ = 0;
    }

    // Frees the blocks of their own (those of allocations larger than a
    // quarter block) that hold any of the given addresses: memory that is
    // no longer used before the arena goes.
    void free_own_blocks(std::vector<void *> within)
    {
        std::sort(within.begin(), within.end());
        for (Block **link = &head_; *link;) {
            Block *b = *link;
            auto hit = std::lower_bound(within.begin(), within.end(), (void *)(b + 1));
            if (b->standard != kOwnBlock || hit == within.end() || *hit >= (void *)((char *)b + b->size)) {
                link = &b->next;
                continue;
            }
            if (b == head_)
                cur_ = end_ = nullptr;
            *link = b->next;
            held_ -= b->size;
            free(b);
        }
    }

private:
    static constexpr unsigned kOwnBlock = kArenaSizes; // not a standard size
    struct Block {
        Block *next;
        size_t size;
        unsigned standard;
    };

    // A block of a standard size (kOwnBlock: of `bytes`).
    static Block *new_block(unsigned standard, size_t bytes)
    {
        void *p = nullptr;
        if (standard != kOwnBlock) {
            bytes = arena_size(standard);
            p = arena_block_take(standard);
        }
        if (!p)
            p = checked_malloc(bytes);
        Block *b = (Block *)p;
        b->size = bytes;
        b->standard = standard;
        return b;
    }

    void *fresh(size_t n, size_t align)
    {
        size_t need = sizeof(Block) + n + align;
        // A request larger than a quarter block gets a block of its own, so
        // the block being filled goes on.
        bool own = need > arena_size(next_size_) / 4;
        Block *b = own ? new_block(kOwnBlock, need) : new_block(next_size_, 0);
        held_ += b->size;
        char *start = (char *)(b + 1);
        uintptr_t at = ((uintptr_t)start + align - 1) & ~(uintptr_t)(align - 1);
        if (own && head_) {
            b->next = head_->next;
            head_->next = b;
            return (void *)at;
        }
        b->next = head_;
        head_ = b;
        end_ = (char *)b + b->size;
        cur_ = (char *)(at + n);
        if (!own && next_size_ + 1 < kArenaSizes)
            next_size_++;
        return (void *)at;
    }

    Block *head_ = nullptr;
    char *cur_ = nullptr;
    char *end_ = nullptr;
    unsigned next_size_ = 0; // the standard size of the next block
    size_t held_ = 0;
};

// Records by index in chunks from an arena: a record never moves, and the
// arena takes them all back.
template <typename T>
class Pool {
    static_assert(std::is_trivially_destructible_v<T>, "records are released with the arena");

public:
    explicit Pool(Arena &arena) : arena_(arena) {}

    uint32_t size() const { return size_; }
    size_t index_bytes() const { return chunks_.capacity() * sizeof(T *); }
    T &operator[](uint32_t i) { return chunks_[i >> kShift][i & kMask]; }
    const T &operator[](uint32_t i) const { return chunks_[i >> kShift][i & kMask]; }

    // Index of a new value-initialized record.
    uint32_t add()
    {
        if ((size_ >> kShift) == chunks_.size())
            grow();
        new (&(*this)[size_]) T();
        return size_++;
    }

    // Forgets every record; the arena still holds their memory.
    void clear()
    {
        chunks_.clear();
        chunks_.shrink_to_fit();
        size_ = 0;
    }
    // Records come in chunks of kChunk, side by side.
    static constexpr unsigned kShift = 8;
    static constexpr uint32_t kChunk = 1u << kShift;
    uint32_t chunk_count() const { return (uint32_t)chunks_.size(); }
    T *chunk(uint32_t c) { return chunks_[c]; }

private:
    // Out of line, so that add itself is small enough to be inlined.
    __attribute__((noinline)) void grow()
    {
        chunks_.push_back((T *)arena_.alloc(sizeof(T) << kShift, alignof(T)));
    }

    static constexpr uint32_t kMask = kChunk - 1;
    Arena &arena_;
    std::vector<T *> chunks_;
    uint32_t size_ = 0;
};

// Open addressing with linear probing over slots that carry their own hash.
// Slot: trivially copyable, with `uint32_t hash` and `bool empty() const`; a
// value-initialized slot is empty.
template <typename Slot>
class Table {
public:
    size_t size() const { return count_; }
    size_t bytes() const { return slots_.capacity() * sizeof(Slot); }

    template <typename Match>
    Slot *find(uint32_t hash, Match match)
    {
        if (slots_.empty())
            return nullptr;
        size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &s = slots_[i];
            if (s.empty())
                return nullptr;
            if (s.hash == hash && match(s))
                return &s;
        }
    }

    // Adds s without looking for an equal one; earlier slot pointers are gone.
    void insert(const Slot &s)
    {
        if ((count_ + 1) * 4 > slots_.size() * 3)
            grow();
        place(s);
        count_++;
    }

    // Removes the slot find returned, shifting back the run behind it.
    void erase(Slot *s)
    {
        size_t mask = slots_.size() - 1;
        size_t hole = (size_t)(s - slots_.data());
        for (size_t i = (hole + 1) & mask; !slots_[i].empty(); i = (i + 1) & mask) {
            size_t home = slots_[i].hash & mask;
            // The slot may fill the hole when its home is not within (hole, i].
            if (((i - home) & mask) >= ((i - hole) & mask)) {
                slots_[hole] = slots_[i];
                hole = i;
            }
        }
        slots_[hole] = Slot{};
        count_--;
    }

    void clear()
    {
        slots_.clear();
        count_ = 0;
    }

private:
    void place(const Slot &s)
    {
        size_t mask = slots_.size() - 1;
        size_t i = s.hash & mask;
        while (!slots_[i].empty())
            i = (i + 1) & mask;
        slots_[i] = s;
    }

    void grow()
    {
        std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
        old.swap(slots_);
        for (const Slot &s : old)
            if (!s.empty())
                place(s);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// One copy of each distinct text, known by a small id; the copies live in the
// arena handed to add.
class Interner {
public:
    struct Text {
        const char *text;
        uint32_t len;
        uint32_t hash;
        std::string_view view() const { return {text, len}; }
    };

    bool empty() const { return texts_.empty(); }
    size_t size() const { return texts_.size(); }
    size_t bytes() const
    {
        return table_.bytes() + texts_.capacity() * sizeof(Text) + marks_.capacity();
    }
    const Text &operator[](uint32_t id) const { return texts_[id]; }

    uint32_t find(std::string_view s, uint32_t hash)
    {
        Slot *slot = table_.find(hash, [&](const Slot &x) { return texts_[x.id].view() == s; });
        return slot ? slot->id : kNone;
    }

    uint32_t add(Arena &arena, std::string_view s, uint32_t hash)
    {
        uint32_t id = find(s, hash);
        if (id != kNone)
            return id;
        id = (uint32_t)texts_.size();
        texts_.push_back({arena.copy(s), (uint32_t)s.size(), hash});
        marks_.push_back(0);
        table_.insert(Slot{hash, id});
        return id;
    }

    uint32_t add(Arena &arena, std::string_view s) { return add(arena, s, hash_text(s)); }

    // One mark a text for the caller's own use: true when text id had none,
    // which it has from now on.
    bool mark(uint32_t id)
    {
        if (marks_[id])
            return false;
        marks_[id] = 1;
        return true;
    }

    void clear()
    {
        table_.clear();
        texts_.clear();
        marks_.clear();
    }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t id = kNone;
        bool empty() const { return id == kNone; }
    };
    Table<Slot> table_;
    std::vector<Text> texts_;
    std::vector<uint8_t> marks_; // by id
};

} // namespace tesk
