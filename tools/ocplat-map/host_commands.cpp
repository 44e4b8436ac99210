// The host's commands.
#include <cstdio>
#include <string>

#include "host.h"
#include "platform/platform.h"
#include "siblings/siblings.h"
#include "tesk/tesk_stub.h"
#include "xmlio.h"

namespace host {
namespace {

bool open_plugin(Plugin &plugin)
{
    std::string error;
    if (plugin.open(&error))
        return true;
    fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// "{ns}tag", as a message names an element.
std::string element_name(const tesk_node_t *node)
{
    if (!node->ns)
        return std::string(node->tag) + " (no namespace)";
    return "{" + std::string(node->ns) + "}" + node->tag;
}

// The document of a reply or request command, loaded into an INPUT tree.
class Document {
public:
    ~Document() { tesk_tree_free(tree_); }

    bool load(const Options &opt)
    {
        std::string path = opt.args.empty() ? "-" : opt.args[0];
        label_ = ocpxml::input_label(path);
        std::string error;
        tree_ = ocpxml::load_file(path, &error);
        if (!tree_)
            fprintf(stderr, "%s\n", error.c_str());
        return tree_ != nullptr;
    }

    tesk_node_t *root() const { return ocpxml::document_element(tree_); }

    // Once the entry has run, nothing of the output refers to the input (the
    // output's texts are its own copies), so the input goes before the output
    // is written, which lowers the peak.
    void release()
    {
        tesk_tree_free(tree_);
        tree_ = nullptr;
    }

    int no_tree() const
    {
        fprintf(stderr, "%s: no mapping tree for root element %s\n", label_.c_str(),
                element_name(root()).c_str());
        return EXIT_USAGE;
    }

private:
    std::string label_;
    tesk_tree_t *tree_ = nullptr;
};

void print_log_line(void *, int, const char *line)
{
    fprintf(stderr, "%s\n", line ? line : "");
}

// Runs one entry as the framework would, prints the tree it built and how it
// ended.
int run_entry(tesk_map_entry_fn entry, Document &doc, tesk_tree_kind_t kind,
              const Options &opt)
{
    tesk_tree_t *out = tesk_tree_new(kind);
    tesk_operation_t op;
    tesk_request_t req;
    tesk_map_ctx_t ctx;
    ocpmap::begin_call(opt.call, &op, &req, &ctx);
    if (opt.call.trace)
        tesk_log_set_sink(print_log_line, nullptr);
    sibling_stub_reset();

    uint32_t rc = entry(&ctx, doc.root(), tesk_tree_root(out));

    tesk_log_set_sink(nullptr, nullptr);
    doc.release();
    std::string error;
    ocpxml::write_built(out, stdout, &error);
    fflush(stdout);
    if (!error.empty())
        fprintf(stderr, "ocplat-map: cannot write the output tree: %s\n", error.c_str());
    for (unsigned i = 0; i < sibling_stub_call_count(); i++)
        fprintf(stderr, "handover: %s\n", sibling_stub_call(i) ? sibling_stub_call(i) : "");
    if (req.error_tag)
        fprintf(stderr, "error-tag: %s\n", req.error_tag);
    fprintf(stderr, "result: 0x%08x %s\n", rc, result_name(rc));

    tesk_ctx_release(&ctx);
    tesk_tree_free(out);
    tesk_strdup_free_all();
    return rc == 0 && error.empty() ? EXIT_OK : EXIT_RESULT;
}

// The record that maps a native reply's root element.
const tesk_map_reg_t *pick_native(const Plugin &plugin, const tesk_node_t *root)
{
    for (const Registration &reg : plugin.registrations())
        if (field_is(reg.record.native_root, root->tag) && field_is(reg.record.native_ns, root->ns))
            return &reg.record;
    return nullptr;
}

// The record that maps an OpenConfig request's root element. Every tree of one
// OpenConfig module names the same request entry; the module's primary
// registration is the one to ask.
const tesk_map_reg_t *pick_openconfig(const Plugin &plugin, const tesk_node_t *root)
{
    const tesk_map_reg_t *chosen = nullptr;
    for (const Registration &reg : plugin.registrations()) {
        const tesk_map_reg_t &r = reg.record;
        if (field_is(r.oc_root, root->tag) && field_is(r.oc_ns, root->ns) &&
            (!chosen || (r.is_primary == 1 && chosen->is_primary != 1)))
            chosen = &r;
    }
    return chosen;
}

int translate(const Options &opt, tesk_tree_kind_t kind,
              const tesk_map_reg_t *(*pick)(const Plugin &, const tesk_node_t *))
{
    Plugin plugin;
    Document doc;
    if (!open_plugin(plugin) || !doc.load(opt) || !use_memdb(opt, plugin))
        return EXIT_USAGE;
    const tesk_map_reg_t *r = pick(plugin, doc.root());
    if (!r)
        return doc.no_tree();
    bool reply = kind == TESK_TREE_REPLY;
    tesk_map_entry_fn entry = reply ? r->xo_entry : r->ox_entry;
    if (!entry) {
        fprintf(stderr, "ocplat-map: %s translation is not available in this plug-in\n",
                reply ? "reply" : "request");
        return EXIT_USAGE;
    }
    return run_entry(entry, doc, kind, opt);
}

} // namespace

int run_registrations(const Options &)
{
    Plugin plugin;
    if (!open_plugin(plugin))
        return EXIT_USAGE;
    for (const Registration &reg : plugin.registrations()) {
        const tesk_map_reg_t &r = reg.record;
        std::string capability = untouched(&r.capability_cb, sizeof r.capability_cb)
                                     ? "-"
                                     : plugin.symbol(reinterpret_cast<void *>(r.capability_cb));
        // Only the registration that returns a value gets a column for it.
        std::string result = reg.returns_result ? "\t" + std::to_string(reg.result) : "";
        printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%u\t%u\t%s%s\n", reg.function,
               field_text(r.display_name).c_str(), field_text(r.native_ns).c_str(),
               field_text(r.oc_ns).c_str(), field_text(r.native_root).c_str(),
               field_text(r.oc_root).c_str(),
               plugin.symbol(reinterpret_cast<void *>(r.ox_entry)).c_str(),
               plugin.symbol(reinterpret_cast<void *>(r.xo_entry)).c_str(), r.reg_flags,
               r.is_primary, capability.c_str(), result.c_str());
    }
    return EXIT_OK;
}

int run_capability(const Options &opt)
{
    Plugin plugin;
    if (!open_plugin(plugin))
        return EXIT_USAGE;
    for (const Registration &reg : plugin.registrations()) {
        tesk_map_capability_fn cb = reg.record.capability_cb;
        if (untouched(&cb, sizeof cb) || !cb)
            continue;
        platform_stub_set_router_type(opt.call.router_type);
        printf("%d\n", cb(opt.args[0].c_str()));
        return EXIT_OK;
    }
    fprintf(stderr, "ocplat-map: no registration provides a capability callback\n");
    return EXIT_USAGE;
}

int run_reply(const Options &opt)
{
    return translate(opt, TESK_TREE_REPLY, pick_native);
}

int run_request(const Options &opt)
{
    return translate(opt, TESK_TREE_REQUEST, pick_openconfig);
}

} // namespace host
