/* Hand-written mappers of the native inventory configuration reply: both keys
 * name the component entry, unless configuration leaves are held back. */
#include "ymap_oc_plat_varnok_zem_zq_invmgr_cfg.h"

#define OCP_XO_P CFG_P

#define CFG_NAME_KEY(id)                                                                 \
    OCP_XO_NAME_KEY_BODY(OCP_XO_LEAF(lvla, id), "/components/component/name",            \
                         ocp::NAME_KEY_REPORT_NAMED | ocp::NAME_KEY_CONFIG_LEAF)
CFG_NAME_KEYS(CFG_NAME_KEY)
