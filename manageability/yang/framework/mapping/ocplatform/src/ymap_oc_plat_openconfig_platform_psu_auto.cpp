/*
 * Generated mappers of the openconfig-platform-psu augment: the model's
 * defaults and the leaf mappers.
 */
#include "ocp_augment.h"

OCP_AUG_DEFINE_DEFAULTS(openconfigplatformpsu)

OCP_AUG_PSU_LEAVES(OCP_AUG_DEFINE_FORWARDER)
