// What the program does with input it cannot use: each case with the outcome
// that a user sees. None may abort, hang or leave a core behind.

#include "polling.h"
#include "tuner_process.h"
#include "x11_windows.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvq {
namespace {

//! How the test ends the run.
enum class ending {
    by_itself,             ///< the program ends on its own
    close_window,          ///< the window is closed once it shows
    interrupt_at_start_up, ///< SIGINT once the mode line is out, before the window shows
    interrupt_during_stop, ///< the window is closed, then SIGINT until the process is gone
    interrupt_once_running, ///< SIGINT until the process is gone, once the window shows
    terminate_once_running, ///< SIGTERM until the process is gone, once the window shows
    terminate_once_playing, ///< SIGTERM once sound plays, for a window off the X display
};

enum class outcome {
    rejected,      ///< exit 1, standard error is one error line naming the value
    library_error, ///< exit 1, standard error ends with one error line
    ran,           ///< exit 0
    interrupted,   ///< killed by SIGINT, the signal's default effect
    refused,       ///< exit 1, standard error is exactly the error line
    stalled,       ///< exit 1 after the stop bound, the last error line says so
    ran_or_stalled, ///< either: the front end may end its stream or hang, by timing
};

// A quit gives a flowgraph that does not stop this long, and the process
// then ends within this margin, however loaded the machine is.
constexpr double stop_bound_s = 5;
constexpr double stalled_end_margin_s = 5;

struct bad_input_case {
    const char* name;
    std::string freq;
    std::string device; ///< "{station}": a recorded station; "{silent}": a port that never answers
    tuner_mode mode;
    std::string settings; ///< written to the mode's settings file first, when not empty
    ending end;
    outcome expected;
    std::string error_text; ///< part of the error line
    /// Run without a network: gr-osmosdr then asks every driver for devices,
    /// and some of them search the network, which a test must not reach.
    bool offline = false;
    /// Options of a loopback rtl_tcp server, started first when not empty;
    /// "{server}" in device stands for its address.
    std::vector<std::string> server = {};
    std::vector<std::string> unset_env = {};          ///< removed from the environment
    std::map<std::string, std::string> env = {};      ///< set in the environment
};

const std::string station = "{station}";

/// A TCP port on the loopback that takes connections (the kernel completes
/// them) and never sends a byte, as a radio server that hangs would.
class silent_server
{
public:
    silent_server() : d_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        const auto* any = reinterpret_cast<sockaddr*>(&address);
        if (d_socket < 0 || bind(d_socket, any, size) != 0 || listen(d_socket, 4) != 0 ||
            getsockname(d_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("silent_server: no listening socket");
        d_port = ntohs(address.sin_port);
    }
    ~silent_server() { close(d_socket); }
    silent_server(const silent_server&) = delete;
    silent_server& operator=(const silent_server&) = delete;

    int port() const { return d_port; }

private:
    int d_socket;
    int d_port = 0;
};

/// Waits until a misbehaving server has sent its last byte.
bool server_fell_silent(rtl_tcp_run& server)
{
    return server.run().wait_for_stdout("sending no more", exit_timeout_s);
}

std::string replace(std::string text, const std::string& mark, const std::string& value)
{
    if (const auto at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), value);
    return text;
}

/// Checks that run ended ended_after seconds after the quit was asked for,
/// when the stop bound had passed, with exit status 1 and one error line that
/// names the front end.
void expect_stalled_end(const program_run& run, const std::string& device, double ended_after)
{
    expect_exit_status(run, 1);
    const auto errors = lines_of(run.stderr_text());
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "quelvin_tuner: error: the receiver did not stop within 5 s of the "
                             "quit (front end \"" + device + "\"); ending without waiting for it");
    const auto ours = std::count_if(errors.begin(), errors.end(), [](const std::string& line) {
        return line.rfind("quelvin_tuner:", 0) == 0;
    });
    EXPECT_EQ(ours, 1) << run.stderr_text();
    // Signals during the wait neither end it early nor prolong it.
    EXPECT_GE(ended_after, stop_bound_s);
    EXPECT_LE(ended_after, stop_bound_s + stalled_end_margin_s);
}

