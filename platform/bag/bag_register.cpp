// Registration of record formats, and the stand-in's accounting and controls.
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "bag/bag_stub.h"
#include "bag_internal.h"

namespace bag {
namespace {

struct State {
    std::mutex lock;
    std::map<std::string, const bag_format_t *> registered;
    bool session = false;
    std::vector<const bag_format_t *> pending;
    std::map<std::string, uint32_t> refusals; // by record name
    std::map<std::string, uint32_t> failures; // by function
    std::vector<std::string> journal;
    std::set<const void *> live;
    size_t unbalanced = 0;
    size_t decodes = 0;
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

uint32_t journaled(State &s, const std::string &call, uint32_t rc)
{
    char result[16];
    snprintf(result, sizeof result, "0x%08x", rc);
    s.journal.push_back(call + " -> " + result);
    return rc;
}

bool failing_locked(State &s, const char *func, uint32_t *rc)
{
    auto it = s.failures.find(func);
    if (it == s.failures.end())
        return false;
    *rc = it->second;
    return true;
}

// A code by name: rc 0 takes the name out.
int set_or_clear(std::map<std::string, uint32_t> &codes, const char *name, uint32_t rc)
{
    if (name && rc)
        codes[name] = rc;
    else if (name)
        codes.erase(name);
    return 0;
}

// Registered, or offered in the open session.
const bag_format_t *known(State &s, const std::string &name)
{
    auto it = s.registered.find(name);
    if (it != s.registered.end())
        return it->second;
    for (const bag_format_t *f : s.pending)
        if (name == f->name)
            return f;
    return nullptr;
}

} // namespace

bool failing(const char *func, uint32_t *rc)
{
    return locked([&](State &s) { return failing_locked(s, func, rc); });
}

void note_decode_call()
{
    locked([](State &s) { return ++s.decodes; });
}

void note_decoded(const void *record)
{
    locked([&](State &s) { return s.live.insert(record).second; });
}

bool note_released(const void *record)
{
    return locked([&](State &s) {
        if (s.live.erase(record))
            return true;
        s.unbalanced++;
        return false;
    });
}

} // namespace bag

using namespace bag;

extern "C" {

uint32_t bag_register_start(void)
{
    return locked([](State &s) {
        uint32_t rc = BAG_RC_OK;
        if (!failing_locked(s, "bag_register_start", &rc)) {
            rc = s.session ? BAG_RC_SESSION_OPEN : BAG_RC_OK;
            s.session = true;
        }
        return journaled(s, "bag_register_start", rc);
    });
}

uint32_t bag_register(const bag_format_t *format)
{
    Layout layout;
    uint32_t rc = read_layout(format, &layout);
    std::string name = format && format->name ? format->name : "(null)";
    return locked([&](State &s) {
        if (!rc && !s.session)
            rc = BAG_RC_NO_SESSION;
        if (!rc) {
            auto refusal = s.refusals.find(name);
            const bag_format_t *other = known(s, name);
            if (refusal != s.refusals.end())
                rc = refusal->second;
            else if (other && other != format)
                rc = BAG_RC_DUPLICATE;
            else if (!other)
                s.pending.push_back(format);
        }
        return journaled(s, "bag_register " + name, rc);
    });
}

uint32_t bag_register_end(void)
{
    return locked([](State &s) {
        uint32_t rc = BAG_RC_OK;
        if (!failing_locked(s, "bag_register_end", &rc)) {
            rc = s.session ? BAG_RC_OK : BAG_RC_NO_SESSION;
            for (const bag_format_t *f : s.pending)
                s.registered[f->name] = f;
            s.pending.clear();
            s.session = false;
        }
        return journaled(s, "bag_register_end", rc);
    });
}

uint32_t bag_register_abort(void)
{
    return locked([](State &s) {
        uint32_t rc = s.session ? BAG_RC_OK : BAG_RC_NO_SESSION;
        s.pending.clear();
        s.session = false;
        return journaled(s, "bag_register_abort", rc);
    });
}

uint32_t bag_stub_check_format(const bag_format_t *format)
{
    Layout layout;
    return read_layout(format, &layout);
}

void bag_stub_refuse(const char *record_name, uint32_t rc)
{
    locked([&](State &s) { return set_or_clear(s.refusals, record_name, rc); });
}

void bag_stub_fail(const char *func, uint32_t rc)
{
    locked([&](State &s) { return set_or_clear(s.failures, func, rc); });
}

void bag_stub_reset(void)
{
    locked([](State &s) {
        s.registered.clear();
        s.session = false;
        s.pending.clear();
        s.refusals.clear();
        s.failures.clear();
        s.journal.clear();
        s.live.clear();
        s.unbalanced = 0;
        s.decodes = 0;
        return 0;
    });
}

int bag_stub_is_registered(const char *record_name)
{
    return locked([&](State &s) { return record_name && s.registered.count(record_name); });
}

size_t bag_stub_registered_count(void)
{
    return locked([](State &s) { return s.registered.size(); });
}

size_t bag_stub_journal_count(void)
{
    return locked([](State &s) { return s.journal.size(); });
}

const char *bag_stub_journal_line(size_t i)
{
    return locked([&](State &s) -> const char * {
        return i < s.journal.size() ? s.journal[i].c_str() : nullptr;
    });
}

size_t bag_stub_records_live(void)
{
    return locked([](State &s) { return s.live.size(); });
}

size_t bag_stub_unbalanced_frees(void)
{
    return locked([](State &s) { return s.unbalanced; });
}

size_t bag_stub_decode_calls(void)
{
    return locked([](State &s) { return s.decodes; });
}

} // extern "C"
