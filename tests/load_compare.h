// What the tests of loading compare: two loaded trees, node for node, and the
// events a quick-reader scan hands on.
#pragma once

#include <cstring>
#include <string>

#include "tesk/tesk_stub.h"
#include "xmlio_scan.h"

namespace ocptest {

inline bool same_text(const char *a, const char *b)
{
    return a == b || (a && b && strcmp(a, b) == 0);
}

// False with the path of the first node that differs in *where.
inline bool same_tree(const tesk_node_t *a, const tesk_node_t *b, std::string *where,
                      const std::string &path = "")
{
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
    bool refused() const override { return false; }

    // The log of scanning text, or "gave up" (what came before is dropped).
    static std::string of(const std::string &text, size_t piece)
    {
        struct Source {
            const std::string &text;
            size_t at, piece;
        } src{text, 0, piece};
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

    std::string log, pending;

private:
    void close_text()
    {
        if (!pending.empty())
            log += "[" + pending + "]";
        pending.clear();
    }
};

} // namespace ocptest
