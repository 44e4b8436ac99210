// What the stand-in framework knows of the published schema: where each
// augment module the plug-in adds into hangs from its base model.
#pragma once

#include <string_view>

#include "tesk_internal.h"

namespace tesk {

// Namespace of a node that an add with is_augment 1 and namespace `ns`
// creates at schema path `path` ('/'-led tags from the root): the base
// model's for the nodes on the way to the augment's anchor, the anchor
// included; `ns` below it, and for a module whose anchors are unknown.
TESK_HIDDEN const char *augment_node_ns(const char *ns, std::string_view path);

} // namespace tesk
