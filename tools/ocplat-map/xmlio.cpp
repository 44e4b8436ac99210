// Loader and renderer of data trees over libxml2. Both walk each node once, so
// their cost is linear in the size of the document.
#include "xmlio.h"
#include "xmlio_ieeefloat.h"
#include "xmlio_scan.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace ocpxml {
namespace {

// Network, DTD loading and entity expansion stay off; libxml2's default depth
// and size limits stay on (no XML_PARSE_HUGE). Errors are collected, not printed.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;

// libxml2's default limit on element depth (xmlParserMaxDepth).
constexpr size_t kMaxDepth = 256;
// Elements of one document: every node costs memory, so an endless stream of
// small elements must end as surely as one of bytes.
constexpr size_t kMaxElements = 10000000;

constexpr const char *kEditOpNames[] = {"merge", "replace", "create", "delete", "remove"};

// List entries keyed by a `name` child, on both sides of the mapping. Their key
// names the entry and is not itself edited, so it does not inherit an edit
// operation from above.
constexpr const char *kKeyedLists[] = {"component", "property", "subcomponent", "entity",
                                       "subentity"};
constexpr const char *kKeyTag = "name";

// Identity modules whose prefixes readers expect; other value namespaces get
// generated ones.
constexpr struct {
    const char *ns;
    const char *prefix;
} kValuePrefixes[] = {
    {"http://openconfig.net/yang/platform-types", "oc-platform-types"},
    {"http://openconfig.net/yang/alarms/types", "oc-alarm-types"},
};

const char *chars(const xmlChar *s) { return reinterpret_cast<const char *>(s); }
const xmlChar *xstr(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

bool same_text(const char *a, const char *b)
{
    return a == b || (a && b && strcmp(a, b) == 0);
}

bool blank(const char *s, size_t len)
{
    for (size_t i = 0; i < len; i++)
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n')
            return false;
    return true;
}

bool parse_bool(const std::string &value, bool *out)
{
    if (value == "true" || value == "1")
        return *out = true, true;
    if (value == "false" || value == "0")
        return *out = false, true;
    return false;
}

// Entries by the address of a text: the tags and namespaces of a document
// or tree are mostly a few interned texts, met again and again. Addresses
// are compared, never texts, so an entry stands while the text at its
// address does: while one document is read or one tree written.
template <typename Value>
class ByAddress {
public:
    // The entry of key, made by make(key) the first time.
    template <typename Make>
    Value &get(const char *key, Make make)
    {
        size_t mask = slots_.size() - 1;
        size_t i = (reinterpret_cast<uintptr_t>(key) * 0x9e3779b97f4a7c15ull) >> 40;
        for (i &= mask; slots_[i].key; i = (i + 1) & mask)
            if (slots_[i].key == key)
                return slots_[i].value;
        if (2 * (count_ + 1) > slots_.size()) {
            grow();
            return get(key, make);
        }
        count_++;
        slots_[i].key = key;
        slots_[i].value = make(key);
        return slots_[i].value;
    }

private:
    struct Slot {
        const char *key = nullptr;
        Value value{};
    };
    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (Slot &s : old)
            if (s.key)
                get(s.key, [&](const char *) { return std::move(s.value); });
    }
    std::vector<Slot> slots_ = std::vector<Slot>(64);
    size_t count_ = 0;
};

// What the document says of a node beyond tag, namespace and value; applied
// once the tree is finalized, in document order.
struct Marks {
    uint32_t edit_op = EDIT_MERGE;
    bool xpath_error = false;
    bool children_invalid = false;
};

// Builds the tree straight from SAX2 events, libxml2's or the quick reader's,
// without a DOM. A node is added once its value is known: at its first child
// element, or at its end. Either way parents come before children, so nodes
// are added in document order.
class Loader final : public ScanSink {
public:
    Loader(const std::string &name) : name_(name) {}
    // read(buffer, size) gives the next bytes of the document, 0 at its end;
    // from a file, in then says whether it ended early.
    template <typename Read>
    tesk_tree_t *parse(Read read, const Input *in, std::string *error);
    // The same through the quick reader: NULL when it gives up (or the loader
    // refuses what it was given), and the document is to be parsed again.
    tesk_tree_t *scan(ScanRead read, void *arg);

    void start(const char *tag, const char *ns, int nb_attributes,
               const xmlChar **attributes) override;
    void end() override;
    void text(const char *ch, size_t len) override;

private:
    struct Frame {
        const char *tag; // interned by the parser: valid while it runs
        const char *ns;
        uint32_t tag_number, ns_number; // in the tree
        bool is_key, keyed_list; // its tag is that of a list's key, a keyed list's
        Marks marks;
        uint32_t node; // its number in the tree, TESK_TREE_NO_NODE until added
        std::string text;
        bool has_elements;
        bool mixed;
        long line;
    };

    static Loader *of(void *ctx);
    static void on_start(void *ctx, const xmlChar *tag, const xmlChar *, const xmlChar *ns,
                         int, const xmlChar **, int nb_attributes, int,
                         const xmlChar **attributes);
    static void on_end(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *);
    static void on_text(void *ctx, const xmlChar *ch, int len);
    static void on_reference(void *ctx, const xmlChar *name);
    static void on_doctype(void *ctx, const xmlChar *name, const xmlChar *, const xmlChar *);
    static void on_error(void *ctx, const xmlError *e);
    template <typename Event>
    static void guarded(void *ctx, Event event);

