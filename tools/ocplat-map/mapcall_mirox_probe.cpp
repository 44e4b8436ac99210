// The plug-in checks with access() that the system database client library is
// installed. Programs that link this file (the host exports the symbol, test
// executables link with -u access) answer that one path from a setting; every
// other path goes to the C library.
#include "mapcall_mirox_probe.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "mirox/mirox.h"

namespace {

bool g_present = false;
unsigned g_probes = 0;
int g_last_mode = -1;

} // namespace

namespace ocpmap {

void set_mirox_library_present(bool present)
{
    g_present = present;
}

unsigned mirox_library_probes()
{
    return g_probes;
}

int mirox_library_last_probe_mode()
{
    return g_last_mode;
}

} // namespace ocpmap

// The C library declares path non-null; a caller may still pass none.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wpointer-bool-conversion"
#else
#pragma GCC diagnostic ignored "-Wnonnull-compare"
#endif
extern "C" int access(const char *path, int mode) noexcept
{
    if (path && strcmp(path, MIROX_LIBRARY_PATH) == 0) {
        g_probes++;
        g_last_mode = mode;
        // The library is installed for reading only: a probe for any other
        // access finds it unusable.
        if (g_present && mode == R_OK)
            return 0;
        errno = g_present ? EACCES : ENOENT;
        return -1;
    }
    using AccessFn = int (*)(const char *, int);
    static AccessFn next = reinterpret_cast<AccessFn>(dlsym(RTLD_NEXT, "access"));
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    return next(path, mode);
}
