// System database items of the host's --memdb file: one item a line,
// "PATH FORMAT [Field=value ...]", published in the stand-in database.
#pragma once

#include <string>

#include "bag/bag_stub.h"

namespace ocpmemdb {

// Most bytes of one line of items.
constexpr size_t kMaxLineBytes = 65536;

// The record format of a name, NULL for one not known.
using FormatLookup = const bag_format_t *(*)(const std::string &name, const void *arg);

// Reads the items of a file (standard input for "-") and publishes them.
// False with one line "NAME:LINE: message" (the line of the fault) in *error.
bool load_file(const std::string &path, FormatLookup lookup, const void *arg, std::string *error);
// The same over items given as text.
bool load(const std::string &text, const std::string &name, FormatLookup lookup, const void *arg,
          std::string *error);

} // namespace ocpmemdb
