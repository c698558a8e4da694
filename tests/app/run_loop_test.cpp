// The run loop and the receiver window from outside: how a run ends, what it
// stores, and what the style-sheet preference prints.

#include "polling.h"
#include "tuner_process.h"
#include "x11_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>

namespace kvq {
namespace {

struct signal_case {
    const char* name;
    tuner_mode mode;
    int signo;
};

class run_loop_signal : public ::testing::TestWithParam<signal_case>
{
};

// The signal keeps coming every few milliseconds until the process is gone,
// so later ones reach it while it waits for the tick and while it stops.
TEST_P(run_loop_signal, ends_an_idle_run_in_order_and_stores_nothing)
{
    KVQ_REQUIRE_DISPLAY();
    const auto& c = GetParam();
    test_home home;
    x11_windows x;
    auto run = start_receiver(home, c.mode);
    ASSERT_TRUE(wait_until_running(x, *run, c.mode))
        << run->describe() << "\n" << run->stderr_text();
    ASSERT_TRUE(run->wait_for_wav_frames(4800, window_timeout_s)) << "no sound";

    // The quit comes with the next 500 ms tick; 5 s leaves room for a loaded machine.
    EXPECT_TRUE(signal_until_exit(*run, c.signo, 5)) << "still running 5 s after the signal";
    ASSERT_TRUE(run->wait_exit(exit_timeout_s));
    expect_exit_status(*run, 0);
    EXPECT_EQ(home.read_file(settings_file(c.mode)), "");
}

INSTANTIATE_TEST_SUITE_P(
    run_loop, run_loop_signal,
    ::testing::Values(signal_case{ "mono_interrupt", tuner_mode::mono, SIGINT },
                      signal_case{ "mono_terminate", tuner_mode::mono, SIGTERM },
                      signal_case{ "stereo_interrupt", tuner_mode::stereo, SIGINT },
                      signal_case{ "stereo_terminate", tuner_mode::stereo, SIGTERM }),
    [](const auto& info) { return std::string(info.param.name); });

// The quit that a signal asks for comes with the next 500 ms tick. The signal
// goes out as soon as the handlers are in, just as the tick timer starts, so
// a longer tick would hold the quit back by nearly all of its period. What
// the stop itself takes is measured on a run ended by closing the window,
// which quits at once.
TEST(run_loop, a_signal_ends_the_run_within_a_tick_and_the_stop)
{
    KVQ_REQUIRE_DISPLAY();
    test_home home;
    x11_windows x;
    const auto seconds_to_exit = [&](bool by_signal) {
        auto run = start_receiver(home, tuner_mode::mono);
        const auto window = wait_until_running(x, *run, tuner_mode::mono);
        if (!window) {
            ADD_FAILURE() << "no window: " << run->describe() << "\n" << run->stderr_text();
            return 0.0;
        }
        const auto from = std::chrono::steady_clock::now();
        if (by_signal)
            run->send_signal(SIGTERM);
        else
            x.request_close(*window);
        poll_until([&] { return !run->running(); }, exit_timeout_s);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - from;
        EXPECT_TRUE(run->wait_exit(exit_timeout_s));
        expect_exit_status(*run, 0);
        return took.count();
    };
    const double stop_s = seconds_to_exit(false);
    const double quit_s = seconds_to_exit(true);
    RecordProperty("stop_s", std::to_string(stop_s));
    RecordProperty("quit_s", std::to_string(quit_s));
    EXPECT_LT(quit_s, stop_s + 0.5 + 1.0) << "the stop alone takes " << stop_s << " s";
}

/// One run of mode in home: waits for its window (and, when expected_at is
/// given, up to a few seconds for it to stand there), moves it to move_to
/// when given, then ends the run by closing the window (end_signal 0) or by
/// end_signal, expecting exit status 0. Returns where the window opened.
window_rect run_window(const test_home& home, x11_windows& x, tuner_mode mode,
                       const std::optional<window_rect>& expected_at,
                       const std::optional<window_rect>& move_to, int end_signal)
{
    auto run = start_receiver(home, mode);
    const auto window = wait_until_running(x, *run, mode);
    if (!window) {
        ADD_FAILURE() << "no window: " << run->describe() << "\n" << run->stderr_text();
        return {};
    }
    const window_rect opened_at =
        expected_at ? x.wait_for_geometry(*window, *expected_at, 5) : x.geometry(*window);
    if (move_to) {
        x.move_resize(*window, *move_to);
        EXPECT_EQ(x.geometry(*window), *move_to);
    }
    if (end_signal == 0)
        x.request_close(*window);
    else
        run->send_signal(end_signal);
    EXPECT_TRUE(run->wait_exit(exit_timeout_s));
    expect_exit_status(*run, 0);
    return opened_at;
}

// The stereo place differs from the mono one in every respect, so a restore
// from the wrong application shows. Both lie 20 px or more below the top of
// the screen: Qt moves a restored window lower than that down to keep room
// for a title bar.
TEST(receiver_window, a_close_stores_the_geometry_of_its_own_mode_for_the_next_start)
{
    KVQ_REQUIRE_DISPLAY();
    const window_rect mono_place{ 31, 42, 523, 411 };
    const window_rect stereo_place{ 67, 28, 481, 437 };
    test_home home;
    x11_windows x;

    run_window(home, x, tuner_mode::mono, std::nullopt, mono_place, 0);
    const std::string mono_stored = home.read_file(settings_file(tuner_mode::mono));
    EXPECT_TRUE(is_saved_geometry(stored_geometry(home, tuner_mode::mono))) << mono_stored;
    EXPECT_EQ(home.read_file(settings_file(tuner_mode::stereo)), "");

    EXPECT_NE(run_window(home, x, tuner_mode::stereo, std::nullopt, stereo_place, 0), mono_place);
    const std::string stereo_stored = home.read_file(settings_file(tuner_mode::stereo));
    EXPECT_TRUE(is_saved_geometry(stored_geometry(home, tuner_mode::stereo))) << stereo_stored;
    EXPECT_EQ(home.read_file(settings_file(tuner_mode::mono)), mono_stored);

    // Runs ended by a signal restore, and leave the stored geometry as it was.
    EXPECT_EQ(run_window(home, x, tuner_mode::mono, mono_place, std::nullopt, SIGINT), mono_place);
    EXPECT_EQ(run_window(home, x, tuner_mode::stereo, stereo_place, std::nullopt, SIGTERM),
              stereo_place);
    EXPECT_EQ(home.read_file(settings_file(tuner_mode::mono)), mono_stored);
    EXPECT_EQ(home.read_file(settings_file(tuner_mode::stereo)), stereo_stored);
}

struct style_sheet_case {
    const char* name;
    std::optional<std::string> qss; ///< the preference; "{home}" stands for the home folder
    int warnings;
};

class style_sheet : public ::testing::TestWithParam<style_sheet_case>
{
};

std::string replace_home(std::string text, const test_home& home)
{
    const std::string mark = "{home}";
    if (const auto at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), home.dir());
    return text;
}

// The preference is read once per window and once per range control.
TEST_P(style_sheet, warns_once_per_reading_of_a_bad_file_and_the_receiver_runs)
{
    KVQ_REQUIRE_DISPLAY();
    const auto& c = GetParam();
    test_home home;
    home.write_file("style.qss", "QWidget { background-color: #203040; color: white; }\n");
    home.write_file("sheets/readme", "a folder, not a style sheet\n");
    std::map<std::string, std::string> env;
    std::string path;
    if (c.qss)
        env["GR_CONF_QTGUI_QSS"] = path = replace_home(*c.qss, home);

    x11_windows x;
    auto run = start_receiver(home, tuner_mode::mono, env);
    ASSERT_TRUE(wait_until_running(x, *run, tuner_mode::mono))
        << run->describe() << "\n" << run->stderr_text();
    run->send_signal(SIGTERM);
    ASSERT_TRUE(run->wait_exit(exit_timeout_s));
    expect_exit_status(*run, 0);

    auto lines = lines_of(run->stdout_text());
    ASSERT_GE(lines.size(), 2u) << run->stdout_text();
    lines.erase(lines.begin(), lines.begin() + 2); // the echo and the mode line
    EXPECT_EQ(lines, std::vector<std::string>(c.warnings, "WARNING: bad QSS file, " + path));
}

INSTANTIATE_TEST_SUITE_P(
    receiver_window, style_sheet,
    ::testing::Values(style_sheet_case{ "unset", std::nullopt, 0 },
                      style_sheet_case{ "empty", "", 0 },
                      style_sheet_case{ "missing_file", "/nonexistent/x.qss", 4 },
                      style_sheet_case{ "readable_file", "{home}/style.qss", 0 },
                      style_sheet_case{ "relative_to_working_folder", "style.qss", 0 },
                      style_sheet_case{ "folder", "{home}/sheets", 4 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kvq
