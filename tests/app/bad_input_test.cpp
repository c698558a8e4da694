// What the program does with input it cannot use: each case with the outcome
// that a user sees. None may abort, hang or leave a core behind.

#include "one_shot_x_server.h"
#include "polling.h"
#include "tuner_process.h"
#include "x11_windows.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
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
    unstored,      ///< exit 0, the last line says why the geometry was not stored
    stalled,       ///< exit 1 after the stop bound, the last error line says so
    ran_or_stalled, ///< either: the front end may end its stream or hang, by timing
};

// A quit gives a flowgraph that does not stop this long, and the process
// then ends within this margin, however loaded the machine is.
constexpr double stop_bound_s = 5;
constexpr double stalled_end_margin_s = 5;

//! What stands where the settings files are written.
enum class settings_store {
    writable,
    directory, ///< a directory in place of the mode's settings file
    read_only, ///< their folder is a read-only mount
    full,      ///< their folder is a file system with no space left
};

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
    std::string asoundrc = {};                        ///< the home's sound set-up, when not empty
    settings_store store = settings_store::writable;
};

void PrintTo(const bad_input_case& c, std::ostream* out) { *out << c.name; }

// The mark for a DISPLAY that reaches a one_shot_x_server.
const std::string one_shot_x = "{one_shot_x}";

//! A sound set-up whose default device does not exist.
bad_input_case without_sound(bad_input_case c)
{
    c.asoundrc = "pcm.!default { type hw; card 7 }\n";
    return c;
}

bad_input_case storing_into(settings_store store, bad_input_case c)
{
    c.store = store;
    return c;
}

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

/// Whether a thread of the process is blocked receiving from a socket.
bool blocked_receiving(pid_t pid)
{
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        // The number of the system call that the thread is blocked in, or "running".
        std::ifstream syscall(task.path() / "syscall");
        long number = -1;
        if (syscall >> number && number == SYS_recvfrom)
            return true;
    }
    return false;
}

/// Waits until the receiver, fed by a server that has sent its last byte,
/// has played everything that reached it and its radio source waits for more:
/// the sound has stopped growing and a thread has been blocked receiving
/// throughout. Only then is the stop sure to meet a source that cannot end.
bool receiver_starved(program_run& run, const test_home& home)
{
    constexpr auto quiet = std::chrono::milliseconds(500);
    std::size_t frames = std::numeric_limits<std::size_t>::max();
    auto since = std::chrono::steady_clock::now();
    return poll_until(
        [&] {
            const std::size_t now = wav_frames_in_file(home.wav_path());
            const auto time = std::chrono::steady_clock::now();
            if (now != frames || !blocked_receiving(run.pid())) {
                frames = now;
                since = time;
            }
            return time - since >= quiet;
        },
        exit_timeout_s);
}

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

//! Whether store is made by a mount, in a mount namespace of the program's own.
bool mounted(settings_store store)
{
    return store == settings_store::read_only || store == settings_store::full;
}

bool needs_root(const bad_input_case& c) { return c.offline || mounted(c.store); }

/// Shell commands that make the settings folder "$1" what store names.
std::string mount_setup(settings_store store)
{
    if (store == settings_store::read_only)
        return "mkdir -p \"$1\" && mount --bind -o ro \"$1\" \"$1\"";
    return "mkdir -p \"$1\" && mount -t tmpfs -o size=64k tmpfs \"$1\" && "
           "{ head -c 1048576 /dev/zero >\"$1/fill\" 2>/dev/null; true; }";
}

std::unique_ptr<program_run> start(const bad_input_case& c, const test_home& home,
                                   const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env)
{
    if (c.offline)
        return start_tuner_offline(home, args);
    if (mounted(c.store))
        return start_tuner_mounted(home, mount_setup(c.store), args);
    return start_tuner_unset(home, c.unset_env, args, env);
}

