// A structure-aware mutator: besides libFuzzer's byte mutations it copies,
// drops, nests and renames whole elements of the document, so deep and
// repeated shapes of the trees are reached quickly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fuzz_call.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t max_size);

namespace ocpfuzz {

struct Span {
    size_t begin, open_end, end; // element, end of its start tag, end of the element
    size_t name_len;
};

inline bool name_start(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline size_t tag_end(const std::string &s, size_t from)
{
    size_t gt = s.find('>', from);
    return gt == std::string::npos ? gt : gt + 1;
}

inline std::vector<Span> elements(const std::string &s)
{
    std::vector<Span> spans;
    std::vector<size_t> open; // indexes into spans of elements not yet closed
    for (size_t i = 0; i + 1 < s.size(); i++) {
        if (s[i] != '<')
            continue;
        size_t end = tag_end(s, i);
        if (end == std::string::npos)
            break;
        if (s[i + 1] == '/') {
            if (!open.empty()) {
                spans[open.back()].end = end;
                open.pop_back();
            }
        } else if (name_start(s[i + 1])) {
            size_t n = 1;
            while (i + n < s.size() && !strchr(" \t\r\n/>", s[i + n]))
                n++;
            spans.push_back({i, end, std::string::npos, n - 1});
            if (s[end - 2] == '/')
                spans.back().end = end;
            else
                open.push_back(spans.size() - 1);
        }
        i = end - 1;
    }
    std::vector<Span> closed;
    for (const Span &sp : spans)
        if (sp.end != std::string::npos)
            closed.push_back(sp);
    return closed;
}

inline std::string mutate_structure(std::string s, std::mt19937 &rng)
{
    std::vector<Span> spans = elements(s);
    if (spans.empty())
        return s;
    const Span &a = spans[rng() % spans.size()];
    const Span &b = spans[rng() % spans.size()];
    std::string elem = s.substr(a.begin, a.end - a.begin);
    switch (rng() % 4) {
    case 0: // repeat
        s.insert(a.end, elem);
        break;
    case 1: // drop
        s.erase(a.begin, a.end - a.begin);
        break;
    case 2: // nest a copy inside another element
        if (s[b.open_end - 2] != '/')
            s.insert(b.open_end, elem);
        break;
    default: { // rename to another element's tag
        std::string from = s.substr(a.begin + 1, a.name_len);
        std::string to = s.substr(b.begin + 1, b.name_len);
        std::string close = "</" + from + ">";
        if (s.compare(a.end - close.size(), close.size(), close) == 0)
            s.replace(a.end - close.size(), close.size(), "</" + to + ">");
        s.replace(a.begin + 1, a.name_len, to);
        break;
    }
    }
    return s;
}

inline size_t mutate(uint8_t *data, size_t size, size_t max_size, unsigned seed)
{
    std::mt19937 rng(seed);
    if (size <= kHeaderSize || rng() % 3 == 0)
        return LLVMFuzzerMutate(data, size, max_size);
    std::string body(reinterpret_cast<char *>(data + kHeaderSize), size - kHeaderSize);
    body = mutate_structure(std::move(body), rng);
    if (body.size() + kHeaderSize > max_size)
        return LLVMFuzzerMutate(data, size, max_size);
    memcpy(data + kHeaderSize, body.data(), body.size());
    if (rng() % 4 == 0) // now and then another call set-up too
        data[rng() % kHeaderSize] = static_cast<uint8_t>(rng());
    return body.size() + kHeaderSize;
}

} // namespace ocpfuzz

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t max_size,
                                          unsigned int seed)
{
    return ocpfuzz::mutate(data, size, max_size, seed);
}
