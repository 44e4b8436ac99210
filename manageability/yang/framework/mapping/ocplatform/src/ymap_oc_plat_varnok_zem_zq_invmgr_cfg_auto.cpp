/* Generated mappers and augment hooks of the native inventory configuration reply. */
#include "ymap_oc_plat_varnok_zem_zq_invmgr_cfg.h"

#define OCP_XO_P CFG_P

OCP_XO_DEFINE_DEFAULTS(CFG_REPLY_NODES, CFG_REPLY_CHILDREN)

/* Every native entity starts a component entry of its own; its keys name it. */
OCP_GENERATED(OCP_XO_LIST_ENTRY_BODY, OCP_XO_LIST(inventoryconfigurations_entity),
                 "/components/component", true)

#define CFG_GEN_NAME_KEY(id)                                                               \
    OCP_GENERATED(OCP_XO_NAME_KEY_BODY, OCP_XO_LEAF(lvla, id), "/components/component/name", \
                     ocp::NAME_KEY_SILENT)
CFG_NAME_KEYS(CFG_GEN_NAME_KEY)
