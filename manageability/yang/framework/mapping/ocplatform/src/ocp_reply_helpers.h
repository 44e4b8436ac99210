/* Reading an inventory entity's class and coded values, for the reply-side mappers. */
#ifndef OCP_REPLY_HELPERS_H
#define OCP_REPLY_HELPERS_H

#include <ctype.h>
#include <stdlib.h>

#include "ocp_common.h"

namespace ocp {

/* A composite class code split into its two halves: major << 16 | sub. */
struct zq_class {
    uint32_t major;
    uint32_t sub;
};

constexpr zq_class split_class(uint32_t code)
{
    return {code >> 16, code & 0xffffu};
}

constexpr uint32_t ZQ_MAJOR_SENSOR = 11;
constexpr uint32_t ZQ_SUB_TEMPERATURE = 2;

constexpr bool is_temperature_sensor(zq_class c)
{
    return c.major == ZQ_MAJOR_SENSOR && c.sub == ZQ_SUB_TEMPERATURE;
}

/* The low 32 bits of a native decimal number: blanks, a sign and the digits up
 * to the first other character, as strtol reads them, but wrapping instead of
 * saturating so that every text has one defined value. No text, or text
 * without leading digits, reads 0. */
inline uint32_t parse_code(const char *text)
{
    if (!text)
        return 0;
    while (isspace((unsigned char)*text))
        text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        text++;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++)
        value = value * 10u + (uint32_t)(*text - '0');
    return negative ? 0u - value : value;
}

/* A node identifier: the low 32 bits of what strtol reads in base 10, its
 * saturation at the range of long included. */
inline uint32_t parse_node_id(const char *text)
{
    return text ? (uint32_t)strtol(text, NULL, 10) : 0;
}

/* What strtod reads from text. Plain decimals of up to 15 digits, most
 * readings, are read here: their digits and the power of ten are exact
 * doubles, so the one rounding of the division gives the double strtod gives. */
inline double read_decimal(const char *text)
{
    static constexpr double k_tens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    uint64_t digits = 0;
    int count = 0, scale = 0;
    bool point = false;
    const char *p = text;
    for (;; p++) {
        if (*p >= '0' && *p <= '9' && count < 15) {
            digits = digits * 10 + (uint64_t)(*p - '0');
            count++;
            scale += point;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (count && *p == '\0')
        return (double)digits / k_tens[scale];
    return strtod(text, NULL);
}

/* Reads the composite class code of the entity being walked, afresh. Returns
 * the lookup's result; *text is the class text as the lookup left it
 * (borrowed, may be absent), *cls its split value (0/0 when the lookup failed
 * or gave no text). Logs nothing: each caller reports a failure its own way. */
uint32_t class_lookup(tesk_map_ctx_t *ctx, const char **text, zq_class *cls);

} // namespace ocp

#endif
