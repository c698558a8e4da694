/*
 * Starts the loopback server as a program_run and takes the port from its output.
 */
#include "rtl_tcp_run.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kvq {

rtl_tcp_run::rtl_tcp_run(const test_home& home, const std::vector<std::string>& args)
{
    std::vector<std::string> all = args;
    if (std::find(all.begin(), all.end(), "--lifetime") == all.end())
        all.insert(all.end(), { "--lifetime", "120" });
    d_run = std::make_unique<program_run>(home, KVQ_RTL_TCP_SERVER, all);
    // It prints its port once it listens.
    EXPECT_TRUE(d_run->wait_for_stdout("", 30)) << d_run->stderr_text();
    // The leading 0 lets empty output parse as port 0; "054321" still reads as 54321.
    d_port = std::stoi("0" + d_run->stdout_text());
}

} // namespace kvq
