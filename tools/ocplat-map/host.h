// ocplat-map: plays the framework's part over files. It loads the mapping
// plug-in, calls its registration functions and runs the entries that the
// records name on XML requests and replies.
#pragma once

#include <string>
#include <vector>

#include "mapcall.h"
#include "tesk/tesk_map.h"

namespace host {

enum Exit { EXIT_OK = 0, EXIT_RESULT = 1, EXIT_USAGE = 2 };

enum Command { CMD_REGISTRATIONS, CMD_CAPABILITY, CMD_REPLY, CMD_REQUEST };

// What the command line asked for. An option that carries data adds its field
// here and its row to the option table of host.cpp.
struct Options {
    Command command = CMD_REGISTRATIONS;
    ocpmap::CallSettings call; // --op, --config-leaf-*, --router-type, --trace
    std::vector<std::string> args;
    std::string memdb; // --memdb: system database items; none: the client library is absent
};

// One registration function of the plug-in and the record it filled.
struct Registration {
    const char *function;
    bool returns_result; // the one that returns the optical initialisation's result
    tesk_map_reg_t record;
    int result;
};

class Plugin {
public:
    // Loads the plug-in (OCPLAT_PLUGIN, or ../lib/libocplatform.so beside the
    // host) and calls every registration function on a pre-filled record.
    bool open(std::string *error);

    const std::vector<Registration> &registrations() const { return regs_; }
    // Name of the symbol at addr; a weak alias is preferred to its body.
    std::string symbol(const void *addr) const;
    // Address of a symbol the plug-in defines, or NULL.
    void *lookup(const char *name) const;

private:
    void *handle_ = nullptr;
    std::vector<Registration> regs_;
};

// Byte the host fills a record with before a registration, so that fields a
// registration leaves alone show.
constexpr unsigned char kRecordFill = 0xA5;
bool untouched(const void *field, size_t size);

// Text field of a record, printable and bounded.
std::string field_text(const char (&field)[TESK_REG_TEXT_LEN]);
bool field_is(const char (&field)[TESK_REG_TEXT_LEN], const char *text);

// Name of a result code of the plug-in, "-" for any other code.
const char *result_name(uint32_t rc);

// Publishes the --memdb items and makes the probe of the system database client
// library answer as the option says; false (after a message) on bad input.
bool use_memdb(const Options &opt, const Plugin &plugin);

int run_registrations(const Options &opt);
int run_capability(const Options &opt);
int run_reply(const Options &opt);
int run_request(const Options &opt);

} // namespace host
