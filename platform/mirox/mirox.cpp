// Stand-in system database: items published by the host or a test, read
// through binds that are counted until released.
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mirox/mirox_stub.h"
#include "stub/stub_state.h"

// Serves items from an in-memory map to callers that hold a bind. A put stores bytes under a full
// path; a bind allocates a handle that carries a path prefix; a get joins the prefix and the item
// path into the map key and hands out a heap copy; an unbind deletes the handle. These calls share
// one state through locked(), and bind, get and unbind also journal their result code, failures
// included.
struct mirox_bind {
    std::string path;
    uint32_t flags;
};

namespace {

using stub::text;

struct Data {
    std::map<std::string, std::vector<unsigned char>> items;
    stub::codes refusals; // by bind path
    // Handles given out and not yet unbound. Membership is tested by pointer value, so a stale
    // handle is turned down without being dereferenced.
    std::set<mirox_bind *> live;
    size_t bad_unbinds = 0;
    size_t buffers = 0;
    stub::journal journal;
};
using State = stub::guarded<Data>;

template <typename F> auto locked(F f)
{
    return stub::locked<State>(f);
}

} // namespace

extern "C" {

uint32_t _mirox_bind(mirox_handle_t *handle, const char *path, uint32_t flags)
{
    return locked([&](State &s) {
        std::string call = std::string("_mirox_bind path=") + text(path) +
                           " flags=" + std::to_string(flags);
        // Comes before the refusal lookup, which builds a string from path and so needs it
        // non-null.
        if (!handle || !path || !*path)
            return s.journal.note(call, MIROX_RC_BAD_ARGS);
        auto refusal = s.refusals.find(path);
        if (refusal != s.refusals.end())
            return s.journal.note(call, refusal->second);
        mirox_bind *bind = new mirox_bind{path, flags};
        s.live.insert(bind);
        *handle = bind;
        return s.journal.note(call, MIROX_RC_OK);
    });
}

uint32_t mirox_item_get(mirox_handle_t handle, const char *item_path, uint32_t *what,
                        void **data, uint32_t *length, uint32_t options)
{
    return locked([&](State &s) {
        std::string call = std::string("mirox_item_get item=") + text(item_path) + " what=" +
                           (what ? std::to_string(*what) : "(null)") +
                           " options=" + std::to_string(options);
        // Must precede the use of handle->path below, which exists only while the bind is live.
        if (!s.live.count(handle))
            return s.journal.note(call, MIROX_RC_BAD_HANDLE);
        if (!item_path || !what || !data || !length || options)
            return s.journal.note(call, MIROX_RC_BAD_ARGS);
        // The paths are joined with no separator: bind "/a" with item "/b" finds "/a/b", while
        // item "b" looks for "/ab".
        auto item = s.items.find(handle->path + item_path);
        if (item == s.items.end())
            return s.journal.note(call, MIROX_RC_NOT_FOUND);
        const std::vector<unsigned char> &bytes = item->second;
        // malloc(0) may return NULL, which would pass for lack of memory, so an empty item still
        // gets one byte and reports length 0.
        void *copy = malloc(bytes.empty() ? 1 : bytes.size());
        if (!copy)
            return s.journal.note(call, MIROX_RC_NO_MEMORY);
        if (!bytes.empty())
            memcpy(copy, bytes.data(), bytes.size());
        *data = copy;
        *length = uint32_t(bytes.size());
        *what &= MIROX_ITEM_ALL;
        s.buffers++;
        return s.journal.note(call, MIROX_RC_OK, " length=" + std::to_string(bytes.size()));
    });
}

uint32_t _mirox_unbind(mirox_handle_t handle)
{
    return locked([&](State &s) {
        // A null handle or one already unbound is not in the set: it is counted as bad and nothing
        // is deleted.
        if (!s.live.erase(handle)) {
            s.bad_unbinds++;
            return s.journal.note("_mirox_unbind", MIROX_RC_BAD_HANDLE);
        }
        // Copies the path for the journal before the handle that owns it goes.
        std::string call = "_mirox_unbind path=" + handle->path;
        delete handle;
        return s.journal.note(call, MIROX_RC_OK);
    });
}

uint32_t mirox_stub_put(const char *path, const void *data, uint32_t length)
{
    // Null data is accepted with length 0, which stores an empty item.
    if (!path || !*path || (!data && length))
        return MIROX_RC_BAD_ARGS;
    return locked([&](State &s) {
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        s.items[path].assign(bytes, bytes + length);
        return MIROX_RC_OK;
    });
}

STUB_READING(size_t, mirox_stub_item_count, s.items.size())
STUB_READING(size_t, mirox_stub_binds_live, s.live.size())
STUB_READING(size_t, mirox_stub_bad_unbinds, s.bad_unbinds)
STUB_READING(size_t, mirox_stub_buffers_handed, s.buffers)
STUB_JOURNAL_READERS(mirox_stub)

void mirox_stub_refuse_bind(const char *path, uint32_t rc)
{
    locked([&](State &s) { return stub::set_code(s.refusals, path, rc); });
}

void mirox_stub_reset(void)
{
    locked([](State &s) {
        // The set holds raw pointers, so the binds are deleted here; dropping the set alone would
        // leak them.
        for (mirox_bind *b : s.live)
            delete b;
        s.reset();
        return 0;
    });
}

} // extern "C"
