// A minimal rtl_tcp server for tests: serves one client on the loopback
// interface with synthetic FM stations at absolute frequencies, and logs every
// command that the client sends, one line each.

#include "fm_station_model.h"
#include "tool_options.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using steady = std::chrono::steady_clock;

const char* const usage =
    "usage: rtl_tcp_server --log FILE [--port N] [--lifetime S] [--mode mono|stereo]\n"
    "                      [--scale X] [--header-bytes N] [--close-after-header S]\n"
    "                      [--stop-after S] [--tuner T] [--pacing smooth|dongle]\n"
    "                      --station freq=HZ,left=HZ,right=HZ,level=X ...\n"
    "The station keys are fm_station's; --scale (default 0.9 / stations) sets\n"
    "the sum's amplitude before the 8-bit conversion.\n"
    "Listens on 127.0.0.1 (port 0 = any free port), prints the port on one line,\n"
    "serves one client and exits when it disconnects or the lifetime (default\n"
    "120 s) ends. Stations are placed at absolute carrier frequencies.\n"
    "A server that misbehaves as a broken one would: --header-bytes sends only\n"
    "the first N of the 12 header bytes; --close-after-header closes the\n"
    "connection once the header is out and the client has sent no command for\n"
    "S seconds (so that none of its commands meets a closed connection);\n"
    "--stop-after sends nothing more S\n"
    "seconds after the client connected, but keeps the connection open. Either\n"
    "prints a line beginning \"sending no more\" when it takes effect.\n"
    "--tuner names the tuner that the header announces, by librtlsdr's number or\n"
    "name: 0 unknown, 1 e4000, 2 fc0012, 3 fc0013, 4 fc2580, 5 r820t (default),\n"
    "6 r828d; the header's gain count is that tuner's.\n"
    "--pacing smooth (the default) sends the samples in pieces of 10 ms as real\n"
    "time makes them due; --pacing dongle sends them as a dongle does, in\n"
    "buffers of librtlsdr's size (262144 bytes), each once its last sample\n"
    "would have been captured.\n";

constexpr std::size_t header_size = 12;
constexpr std::uint32_t r820t_tuner = 5;

//! A tuner as the header announces it.
struct tuner_kind {
    const char* name;
    std::uint32_t gain_count; ///< the number of steps in its gain table
};

// By librtlsdr's tuner type number. The gain counts are the sizes of the
// gain tables that gr-osmosdr's rtl_tcp client holds for each type (the
// client takes its steps from its own tables, not from the header). For
// unknown, FC2580 and R828D the client holds no table, only a lone 0 dB
// step, so the header announces no gains for them.
const tuner_kind tuners[] = {
    { "unknown", 0 }, { "e4000", 14 }, { "fc0012", 5 }, { "fc0013", 23 },
    { "fc2580", 0 },  { "r820t", 29 }, { "r828d", 0 },
};
constexpr std::size_t tuner_count = sizeof tuners / sizeof tuners[0];

// librtlsdr hands its asynchronous reads to rtl_tcp in buffers of this size.
constexpr std::int64_t dongle_buffer_bytes = 262144;
// A station is heard while its carrier lies within this fraction of the
// sample rate from the centre, as if behind the tuner's IF filter.
constexpr double passband_fraction = 0.4;

/// The log line for one command: its name and its parameter.
std::string command_line(std::uint8_t command, std::uint32_t param)
{
    static const char* const names[] = {
        nullptr,           "set_freq",          "set_sample_rate",  "set_gain_mode",
        "set_gain",        "set_freq_correction", "set_if_gain",    "set_test_mode",
        "set_agc_mode",    "set_direct_sampling", "set_offset_tuning", "set_rtl_xtal",
        "set_tuner_xtal",  "set_gain_by_index", "set_bias_tee",
    };
    const auto as_signed = static_cast<std::int32_t>(param);
    char text[96];
    switch (command) {
    case 0x01:
    case 0x02:
    case 0x0b:
    case 0x0c:
        std::snprintf(text, sizeof text, "%s %u", names[command], param);
        break;
    case 0x06: // stage in the upper half, gain in tenths of dB in the lower
        std::snprintf(text, sizeof text, "%s %u %d", names[command], param >> 16,
                      static_cast<int>(static_cast<std::int16_t>(param & 0xffffu)));
        break;
    default:
        if (command < sizeof names / sizeof names[0] && names[command])
            std::snprintf(text, sizeof text, "%s %d", names[command], as_signed);
        else
            std::snprintf(text, sizeof text, "unknown_0x%02x %u", command, param);
    }
    return text;
}

std::uint8_t to_u8(float x)
{
    return static_cast<std::uint8_t>(std::clamp(127.5f + 127.5f * x, 0.0f, 255.0f) + 0.5f);
}

void put_u32_be(std::uint8_t* out, std::uint32_t v)
{
    out[0] = static_cast<std::uint8_t>(v >> 24);
    out[1] = static_cast<std::uint8_t>(v >> 16);
    out[2] = static_cast<std::uint8_t>(v >> 8);
    out[3] = static_cast<std::uint8_t>(v);
}

