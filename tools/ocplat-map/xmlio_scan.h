// A quick reader of the plain documents the host is given. It hands on the
// events libxml2's SAX2 parser would give for them, and gives up on whatever
// it cannot take exactly as libxml2 does, so that the caller parses the
// document again with libxml2 from its start.
#pragma once

#include <cstddef>
#include <string>

#include "tesk/tesk_stub.h"

namespace ocpxml {

// What a scan hands on, in document order.
class ScanSink {
public:
    // tag: local name; ns: namespace URI, NULL for none; attributes: five
    // pointers each (local name, prefix, URI, value, value end), namespace
    // declarations left out, values as libxml2 gives them. Every pointer is
    // valid during the call only, tag and ns until the scan returns.
    virtual void start(const char *tag, const char *ns, int nb_attributes,
                       const unsigned char **attributes) = 0;
    virtual void end() = 0;
    // Character data, references resolved; pieces of one text come one by one.
    virtual void text(const char *ch, size_t len) = 0;
    // True once the sink takes no more: the scan gives up. Asked after every
    // event, so it is a flag the sink sets (refuse()), not a call.
    bool refused() const { return refused_; }

protected:
    ~ScanSink() = default;
    void refuse() { refused_ = true; }

private:
    bool refused_ = false;
};

// Gives the next bytes of the document into buffer, 0 at its end.
using ScanRead = size_t (*)(void *arg, char *buffer, size_t size);

// Reads a whole document and hands its events to sink. True when the document
// is well-formed and taken whole; false when the scan gives up, having handed
// on any part of it.
bool scan(ScanRead read, void *arg, ScanSink &sink);

// How a document is loaded: either way (the scan, and libxml2 when it gives
// up), or only one of them. The tests hold both to the same trees.
enum class LoadWay { kEither, kLibxml2, kScan };

// load() the chosen way; kScan gives NULL with "gave up" in *error when the
// scan gives up.
tesk_tree_t *load_way(const std::string &text, const std::string &name, std::string *error,
                      LoadWay way);

} // namespace ocpxml
