// Reading a record format: its two texts and its type table.
#include <cstring>

#include "bag_internal.h"

namespace bag {
namespace {

// Turns a bag_format_t into a Layout, or refuses it with a reason. TextReader parses the annotated
// text and the compact text separately, same_shape compares the results, and read_layout then
// resolves each array's type number to an index. check_table comes last and attaches sizes and
// offsets from the type table after checking them against the parsed fields. The Layout borrows
// the offset arrays, so the format must outlive it.
constexpr int kMaxTypes = 16;

// An array takes two consecutive slots, the count and then the pointer to its elements; other
// codes take one.
size_t slots_of(char code)
{
    return code == 'a' ? 2 : 1;
}

uint64_t width_of(char code)
{
    return code == 'D' ? 4 : 8;
}

// Recursive-descent parser with p as its cursor. The two texts share one grammar, except that the
// annotated one puts a name in braces before each field: "$1={Id}D{Name}s;" against "$1=Ds;".
struct TextReader {
    const char *p;
    bool annotated;
    std::string *why;

    // Returns false so that a caller can report and give up in one statement. With a null why
    // there is no message, just the result.
    bool fail(const char *what)
    {
        if (why)
            *why = std::string(what) + " at \"" + std::string(p).substr(0, 16) + "\"";
        return false;
    }

    bool number(unsigned *out)
    {
        if (*p < '0' || *p > '9')
            return fail("type number expected");
        unsigned n = 0;
        // The bound keeps n from overflowing: it stops growing once it reaches 100000. "1234567"
        // gives 123456 and leaves the 7, which then fails the caller's check for '=' or ')'.
        while (*p >= '0' && *p <= '9' && n < 100000)
            n = n * 10 + unsigned(*p++ - '0');
        *out = n;
        return true;
    }

    bool field(Field *f, unsigned *element_id)
    {
        if (annotated) {
            if (*p != '{')
                return fail("field name expected");
            const char *close = strchr(++p, '}');
            if (!close || close == p)
                return fail("field name not closed");
            f->name.assign(p, close);
            p = close + 1;
        }
        // The prefix is skipped without being recorded, so "PD" and "D" give equal fields and
        // same_shape sees no difference between them.
        if (*p == 'P')
            p++;
        f->code = *p;
        switch (*p++) {
        case 'D':
        case 'H':
        case 'h':
        case 's':
            return true;
        case 'a':
            if (strncmp(p, "($", 2) != 0)
                return fail("array type expected");
            p += 2;
            if (!number(element_id))
                return false;
            if (*p++ != ')')
                return fail("array type not closed");
            return true;
        default:
            // Steps back onto the code so that the message quotes it.
            p--;
            return fail("unknown type code");
        }
    }

    // One "$N=...;" group per type; element ids are kept in ids.
    bool types(std::vector<Type> *out, std::vector<std::vector<unsigned>> *ids)
    {
        // Guarantees at least one type on success, which users of types[0] rely on.
        if (!*p)
            return fail("empty format text");
        while (*p) {
            Type t;
            if (*p++ != '$')
                return fail("'$' expected");
            if (!number(&t.id))
                return false;
            if (*p++ != '=')
                return fail("'=' expected");
            std::vector<unsigned> refs;
            while (*p && *p != ';') {
                Field f;
                unsigned ref = 0;
                if (!field(&f, &ref))
                    return false;
                // Slots are numbered in field order: for the codes D, a, s the fields start at
                // slots 0, 1 and 3, and the type ends with 4 slots.
                f.slot = t.slots;
                t.slots += slots_of(f.code);
                t.fields.push_back(f);
                // Pushed for every field, with 0 for those that are not arrays, so that ids[i][j]
                // belongs to field j of type i.
                refs.push_back(ref);
            }
            if (*p++ != ';')
                return fail("';' expected");
            if (t.fields.empty())
                return fail("type without fields");
            if (out->size() == kMaxTypes)
                return fail("too many types");
            out->push_back(t);
            ids->push_back(refs);
        }
        return true;
    }
};

bool fail(std::string *why, const std::string &what)
{
    if (why)
        *why = what;
    return false;
}

// The annotated and the compact text must name the same types and fields.
bool same_shape(const std::vector<Type> &a, const std::vector<Type> &b,
                const std::vector<std::vector<unsigned>> &ia,
                const std::vector<std::vector<unsigned>> &ib)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        // Comparing ia with ib also makes arrays refer to the same type numbers. Names are left
        // out, since the compact text has none.
        if (a[i].id != b[i].id || a[i].fields.size() != b[i].fields.size() || ia[i] != ib[i])
            return false;
        for (size_t j = 0; j < a[i].fields.size(); j++)
            if (a[i].fields[j].code != b[i].fields[j].code)
                return false;
    }
    return true;
}

