// Running the host program on a request or reply given as text.
#pragma once

#include <string>
#include <vector>

namespace ocptest {

struct HostRun {
    int status = -1;  // exit status; -1 when the host did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `ocplat-map args... FILE` with the built plug-in, FILE holding `input`.
HostRun run_host(const std::vector<std::string> &args, const std::string &input);

} // namespace ocptest
