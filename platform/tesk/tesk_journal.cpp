// Journal of framework calls and fault injection.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tesk_internal.h"

namespace {

// Keeps the journal lines and the injected faults that every Call consults. A Call builds its text
// in line_, match_fault tries g_faults in the order they were added, and journal moves the
// finished line into g_journal. The extern "C" functions fill, read and clear both lists and set
// the flags that let a Call skip this work.
struct Fault {
    std::string func;
    std::string match;
    bool any = true; // no match text: every call of func
    unsigned nth = 0;
    uint32_t rc = 0;
    unsigned seen = 0; // matching calls so far
};

std::vector<std::string> g_journal;
std::vector<Fault> g_faults;

} // namespace

namespace tesk {

bool g_journal_on = false;
bool g_journal_all = false;
bool g_faults_on = false;

void Call::append(const char *key, const char *value)
{
    std::string &line = *line_;
    line += ' ';
    line += key;
    line += '=';
    line += value ? value : "(null)";
}

void Call::append_num(const char *key, uint64_t value)
{
    // The largest value has 20 digits, so it fits with its zero.
    char buf[24];
    snprintf(buf, sizeof buf, "%" PRIu64, value);
    append(key, buf);
}

void Call::append_ptr(const char *key, const void *value)
{
    char buf[24];
    snprintf(buf, sizeof buf, "%p", value);
    append(key, buf);
}

bool Call::match_fault(uint32_t *rc)
{
    for (Fault &f : g_faults) {
        if (f.func != func_)
            continue;
        bool match = f.any;
        for (int i = 0; !match && i < nsubjects_; i++)
            match = subjects_[i] && strstr(subjects_[i], f.match.c_str());
        if (!match)
            continue;
        // The first fault that fires ends the search, so later ones do not count this call. With
        // nth 2 only the second match fails; with 0 each does.
        f.seen++;
        if (f.nth == 0 || f.seen == f.nth) {
            *rc = f.rc;
            if (journal_)
                *line_ += " (injected)";
            return true;
        }
    }
    return false;
}

void Call::journal(uint32_t rc)
{
    char buf[24];
    snprintf(buf, sizeof buf, " -> 0x%08x", rc);
    *line_ += buf;
    // Moves the text out, so a Call can be journaled only once.
    g_journal.push_back(std::move(*line_));
}

} // namespace tesk

extern "C" {

void tesk_journal_enable(int on)
{
    // A Call copies this flag when constructed, so calls under way keep their setting.
    tesk::g_journal_on = on != TESK_JOURNAL_OFF;
    tesk::g_journal_all = on == TESK_JOURNAL_ALL;
}

void tesk_journal_clear(void)
{
    g_journal.clear();
}

size_t tesk_journal_count(void)
{
    return g_journal.size();
}

const char *tesk_journal_line(size_t i)
{
    // The pointer holds only until another line is journaled or the journal is cleared.
    return i < g_journal.size() ? g_journal[i].c_str() : nullptr;
}

void tesk_fault_add(const char *func, const char *match, unsigned nth, uint32_t rc)
{
    if (!func)
        return;
    Fault f;
    f.func = func;
    f.any = match == nullptr;
    f.match = match ? match : "";
    f.nth = nth;
    f.rc = rc;
    g_faults.push_back(std::move(f));
    tesk::g_faults_on = true;
}

void tesk_fault_clear(void)
{
    g_faults.clear();
    tesk::g_faults_on = false;
}

} // extern "C"
