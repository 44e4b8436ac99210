/*
 * The native operational inventory tree as the reply walk knows it: the nodes
 * it walks and the children each recognises, with where their mappers come
 * from. The _parser source builds the walkers and wrappers from it, the _auto
 * source the default mappers and hooks. Names are the parts after
 * ymap_xo_oc_plat_varnokzemzqinvmgroper_ and the level tag.
 */
#ifndef YMAP_OC_PLAT_VARNOK_ZEM_ZQ_INVMGR_OPER_H
#define YMAP_OC_PLAT_VARNOK_ZEM_ZQ_INVMGR_OPER_H

#include "ocp_reply_walk.h"

/* Holds the operational inventory tree as lists of rows that the sources expand again and again
   with row macros of their own. Node rows name the levels, child rows tie a parent and a tag to
   what lies below it, and further lists sort leaves by the mapper they need. The bag and threshold
   lists are defined after the main lists that splice them in; this works because a macro is
   expanded where it is used, so all must exist by the OCP_XO_DECLARE_MODEL line. Names are built
   from OCP_XO_P, so it must hold this tree's prefix wherever rows are expanded into names. */
#define OPER_P ymap_xo_oc_plat_varnokzemzqinvmgroper_

/* The root and plain containers need only a name, while the two keyed lists also carry their
   native path. The threshold list adds thirteen containers: the threshold level itself, then two
   for each of six severities, so that minor-hi gives inventory_threshold_minorhi and
   inventory_minorhi_threshbag. Both LIST rows are marked OWN, and the _auto source writes out a
   list entry mapper for each; keep the two in step when a list is added or renamed. */
#define OPER_REPLY_NODES(ROOT, CONT, LIST)                                                  \
    ROOT(inventory)                                                                         \
    CONT(inventory_entities)                                                                \
    LIST(inventory_entities_entity, "/inventory/entities/entity", OWN)                      \
    CONT(inventory_entity_attributes)                                                       \
    CONT(inventory_entity_subentities)                                                      \
    LIST(inventory_subentities_subentity, "/inventory/entities/entity/subentities/subentity", \
         OWN)                                                                               \
    OPER_BAG_NODES(ROOT, CONT, LIST)                                                        \
    OPER_THRESHOLD_NODES(ROOT, CONT, LIST)                                                  \
    CONT(inventory_attributes_envsensorinfoxml)                                             \
    CONT(inventory_attributes_envsensorinfo)                                                \
    CONT(inventory_attributes_nodeid)                                                       \
    CONT(inventory_attributes_vmnodeid)

/* A tag has meaning only below its parent. "name" occurs under an entity, under a subentity and in
   the inv-basic-bag, and each time leads to a different leaf with its own mapper. Likewise
   "node-id" is first a container under attributes and then the leaf inside it, so both a WALK and
   a LEAF row are needed to reach the value. Every parent used here must also stand in
   OPER_REPLY_NODES, and each leaf row needs a generated mapper in the _auto source. */
#define OPER_REPLY_CHILDREN(WALK, LEAF)                                                     \
    WALK(inventory, "entities", inventory_entities)                                         \
    WALK(inventory_entities, "entity", inventory_entities_entity)                           \
    WALK(inventory_entities_entity, "attributes", inventory_entity_attributes)              \
    WALK(inventory_entities_entity, "subentities", inventory_entity_subentities)            \
    LEAF(inventory_entities_entity, "name", lvla, inventory_entity_name, false, OWN)        \
    OPER_BAG_CHILDREN(WALK, LEAF)                                                           \
    OPER_THRESHOLD_CHILDREN(WALK, LEAF)                                                     \
    WALK(inventory_entity_attributes, "env-sensor-info-xml",                                \
         inventory_attributes_envsensorinfoxml)                                             \
    WALK(inventory_entity_attributes, "env-sensor-info", inventory_attributes_envsensorinfo) \
    WALK(inventory_entity_attributes, "node-id", inventory_attributes_nodeid)               \
    WALK(inventory_entity_attributes, "vm-node-id", inventory_attributes_vmnodeid)          \
    WALK(inventory_entity_subentities, "subentity", inventory_subentities_subentity)        \
    LEAF(inventory_subentities_subentity, "name", lvla, inventory_subentity_name, false, OWN) \
    LEAF(inventory_subentities_subentity, "subentity-name", lvla,                           \
         inventory_subentity_subentityname, true, OWN)                                      \
    LEAF(inventory_attributes_envsensorinfoxml, "value", lvla,                              \
         inventory_envsensorinfoxml_value, true, OWN)                                       \
    LEAF(inventory_attributes_envsensorinfoxml, "units", lvla,                              \
         inventory_envsensorinfoxml_units, true, OWN)                                       \
    LEAF(inventory_attributes_envsensorinfo, "average", lvla,                               \
         inventory_envsensorinfo_average, true, OWN)                                        \
    LEAF(inventory_attributes_envsensorinfo, "minimum", lvla,                               \
         inventory_envsensorinfo_minimum, true, OWN)                                        \
    LEAF(inventory_attributes_envsensorinfo, "maximum", lvla,                               \
         inventory_envsensorinfo_maximum, true, OWN)                                        \
    LEAF(inventory_attributes_envsensorinfo, "interval", lvla,                              \
         inventory_envsensorinfo_interval, true, OWN)                                       \
    LEAF(inventory_attributes_nodeid, "node-id", lvla, inventory_nodeid_nodeid, true, OWN)  \
    LEAF(inventory_attributes_vmnodeid, "vm-node-id", lvla, inventory_vmnodeid_vmnodeid,    \
         true, OWN)

