// Failure sweeps of the entries: each fixture is run once per framework call it
// makes, with that call failing, and the entry's result, what it added and what
// it logged are held to a table keyed by the failed call. A call that no row
// covers fails the sweep, so a new mapper brings its rows along.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support.h"
#include "support_entries.h"
#include "support_journal.h"

extern "C" {
// With C linkage the linker matches these by name alone and does not compare parameters, so a
// changed signature in the plug-in must be carried over here by hand.
uint32_t ymap_ox_oc_plat_openconfigplatformfan_augment_lvla_state(tesk_map_ctx_t *, tesk_node_t *,
                                                                  tesk_node_t *);
uint32_t ymap_ox_oc_plat_openconfigplatformext_augment_lvla_state(tesk_map_ctx_t *, tesk_node_t *,
                                                                  tesk_node_t *);
uint32_t ymap_ox_oc_plat_openconfigplatformpsu_augment_lvla_config(tesk_map_ctx_t *,
                                                                   tesk_node_t *, tesk_node_t *);
uint32_t ymap_ox_oc_plat_openconfigplatformlinecard_augment_lvla_component(tesk_map_ctx_t *,
                                                                           tesk_node_t *,
                                                                           tesk_node_t *);
uint32_t ymap_ox_oc_plat_openconfigplatform_augment_lvla_state(tesk_map_ctx_t *, tesk_node_t *,
                                                               tesk_node_t *);
}

