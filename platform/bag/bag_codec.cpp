// Decoding, encoding and releasing records by their format's layout.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bag/bag_stub.h"
#include "bag_internal.h"

namespace bag {
namespace {

// Converts between a record in memory and a byte string, using a format's Layout to find each
// field. The bytes hold the magic, a 16-bit name length, the record's name and then the fields in
// the order of the format text. bag_decode walks them with a Reader through decode_type, which
// recurses into arrays; bag_encode does the reverse through encode_type, and bag_encode_text first
// builds a record from Field=value words. Decoded strings and arrays are heap blocks that belong
// to the record until bag_free_indirections releases them, for which the address must have been
// noted by a successful bag_decode.
constexpr char kMagic[4] = {'B', 'A', 'G', '1'};
// Stands in the length position of a string to mean a null pointer, so a null string and an empty
// one (length 0) stay distinct. Real lengths and array counts must stay below it when encoding.
constexpr uint32_t kNoString = 0xffffffffu;

// Copies with memcpy instead of dereferencing a cast pointer, so neither the alignment of the
// record buffer nor the aliasing rules matter.
template <typename T> T load(const unsigned char *record, uint64_t off)
{
    T v;
    memcpy(&v, record + off, sizeof v);
    return v;
}

template <typename T> void store(unsigned char *record, uint64_t off, T v)
{
    memcpy(record + off, &v, sizeof v);
}

// Smallest encoding of one record of type t, so that a count read from the
// data can be checked against what is left before anything is allocated.
size_t min_encoded(const Type &t)
{
    // An element with one 'D' and one 'H' needs at least 4 + 8 = 12 bytes, so with 100 bytes left
    // a count above 8 is refused. The sum is not zero, because the format reader rejects a type
    // without fields, and read_array can divide by it.
    size_t n = 0;
    for (const Field &f : t.fields)
        n += f.code == 'D' || f.code == 's' || f.code == 'a' ? 4 : 8;
    return n;
}

// Bounded cursor over the input. It borrows the bytes, so they must outlive it.
class Reader {
public:
    Reader(const unsigned char *p, size_t n) : p_(p), end_(p + n) {}
    size_t left() const { return size_t(end_ - p_); }
    bool bytes(void *out, size_t n)
    {
        // All or nothing: a short read copies nothing and leaves the position where it was.
        if (left() < n)
            return false;
        memcpy(out, p_, n);
        p_ += n;
        return true;
    }
    template <typename T> bool le(T *out) // little-endian, as the machine is
    {
        return bytes(out, sizeof *out);
    }

private:
    const unsigned char *p_, *end_;
};

template <typename T> uint32_t read_scalar(Reader &in, unsigned char *record, uint64_t off)
{
    T v;
    if (!in.le(&v))
        return BAG_RC_BAD_DATA;
    store(record, off, v);
    return BAG_RC_OK;
}

// Text is stored as a 4-byte length and that many bytes without a terminator. The length is
// checked against the remaining input before malloc, so a corrupt length cannot cause a huge
// allocation and the later read of n bytes cannot fall short.
uint32_t read_string(Reader &in, unsigned char *record, uint64_t off)
{
    uint32_t n;
    if (!in.le(&n) || (n != kNoString && n > in.left()))
        return BAG_RC_BAD_DATA;
    // The slot is already null, since bag_decode clears the record and read_array gets its
    // elements from calloc.
    if (n == kNoString)
        return BAG_RC_OK;
    char *text = static_cast<char *>(malloc(size_t(n) + 1));
    if (!text)
        return BAG_RC_NO_MEMORY;
    in.bytes(text, n);
    text[n] = '\0';
    store(record, off, text);
    return BAG_RC_OK;
}

uint32_t decode_type(const Layout &layout, size_t ti, Reader &in, unsigned char *record);

uint32_t read_array(const Layout &layout, const Type &t, const Field &f, Reader &in,
                    unsigned char *record)
{
    const Type &et = layout.types[f.element];
    uint32_t count;
    if (!in.le(&count) || count > in.left() / min_encoded(et))
        return BAG_RC_BAD_DATA;
    // Count and pointer both stay zero, which release and encode_type accept as an empty array.
    if (count == 0)
        return BAG_RC_OK;
    // Zeroed memory matters here: if decoding stops at element 3 of 10, release still visits all
    // 10 and must find null pointers in those that were not reached.
    auto *elements = static_cast<unsigned char *>(calloc(count, et.size));
    if (!elements)
        return BAG_RC_NO_MEMORY;
    // Stored first, so that a failure below releases what was decoded.
    store<uint64_t>(record, offset_of(t, f), count);
    store(record, offset_of(t, f, 1), elements);
    uint32_t rc = BAG_RC_OK;
    for (uint32_t i = 0; i < count && !rc; i++)
        rc = decode_type(layout, f.element, in, elements + i * et.size);
    return rc;
}

// Reads the fields in format order and stops at the first error, leaving what was decoded so far
// in the record for bag_decode to release. The recursion through read_array ends because an
// array's element type comes later in the layout than the type that holds it.
uint32_t decode_type(const Layout &layout, size_t ti, Reader &in, unsigned char *record)
{
    const Type &t = layout.types[ti];
    uint32_t rc = BAG_RC_OK;
    for (size_t i = 0; i < t.fields.size() && !rc; i++) {
        const Field &f = t.fields[i];
        if (f.code == 'D')
            rc = read_scalar<uint32_t>(in, record, offset_of(t, f));
        else if (f.code == 's')
            rc = read_string(in, record, offset_of(t, f));
        else if (f.code == 'a')
            rc = read_array(layout, t, f, in, record);
        else
            rc = read_scalar<uint64_t>(in, record, offset_of(t, f));
    }
    return rc;
}

template <typename T> void put(std::vector<unsigned char> &out, T v)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

// Mirror of decode_type; the order and widths written here must match what it reads. On an error
// out keeps a partial encoding, which bag_encode drops.
uint32_t encode_type(const Layout &layout, size_t ti, const unsigned char *record,
                     std::vector<unsigned char> &out)
{
    const Type &t = layout.types[ti];
    for (const Field &f : t.fields) {
        uint64_t off = offset_of(t, f);
        switch (f.code) {
        case 'D':
            put(out, load<uint32_t>(record, off));
            break;
        case 'H':
        case 'h':
            put(out, load<uint64_t>(record, off));
            break;
        case 's': {
            const char *text = load<const char *>(record, off);
            size_t n = text ? strlen(text) : 0;
            // A length of 0xffffffff would read back as a null string, and a larger one would not
            // fit the 4-byte length.
            if (n >= kNoString)
                return BAG_RC_BAD_ARGS;
            put(out, text ? uint32_t(n) : kNoString);
            out.insert(out.end(), text, text + n);
            break;
        }
        case 'a': {
            const Type &et = layout.types[f.element];
            uint64_t count = load<uint64_t>(record, off);
            auto *elements = load<const unsigned char *>(record, offset_of(t, f, 1));
            // The count has 8 bytes in the record but 4 in the data. A null pointer is accepted
            // only together with a count of zero.
            if (count >= kNoString || (count && !elements))
                return BAG_RC_BAD_ARGS;
            put(out, uint32_t(count));
            for (uint64_t i = 0; i < count; i++) {
                uint32_t rc = encode_type(layout, f.element, elements + i * et.size, out);
                if (rc)
                    return rc;
            }
            break;
        }
        }
    }
    return BAG_RC_OK;
}

// Stores one value given as text. Numbers must use up the whole text, so "12x" fails, and a string
// value becomes a heap copy that release later frees.
bool parse_value(const Field &f, const char *text, unsigned char *record, uint64_t off)
{
    if (f.code == 's') {
        char *copy = strdup(text);
        if (!copy)
            return false;
        store(record, off, copy);
        return true;
    }
    // Base 10 unless there is a 0x prefix, so "010" is ten and not octal eight. The prefix is
    // looked for at the very start, so "-0x10" is read in base 10, stops at the x and is refused.
    bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    bool negative = text[0] == '-';
    // strtoull would accept "-1" and wrap it to the largest 64-bit value, so a minus sign is
    // refused up front for unsigned fields.
    if (!*text || (negative && f.code != 'h'))
        return false;
    char *end = nullptr;
    // strtoll and strtoull set errno on overflow but do not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    if (f.code == 'h') {
        long long v = strtoll(text, &end, hex ? 16 : 10);
        if (errno || *end)
            return false;
        store<int64_t>(record, off, v);
        return true;
    }
    unsigned long long v = strtoull(text, &end, hex ? 16 : 10);
    // A 'D' field has 4 bytes: 4294967295 is accepted and 4294967296 is refused instead of being
    // cut to 0.
    if (errno || *end || (f.code == 'D' && v > 0xffffffffull))
        return false;
    if (f.code == 'D')
        store<uint32_t>(record, off, uint32_t(v));
    else
        store<uint64_t>(record, off, v);
    return true;
}

void say(char *error, size_t size, const std::string &text)
{
    if (error && size)
        snprintf(error, size, "%s", text.c_str());
}

} // namespace

