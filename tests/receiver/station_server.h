#ifndef KVQ_TESTS_RECEIVER_STATION_SERVER_H
#define KVQ_TESTS_RECEIVER_STATION_SERVER_H

// The test rtl_tcp server, started in the private home of an in-process test
// with stations at absolute frequencies; an in-process receiver connects to it
// as to a radio front end, and the server logs each command it receives.

#include "rtl_tcp_run.h"

#include <memory>
#include <string>
#include <vector>

namespace kvq {

class station_server
{
public:
    using lines = std::vector<std::string>;

    //! \p stations: fm_station texts ("freq=HZ,left=HZ,..."); \p mode: "mono" or "stereo".
    explicit station_server(const lines& stations, const std::string& mode = "mono");

    //! The gr-osmosdr device argument that reaches the server.
    std::string device() const;

    lines log() const;

    //! The logged commands named \p name, in order.
    lines commands(const std::string& name) const;

    //! Runs the event loop until the last logged command is \p line, then a
    //! little longer for any that follow it; returns the log.
    lines wait_for_last(const std::string& line) const;

private:
    std::unique_ptr<rtl_tcp_run> d_server;
};

} // namespace kvq

#endif
