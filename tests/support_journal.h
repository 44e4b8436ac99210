// Reading the framework journal of a run: the native adds it made, in order.
#pragma once

#include <string>
#include <vector>

#include "support.h"

namespace ocptest {

// The text of "key=" in a journal line ("" when absent).
std::string journal_field(const std::string &line, const std::string &key);

// The paths a run added to its native tree, in order and shortened below the
// entity: "+" for a new list entry, "name=X" for an entity's key,
// "inv-basic-bag/serial-number=abc" for a value, the path alone for a selection.
std::vector<std::string> native_adds(const Run &run);

} // namespace ocptest