/* ---- inventory bags, class and state conversions, sensor readings ---- */
#define OPER_BAG_NODES(ROOT, CONT, LIST)                                                    \
    CONT(inventory_attributes_invassetbag)                                                  \
    CONT(inventory_attributes_invbasicbag)                                                  \
    CONT(inventory_attributes_fruinfo)

/* Each leaf here is served in one of two ways. Texts that are already the OpenConfig value, such
   as serial-number, are in the copied list of the _auto source; the class code, the two power
   figures and the three fru-info states are in OPER_FORWARDED_LEAVES and reach a hand-written
   mapper. A new row must go into one of those lists as well. The model-name leaf has no row
   although the class conversion uses it, because that conversion fetches it by path instead of
   waiting for the walk. */
#define OPER_BAG_CHILDREN(WALK, LEAF)                                                       \
    WALK(inventory_entity_attributes, "inv-asset-bag", inventory_attributes_invassetbag)    \
    WALK(inventory_entity_attributes, "inv-basic-bag", inventory_attributes_invbasicbag)    \
    WALK(inventory_entity_attributes, "fru-info", inventory_attributes_fruinfo)             \
    LEAF(inventory_attributes_invassetbag, "manufacturer-assembly-number", lvla,            \
         inventory_invassetbag_manufacturerassemblynumber, false, OWN)                      \
    LEAF(inventory_attributes_invbasicbag, "description", lvla,                             \
         inventory_invbasicbag_description, false, OWN)                                     \
    LEAF(inventory_attributes_invbasicbag, "name", lvla, inventory_invbasicbag_name, false, OWN) \
    LEAF(inventory_attributes_invbasicbag, "hardware-revision", lvla,                       \
         inventory_invbasicbag_hardwarerevision, false, OWN)                                \
    LEAF(inventory_attributes_invbasicbag, "firmware-revision", lvla,                       \
         inventory_invbasicbag_firmwarerevision, true, OWN)                                 \
    LEAF(inventory_attributes_invbasicbag, "software-revision", lvla,                       \
         inventory_invbasicbag_softwarerevision, true, OWN)                                 \
    LEAF(inventory_attributes_invbasicbag, "serial-number", lvla,                           \
         inventory_invbasicbag_serialnumber, false, OWN)                                    \
    LEAF(inventory_attributes_invbasicbag, "manufacturer-name", lvla,                       \
         inventory_invbasicbag_manufacturername, false, OWN)                                \
    LEAF(inventory_attributes_invbasicbag, "is-field-replaceable-unit", lvla,               \
         inventory_invbasicbag_isfieldreplaceableunit, true, OWN)                           \
    LEAF(inventory_attributes_invbasicbag, "composite-class-code", lvla,                    \
         inventory_invbasicbag_compositeclasscode, false, OWN)                              \
    LEAF(inventory_attributes_invbasicbag, "unique-id", lvla, inventory_invbasicbag_uniqueid, \
         false, OWN)                                                                        \
    LEAF(inventory_attributes_invbasicbag, "allocated-power", lvla,                         \
         inventory_invbasicbag_allocatedpower, true, OWN)                                   \
    LEAF(inventory_attributes_invbasicbag, "power-capacity", lvla,                          \
         inventory_invbasicbag_powercapacity, true, OWN)                                    \
    LEAF(inventory_attributes_fruinfo, "card-administrative-state", lvla,                   \
         inventory_fruinfo_cardadministrativestate, true, OWN)                              \
    LEAF(inventory_attributes_fruinfo, "power-administrative-state", lvla,                  \
         inventory_fruinfo_poweradministrativestate, true, OWN)                             \
    LEAF(inventory_attributes_fruinfo, "card-operational-state", lvla,                      \
         inventory_fruinfo_cardoperationalstate, true, OWN)


