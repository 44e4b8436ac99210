// The plug-in's entry functions, as the registration records name them.
#pragma once

#include "tesk/tesk_map.h"

extern "C" {
// Weak: a build without the request side still links.
uint32_t ymap_ox_oc_plat_openconfigplatform_lvla_components(tesk_map_ctx_t *, tesk_node_t *,
                                                            tesk_node_t *) __attribute__((weak));
uint32_t ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory(tesk_map_ctx_t *, tesk_node_t *,
                                                             tesk_node_t *);
uint32_t ymap_xo_oc_plat_varnokzemzqinvmgrcfg_lvla_inventoryconfigurations(tesk_map_ctx_t *,
                                                                          tesk_node_t *,
                                                                          tesk_node_t *);
}
