// Internals of the stand-in record library: a format's texts and type table
// read into one layout that decoding, encoding and registration share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bag/bag.h"

#define BAG_HIDDEN __attribute__((visibility("hidden")))

namespace bag {

struct Field {
    char code = 0;        // 'D', 'H', 'h', 's' or 'a'
    std::string name;     // from the annotated text
    size_t element = 0;   // for 'a': index of the element type in Layout::types
    size_t slot = 0;      // first slot of the field in the type's offsets
};

struct Type {
    unsigned id = 0; // N of "$N"
    std::vector<Field> fields;
    size_t slots = 0;
    uint64_t size = 0;
    const uint64_t *offsets = nullptr;
};

struct Layout {
    std::vector<Type> types; // types[0] is the format's record
};

// Reads and checks a format; on failure why says what is wrong.
BAG_HIDDEN uint32_t read_layout(const bag_format_t *format, Layout *layout,
                                std::string *why = nullptr);

// Offset of the field's slot n (0, or 1 for the pointer of an array).
inline uint64_t offset_of(const Type &t, const Field &f, size_t n = 0)
{
    return t.offsets[f.slot + n];
}

// Releases the strings and arrays a record of type t holds and zeroes them.
BAG_HIDDEN void release(const Layout &layout, size_t t, unsigned char *record);

// Accounting of decoded records, kept with the registrations.
BAG_HIDDEN bool failing(const char *func, uint32_t *rc);
BAG_HIDDEN void note_decode_call();
BAG_HIDDEN void note_decoded(const void *record);
BAG_HIDDEN bool note_released(const void *record); // false: it held nothing decoded

} // namespace bag
