// Test harness shared by the suites: loads XML through the host's loader,
// runs one entry of the plug-in with a fresh context, and keeps what came out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tesk/tesk_stub.h"

namespace ocptest {

struct Options {
    uint32_t op = OP_READ_OPER;
    uint32_t config_leaf_mode = 0;
    uint32_t config_leaf_options = 0;
    int router_type = 0;
    bool trace = true;   // capture trace and error lines (both levels on, trace buffer on)
    // Set apart from `trace`: the levels the log gate lets through (bit n: level
    // n) and the trace-buffer switch (0 or 1); -1 leaves each as `trace` says.
    int gate_levels = -1;
    int trace_buffer = -1;
    bool journal = false;
    bool journal_all = false; // with journal: also the pure tests and the log calls
};

// One call of an entry. Owns the trees and the context; releases everything,
// tesk_strdup copies included, when destroyed.
struct Run {
    Run();
    ~Run();
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    tesk_tree_t *input = nullptr;  // the tree handed to the entry
    tesk_tree_t *output = nullptr; // the tree the entry filled
    tesk_operation_t op{};
    tesk_request_t req{};
    tesk_map_ctx_t ctx{};
    uint32_t rc = 0;
    std::string error_tag;            // copy of req.error_tag after the call
    std::vector<std::string> logs;    // filtered log lines ("TRC: TESK: ctx=0x..,Start")
    std::vector<std::string> traces;  // trace-buffer lines
    std::vector<std::string> journal; // framework calls, when Options::journal
    bool ctx_live = false;            // ctx set up and not yet released

    std::string xml() const;           // output tree rendered as the host renders it
    // Log lines with the "XXX: TESK: ctx=%p," prefix removed, e.g. "TRC:Start".
    std::vector<std::string> messages() const;
    size_t count(const std::string &message) const; // occurrences among messages()
};

using Entry = uint32_t (*)(tesk_map_ctx_t *, tesk_node_t *, tesk_node_t *);

// Parses xml (the document's root element is handed to the entry) and runs
// entry on it; a native reply fills a REPLY tree, an OpenConfig request a
// REQUEST tree. Fails the current test on malformed XML.
void reply(Run &run, Entry entry, const std::string &xml, const Options &opt = {});
void request(Run &run, Entry entry, const std::string &xml, const Options &opt = {});

// A parameterised case's name from readable text: letters and digits kept,
// each word begun with a capital; "NoValue" for no text.
std::string case_name(const char *text);

// Loads an INPUT tree from xml text; NULL and a message on error.
tesk_tree_t *load(const std::string &xml, std::string *error = nullptr);
// First node of a finalized tree reached by a path of tags ("components/component/name").
tesk_node_t *find(tesk_node_t *from, const std::string &path);

// Every line a stand-in has journaled, read through its count and line
// functions: lines(bag_stub_journal_count, bag_stub_journal_line).
template <typename Count, typename Line> std::vector<std::string> lines(Count count, Line line)
{
    std::vector<std::string> all;
    for (decltype(count()) i = 0; i < count(); i++)
        all.push_back(line(i));
    return all;
}

} // namespace ocptest
