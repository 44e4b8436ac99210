/* The entry functions that the registration records name. */
#ifndef OCP_ENTRIES_H
#define OCP_ENTRIES_H

#include "ocp_common.h"

/* OCP_API gives these entries unmangled, exported names, so a rename here must be matched in the
   registration records. */
OCP_API uint32_t ymap_ox_oc_plat_openconfigplatform_lvla_components(tesk_map_ctx_t *ctx,
                                                                    tesk_node_t *node,
                                                                    tesk_node_t *out);

/* The name follows OCP_XO_WALKER: model prefix, lvla_, then the root's id. A root walker stamped
   out that way runs container_walk, which stops at the first child that fails. */
OCP_API uint32_t ymap_xo_oc_plat_varnokzemzqinvmgroper_lvla_inventory(tesk_map_ctx_t *ctx,
                                                                     tesk_node_t *node,
                                                                     tesk_node_t *out);
OCP_API uint32_t ymap_xo_oc_plat_varnokzemzqinvmgrcfg_lvla_inventoryconfigurations(
    tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out);

#endif
