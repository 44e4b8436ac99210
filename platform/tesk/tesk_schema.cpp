// The anchors are those of the augment statements of openconfig-platform's
// linecard, psu, fan and ext modules (revision 0.12.2).
#include "tesk_schema.h"

#include <cstring>

namespace {

constexpr const char *kPlatformNs = "http://openconfig.net/yang/platform";

struct Anchor {
    const char *augment_ns;
    std::string_view path; // the augmented node
    const char *base_ns;   // the namespace of the model that defines it
};

constexpr Anchor kAnchors[] = {
    {"http://openconfig.net/yang/platform/linecard", "/components/component", kPlatformNs},
    {"http://openconfig.net/yang/platform/psu", "/components/component/power-supply/config",
     kPlatformNs},
    {"http://openconfig.net/yang/platform/psu", "/components/component/power-supply/state",
     kPlatformNs},
    {"http://openconfig.net/yang/platform/fan", "/components/component/fan/state", kPlatformNs},
    {"http://openconfig.net/yang/platform/extension", "/components/component/state",
     kPlatformNs},
};

// path is the anchor or one of the nodes above it.
bool leads_to(std::string_view path, std::string_view anchor)
{
    return anchor.substr(0, path.size()) == path &&
           (anchor.size() == path.size() || anchor[path.size()] == '/');
}

} // namespace

namespace tesk {

const char *augment_node_ns(const char *ns, std::string_view path)
{
    if (!ns)
        return ns;
    for (const Anchor &a : kAnchors)
        if (strcmp(a.augment_ns, ns) == 0 && leads_to(path, a.path))
            return a.base_ns;
    return ns;
}

} // namespace tesk
