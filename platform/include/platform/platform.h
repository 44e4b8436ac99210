/* Small platform services: router type, decimal formatting, result texts. */
#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int platform_get_router_type(void);
char *itoa(int value, char *buf, int base);
const char *zorb_strerror(uint32_t rc);

/* stand-in control */
void platform_stub_set_router_type(int type);
unsigned platform_stub_router_type_reads(void);
void platform_stub_reset_router_type_reads(void);

#ifdef __cplusplus
}
#endif

#endif
