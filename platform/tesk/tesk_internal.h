// Internals shared by the sources of the stand-in framework.
#pragma once

#include <cstdint>
#include <string>

#include "tesk/tesk_stub.h"

#define TESK_HIDDEN __attribute__((visibility("hidden")))

namespace tesk {

// One framework call: checks the injected faults against the call's subjects
// (path, list path, key or tag) and writes the journal line when it ends.
// Arguments cost nothing while the journal is off.
class TESK_HIDDEN Call {
public:
    explicit Call(const char *func);
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    // A text argument; a subject is also matched by fault injection.
    Call &text(const char *key, const char *value, bool subject = false);
    Call &num(const char *key, uint64_t value);
    Call &ptr(const char *key, const void *value);

    // True when an injected fault takes this call over; *rc is its code.
    bool faulted(uint32_t *rc);
    // True when the call ends before doing anything: an injected fault, or
    // arguments it cannot work with (TESK_RC_BAD_ARGS).
    bool refused(bool args_ok, uint32_t *rc);

    // Journals the call with its result and hands the result back.
    uint32_t end(uint32_t rc);

private:
    static constexpr int kMaxSubjects = 4;
    const char *func_;
    bool journal_;
    std::string line_;
    const char *subjects_[kMaxSubjects] = {};
    int nsubjects_ = 0;
};

} // namespace tesk
