// Leaves the published models type as oc-types:ieeefloat32 (binary of length
// 4): the plug-in hands over their number as decimal text, a reply carries it
// as the model requires.
#pragma once

#include "tesk/tesk_stub.h"

namespace ocpxml {

// The text to write for a leaf's value: for an ieeefloat32 leaf whose value is
// a decimal number, the base64 of the number's IEEE-754 single in network byte
// order (3000 is "RTuAAA=="), in a buffer of this thread that the next call
// reuses; for any other leaf or value, the value itself.
const char *ieeefloat32_text(const tesk_node_t *node, const char *value);
// The same by the leaf's tag and namespace.
const char *ieeefloat32_text(const char *tag, const char *ns, const char *value);
// Whether a leaf of this tag is one in the namespace that has them.
bool is_ieeefloat32_tag(const char *tag);

} // namespace ocpxml
