/*
 * Feeds text to the host program as a file and returns its exit status and both output streams.
 * run_host makes a temporary folder of its own, writes the input there, runs the host through the
 * shell with its streams sent to files, reads those back and then removes the folder.
 */
#include "support_host.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ocptest {
namespace {

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

HostRun run_host(const std::vector<std::string> &args, const std::string &input)
{
    std::string dir = testing::TempDir() + "ocp-host-XXXXXX";
    HostRun r;
    if (!mkdtemp(dir.data())) {
        ADD_FAILURE() << "cannot make a temporary folder";
        return r;
    }
    const std::string in = dir + "/input.xml", out = dir + "/out", err = dir + "/err";
    // The unnamed stream closes at the end of this statement, so the input is written out before
    // the host starts.
    std::ofstream(in, std::ios::binary) << input;

    // Every word is ours (build paths, options, the temporary folder): quoting suffices.
    std::string cmd = "OCPLAT_PLUGIN='" OCP_PLUGIN_PATH "' '" OCP_HOST_PATH "'";
    for (const std::string &a : args)
        cmd += " '" + a + "'";
    cmd += " '" + in + "' >'" + out + "' 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    for (const std::string &f : {in, out, err})
        unlink(f.c_str());
    rmdir(dir.c_str());
    return r;
}

} // namespace ocptest
