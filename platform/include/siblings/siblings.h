/*
 * The sibling optical and transceiver mapping plug-ins, as this plug-in sees
 * them: entries it stores in registration records and the component functions
 * it hands optical-channel and transceiver components to.
 */
#ifndef SIBLINGS_SIBLINGS_H
#define SIBLINGS_SIBLINGS_H

#include "tesk/tesk_map.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SIBLING_ENTRY(name) uint32_t name(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out);

/* optical plug-in */
#define SIBLING_OPTICAL_ENTRIES(X)                                                   \
    X(ymap_ox_oc_optical_openconfigterminaldevice_lvla_terminaldevice)               \
    X(ymap_xo_oc_optical_varnokzemzqterminaldevicecfg_lvla_logicalchannels)          \
    X(ymap_xo_oc_optical_varnokzemzqpmengineoper_lvla_performancemanagementhistory)  \
    X(ymap_xo_oc_optical_varnokzemzqterminaldeviceoper_lvla_opticalinterface)        \
    X(ymap_xo_oc_optical_varnokzemzqdriversmediaethoper_lvla_ethernetinterface)      \
    X(ymap_xo_oc_optical_varnokzemzqcontrollerotuoper_lvla_otu)                      \
    X(ymap_xo_oc_optical_varnokzemzqcontrolleroduoper_lvla_odu)                      \
    X(ymap_xo_oc_optical_varnokzemzqifmgrcfg_lvla_interfaceconfigurations)           \
    X(ymap_xo_oc_optical_varnokzemzqcontrolleropticsoper_lvla_opticsoper)            \
    X(ymap_xo_oc_optical_varnokzemzqterminaldevicecfg_lvla_opticalchannels)          \
    X(ymap_ox_oc_optical_openconfigterminaldevice_augment_lvla_component)            \
    X(ymap_oc_optical_delete_component_optical_channel)

/* transceiver plug-in */
#define SIBLING_TRANSCEIVER_ENTRIES(X)                                                  \
    X(ymap_xo_oc_transceiver_varnokzemzqifmgrcfg_lvla_interfaceconfigurations)          \
    X(ymap_xo_oc_transceiver_varnokzemzqcontrolleropticsoper_lvla_opticsoper)           \
    X(ymap_xo_oc_transceiver_varnokzemzqpmengineoper_lvla_performancemanagementhistory) \
    X(ymap_ox_oc_transceiver_openconfigplatformtransceiver_augment_lvla_component)      \
    X(ymap_oc_transceiver_delete_component_transceiver)

SIBLING_OPTICAL_ENTRIES(SIBLING_ENTRY)
SIBLING_TRANSCEIVER_ENTRIES(SIBLING_ENTRY)

/* stand-in control: every call is recorded as
 * "<function> tag=<node tag> component=<request component_name>" */
void sibling_stub_reset(void);
unsigned sibling_stub_call_count(void);
const char *sibling_stub_call(unsigned i);
/* result the named function returns from now on (default 0); reset clears
 * the calls and the results */
void sibling_stub_set_result(const char *function, uint32_t rc);
/* records one call of function and returns its result: the body of every
 * stand-in sibling entry */
uint32_t sibling_stub_record(const char *function, tesk_map_ctx_t *ctx, tesk_node_t *node);

#define SIBLING_RECORDED(name)                                              \
    uint32_t name(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out) \
    {                                                                       \
        (void)out;                                                          \
        return sibling_stub_record(#name, ctx, node);                       \
    }

#ifdef __cplusplus
}
#endif

#endif