/* Leaves whose generated mapper hands them to a hand-written one. */
#define OPER_FORWARDED_LEAVES(X)                                                            \
    X(inventory_invbasicbag_compositeclasscode)                                             \
    X(inventory_invbasicbag_allocatedpower)                                                 \
    X(inventory_invbasicbag_powercapacity)                                                  \
    X(inventory_fruinfo_cardadministrativestate)                                            \
    X(inventory_fruinfo_poweradministrativestate)                                           \
    X(inventory_fruinfo_cardoperationalstate)                                               \
    X(inventory_envsensorinfoxml_value)                                                     \
    X(inventory_envsensorinfo_average)                                                      \
    X(inventory_envsensorinfo_minimum)                                                      \
    X(inventory_envsensorinfo_maximum)                                                      \
    X(inventory_envsensorinfo_interval)

/* A hand-written mapper bears its generated mapper's name with man_leaf_ for leaf_. */
#define OCP_XO_MAN(id) OCP_CAT3(OCP_XO_P, man_leaf_lvla_, id)
/* Takes only the name part and lets OCP_XO_MAN build the full name, so OCP_XO_P has to be defined
   where the row list is expanded, not here. For inventory_envsensorinfo_average it declares
   ymap_xo_oc_plat_varnokzemzqinvmgroper_man_leaf_lvla_inventory_envsensorinfo_average. The level
   tag is fixed at lvla, which is why generated threshold mappers of other levels, such as lvld for
   major-lo, still call a hand-written mapper with lvla in its name. */
#define OPER_DECL_MAN_(id) OCP_XO_DECL_MAP_(OCP_XO_MAN(id))

/* Native codes to OpenConfig values; a conversion that writes one fills the
 * caller's cleared 256-byte buffer, or leaves it untouched. */
OCP_API void zq_inv_to_oc_plat_class_conv(tesk_map_ctx_t *ctx, tesk_node_t *node, tesk_node_t *out,
                                          char *type);
/* Codes missing from the conversion's table are not an error: they give INACTIVE, as code 7 does,
   while 3 gives DISABLED and 4 gives ACTIVE. Only a node without a value leaves the buffer as it
   was, so a caller can tell "no value" from "unknown code" by an empty string, provided it cleared
   the buffer first. */
OCP_API void zq_inv_to_oc_plat_oper_state_conv(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                               tesk_node_t *out, char *status);
/* Works like the operational state conversion with a table of its own: codes 1, 3 and 4 give
   POWER_ENABLED and any other code, 2 for example, gives POWER_DISABLED. The node itself must be
   present, since its flags are read without a test; a present node without a value writes nothing. */
OCP_API void zq_inv_to_oc_plat_power_admin_state_conv(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                                      tesk_node_t *out, char *state);
/* Returns its answer instead of filling a buffer: 1 when the code is exactly 1, otherwise 0. There
   is no third result for a code the conversion does not know, so the caller always has a boolean
   to report. */
OCP_API uint32_t zq_inv_to_oc_plat_card_admin_state_conv(tesk_map_ctx_t *ctx, tesk_node_t *node,
                                                         tesk_node_t *out);

/* The prefix is set just for the declarations below and removed again. The configuration tree uses
   the same macro with a different prefix, and each source sets it for itself after its includes,
   so a header that left it defined would impose its prefix on whatever follows or clash with the
   next definition. */
#define OCP_XO_P OPER_P
/* Declares the eleven hand-written mappers so that the _auto source can hand leaves to them while
   their bodies stay in the _man source. The same list generates the forwarding mappers there, so
   adding a name creates both the declaration and the call; the body must then be written by hand
   or the link fails. The mappers for alarms, slot and memory are declared from a separate list,
   because their callers are not generated from this one. */
