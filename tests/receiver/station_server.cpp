/*
 * Runs the test rtl_tcp server in the process's home and answers queries from its log file, reread
 * on each call.
 */
#include "station_server.h"

#include "in_process.h"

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
    d_server = std::make_unique<rtl_tcp_run>(process_home(), args);
}

std::string station_server::device() const { return "rtl_tcp=" + d_server->address(); }

station_server::lines station_server::log() const
{
    return lines_of(process_home().read_file("rtl_tcp.log"));
}

station_server::lines station_server::commands(const std::string& name) const
{
    lines found;
    // The space after the name keeps a longer command name with the same beginning from matching.
    for (const auto& line : log())
        if (line.rfind(name + " ", 0) == 0)
            found.push_back(line);
    return found;
}

station_server::lines station_server::wait_for_last(const std::string& line) const
{
    // At most 200 turns of 0.05 s, about 10 s; after that the log is returned even without the
    // line.
    for (int i = 0; i < 200 && (log().empty() || log().back() != line); ++i)
        pump_events(0.05);
    pump_events(0.3);
    return log();
}

} // namespace kvq