namespace {

// A framework code the plug-in does not know (and not RC_SKIP).
constexpr uint32_t kFault = 0xaaf2e700u;

// The namespaces come before the fixture strings built from them: objects at namespace scope in
// one file are initialised in the order of their definitions, so kInventory and kConfigurations
// below need these already made.
const std::string kOperNs = "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper";
const std::string kCfgNs = "http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-cfg";
const std::string kOc = "http://openconfig.net/yang/platform";

// The framework calls whose result the plug-in is given to act on, with the
// short name a key uses and the journal fields that name the call's subject.
// Hierarchy, itree-stack and string-copy calls are left out: the walk does not
// look at their results, and a failed one only unsettles the stand-in's state.
struct Swept {
    // The exact name as it stands in the journal. It is compared with the first word of a line and
    // handed to tesk_fault_add, so a misspelt name would silently leave the call out of the sweep.
    const char *func;
    // Several functions may share one shorthand, as the three node-info variants do with "info". A
    // row then holds whichever variant a mapper uses, while the injection still goes by func.
    const char *shorthand;
    // The journal fields joined with "/" in this order. Path "/inventory/entities/entity" and leaf
    // "name" give "/inventory/entities/entity/name", which is how the rows spell the subject.
    std::vector<const char *> subject;
};
// Adding a function here makes its calls show up as uncovered until rows for them exist. The order
// of the entries does not matter, but the order of the subject fields does, because it shapes the
// keys.
const Swept kSwept[] = {
    {"tesk_map_datatree_add_path_flagged", "add", {"path"}},
    {"tesk_map_get_node_info", "info", {"path", "leaf"}},
    {"tesk_map_get_node_info_mpls_static", "info", {"path", "container", "leaf"}},
    {"tesk_map_get_node_info_inv_thresh_static", "info", {"path", "level", "container", "leaf"}},
    {"tesk_map_search_or_add_list", "search_or_add", {"list_path"}},
    {"tesk_map_update_current_list_node", "current", {"list_path"}},
    {"tesk_add_to_output_list_ctx", "list_add", {"tag"}},
    {"tesk_remove_from_output_list_ctx", "list_remove", {"tag"}},
    {"tesk_map_check_oc_leafref", "leafref", {"list_path"}},
};

// The outcome steers both check, which picks the expected return code by it, and expected_adds,
// which decides by it whether adds made by other activations after the failure are still due.
enum Outcome {
    ENDS,    // the failure is the result: the entry returns it and adds nothing more
    GOES_ON, // only logged, or not looked at: the entry returns RC_OK and the walk goes on
};

// What failing a call must do. `logged` is the one new error line ("" for
// none; %d is the failure's code, %s any text). `lost` are the paths that
// the failing mapper then no longer adds ("*": nothing more of it); for
// GOES_ON, `gained` are the "path=value" adds it makes instead.
struct Row {
    // Must equal the key that baseline builds, character by character: the caller without its
    // common prefix, the shorthand and the subject, with one space between them. A key without a
    // number covers each occurrence.
    std::string key; // "<caller> <call> <subject>", or with " #n" for the nth such call
    Outcome outcome;
    // Matched against the whole error line without its "ERR:" prefix. An empty pattern is a claim
    // too: the failure must then bring no error line that the baseline lacks.
    std::string logged = "";
    // Compared with the path part of the adds that the failing activation makes after the failed
    // call. Adds made before it, or by another activation, are not touched by this list.
    std::vector<std::string> lost = {};
    std::vector<std::string> gained = {};
    // Nonzero where the removal itself fails: the list_remove rows have 1, because the entry put
    // on the output list is still there when the walk returns.
    size_t left_listed = 0; // native entries the output list keeps
    // Differs from the injected code where the entry turns the failure into a verdict of its own,
    // as in the keyed edit fixture. check then also leaves the error path count and the error tag
    // alone.
    uint32_t result = kFault; // what ENDS returns, when not the failure itself
};

// One entry call that can be repeated at will. Each run starts from the same xml and op, and the
// sweep relies on that repetition: the nth call of a function must be the same call in the
// baseline and in the failing run.
struct Fixture {
    const char *what;
    ocptest::Entry entry;
    std::string xml;
    uint32_t op;
    bool request;
    std::vector<Row> rows = {}; // tried before the direction's common rows
    // False states that the baseline makes no swept call at all. sweep checks it in both
    // directions, so a fixture that stops reaching the mappers cannot pass as an empty sweep.
    bool makes_calls = true;
};

// One framework call of a baseline run.
struct Call {
    // func and nth together pick the call for tesk_fault_add, whereas key and occurrence pick the
    // row. The two counts differ: the third add of a run may be the first one with its key, giving
    // nth 3 and occurrence 1.
    std::string func;
    size_t nth;        // among the calls of func, from 1
    std::string key;   // without " #n"
    size_t occurrence; // n of " #n"
    // How many adds the baseline had made when this call began. It is also the index in
    // Baseline::adds of the call's own add, if the call is one.
    size_t adds_before;
    int frame;         // the calling function's activation
};

// What a run without an injected failure does. Each failing run is judged by its difference from
// this record, so errors that the fixture causes by itself do not count against a row.
struct Baseline {
    uint32_t rc = 0;
    std::vector<Call> calls;
    std::vector<std::string> adds;
    // Runs parallel to adds: entry i is the activation that made adds[i], or 0 for an add outside
    // any traced function. Both must be appended together.
    std::vector<int> add_frames;
    std::vector<std::string> errors;
    size_t error_paths = 0;
    std::string error_tag;
};

// Shortens a traced function name to the caller part of a key.
// "__ymap_xo_oc_plat_varnokzemzqinvmgrcfg_lvla_inventoryconfigurations_entity" becomes
// "cfg:lvla_inventoryconfigurations_entity"; the "cfg:" keeps configuration mappers apart from
// operational ones.
std::string strip_prefix(std::string name)
{
    if (name.compare(0, 2, "__") == 0)
        name = name.substr(2);
    // The first match wins, so the bare "ymap_ox_oc_plat_" has to stay last. It leaves the module
    // name on the augment mappers, as in "openconfigplatformext_leaf_lvla_entityid"; placed
    // earlier, it would also leave "openconfigplatform_" on the component mappers and their rows
    // would no longer match.
    static const std::pair<const char *, const char *> kPrefixes[] = {
        {"ymap_xo_oc_plat_varnokzemzqinvmgroper_", ""},
        {"ymap_xo_oc_plat_varnokzemzqinvmgrcfg_", "cfg:"},
        {"ymap_ox_oc_plat_openconfigplatform_", ""},
        {"ymap_ox_oc_plat_", ""},
    };
    for (const auto &p : kPrefixes)
        if (name.compare(0, strlen(p.first), p.first) == 0)
            return p.second + name.substr(strlen(p.first));
    return name;
}

// "func a=.. b=.. -> 0x.." -> func
std::string func_of(const std::string &line)
{
    return line.substr(0, line.find(' '));
}

// A path add as "path=value", "path[+]=(sel)" for a new list entry.
std::string add_text(const std::string &line)
{
    // " value=" is 7 characters long, so v is where the value starts. The value runs up to "
    // source_op=" and not to the next space, so that a value containing spaces is kept whole.
    size_t v = line.find(" value=") + 7;
    std::string value = line.substr(v, line.find(" source_op=", v) - v);
    std::string path = ocptest::journal_field(line, "path");
    if (ocptest::journal_field(line, "new_list_instance") == "1")
        path += "[+]";
    return path + "=" + value;
}

bool is_add(const std::string &line)
{
    // An injected failure is journaled as well but added nothing, so it is left out. The adds of a
    // failing run can thus be compared directly with what expected_adds derives.
    return func_of(line) == "tesk_map_datatree_add_path_flagged" &&
           line.find(" (injected)") == std::string::npos;
}

// The function and message of a journaled trace-buffer line
// ("_lstrace flags=.. line=#3: TRC: func:12 ctx=0x..,Start -> 0x0").
bool trace_of(const std::string &line, std::string *func, std::string *message)
{
    // Returns false and leaves both outputs untouched for a line that is no trace or has neither
    // marker. The sample line above gives func "func" and message "Start".
    if (func_of(line) != "_lstrace")
        return false;
    size_t at = line.find(": TRC: ");
    if (at == std::string::npos)
        at = line.find(": ERR: ");
    if (at == std::string::npos)
        return false;
    // Both markers, ": TRC: " and ": ERR: ", are 7 characters long, so one step reaches the
    // function name, which ends at the next colon.
    at += 7;
    *func = line.substr(at, line.find(':', at) - at);
    // The comma is searched from " ctx=" on, so one further left cannot cut the message short. The
    // result is cut at the last " -> ", because the message may contain an arrow itself.
    size_t comma = line.find(',', line.find(" ctx=", at));
    size_t tail = line.rfind(" -> ");
    *message = line.substr(comma + 1, tail - comma - 1);
    return true;
}

// Error messages in the order they were logged, with the 4 characters of "ERR:" removed so that
// the patterns in the rows need not repeat them.
std::vector<std::string> errors_of(const ocptest::Run &run)
{
    std::vector<std::string> out;
    for (const std::string &m : run.messages())
        if (m.compare(0, 4, "ERR:") == 0)
            out.push_back(m.substr(4));
    return out;
}

// The baseline and the failing runs both go through here, which keeps them alike apart from
// journal_all. The baseline sets it and reads the trace lines to find callers; a failing run does
// without and is searched for its add lines only.
void run_fixture(ocptest::Run &run, const Fixture &f, bool journal_all)
{
    ocptest::Options opt = ocptest::journaled(f.op);
    opt.journal_all = journal_all;
    if (f.request)
        ocptest::request(run, f.entry, f.xml, opt);
    else
        ocptest::reply(run, f.entry, f.xml, opt);
}

// Runs the fixture undisturbed and replays its journal. Start and End traces drive a stack of
// active functions, and each swept call is credited to the function on top, which gives the caller
// part of its key and the activation its adds belong to.
Baseline baseline(const Fixture &f)
{
    ocptest::Run run;
    run_fixture(run, f, true);
    Baseline b;
    b.rc = run.rc;
    b.errors = errors_of(run);
    b.error_paths = tesk_ctx_error_path_count(&run.ctx);
    b.error_tag = run.error_tag;

    // A function that logs "Start" without ever logging "End" (a conversion)
    // is not the caller of what follows it.
    std::map<std::string, int> balance;
    std::string func, message;
    // This pass covers the whole journal before any caller is assigned, because at a Start it is
    // not yet known whether an End follows. Bit 1 stands for Start and bit 2 for End, so 3 means
    // that the function logs both somewhere in the run.
    for (const std::string &line : run.journal)
        if (trace_of(line, &func, &message) && (message == "Start" || message == "End"))
            balance[func] |= message == "Start" ? 1 : 2;

    std::vector<std::pair<std::string, int>> stack; // function, activation
    // Each Start gets a new number, so a mapper that runs for two entities has two activations.
    // With the function name alone, adds for the second entity would be mistaken for later adds of
    // the first.
    int activations = 0;
    // nth counts by function name and seen by key. Both are incremented before use, so the
    // numbering starts at 1.
    std::map<std::string, size_t> nth, seen;
    for (const std::string &line : run.journal) {
        if (trace_of(line, &func, &message)) {
            if (message == "Start" && balance[func] == 3)
                stack.emplace_back(func, ++activations);
            else if (message == "End")
                for (size_t i = stack.size(); i-- > 0;)
                    if (stack[i].first == func) {
                        // Cuts the stack at the innermost activation of this function and also
                        // drops whatever lies above it, so an inner function that returned without
                        // its End does not linger as a caller. An End with no matching entry
                        // changes nothing.
                        stack.resize(i);
                        break;
                    }
            continue;
        }
        std::string f_name = func_of(line);
        const Swept *s = nullptr;
        for (const Swept &w : kSwept)
            if (f_name == w.func)
                s = &w;
        // Activation 0 marks calls made while no traced function is active; their keys have
        // "(entry)" as the caller. Real activations start at 1.
        int frame = stack.empty() ? 0 : stack.back().second;
        if (s) {
            std::string subject;
            for (const char *field : s->subject)
                subject += (subject.empty() ? "" : "/") + ocptest::journal_field(line, field);
            std::string caller = stack.empty() ? "(entry)" : strip_prefix(stack.back().first);
            // b.adds.size() is read before this line's own add is appended further down. If the
            // order were turned round, adds_before would count the call itself and expected_adds
            // would keep the very add that failed.
            Call c{f_name, ++nth[f_name], caller + " " + s->shorthand + " " + subject, 0,
                   b.adds.size(), frame};
            c.occurrence = ++seen[c.key];
            b.calls.push_back(c);
        }
        // Tested separately from the swept call above, since an add is both: a call that can be
        // failed and an effect that is recorded.
        if (is_add(line)) {
            b.adds.push_back(add_text(line));
            b.add_frames.push_back(frame);
        }
    }
    return b;
}

// printf-like pattern: %d is the failure's code, %s any text.
bool matches(const std::string &pattern, const std::string &text)
{
    // The pattern is turned into a regular expression: "rc - %d %s" becomes "rc - -1426921728 .*",
    // the number being kFault read as signed.
    std::string re;
    for (size_t i = 0; i < pattern.size(); i++) {
        if (pattern.compare(i, 2, "%d") == 0) {
            re += std::to_string((int32_t)kFault);
            i++;
        } else if (pattern.compare(i, 2, "%s") == 0) {
            re += ".*";
            i++;
        } else {
            // Characters with a meaning in a regular expression are escaped, so that
            // "thresh_param[%s][%s]" matches its brackets literally and a dot in "Ignoring..."
            // matches only a dot.
            if (strchr("\\^$.|?*+()[]{}", pattern[i]))
                re += '\\';
            re += pattern[i];
        }
    }
    // regex_match needs the whole line to fit. Text after the pattern fails unless the pattern
    // ends in %s, and a space too many or too few counts as a difference.
    return std::regex_match(text, std::regex(re));
}

// Own rows are tried before common ones, and within a list the first fit wins, so a numbered row
// must precede a plain one with the same key. The pointer refers into the vectors passed in and is
// good only while they stay unchanged.
const Row *row_for(const Call &c, const std::vector<Row> &own, const std::vector<Row> &common)
{
    // A numbered own row leaves the other occurrences to the common rows. In the fan fixture the
    // value add "#1" finds the fixture's own ENDS row, while "#2" falls through to the common
    // GOES_ON row.
    std::string numbered = c.key + " #" + std::to_string(c.occurrence);
    for (const std::vector<Row> *rows : {&own, &common})
        for (const Row &r : *rows)
            if (r.key == numbered || r.key == c.key)
                return &r;
    return nullptr;
}

// Whether the failing mapper's later add `add` ("path=value") is one it no longer makes.
bool lost_here(const Row &row, const std::string &add)
{
    // Cuts at the first "=", so only the path decides. A new list entry keeps its marker:
    // "/components/component[+]=(sel)" is compared as "/components/component[+]".
    std::string path = add.substr(0, add.find('='));
    return std::any_of(row.lost.begin(), row.lost.end(),
                       [&](const std::string &l) { return l == "*" || l == path; });
}

// The error lines of a run that its baseline does not have.
std::vector<std::string> fresh_errors(const Baseline &b, const ocptest::Run &run)
{
    // A multiset, because equal lines may repeat: with two in the baseline and three in the run,
    // one is fresh. Baseline lines that the run lacks are not reported, as a walk that ends early
    // never reaches them.
    std::multiset<std::string> before(b.errors.begin(), b.errors.end());
    std::vector<std::string> fresh;
    for (const std::string &e : errors_of(run)) {
        auto it = before.find(e);
        if (it != before.end())
            before.erase(it);
        else
            fresh.push_back(e);
    }
    return fresh;
}

// What a run that fails call c must add: the baseline's adds before it, then
// those the failing mapper still makes, then (GOES_ON) the rest of the walk.
std::vector<std::string> expected_adds(const Baseline &b, const Call &c, const Row &row)
{
    // Everything before the failed call must have happened exactly as in the baseline, in the same
    // order, whatever the outcome.
    std::vector<std::string> adds(b.adds.begin(), b.adds.begin() + c.adds_before);
    // The comparison counts as 1 for an add, which skips the failed add itself. With adds a0 to a3
    // and a1 failing, adds_before is 1 and the scan starts at a2; a failed lookup at the same
    // point would start at a1.
    size_t from = c.adds_before + (c.func == "tesk_map_datatree_add_path_flagged");
    for (size_t i = from; i < b.adds.size(); i++) {
        bool own = b.add_frames[i] == c.frame;
        // The failing activation keeps its later adds unless the row lists them as lost, and this
        // holds for ENDS as well. Adds of other activations stay only for GOES_ON. This is why a
        // mapper that stops after its first failed add needs "*" in its row.
        if (own ? !lost_here(row, b.adds[i]) : row.outcome == GOES_ON)
            adds.push_back(b.adds[i]);
    }
    // Appended last whatever their real position. For GOES_ON that does no harm, since check sorts
    // everything after the failed call before comparing.
    adds.insert(adds.end(), row.gained.begin(), row.gained.end());
    return adds;
}

// Holds one failing run to its row. Besides the result it looks at the state left in the context,
// since a walk that returns early could leave levels pushed or list entries behind.
void check(const Fixture &f, const Baseline &b, const Call &c, const Row &row,
           const ocptest::Run &run)
{
    // GOES_ON is held to the baseline's own result, so the failure must not change what the entry
    // returns.
    EXPECT_EQ(run.rc, row.outcome == ENDS ? row.result : b.rc);
    // The walk has to leave each level it entered on the failing path too, so the depth is back at
    // zero however it ended.
    EXPECT_EQ(tesk_ctx_hierarchy_depth(&run.ctx), 0u);
    EXPECT_EQ(tesk_ctx_hierarchy_faults(&run.ctx), 0u);
    EXPECT_EQ(tesk_ctx_output_list_size(&run.ctx), row.left_listed);
    if (f.request) {
        // Only request fixtures are held to these three: an empty itree, walk_all cleared and no
        // list delete mode left set, even when the walk was cut short.
        EXPECT_EQ(tesk_ctx_itree_size(&run.ctx), 0u);
        EXPECT_EQ(run.req.walk_all, 0u);
        EXPECT_EQ(run.req.list_delete_mode, (uint32_t)LIST_DELETE_NONE);
    }
    // A framework code goes up without an error path or error_tag of its own.
    if (row.outcome == GOES_ON || row.result == kFault) {
        // At most, not equal: a walk that ends early may never reach the place where the baseline
        // recorded an error path of its own.
        EXPECT_LE(tesk_ctx_error_path_count(&run.ctx), b.error_paths);
        EXPECT_TRUE(run.error_tag.empty() || run.error_tag == b.error_tag) << run.error_tag;
    }

    std::vector<std::string> fresh = fresh_errors(b, run);
    if (row.logged.empty()) {
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty vector.
        EXPECT_TRUE(fresh.empty()) << fresh.front();
    } else {
        // The count and the text are checked apart, so a second unexpected line fails the test
        // even if the first one fits the pattern.
        EXPECT_EQ(fresh.size(), 1u);
        EXPECT_TRUE(!fresh.empty() && matches(row.logged, fresh.front()))
            << (fresh.empty() ? "nothing" : fresh.front()) << " is not " << row.logged;
    }

    std::vector<std::string> adds, expected = expected_adds(b, c, row);
    for (const std::string &line : run.journal)
        if (is_add(line))
            adds.push_back(add_text(line));
    if (row.outcome == GOES_ON) { // the walk's later adds in any order
        // The run may have made fewer adds than the baseline had by then, hence the min, which
        // keeps the iterator within the vector. expected always begins with adds_before entries
        // and needs no such guard. The part before the failure stays in order on both sides.
        std::sort(adds.begin() + std::min(adds.size(), c.adds_before), adds.end());
        std::sort(expected.begin() + c.adds_before, expected.end());
    }
    EXPECT_EQ(adds, expected);
}

// Takes a baseline of each fixture, then runs the fixture once more per recorded call with that
// call failing. Only calls are checked for a row, not rows for a call, so a row may name something
// that no fixture does.
void sweep(const std::vector<Fixture> &fixtures, const std::vector<Row> &common)
{
    std::set<std::string> uncovered;
    for (const Fixture &f : fixtures) {
        SCOPED_TRACE(f.what);
        Baseline b = baseline(f);
        // An empty baseline would skip the loop below and pass without testing anything, so the
        // fixture has to say whether calls are due.
        EXPECT_EQ(!b.calls.empty(), f.makes_calls);
        for (const Call &c : b.calls) {
            std::string name = c.key + " #" + std::to_string(c.occurrence);
            const Row *row = row_for(c, f.rows, common);
            if (!row) {
                // Collected in a set and reported once after all fixtures, so one run of the test
                // names each missing row instead of stopping at the first.
                uncovered.insert(name);
                continue;
            }
            SCOPED_TRACE("failing " + name);
            ocptest::Run run;
            // c.nth counts within the whole run, over all callers and subjects. It hits the
            // intended call because the run repeats the baseline up to that point; a fixture whose
            // call order varied would fail a different call than the row describes.
            tesk_fault_add(c.func.c_str(), nullptr, (unsigned)c.nth, kFault);
            run_fixture(run, f, false);
            check(f, b, c, *row, run);
        }
    }
    std::string list;
    for (const std::string &k : uncovered)
        list += "\n  " + k;
    // The names listed here are complete keys with their number and can be copied into a Row;
    // without the number the row covers each occurrence.
    EXPECT_TRUE(uncovered.empty()) << "calls without a row:" << list;
}

} // namespace

