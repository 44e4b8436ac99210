// The anchors are those of the augment statements of openconfig-platform's
// linecard, psu, fan and ext modules (revision 0.12.2).
#include "tesk_schema.h"

#include <cstring>

namespace {

constexpr const char *kPlatformNs = "http://openconfig.net/yang/platform";

// Every anchor is a node of openconfig-platform itself.
struct Anchor {
    const char *augment_ns;
    std::string_view path; // the augmented node
};

constexpr Anchor kAnchors[] = {
    {"http://openconfig.net/yang/platform/linecard", "/components/component"},
    {"http://openconfig.net/yang/platform/psu", "/components/component/power-supply/config"},
    {"http://openconfig.net/yang/platform/psu", "/components/component/power-supply/state"},
    {"http://openconfig.net/yang/platform/fan", "/components/component/fan/state"},
    {"http://openconfig.net/yang/platform/extension", "/components/component/state"},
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
            return kPlatformNs;
    return ns;
}

} // namespace tesk
