// The loader's two ways over one document: what the quick reader takes must
// be exactly the tree libxml2 builds, and it must take nothing libxml2
// refuses; the loader, either way, says what libxml2 says. The quick reader's
// events are libxml2's, and the same however few bytes each read gives.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "load_compare.h"
#include "xmlio.h"
#include "xmlio_scan.h"

namespace {

struct Tree {
    tesk_tree_t *t;
    ~Tree() { tesk_tree_free(t); }
};

[[noreturn]] void differ(const std::string &what, const std::string &text)
{
    fprintf(stderr, "%s\ndocument: %s\n", what.c_str(), ocpxml::quoted(text, 2000).c_str());
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string scan_error, xml_error, either_error, where;
    Tree scanned{ocpxml::load_way(text, "fuzz", &scan_error, ocpxml::LoadWay::kScan)};
    Tree parsed{ocpxml::load_way(text, "fuzz", &xml_error, ocpxml::LoadWay::kLibxml2)};
    Tree either{ocpxml::load_way(text, "fuzz", &either_error, ocpxml::LoadWay::kEither)};
    // The events themselves, attribute values too: libxml2's where it takes them.
    std::string whole = ocptest::ScanLog::of(text, text.size() + 1);
    size_t piece = size ? 1 + data[0] % 7 : 1;
    if (ocptest::ScanLog::of(text, piece) != whole)
        differ("read " + std::to_string(piece) + " bytes at a time, the quick reader differs",
               text);
    if (whole != "gave up" && whole != ocptest::ScanLog::of_libxml2(text))
        differ("the quick reader's events differ from libxml2's: " + whole, text);
    if (!parsed.t) {
        if (scanned.t)
            differ("the quick reader took what libxml2 refuses: " + xml_error, text);
        if (either.t || either_error != xml_error)
            differ("the loader said \"" + either_error + "\", libxml2 \"" + xml_error + "\"", text);
        return 0;
    }
    if (!either.t)
        differ("the loader refused what libxml2 takes: " + either_error, text);
    tesk_node_t *root = tesk_tree_root(parsed.t);
    if (scanned.t && !ocptest::same_tree(tesk_tree_root(scanned.t), root, &where))
        differ("the quick reader's tree differs at " + where, text);
    if (!ocptest::same_tree(tesk_tree_root(either.t), root, &where))
        differ("the loader's tree differs at " + where, text);
    return 0;
}
