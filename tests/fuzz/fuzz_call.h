// One entry call driven by fuzzer bytes: the first bytes choose how the
// framework sets the call up, the rest is the XML document handed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mapcall.h"
#include "mapcall_mirox_probe.h"
#include "tesk/tesk_stub.h"
#include "xmlio.h"

namespace ocpfuzz {

using Entry = uint32_t (*)(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);

// Bytes of call settings that precede the document.
constexpr size_t kHeaderSize = 4;

// byte 0: operation (one of the codes the entries tell apart, or any other);
// byte 1: router type, trace, database client library present, entry choice;
// bytes 2-3: config-leaf mode and options.
inline ocpmap::CallSettings settings(const uint8_t *data, bool *second_entry)
{
    static const uint32_t kOps[] = {0, 10, 1, 3, 8, 15};
    static const int kRouters[] = {0, 7, 17};
    ocpmap::CallSettings s;
    uint8_t pick = data[0] % 8;
    s.op_code = pick < 6 ? kOps[pick] : (pick == 6 ? data[0] >> 3 : 0xffffffffu - data[0]);
    s.router_type = kRouters[(data[1] & 3) % 3];
    s.trace = data[1] & 4;
    ocpmap::set_mirox_library_present(data[1] & 8);
    *second_entry = data[1] & 16;
    s.config_leaf_mode = data[2] % 4;
    s.config_leaf_options = (data[3] & 0x80) ? 0x1fffffffu : data[3];
    return s;
}

// Reads a text through, so a bad one reaches the sanitizers.
inline void touch(const char *text)
{
    volatile size_t n = text ? std::char_traits<char>::length(text) : 0;
    (void)n;
}

inline void discard_line(void *, int, const char *line)
{
    touch(line);
}

// Runs one entry on a loaded document as the host does, then writes the tree out.
inline void call(const ocpmap::CallSettings &s, Entry entry, tesk_node_t *root,
                 tesk_tree_kind_t out_kind)
{
    tesk_tree_t *out = tesk_tree_new(out_kind);
    tesk_operation_t op;
    tesk_request_t req;
    tesk_map_ctx_t ctx;
    ocpmap::begin_call(s, &op, &req, &ctx);
    tesk_log_set_sink(discard_line, nullptr);
    entry(&ctx, root, tesk_tree_root(out));
    tesk_log_set_sink(nullptr, nullptr);
    tesk_tree_finalize(out);
    std::string error;
    (void)ocpxml::render(out, &error);
    touch(req.error_tag);
    tesk_ctx_release(&ctx);
    tesk_tree_free(out);
    tesk_strdup_free_all();
}

// The entry to run on a document: first, or second when the header says so;
// pick (when given) chooses by the document instead.
inline int run(const uint8_t *data, size_t size, Entry first, Entry second,
               tesk_tree_kind_t out_kind,
               Entry (*pick)(const tesk_node_t *root, bool second) = nullptr)
{
    if (size < kHeaderSize)
        return 0;
    bool use_second = false;
    ocpmap::CallSettings s = settings(data, &use_second);
    std::string text(reinterpret_cast<const char *>(data + kHeaderSize), size - kHeaderSize);
    std::string error;
    tesk_tree_t *input = ocpxml::load(text, "fuzz", &error);
    if (!input)
        return 0;
    tesk_node_t *root = ocpxml::document_element(input);
    Entry entry = pick ? pick(root, use_second) : use_second && second ? second : first;
    if (entry)
        call(s, entry, root, out_kind);
    tesk_tree_free(input);
    return 0;
}

} // namespace ocpfuzz