namespace {

// cls carries the class in its upper 16 bits and the sub class in the lower ones: 720899 is 11 *
// 65536 + 3, a fan sensor, and 655375 is 10 * 65536 + 15, the linecard. more lands inside
// attributes, beside the bag, so it may bring a second inv-basic-bag.
std::string entity(const std::string &name, const std::string &cls, const std::string &more)
{
    return "<entity><name>" + name + "</name><attributes><inv-basic-bag>"
           "<composite-class-code>" + cls + "</composite-class-code></inv-basic-bag>" +
           more + "</attributes></entity>";
}

// Without units the element is left out altogether rather than written empty. Of the sensors below
// only the output power gives units.
std::string reading(const std::string &value, const std::string &units = "")
{
    return "<env-sensor-info-xml><value>" + value + "</value>" +
           (units.empty() ? "" : "<units>" + units + "</units>") + "</env-sensor-info-xml>";
}

// tag names the level, such as minor-lo, and becomes the element around the bag. evaluation and
// notification are the two flags that the alarm rows of the reply test fail one by one.
std::string level(const std::string &tag, const char *value, const char *evaluation,
                  const char *notification)
{
    return "<" + tag + "><thresh-bag><threshold-value>" + value + "</threshold-value>"
           "<threshold-evaluation>" + evaluation + "</threshold-evaluation>"
           "<threshold-notification-enabled>" + notification +
           "</threshold-notification-enabled></thresh-bag></" + tag + ">";
}

// Sensors of class 11 by sub class: 5 power, 3 fan, 2 temperature, 4 current, 1 voltage.
const std::string kInventory =
    "<inventory xmlns=\"" + kOperNs + "\"><entities>"
    "<entity><name>PS0 Output Power</name><attributes>"
    "<inv-basic-bag><description>supply</description><name>PS0</name>"
    "<serial-number>S1</serial-number><unique-id>U1</unique-id>"
    "<composite-class-code>720901</composite-class-code></inv-basic-bag>" +
    reading("250.7", "watts") +
    "</attributes><subentities><subentity><name>A1</name><subentity-name>SA1</subentity-name>"
    "</subentity></subentities></entity>" +
    entity("Fan 0", "720899", reading("5000")) +
    entity("Temp 0", "720898",
           reading("40") + "<env-sensor-info><average>39</average><minimum>30</minimum>"
                           "<maximum>45</maximum><interval>60</interval></env-sensor-info>"
                           "<threshold>" + level("minor-lo", "50", "true", "true") +
               level("critical-lo", "80", "false", "true") + "</threshold>") +
    entity("PS0 Input Current", "720900", reading("980")) +
    entity("PS0 Input Voltage", "720897", reading("12000")) +
    // A power supply (class 6) and a linecard (class 10, 15).
    entity("PS1", "393216",
           "<inv-basic-bag><power-capacity>3000</power-capacity></inv-basic-bag>"
           "<fru-info><card-administrative-state>1</card-administrative-state></fru-info>") +
    entity("LC0", "655375",
           "<inv-basic-bag><allocated-power>150</allocated-power></inv-basic-bag>"
           "<fru-info><power-administrative-state>1</power-administrative-state>"
           "<card-operational-state>2</card-operational-state></fru-info>"
           "<node-id><node-id>768</node-id></node-id>") +
    "</entities></inventory>";

// Entry A has both name and name-zq and entry B only name, so the walk meets an entry with the
// second key leaf and one without it.
const std::string kConfigurations = "<inventory-configurations xmlns=\"" + kCfgNs +
                                    "\"><entity><name>A</name><name-zq>A</name-zq></entity>"
                                    "<entity><name>B</name></entity></inventory-configurations>";

// Reply direction: native inventory data in, component paths out. The rows are put together from a
// fixed table and from loops over the regular mapper families, and both trees are swept against
// the same list, with the "cfg:" prefix keeping their keys apart.
TEST(ReplyFailureSweep, EveryFailingCallEndsTheWalkOrIsOnlyLogged)
{
    // Ends in a space, so that the shorthand and the subject can be appended to form a key.
    const std::string sensor = "man_leaf_lvla_inventory_envsensorinfoxml_value ";
    const std::string oc = "/components/component/";
    // What the sensor mapper no longer adds once the entity name cannot be read. used-power is not
    // among them, so it is still expected for the output power sensor after that failure.
    const std::vector<std::string> supply_leaves = {
        oc + "power-supply/state/output-power", oc + "power-supply/state/input-current",
        oc + "power-supply/state/input-voltage"};
    // Shared by the alarm and statistics mappers. The trailing %s takes in whatever text they
    // print after the code.
    const std::string temp_class = "tesk_map_get_node_info failed to get zq_class_index from "
                                   "/inventory/entities/entity/attributes/inv-basic-bag "
                                   "Ignoring... rc - %d %s";
    // The units row shows how lost and gained work together: used-power and output-power are
    // dropped with their baseline values and then expected again with 250.7, the reading as it
    // stands in the fixture.
    std::vector<Row> rows = {
        // The list-entry walk: a failed naming of the list ends the walk; the
        // output-list results are not looked at.
        {"lvla_inventory_entities_entity current /inventory/entities/entity", ENDS, ""},
        {"lvla_inventory_entities_entity list_add entity", GOES_ON, ""},
        {"lvla_inventory_entities_entity list_remove entity", GOES_ON, "", {}, {}, 1},
        {"lvla_inventory_subentities_subentity current "
         "/inventory/entities/entity/subentities/subentity",
         ENDS, ""},
        {"lvla_inventory_subentities_subentity list_add subentity", GOES_ON, ""},
        {"lvla_inventory_subentities_subentity list_remove subentity", GOES_ON, "", {}, {}, 1},
        {"cfg:lvla_inventoryconfigurations_entity current /inventory-configurations/entity", ENDS,
         ""},
        {"cfg:lvla_inventoryconfigurations_entity list_add entity", GOES_ON, ""},
        {"cfg:lvla_inventoryconfigurations_entity list_remove entity", GOES_ON, "", {}, {}, 1},
        // List and key mappers.
        {"list_lvla_inventory_entities_entity info /inventory/entities/entity/name", GOES_ON,
         "Error in tesk_map_get_node_info - %d"},
        {"list_lvla_inventory_entities_entity search_or_add /components/component", ENDS, ""},
        {"leaf_lvla_inventory_entity_name add /components/component/name", ENDS, ""},
        {"list_lvla_inventory_subentities_subentity add "
         "/components/component/subcomponents/subcomponent",
         ENDS, ""},
        {"leaf_lvla_inventory_subentity_name add "
         "/components/component/subcomponents/subcomponent/name",
         ENDS, ""},
        {"cfg:list_lvla_inventoryconfigurations_entity add /components/component", ENDS, ""},
        {"cfg:leaf_lvla_inventoryconfigurations_entity_name add /components/component/name", ENDS,
         ""},
        {"cfg:leaf_lvla_inventoryconfigurations_entity_namezq add /components/component/name",
         ENDS, ""},
        // Copied bag leaves: the last add is the result, an earlier one is not reported.
        {"leaf_lvla_inventory_subentity_subentityname add "
         "/components/component/subcomponents/subcomponent/config/name",
         GOES_ON, ""},
        {"leaf_lvla_inventory_subentity_subentityname add "
         "/components/component/subcomponents/subcomponent/state/name",
         ENDS, ""},
        {"leaf_lvla_inventory_invbasicbag_description add /components/component/state/description",
         ENDS, ""},
        {"leaf_lvla_inventory_invbasicbag_name add /components/component/config/name", GOES_ON,
         ""},
        {"leaf_lvla_inventory_invbasicbag_name add /components/component/state/name", ENDS, ""},
        {"leaf_lvla_inventory_invbasicbag_serialnumber add /components/component/state/serial-no",
         ENDS, ""},
        {"leaf_lvla_inventory_invbasicbag_uniqueid add /components/component/state/id", GOES_ON,
         ""},
        {"leaf_lvla_inventory_invbasicbag_uniqueid add /components/component/state/entity-id",
         ENDS, ""},
        // The type: a failed model-name lookup keeps the type.
        {"man_leaf_lvla_inventory_invbasicbag_compositeclasscode info "
         "/inventory/entities/entity/attributes/inv-basic-bag/model-name",
         GOES_ON,
         "tesk_map_get_node_info_mpls_static failed /inventory/entities/entity/attributes/"
         "inv-basic-bag model-name: %s rc - %d"},
        {"man_leaf_lvla_inventory_invbasicbag_compositeclasscode add "
         "/components/component/state/type",
         ENDS,
         "ymap_xo_oc_plat_varnokzemzqinvmgroper_man_leaf_lvla_inventory_invbasicbag_"
         "compositeclasscode : Error in tesk_map_datatree_add_path_flagged - %d"},
        // Sensor readings: lookups are logged and skip what they decide; an
        // add is logged and is the result only when it is the last one made.
        {sensor + "info /inventory/entities/entity/attributes/inv-basic-bag/composite-class-code",
         GOES_ON,
         "tesk_map_get_node_info failed to get zq_class_index from "
         "/inventory/entities/entity/attributes/inv-basic-bag rc - %d",
         {"*"}},
        {sensor + "info /inventory/entities/entity/name", GOES_ON,
         "tesk_map_get_node_info failed to get name from /inventory/entities/entity rc - %d",
         supply_leaves},
        {sensor + "info /inventory/entities/entity/attributes/env-sensor-info-xml/units", GOES_ON,
         "tesk_map_get_node_info failed to get units from "
         "/inventory/entities/entity/attributes/env-sensor-info-xml rc - %d",
         {oc + "state/used-power", oc + "power-supply/state/output-power"},
         {oc + "state/used-power=250.7", oc + "power-supply/state/output-power=250.7"}},
        {sensor + "add /components/component/state/used-power", GOES_ON,
         "tesk_map_datatree_add_path_flagged failed for /components/component/state/used-power "
         "rc - %d"},
        {sensor + "add /components/component/power-supply/state/output-power", ENDS,
         "tesk_map_datatree_add_path_flagged failed for "
         "/components/component/power-supply/state/output-power rc - %d"},
        {sensor + "add /components/component/fan/state/speed", ENDS,
         "tesk_map_datatree_add_path_flagged failed for /components/component/fan/state/speed rc "
         "- %d"},
        {sensor + "add /components/component/state/temperature/instant", ENDS,
         "tesk_map_datatree_add_path_flagged failed for "
         "/components/component/state/temperature/instant rc - %d"},
        {sensor + "add /components/component/power-supply/state/input-current", ENDS,
         "tesk_map_datatree_add_path_flagged failed for "
         "/components/component/power-supply/state/input-current rc - %d"},
        {sensor + "add /components/component/power-supply/state/input-voltage", ENDS,
         "tesk_map_datatree_add_path_flagged failed for "
         "/components/component/power-supply/state/input-voltage rc - %d"},
    };
    // Class-gated leaves: a failed class lookup skips the leaf; a failed add
    // ends the walk, and the two-leaf mappers add nothing after it.
    const std::string man = "man_leaf_lvla_inventory_";
    // Begins with a space, so it is appended straight to a mapper name. Here the mappers look up
    // the class that decides whether their leaf applies, so most rows using it lose "*" while the
    // walk goes on.
    const std::string gate = " info /inventory/entities/entity/attributes/inv-basic-bag/"
                             "composite-class-code";
    // Spelt as the mappers log it, with "errorfor" as one word. The pattern has to fit the logged
    // line exactly, so tidying the text here would break the rows that use it.
    const std::string errorfor = "tesk_map_datatree_add_path_flagged returned errorfor ";
    // Where a mapper writes a config and a state leaf, the row for the config add has "*": the
    // state leaf would otherwise still be expected, because it belongs to the same activation. The
    // row for the state add needs nothing, being the last one.
    const std::vector<Row> gated = {
        {man + "invbasicbag_powercapacity" + gate, GOES_ON,
         "tesk_map_get_node_info_mpls_static returned error. Ignoring... rc- %d", {"*"}},
        {man + "invbasicbag_powercapacity add /components/component/power-supply/state/capacity",
         ENDS, errorfor + "/components/component/power-supply/state/capacity oc_power_capacity %s "
                          "rc- %d"},
        {man + "fruinfo_cardadministrativestate" + gate, GOES_ON,
         "tesk_map_get_node_info_mpls_static_info returned error for composite-class-code in "
         "/inventory/entities/entity/attributes/inv-basic-bag. rc - %d",
         {"*"}},
        {man + "fruinfo_cardadministrativestate add /components/component/power-supply/config/enabled",
         ENDS,
         "Error in tesk_map_datatree_add_path_flagged for "
         "/components/component/power-supply/config/enabled rc - %d",
         {"*"}},
        {man + "fruinfo_cardadministrativestate add /components/component/power-supply/state/enabled",
         ENDS,
         "Error in tesk_map_datatree_add_path_flagged for "
         "/components/component/power-supply/state/enabled rc - %d"},
        {man + "fruinfo_poweradministrativestate" + gate, GOES_ON,
         "tesk_map_get_node_info failed to get zq_class_index from "
         "/inventory/entities/entity/attributes/inv-basic-bag. rc - %d",
         {"*"}},
        {man + "fruinfo_poweradministrativestate add "
               "/components/component/linecard/config/power-admin-state",
         ENDS,
         errorfor + "/components/component/linecard/config/power-admin-state "
                    "oc_power_admin_state %s rc- %d",
         {"*"}},
        {man + "fruinfo_poweradministrativestate add "
               "/components/component/linecard/state/power-admin-state",
         ENDS,
         errorfor + "/components/component/linecard/state/power-admin-state "
                    "oc_power_admin_state %s rc- %d"},
        {man + "fruinfo_cardoperationalstate add /components/component/state/oper-status", ENDS,
         "Error in tesk_map_datatree_add_path_flagged for "
         "/components/component/state/oper-status oc_oper_status - %s rc- %d"},
        {man + "invbasicbag_allocatedpower add /components/component/state/allocated-power", ENDS,
         "tesk_map_datatree_add_path_flagged returned error for "
         "/components/component/state/allocated-power allocated-power %s rc- %d"},
        {man + "nodeid_nodeid" + gate, GOES_ON,
         "tesk_map_get_node_info failed to get zq_class_index from "
         "/inventory/entities/entity/attributes/inv-basic-bag. rc - %d",
         {"*"}},
        {man + "nodeid_nodeid add /components/component/linecard/state/slot-id", ENDS,
         "tesk_map_datatree_add_path_flagged returned error for "
         "/components/component/linecard/state/slot-id slot_str: %s rc - %d"},
    };
    rows.insert(rows.end(), gated.begin(), gated.end());
    // Temperature alarms, minor-lo on and critical-lo not: a failed flag
    // lookup counts as false, a failed threshold-value lookup leaves the
    // severity without threshold; the alarm status's add is disregarded.
    const std::string alarm = man + "threshold_threshbag_alarm_";
    // The rest of the key, level, bag and flag, is added in the loop, giving for example
    // ".../threshold/minor-lo/thresh-bag/threshold-evaluation".
    const std::string level_path = " info /inventory/entities/entity/attributes/threshold/";
    // The first %s pair stands for the parameter names and the third for the level, so one pattern
    // serves each level and flag.
    const std::string flag_failed =
        "tesk_map_get_node_info failed to get thresh_param[%s][%s] from "
        "/inventory/entities/entity/attributes/threshold/%s/thresh-bag Ignoring... rc - %d %s";
    const std::string severity = oc + "state/temperature/alarm-severity";
    const std::string threshold = oc + "state/temperature/alarm-threshold";
    // Per mapper one row for the class lookup and one for each of 6 levels with 2 flags, so 3 * 13
    // = 39 rows. Combinations that a mapper never looks up stay unmatched and cost nothing.
    for (const char *mapper : {"status", "severity_minor", "severity_critical"}) {
        rows.push_back({alarm + mapper + gate, GOES_ON, temp_class, {"*"}});
        for (const char *lvl : {"minor-lo", "minor-hi", "major-lo", "major-hi", "critical-lo",
                                "critical-hi"})
            for (const char *flag : {"threshold-evaluation", "threshold-notification-enabled"}) {
                // Only minor-lo is on; its flags decide the status and MINOR.
                Row r{alarm + mapper + level_path + lvl + "/thresh-bag/" + flag, GOES_ON,
                      flag_failed};
                // The status mapper still writes its leaf, only with another value, so the path is
                // both lost and gained. Leaving out the lost part would make the test expect the
                // leaf twice.
                if (std::string(lvl) == "minor-lo" && std::string(mapper) == "status") {
                    r.lost = {oc + "state/temperature/alarm-status"};
                    r.gained = {oc + "state/temperature/alarm-status=false"};
                } else if (std::string(lvl) == "minor-lo") {
                    // Without either flag the level no longer counts as raised, so the severity
                    // mapper adds neither leaf. For severity_critical the list has no effect
                    // unless that mapper adds these paths itself, since only adds of the failing
                    // activation are dropped.
                    r.lost = {severity, threshold};
                }
                rows.push_back(r);
            }
    }
    // There is no add row for severity_critical: critical-lo has its evaluation set to false, and
    // an add by that mapper would be reported as uncovered. A failed severity add takes the
    // threshold with it, while a failed threshold lookup leaves the severity in place.
    const std::vector<Row> alarms = {
        {alarm + "status add " + oc + "state/temperature/alarm-status", GOES_ON, ""},
        {alarm + "severity_minor add " + severity, ENDS,
         "Error in tesk_map_datatree_add_path_flagged for alarm-severity - %d", {"*"}},
        {alarm + "severity_minor" + level_path + "minor-lo/thresh-bag/threshold-value", GOES_ON,
         "tesk_map_get_node_info failed to get minor_lo_thresh_val from "
         "/inventory/entities/entity/attributes/threshold/minor-lo/thresh-bag Ignoring... rc - "
         "%d %s",
         {threshold}},
        {alarm + "severity_minor add " + threshold, ENDS,
         "Error in tesk_map_datatree_add_path_flagged for alarm-threshold - %d"},
    };
    rows.insert(rows.end(), alarms.begin(), alarms.end());
    // Temperature statistics: a failed class lookup skips the leaf; a failed
    // add is the result, unlogged.
    const std::pair<const char *, const char *> stats[] = {
        {"average", "avg"}, {"minimum", "min"}, {"maximum", "max"}, {"interval", "interval"}};
    // Each pair holds the native leaf, which is part of the mapper's name, and the leaf it
    // becomes: "average" ends up as "/components/component/state/temperature/avg".
    for (const auto &s : stats) {
        std::string mapper = std::string("man_leaf_lvla_inventory_envsensorinfo_") + s.first + " ";
        rows.push_back({mapper + "info /inventory/entities/entity/attributes/inv-basic-bag/"
                                 "composite-class-code",
                        GOES_ON, temp_class, {"*"}});
        // Expects no new error line, unlike the sensor and alarm adds above, and the injected code
        // as the entry's result.
        rows.push_back({mapper + "add /components/component/state/temperature/" + s.second, ENDS,
                        ""});
    }
    // Neither fixture has rows of its own, so each call is looked up in the common rows. The op
    // differs, since the second tree is a configuration read.
    sweep({{"operational tree", ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory, kInventory,
            OP_READ_OPER, false, {}},
           {"configuration tree", ymap_xo_oc_plat_varnokzemzqinvmgrcfg_lvla_inventoryconfigurations,
            kConfigurations, OP_READ_CONFIG, false, {}}},
          rows);
}

} // namespace

