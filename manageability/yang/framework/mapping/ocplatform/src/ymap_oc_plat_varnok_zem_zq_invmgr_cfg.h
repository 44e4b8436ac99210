/*
 * The native inventory configuration tree as the reply walk knows it; see
 * ymap_oc_plat_varnok_zem_zq_invmgr_oper.h for the shape of the table. Names
 * are the parts after ymap_xo_oc_plat_varnokzemzqinvmgrcfg_ and the level tag.
 */
#ifndef YMAP_OC_PLAT_VARNOK_ZEM_ZQ_INVMGR_CFG_H
#define YMAP_OC_PLAT_VARNOK_ZEM_ZQ_INVMGR_CFG_H

#include "ocp_reply_walk.h"

#define CFG_P ymap_xo_oc_plat_varnokzemzqinvmgrcfg_

#define CFG_REPLY_NODES(ROOT, CONT, LIST)                                                \
    ROOT(inventoryconfigurations)                                                        \
    LIST(inventoryconfigurations_entity, "/inventory-configurations/entity", OWN)

#define CFG_REPLY_CHILDREN(WALK, LEAF)                                                   \
    WALK(inventoryconfigurations, "entity", inventoryconfigurations_entity)              \
    LEAF(inventoryconfigurations_entity, "name", lvla, inventoryconfigurations_entity_name, \
         false, OWN)                                                                     \
    LEAF(inventoryconfigurations_entity, "name-zq", lvla,                                \
         inventoryconfigurations_entity_namezq, false, OWN)

/* The two keys, mapped alike. */
#define CFG_NAME_KEYS(X) X(inventoryconfigurations_entity_name) X(inventoryconfigurations_entity_namezq)

#define OCP_XO_P CFG_P
OCP_XO_DECLARE_MODEL(CFG_REPLY_NODES, CFG_REPLY_CHILDREN)
#undef OCP_XO_P

#endif
