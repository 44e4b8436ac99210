/* Walkers and leaf wrappers of the native operational inventory reply. */
#include "ymap_oc_plat_varnok_zem_zq_invmgr_oper.h"

#define OCP_XO_P OPER_P

OCP_XO_DEFINE_WALKERS(OPER_REPLY_NODES, OPER_REPLY_CHILDREN, NS_INVMGR_OPER, true)