// Reads one table entry for each parsed type and one offset for each slot, so the format's arrays
// must be at least that long.
bool check_table(const bag_format_t *format, Layout *layout, std::string *why)
{
    std::vector<Type> &types = layout->types;
    for (size_t i = 0; i < types.size(); i++) {
        const bag_type_t &entry = format->types[i];
        Type &t = types[i];
        // A lone type has kind 0; with three types the expected kinds are 1, 2 and 3, by position
        // and not by the N of "$N".
        uint64_t kind = types.size() == 1 ? 0 : i + 1;
        std::string where = "type $" + std::to_string(t.id);
        if (entry.kind != kind)
            return fail(why, where + ": kind " + std::to_string(entry.kind) + ", expected " +
                                 std::to_string(kind));
        if (entry.size == 0 || !entry.offsets)
            return fail(why, where + ": no size or no offsets");
        t.size = entry.size;
        t.offsets = entry.offsets;
        for (const Field &f : t.fields)
            for (size_t n = 0; n < slots_of(f.code); n++) {
                uint64_t off = offset_of(t, f, n), width = width_of(f.code);
                // off > t.size is tested before the subtraction, which would otherwise wrap. With
                // size 16 and width 4, offset 12 fits exactly, while 16 leaves 0 bytes and is
                // refused.
                if (off % width || off > t.size || t.size - off < width)
                    return fail(why, where + ": slot " + std::to_string(f.slot + n) +
                                         " at offset " + std::to_string(off) +
                                         " does not fit the record");
            }
    }
    return true;
}

} // namespace

uint32_t read_layout(const bag_format_t *format, Layout *layout, std::string *why)
{
    if (!format)
        return fail(why, "no format"), BAG_RC_BAD_ARGS;
    if (format->version != BAG_FORMAT_VERSION || format->flags != BAG_FORMAT_FLAGS ||
        !format->name || !*format->name || !format->desc_lib || !format->types ||
        !format->annotated || !format->compact)
        return fail(why, "format header incomplete"), BAG_RC_BAD_FORMAT;

    std::vector<Type> compact;
    std::vector<std::vector<unsigned>> compact_ids, ids;
    TextReader annotated_text{format->annotated, true, why};
    TextReader compact_text{format->compact, false, why};
    // Allows a Layout to be used again. After a failure it may be partly filled and must not be
    // used.
    layout->types.clear();
    if (!annotated_text.types(&layout->types, &ids) ||
        !compact_text.types(&compact, &compact_ids))
        return BAG_RC_BAD_FORMAT;
    if (!same_shape(layout->types, compact, ids, compact_ids))
        return fail(why, "annotated and compact texts differ"), BAG_RC_BAD_FORMAT;

    std::vector<Type> &types = layout->types;
    // Type numbers must be unique before arrays are resolved, as the search below takes the first
    // match.
    for (size_t i = 0; i < types.size(); i++)
        for (size_t j = 0; j < i; j++)
            if (types[i].id == types[j].id)
                return fail(why, "type $" + std::to_string(types[i].id) + " named twice"),
                       BAG_RC_BAD_FORMAT;
    // Arrays refer to a later type of the same format, so no type contains itself.
    for (size_t i = 0; i < types.size(); i++)
        for (size_t j = 0; j < types[i].fields.size(); j++) {
            Field &f = types[i].fields[j];
            if (f.code != 'a')
                continue;
            // Starting at i + 1 makes every reference point forward, which is what ends the
            // recursion in decoding, encoding and releasing. In types numbered 1, 5, 3, an array
            // "a($3)" in the first gets element 2, an index and not the number 3.
            size_t k = i + 1;
            while (k < types.size() && types[k].id != ids[i][j])
                k++;
            if (k == types.size())
                return fail(why, "array of type $" + std::to_string(ids[i][j]) +
                                     " not named after its record"),
                       BAG_RC_BAD_FORMAT;
            f.element = k;
        }
    return check_table(format, layout, why) ? BAG_RC_OK : BAG_RC_BAD_FORMAT;
}

} // namespace bag
