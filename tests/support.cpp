/*
 * Runs a plug-in entry on XML text and gathers its results in a Run. reply and request differ just
 * in the kind of output tree they ask for and share call, which frees what the Run held, parses
 * the input, starts a context, attaches the log sink, runs the entry and copies the journal and
 * the error tag out. The sink, the journal and the armed faults lie outside the Run: its
 * destructor resets them, while call leaves the faults alone, so a test arms them before its
 * request.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "mapcall.h"
#include "xmlio.h"

namespace ocptest {
namespace {

void collect(void *arg, int channel, const char *line)
{
    Run *run = static_cast<Run *>(arg);
    (channel == TESK_LOG_TRACE_BUFFER ? run->traces : run->logs).push_back(line ? line : "");
}

void release(Run &run)
{
    // begin_call may not have run, as after a parse error; ctx_live tells whether there is a
    // context to release.
    if (run.ctx_live)
        tesk_ctx_release(&run.ctx);
    run.ctx_live = false;
    tesk_tree_free(run.input);
    tesk_tree_free(run.output);
    run.input = run.output = nullptr;
}

void call(Run &run, Entry entry, const std::string &xml, const Options &opt,
          tesk_tree_kind_t out_kind)
{
    // A Run can serve several calls in a row, and this drops the trees and the context of the one
    // before; node pointers taken from it dangle afterwards.
    release(run);
    run.rc = 0;
    run.error_tag.clear();
    run.logs.clear();
    run.traces.clear();
    run.journal.clear();
    std::string error;
    run.input = load(xml, &error);
    if (!run.input) {
        ADD_FAILURE() << error;
        return;
    }
    run.output = tesk_tree_new(out_kind);
    ocpmap::CallSettings settings;
    settings.op_code = opt.op;
    settings.config_leaf_mode = opt.config_leaf_mode;
    settings.config_leaf_options = opt.config_leaf_options;
    settings.router_type = opt.router_type;
    settings.trace = opt.trace;
    ocpmap::begin_call(settings, &run.op, &run.req, &run.ctx);
    run.ctx_live = true;
    // Comes after begin_call so that it overrides the gate that trace chose; 0 is a setting of its
    // own, which is why -1 means that none is given.
    if (opt.gate_levels >= 0)
        run.ctx._debug_ctx.level_mask = (uint32_t)opt.gate_levels;
    if (opt.trace_buffer >= 0)
        run.ctx.trace_buffer_on = (uint32_t)opt.trace_buffer;

    tesk_journal_clear();
    tesk_journal_enable(!opt.journal        ? TESK_JOURNAL_OFF
                        : opt.journal_all ? TESK_JOURNAL_ALL
                                          : TESK_JOURNAL_CALLS);
    tesk_log_set_sink(collect, &run);
    run.rc = entry(&run.ctx, ocpxml::document_element(run.input), tesk_tree_root(run.output));
    // The sink holds a pointer to this Run, so it is detached as soon as the entry returns.
    tesk_log_set_sink(nullptr, nullptr);
    tesk_journal_enable(0);

    for (size_t i = 0; opt.journal && i < tesk_journal_count(); i++)
        run.journal.push_back(tesk_journal_line(i));
    run.error_tag = run.req.error_tag ? run.req.error_tag : "";
    tesk_tree_finalize(run.output);
}

} // namespace

Run::Run() = default;

Run::~Run()
{
    tesk_log_set_sink(nullptr, nullptr);
    release(*this);
    tesk_strdup_free_all();
    tesk_fault_clear();
    tesk_journal_enable(0);
    tesk_journal_clear();
}

std::string Run::xml() const
{
    std::string error;
    std::string text = ocpxml::render(output, &error);
    if (!output)
        ADD_FAILURE() << "no output tree: the entry was not run";
    else if (!error.empty())
        ADD_FAILURE() << "output cannot be rendered: " << error;
    return text;
}

// "TRC: TESK: ctx=0x1234,Start" -> "TRC:Start"
std::vector<std::string> Run::messages() const
{
    static const char kMarker[] = ": TESK: ctx=";
    std::vector<std::string> out;
    out.reserve(logs.size());
    for (const std::string &line : logs) {
        // A line without the marker, or without a comma after it, is kept whole: npos from the
        // first search is handed on to the test of the second.
        size_t level_end = line.find(kMarker);
        size_t comma = level_end == std::string::npos ? level_end : line.find(',', level_end);
        if (comma == std::string::npos)
            out.push_back(line);
        else
            out.push_back(line.substr(0, level_end) + ":" + line.substr(comma + 1));
    }
    return out;
}

size_t Run::count(const std::string &message) const
{
    size_t n = 0;
    for (const std::string &m : messages())
        n += m == message;
    return n;
}

void reply(Run &run, Entry entry, const std::string &xml, const Options &opt)
{
    call(run, entry, xml, opt, TESK_TREE_REPLY);
}

void request(Run &run, Entry entry, const std::string &xml, const Options &opt)
{
    call(run, entry, xml, opt, TESK_TREE_REQUEST);
}

std::string case_name(const char *text)
{
    if (!text)
        return "NoValue";
    std::string out;
    bool word = true;
    for (const char *c = text; *c; c++) {
        if (!isalnum((unsigned char)*c)) {
            word = true;
            continue;
        }
        out += word ? (char)toupper((unsigned char)*c) : *c;
        word = false;
    }
    return out;
}

tesk_tree_t *load(const std::string &xml, std::string *error)
{
    std::string message;
    tesk_tree_t *tree = ocpxml::load(xml, "(inline)", &message);
    if (error)
        *error = message;
    return tree;
}

tesk_node_t *find(tesk_node_t *from, const std::string &path)
{
    if (!from)
        return nullptr;
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    // Searches depth first and backs up: for component/name, a first component without a name
    // leads on to the next component.
    for (uint32_t i = 0; from->children && i < from->child_count; i++) {
        tesk_node_t *child = &from->children[i];
        if (!child->tag || first != child->tag)
            continue;
        if (slash == std::string::npos)
            return child;
        if (tesk_node_t *found = find(child, path.substr(slash + 1)))
            return found;
    }
    return nullptr;
}

} // namespace ocptest
