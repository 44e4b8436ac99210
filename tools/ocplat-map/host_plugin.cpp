// Loading the plug-in and reading what its registrations say.
#include <dlfcn.h>
#include <unistd.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host.h"

namespace host {
namespace {

// The plug-in's registration functions, in the order the framework calls them.
constexpr struct {
    const char *function;
    // Decides which of the two function types the address found by name is cast to; a wrong value
    // here would call the function through the wrong type.
    bool returns_result;
} kRegistrations[] = {
    {"tesk_map_reg_ocplatform_oper", false},
    {"tesk_map_reg_ocplatform_cfg", false},
    {"tesk_map_reg_oc_optical_varnok_terminal_device_cfg", true},
    {"tesk_map_reg_oc_optical_pmengine", false},
    {"tesk_map_reg_oc_optical_varnok_terminal_device_oper", false},
    {"tesk_map_reg_oc_optical_media_eth_oper", false},
    {"tesk_map_reg_oc_optical_otu_oper", false},
    {"tesk_map_reg_oc_optical_odu_oper", false},
    {"tesk_map_reg_oc_optical_ifmgr_augmentation", false},
    {"tesk_map_reg_oc_optical_optics_augmentation", false},
    {"tesk_map_reg_oc_optical_pmengine_augmentation", false},
    {"tesk_map_reg_oc_optical_varnok_terminal_device_cfg_augmentation", false},
    {"tesk_map_reg_oc_trans_ifmgr", false},
    {"tesk_map_reg_oc_trans_optics", false},
    {"tesk_map_reg_oc_trans_pmengine", false},
};

constexpr struct {
    uint32_t rc;
    const char *name;
} kResults[] = {
    {0x00000000u, "RC_OK"},
    {0xaaf2a000u, "RC_INVALID_ARGS"},
    {0xaaf29e00u, "RC_SUBTREE_ERROR"},
    {0xaaf2ec00u, "RC_UNSUPPORTED_TAG"},
    {0xaaf2ee00u, "RC_LIST_KEY_ERROR"},
    {0xaaf2f000u, "RC_KEY_DELETE"},
    {0xaaf2f400u, "RC_SKIP"},
    {0xaaf2f600u, "RC_AUGMENT_REFUSED"},
    {0x00000036u, "RC_UNMAPPED_LEAF"},
    {0x00000010u, "RC_NAME_MISMATCH"},
};

using RegisterFn = void (*)(tesk_map_reg_t *);
using RegisterWithResultFn = int (*)(tesk_map_reg_t *);

// The plug-in is looked for relative to the running program, not the working directory:
// /opt/x/bin/host gives /opt/x/bin/../lib/libocplatform.so. If the link cannot be read, the bare
// file name leaves the search to the dynamic loader.
std::string default_plugin_path()
{
    char exe[PATH_MAX];
    // readlink writes no terminating zero, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "libocplatform.so";
    exe[n] = '\0';
    std::string dir(exe);
    dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
    return dir + "/../lib/libocplatform.so";
}

} // namespace

// True while every byte still has the fill that Plugin::open put there before the registration
// ran. A field the plug-in set to NULL therefore differs from one it never wrote, provided the
// fill is not zero.
bool untouched(const void *field, size_t size)
{
    const unsigned char *p = static_cast<const unsigned char *>(field);
    for (size_t i = 0; i < size; i++)
        if (p[i] != kRecordFill)
            return false;
    return true;
}

// Makes a record field printable on one line: bytes outside printable ASCII become \x and two hex
// digits, so a tab prints as \x09 and cannot split a column.
std::string field_text(const char (&field)[TESK_REG_TEXT_LEN])
{
    // The loop below stops only at a zero, so one must lie within the field.
    if (!memchr(field, '\0', sizeof field))
        return "<unterminated>";
    std::string out;
    for (const char *c = field; *c; c++) {
        unsigned char b = static_cast<unsigned char>(*c);
        if (b >= 0x20 && b < 0x7f) {
            out.push_back(*c);
        } else {
            char esc[8];
            snprintf(esc, sizeof esc, "\\x%02x", b);
            out += esc;
        }
    }
    return out;
}

// A null text matches nothing, so an element without a namespace selects no record. The search for
// a zero comes before strcmp, which would otherwise run past a field that was never filled.
bool field_is(const char (&field)[TESK_REG_TEXT_LEN], const char *text)
{
    return text && memchr(field, '\0', sizeof field) && strcmp(field, text) == 0;
}

const char *result_name(uint32_t rc)
{
    for (const auto &r : kResults)
        if (r.rc == rc)
            return r.name;
    return "-";
}

// Calls the registration functions in table order and keeps one record for each. The first missing
// function ends the run with false, leaving the records gathered so far in regs_.
bool Plugin::open(std::string *error)
{
    const char *env = getenv("OCPLAT_PLUGIN");
    // An empty variable counts as unset.
    std::string path = env && *env ? env : default_plugin_path();
    // Never closed: what the plug-in hands over may be used until the host ends.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        *error = "ocplat-map: cannot load the plug-in: " + std::string(dlerror());
        return false;
    }
    for (const auto &r : kRegistrations) {
        void *fn = dlsym(handle_, r.function);
        if (!fn) {
            *error = "ocplat-map: " + path + " has no registration function " + r.function;
            return false;
        }
        Registration reg{r.function, r.returns_result, {}, 0};
        // Must come before the call: untouched() recognizes fields the function left alone by this
        // fill.
        memset(&reg.record, kRecordFill, sizeof reg.record);
        if (r.returns_result)
            reg.result = reinterpret_cast<RegisterWithResultFn>(fn)(&reg.record);
        else
            reinterpret_cast<RegisterFn>(fn)(&reg.record);
        regs_.push_back(reg);
    }
    return true;
}

void *Plugin::lookup(const char *name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

// Names an address for output: the symbol that starts exactly there, otherwise the address in hex.
std::string Plugin::symbol(const void *addr) const
{
    if (!addr)
        return "NULL";
    Dl_info info;
    // dladdr reports the nearest symbol at or below the address, so an address inside a function
    // would get that function's name without the equality test.
    if (dladdr(addr, &info) && info.dli_sname && info.dli_saddr == addr) {
        const char *name = info.dli_sname;
        // A generated body shares its address with its weak alias, the name
        // the records are meant to show.
        if (strncmp(name, "__", 2) == 0 && dlsym(handle_, name + 2) == addr)
            name += 2;
        return name;
    }
    char hex[32];
    snprintf(hex, sizeof hex, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(addr));
    return hex;
}

} // namespace host
