/* Optical interface-map library. */
#ifndef OCOPTICAL_IFMAP_H
#define OCOPTICAL_IFMAP_H

#ifdef __cplusplus
extern "C" {
#endif

int ocoptical_ifmap_c_init(int a, int b);

/* stand-in control */
void ocoptical_ifmap_stub_set_result(int rc);
unsigned ocoptical_ifmap_stub_calls(void);
int ocoptical_ifmap_stub_last_args(int *a, int *b); /* 0 when never called */
void ocoptical_ifmap_stub_reset(void);              /* no calls, result 0 */

#ifdef __cplusplus
}
#endif

#endif
