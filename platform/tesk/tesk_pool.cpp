// The process's spare arena blocks.
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "tesk_pool.h"

namespace tesk {

namespace {

// At most this many bytes of blocks are kept spare.
constexpr size_t kSpareBytes = 256 * kArenaBlock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepSpares = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepSpares = false;
#else
constexpr bool kKeepSpares = true;
#endif
#else
constexpr bool kKeepSpares = true;
#endif

// By size: the standard sizes an arena grows through.
struct Spares {
    std::mutex lock;
    std::vector<void *> blocks[kArenaSizes];
    size_t bytes = 0;
    ~Spares()
    {
        for (auto &size : blocks)
            for (void *b : size)
                free(b);
        gone = true;
    }
    static inline bool gone = false; // blocks given back during exit are freed
};

Spares &spares()
{
    static Spares s;
    return s;
}

struct SpareLayout {
    std::mutex lock;
    void *block = nullptr;
    size_t capacity = 0;
    ~SpareLayout()
    {
        free(block);
        gone = true;
    }
    static inline bool gone = false;
};

SpareLayout &spare_layout()
{
    static SpareLayout s;
    return s;
}

} // namespace

void *layout_block_take(size_t bytes, size_t *capacity)
{
    if (kKeepSpares && !SpareLayout::gone) {
        // Taken whenever it fits, however much larger: its pages are the
        // process's already, where a fresh block of the size needed would
        // fault in new ones each time, as it would for every smaller tree
        // built between larger ones. One too small would be replaced by
        // this one anyway, so it goes now.
        SpareLayout &s = spare_layout();
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.block) {
            void *b = s.block;
            size_t got = s.capacity;
            s.block = nullptr;
            s.capacity = 0;
            if (got >= bytes) {
                *capacity = got;
                return b;
            }
            free(b);
        }
    }
    *capacity = bytes;
    return checked_malloc(bytes);
}

void layout_block_give(void *block, size_t capacity)
{
    if (block && kKeepSpares && !SpareLayout::gone) {
        SpareLayout &s = spare_layout();
        std::lock_guard<std::mutex> hold(s.lock);
        if (capacity > s.capacity) {
            std::swap(block, s.block);
            s.capacity = capacity;
        }
    }
    free(block);
}

void *arena_block_take(unsigned size)
{
    if (!kKeepSpares || Spares::gone)
        return nullptr;
    Spares &s = spares();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.blocks[size].empty())
        return nullptr;
    void *b = s.blocks[size].back();
    s.blocks[size].pop_back();
    s.bytes -= arena_size(size);
    return b;
}

void arena_block_give(void *block, unsigned size)
{
    if (kKeepSpares && !Spares::gone) {
        Spares &s = spares();
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.bytes + arena_size(size) <= kSpareBytes) {
            s.blocks[size].push_back(block);
            s.bytes += arena_size(size);
            return;
        }
    }
    free(block);
}

} // namespace tesk