    bool begin();
    void feed(const char *chunk, size_t size, bool last);
    tesk_tree_t *finish(std::string *error);
    long line() const;

    bool read_attributes(Frame &f, int count, const xmlChar **attributes, bool *has_op);
    bool is_list_key(size_t depth) const;
    // The node of f, its text its value if with_text.
    void add(Frame &f, bool with_text);
    void fail(long line, const std::string &message, bool stop = true);
    void out_of_memory();
    bool stopped() const { return !error_.empty() || oom_line_ >= 0; }
    void apply_marks(tesk_node_t *root);

    const std::string &name_;
    xmlParserCtxt *ctxt_ = nullptr;
    tesk_tree_t *tree_ = nullptr;
    std::vector<Frame> frames_; // open elements; reused, so their buffers are too
    size_t depth_ = 0;
    size_t elements_ = 0;
    // The nodes that are not plain merges, by number (their place in
    // document order, from 1), in that order.
    std::vector<std::pair<uint32_t, Marks>> marks_;
    // What the loader needs of a name the parser gave, found once per name.
    struct Name {
        uint32_t number; // in the tree
        bool is_key, keyed_list;
    };
    Name name_of(const char *text) const;
    ByAddress<Name> names_;
    bool added_ = false; // some node
    std::string error_;
    long oom_line_ = -1; // line where memory ran out, -1 while it has not
};

// Events of the main document only: libxml2 also runs the handlers over an
// entity's text when it checks it, under a context of its own.
Loader *Loader::of(void *ctx)
{
    auto *ctxt = static_cast<xmlParserCtxt *>(ctx);
    auto *l = static_cast<Loader *>(ctxt->_private);
    return l && l->ctxt_ == ctxt && !l->stopped() ? l : nullptr;
}

// A handler runs inside libxml2, which no exception may cross.
template <typename Event>
void Loader::guarded(void *ctx, Event event)
{
    Loader *l = of(ctx);
    if (!l)
        return;
    try {
        event(l);
    } catch (const std::bad_alloc &) {
        l->out_of_memory();
    }
}

void Loader::on_start(void *ctx, const xmlChar *tag, const xmlChar *, const xmlChar *ns, int,
                      const xmlChar **, int nb_attributes, int, const xmlChar **attributes)
{
    guarded(ctx, [&](Loader *l) { l->start(chars(tag), chars(ns), nb_attributes, attributes); });
}

void Loader::on_end(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
{
    guarded(ctx, [](Loader *l) { l->end(); });
}

void Loader::on_text(void *ctx, const xmlChar *ch, int len)
{
    guarded(ctx, [&](Loader *l) { l->text(chars(ch), static_cast<size_t>(len)); });
}

// With no document type declaration, every reference but the predefined and
// character ones is to an undeclared entity.
void Loader::on_reference(void *ctx, const xmlChar *name)
{
    guarded(ctx, [&](Loader *l) {
        l->fail(l->line(), "entity reference &" + quoted(chars(name)) +
                               "; is not accepted; write the text itself");
    });
}

// A peer sends no DTD, and an internal subset could default attributes such
// as the edit operation: the declaration is refused before its subset is read.
void Loader::on_doctype(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
{
    guarded(ctx, [](Loader *l) { l->fail(l->line(), "a document type declaration is not accepted"); });
}

void Loader::on_error(void *arg, const xmlError *e)
{
    if (!e || e->level < XML_ERR_ERROR)
        return;
    auto *l = static_cast<Loader *>(arg);
    try {
        if (e->code == XML_ERR_NO_MEMORY)
            return l->out_of_memory();
        // One line: libxml2 puts details (the bytes of bad UTF-8) on lines of their own.
        std::string message;
        for (const char *c = e->message ? e->message : "malformed XML"; *c; c++) {
            bool space = isspace(static_cast<unsigned char>(*c));
            if (!space)
                message.push_back(*c);
            else if (!message.empty() && message.back() != ' ')
                message.push_back(' ');
        }
        while (!message.empty() && message.back() == ' ')
            message.pop_back();
        // libxml2 is inside its own error path here (an unknown encoding,
        // say) and stops at a fatal error by itself; halting it now would
        // free the input it is still reading.
        l->fail(e->line, quoted(message, 300), false);
    } catch (const std::bad_alloc &) {
        l->out_of_memory();
    }
}

// The quick reader counts no lines: whatever it refuses is parsed again.
long Loader::line() const
{
    return ctxt_ ? xmlSAX2GetLineNumber(ctxt_) : 0;
}

void Loader::fail(long line, const std::string &message, bool stop)
{
    if (stopped())
        return;
    error_ = name_ + ":" + std::to_string(line) + ": " + message;
    refuse();
    if (stop && ctxt_)
        xmlStopParser(ctxt_);
}

// Needs no memory: the message is made once the parser is gone.
void Loader::out_of_memory()
{
    if (stopped())
        return;
    oom_line_ = ctxt_ ? line() : 0;
    refuse();
    if (ctxt_)
        xmlStopParser(ctxt_);
}

Loader::Name Loader::name_of(const char *text) const
{
    Name n{tesk_tree_text_number(tree_, text), strcmp(text, kKeyTag) == 0, false};
    for (const char *list : kKeyedLists)
        n.keyed_list = n.keyed_list || strcmp(text, list) == 0;
    return n;
}

bool Loader::is_list_key(size_t depth) const
{
    return depth > 0 && frames_[depth].is_key && frames_[depth - 1].keyed_list;
}

bool Loader::read_attributes(Frame &f, int count, const xmlChar **attributes, bool *has_op)
{
    // Five pointers per attribute: local name, prefix, URI, value, value end.
    for (int i = 0; i < count; i++) {
        const xmlChar **a = attributes + 5 * i;
        if (!a[2])
            continue;
        const char *name = chars(a[0]);
        std::string value(chars(a[3]), static_cast<size_t>(a[4] - a[3]));
        if (strcmp(chars(a[2]), kNetconfNs) == 0 && strcmp(name, "operation") == 0) {
            size_t op = 0;
            while (op < std::size(kEditOpNames) && value != kEditOpNames[op])
                op++;
            if (op == std::size(kEditOpNames)) {
                fail(f.line, "unknown operation \"" + value + "\" on element " + f.tag);
                return false;
            }
            f.marks.edit_op = static_cast<uint32_t>(op);
            *has_op = true;
        } else if (strcmp(chars(a[2]), kHostNs) == 0) {
            bool flag = false;
            bool xpath_error = strcmp(name, "xpath-error") == 0;
            if (!xpath_error && strcmp(name, "children-valid") != 0) {
                fail(f.line, std::string("unknown host attribute ") + name + " on element " +
                                 f.tag);
                return false;
            }
            if (!parse_bool(value, &flag)) {
                fail(f.line, std::string("host attribute ") + name +
                                 " must be true or false, not \"" + value + "\"");
                return false;
            }
            if (xpath_error)
                f.marks.xpath_error = flag;
            else
                f.marks.children_invalid = !flag;
        }
    }
    return true;
}

void Loader::add(Frame &f, bool with_text)
{
    uint32_t parent = depth_ > 1 ? frames_[depth_ - 2].node : 0;
    f.node = tesk_tree_add_built_numbered(tree_, parent, f.tag_number, f.ns_number,
                                          with_text ? f.text.c_str() : nullptr, f.text.size());
    if (f.node == TESK_TREE_NO_NODE)
        fail(f.line, "cannot add the element to the tree");
    added_ = true;
    if (f.marks.edit_op != EDIT_MERGE || f.marks.xpath_error || f.marks.children_invalid)
        marks_.emplace_back(f.node, f.marks);
}

void Loader::start(const char *tag, const char *ns, int nb_attributes,
                   const xmlChar **attributes)
{
    if (depth_ > 0) {
        Frame &parent = frames_[depth_ - 1];
        if (!parent.has_elements) {
            parent.has_elements = true;
            parent.mixed = !blank(parent.text.data(), parent.text.size());
            if (parent.node == TESK_TREE_NO_NODE)
                add(parent, false);
        }
    }
    // libxml2 keeps its depth limit only when it parses a whole buffer.
    if (depth_ == kMaxDepth)
        return fail(line(), "elements nested deeper than " + std::to_string(kMaxDepth));
    if (++elements_ > kMaxElements)
        return fail(line(), "more than " + std::to_string(kMaxElements) + " elements");
    if (depth_ == frames_.size())
        frames_.emplace_back();
    Frame &f = frames_[depth_];
    f.tag = tag;
    f.ns = ns;
    auto name = [this](const char *text) { return name_of(text); };
    const Name &n = names_.get(tag, name);
    f.tag_number = n.number;
    f.is_key = n.is_key;
    f.keyed_list = n.keyed_list;
    f.ns_number = ns ? names_.get(ns, name).number : TESK_TREE_NO_NODE;
    f.marks = Marks{};
    f.node = TESK_TREE_NO_NODE;
    f.text.clear();
    f.has_elements = f.mixed = false;
    f.line = line();
    bool has_op = false;
    if (!read_attributes(f, nb_attributes, attributes, &has_op))
        return;
    if (!has_op)
        f.marks.edit_op = is_list_key(depth_) ? uint32_t{EDIT_MERGE}
                          : depth_ > 0        ? frames_[depth_ - 1].marks.edit_op
                                              : uint32_t{EDIT_MERGE};
    depth_++;
}

// The value of an element without element children is its text; blank text
// is no value. Whitespace between child elements is layout.
void Loader::text(const char *ch, size_t len)
{
    if (depth_ == 0)
        return;
    Frame &f = frames_[depth_ - 1];
    if (f.has_elements) {
        if (!blank(ch, len))
            f.mixed = true;
        return;
    }
    if (len > kMaxTextBytes - f.text.size()) {
        // The parser may have read past the first byte over the limit; count
        // the lines up to that byte.
        size_t within = kMaxTextBytes - f.text.size();
        long at = f.line + std::count(f.text.begin(), f.text.end(), '\n') +
                  std::count(ch, ch + within + 1, '\n');
        return fail(at, std::string("the text of element ") + f.tag + " is longer than " +
                            std::to_string(kMaxTextBytes) + " bytes");
    }
    f.text.append(ch, len);
}

void Loader::end()
{
    Frame &f = frames_[depth_ - 1];
    if (f.mixed)
        return fail(f.line, std::string("element ") + f.tag +
                                " mixes text with child elements");
    if (f.node == TESK_TREE_NO_NODE)
        add(f, !blank(f.text.data(), f.text.size()));
    depth_--;
}

// Nodes are added as plain merges: a document without marks needs no walk.
void Loader::apply_marks(tesk_node_t *root)
{
    if (marks_.empty())
        return;
    std::vector<tesk_node_t *> stack;
    for (uint32_t i = root->child_count; i-- > 0;)
        stack.push_back(&root->children[i]);
    size_t next = 0;
    for (uint32_t number = 1; !stack.empty() && next < marks_.size(); number++) {
        tesk_node_t *node = stack.back();
        stack.pop_back();
        for (uint32_t i = node->child_count; i-- > 0;)
            stack.push_back(&node->children[i]);
        if (number != marks_[next].first)
            continue;
        const Marks &m = marks_[next++].second;
        node->edit_op = m.edit_op;
        if (m.xpath_error) {
            node->node_kind = NODE_KIND_ERROR;
            node->mark_flags |= MARK_XPATH_ERROR;
        }
        if (m.children_invalid)
            node->node_flags &= ~NODE_CHILDREN_VALID;
    }
}

bool Loader::begin()
{
    // The push parser holds only what it has not parsed yet, so the document
    // is never read whole.
    ctxt_ = xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, name_.c_str());
    tree_ = tesk_tree_new(TESK_TREE_INPUT);
    if (!ctxt_ || !tree_)
        return false;
    xmlCtxtUseOptions(ctxt_, kParseOptions);
    // libxml2's own handlers keep the document's bookkeeping; the elements are ours.
    xmlSAXHandler *sax = ctxt_->sax;
    sax->startElementNs = on_start;
    sax->endElementNs = on_end;
    sax->characters = on_text;
    sax->cdataBlock = on_text;
    sax->reference = on_reference;
    sax->internalSubset = on_doctype;
    sax->ignorableWhitespace = on_text;
    sax->comment = nullptr;
    sax->processingInstruction = nullptr;
    ctxt_->_private = this;
    return true;
}

void Loader::feed(const char *chunk, size_t size, bool last)
{
    xmlSetStructuredErrorFunc(this, [](void *arg, auto e) { on_error(arg, e); });
    xmlParseChunk(ctxt_, chunk, static_cast<int>(size), last);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
}

template <typename Read>
tesk_tree_t *Loader::parse(Read read, const Input *in, std::string *error)
{
    if (begin()) {
        char chunk[65536];
        size_t n;
        while (!stopped() && (n = read(chunk, sizeof chunk)) > 0)
            feed(chunk, n, false);
        if (!stopped() && in && in->too_large())
            fail(line(), Input::too_large_message());
        else if (!stopped() && in && !in->error().empty())
            error_ = in->error();
        if (!stopped())
            feed(nullptr, 0, true);
    } else {
        out_of_memory();
    }
    return finish(error);
}

tesk_tree_t *Loader::scan(ScanRead read, void *arg)
{
    try {
        tree_ = tesk_tree_new(TESK_TREE_INPUT);
        if (tree_ && ocpxml::scan(read, arg, *this) && !stopped() && added_) {
            if (tesk_node_t *root = tesk_tree_seal(tree_)) {
                apply_marks(root);
                return tree_;
            }
        }
    } catch (const std::bad_alloc &) {
    }
    tesk_tree_free(tree_);
    tree_ = nullptr;
    return nullptr;
}

tesk_tree_t *Loader::finish(std::string *error)
{
    if (!stopped() && (!ctxt_->wellFormed || !ctxt_->nsWellFormed || !added_))
        error_ = name_ + ": no XML document";
    if (ctxt_) {
        if (ctxt_->myDoc)
            xmlFreeDoc(ctxt_->myDoc);
        xmlFreeParserCtxt(ctxt_);
        ctxt_ = nullptr;
    }
    if (stopped()) {
        if (oom_line_ >= 0) {
            try {
                *error = name_ + ":" + std::to_string(oom_line_) + ": out of memory";
            } catch (const std::bad_alloc &) {
                *error = "out of memory";
            }
        } else {
            *error = error_;
        }
        tesk_tree_free(tree_);
        return nullptr;
    }
    apply_marks(tesk_tree_seal(tree_));
    return tree_;
}

// ---- renderer ------------------------------------------------------------------

using Sink = void (*)(void *arg, const char *bytes, size_t len);
// What the writer reads of a node, from either form of a tree.
using View = tesk_built_view_t;

// Indented XML into a sink through a bounded buffer, byte for byte as
// libxml2's text writer lays it out with an indent of two blanks: a start tag
// on a line of its own, a text right after its start tag, an element without
// content as an empty-element tag. Text is escaped as the writer escapes it;
// attribute values go through libxml2's own attribute escaping.
// The bytes a text escapes, and the terminating zero.
struct Escaped {
    bool at[256] = {};
    constexpr Escaped()
    {
        for (unsigned char c : {'\0', '<', '>', '&', '"', '\r'})
            at[c] = true;
    }
    bool operator[](unsigned char c) const { return at[c]; }
};
constexpr Escaped kEscaped;

// Indentation is written in runs of these.
constexpr size_t kBlanks = 256;
struct Blanks {
    char at[kBlanks] = {};
    constexpr Blanks()
    {
        for (char &c : at)
            c = ' ';
    }
};
constexpr Blanks kBlankRun;

class XmlOut {
public:
    XmlOut(Sink sink, void *arg) : sink_(sink), arg_(arg) {}
    ~XmlOut()
    {
        if (attr_)
            xmlBufferFree(attr_);
    }

    void start(const char *name, size_t len)
    {
        bool close = !open_.empty() && !open_.back().text;
        if (close)
            open_.back().text = true;
        open_.push_back({name, len, false});
        size_t blanks = 2 * (open_.size() - 1);
        if (char *p = room(2 + blanks + 1 + len)) {
            if (close)
                p = copy(p, ">\n", 2);
            p = copy(indented(p, blanks), "<", 1);
            used(copy(p, name, len));
            return;
        }
        if (close)
            put(">\n", 2);
        indent();
        put("<", 1);
        put(name, len);
    }

    // The value as libxml2 escapes an attribute's into *escaped; false when
    // memory ran out.
    bool escape(const char *value, std::string *escaped)
    {
        if (!attr_ && !(attr_ = xmlBufferCreate()))
            return false;
        xmlBufferEmpty(attr_);
        xmlAttrSerializeTxtContent(attr_, nullptr, nullptr, xstr(value));
        escaped->assign(chars(xmlBufferContent(attr_)),
                        static_cast<size_t>(xmlBufferLength(attr_)));
        return true;
    }

    // The values are mostly the same few: the last one's escaped form is kept.
    bool attribute(const char *name, const char *value)
    {
        if (!has_attr_ || attr_value_ != value) {
            if (!escape(value, &attr_text_))
                return false;
            attr_value_ = value;
            has_attr_ = true;
        }
        attribute_escaped(name, strlen(name), attr_text_);
        return true;
    }

    void attribute_escaped(const char *name, size_t len, const std::string &escaped)
    {
        put(" ", 1);
        put(name, len);
        put("=\"", 2);
        put(escaped.data(), escaped.size());
        put("\"", 1);
    }

    // The texts one after the other, as one.
    void text(const char *value, const char *more = nullptr)
    {
        if (!open_.back().text) {
            put(">", 1);
            open_.back().text = true;
        }
        after_text_ = true;
        escaped(value);
        if (more)
            escaped(more);
    }

    void end()
    {
        const Open &e = open_.back();
        size_t blanks = e.text && !after_text_ ? 2 * (open_.size() - 1) : 0;
        if (!e.text) {
            put("/>\n", 3);
        } else if (char *p = room(blanks + 2 + e.len + 2)) {
            p = copy(indented(p, blanks), "</", 2);
            used(copy(copy(p, e.name, e.len), ">\n", 2));
        } else {
            if (blanks)
                indent();
            put("</", 2);
            put(e.name, e.len);
            put(">\n", 2);
        }
        after_text_ = false;
        open_.pop_back();
    }

    void flush()
    {
        if (len_)
            sink_(arg_, buf_, len_);
        len_ = 0;
    }

private:
    struct Open {
        const char *name;
        size_t len;
        bool text; // its start tag is closed
    };
    static constexpr size_t kBufSize = 64 * 1024;

    static const char *entity(char c)
    {
        switch (c) {
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '&': return "&amp;";
        case '"': return "&quot;";
        default: return "&#13;";
        }
    }

    void escaped(const char *value)
    {
        for (const char *c = value;;) {
            const char *run = c;
            while (!kEscaped[static_cast<unsigned char>(*c)])
                c++;
            put(run, static_cast<size_t>(c - run));
            if (!*c)
                return;
            const char *e = entity(*c);
            put(e, strlen(e));
            c++;
        }
    }

    // Where n more bytes (and a few past them) go in the buffer, flushed
    // first when they do not fit; NULL for more than a small piece, which
    // goes through put().
    char *room(size_t n)
    {
        constexpr size_t kPiece = 4096, kSlack = 8;
        if (n > kPiece)
            return nullptr;
        if (len_ + n + kSlack > kBufSize)
            flush();
        return buf_ + len_;
    }
    void used(char *end) { len_ = static_cast<size_t>(end - buf_); }
    static char *copy(char *to, const char *s, size_t n)
    {
        memcpy(to, s, n);
        return to + n;
    }
    // Blanks in runs of eight, the last run going past them into the slack.
    static char *indented(char *to, size_t blanks)
    {
        for (size_t i = 0; i < blanks; i += 8)
            memcpy(to + i, kBlankRun.at, 8);
        return to + blanks;
    }

    void put(const char *s, size_t n)
    {
        if (len_ + n > kBufSize) {
            flush();
            if (n > kBufSize)
                return sink_(arg_, s, n);
        }
        memcpy(buf_ + len_, s, n);
        len_ += n;
    }
    // Two blanks a level, below the top element.
    void indent()
    {
        for (size_t blanks = 2 * (open_.size() - 1); blanks > 0;) {
            size_t n = std::min(blanks, kBlanks);
            put(kBlankRun.at, n);
            blanks -= n;
        }
    }

    Sink sink_;
    void *arg_;
    char buf_[kBufSize];
    size_t len_ = 0;
    std::vector<Open> open_;
    bool after_text_ = false; // a text came last: the end tag follows it on its line
    xmlBuffer *attr_ = nullptr;
    bool has_attr_ = false;
    std::string attr_value_; // whose escaped form attr_text_ is
    std::string attr_text_;
};

// A finalized tree, read through its layout. A node is known by a Ref, and
// each_child hands its children in order with what the writer reads of them.
struct LaidOutTree {
    using Ref = const tesk_node_t *;
    explicit LaidOutTree(tesk_tree_t *tree) : root(tesk_tree_root(tree))
    {
        view_of(root, root_view);
    }
    static void view_of(const tesk_node_t *n, View &v)
    {
        v = {n->tag,       n->value,      n->ns,      n->value_ns, n->edit_op,
             n->node_flags, n->mark_flags, TESK_TREE_NO_NODE, TESK_TREE_NO_NODE};
    }
    template <typename Visit>
    void each_child(Ref n, Visit visit) const
    {
        View v;
        for (uint32_t i = 0; n->children && i < n->child_count; i++) {
            view_of(&n->children[i], v);
            visit(&n->children[i], v);
        }
    }
    Ref root;
    View root_view;
};

// A tree still being built, read node by node from what was built: no
// layout of it is made. A node is known by the number of its first child,
// which reading the node also gives: one call a node.
struct BuiltTree {
    using Ref = uint32_t;
    explicit BuiltTree(tesk_tree_t *tree) : tree(tree)
    {
        tesk_tree_built_views(tree, 0, &root_view, 1);
        root = root_view.first_child;
    }
    // A few siblings a call.
    template <typename Visit>
    void each_child(Ref first, Visit visit) const
    {
        View batch[8];
        for (uint32_t next = first; next != TESK_TREE_NO_NODE;) {
            size_t n = tesk_tree_built_views(tree, next, batch, std::size(batch));
            if (n == 0)
                return;
            next = batch[n - 1].next_sibling;
            for (size_t i = 0; i < n; i++)
                visit(batch[i].first_child, batch[i]);
        }
    }
    tesk_tree_t *tree;
    View root_view;
    Ref root = TESK_TREE_NO_NODE;
};

bool shows_edit_ops(tesk_tree_kind_t kind)
{
    return kind == TESK_TREE_REQUEST || kind == TESK_TREE_INPUT;
}

// Leaves whose values are identities. Other leaves may carry a value namespace
// too (a boolean, an enumeration), but a prefix would make their values invalid.
constexpr const char *kIdentityLeaves[] = {"type", "oper-status", "alarm-severity"};

// What the writer needs to know of a tag, found once per tag.
struct TagFacts {
    size_t len = 0;
    bool valid = false; // an XML name
    bool identity = false;
    bool ieeefloat = false;
};

TagFacts facts_of(const char *tag)
{
    TagFacts f;
    f.len = strlen(tag);
    f.valid = xmlValidateNCName(xstr(tag), 0) == 0;
    for (const char *leaf : kIdentityLeaves)
        f.identity = f.identity || strcmp(leaf, tag) == 0;
    f.ieeefloat = is_ieeefloat32_tag(tag);
    return f;
}

// A namespace's xmlns value as written; ok false when memory ran out.
struct EscapedNs {
    bool ok = false;
    std::string text;
};

// Writes the tree as it walks it to a sink: a file or a string. Everything
// that can make a tree unwritable is checked before the first byte goes out,
// so a refused tree writes nothing.
template <typename Tree>
class Renderer {
public:
    Renderer(tesk_tree_t *tree) : kind_(tesk_tree_kind(tree)), tree_(tree) {}
    bool run(Sink sink, void *arg, std::string *error);

private:
    using Ref = typename Tree::Ref;
    struct Prefix {
        std::string ns, name;
        std::string lead; // the name and a colon, before a value
    };
    void scan(Ref ref, const View &n, bool is_root);
    bool scan_what_was_built();
    void declare_value_ns(const char *value_ns);
    void write_declarations();
    void write(Ref ref, const View &node, const char *parent_ns, bool top);
    void write_value(const View &node, const TagFacts &facts);
    const TagFacts *facts(const char *tag)
    {
        return tag ? &tags_.get(tag, facts_of) : nullptr;
    }
    void attribute(const char *name, const char *value)
    {
        if (!out_->attribute(name, value) && error_.empty())
            error_ = "out of memory";
    }
    void ns_attribute(const char *ns);

    tesk_tree_kind_t kind_;
    Tree tree_;
    XmlOut *out_ = nullptr;
    bool print_ops_ = false;  // a request with some edit other than merge
    std::vector<Prefix> prefixes_; // by value namespace
    unsigned generated_ = 0;
    std::string error_;
    ByAddress<TagFacts> tags_;
    ByAddress<EscapedNs> namespaces_;
};

bool has_value_ns(const View &n, const TagFacts *facts)
{
    return (n.node_flags & NODE_HAS_VALUE) && (n.mark_flags & MARK_VALUE_NS) && n.value_ns &&
           n.value && *n.value && facts && facts->identity;
}

// A prefix for a value namespace met for the first time.
template <typename Tree>
void Renderer<Tree>::declare_value_ns(const char *value_ns)
{
    for (const auto &p : prefixes_)
        if (p.ns == value_ns)
            return;
    std::string prefix;
    for (const auto &v : kValuePrefixes)
        if (strcmp(v.ns, value_ns) == 0)
            prefix = v.prefix;
    if (prefix.empty())
        prefix = "ns" + std::to_string(++generated_);
    prefixes_.push_back({value_ns, prefix, prefix + ":"});
}

// Prefixes and the NETCONF prefix are declared once, on the top element, so
// the first pass finds which are needed; it also finds the first tag, in
// document order, that cannot be written.
template <typename Tree>
void Renderer<Tree>::scan(Ref ref, const View &n, bool is_root)
{
    const TagFacts *f = facts(n.tag);
    if (!is_root && (!f || !f->valid)) {
        error_ = std::string("a node's tag is not an XML name: \"") +
                 (n.tag ? n.tag : "(null)") + "\"";
        return;
    }
    if (!is_root && n.edit_op != EDIT_MERGE && shows_edit_ops(kind_))
        print_ops_ = true;
    if (has_value_ns(n, f))
        declare_value_ns(n.value_ns);
    tree_.each_child(ref, [&](Ref kid, const View &v) {
        if (error_.empty())
            scan(kid, v, false);
    });
}

// The first pass over a tree as built without a walk: a node with no record
// has the tag it was made with and nothing else the pass looks for, so the
// distinct tags and the records decide. What they cannot decide is left to
// the walk (false): which tag comes first in document order when one cannot
// be written, and in which order more than one value namespace is declared.
template <typename Tree>
bool Renderer<Tree>::scan_what_was_built()
{
    tesk_tree_t *tree = tree_.tree;
    const char *tags[256];
    size_t tag_count = tesk_tree_built_tags(tree, tags, std::size(tags));
    if (tag_count > std::size(tags))
        return false;
    for (size_t i = 0; i < tag_count; i++)
        if (!facts(tags[i])->valid)
            return false;
    bool ops = false;
    const char *value_ns = nullptr;
    const tesk_node_t *records[256];
    size_t n;
    for (size_t first = 0; (n = tesk_tree_built_records(tree, first, records, 256)) > 0;
         first += n) {
        for (size_t i = 0; i < n; i++) {
            const tesk_node_t *r = records[i];
            // As laid out, a record has a value when it holds one.
            View v = {r->tag,    r->value, r->ns, r->value_ns, r->edit_op,
                      r->value ? NODE_HAS_VALUE : 0u, r->mark_flags, 0, 0};
            const TagFacts *f = facts(v.tag);
            if (first + i > 0) { // not the root's
                if (!f || !f->valid)
                    return false;
                ops = ops || v.edit_op != EDIT_MERGE;
            }
            if (has_value_ns(v, f)) {
                if (value_ns && !same_text(value_ns, v.value_ns))
                    return false;
                value_ns = v.value_ns;
            }
        }
    }
    print_ops_ = ops && shows_edit_ops(kind_);
    if (value_ns)
        declare_value_ns(value_ns);
    return true;
}

template <typename Tree>
void Renderer<Tree>::write_declarations()
{
    if (print_ops_)
        attribute("xmlns:nc", kNetconfNs);
    for (const auto &p : prefixes_)
        attribute(("xmlns:" + p.name).c_str(), p.ns.c_str());
}

// A namespace's escaped form is made once per text address.
template <typename Tree>
void Renderer<Tree>::ns_attribute(const char *ns)
{
    const EscapedNs &e = namespaces_.get(ns, [&](const char *text) {
        EscapedNs made;
        made.ok = out_->escape(text, &made.text);
        return made;
    });
    if (e.ok)
        out_->attribute_escaped("xmlns", 5, e.text);
    else if (error_.empty())
        error_ = "out of memory";
}

template <typename Tree>
void Renderer<Tree>::write(Ref ref, const View &node, const char *parent_ns, bool top)
{
    const TagFacts &f = *facts(node.tag); // the scan found every tag valid
    out_->start(node.tag, f.len);
    if (!same_text(node.ns, parent_ns))
        ns_attribute(node.ns ? node.ns : "");
    if (top)
        write_declarations();
    if (print_ops_ && node.edit_op != EDIT_MERGE) {
        const char *name = edit_op_name(node.edit_op);
        std::string number = std::to_string(node.edit_op);
        attribute("nc:operation", name ? name : number.c_str());
    }
    if (node.node_flags & NODE_HAS_VALUE)
        write_value(node, f);
    const char *ns = node.ns;
    tree_.each_child(ref, [&](Ref kid, const View &v) { write(kid, v, ns, false); });
    out_->end();
}

// The one place where a leaf's value is written: an identity with the prefix
// of its namespace, a float of the model's binary type in that form.
template <typename Tree>
void Renderer<Tree>::write_value(const View &node, const TagFacts &facts)
{
    const char *value = node.value ? node.value : "";
    if (has_value_ns(node, &facts)) {
        for (const auto &p : prefixes_)
            if (p.ns == node.value_ns)
                out_->text(p.lead.c_str(), value);
        return;
    }
    out_->text(facts.ieeefloat ? ieeefloat32_text(node.tag, node.ns, value) : value);
}

template <typename Tree>
bool Renderer<Tree>::run(Sink sink, void *arg, std::string *error)
{
    bool scanned = false;
    if constexpr (std::is_same_v<Tree, BuiltTree>)
        scanned = scan_what_was_built();
    if (!scanned)
        scan(tree_.root, tree_.root_view, true);
    if (error_.empty()) {
        XmlOut out(sink, arg);
        out_ = &out;
        size_t top_count = 0;
        Ref top{};
        View top_view{};
        tree_.each_child(tree_.root, [&](Ref kid, const View &v) {
            top = kid;
            top_view = v;
            top_count++;
        });
        if (top_count == 1) {
            write(top, top_view, nullptr, true);
        } else {
            // A request that fills both native trees, or a reply with none.
            const char *wrapper = kind_ == TESK_TREE_REQUEST ? "native-request" : "data";
            out.start(wrapper, strlen(wrapper));
            attribute("xmlns", kHostNs);
            write_declarations();
            tree_.each_child(tree_.root,
                             [&](Ref kid, const View &v) { write(kid, v, kHostNs, false); });
            out.end();
        }
        out.flush();
        out_ = nullptr;
    }
    if (!error_.empty() && error)
        *error = error_;
    return error_.empty();
}

// Writes to a file, the tree read as Tree, and flushes.
template <typename Tree>
bool write_to(tesk_tree_t *tree, FILE *to, std::string *error)
{
    if (!tree) {
        if (error)
            *error = "no tree";
        return false;
    }
    auto to_file = [](void *f, const char *bytes, size_t len) {
        fwrite(bytes, 1, len, static_cast<FILE *>(f));
    };
    bool ok = Renderer<Tree>(tree).run(to_file, to, error);
    if (ok && (fflush(to) != 0 || ferror(to))) {
        if (error)
            *error = std::string("cannot write: ") + strerror(errno ? errno : EIO);
        return false;
    }
    return ok;
}

} // namespace

const char *edit_op_name(uint32_t edit_op)
{
    return edit_op < std::size(kEditOpNames) ? kEditOpNames[edit_op] : nullptr;
}

std::string input_label(const std::string &path)
{
    return path == "-" ? "<stdin>" : path;
}

Input::~Input()
{
    if (owned_)
        fclose(file_);
}

bool Input::open(const std::string &path, std::string *error)
{
    label_ = input_label(path);
    owned_ = path != "-";
    file_ = owned_ ? fopen(path.c_str(), "rb") : stdin;
    if (!file_) {
        owned_ = false;
        *error = label_ + ": cannot read: " + strerror(errno);
        return false;
    }
    struct stat st;
    regular_ = owned_ && fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode);
    return true;
}

