// The host's command line: the input is its arguments, split at NUL bytes.
// The commands themselves are stood in for here; they check what the parser
// handed them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host.h"

int ocplat_map_main(int argc, char **argv);

namespace host {
namespace {

int checked(const Options &opt, size_t min_args, size_t max_args)
{
    if (opt.args.size() < min_args || opt.args.size() > max_args ||
        opt.call.config_leaf_options > 0x1fffffffu)
        abort();
    for (const std::string &a : opt.args)
        if (a.find('\0') != std::string::npos)
            abort();
    return EXIT_OK;
}

} // namespace

int run_registrations(const Options &opt) { return checked(opt, 0, 0); }
int run_capability(const Options &opt) { return checked(opt, 1, 1); }
int run_reply(const Options &opt) { return checked(opt, 0, 1); }
int run_request(const Options &opt) { return checked(opt, 0, 1); }

} // namespace host

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> words{"ocplat-map"};
    for (size_t at = 0; at <= text.size() && words.size() < 64;) {
        size_t end = text.find('\0', at);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int status = ocplat_map_main(static_cast<int>(words.size()), argv.data());
    if (status != host::EXIT_OK && status != host::EXIT_USAGE)
        abort();
    return 0;
}