int listen_loopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 1) != 0)
        throw std::runtime_error(std::string("bind/listen: ") + std::strerror(errno));
    return fd;
}

int bound_port(int fd)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

steady::duration seconds(double s)
{
    return std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(s));
}

int remaining_ms(steady::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

//! How the server departs from a well-behaved one.
struct misbehaviour {
    std::size_t header_bytes = header_size; ///< how much of the header it sends
    double close_after_header = -1;         ///< seconds of quiet client; negative: never
    double stop_after = -1;                 ///< seconds of streaming; negative: no end
};

/// Streams the stations to one client and answers its commands until the
/// client leaves or the server closes as told (returns true) or the deadline
/// passes (returns false).
class session
{
public:
    session(int fd, std::uint32_t tuner, kvq::fm_synthesizer& synth, double scale, std::FILE* log,
            misbehaviour how, bool dongle)
        : d_fd(fd), d_tuner(tuner), d_synth(synth), d_scale(scale), d_log(log), d_how(how),
          d_dongle(dongle)
    {
    }

    bool run(steady::time_point deadline)
    {
        std::uint8_t header[header_size] = { 'R', 'T', 'L', '0' };
        put_u32_be(header + 4, d_tuner);
        put_u32_be(header + 8, tuners[d_tuner].gain_count);
        d_pending.assign(header, header + d_how.header_bytes);
        const bool closes = d_how.close_after_header >= 0;
        const auto silent_from = d_how.stop_after < 0 ? steady::time_point::max()
                                                      : steady::now() + seconds(d_how.stop_after);
        restart_pacing();
        while (steady::now() < deadline) {
            const bool header_out = d_pending_sent == d_pending.size();
            if (header_out && closes &&
                steady::now() - d_last_command >= seconds(d_how.close_after_header)) {
                std::cout << "sending no more: closed after the header" << std::endl;
                return true;
            }
            if (header_out && !closes && steady::now() < silent_from)
                produce();
            else if (header_out && !closes && !d_fell_silent) {
                d_fell_silent = true;
                std::cout << "sending no more: connection kept open" << std::endl;
            }
            pollfd p{ d_fd, POLLIN, 0 };
            if (d_pending_sent < d_pending.size())
                p.events |= POLLOUT;
            poll(&p, 1, std::min(5, remaining_ms(deadline)));
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) && !read_commands())
                return true;
            if ((p.revents & POLLOUT) && !send_pending())
                return true;
        }
        return false;
    }

private:
    void restart_pacing()
    {
        d_start = steady::now();
        d_produced = 0;
    }

    // Generates the samples that real time has made due since the last call,
    // once a whole chunk is due: smoothly, chunks of 10 ms and up to two at
    // once; as a dongle, exactly one of librtlsdr's buffers.
    void produce()
    {
        const double rate = d_synth.rate();
        const double elapsed = std::chrono::duration<double>(steady::now() - d_start).count();
        const auto due = static_cast<std::int64_t>(elapsed * rate) - d_produced;
        const auto chunk = d_dongle ? dongle_buffer_bytes / 2 : static_cast<std::int64_t>(rate / 100);
        if (due < chunk)
            return;
        const std::int64_t n = d_dongle ? chunk : std::min(due, 2 * chunk);
        // A client that lags far behind loses samples, as with a real dongle.
        d_produced += due - n > rate / 4 ? due : n;
        d_iq.resize(static_cast<std::size_t>(n));
        d_synth.generate(d_iq.data(), d_iq.size(), d_centre, passband_fraction * rate, d_scale);
        d_pending.resize(2 * d_iq.size());
        for (std::size_t i = 0; i < d_iq.size(); ++i) {
            d_pending[2 * i] = to_u8(d_iq[i].real());
            d_pending[2 * i + 1] = to_u8(d_iq[i].imag());
        }
        d_pending_sent = 0;
    }

    bool send_pending()
    {
        const ssize_t sent = send(d_fd, d_pending.data() + d_pending_sent,
                                  d_pending.size() - d_pending_sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        d_pending_sent += static_cast<std::size_t>(sent);
        return true;
    }

    bool read_commands()
    {
        std::uint8_t buffer[512];
        const ssize_t got = recv(d_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0)
            return false;
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        d_commands.insert(d_commands.end(), buffer, buffer + got);
        d_last_command = steady::now();
        std::size_t used = 0;
        for (; d_commands.size() - used >= 5; used += 5) {
            const std::uint8_t* c = &d_commands[used];
            const std::uint32_t param = (std::uint32_t{ c[1] } << 24) | (std::uint32_t{ c[2] } << 16) |
                                        (std::uint32_t{ c[3] } << 8) | std::uint32_t{ c[4] };
            apply(c[0], param);
        }
        d_commands.erase(d_commands.begin(), d_commands.begin() + static_cast<std::ptrdiff_t>(used));
        return true;
    }

    void apply(std::uint8_t command, std::uint32_t param)
    {
        std::fprintf(d_log, "%s\n", command_line(command, param).c_str());
        std::fflush(d_log);
        if (command == 0x01) {
            d_centre = param;
        } else if (command == 0x02 && param > 0) {
            d_synth.set_rate(param);
            restart_pacing();
        }
    }

    int d_fd;
    std::uint32_t d_tuner;
    kvq::fm_synthesizer& d_synth;
    double d_scale;
    std::FILE* d_log;
    misbehaviour d_how;
    bool d_dongle;
    bool d_fell_silent = false;
    steady::time_point d_last_command = steady::now();
    double d_centre = 100e6;
    steady::time_point d_start;
    std::int64_t d_produced = 0;
    std::vector<std::complex<float>> d_iq;
    std::vector<std::uint8_t> d_pending;
    std::size_t d_pending_sent = 0;
    std::vector<std::uint8_t> d_commands;
};

