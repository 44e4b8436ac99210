// Command line of ocplat-map: one table of commands, one of options.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "host.h"

namespace host {
namespace {

// Gives each command its own bit, so one unsigned can hold a set of commands. CMD_REPLY is 2 and
// CMD_REQUEST is 3, so an option valid for both carries 4 | 8 = 12.
constexpr unsigned bit(Command c) { return 1u << c; }

// One row drives the lookup by name, the usage text and the call. The parser checks the positional
// count against min_args and max_args before it calls run, so a run function is entered only with
// a count in that range.
struct CommandSpec {
    const char *name;
    Command command;
    const char *args;  // positional arguments, for the usage text
    size_t min_args, max_args;
    int (*run)(const Options &);
    const char *help;
};

constexpr CommandSpec kCommands[] = {
    {"registrations", CMD_REGISTRATIONS, "", 0, 0, run_registrations,
     "print the record each registration function fills"},
    {"capability", CMD_CAPABILITY, "URI", 1, 1, run_capability,
     "print the capability callback's answer (0 or 1) for a namespace URI"},
    {"reply", CMD_REPLY, "[FILE]", 0, 1, run_reply,
     "translate a native reply (FILE or standard input) into OpenConfig data"},
    {"request", CMD_REQUEST, "[FILE]", 0, 1, run_request,
     "translate an OpenConfig request (FILE or standard input) into a native request"},
};

// Accepts a whole string as decimal or 0x hex, up to max. On failure *out is left as it was.
bool parse_number(const char *text, bool allow_negative, long long max, long long *out)
{
    if (!text || !*text)
        return false;
    // The base is chosen here rather than by strtoll, so a leading zero does not mean octal: "010"
    // is ten. A signed hex such as "-0x10" is read in base 10, stops at the x and is refused.
    bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // The range test below would let "-0" through, since its value is 0; looking for the sign
    // refuses it.
    if (!allow_negative && strchr(text, '-'))
        return false;
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would fail
    // a good number.
    errno = 0;
    long long v = strtoll(text, &end, hex ? 16 : 10);
    // A nonzero *end catches trailing characters and text without digits, where end stays at the
    // start. With max INT32_MAX and negatives allowed, the lower bound is -2147483648.
    if (errno || *end || v > max || v < (allow_negative ? -max - 1 : 0))
        return false;
    *out = v;
    return true;
}

// The cast loses nothing as long as max is no larger than UINT32_MAX, which callers must keep to.
bool set_u32(uint32_t *field, const char *value, long long max)
{
    long long v = 0;
    if (!parse_number(value, false, max, &v))
        return false;
    *field = static_cast<uint32_t>(v);
    return true;
}

bool set_op(Options &o, const char *v)
{
    // The comma operator stores the code first and then yields true as the result.
    if (strcmp(v, "read-config") == 0)
        return o.call.op_code = OP_READ_CONFIG, true;
    if (strcmp(v, "read-oper") == 0)
        return o.call.op_code = OP_READ_OPER, true;
    return set_u32(&o.call.op_code, v, UINT32_MAX);
}

bool set_config_leaf_mode(Options &o, const char *v)
{
    return set_u32(&o.call.config_leaf_mode, v, UINT32_MAX);
}

bool set_config_leaf_options(Options &o, const char *v)
{
    // The limit is the low 29 bits set, so 0x20000000 is the first value refused.
    return set_u32(&o.call.config_leaf_options, v, 0x1fffffff);
}

bool set_router_type(Options &o, const char *v)
{
    long long n = 0;
    if (!parse_number(v, true, INT32_MAX, &n))
        return false;
    o.call.router_type = static_cast<int>(n);
    return true;
}

// A flag is applied with a null value. It must report success, because the caller builds its
// bad-value message from that pointer.
bool set_trace(Options &o, const char *)
{
    return o.call.trace = true, true;
}

bool set_memdb(Options &o, const char *v)
{
    // An empty file name is refused, since an empty memdb stands for the option not being given.
    return o.memdb = v, !o.memdb.empty();
}

// A null value name makes the option a flag, both in the usage text and in whether the parser
// takes an argument for it. When apply returns false, the command line is refused.
struct OptionSpec {
    const char *name;
    const char *value; // name of its value, NULL for a flag
    unsigned commands; // the commands it applies to
    bool (*apply)(Options &, const char *value);
    const char *help;
};

// A new option is one row here (and a field of Options when it carries data).
constexpr OptionSpec kOptions[] = {
    {"--op", "OP", bit(CMD_REPLY) | bit(CMD_REQUEST), set_op,
     "operation code: read-config (0), read-oper (10, the default) or a number (an edit)"},
    {"--config-leaf-mode", "N", bit(CMD_REPLY), set_config_leaf_mode,
     "config_leaf_mode of the operation block (default 0)"},
    {"--config-leaf-options", "MASK", bit(CMD_REPLY), set_config_leaf_options,
     "config_leaf_options of the operation block, 29 bits (default 0)"},
    {"--router-type", "N", bit(CMD_CAPABILITY) | bit(CMD_REPLY) | bit(CMD_REQUEST),
     set_router_type, "router type the platform reports (default 0)"},
    {"--trace", nullptr, bit(CMD_REPLY) | bit(CMD_REQUEST), set_trace,
     "turn both log levels and the trace buffer on; print each line on standard error"},
    {"--memdb", "FILE", bit(CMD_REPLY), set_memdb,
     "system database items for node memory; without it the database client is absent"},
};

void usage(FILE *to)
{
    fprintf(to, "usage:\n");
    for (const CommandSpec &c : kCommands) {
        std::string line = std::string("  ocplat-map ") + c.name;
        for (const OptionSpec &o : kOptions)
            if (o.commands & bit(c.command))
                line += std::string(" [") + o.name + (o.value ? std::string(" ") + o.value : "") +
                        "]";
        if (*c.args)
            line += std::string(" ") + c.args;
        fprintf(to, "%s\n      %s\n", line.c_str(), c.help);
    }
    fprintf(to, "  ocplat-map --help (or -h)\n      print this text\n");
    fprintf(to, "options:\n");
    for (const OptionSpec &o : kOptions)
        fprintf(to, "  %s%s%s\n      %s\n", o.name, o.value ? " " : "", o.value ? o.value : "",
                o.help);
    fprintf(to, "exit status: 0 the entry returned RC_OK, 1 any other result, "
                "2 usage error, unreadable or refused input, no plug-in, out of memory\n");
}

int usage_error(const std::string &message)
{
    fprintf(stderr, "ocplat-map: %s\n", message.c_str());
    fprintf(stderr, "Try 'ocplat-map --help'.\n");
    return EXIT_USAGE;
}

int run_command_line(int argc, char **argv)
{
    // Help is looked for before anything is parsed, so it wins over an unknown command or a bad
    // option. It also matches a separate option value, as in "--memdb -h"; a "--" ends the search.
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--") == 0)
            break;
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return EXIT_OK;
        }
    }
    if (argc < 2) {
        usage(stderr);
        return EXIT_USAGE;
    }
    const CommandSpec *cmd = nullptr;
    for (const CommandSpec &c : kCommands)
        if (strcmp(argv[1], c.name) == 0)
            cmd = &c;
    if (!cmd)
        return usage_error(std::string("unknown command '") + argv[1] + "'");

