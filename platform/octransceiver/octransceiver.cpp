// The sibling transceiver plug-in: records each call with the optical
// plug-in's recorder.
#include "siblings/siblings.h"

extern "C" {

SIBLING_TRANSCEIVER_ENTRIES(SIBLING_RECORDED)

} // extern "C"
