// Which texts cannot change: those in the read-only segments of the loaded
// objects, where a caller's string literals lie. The segments are read again
// whenever objects were loaded or unloaded since they were last read.
#include <link.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tesk_internal.h"

namespace {

struct Range {
    uintptr_t lo, hi;
};

struct Segments {
    std::vector<Range> ranges; // sorted, disjoint
    unsigned long long adds = 0, subs = 0;
    bool read = false;
    Range last{0, 0}; // the range of the last text found in one
};

Segments g_segments;

int note_object(struct dl_phdr_info *info, size_t, void *arg)
{
    auto *out = static_cast<std::vector<Range> *>(arg);
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && !(ph.p_flags & PF_W) && ph.p_memsz)
            out->push_back({info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz});
    }
    return 0;
}

int note_counts(struct dl_phdr_info *info, size_t size, void *arg)
{
    auto *counts = static_cast<unsigned long long *>(arg);
    if (size < offsetof(struct dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
        return 1; // no counts: read the segments every time
    counts[0] = info->dlpi_adds;
    counts[1] = info->dlpi_subs;
    return 1; // the first object tells
}

} // namespace

namespace tesk {

void literals_refresh()
{
    unsigned long long counts[2] = {~0ull, ~0ull};
    dl_iterate_phdr(note_counts, counts);
    Segments &s = g_segments;
    if (s.read && counts[0] == s.adds && counts[1] == s.subs && counts[0] != ~0ull)
        return;
    s.ranges.clear();
    dl_iterate_phdr(note_object, &s.ranges);
    std::sort(s.ranges.begin(), s.ranges.end(),
              [](const Range &a, const Range &b) { return a.lo < b.lo; });
    s.adds = counts[0];
    s.subs = counts[1];
    s.read = true;
    s.last = {0, 0};
}

bool is_literal(const char *text, size_t len)
{
    uintptr_t p = (uintptr_t)text;
    Segments &s = g_segments;
    if (p >= s.last.lo && p + len < s.last.hi)
        return true;
    auto it = std::upper_bound(s.ranges.begin(), s.ranges.end(), p,
                               [](uintptr_t v, const Range &r) { return v < r.lo; });
    if (!text || it == s.ranges.begin() || p + len >= (it - 1)->hi)
        return false;
    s.last = *(it - 1);
    return true;
}

} // namespace tesk
