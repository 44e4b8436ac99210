// Internals shared by the sources of the stand-in framework.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tesk/tesk_stub.h"

#define TESK_HIDDEN __attribute__((visibility("hidden")))
// For the few small steps every path add takes, whose calls cost as much as
// their work.
#define TESK_INLINE __attribute__((always_inline))

namespace tesk {

// Whether the text t (NULL: none) is tag, which holds no zero byte: compared
// in place, mostly ending at the first byte, without measuring t first.
// strncmp stops at the end of t, and goes by words where a loop goes by bytes.
inline bool tag_is(const char *t, std::string_view tag)
{
    if (!t)
        return false;
    if (tag.empty())
        return t[0] == '\0';
    return t[0] == tag[0] && strncmp(t, tag.data(), tag.size()) == 0 && t[tag.size()] == '\0';
}

// Whether the len bytes at text and the zero after them lie in a read-only
// segment of a loaded object (a string literal, mostly): such a text, passed
// again at the same address, is the same text. literals_refresh reads the
// segments again when objects were loaded or unloaded since; it is called
// where a tree or a call context starts.
TESK_HIDDEN bool is_literal(const char *text, size_t len);
TESK_HIDDEN void literals_refresh();

// The slot, of n, of a record kept by the address of a caller's text.
inline size_t address_slot(const void *at, size_t n)
{
    return ((uintptr_t)at >> 3) % n;
}

// Counts the changes that may move or change nodes that lookups have found:
// a layout made or freed, a child added to a finalized node.
extern TESK_HIDDEN uint64_t g_layout_epoch;

// Whether calls are journaled, and whether any fault is injected: the common
// case, neither, costs a call next to nothing.
extern TESK_HIDDEN bool g_journal_on;
extern TESK_HIDDEN bool g_journal_all; // also the pure tests and the log calls
extern TESK_HIDDEN bool g_faults_on;

// One framework call: checks the injected faults against the call's subjects
// (path, list path, key or tag) and writes the journal line when it ends.
// Arguments cost nothing while the journal is off.
class TESK_HIDDEN Call {
public:
    explicit Call(const char *func) : func_(func), journal_(g_journal_on)
    {
        if (journal_)
            line_.emplace(func);
    }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    // A text argument; a subject is also matched by fault injection.
    Call &text(const char *key, const char *value, bool subject = false)
    {
        if (subject && g_faults_on && nsubjects_ < kMaxSubjects)
            subjects_[nsubjects_++] = value;
        if (journal_)
            append(key, value);
        return *this;
    }
    Call &num(const char *key, uint64_t value)
    {
        if (journal_)
            append_num(key, value);
        return *this;
    }
    Call &ptr(const char *key, const void *value)
    {
        if (journal_)
            append_ptr(key, value);
        return *this;
    }

    // True when an injected fault takes this call over; *rc is its code.
    bool faulted(uint32_t *rc) { return g_faults_on && match_fault(rc); }
    // True when the call ends before doing anything: an injected fault, or
    // arguments it cannot work with (TESK_RC_BAD_ARGS).
    bool refused(bool args_ok, uint32_t *rc)
    {
        if (faulted(rc))
            return true;
        if (!args_ok)
            *rc = TESK_RC_BAD_ARGS;
        return !args_ok;
    }

    // Journals the call with its result and hands the result back.
    uint32_t end(uint32_t rc)
    {
        if (journal_)
            journal(rc);
        return rc;
    }

private:
    void append(const char *key, const char *value);
    void append_num(const char *key, uint64_t value);
    void append_ptr(const char *key, const void *value);
    bool match_fault(uint32_t *rc);
    void journal(uint32_t rc);

    static constexpr int kMaxSubjects = 4;
    const char *func_;
    bool journal_;
    std::optional<std::string> line_; // only while journaling: most calls build no line
    const char *subjects_[kMaxSubjects]; // the first nsubjects_, kept while faults are on
    int nsubjects_ = 0;
};

} // namespace tesk
