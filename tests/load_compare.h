// What the tests of loading compare: two loaded trees, node for node, and the
// events a quick-reader scan hands on.
#pragma once

#include <libxml/parser.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tesk/tesk_stub.h"
#include "xmlio_scan.h"

namespace ocptest {

// Gives loader tests two ways to compare results. same_tree walks two loaded trees in step and
// stops at the first difference, while ScanLog flattens parser events into one string, so that two
// event streams can be compared with a plain string test. ScanLog::of fills the log from the quick
// reader and ScanLog::of_libxml2 from libxml2, both through the same start, end and text methods,
// so any mismatch comes from the events and not from the formatting.
inline bool same_text(const char *a, const char *b)
{
    return a == b || (a && b && strcmp(a, b) == 0);
}

// False with the path of the first node that differs in *where.
inline bool same_tree(const tesk_node_t *a, const tesk_node_t *b, std::string *where,
                      const std::string &path = "")
{
    // The path grows by one tag per level, so a difference in b under root a is reported as /a/b;
    // a null tag adds only the slash.
    std::string here = path + "/" + (a->tag ? a->tag : "");
    bool same = same_text(a->tag, b->tag) && same_text(a->value, b->value) &&
                same_text(a->ns, b->ns) && same_text(a->value_ns, b->value_ns) &&
                a->edit_op == b->edit_op && a->map_state == b->map_state &&
                a->map_flags == b->map_flags && a->key_mark == b->key_mark &&
                a->node_kind == b->node_kind && a->node_flags == b->node_flags &&
                a->mark_flags == b->mark_flags && a->child_count == b->child_count;
    if (!same) {
        *where = here;
        return false;
    }
    // child_count was found equal above, so the index is valid in both arrays.
    for (uint32_t i = 0; i < a->child_count; i++)
        if (!same_tree(&a->children[i], &b->children[i], where, here))
            return false;
    return true;
}

// The events of a scan as one text, the pieces of a text joined; reads
// come in pieces of at most `piece` bytes.
class ScanLog final : public ocpxml::ScanSink {
public:
    void start(const char *tag, const char *ns, int n, const unsigned char **a) override
    {
        close_text();
        log += std::string("<") + tag + " {" + (ns ? ns : "-") + "}";
        // Each attribute is five pointers, as in libxml2's SAX2 callback: local name, prefix,
        // namespace, value start and value end. The value is not NUL-terminated, so its length is
        // the difference of the last two. An unprefixed x with value 1 logs as -:x{-}=1.
        for (int i = 0; i < n; i++, a += 5) {
            log += std::string(" ") + (a[1] ? reinterpret_cast<const char *>(a[1]) : "-") + ":" +
                   reinterpret_cast<const char *>(a[0]) + "{" +
                   (a[2] ? reinterpret_cast<const char *>(a[2]) : "-") + "}=" +
                   std::string(reinterpret_cast<const char *>(a[3]),
                               static_cast<size_t>(a[4] - a[3]));
        }
        log += ">";
    }
    void end() override
    {
        close_text();
        log += "</>";
    }
    void text(const char *ch, size_t len) override { pending.append(ch, len); }

    // The log of scanning text, or "gave up" (what came before is dropped).
    static std::string of(const std::string &text, size_t piece)
    {
        struct Source {
            const std::string &text;
            size_t at, piece;
        } src{text, 0, piece};
        // Returns 0 once the text is used up, so piece must be at least 1 or the scan would see an
        // empty document. With piece 3, a text of 7 bytes arrives as 3, 3, 1 and then 0.
        auto read = [](void *arg, char *b, size_t n) {
            auto *s = static_cast<Source *>(arg);
            size_t k = s->text.copy(b, n < s->piece ? n : s->piece, s->at);
            s->at += k;
            return k;
        };
        ScanLog log;
        bool whole = ocpxml::scan(read, &src, log);
        log.close_text();
        return whole ? log.log : "gave up";
    }

    // The log of the same events from libxml2's push parser, set up as the
    // loader sets it up, or "refused".
    static std::string of_libxml2(const std::string &text)
    {
        struct Parse {
            ScanLog log;
            int depth = 0;
        } parse;
        xmlSAXHandler sax{};
        xmlSAXVersion(&sax, 2);
        // The SAX2 defaults set just above are replaced for elements and text, so these events go
        // to the log instead of building nodes.
        sax.startElementNs = [](void *ctx, const xmlChar *tag, const xmlChar *, const xmlChar *ns,
                                int, const xmlChar **, int n, int, const xmlChar **a) {
            Parse *p = static_cast<Parse *>(static_cast<xmlParserCtxt *>(ctx)->_private);
            p->depth++;
            p->log.start(reinterpret_cast<const char *>(tag), reinterpret_cast<const char *>(ns), n,
                         a);
        };
        sax.endElementNs = [](void *ctx, const xmlChar *, const xmlChar *, const xmlChar *) {
            Parse *p = static_cast<Parse *>(static_cast<xmlParserCtxt *>(ctx)->_private);
            p->depth--;
            p->log.end();
        };
        // CDATA and whitespace share the handler for plain text, so they join the same run. Text
        // outside the root element is dropped by the depth test.
        sax.characters = sax.cdataBlock = sax.ignorableWhitespace = [](void *ctx, const xmlChar *ch,
                                                                       int len) {
            Parse *p = static_cast<Parse *>(static_cast<xmlParserCtxt *>(ctx)->_private);
            if (p->depth > 0)
                p->log.text(reinterpret_cast<const char *>(ch), static_cast<size_t>(len));
        };
        sax.internalSubset = nullptr;
        sax.reference = nullptr;
        sax.comment = nullptr;
        sax.processingInstruction = nullptr;
        xmlParserCtxt *ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, "log");
        if (!ctxt)
            return "refused";
        xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                    XML_PARSE_BIG_LINES);
        // The callbacks reach the log through this pointer, so it must be set before the first
        // chunk is parsed.
        ctxt->_private = &parse;
        // Chunks keep the length within int: 70000 bytes go in as 65536 and then 4464. The empty
        // call after the loop ends the document.
        for (size_t at = 0; at < text.size(); at += 65536) {
            size_t n = std::min<size_t>(65536, text.size() - at);
            xmlParseChunk(ctxt, text.data() + at, static_cast<int>(n), 0);
        }
        xmlParseChunk(ctxt, nullptr, 0, 1);
        bool ok = ctxt->wellFormed && ctxt->nsWellFormed && !parse.log.log.empty();
        // The default start-of-document handler still creates a document, which freeing the
        // context does not release.
        if (ctxt->myDoc)
            xmlFreeDoc(ctxt->myDoc);
        xmlFreeParserCtxt(ctxt);
        parse.log.close_text();
        return ok ? parse.log.log : "refused";
    }

    std::string log, pending;

private:
    // Writes the gathered text as one bracketed run before the next tag, so "ab" and "a" then "b"
    // both log as [ab], however the parser splits its text.
    void close_text()
    {
        if (!pending.empty())
            log += "[" + pending + "]";
        pending.clear();
    }
};

} // namespace ocptest
