#ifndef KVQ_TESTS_TOOLS_PROGRAM_RUN_H
#define KVQ_TESTS_TOOLS_PROGRAM_RUN_H

#include "test_home.h"

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace kvq {

/**
 * \brief One run of a program under test, confined to a test_home.
 *
 * The program is started at once (fork and exec, no shell) with the
 * surrounding environment (DISPLAY included) but the home's variables, then
 * extra_env on top; its working directory is the home, its standard input
 * /dev/null, and its standard output and error go to files in the home. A
 * run still going at destruction is killed with SIGKILL. When DISPLAY names
 * an X display, the test process holds a connection to it first (see
 * hold_x_display), so that the program connects to a server that does not
 * reset under it.
 */
class program_run
{
public:
    program_run(const test_home& home, const std::string& program,
                const std::vector<std::string>& args,
                const std::map<std::string, std::string>& extra_env = {});
    ~program_run();
    program_run(const program_run&) = delete;
    program_run& operator=(const program_run&) = delete;

    pid_t pid() const { return d_pid; }

    /// Waits until a whole line (ended by a newline) of standard output
    /// contains text; "" matches any line. False on timeout or when the
    /// program ends without printing it.
    bool wait_for_stdout(const std::string& text, double timeout_s);
    /// Waits until the home's WAV file holds at least frames frames. False on
    /// timeout or when the program ends first.
    bool wait_for_wav_frames(std::size_t frames, double timeout_s);

    void send_signal(int signo);
    /// Whether the program is still running (reaps it once it has ended).
    bool running();
    /// Waits for the program to end. On timeout kills it with SIGKILL, adds a
    /// test failure and returns false.
    bool wait_exit(double timeout_s);

    bool exited() const;         ///< ended by exit or return from main
    int exit_code() const;       ///< its exit status, -1 unless exited()
    bool signalled() const;      ///< ended by a signal
    int term_signal() const;     ///< that signal, 0 unless signalled()
    bool core_dumped() const;
    /// "running", "exit status N" or "signal N (name)[, core dumped]".
    std::string describe() const;

    std::string stdout_text() const;
    std::string stderr_text() const;
    const std::string& stdout_path() const { return d_stdout_path; }
    const std::string& stderr_path() const { return d_stderr_path; }

private:
    void reap(int options);

    std::string d_wav_path;
    std::string d_stdout_path;
    std::string d_stderr_path;
    pid_t d_pid = -1;
    bool d_reaped = false;
    int d_status = 0;
};

/// The lines of text (a program's output, a log), without their line ends.
std::vector<std::string> lines_of(const std::string& text);

} // namespace kvq

#endif
