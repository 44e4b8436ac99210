#include "xmlio_ieeefloat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ocpxml {
namespace {

constexpr const char *kPsuNs = "http://openconfig.net/yang/platform/psu";
constexpr const char *kFloatLeaves[] = {"capacity",       "input-current",  "output-current",
                                        "input-voltage",  "output-voltage", "output-power"};

bool digits(const char *&s)
{
    const char *start = s;
    while (*s >= '0' && *s <= '9')
        s++;
    return s != start;
}

// A sign, digits with an optional fraction, an optional exponent, and nothing
// else: what strtof would also read as hexadecimal, "inf" or "nan" is no
// number here.
bool decimal_number(const char *s)
{
    if (*s == '+' || *s == '-')
        s++;
    bool whole = digits(s);
    bool fraction = *s == '.' && (s++, digits(s));
    if (!whole && !fraction)
        return false;
    if (*s == 'e' || *s == 'E') {
        s++;
        if (*s == '+' || *s == '-')
            s++;
        if (!digits(s))
            return false;
    }
    return *s == '\0';
}

} // namespace

bool is_ieeefloat32_tag(const char *tag)
{
    for (const char *leaf : kFloatLeaves)
        if (strcmp(leaf, tag) == 0)
            return true;
    return false;
}

const char *ieeefloat32_text(const tesk_node_t *node, const char *value)
{
    return ieeefloat32_text(node->tag, node->ns, value);
}

const char *ieeefloat32_text(const char *tag, const char *ns, const char *value)
{
    if (!value || !tag || !ns || strcmp(ns, kPsuNs) != 0 || !is_ieeefloat32_tag(tag) ||
        !decimal_number(value))
        return value;
    float f = strtof(value, nullptr);
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    const unsigned char bytes[4] = {(unsigned char)(bits >> 24), (unsigned char)(bits >> 16),
                                    (unsigned char)(bits >> 8), (unsigned char)bits};
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    thread_local char text[9];
    // Four bytes are one full group of three and one of a single byte.
    text[0] = kAlphabet[bytes[0] >> 2];
    text[1] = kAlphabet[((bytes[0] & 3) << 4) | (bytes[1] >> 4)];
    text[2] = kAlphabet[((bytes[1] & 15) << 2) | (bytes[2] >> 6)];
    text[3] = kAlphabet[bytes[2] & 63];
    text[4] = kAlphabet[bytes[3] >> 2];
    text[5] = kAlphabet[(bytes[3] & 3) << 4];
    text[6] = '=';
    text[7] = '=';
    text[8] = '\0';
    return text;
}

} // namespace ocpxml