    Options opt;
    opt.command = cmd->command;
    bool options_done = false;
    for (int i = 2; i < argc; i++) {
        std::string arg = argv[i];
        // Whatever does not begin with two dashes is positional, "-" and "-x" included, and
        // options may follow positionals.
        if (options_done || arg == "-" || arg.compare(0, 2, "--") != 0) {
            opt.args.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        // Without '=', find gives npos and substr returns the whole argument. The split is at the
        // first '=', so a value may contain more of them.
        size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        const OptionSpec *spec = nullptr;
        for (const OptionSpec &o : kOptions)
            if (name == o.name)
                spec = &o;
        if (!spec)
            return usage_error("unknown option '" + name + "'");
        if (!(spec->commands & bit(cmd->command)))
            return usage_error("option " + name + " does not apply to " + cmd->name);
        const char *value = nullptr;
        // The next argument is taken as it stands, dashes and all, which lets "--router-type -1"
        // work. "--op=" gives an empty value instead of taking the next argument.
        if (spec->value) {
            if (eq != std::string::npos)
                value = argv[i] + eq + 1;
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return usage_error("option " + name + " needs a value " + spec->value);
        } else if (eq != std::string::npos) {
            return usage_error("option " + name + " takes no value");
        }
        // Options are applied in the order given, so a repeated one overwrites the earlier
        // setting.
        if (!spec->apply(opt, value))
            return usage_error(std::string("bad value '") + value + "' for " + name);
    }
    if (opt.args.size() < cmd->min_args || opt.args.size() > cmd->max_args)
        return usage_error(std::string("usage: ocplat-map ") + cmd->name + " [options] " +
                           cmd->args);
    return cmd->run(opt);
}

} // namespace
} // namespace host

int main(int argc, char **argv)
{
    // Input may be larger than memory: running out is one more input error,
    // however deep it happens.
    try {
        return host::run_command_line(argc, argv);
    } catch (const std::bad_alloc &) {
        // The message is a literal, so reporting the failure builds no string when memory has run
        // out.
        fputs("ocplat-map: out of memory\n", stderr);
        return host::EXIT_USAGE;
    }
}