OPER_FORWARDED_LEAVES(OPER_DECL_MAN_)
#undef OCP_XO_P
/* ---- end of inventory bags, conversions, sensor readings ---- */

/* ---- thresholds ----------------------------------------------------------------------
 * The six levels under `threshold`, in the order its walker tests them: tag,
 * word in the level's walker names, level tag of its leaf wrappers and leaf
 * mappers, and the alarms its threshold-notification-enabled leaf starts.
 * X(A, B, ...) hands A and B through to each row. */
#define OPER_THRESHOLD_LEVELS(X, A, B)             \
    X(A, B, "minor-hi", minorhi, lvla, NONE)        \
    X(A, B, "major-hi", majorhi, lvlb, NONE)        \
    X(A, B, "minor-lo", minorlo, lvlc, MINOR)       \
    X(A, B, "major-lo", majorlo, lvld, MAJOR)       \
    X(A, B, "critical-hi", criticalhi, lvle, NONE)  \
    X(A, B, "critical-lo", criticallo, lvlf, CRITICAL)

/* The three leaves of every level's thresh-bag, with what each one's mapper
 * starts: X(A, word, lvl, tag, id, alarms). */
#define OPER_THRESHOLD_BAG_LEAVES(X, A, word, lvl, alarm)                            \
    X(A, word, lvl, "threshold-value", inventory_threshbag_thresholdvalue, NONE)      \
    X(A, word, lvl, "threshold-evaluation", inventory_threshbag_thresholdevaluation, NONE) \
    X(A, word, lvl, "threshold-notification-enabled",                                 \
      inventory_threshbag_thresholdnotificationenabled, alarm)

#define OPER_THRESHOLD_LEVEL_NODES_(CONT, _, tag, word, lvl, alarm) \
    CONT(inventory_threshold_##word) CONT(inventory_##word##_threshbag)
#define OPER_THRESHOLD_LEVEL_WALKS_(WALK, LEAF, tag, word, lvl, alarm)           \
    WALK(inventory_attributes_threshold, tag, inventory_threshold_##word)         \
    WALK(inventory_threshold_##word, "thresh-bag", inventory_##word##_threshbag)
#define OPER_THRESHOLD_LEAF_ROW_(LEAF, word, lvl, tag, id, alarm) \
    LEAF(inventory_##word##_threshbag, tag, lvl, id, true, OWN)
#define OPER_THRESHOLD_LEVEL_LEAVES_(WALK, LEAF, tag, word, lvl, alarm) \
    OPER_THRESHOLD_BAG_LEAVES(OPER_THRESHOLD_LEAF_ROW_, LEAF, word, lvl, alarm)

#define OPER_THRESHOLD_NODES(ROOT, CONT, LIST) \
    CONT(inventory_attributes_threshold)       \
    OPER_THRESHOLD_LEVELS(OPER_THRESHOLD_LEVEL_NODES_, CONT, )
#define OPER_THRESHOLD_CHILDREN(WALK, LEAF)                                               \
    WALK(inventory_entity_attributes, "threshold", inventory_attributes_threshold)         \
    OPER_THRESHOLD_LEVELS(OPER_THRESHOLD_LEVEL_WALKS_, WALK, LEAF)                         \
    OPER_THRESHOLD_LEVELS(OPER_THRESHOLD_LEVEL_LEAVES_, WALK, LEAF)

/* Hand-written mappers that generated ones hand over to: the alarms, the
 * linecard slot and the node memory. */
#define OPER_ALARM_AND_NODE_MAPPERS(X)                                                       \
    X(inventory_threshold_threshbag_alarm_status)                                            \
    X(inventory_threshold_threshbag_alarm_severity_minor)                                    \
    X(inventory_threshold_threshbag_alarm_severity_major)                                    \
    X(inventory_threshold_threshbag_alarm_severity_critical)                                 \
    X(inventory_nodeid_nodeid)                                                               \
    X(vmnodeid_vmnodeid)

#define OCP_XO_P OPER_P
OPER_ALARM_AND_NODE_MAPPERS(OPER_DECL_MAN_)
#undef OCP_XO_P
/* ---- end of thresholds ---- */

#define OCP_XO_P OPER_P
OCP_XO_DECLARE_MODEL(OPER_REPLY_NODES, OPER_REPLY_CHILDREN)
#undef OCP_XO_P

#endif