bool Input::rewind()
{
    errno = 0;
    if (!regular_ || fseek(file_, 0, SEEK_SET) != 0) {
        error_ = label_ + ": cannot read: " + strerror(errno ? errno : EIO);
        return false;
    }
    clearerr(file_);
    total_ = 0;
    error_.clear();
    return true;
}

std::string Input::too_large_message()
{
    return "the input is larger than " + std::to_string(kMaxInputBytes) + " bytes";
}

size_t Input::read(char *buffer, size_t size)
{
    if (!file_ || too_large() || !error_.empty())
        return 0;
    // One byte past the limit tells a file of exactly the limit from a longer one.
    size_t n = fread(buffer, 1, std::min(size, kMaxInputBytes + 1 - total_), file_);
    total_ += n;
    if (n == 0 && ferror(file_))
        error_ = label_ + ": cannot read: " + strerror(errno ? errno : EIO);
    return too_large() ? 0 : n;
}

std::string quoted(const std::string &text, size_t max)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (i == max)
            return out + "...";
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

tesk_tree_t *load_way(const std::string &text, const std::string &name, std::string *error,
                      LoadWay way)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    if (way != LoadWay::kLibxml2) {
        TextChunks chunks{text};
        auto read = [](void *arg, char *b, size_t n) {
            return (*static_cast<TextChunks *>(arg))(b, n);
        };
        if (tesk_tree_t *tree = Loader(name).scan(read, &chunks))
            return tree;
        if (way == LoadWay::kScan) {
            *error = "gave up";
            return nullptr;
        }
    }
    return Loader(name).parse(TextChunks{text}, nullptr, error);
}

