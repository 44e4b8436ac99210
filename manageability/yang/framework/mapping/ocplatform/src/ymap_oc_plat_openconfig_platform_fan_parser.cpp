/*
 * Walker source of the openconfig-platform-fan augment: the entry of
 * fan/state, its speed wrapper and its hook.
 */
#include "ocp_augment.h"

OCP_AUG_DEFINE_ONE_LEAF_STATE(openconfigplatformfan, NS_OC_PLATFORM_FAN, "speed", lvla_speed)
