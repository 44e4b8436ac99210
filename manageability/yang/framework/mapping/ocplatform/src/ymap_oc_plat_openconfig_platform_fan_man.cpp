/*
 * Hand-written mapper of the openconfig-platform-fan augment: a fan's speed is
 * its sensor's value.
 */
#include "ocp_augment.h"

OCP_DEFINE_LEAF_MAPPER_ON(OCP_AUG_MAN(fan_state_speed), ocp_aug::reading,
                          {"speed", OCP_AUG_CLASS_FAILED, false, false})
