// The --memdb items file, read a chunk at a time: a binary or endless file
// costs no more than one line.
#include "memdb.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "mirox/mirox_stub.h"
#include "xmlio.h"

namespace ocpmemdb {
namespace {

// Encodes the field text into a record and publishes it under path. The encoder allocates the
// record, and it is freed here whether or not the database accepted it.
bool put_item(const std::string &path, const bag_format_t *format, const std::string &fields,
              std::string *error)
{
    void *data = nullptr;
    uint32_t length = 0;
    char why[256] = "";
    if (bag_encode_text(format, fields.c_str(), &data, &length, why, sizeof why) != 0) {
        *error = ocpxml::quoted(why, sizeof why);
        return false;
    }
    uint32_t rc = mirox_stub_put(path.c_str(), data, length);
    free(data);
    if (rc)
        *error = "the system database refused the item";
    return rc == 0;
}

// Splits the input into lines and publishes each item as its line ends. A non-empty why_ is the
// stop signal for every loop and step; items published before a fault are not withdrawn. One
// object serves one run.
class Reader {
public:
    Reader(const std::string &name, FormatLookup lookup, const void *arg)
        : name_(name), lookup_(lookup), arg_(arg)
    {
    }

    // read(buffer, size) gives the next bytes, 0 at the end; from a file, in
    // then says whether it ended early.
    template <typename Read>
    bool run(Read read, const ocpxml::Input *in, std::string *error)
    {
        char chunk[65536];
        size_t n;
        while (why_.empty() && (n = read(chunk, sizeof chunk)) > 0)
            for (size_t i = 0; i < n && why_.empty(); i++)
                take(chunk[i]);
        // A read that hits the size limit or fails also returns 0, like a normal end, so both are
        // checked before the last line is used; otherwise a cut-off line could be published as an
        // item. The read error already carries the file's label and gets no line number.
        if (why_.empty() && in && in->too_large())
            why_ = ocpxml::Input::too_large_message();
        else if (why_.empty() && in && !in->error().empty())
            return *error = in->error(), false;
        // A last line without a newline still counts.
        if (why_.empty() && !line_.empty())
            item();
        if (why_.empty())
            return true;
        *error = name_ + ":" + std::to_string(number_) + ": " + why_;
        return false;
    }

private:
    void take(char c)
    {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, are not taken for control bytes.
        unsigned char b = static_cast<unsigned char>(c);
        if (c == '\n') {
            item();
            // After a fault the number stays, so the message names the faulty line.
            if (why_.empty())
                number_++, line_.clear();
        } else if ((b < 0x20 && c != '\t') || b == 0x7f) {
            why_ = "control byte " + ocpxml::quoted(std::string(1, c)) + " in the line";
        } else if (line_.size() == kMaxLineBytes) {
            why_ = "line longer than " + std::to_string(kMaxLineBytes) + " bytes";
        } else {
            line_.push_back(c);
        }
    }

    // Blank lines and lines starting with '#' are skipped.
    void item()
    {
        std::istringstream words(line_);
        std::string path, format_name, fields;
        if (!(words >> path) || path[0] == '#')
            return;
        // For "/a/b fmt X=1" the path is "/a/b", the format "fmt" and the fields " X=1", leading
        // blank included. With no format, both strings stay empty.
        std::getline(words >> format_name, fields);
        const bag_format_t *format = format_name.empty() ? nullptr : lookup_(format_name, arg_);
        if (path[0] != '/')
            why_ = "item path '" + ocpxml::quoted(path) + "' is not absolute";
        else if (format_name.empty())
            why_ = "no record format after " + ocpxml::quoted(path);
        else if (!format)
            why_ = "unknown record format '" + ocpxml::quoted(format_name) + "'";
        else if (seen_.count(path))
            why_ = "item " + ocpxml::quoted(path) + " already given at line " +
                   std::to_string(seen_[path]);
        else if (put_item(path, format, fields, &why_))
            seen_[path] = number_;
    }

    // A reference, so the name must outlive the reader; both callers build and run it in one
    // expression.
    const std::string &name_;
    FormatLookup lookup_;
    const void *arg_;
    std::string line_, why_;
    int number_ = 1;
    std::map<std::string, int> seen_;
};

} // namespace

bool load_file(const std::string &path, FormatLookup lookup, const void *arg, std::string *error)
{
    ocpxml::Input in;
    if (!in.open(path, error))
        return false;
    return Reader(in.label(), lookup, arg)
        .run([&](char *b, size_t n) { return in.read(b, n); }, &in, error);
}

bool load(const std::string &text, const std::string &name, FormatLookup lookup, const void *arg,
          std::string *error)
{
    return Reader(name, lookup, arg).run(ocpxml::TextChunks{text}, nullptr, error);
}

} // namespace ocpmemdb
