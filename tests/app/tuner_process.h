#ifndef KVQ_TESTS_APP_TUNER_PROCESS_H
#define KVQ_TESTS_APP_TUNER_PROCESS_H

// Running the real quelvin_tuner program in a test home, and reading back
// what it leaves there.

#include "harness.h"
#include "x11_windows.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

//! Skips the test where there is no X display to show windows on.
#define KVQ_REQUIRE_DISPLAY()                                                                      \
    do {                                                                                           \
        if (!::kvq::x11_windows::available())                                                      \
            GTEST_SKIP() << "needs an X display: run under xvfb-run -a";                           \
    } while (false)

namespace kvq {

enum class tuner_mode { mono, stereo };

//! What tells the two modes apart from outside.
struct mode_facts {
    const char* word;        ///< the mode word that selects it
    const char* title;       ///< its window title
    const char* application; ///< its settings application name
    int samp_rate;           ///< the radio source rate it asks for
};

const mode_facts& facts(tuner_mode mode);

constexpr double exit_timeout_s = 20;
constexpr double window_timeout_s = 30;

//! "Option Error!" and the usage line, as the program prints them.
extern const char* const usage_text;

//! Starts quelvin_tuner with args in home.
std::unique_ptr<program_run> start_tuner(const test_home& home,
                                         const std::vector<std::string>& args,
                                         const std::map<std::string, std::string>& env = {});

//! start_tuner with the variables named in unset removed from its environment.
std::unique_ptr<program_run> start_tuner_unset(const test_home& home,
                                               const std::vector<std::string>& unset,
                                               const std::vector<std::string>& args,
                                               const std::map<std::string, std::string>& env = {});

//! start_tuner in a network namespace of its own that holds only an unused
//! loopback: whatever the program tries on the network reaches nothing.
std::unique_ptr<program_run> start_tuner_offline(const test_home& home,
                                                 const std::vector<std::string>& args);

//! start_tuner in a mount namespace of its own, after the shell commands
//! setup have run there (as root: they may mount over parts of home); the
//! commands find home's configuration folder for the settings files in "$1".
std::unique_ptr<program_run> start_tuner_mounted(const test_home& home, const std::string& setup,
                                                 const std::vector<std::string>& args);

//! The folder that holds the receivers' settings files, below home.
std::string settings_folder(const test_home& home);

/// Writes a short recording of one mono station at the mode's sample rate
/// into home and returns the device argument that plays it in a loop, in
/// real time, as a radio tuned to 80 MHz would.
std::string recorded_station(const test_home& home, tuner_mode mode);

//! Starts the receiver of mode at 80 MHz on a recorded station.
std::unique_ptr<program_run> start_receiver(const test_home& home, tuner_mode mode,
                                            const std::map<std::string, std::string>& env = {});

//! Path of the mode's settings file below home's configuration folder, relative to home.
std::string settings_file(tuner_mode mode);

//! The stored "geometry" value of mode; empty when none is stored.
QByteArray stored_geometry(const test_home& home, tuner_mode mode);

//! Whether bytes are a whole window geometry as Qt saves it.
bool is_saved_geometry(const QByteArray& bytes);

/// Checks that run ended with exit status (its standard error shows otherwise).
void expect_exit_status(const program_run& run, int status);

/// Checks that run ended by itself with exit status 1 after rejecting the
/// start frequency value: one error line on standard error naming it.
void expect_frequency_rejected(const program_run& run, const std::string& value);

/// Waits until the receiver of mode runs as a user sees it: its window is
/// shown, and it has its own handlers for SIGINT and SIGTERM, which the run
/// loop installs just after showing it. Returns the window.
std::optional<x11_windows::window_id> wait_until_running(x11_windows& x, const program_run& run,
                                                         tuner_mode mode);

/// Waits until the receiver plays (a tenth of a second of sound is written)
/// and has its own handlers for SIGINT and SIGTERM; for runs whose window
/// is not on the X display.
bool wait_until_playing(program_run& run);

/// Sends signo now and then every few milliseconds until the program ends,
/// so that some arrive while it stops; false when it outlives timeout_s.
bool signal_until_exit(program_run& run, int signo, double timeout_s);

} // namespace kvq

#endif
