#ifndef KVQ_TESTS_TOOLS_RTL_TCP_RUN_H
#define KVQ_TESTS_TOOLS_RTL_TCP_RUN_H

#include "program_run.h"
#include "test_home.h"

#include <memory>
#include <string>
#include <vector>

namespace kvq {

/**
 * \brief One run of the loopback rtl_tcp server (rtl_tcp_server), in a
 * test_home, serving one client.
 *
 * The server is started with args (its own options: stations, misbehaviour,
 * log) and a lifetime of 120 s unless args give one; the constructor returns
 * once it listens.
 */
class rtl_tcp_run
{
public:
    rtl_tcp_run(const test_home& home, const std::vector<std::string>& args);

    /// The port that it listens on, 0 when it did not start.
    int port() const { return d_port; }
    /// "127.0.0.1:" and the port: what follows "rtl_tcp=" in a device argument.
    std::string address() const { return "127.0.0.1:" + std::to_string(d_port); }
    program_run& run() { return *d_run; }

private:
    std::unique_ptr<program_run> d_run;
    int d_port = 0;
};

} // namespace kvq

#endif
