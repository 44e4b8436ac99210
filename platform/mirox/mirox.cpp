// Stand-in system database: items published by the host or a test, read
// through binds that are counted until released.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "mirox/mirox_stub.h"

struct mirox_bind {
    std::string path;
    uint32_t flags;
};

namespace {

struct State {
    std::mutex lock;
    std::map<std::string, std::vector<unsigned char>> items;
    std::map<std::string, uint32_t> refusals;
    std::set<mirox_bind *> live;
    size_t bad_unbinds = 0;
    size_t buffers = 0;
    std::vector<std::string> journal;
};

State &state()
{
    static State s;
    return s;
}

// Runs f on the state under its lock.
template <typename F> auto locked(F f)
{
    State &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return f(s);
}

uint32_t journaled(State &s, const std::string &call, uint32_t rc, const std::string &tail = "")
{
    char result[16];
    snprintf(result, sizeof result, "0x%08x", rc);
    s.journal.push_back(call + " -> " + result + tail);
    return rc;
}

const char *text(const char *s)
{
    return s ? s : "(null)";
}

} // namespace

extern "C" {

uint32_t _mirox_bind(mirox_handle_t *handle, const char *path, uint32_t flags)
{
    return locked([&](State &s) {
        std::string call = std::string("_mirox_bind path=") + text(path) +
                           " flags=" + std::to_string(flags);
        if (!handle || !path || !*path)
            return journaled(s, call, MIROX_RC_BAD_ARGS);
        auto refusal = s.refusals.find(path);
        if (refusal != s.refusals.end())
            return journaled(s, call, refusal->second);
        mirox_bind *bind = new mirox_bind{path, flags};
        s.live.insert(bind);
        *handle = bind;
        return journaled(s, call, MIROX_RC_OK);
    });
}

uint32_t mirox_item_get(mirox_handle_t handle, const char *item_path, uint32_t *what,
                        void **data, uint32_t *length, uint32_t options)
{
    return locked([&](State &s) {
        std::string call = std::string("mirox_item_get item=") + text(item_path) + " what=" +
                           (what ? std::to_string(*what) : "(null)") +
                           " options=" + std::to_string(options);
        if (!s.live.count(handle))
            return journaled(s, call, MIROX_RC_BAD_HANDLE);
        if (!item_path || !what || !data || !length || options)
            return journaled(s, call, MIROX_RC_BAD_ARGS);
        auto item = s.items.find(handle->path + item_path);
        if (item == s.items.end())
            return journaled(s, call, MIROX_RC_NOT_FOUND);
        const std::vector<unsigned char> &bytes = item->second;
        void *copy = malloc(bytes.empty() ? 1 : bytes.size());
        if (!copy)
            return journaled(s, call, MIROX_RC_NO_MEMORY);
        if (!bytes.empty())
            memcpy(copy, bytes.data(), bytes.size());
        *data = copy;
        *length = uint32_t(bytes.size());
        *what &= MIROX_ITEM_ALL;
        s.buffers++;
        return journaled(s, call, MIROX_RC_OK, " length=" + std::to_string(bytes.size()));
    });
}

uint32_t _mirox_unbind(mirox_handle_t handle)
{
    return locked([&](State &s) {
        if (!s.live.erase(handle)) {
            s.bad_unbinds++;
            return journaled(s, "_mirox_unbind", MIROX_RC_BAD_HANDLE);
        }
        std::string call = "_mirox_unbind path=" + handle->path;
        delete handle;
        return journaled(s, call, MIROX_RC_OK);
    });
}

uint32_t mirox_stub_put(const char *path, const void *data, uint32_t length)
{
    if (!path || !*path || (!data && length))
        return MIROX_RC_BAD_ARGS;
    return locked([&](State &s) {
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        s.items[path].assign(bytes, bytes + length);
        return MIROX_RC_OK;
    });
}

size_t mirox_stub_item_count(void)
{
    return locked([](State &s) { return s.items.size(); });
}

void mirox_stub_refuse_bind(const char *path, uint32_t rc)
{
    if (!path)
        return;
    locked([&](State &s) {
        if (rc)
            s.refusals[path] = rc;
        else
            s.refusals.erase(path);
        return 0;
    });
}

void mirox_stub_reset(void)
{
    locked([](State &s) {
        for (mirox_bind *b : s.live)
            delete b;
        s.live.clear();
        s.items.clear();
        s.refusals.clear();
        s.journal.clear();
        s.bad_unbinds = 0;
        s.buffers = 0;
        return 0;
    });
}

size_t mirox_stub_binds_live(void)
{
    return locked([](State &s) { return s.live.size(); });
}

size_t mirox_stub_bad_unbinds(void)
{
    return locked([](State &s) { return s.bad_unbinds; });
}

size_t mirox_stub_buffers_handed(void)
{
    return locked([](State &s) { return s.buffers; });
}

size_t mirox_stub_journal_count(void)
{
    return locked([](State &s) { return s.journal.size(); });
}

const char *mirox_stub_journal_line(size_t i)
{
    return locked([&](State &s) -> const char * {
        return i < s.journal.size() ? s.journal[i].c_str() : nullptr;
    });
}

} // extern "C"
