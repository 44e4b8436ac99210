// The quick reader. It takes UTF-8 documents without a document type
// declaration: an XML declaration of version 1.0 and encoding UTF-8 (or
// none), elements and attributes with namespaces, the predefined and
// character references, CDATA sections, comments, processing instructions
// and names of ASCII letters, digits and "_-.". Anything else, any fault and
// anything it is not sure of makes it give up; libxml2 then says what it is.
#include "xmlio_scan.h"

#include <libxml/uri.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace ocpxml {
namespace {

using Byte = unsigned char;

enum : uint8_t {
    kNameStart = 1 << 0, // may start a name
    kNameChar = 1 << 1,  // may go on with one
    kSpace = 1 << 2,
    kPlainText = 1 << 3,   // character data taken as it is
    kPlainValue = 1 << 4,  // attribute value byte taken as it is
    kPlainMarkup = 1 << 5, // comment, instruction or CDATA byte that ends nothing
};

struct Classes {
    uint8_t of[256] = {};
    constexpr Classes()
    {
        for (int c = 0; c < 256; c++) {
            bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            bool digit = c >= '0' && c <= '9';
            bool ascii = (c >= 0x20 && c < 0x80) || c == '\t' || c == '\n'; // but "\r"
            uint8_t k = 0;
            if (alpha || c == '_')
                k |= kNameStart | kNameChar;
            if (digit || c == '-' || c == '.')
                k |= kNameChar;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                k |= kSpace;
            if (ascii && c != '<' && c != '&' && c != ']')
                k |= kPlainText;
            if (c >= 0x20 && c < 0x80 && c != '<' && c != '&' && c != '"' && c != '\'')
                k |= kPlainValue;
            if ((ascii || c == '\r') && c != '-' && c != '?' && c != ']')
                k |= kPlainMarkup;
            of[c] = k;
        }
    }
    uint8_t operator[](Byte c) const { return of[c]; }
};
constexpr Classes kClass;

// Past these the scan leaves the document to libxml2, whose own limits are
// larger: they only keep the scan's memory small.
constexpr size_t kMaxName = 1000;
constexpr size_t kMaxAttributes = 64;
constexpr size_t kMaxStrings = 1000000;
constexpr size_t kMaxStringBytes = 64 * 1024 * 1024;
constexpr size_t kFirstWindow = 256 * 1024;
constexpr size_t kMaxWindow = 4 * 1024 * 1024;
// Most bytes any check looks ahead: a fault within this of the bytes read so
// far may only be the end of what was read.
constexpr size_t kLookahead = 16;

constexpr const char *kXmlNs = "http://www.w3.org/XML/1998/namespace";
constexpr const char *kXmlnsNs = "http://www.w3.org/2000/xmlns/";

bool is_char(uint32_t v)
{
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
           (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
}

// Bytes of the UTF-8 sequence at p when it is one XML character, else 0. Stops
// at the first byte that does not fit, so the zero after the data ends it.
size_t xml_char(const Byte *p)
{
    uint32_t c = p[0];
    if (c < 0x80)
        return is_char(c) ? 1 : 0;
    auto cont = [](Byte b) { return (b & 0xC0) == 0x80; };
    if (c < 0xC2)
        return 0;
    if (c < 0xE0)
        return cont(p[1]) ? 2 : 0;
    if (c < 0xF0) {
        if (!cont(p[1]) || !cont(p[2]))
            return 0;
        uint32_t v = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        return v >= 0x800 && is_char(v) ? 3 : 0;
    }
    if (!cont(p[1]) || !cont(p[2]) || !cont(p[3]))
        return 0;
    uint32_t v = ((c & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
                 (p[3] & 0x3Fu);
    return c < 0xF5 && v >= 0x10000 && is_char(v) ? 4 : 0;
}

size_t put_utf8(uint32_t v, char *out)
{
    if (v < 0x80)
        return out[0] = static_cast<char>(v), 1;
    if (v < 0x800) {
        out[0] = static_cast<char>(0xC0 | (v >> 6));
        out[1] = static_cast<char>(0x80 | (v & 0x3F));
        return 2;
    }
    if (v < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (v >> 12));
        out[1] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (v & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (v >> 18));
    out[1] = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (v & 0x3F));
    return 4;
}

// Whether len bytes at p are those of s; both hold at least len bytes. Names
// are short: eight bytes at a time beats a call of memcmp.
uint64_t word(const void *at)
{
    uint64_t w;
    memcpy(&w, at, sizeof w);
    return w;
}

bool same_bytes(const Byte *p, const char *s, size_t len)
{
    if (len < 8) {
        for (size_t i = 0; i < len; i++)
            if (p[i] != static_cast<Byte>(s[i]))
                return false;
        return true;
    }
    for (size_t i = 0; i + 8 < len; i += 8)
        if (word(p + i) != word(s + i))
            return false;
    return word(p + len - 8) == word(s + len - 8);
}

// Compares without reading past a byte that differs (the zero after the data).
bool starts(const Byte *p, const char *s)
{
    for (; *s; p++, s++)
        if (*p != static_cast<Byte>(*s))
            return false;
    return true;
}

bool same_nocase(const Byte *p, size_t len, const char *s)
{
    if (strlen(s) != len)
        return false;
    for (size_t i = 0; i < len; i++)
        if ((p[i] | 0x20) != (static_cast<Byte>(s[i]) | 0x20))
            return false;
    return true;
}

// Names and namespace URIs, each kept once: the sink's tags and namespaces
// stay valid for the whole scan, and a name is split into prefix and local
// part only the first time it comes.
class Strings {
public:
    struct Entry {
        std::string text;
        const char *local = nullptr;   // after the prefix's colon
        const Entry *prefix = nullptr; // NULL when there is none
        int uri_ok = -1;               // as a namespace URI: unknown yet, no, yes
        // As a tag: the tags that came after it last time, as its first
        // child and as its next sibling.
        Entry *first = nullptr, *next = nullptr;
    };

    // NULL once there are too many.
    Entry *get(const Byte *s, size_t len)
    {
        uint64_t h = hash(s, len);
        if (2 * (count_ + 1) > slots_.size())
            grow();
        size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot &slot = slots_[i];
            if (!slot.entry) {
                if (count_ == kMaxStrings || bytes_ + len > kMaxStringBytes)
                    return nullptr;
                bytes_ += len;
                entries_.emplace_back();
                Entry &e = entries_.back();
                e.text.assign(reinterpret_cast<const char *>(s), len);
                e.local = e.text.c_str();
                slot = {h, &e};
                count_++;
                return &e;
            }
            if (slot.hash == h && slot.entry->text.size() == len &&
                same_bytes(s, slot.entry->text.data(), len))
                return slot.entry;
        }
    }

private:
    // Eight bytes at a time: names are mostly longer than eight.
    static uint64_t hash(const Byte *s, size_t len)
    {
        auto mix = [](uint64_t h, uint64_t w) {
            h = (h ^ w) * 0x9E3779B97F4A7C15ull;
            return h ^ (h >> 29);
        };
        uint64_t h = len;
        if (len < 8) {
            for (size_t i = 0; i < len; i++)
                h = mix(h, s[i]);
            return h;
        }
        for (size_t i = 0; i + 8 < len; i += 8)
            h = mix(h, word(s + i));
        return mix(h, word(s + len - 8));
    }

    struct Slot {
        uint64_t hash = 0;
        Entry *entry = nullptr;
    };

    void grow()
    {
        std::vector<Slot> old(slots_.empty() ? 512 : slots_.size() * 2);
        old.swap(slots_);
        size_t mask = slots_.size() - 1;
        for (const Slot &s : old) {
            if (!s.entry)
                continue;
            size_t i = s.hash & mask;
            while (slots_[i].entry)
                i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::deque<Entry> entries_;
    std::vector<Slot> slots_;
    size_t count_ = 0, bytes_ = 0;
};

// What reading one piece gave: the piece, a need of more bytes (the piece is
// read again from its start once they are there), or giving up.
enum Step { kOk, kMore, kFail };

class Scanner {
public:
    Scanner(ScanRead read, void *arg, ScanSink &sink) : read_(read), arg_(arg), sink_(sink) {}
    bool run();

private:
    struct Name {
        const Byte *at;
        size_t len;
        size_t colon; // 0: no prefix
    };
    struct Attribute {
        Name name;
        const Byte *value; // NULL: in values_ from value_at
        size_t value_at, value_len;
        const Strings::Entry *qname;
    };
    struct Binding {
        const Strings::Entry *prefix; // NULL: the default namespace
        const char *uri;              // NULL: none
    };
    struct Open {
        Strings::Entry *qname;
        size_t bindings;                       // of bindings_ before its own
        Strings::Entry *last_child = nullptr; // the tag of its last child so far
    };

    // A fault: a real one, or where the data read so far ends.
    Step stop(const Byte *q) const
    {
        return !eof_ && static_cast<size_t>(end_ - q) <= kLookahead ? kMore : kFail;
    }
    bool fill();
    Step token();
    Step name(const Byte *&q, Name *out);
    Step spaces_then(const Byte *&q, bool *had);
    Step equals(const Byte *&q);
    Step reference(const Byte *&q, uint32_t *value, bool *amp);
    Step value(const Byte *&q, Attribute *a);
    Step text();
    Step text_reference();
    Step start_tag();
    bool open_element(const Name &tag, Strings::Entry *qname, bool empty);
    Step end_tag();
    Step until(const Byte *&q, const char *close);
    Step comment();
    Step instruction();
    Step declaration();
    Step cdata();
    Strings::Entry *intern(const Name &n);
    Strings::Entry **guess();
    bool bind(const Attribute &a);
    bool resolve(const Strings::Entry *prefix, const char **uri) const;
    const Byte *value_of(const Attribute &a) const
    {
        return a.value ? a.value : reinterpret_cast<const Byte *>(values_.data()) + a.value_at;
    }
    void emit(const Byte *from, const Byte *to)
    {
        if (to > from)
            sink_.text(reinterpret_cast<const char *>(from), static_cast<size_t>(to - from));
    }

    ScanRead read_;
    void *arg_;
    ScanSink &sink_;
    std::unique_ptr<Byte[]> buf_;
    size_t cap_ = 0;
    const Byte *p_ = nullptr, *end_ = nullptr;
    bool eof_ = false;
    bool first_ = true; // nothing read yet: an XML declaration may come
    bool root_done_ = false;
    Strings strings_;
    std::vector<Open> open_;
    std::vector<Binding> bindings_;
    std::vector<Attribute> attributes_;
    std::vector<const Byte *> pointers_;
    std::string values_; // attribute values that differ from their bytes
};

// Keeps what is not parsed yet at the start of the window, and reads more
// after it; a zero byte follows the data, so that every scan stops there.
bool Scanner::fill()
{
    size_t keep = p_ ? static_cast<size_t>(end_ - p_) : 0;
    if (!buf_ || keep + kFirstWindow / 2 > cap_) {
        size_t cap = buf_ ? 2 * cap_ : kFirstWindow;
        if (cap > kMaxWindow)
            return false;
        std::unique_ptr<Byte[]> grown(new Byte[cap + 1]);
        if (keep)
            memcpy(grown.get(), p_, keep);
        buf_ = std::move(grown);
        cap_ = cap;
    } else if (keep) {
        memmove(buf_.get(), p_, keep);
    }
    Byte *end = buf_.get() + keep;
    size_t n = read_(arg_, reinterpret_cast<char *>(end), cap_ - keep);
    if (n == 0)
        eof_ = true;
    end[n] = 0;
    p_ = buf_.get();
    end_ = end + n;
    return true;
}

Step Scanner::name(const Byte *&q, Name *out)
{
    const Byte *at = q;
    size_t colon = 0;
    if (!(kClass[*q] & kNameStart))
        return stop(q);
    while (kClass[*++q] & kNameChar) {
    }
    if (*q == ':') {
        colon = static_cast<size_t>(q - at);
        if (!(kClass[*++q] & kNameStart))
            return stop(q);
        while (kClass[*++q] & kNameChar) {
        }
    }
    // Other characters of names, and a second colon, are left to libxml2.
    if (*q == ':' || *q >= 0x80 || static_cast<size_t>(q - at) > kMaxName)
        return kFail;
    if (!*q)
        return stop(q); // where the bytes read so far end, or a fault
    *out = {at, static_cast<size_t>(q - at), colon};
    return kOk;
}

Step Scanner::spaces_then(const Byte *&q, bool *had)
{
    const Byte *from = q;
    while (kClass[*q] & kSpace)
        q++;
    *had = q > from;
    return *q ? kOk : stop(q);
}

// The '=' between an attribute's name and value, with any white space around
// it; q is left at the value's opening quote.
Step Scanner::equals(const Byte *&q)
{
    bool space;
    if (Step s = spaces_then(q, &space); s != kOk)
        return s;
    if (*q != '=')
        return stop(q);
    q++;
    if (Step s = spaces_then(q, &space); s != kOk)
        return s;
    return *q == '"' || *q == '\'' ? kOk : stop(q);
}

// A predefined entity or character reference at q ('&'), up to its ';'.
// amp: it stands for '&', which libxml2 leaves as "&#38;" in attribute values.
Step Scanner::reference(const Byte *&q, uint32_t *value, bool *amp)
{
    const Byte *r = q + 1;
    uint32_t v = 0;
    if (*r == '#') {
        bool hex = *++r == 'x';
        if (hex)
            r++;
        const Byte *digits = r;
        for (;; r++) {
            Byte c = *r;
            uint32_t d = c >= '0' && c <= '9'                 ? c - '0'
                         : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                          : 16;
            if (d == 16)
                break;
            v = v * (hex ? 16 : 10) + d;
            if (r - digits >= 8)
                return kFail;
        }
        if (r == digits || *r != ';')
            return stop(r);
        if (!is_char(v))
            return kFail;
        r++;
    } else {
        static const struct {
            const char *name;
            char c;
        } kPredefined[] = {
            {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''},
        };
        bool found = false;
        for (const auto &e : kPredefined) {
            if (starts(r, e.name)) {
                v = static_cast<Byte>(e.c);
                r += strlen(e.name);
                found = true;
                break;
            }
        }
        // Any other entity is undeclared: a fault libxml2 reports.
        if (!found)
            return stop(q);
    }
    *value = v;
    *amp = v == '&';
    q = r;
    return kOk;
}

// An attribute value at its opening quote, normalized as libxml2 gives it
// without a DTD: each white space character a blank, "\r\n" one blank.
Step Scanner::value(const Byte *&q, Attribute *a)
{
    Byte quote = *q++;
    const Byte *from = q;
    while (kClass[*q] & kPlainValue)
        q++;
    if (*q == quote) {
        a->value = from;
        a->value_len = static_cast<size_t>(q - from);
        q++;
        return kOk;
    }
    a->value = nullptr;
    a->value_at = values_.size();
    values_.append(reinterpret_cast<const char *>(from), static_cast<size_t>(q - from));
    for (;;) {
        Byte c = *q;
        if (kClass[c] & kPlainValue) {
            values_.push_back(static_cast<char>(c));
            q++;
        } else if (c == quote) {
            q++;
            break;
        } else if (c == '"' || c == '\'') {
            values_.push_back(static_cast<char>(c));
            q++;
        } else if (c == '\t' || c == '\n') {
            values_.push_back(' ');
            q++;
        } else if (c == '\r') {
            values_.push_back(' ');
            if (*++q == '\n')
                q++;
        } else if (c == '&') {
            uint32_t v;
            bool amp;
            Step s = reference(q, &v, &amp);
            if (s != kOk)
                return s;
            char utf8[4];
            if (amp)
                values_ += "&#38;";
            else
                values_.append(utf8, put_utf8(v, utf8));
        } else if (size_t n = c >= 0x80 ? xml_char(q) : 0) {
            values_.append(reinterpret_cast<const char *>(q), n);
            q += n;
        } else {
            return stop(q); // '<', a control byte, or the end of the data
        }
    }
    a->value_len = values_.size() - a->value_at;
    return kOk;
}

Strings::Entry *Scanner::intern(const Name &n)
{
    Strings::Entry *e = strings_.get(n.at, n.len);
    if (e && n.colon && !e->prefix) {
        e->prefix = strings_.get(n.at, n.colon);
        e->local = e->text.c_str() + n.colon + 1;
        if (!e->prefix)
            return nullptr;
    }
    return e;
}

// A namespace declaration of the element being opened.
bool Scanner::bind(const Attribute &a)
{
    const Strings::Entry *prefix = nullptr;
    if (a.name.colon) {
        const Byte *declared = a.name.at + a.name.colon + 1;
        size_t len = a.name.len - a.name.colon - 1;
        // Declarations of the reserved prefixes are left to libxml2.
        if ((len >= 3 && starts(declared, "xml")) || !(prefix = strings_.get(declared, len)))
            return false;
    }
    const Byte *v = value_of(a);
    Strings::Entry *uri = strings_.get(v, a.value_len);
    if (!uri)
        return false;
    if (uri->uri_ok < 0) {
        // libxml2 refuses a URI it cannot parse; an empty one only undeclares
        // the default namespace.
        bool ok = uri->text != kXmlNs && uri->text != kXmlnsNs;
        if (ok && !uri->text.empty()) {
            xmlURIPtr parsed = xmlParseURI(uri->text.c_str());
            ok = parsed != nullptr;
            xmlFreeURI(parsed);
        }
        uri->uri_ok = ok;
    }
    if (!uri->uri_ok || (prefix && uri->text.empty()))
        return false;
    const Open &self = open_.back();
    for (size_t i = self.bindings; i < bindings_.size(); i++)
        if (bindings_[i].prefix == prefix)
            return false; // declared twice
    bindings_.push_back({prefix, uri->text.empty() ? nullptr : uri->text.c_str()});
    return true;
}

bool Scanner::resolve(const Strings::Entry *prefix, const char **uri) const
{
    for (size_t i = bindings_.size(); i-- > 0;) {
        if (bindings_[i].prefix == prefix) {
            *uri = bindings_[i].uri;
            return true;
        }
    }
    *uri = nullptr;
    return !prefix; // no default namespace: none; an unbound prefix: a fault
}

// Where the tag that comes next is remembered: after the last child of the
// open element, or as its first child. Replies repeat their tags in the same
// order, so the guess mostly holds and the name needs no looking up.
Strings::Entry **Scanner::guess()
{
    if (open_.empty())
        return nullptr;
    Open &parent = open_.back();
    return parent.last_child ? &parent.last_child->next : &parent.qname->first;
}

Step Scanner::start_tag()
{
    const Byte *q = p_ + 1;
    Name tag;
    Strings::Entry **guessed = guess();
    Strings::Entry *qname = guessed ? *guessed : nullptr;
    size_t len = qname ? qname->text.size() : 0;
    if (qname && static_cast<size_t>(end_ - q) > len && same_bytes(q, qname->text.data(), len) &&
        !(kClass[q[len]] & kNameChar) && q[len] != ':' && q[len] < 0x80) {
        tag = {q, len, qname->prefix ? qname->prefix->text.size() : 0};
        q += len;
    } else if (Step s = name(q, &tag); s != kOk) {
        return s;
    } else {
        qname = nullptr;
    }
    attributes_.clear();
    values_.clear();
    bool empty = false;
    for (;;) {
        bool space;
        if (Step s = spaces_then(q, &space); s != kOk)
            return s;
        if (*q == '>') {
            q++;
            break;
        }
        if (*q == '/') {
            if (q[1] != '>')
                return stop(q);
            q += 2;
            empty = true;
            break;
        }
        if (!space || attributes_.size() == kMaxAttributes)
            return stop(q);
        Attribute a;
        if (Step s = name(q, &a.name); s != kOk)
            return s;
        if (Step s = equals(q); s != kOk)
            return s;
        if (Step s = value(q, &a); s != kOk)
            return s;
        attributes_.push_back(a);
    }
    // The whole tag is read: nothing above is done again.
    p_ = q;
    return open_element(tag, qname, empty) ? kOk : kFail;
}

// qname: the tag's entry when the guess held, else NULL.
bool Scanner::open_element(const Name &tag, Strings::Entry *qname, bool empty)
{
    if (root_done_ || !(qname || (qname = intern(tag))))
        return false;
    if (Strings::Entry **guessed = guess()) {
        *guessed = qname;
        open_.back().last_child = qname;
    }
    open_.push_back({qname, bindings_.size()});
    size_t kept = 0;
    for (Attribute &a : attributes_) {
        if (!(a.qname = intern(a.name)))
            return false;
        bool declares = a.name.colon ? !strcmp(a.qname->prefix->local, "xmlns")
                                     : !strcmp(a.qname->local, "xmlns");
        if (declares) {
            if (!bind(a))
                return false;
        } else {
            attributes_[kept++] = a;
        }
    }
    attributes_.resize(kept);
    const char *ns;
    if (!resolve(qname->prefix, &ns))
        return false;
    pointers_.resize(5 * kept);
    for (size_t i = 0; i < kept; i++) {
        const Attribute &a = attributes_[i];
        // Two attributes of one local name may be the same one by two
        // prefixes: left to libxml2 either way.
        for (size_t j = 0; j < i; j++)
            if (!strcmp(attributes_[j].qname->local, a.qname->local))
                return false;
        const char *uri = nullptr;
        if (a.name.colon) {
            const char *prefix = a.qname->prefix->local;
            if (!strncmp(prefix, "xml", 3) || !resolve(a.qname->prefix, &uri))
                return false;
        }
        const Byte *v = value_of(a);
        const Byte **ptr = &pointers_[5 * i];
        ptr[0] = reinterpret_cast<const Byte *>(a.qname->local);
        ptr[1] = a.name.colon ? reinterpret_cast<const Byte *>(a.qname->prefix->local) : nullptr;
        ptr[2] = reinterpret_cast<const Byte *>(uri);
        ptr[3] = v;
        ptr[4] = v + a.value_len;
    }
    sink_.start(qname->local, ns, static_cast<int>(kept), pointers_.data());
    if (sink_.refused())
        return false;
    if (empty) {
        sink_.end();
        bindings_.resize(open_.back().bindings);
        open_.pop_back();
        root_done_ = open_.empty();
    }
    return !sink_.refused();
}

// The name must be the open element's: compared as it stands, it needs no
// reading as a name.
Step Scanner::end_tag()
{
    if (open_.empty())
        return kFail;
    const Byte *q = p_ + 2;
    const std::string &open = open_.back().qname->text;
    if (static_cast<size_t>(end_ - q) > open.size() && same_bytes(q, open.data(), open.size())) {
        q += open.size();
    } else {
        for (size_t i = 0; i < open.size(); i++, q++)
            if (*q != static_cast<Byte>(open[i]))
                return stop(q);
    }
    if ((kClass[*q] & kNameChar) || *q == ':' || *q >= 0x80)
        return kFail;
    bool space;
    if (Step s = spaces_then(q, &space); s != kOk)
        return s;
    if (*q != '>')
        return stop(q);
    p_ = q + 1;
    sink_.end();
    bindings_.resize(open_.back().bindings);
    open_.pop_back();
    root_done_ = open_.empty();
    return sink_.refused() ? kFail : kOk;
}

// Characters up to close ("-->", "?>" or "]]>"), q left at it and p_ after
// it. Within a comment "--" is a fault.
Step Scanner::until(const Byte *&q, const char *close)
{
    for (;;) {
        while (kClass[*q] & kPlainMarkup)
            q++;
        if (*q == static_cast<Byte>(close[0])) {
            if (starts(q, close)) {
                p_ = q + strlen(close);
                return kOk;
            }
            for (size_t i = 1; close[i]; i++)
                if (!q[i])
                    return stop(q);
            if (close[0] == '-' && q[1] == '-')
                return kFail;
            q++;
        } else if (*q == '-' || *q == '?' || *q == ']') {
            q++;
        } else if (size_t n = *q >= 0x80 ? xml_char(q) : 0) {
            q += n;
        } else {
            return stop(q);
        }
    }
}

Step Scanner::comment()
{
    const Byte *q = p_ + 4;
    return until(q, "-->");
}

Step Scanner::instruction()
{
    const Byte *q = p_ + 2;
    Name target;
    if (Step s = name(q, &target); s != kOk)
        return s;
    // Reserved targets, and colons in any, are left to libxml2.
    if (target.colon || (target.len >= 3 && same_nocase(target.at, 3, "xml")))
        return kFail;
    if (!(kClass[*q] & kSpace) && !(q[0] == '?' && q[1] == '>'))
        return stop(q);
    return until(q, "?>");
}

// <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, encoding and
// standalone optional.
Step Scanner::declaration()
{
    const Byte *q = p_ + 5;
    bool space, encoding = false, standalone = false, version = false;
    for (;;) {
        if (Step s = spaces_then(q, &space); s != kOk)
            return s;
        if (q[0] == '?' && q[1] == '>')
            break;
        if (!space)
            return stop(q);
        Name key;
        if (Step s = name(q, &key); s != kOk)
            return s;
        auto is = [&](const char *k) { return key.len == strlen(k) && starts(key.at, k); };
        bool ok = !version    ? is("version")
                  : !encoding && !standalone ? is("encoding") || is("standalone")
                  : !standalone              ? is("standalone")
                                             : false;
        if (!ok)
            return kFail;
        if (Step s = equals(q); s != kOk)
            return s;
        Byte quote = *q;
        const Byte *v = ++q;
        while (kClass[*q] & kNameChar)
            q++;
        if (*q != quote)
            return stop(q);
        size_t len = static_cast<size_t>(q - v);
        q++;
        if (!version) {
            version = true;
            ok = len == 3 && starts(v, "1.0");
        } else if (is("encoding")) {
            encoding = true;
            ok = same_nocase(v, len, "UTF-8") || same_nocase(v, len, "UTF8");
        } else {
            standalone = true;
            ok = (len == 3 && starts(v, "yes")) || (len == 2 && starts(v, "no"));
        }
        if (!ok)
            return kFail;
    }
    if (!version)
        return kFail;
    p_ = q + 2;
    return kOk;
}

// Its bytes as they stand: libxml2's push parser hands them on unchanged.
Step Scanner::cdata()
{
    const Byte *from = p_ + 9, *q = from;
    if (Step s = until(q, "]]>"); s != kOk)
        return s;
    emit(from, q);
    return sink_.refused() ? kFail : kOk;
}

// Character data up to the next markup or reference, handed on as it goes:
// "\r\n" and a lone "\r" become "\n".
Step Scanner::text()
{
    const Byte *q = p_, *from = q;
    for (;;) {
        while (kClass[*q] & kPlainText)
            q++;
        Byte c = *q;
        if (c == '<' || c == '&')
            break;
        if (c == ']') {
            if (static_cast<size_t>(end_ - q) < 3 && !eof_) {
                emit(from, q);
                p_ = q;
                return kMore;
            }
            if (q[1] == ']' && q[2] == '>')
                return kFail;
            q++;
        } else if (c == '\r') {
            emit(from, q);
            if (q[1] == '\n') {
                from = ++q;
                continue;
            }
            if (q + 1 == end_ && !eof_) {
                p_ = q;
                return kMore;
            }
            emit(reinterpret_cast<const Byte *>("\n"), reinterpret_cast<const Byte *>("\n") + 1);
            from = ++q;
        } else if (size_t n = c >= 0x80 ? xml_char(q) : 0) {
            q += n;
        } else {
            emit(from, q);
            p_ = q;
            return stop(q);
        }
    }
    emit(from, q);
    p_ = q;
    return sink_.refused() ? kFail : kOk;
}

Step Scanner::text_reference()
{
    const Byte *q = p_;
    uint32_t v;
    bool amp;
    if (Step s = reference(q, &v, &amp); s != kOk)
        return s;
    p_ = q;
    char utf8[4];
    sink_.text(utf8, put_utf8(v, utf8));
    return sink_.refused() ? kFail : kOk;
}

// One piece of the document at p_.
Step Scanner::token()
{
    const Byte *q = p_;
    if (*q != '<') {
        if (!open_.empty())
            return *q == '&' ? text_reference() : text();
        bool space;
        Step s = spaces_then(q, &space);
        p_ = q;
        // Only white space stands between the pieces outside the document element.
        return s != kOk ? s : space ? kOk : kFail;
    }
    switch (q[1]) {
    case '/':
        return end_tag();
    case '?':
        if (first_ && starts(q, "<?xml")) {
            if (!q[5])
                return stop(q + 5);
            if (kClass[q[5]] & kSpace)
                return declaration();
        }
        return instruction();
    case '!':
        if (starts(q, "<!--"))
            return comment();
        if (!open_.empty() && starts(q, "<![CDATA["))
            return cdata();
        return stop(q + 1); // a document type declaration, or a fault
    default:
        return start_tag();
    }
}

bool Scanner::run()
{
    if (!fill())
        return false;
    for (;;) {
        if (p_ == end_) {
            if (eof_)
                break;
            if (!fill())
                return false;
            continue;
        }
        Step s = token();
        if (s == kFail || (s == kMore && !fill()))
            return false;
        if (s == kOk)
            first_ = false;
    }
    return root_done_ && open_.empty();
}

} // namespace

bool scan(ScanRead read, void *arg, ScanSink &sink)
{
    return Scanner(read, arg, sink).run();
}

} // namespace ocpxml
