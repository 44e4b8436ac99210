// The probe of the system database client library, as the framework's host
// answers it: from a setting, never from the machine's file system.
#pragma once

namespace ocpmap {

// How the probe answers from now on: absent (the default) or present.
void set_mirox_library_present(bool present);
// Probes of the client library's file made so far, and the access mode the
// last one asked for (-1 before any); only R_OK finds an installed library.
unsigned mirox_library_probes();
int mirox_library_last_probe_mode();

} // namespace ocpmap