class bad_input : public ::testing::TestWithParam<bad_input_case>
{
};

TEST_P(bad_input, ends_cleanly)
{
    KVQ_REQUIRE_DISPLAY();
    const auto& c = GetParam();
    if (c.offline && geteuid() != 0)
        GTEST_SKIP() << "a network namespace of its own needs root";
    test_home home;
    silent_server silent;
    std::string device = replace(c.device, "{silent}", std::to_string(silent.port()));
    std::unique_ptr<rtl_tcp_run> server;
    if (!c.server.empty()) {
        std::vector<std::string> args{ "--log", home.dir() + "/rtl_tcp.log", "--station",
                                       "freq=80000000,left=1000,right=1000,level=0.5" };
        args.insert(args.end(), c.server.begin(), c.server.end());
        server = std::make_unique<rtl_tcp_run>(home, args);
        device = replace(device, "{server}", server->address());
    }
    if (device.find(station) != std::string::npos)
        device = replace(device, station, recorded_station(home, c.mode));
    if (!c.settings.empty())
        home.write_file(settings_file(c.mode), c.settings);
    // An ignored SIGINT would be inherited by the program and hide its default effect.
    std::signal(SIGINT, SIG_DFL);

    x11_windows x;
    const std::vector<std::string> args{ c.freq, device, facts(c.mode).word };
    auto run = c.offline ? start_tuner_offline(home, args)
                         : start_tuner_unset(home, c.unset_env, args, c.env);
    using steady = std::chrono::steady_clock;
    steady::time_point end_requested;
    switch (c.end) {
    case ending::by_itself:
        break;
    case ending::interrupt_at_start_up:
        ASSERT_TRUE(run->wait_for_stdout("モードで起動します", window_timeout_s))
            << run->describe();
        run->send_signal(SIGINT);
        break;
    case ending::terminate_once_playing:
        ASSERT_TRUE(wait_until_playing(*run)) << run->describe() << "\n" << run->stderr_text();
        run->send_signal(SIGTERM);
        break;
    case ending::interrupt_once_running:
    case ending::terminate_once_running: {
        ASSERT_TRUE(wait_until_running(x, *run, c.mode))
            << run->describe() << "\n" << run->stderr_text();
        ASSERT_TRUE(!server || server_fell_silent(*server));
        end_requested = steady::now();
        const int signo = c.end == ending::interrupt_once_running ? SIGINT : SIGTERM;
        signal_until_exit(*run, signo, exit_timeout_s);
        break;
    }
    case ending::close_window:
    case ending::interrupt_during_stop: {
        const auto window = wait_until_running(x, *run, c.mode);
        ASSERT_TRUE(window) << run->describe() << "\n" << run->stderr_text();
        ASSERT_TRUE(!server || server_fell_silent(*server));
        end_requested = steady::now();
        x.request_close(*window);
        // Once the close handler has stored the geometry, the run is stopping.
        if (c.end == ending::interrupt_during_stop &&
            poll_until([&] { return is_saved_geometry(stored_geometry(home, c.mode)); },
                       exit_timeout_s))
            signal_until_exit(*run, SIGINT, exit_timeout_s);
        break;
    }
    }
    ASSERT_TRUE(run->wait_exit(exit_timeout_s));
    const double ended_after = std::chrono::duration<double>(steady::now() - end_requested).count();

    switch (c.expected) {
    case outcome::rejected:
        expect_frequency_rejected(*run, c.error_text);
        break;
    case outcome::library_error: {
        expect_exit_status(*run, 1);
        const auto errors = lines_of(run->stderr_text());
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back(), "quelvin_tuner: error: " + c.error_text) << run->stderr_text();
        break;
    }
    case outcome::ran:
        expect_exit_status(*run, 0);
        break;
    case outcome::interrupted:
        EXPECT_EQ(run->describe(), "signal 2 (Interrupt)");
        break;
    case outcome::refused:
        expect_exit_status(*run, 1);
        EXPECT_EQ(lines_of(run->stderr_text()),
                  std::vector<std::string>{ "quelvin_tuner: error: " + c.error_text });
        break;
    case outcome::stalled:
        expect_stalled_end(*run, device, ended_after);
        break;
    case outcome::ran_or_stalled:
        if (run->describe() != "exit status 0")
            expect_stalled_end(*run, device, ended_after);
        break;
    }
    if (c.end == ending::close_window || c.end == ending::interrupt_during_stop)
        EXPECT_TRUE(is_saved_geometry(stored_geometry(home, c.mode)))
            << home.read_file(settings_file(c.mode));
    else
        EXPECT_EQ(home.read_file(settings_file(c.mode)), c.settings) << "stored by a failed run";
}

