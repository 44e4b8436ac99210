// XML in and out of the framework's data trees, for the host program and the
// tests: a NETCONF-style document becomes an INPUT tree, and a tree the
// plug-in built is written back as indented XML.
#pragma once

#include <cstdio>
#include <string>

#include "tesk/tesk_stub.h"

namespace ocpxml {

// NETCONF base namespace: carries the `operation` attribute of edits.
constexpr const char *kNetconfNs = "urn:ietf:params:xml:ns:netconf:base:1.0";
// Host namespace: attributes that set node marks a plain document cannot express
// (`xpath-error="true"`, `children-valid="false"`).
constexpr const char *kHostNs = "urn:ocplat-map:host";

// Reads a whole file, or standard input for "-"; false with "NAME: reason".
bool read_input(const std::string &path, std::string *text, std::string *error);

// Label of a path in messages: the path itself, "<stdin>" for "-".
std::string input_label(const std::string &path);

// Parses a document into a finalized INPUT tree whose root holds the document
// element. NULL on error, with "NAME:LINE: message" in *error.
tesk_tree_t *load(const std::string &text, const std::string &name, std::string *error);

// The document element of a tree made by load().
tesk_node_t *document_element(tesk_tree_t *tree);

// Writes a finalized tree as XML to `to` while walking it: a tree with one
// top-level node as that element, any other number of them under one wrapper
// element. False with the reason in *error for a tree that cannot be written
// (a tag that is no XML name, say: then nothing is written) or a failed write.
bool write(tesk_tree_t *tree, FILE *to, std::string *error = nullptr);

// The same XML as a string; empty on failure, with the reason in *error.
std::string render(tesk_tree_t *tree, std::string *error = nullptr);

// NETCONF name of an edit operation; NULL for a code outside EDIT_MERGE..EDIT_REMOVE.
const char *edit_op_name(uint32_t edit_op);

} // namespace ocpxml
