/*
 * Generated mappers of the openconfig-platform-linecard augment: the model's
 * defaults, the container mappers that resolve to them, and the leaf mappers.
 */
#include "ocp_augment.h"

OCP_AUG_DEFINE_DEFAULTS(openconfigplatformlinecard)

#define OCP_LINECARD_CONT_(path)                                              \
    OCP_WEAK_ALIAS(OCP_AUG(openconfigplatformlinecard, duck_map_container),   \
                   OCP_AUG(openconfigplatformlinecard, cont_lvla_##path))
OCP_AUG_LINECARD_CONTAINERS(OCP_LINECARD_CONT_)

OCP_AUG_LINECARD_LEAVES(OCP_AUG_DEFINE_FORWARDER)
