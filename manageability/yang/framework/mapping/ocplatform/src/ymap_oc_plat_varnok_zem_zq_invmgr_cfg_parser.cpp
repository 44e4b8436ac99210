/* Walkers and leaf wrappers of the native inventory configuration reply: the
 * operational walk's patterns, with no operation code in the tag tests. */
#include "ymap_oc_plat_varnok_zem_zq_invmgr_cfg.h"

#define OCP_XO_P CFG_P

OCP_XO_DEFINE_WALKERS(CFG_REPLY_NODES, CFG_REPLY_CHILDREN, NS_INVMGR_CFG, false)
