#include "station_server.h"

#include "in_process.h"

#include <gtest/gtest.h>

namespace kvq {
namespace {

std::string log_path() { return process_home().dir() + "/rtl_tcp.log"; }

} // namespace

station_server::station_server(const lines& stations, const std::string& mode)
{
    lines args{ "--log", log_path(), "--mode", mode };
    for (const auto& s : stations) {
        args.push_back("--station");
        args.push_back(s);
    }
    d_run = std::make_unique<program_run>(process_home(), KVQ_RTL_TCP_SERVER, args);
    EXPECT_TRUE(d_run->wait_for_stdout("", 30)) << d_run->stderr_text();
    d_port = std::stoi("0" + d_run->stdout_text());
}

std::string station_server::device() const
{
    return "rtl_tcp=127.0.0.1:" + std::to_string(d_port);
}

station_server::lines station_server::log() const
{
    return lines_of(process_home().read_file("rtl_tcp.log"));
}

station_server::lines station_server::commands(const std::string& name) const
{
    lines found;
    for (const auto& line : log())
        if (line.rfind(name + " ", 0) == 0)
            found.push_back(line);
    return found;
}

station_server::lines station_server::wait_for_last(const std::string& line) const
{
    for (int i = 0; i < 200 && (log().empty() || log().back() != line); ++i)
        pump_events(0.05);
    pump_events(0.3);
    return log();
}

} // namespace kvq