namespace {

// The augment fixtures put their root element in the namespace of the augmenting module, not in
// that of the platform model, which components() uses for the full tree.
const std::string kFanNs = "http://openconfig.net/yang/platform/fan";
const std::string kPsuNs = "http://openconfig.net/yang/platform/psu";
const std::string kExtNs = "http://openconfig.net/yang/platform/extension";
const std::string kLinecardNs = "http://openconfig.net/yang/platform/linecard";

std::string components(const std::string &inner)
{
    return "<components xmlns=\"" + kOc + "\">" + inner + "</components>";
}

// Request direction: component trees in, native paths out. The common rows treat what augment
// mappers meet during a walk-all as not deciding the result; fixtures that call an augment entry
// directly override this with rows of their own.
TEST(RequestFailureSweep, EveryFailingCallEndsTheWalkOrIsOnlyLogged)
{
    // This path and the three after it serve twice, as the subject in a key and as text in the
    // expected message, so the two cannot drift apart.
    const std::string cls = "/inventory/entities/entity/attributes/inv-basic-bag/composite-class-code";
    const std::string value = "/inventory/entities/entity/attributes/env-sensor-info-xml/value";
    const std::string units = "/inventory/entities/entity/attributes/env-sensor-info-xml/units";
    const std::string admin = "/inventory/entities/entity/attributes/fru-info/card-administrative-state";
    // Stops before the code because the mappers differ in what follows: some log " rc - %d" and
    // others "rc - %d" with no space. The rows append the variant that belongs to their mapper,
    // and the match is exact.
    const std::string cls_rc = "tesk_map_datatree_add_path_flagged returned error for " + cls;
    const std::string cls_error = "Error in tesk_map_datatree_add_path_flagged for " + cls + " - %d";
    // Logged when the component name cannot be looked up. The rows using it are GOES_ON without
    // lost paths, so the adds that the mapper makes afterwards are still expected.
    const std::string key_error = "Error in tesk_map_get_node_info - %d";
    const std::string speed = "man_leaf_lvla_components_fan_state_speed ";
    // Has no trailing space, unlike its neighbours, since the rest of the mapper name, such as
    // "inputcurrent", follows first.
    const std::string psu = "man_leaf_lvla_components_psu_";
    const std::string config_enabled = "man_leaf_lvla_components_powersupply_config_enabled ";

    // Rows of every fixture.
    std::vector<Row> rows = {
        // The list walkers: a failed naming of the list or leafref check ends the walk.
        {"lvla_components_component current /components/component", ENDS, ""},
        {"lvla_components_component leafref /components/component", ENDS,
         "leafref value check fail"},
        {"lvla_components_subcomponents_subcomponent current "
         "/components/component/subcomponents/subcomponent",
         ENDS, ""},
        // List, key and config/name mappers: the add is the result (of a pair of
        // configuration key adds, the second).
        {"list_lvla_components_component add /inventory/entities/entity", ENDS, ""},
        {"list_lvla_components_component add /inventory-configurations/entity", ENDS, ""},
        {"leaf_lvla_components_component_name add /inventory/entities/entity/name", ENDS, ""},
        // The first of the pair too, so that a configuration entry never
        // loses its key unnoticed.
        {"leaf_lvla_components_component_name add /inventory-configurations/entity/name", ENDS,
         ""},
        {"leaf_lvla_components_component_name add /inventory-configurations/entity/name-zq", ENDS,
         ""},
        {"leaf_lvla_components_config_name add "
         "/inventory/entities/entity/attributes/inv-basic-bag/name",
         ENDS, ""},
        {"list_lvla_components_subcomponents_subcomponent add "
         "/inventory/entities/entity/subentities/subentity",
         ENDS, ""},
        {"leaf_lvla_components_subcomponent_name add "
         "/inventory/entities/entity/subentities/subentity/name",
         ENDS, ""},
        {"leaf_lvlc_components_config_name add "
         "/inventory/entities/entity/subentities/subentity/subentity-name",
         ENDS, ""},
        {"leaf_lvla_components_state_serialno add "
         "/inventory/entities/entity/attributes/inv-basic-bag/serial-number",
         ENDS, ""},
        // Used power: the selections are only logged, the value add is the result.
        {"man_leaf_lvla_components_state_usedpower add " + cls, GOES_ON, cls_rc + " rc - %d"},
        {"man_leaf_lvla_components_state_usedpower add " + units, GOES_ON,
         "tesk_map_datatree_add_path_flagged returned error for " + units + " rc - %d"},
        {"man_leaf_lvla_components_state_usedpower add " + value, ENDS,
         "tesk_map_datatree_add_path_flagged returned error for " + value + " rc - %d"},
        // Augment mappers reached in a walk-all: what fails there is not the
        // walk's result; the selections and key lookups are logged.
        {speed + "add " + cls, GOES_ON, cls_rc + "rc - %d"},
        {speed + "add " + value, GOES_ON, ""},
        {"man_leaf_lvla_components_powersupply_state_enabled add " + cls, GOES_ON, cls_error},
        {"man_leaf_lvla_components_powersupply_state_enabled info /components/component/name",
         GOES_ON, key_error},
        {"man_leaf_lvla_components_powersupply_state_enabled add " + admin, GOES_ON,
         "Error in tesk_map_datatree_add_path_flagged for " + admin + " - %d"},
        {"man_leaf_lvla_components_powersupply_state_capacity add "
         "/inventory/entities/entity/attributes/inv-basic-bag/power-capacity",
         GOES_ON,
         "Error in tesk_map_datatree_add_path_flagged for "
         "/inventory/entities/entity/attributes/inv-basic-bag/power-capacity - %d"},
        {"man_leaf_lvla_components_powersupply_state_capacity add " + cls, GOES_ON, cls_error},
        {psu + "inputcurrent add " + cls, GOES_ON, cls_rc + "rc - %d"},
        {psu + "inputvoltage add " + cls, GOES_ON, cls_rc + "rc - %d"},
        {psu + "outputcurrent add " + cls, GOES_ON, cls_rc + " rc - %d"},
        {psu + "outputvoltage add " + cls, GOES_ON, cls_rc + "rc - %d"},
        {psu + "outputpower add " + cls, GOES_ON, cls_rc + "rc - %d"},
        {psu + "outputpower add " + units, GOES_ON,
         "tesk_map_datatree_add_path_flagged returned error for " + units + " rc - %d"},
        {psu + "inputcurrent add " + value, GOES_ON, ""},
        {psu + "inputvoltage add " + value, GOES_ON, ""},
        {psu + "outputcurrent add " + value, GOES_ON, ""},
        {psu + "outputvoltage add " + value, GOES_ON, ""},
        {psu + "outputpower add " + value, GOES_ON, ""},
    };

    // Augment entries called with their own leaf: the dispatched leaf's
    // result is the entry's (#1), the walk-all's after it is not (#2).
    std::vector<Fixture> fixtures = {
        {"components, operational read", ymap_ox_oc_plat_openconfigplatform_lvla_components,
         components("<component><name>A</name><config><name/></config><state><serial-no/></state>"
                    "<subcomponents><subcomponent><name>S</name><config><name/></config>"
                    "</subcomponent></subcomponents><fan><state/></fan></component>"
                    "<component><name>B</name><state><used-power/></state>"
                    "<power-supply><state/></power-supply></component>"),
         OP_READ_OPER, true},
        {"components, configuration read", ymap_ox_oc_plat_openconfigplatform_lvla_components,
         components("<component><name>A</name><config><name>A</name></config></component>"),
         OP_READ_CONFIG, true},
        {"components, keyed edit", ymap_ox_oc_plat_openconfigplatform_lvla_components,
         components("<component><name>A</name></component>"), OP_KEYED_EDIT_1, true,
         // Keys are not counted after a failed naming: the key verdict fails.
         {{"lvla_components_component current /components/component", ENDS,
           "List key node error.", {}, {}, 0, 0xaaf2ee00u}}},
        {"fan state entry", ymap_ox_oc_plat_openconfigplatformfan_augment_lvla_state,
         "<speed xmlns=\"" + kFanNs + "\">5000</speed>", OP_READ_OPER, true,
         {{speed + "add " + value + " #1", ENDS, ""}}},
        {"extension state entry", ymap_ox_oc_plat_openconfigplatformext_augment_lvla_state,
         "<entity-id xmlns=\"" + kExtNs + "\">U1</entity-id>", OP_READ_OPER, true,
         {{"openconfigplatformext_leaf_lvla_entityid add "
           "/inventory/entities/entity/attributes/inv-basic-bag/unique-id #1",
           ENDS, ""},
          {"openconfigplatformext_leaf_lvla_entityid add "
           "/inventory/entities/entity/attributes/inv-basic-bag/unique-id #2",
           GOES_ON, ""}}},
        {"power-supply config entry", ymap_ox_oc_plat_openconfigplatformpsu_augment_lvla_config,
         "<enabled xmlns=\"" + kPsuNs + "\">true</enabled>", OP_READ_OPER, true,
         {{config_enabled + "add " + cls, GOES_ON, cls_error},
          {config_enabled + "info /components/component/name", GOES_ON, key_error},
          {config_enabled + "add " + admin + " #1", ENDS,
           "Error in tesk_map_datatree_add_path_flagged for " + admin + " - %d"},
          {config_enabled + "add " + admin + " #2", GOES_ON,
           "Error in tesk_map_datatree_add_path_flagged for " + admin + " - %d"}}},
        {"linecard entry", ymap_ox_oc_plat_openconfigplatformlinecard_augment_lvla_component,
         "<linecard xmlns=\"" + kLinecardNs + "\"><state><slot-id/></state></linecard>",
         OP_READ_OPER, true,
         {{"man_leaf_lvla_components_linecard_state_slotid add " + cls, GOES_ON,
           cls_rc + "rc - %d"},
          {"man_leaf_lvla_components_linecard_state_slotid add "
           "/inventory/entities/entity/attributes/node-id/node-id",
           ENDS, ""}}},
        {"hardware-port entry", ymap_ox_oc_plat_openconfigplatform_augment_lvla_state,
         "<hardware-port xmlns=\"" + kOc + "\"/>", OP_READ_OPER, true, {}, false},
    };
    // Own rows come first here. In the keyed edit the common row for a failed list naming would
    // expect the injected code and no log line; the fixture's row replaces it with "List key node
    // error." and the result 0xaaf2ee00. The hardware-port fixture passes false for makes_calls,
    // so its baseline must contain no swept call.
    sweep(fixtures, rows);
}

} // namespace