// gr-osmosdr takes the device strings below apart itself; the error lines
// carry its own words.
INSTANTIATE_TEST_SUITE_P(
    start_up, bad_input,
    ::testing::Values(
        bad_input_case{ "frequency_not_a_number", "abc", station, tuner_mode::mono, "",
                        ending::by_itself, outcome::rejected, "abc" },
        bad_input_case{ "frequency_with_unit", "80MHz", station, tuner_mode::stereo, "",
                        ending::by_itself, outcome::rejected, "80MHz" },
        bad_input_case{ "frequency_empty", "", station, tuner_mode::mono, "", ending::by_itself,
                        outcome::rejected, "" },
        bad_input_case{ "frequency_infinite", "inf", station, tuner_mode::stereo, "",
                        ending::by_itself, outcome::rejected, "inf" },
        bad_input_case{ "frequency_nan", "nan", station, tuner_mode::mono, "", ending::by_itself,
                        outcome::rejected, "nan" },
        bad_input_case{ "frequency_overflows", "1e400", station, tuner_mode::stereo, "",
                        ending::by_itself, outcome::rejected, "1e400" },
        bad_input_case{ "device_empty", "80", "", tuner_mode::mono, "", ending::by_itself,
                        outcome::library_error, "No devices specified via device arguments.",
                        true },
        bad_input_case{ "device_file_without_name", "80", "file=", tuner_mode::stereo, "",
                        ending::by_itself, outcome::library_error, "No file name specified." },
        bad_input_case{ "device_rtl_tcp_malformed", "80", "rtl_tcp=127.0.0.1:xx",
                        tuner_mode::mono, "", ending::by_itself, outcome::library_error,
                        "bad lexical cast: source type value could not be interpreted as target" },
        bad_input_case{ "device_unknown", "80", "nosuchdevice=1", tuner_mode::stereo, "",
                        ending::by_itself, outcome::library_error,
                        "No devices specified via device arguments.", true },
        bad_input_case{ "settings_geometry_garbage", "80", station, tuner_mode::mono,
                        "[General]\ngeometry=@ByteArray(\\xde\\xad\\xbe\\xef garbage)\n",
                        ending::close_window, outcome::ran, "" },
        bad_input_case{ "settings_geometry_truncated", "80", station, tuner_mode::stereo,
                        "[General]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3)\n",
                        ending::close_window, outcome::ran, "" },
        bad_input_case{ "settings_not_ini", "80", station, tuner_mode::mono,
                        std::string("\x01\xff[[General\n=geometry=\"\n\\\x80\0[", 20),
                        ending::close_window, outcome::ran, "" },
        bad_input_case{ "interrupt_while_the_radio_opens", "80", "rtl_tcp=127.0.0.1:{silent}",
                        tuner_mode::mono, "", ending::interrupt_at_start_up, outcome::interrupted,
                        "" },
        bad_input_case{ "interrupt_while_stopping", "80", station, tuner_mode::stereo, "",
                        ending::interrupt_during_stop, outcome::ran, "" },
        // Too small to represent: reads as 0 MHz, and the receiver tunes there.
        bad_input_case{ "frequency_underflows", "1e-400", station, tuner_mode::mono, "",
                        ending::close_window, outcome::ran, "" },
        // Refused before the radio is opened: a silent server would hold start-up.
        bad_input_case{ "display_not_set", "80", "rtl_tcp=127.0.0.1:{silent}", tuner_mode::mono,
                        "", ending::by_itself, outcome::refused,
                        "cannot open an X display: DISPLAY is not set", false, {}, { "DISPLAY" } },
        bad_input_case{ "display_unreachable", "80", "rtl_tcp=127.0.0.1:{silent}",
                        tuner_mode::stereo, "", ending::by_itself, outcome::refused,
                        "cannot open X display \":4711\"", false, {}, {}, { { "DISPLAY", ":4711" } } },
        bad_input_case{ "display_not_needed_offscreen", "80", station, tuner_mode::mono, "",
                        ending::terminate_once_playing, outcome::ran, "", false, {}, { "DISPLAY" },
                        { { "QT_QPA_PLATFORM", "offscreen" } } },
        // Front ends that never stop: the quit gives up on them after the bound.
        bad_input_case{ "server_stops_sending_close", "80", "rtl_tcp={server}", tuner_mode::mono,
                        "", ending::close_window, outcome::stalled, "", false,
                        { "--stop-after", "1" } },
        bad_input_case{ "server_stops_sending_interrupt", "80", "rtl_tcp={server}",
                        tuner_mode::stereo, "", ending::interrupt_once_running, outcome::stalled,
                        "", false, { "--stop-after", "1" } },
        bad_input_case{ "server_stops_sending_terminate", "80", "rtl_tcp={server}",
                        tuner_mode::mono, "", ending::terminate_once_running, outcome::stalled,
                        "", false, { "--stop-after", "1" } },
        bad_input_case{ "server_closes_after_header_close", "80", "rtl_tcp={server}",
                        tuner_mode::stereo, "", ending::close_window, outcome::stalled, "", false,
                        { "--close-after-header", "1" } },
        bad_input_case{ "server_closes_after_header_interrupt", "80", "rtl_tcp={server}",
                        tuner_mode::mono, "", ending::interrupt_once_running, outcome::stalled,
                        "", false, { "--close-after-header", "1" } },
        bad_input_case{ "server_closes_after_header_terminate", "80", "rtl_tcp={server}",
                        tuner_mode::stereo, "", ending::terminate_once_running,
                        outcome::stalled, "", false, { "--close-after-header", "1" } },
        // Its commands meet a closed connection: no SIGPIPE may end the process.
        bad_input_case{ "server_closes_at_once_close", "80", "rtl_tcp={server}",
                        tuner_mode::mono, "", ending::close_window, outcome::ran_or_stalled, "",
                        false, { "--close-after-header", "0" } },
        bad_input_case{ "server_short_header_close", "80", "rtl_tcp={server}", tuner_mode::mono,
                        "", ending::close_window, outcome::stalled, "", false,
                        { "--header-bytes", "4", "--stop-after", "0" } },
        bad_input_case{ "server_short_header_interrupt", "80", "rtl_tcp={server}",
                        tuner_mode::stereo, "", ending::interrupt_once_running, outcome::stalled,
                        "", false, { "--header-bytes", "4", "--stop-after", "0" } },
        bad_input_case{ "server_short_header_terminate", "80", "rtl_tcp={server}",
                        tuner_mode::mono, "", ending::terminate_once_running, outcome::stalled,
                        "", false, { "--header-bytes", "4", "--stop-after", "0" } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kvq
