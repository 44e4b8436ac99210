/*
 * Generated mappers of the openconfig-platform-fan augment: the model's
 * defaults and the speed mapper.
 */
#include "ocp_augment.h"

OCP_AUG_DEFINE_DEFAULTS(openconfigplatformfan)

OCP_AUG_FAN_LEAVES(OCP_AUG_DEFINE_FORWARDER)
