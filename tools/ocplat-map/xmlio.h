// XML in and out of the framework's data trees, for the host program and the
// tests: a NETCONF-style document becomes an INPUT tree, and a tree the
// plug-in built is written back as indented XML.
#pragma once

#include <cstdio>
#include <string>

#include "tesk/tesk_stub.h"

namespace ocpxml {

// NETCONF base namespace: carries the `operation` attribute of edits.
constexpr const char *kNetconfNs = "urn:ietf:params:xml:ns:netconf:base:1.0";
// Host namespace: attributes that set node marks a plain document cannot express
// (`xpath-error="true"`, `children-valid="false"`).
constexpr const char *kHostNs = "urn:ocplat-map:host";

// Most bytes the host reads from one input: the most libxml2 parses as one
// document held in memory. Reading stops there, so an endless input ends too.
constexpr size_t kMaxInputBytes = 2147483647;
// Most bytes of one element's text: libxml2's limit on one text node.
constexpr size_t kMaxTextBytes = 10000000;

// A file, or standard input for "-", read in chunks and never past
// kMaxInputBytes.
class Input {
public:
    Input() = default;
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    ~Input();

    // False with "NAME: cannot read: reason".
    bool open(const std::string &path, std::string *error);
    // Up to size bytes; 0 at the end, on a read error (then error() is
    // "NAME: cannot read: reason") or past kMaxInputBytes (too_large()).
    size_t read(char *buffer, size_t size);
    const std::string &error() const { return error_; }
    bool too_large() const { return total_ > kMaxInputBytes; }
    // The fault of an input that stopped at the limit, for "NAME:LINE: " to lead.
    static std::string too_large_message();
    const std::string &label() const { return label_; }
    // A regular file named by its path, which rewind() starts again from its
    // first byte (false with error() set when it cannot).
    bool regular() const { return regular_; }
    bool rewind();

private:
    FILE *file_ = nullptr;
    bool owned_ = false;
    bool regular_ = false;
    size_t total_ = 0;
    std::string label_, error_;
};

// A text held in memory, given out in chunks as Input gives a file's.
struct TextChunks {
    const std::string &text;
    size_t at = 0;
    size_t operator()(char *buffer, size_t size)
    {
        size_t n = text.copy(buffer, size, at);
        at += n;
        return n;
    }
};

// Label of a path in messages: the path itself, "<stdin>" for "-".
std::string input_label(const std::string &path);

// Text of outside input shown in a message: printable ASCII as it is, any
// other byte as \xHH, at most max bytes of it and "..." when cut.
std::string quoted(const std::string &text, size_t max = 64);

// Parses a document into a finalized INPUT tree whose root holds the document
// element. NULL on error, with one line "NAME:LINE: message" in *error, LINE
// being where the fault is. A document type declaration is refused.
tesk_tree_t *load(const std::string &text, const std::string &name, std::string *error);
// The same, read from a file or standard input ("-") without holding it whole.
tesk_tree_t *load_file(const std::string &path, std::string *error);

// The document element of a tree made by load().
tesk_node_t *document_element(tesk_tree_t *tree);

// Writes a finalized tree as XML to `to` while walking it: a tree with one
// top-level node as that element, any other number of them under one wrapper
// element. False with the reason in *error for a tree that cannot be written
// (a tag that is no XML name, say: then nothing is written) or a failed write.
bool write(tesk_tree_t *tree, FILE *to, std::string *error = nullptr);

// The same bytes from a tree not yet finalized, read from what was built:
// no layout of it is made. A sealed tree is written from its layout.
bool write_built(tesk_tree_t *tree, FILE *to, std::string *error = nullptr);

// The same XML as a string; empty on failure, with the reason in *error.
std::string render(tesk_tree_t *tree, std::string *error = nullptr);

// NETCONF name of an edit operation; NULL for a code outside EDIT_MERGE..EDIT_REMOVE.
const char *edit_op_name(uint32_t edit_op);

} // namespace ocpxml
