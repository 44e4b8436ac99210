// The process's spare arena blocks.
#include <cstdlib>
#include <mutex>
#include <vector>

#include "tesk_pool.h"

namespace tesk {

namespace {

// At most this many blocks are kept spare: 256 MB.
constexpr size_t kSpareBlocks = 256;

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

struct Spares {
    std::mutex lock;
    std::vector<void *> blocks;
    ~Spares()
    {
        for (void *b : blocks)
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

} // namespace

void *arena_block_take()
{
    if (!kKeepSpares || Spares::gone)
        return nullptr;
    Spares &s = spares();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.blocks.empty())
        return nullptr;
    void *b = s.blocks.back();
    s.blocks.pop_back();
    return b;
}

void arena_block_give(void *block)
{
    if (kKeepSpares && !Spares::gone) {
        Spares &s = spares();
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.blocks.size() < kSpareBlocks) {
            s.blocks.push_back(block);
            return;
        }
    }
    free(block);
}

} // namespace tesk