// Frees depth first: the elements' own blocks go before the array that holds them. Pointers and
// counts are zeroed afterwards, so a second pass over the same record finds nothing to free.
// Scalars keep their values.
void release(const Layout &layout, size_t ti, unsigned char *record)
{
    const Type &t = layout.types[ti];
    for (const Field &f : t.fields) {
        uint64_t off = offset_of(t, f);
        if (f.code == 's') {
            free(load<char *>(record, off));
            store<char *>(record, off, nullptr);
        } else if (f.code == 'a') {
            const Type &et = layout.types[f.element];
            uint64_t count = load<uint64_t>(record, off);
            auto *elements = load<unsigned char *>(record, offset_of(t, f, 1));
            for (uint64_t i = 0; elements && i < count; i++)
                release(layout, f.element, elements + i * et.size);
            free(elements);
            store<uint64_t>(record, off, 0);
            store<void *>(record, offset_of(t, f, 1), nullptr);
        }
    }
}

} // namespace bag

using namespace bag;

extern "C" {

uint32_t bag_decode(const void *data, uint32_t length, void *record, const bag_format_t *format)
{
    note_decode_call();
    uint32_t rc;
    // A code set through bag_stub_fail is returned before the arguments are looked at, and the
    // record is not touched. The call has been counted by then.
    if (failing("bag_decode", &rc))
        return rc;
    if (!data || !record)
        return BAG_RC_BAD_ARGS;
    Layout layout;
    if ((rc = read_layout(format, &layout)) != 0)
        return rc;
    auto *rec = static_cast<unsigned char *>(record);
    // Must come before the first field is decoded: release frees every non-null pointer it finds,
    // so leftover bytes in the caller's record would be taken for heap blocks.
    memset(rec, 0, layout.types[0].size);

    Reader in(static_cast<const unsigned char *>(data), length);
    char magic[sizeof kMagic];
    uint16_t name_length;
    if (!in.bytes(magic, sizeof magic) || memcmp(magic, kMagic, sizeof magic) != 0 ||
        !in.le(&name_length) || name_length > in.left())
        return BAG_RC_BAD_DATA;
    std::string name(name_length, '\0');
    in.bytes(&name[0], name_length);
    if (name != format->name)
        return BAG_RC_WRONG_RECORD;

    rc = decode_type(layout, 0, in, rec);
    // Bytes left over after the last field make the whole input invalid, even though every field
    // was decoded.
    if (!rc && in.left())
        rc = BAG_RC_BAD_DATA;
    if (rc) {
        release(layout, 0, rec);
        memset(rec, 0, layout.types[0].size);
        return rc;
    }
    note_decoded(record);
    return BAG_RC_OK;
}

uint32_t bag_free_indirections(void *record, const bag_format_t *format)
{
    Layout layout;
    uint32_t rc;
    if (!record)
        return BAG_RC_BAD_ARGS;
    // The format is checked before note_released, so a call with a bad format leaves the record
    // noted and it can still be released with the right one.
    if ((rc = read_layout(format, &layout)) != 0)
        return rc;
    // A record that holds nothing decoded is left as it is: its bytes may be
    // anything.
    if (!note_released(record))
        return BAG_RC_NOT_DECODED;
    release(layout, 0, static_cast<unsigned char *>(record));
    return BAG_RC_OK;
}

// On success *data is a malloc block that the caller must free; on failure neither *data nor
// *length is written.
uint32_t bag_encode(const void *record, const bag_format_t *format, void **data,
                    uint32_t *length)
{
    Layout layout;
    uint32_t rc;
    if (!record || !data || !length)
        return BAG_RC_BAD_ARGS;
    if ((rc = read_layout(format, &layout)) != 0)
        return rc;
    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    size_t name_length = strlen(format->name);
    // The name length takes 2 bytes in the header, so 65535 is the longest name that fits.
    if (name_length > 0xffff)
        return BAG_RC_BAD_FORMAT;
    put(out, uint16_t(name_length));
    out.insert(out.end(), format->name, format->name + name_length);
    if ((rc = encode_type(layout, 0, static_cast<const unsigned char *>(record), out)) != 0)
        return rc;
    if (out.size() > 0xffffffffu)
        return BAG_RC_BAD_ARGS;
    void *buffer = malloc(out.size());
    if (!buffer)
        return BAG_RC_NO_MEMORY;
    memcpy(buffer, out.data(), out.size());
    *data = buffer;
    *length = uint32_t(out.size());
    return BAG_RC_OK;
}

uint32_t bag_encode_text(const bag_format_t *format, const char *fields, void **data,
                         uint32_t *length, char *error, size_t error_size)
{
    Layout layout;
    std::string why;
    uint32_t rc;
    if (!fields || !data || !length)
        return say(error, error_size, "missing argument"), BAG_RC_BAD_ARGS;
    if ((rc = read_layout(format, &layout, &why)) != 0)
        return say(error, error_size, "bad record format: " + why), rc;
    const Type &top = layout.types[0];
    // Starts zeroed, so fields that are not named are encoded as 0, a null string or an empty
    // array.
    std::vector<unsigned char> record(top.size, 0);

    const char *p = fields;
    while (!rc) {
        p += strspn(p, " \t\r\n");
        if (!*p)
            break;
        size_t n = strcspn(p, " \t\r\n");
        std::string token(p, n);
        p += n;
        size_t eq = token.find('=');
        // Splits at the first '=', so "A=b=c" gives the value "b=c". Without an '=' eq is npos and
        // the whole word becomes the name. "A=" gives an empty value, which a string field takes
        // and a number refuses.
        std::string name = token.substr(0, eq), value;
        if (eq != std::string::npos)
            value = token.substr(eq + 1);
        const Field *field = nullptr;
        for (const Field &f : top.fields)
            if (f.name == name)
                field = &f;
        if (eq == std::string::npos) {
            say(error, error_size, "expected Field=value, got '" + token + "'");
            rc = BAG_RC_BAD_ARGS;
        } else if (!field) {
            say(error, error_size, "no field '" + name + "' in record " + format->name);
            rc = BAG_RC_BAD_ARGS;
        } else if (field->code == 'a') {
            say(error, error_size, "field '" + name + "' is an array and cannot be given");
            rc = BAG_RC_BAD_ARGS;
        } else {
            uint64_t off = offset_of(top, *field);
            if (field->code == 's')
                free(load<char *>(record.data(), off)); // a field named twice: last wins
            if (!parse_value(*field, value.c_str(), record.data(), off)) {
                say(error, error_size, "bad value '" + value + "' for field '" + name + "'");
                rc = BAG_RC_BAD_ARGS;
            }
        }
    }
    if (!rc)
        rc = bag_encode(record.data(), format, data, length);
    release(layout, 0, record.data());
    return rc;
}

} // extern "C"