tesk_tree_t *load(const std::string &text, const std::string &name, std::string *error)
{
    return load_way(text, name, error, LoadWay::kEither);
}

tesk_tree_t *load_file(const std::string &path, std::string *error)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    Input in;
    if (!in.open(path, error))
        return nullptr;
    // A regular file can be read again: the quick reader goes first, and
    // libxml2 reads it anew from its start where that gives up.
    if (in.regular()) {
        auto read = [](void *arg, char *b, size_t n) {
            return static_cast<Input *>(arg)->read(b, n);
        };
        tesk_tree_t *tree = Loader(in.label()).scan(read, &in);
        if (tree && !in.too_large() && in.error().empty())
            return tree;
        tesk_tree_free(tree);
        if (!in.rewind()) {
            *error = in.error();
            return nullptr;
        }
    }
    return Loader(in.label()).parse([&](char *b, size_t n) { return in.read(b, n); }, &in, error);
}

tesk_node_t *document_element(tesk_tree_t *tree)
{
    tesk_node_t *root = tree ? tesk_tree_root(tree) : nullptr;
    return root && root->child_count && root->children ? &root->children[0] : nullptr;
}

bool write(tesk_tree_t *tree, FILE *to, std::string *error)
{
    return write_to<LaidOutTree>(tree, to, error);
}

bool write_built(tesk_tree_t *tree, FILE *to, std::string *error)
{
    tesk_built_view_t root;
    if (tree && !tesk_tree_built_views(tree, 0, &root, 1))
        return write(tree, to, error); // sealed: only its layout is left
    return write_to<BuiltTree>(tree, to, error);
}

std::string render(tesk_tree_t *tree, std::string *error)
{
    std::string out;
    if (!tree) {
        if (error)
            *error = "no tree";
        return out;
    }
    auto to_string = [](void *s, const char *bytes, size_t len) {
        static_cast<std::string *>(s)->append(bytes, len);
    };
    if (!Renderer<LaidOutTree>(tree).run(to_string, &out, error))
        out.clear();
    return out;
}

} // namespace ocpxml
