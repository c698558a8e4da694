/*
 * Starts the tuner program in a test home, directly or through env or unshare, and judges its
 * state from outside. The start functions hand back an owned program_run; the wait functions then
 * poll for a window or sound and for installed signal handlers, so they belong before the signal
 * that ends a run. The facts table supplies the word, title, settings name and sample rate per
 * mode, which keeps starts, waits and settings readers in step.
 */
#include "tuner_process.h"

#include "fm_recording.h"
#include "polling.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>

#include <csignal>
#include <fstream>

namespace kvq {

const char* const usage_text =
    "Option Error!\n$ quelvin_tuner.exe <Freq.> <device arg.> <Stereo mode>\n";

const mode_facts& facts(tuner_mode mode)
{
    static const mode_facts mono{ "Mono", "Vombrel FM Radio Tuner v.0.2", "quelvin_mono_tuner",
                                  1536000 };
    static const mode_facts stereo{ "Stereo", "FM\u3000Radio Stereo Tuner [kvq]",
                                    "quelvin_stereo_tuner", 1024000 };
    return mode == tuner_mode::mono ? mono : stereo;
}

std::unique_ptr<program_run> start_tuner(const test_home& home,
                                         const std::vector<std::string>& args,
                                         const std::map<std::string, std::string>& env)
{
    return std::make_unique<program_run>(home, KVQ_QUELVIN_TUNER, args, env);
}

std::unique_ptr<program_run> start_tuner_unset(const test_home& home,
                                               const std::vector<std::string>& unset,
                                               const std::vector<std::string>& args,
                                               const std::map<std::string, std::string>& env)
{
    std::vector<std::string> command;
    // env takes one -u per name; the program path must follow these options, because env runs the
    // first word that is neither an option nor an assignment.
    for (const std::string& name : unset)
        command.insert(command.end(), { "-u", name });
    command.emplace_back(KVQ_QUELVIN_TUNER);
    command.insert(command.end(), args.begin(), args.end());
    return std::make_unique<program_run>(home, "/usr/bin/env", command, env);
}

std::unique_ptr<program_run> start_tuner_offline(const test_home& home,
                                                 const std::vector<std::string>& args)
{
    std::vector<std::string> command = { "--net", "--", KVQ_QUELVIN_TUNER };
    command.insert(command.end(), args.begin(), args.end());
    return std::make_unique<program_run>(home, "/usr/bin/unshare", command);
}

std::unique_ptr<program_run> start_tuner_mounted(const test_home& home, const std::string& setup,
                                                 const std::vector<std::string>& args)
{
    // The word "sh" becomes $0 and the settings folder $1, which setup can use. The shift then
    // drops the folder, leaving the program and its arguments in "$@". A failing setup stops the
    // chain before the program starts, and exec lets the program take over the shell's process id.
    std::vector<std::string> command = { "-m", "--", "/bin/sh", "-c", setup + " && shift && exec \"$@\"",
                                         "sh", settings_folder(home), KVQ_QUELVIN_TUNER };
    command.insert(command.end(), args.begin(), args.end());
    return std::make_unique<program_run>(home, "/usr/bin/unshare", command);
}

std::string settings_folder(const test_home& home) { return home.config_dir() + "/GNU Radio"; }

std::string recorded_station(const test_home& home, tuner_mode mode)
{
    return record_station_device(home.dir() + "/station.iq",
                                 { "mode=mono,offset=0,left=1000,right=1000,level=0.5" },
                                 facts(mode).samp_rate, 0.25);
}

std::unique_ptr<program_run> start_receiver(const test_home& home, tuner_mode mode,
                                            const std::map<std::string, std::string>& env)
{
    return start_tuner(home, { "80", recorded_station(home, mode), facts(mode).word }, env);
}

std::string settings_file(tuner_mode mode)
{
    return std::string(".config/GNU Radio/") + facts(mode).application + ".conf";
}

QByteArray stored_geometry(const test_home& home, tuner_mode mode)
{
    const QSettings stored(QString::fromStdString(home.dir() + "/" + settings_file(mode)),
                           QSettings::IniFormat);
    // A missing file or key yields an empty array, which is_saved_geometry rejects.
    return stored.value(QStringLiteral("geometry")).toByteArray();
}

// Qt's smallest saved geometry: magic number, format version, frame and
// normal rectangles, screen number and the maximised and full-screen flags.
bool is_saved_geometry(const QByteArray& bytes)
{
    // The fields add up to 4 + 4 + 16 + 16 + 4 + 2 = 46 bytes.
    return bytes.size() >= 46 && bytes.startsWith(QByteArray::fromHex("01d9d0cb"));
}


void expect_exit_status(const program_run& run, int status)
{
    EXPECT_EQ(run.describe(), "exit status " + std::to_string(status)) << run.stderr_text();
}

void expect_frequency_rejected(const program_run& run, const std::string& value)
{
    expect_exit_status(run, 1);
    const auto errors = lines_of(run.stderr_text());
    // Must be an assertion that returns: errors[0] below does not exist when stderr is empty.
    ASSERT_EQ(errors.size(), 1u) << run.stderr_text();
    EXPECT_EQ(errors[0].rfind("quelvin_tuner: error: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find('"' + value + '"'), std::string::npos) << errors[0];
}

namespace {

// The caught-signal mask of a process, from its SigCgt line in /proc.
unsigned long long caught_signals(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    // No readable status, as after the process has gone, counts as no handlers, so the caller
    // polls on until its timeout.
    return 0;
}

bool wait_for_signal_handlers(const program_run& run, double timeout_s)
{
    // Signal n is bit n - 1: SIGINT (2) gives 0x2 and SIGTERM (15) gives 0x4000, so both bits of
    // 0x4002 must be set.
    const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
    return poll_until([&] { return (caught_signals(run.pid()) & wanted) == wanted; }, timeout_s);
}

} // namespace

std::optional<x11_windows::window_id> wait_until_running(x11_windows& x, const program_run& run,
                                                         tuner_mode mode)
{
    const auto window = x.wait_for_window(run.pid(), facts(mode).title, window_timeout_s);
    // A window can show before the handlers are in, and a signal sent then would kill the process
    // by default action instead of ending the run in order. Each wait has its own timeout, so the
    // two together may take twice window_timeout_s.
    if (!window || !wait_for_signal_handlers(run, window_timeout_s))
        return std::nullopt;
    return window;
}

bool wait_until_playing(program_run& run)
{
    return run.wait_for_wav_frames(4800, window_timeout_s) &&
           wait_for_signal_handlers(run, window_timeout_s);
}

bool signal_until_exit(program_run& run, int signo, double timeout_s)
{
    return poll_until(
        [&] {
            // Sends on every poll, so the signal also arrives repeatedly during shutdown.
            run.send_signal(signo);
            return !run.running();
        },
        timeout_s);
}

} // namespace kvq
