/*
 * What the stand-in libraries that keep state share: one state per library
 * behind one lock, the journal of calls their control side reads back, and
 * result codes set by name. C++ only; the plug-in never includes it.
 */
#ifndef STUB_STUB_STATE_H
#define STUB_STUB_STATE_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace stub {

/* A library's state: Data, which a reset puts back as it was first built,
 * behind one lock. */
template <typename Data> struct guarded : Data {
    std::mutex lock;

    void reset() { static_cast<Data &>(*this) = Data(); }
};

/* The library's one State. */
template <typename State> State &state()
{
    static State s;
    return s;
}

/* Runs f on the library's State (a guarded<Data>, or anything with a
 * std::mutex `lock`) under that lock, and returns what f returns. */
template <typename State, typename F> auto locked(F f)
{
    State &s = state<State>();
    std::lock_guard<std::mutex> g(s.lock);
    return f(s);
}

/* One line a call: "<call> -> 0x<rc><tail>". */
struct journal {
    std::vector<std::string> lines;

    /* Notes the call and hands its result code back. */
    uint32_t note(const std::string &call, uint32_t rc, const std::string &tail = "")
    {
        char result[16];
        snprintf(result, sizeof result, "0x%08x", rc);
        lines.push_back(call + " -> " + result + tail);
        return rc;
    }

    size_t count() const { return lines.size(); }
    const char *line(size_t i) const { return i < lines.size() ? lines[i].c_str() : nullptr; }
};

/* Result codes by name; rc 0 takes the name out, no name does nothing. */
typedef std::map<std::string, uint32_t> codes;

inline int set_code(codes &by_name, const char *name, uint32_t rc)
{
    if (name && rc)
        by_name[name] = rc;
    else if (name)
        by_name.erase(name);
    return 0;
}

inline const char *text(const char *s)
{
    return s ? s : "(null)";
}

} // namespace stub

/* Control-side readings of the library's State (named State where they are
 * expanded), each taken under its lock: `expr` reads the State `s`. */
#define STUB_READING(type, name, expr) \
    type name(void) { return stub::locked<State>([](State &s) -> type { return expr; }); }

/* <prefix>_journal_count() and <prefix>_journal_line(i) of the State's journal. */
#define STUB_JOURNAL_READERS(prefix)                                                \
    STUB_READING(size_t, prefix##_journal_count, s.journal.count())                 \
    const char *prefix##_journal_line(size_t i)                                     \
    {                                                                               \
        return stub::locked<State>([&](State &s) { return s.journal.line(i); });    \
    }

#endif
