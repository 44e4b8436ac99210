// Registration of record formats, and the stand-in's accounting and controls.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bag/bag_stub.h"
#include "bag_internal.h"
#include "stub/stub_state.h"

namespace bag {
namespace {

// Keeps the registered formats, the codes that tests force, and the set of decoded records not yet
// released, all in one State reached through locked. A registration runs in a session:
// bag_register_start opens it, bag_register queues checked formats in pending, and
// bag_register_end moves them to registered, while bag_register_abort drops them. The decoder
// reports to the same state through note_decoded and note_released. Formats are held by pointer,
// so they must stay alive while they are pending or registered.
struct Data {
    std::map<std::string, const bag_format_t *> registered;
    bool session = false;
    std::vector<const bag_format_t *> pending;
    stub::codes refusals; // by record name
    stub::codes failures; // by function
    stub::journal journal;
    std::set<const void *> live;
    size_t unbalanced = 0;
    size_t decodes = 0;
};
using State = stub::guarded<Data>;

template <typename F> auto locked(F f)
{
    return stub::locked<State>(f);
}

// For callers that already hold the State; failing wraps it for the others. *rc is written only
// when a code is set for func.
bool failing_locked(State &s, const char *func, uint32_t *rc)
{
    auto it = s.failures.find(func);
    if (it == s.failures.end())
        return false;
    *rc = it->second;
    return true;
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
    // The set holds addresses, so decoding twice into the same record counts as one live record
    // and allows one release.
    locked([&](State &s) { return s.live.insert(record).second; });
}

bool note_released(const void *record)
{
    return locked([&](State &s) {
        // erase returns how many entries it removed, so 0 means the address was not noted: never
        // decoded, or already released. That is counted as unbalanced.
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
            // A start inside an open session reports it but keeps that session and its pending
            // formats.
            rc = s.session ? BAG_RC_SESSION_OPEN : BAG_RC_OK;
            s.session = true;
        }
        return s.journal.note("bag_register_start", rc);
    });
}

uint32_t bag_register(const bag_format_t *format)
{
    Layout layout;
    // Done before the state is entered, as it needs nothing from it. The layout is discarded; just
    // the result of the check counts.
    uint32_t rc = read_layout(format, &layout);
    std::string name = stub::text(format ? format->name : nullptr);
    return locked([&](State &s) {
        if (!rc && !s.session)
            rc = BAG_RC_NO_SESSION;
        if (!rc) {
            auto refusal = s.refusals.find(name);
            // The same pointer offered again succeeds without a second entry, while a different
            // format under a known name is a duplicate. A refusal set for the name takes
            // precedence over both.
            const bag_format_t *other = known(s, name);
            if (refusal != s.refusals.end())
                rc = refusal->second;
            else if (other && other != format)
                rc = BAG_RC_DUPLICATE;
            else if (!other)
                s.pending.push_back(format);
        }
        return s.journal.note("bag_register " + name, rc);
    });
}

uint32_t bag_register_end(void)
{
    return locked([](State &s) {
        uint32_t rc = BAG_RC_OK;
        // A forced failure skips the whole block, so the session stays open with its pending
        // formats and can still be ended or aborted.
        if (!failing_locked(s, "bag_register_end", &rc)) {
            rc = s.session ? BAG_RC_OK : BAG_RC_NO_SESSION;
            for (const bag_format_t *f : s.pending)
                s.registered[f->name] = f;
            s.pending.clear();
            s.session = false;
        }
        return s.journal.note("bag_register_end", rc);
    });
}

uint32_t bag_register_abort(void)
{
    return locked([](State &s) {
        // Read before session is cleared below, since the result depends on whether one was open.
        uint32_t rc = s.session ? BAG_RC_OK : BAG_RC_NO_SESSION;
        s.pending.clear();
        s.session = false;
        return s.journal.note("bag_register_abort", rc);
    });
}

uint32_t bag_stub_check_format(const bag_format_t *format)
{
    Layout layout;
    return read_layout(format, &layout);
}

void bag_stub_refuse(const char *record_name, uint32_t rc)
{
    locked([&](State &s) { return stub::set_code(s.refusals, record_name, rc); });
}

void bag_stub_fail(const char *func, uint32_t rc)
{
    locked([&](State &s) { return stub::set_code(s.failures, func, rc); });
}

void bag_stub_reset(void)
{
    locked([](State &s) {
        s.reset();
        return 0;
    });
}

int bag_stub_is_registered(const char *record_name)
{
    // The null test must come first, because count would build a std::string from the pointer.
    return locked([&](State &s) { return record_name && s.registered.count(record_name); });
}

STUB_READING(size_t, bag_stub_registered_count, s.registered.size())
STUB_READING(size_t, bag_stub_records_live, s.live.size())
STUB_READING(size_t, bag_stub_unbalanced_frees, s.unbalanced)
STUB_READING(size_t, bag_stub_decode_calls, s.decodes)
STUB_JOURNAL_READERS(bag_stub)

} // extern "C"