struct server_settings {
    std::string log_path;
    int port = 0;
    double lifetime = 120.0;
    double scale = 0.0;
    std::uint32_t tuner = r820t_tuner;
    misbehaviour how;
    bool dongle = false;
    std::vector<kvq::fm_station> stations;
};

// The tuner type that text gives, by number or by name.
std::uint32_t parse_tuner(const std::string& text)
{
    for (std::uint32_t type = 0; type < tuner_count; ++type)
        if (text == tuners[type].name || text == std::to_string(type))
            return type;
    throw std::out_of_range("--tuner must be a number in 0.." + std::to_string(tuner_count - 1) +
                            " or a tuner name, not " + text);
}

server_settings parse_settings(int argc, char** argv)
{
    const kvq::tool_options o(argc, argv,
                              { "--log", "--port", "--lifetime", "--mode", "--scale", "--station",
                                "--header-bytes", "--close-after-header", "--stop-after",
                                "--tuner", "--pacing" });
    server_settings settings;
    settings.log_path = o.text("--log");
    if (settings.log_path.empty() || o.all("--station").empty())
        throw std::invalid_argument("--log and at least one --station are required");
    settings.port = static_cast<int>(o.number("--port", 0));
    settings.lifetime = o.number("--lifetime", settings.lifetime);
    if (settings.port < 0 || settings.port > 65535)
        throw std::out_of_range("--port must lie in 0..65535");
    if (!(settings.lifetime > 0.0))
        throw std::out_of_range("--lifetime must be positive");
    const double header_bytes = o.number("--header-bytes", header_size);
    if (!(header_bytes >= 0 && header_bytes <= header_size) || header_bytes != std::floor(header_bytes))
        throw std::out_of_range("--header-bytes must be a whole number in 0..12");
    settings.how.header_bytes = static_cast<std::size_t>(header_bytes);
    settings.how.close_after_header = o.number("--close-after-header", -1);
    settings.how.stop_after = o.number("--stop-after", -1);
    settings.tuner = parse_tuner(o.text("--tuner", tuners[r820t_tuner].name));
    const std::string pacing = o.text("--pacing", "smooth");
    if (pacing != "smooth" && pacing != "dongle")
        throw std::invalid_argument("--pacing must be smooth or dongle, not " + pacing);
    settings.dongle = pacing == "dongle";
    for (const std::string& text : o.all("--station"))
        settings.stations.push_back(kvq::parse_station("mode=" + o.text("--mode", "mono") + "," + text));
    settings.scale = o.number("--scale", 0.9 / static_cast<double>(settings.stations.size()));
    return settings;
}

// Waits for one client and serves it; the exit status of the server.
int serve(const server_settings& settings)
{
    const auto deadline = steady::now() + seconds(settings.lifetime);
    std::FILE* log = std::fopen(settings.log_path.c_str(), "w");
    if (!log)
        throw std::runtime_error("cannot open " + settings.log_path);
    const int listener = listen_loopback(settings.port);
    std::cout << bound_port(listener) << std::endl;

    pollfd p{ listener, POLLIN, 0 };
    if (poll(&p, 1, remaining_ms(deadline)) <= 0) {
        std::cerr << "rtl_tcp_server: no client within the lifetime\n";
        return 3;
    }
    const int client = accept(listener, nullptr, nullptr);
    close(listener);
    if (client < 0)
        throw std::runtime_error(std::string("accept: ") + std::strerror(errno));

    kvq::fm_synthesizer synth(settings.stations, 2048000.0);
    session s(client, settings.tuner, synth, settings.scale, log, settings.how, settings.dongle);
    const bool client_left = s.run(deadline);
    close(client);
    std::fclose(log);
    if (!client_left) {
        std::cerr << "rtl_tcp_server: lifetime over\n";
        return 3;
    }
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
    server_settings settings;
    try {
        settings = parse_settings(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "rtl_tcp_server: " << e.what() << "\n" << usage;
        return 2;
    }
    try {
        return serve(settings);
    } catch (const std::exception& e) {
        std::cerr << "rtl_tcp_server: " << e.what() << "\n";
        return 1;
    }
}