/// Checks that standard output holds only the receiver's own lines: the
/// echo of the arguments and the mode line.
void expect_own_console_lines(const program_run& run, const std::vector<std::string>& args,
                              tuner_mode mode)
{
    const std::vector<std::string> expected{ args[0] + ' ' + args[1] + ' ' + args[2],
                                             mode == tuner_mode::stereo ? "ステレオモードで起動します"
                                                                        : "モノラルモードで起動します" };
    EXPECT_EQ(lines_of(run.stdout_text()), expected);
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
    if (needs_root(c) && geteuid() != 0)
        GTEST_SKIP() << "a namespace of its own needs root";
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
    if (!c.asoundrc.empty())
        home.write_file(".asoundrc", c.asoundrc);
    if (c.store == settings_store::directory)
        std::filesystem::create_directories(home.dir() + "/" + settings_file(c.mode));
    std::optional<one_shot_x_server> x_server;
    std::map<std::string, std::string> env = c.env;
    std::string error_text = c.error_text;
    if (env.count("DISPLAY") && env["DISPLAY"] == one_shot_x) {
        x_server.emplace();
        env["DISPLAY"] = x_server->display();
        error_text = replace(error_text, one_shot_x, x_server->display());
    }
    // An ignored SIGINT would be inherited by the program and hide its default effect.
    std::signal(SIGINT, SIG_DFL);

    x11_windows x;
    const std::vector<std::string> args{ c.freq, device, facts(c.mode).word };
    auto run = start(c, home, args, env);
    // Only a server that has sent samples leaves some in the receiver.
    const bool sent_samples =
        std::find(c.server.begin(), c.server.end(), "--stop-after") != c.server.end();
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
        ASSERT_TRUE(!sent_samples || receiver_starved(*run, home)) << run->describe();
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
        ASSERT_TRUE(!sent_samples || receiver_starved(*run, home)) << run->describe();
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
        // The libraries' own lines go to standard error too.
        expect_own_console_lines(*run, args, c.mode);
        break;
    }
    case outcome::unstored: {
        expect_exit_status(*run, 0);
        const auto errors = lines_of(run->stderr_text());
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back(), "quelvin_tuner: warning: the window geometry was not stored in \"" +
                                     home.dir() + "/" + settings_file(c.mode) + "\": " + c.error_text);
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
                  std::vector<std::string>{ "quelvin_tuner: error: " + error_text });
        // The display check's connection went through, Qt's own did not; the
        // check held its own until then, so that a server which resets when
        // its last client leaves has no reason to.
        if (x_server) {
            EXPECT_EQ(x_server->connections(), 2);
            EXPECT_TRUE(x_server->first_held_at_refusal());
        }
        break;
    case outcome::stalled:
        expect_stalled_end(*run, device, ended_after);
        break;
    case outcome::ran_or_stalled:
        if (run->describe() != "exit status 0")
            expect_stalled_end(*run, device, ended_after);
        break;
    }
    const bool closed = c.end == ending::close_window || c.end == ending::interrupt_during_stop;
    if (closed && c.expected != outcome::unstored)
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
        // No front end tunes to zero or below; too small to represent reads as zero.
        bad_input_case{ "frequency_zero", "0", station, tuner_mode::mono, "", ending::by_itself,
                        outcome::rejected, "0" },
        bad_input_case{ "frequency_negative", "-5", station, tuner_mode::stereo, "",
                        ending::by_itself, outcome::rejected, "-5" },
        bad_input_case{ "frequency_underflows", "1e-400", station, tuner_mode::mono, "",
                        ending::by_itself, outcome::rejected, "1e-400" },
        bad_input_case{ "device_empty", "80", "", tuner_mode::mono, "", ending::by_itself,
                        outcome::library_error, "No devices specified via device arguments.",
                        true },
        bad_input_case{ "device_file_without_name", "80", "file=", tuner_mode::stereo, "",
                        ending::by_itself, outcome::library_error, "No file name specified." },
        bad_input_case{ "device_rtl_tcp_malformed", "80", "rtl_tcp=127.0.0.1:xx",
                        tuner_mode::mono, "", ending::by_itself, outcome::library_error,
                        "bad lexical cast: source type value could not be interpreted as target" },
        without_sound(bad_input_case{ "sound_device_missing", "80", station, tuner_mode::mono, "",
                                      ending::by_itself, outcome::library_error,
                                      "audio_alsa_sink: [default]: No such file or directory" }),
        without_sound(bad_input_case{ "sound_device_missing_stereo", "80", station,
                                      tuner_mode::stereo, "", ending::by_itself,
                                      outcome::library_error,
                                      "audio_alsa_sink: [default]: No such file or directory" }),
        // Refused before the radio opens: gr-osmosdr's rtl_tcp source would
        // overrun so small a payload and crash (the silent server would hold
        // the start-up, were it reached).
        bad_input_case{ "device_rtl_tcp_psize_too_small", "80", "rtl_tcp=127.0.0.1:{silent},psize=4096",
                        tuner_mode::stereo, "", ending::by_itself, outcome::library_error,
                        "rtl_tcp psize \"4096\" is below 8192 bytes: gr-osmosdr's rtl_tcp source "
                        "overruns so small a payload" },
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
        // A geometry that cannot be stored is said, and the run still ends in order.
        storing_into(settings_store::directory,
                     bad_input_case{ "settings_file_is_a_directory", "80", station,
                                     tuner_mode::mono, "", ending::close_window,
                                     outcome::unstored, "Is a directory" }),
        storing_into(settings_store::read_only,
                     bad_input_case{ "settings_read_only", "80", station, tuner_mode::stereo, "",
                                     ending::close_window, outcome::unstored,
                                     "Read-only file system" }),
        storing_into(settings_store::full,
                     bad_input_case{ "settings_no_space", "80", station, tuner_mode::mono, "",
                                     ending::close_window, outcome::unstored,
                                     "No space left on device" }),
        bad_input_case{ "interrupt_while_the_radio_opens", "80", "rtl_tcp=127.0.0.1:{silent}",
                        tuner_mode::mono, "", ending::interrupt_at_start_up, outcome::interrupted,
                        "" },
        bad_input_case{ "interrupt_while_stopping", "80", station, tuner_mode::stereo, "",
                        ending::interrupt_during_stop, outcome::ran, "" },
        // Refused before the radio is opened: a silent server would hold start-up.
        bad_input_case{ "display_not_set", "80", "rtl_tcp=127.0.0.1:{silent}", tuner_mode::mono,
                        "", ending::by_itself, outcome::refused,
                        "cannot open an X display: DISPLAY is not set", false, {}, { "DISPLAY" } },
        bad_input_case{ "display_unreachable", "80", "rtl_tcp=127.0.0.1:{silent}",
                        tuner_mode::stereo, "", ending::by_itself, outcome::refused,
                        "cannot open X display \":4711\"", false, {}, {}, { { "DISPLAY", ":4711" } } },
        // The display check gets through, Qt's own connection is refused.
        bad_input_case{ "display_refuses_qt", "80", "rtl_tcp=127.0.0.1:{silent}",
                        tuner_mode::mono, "", ending::by_itself, outcome::refused,
                        "cannot open X display \"{one_shot_x}\"", false, {}, {},
                        { { "DISPLAY", one_shot_x } } },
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
