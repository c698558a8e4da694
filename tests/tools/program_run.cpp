/*
 * Forks and executes a program inside a test home, then follows it by polling. The constructor
 * sends the child's output to files of its own; the wait functions look at those files, or at the
 * WAV file, every 20 ms together with the child's state. The wait status passes through reap(),
 * which stores it once. The exit and signal queries only decode that stored status, so they tell
 * nothing until running(), a wait or send_signal() has reaped the child.
 */
#include "program_run.h"

#include "display_hold.h"
#include "wav_reader.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kvq {

namespace {

using steady = std::chrono::steady_clock;
constexpr auto poll_interval = std::chrono::milliseconds(20);

// A file that cannot be opened reads as empty text, the same as one with nothing in it.
std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only whole lines count: a line still being written may lack its end.
bool has_line_containing(const std::string& text, const std::string& wanted)
{
    // "ab\ncd" has one whole line, ab; cd is left out until its newline arrives.
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (text.substr(start, end - start).find(wanted) != std::string::npos)
            return true;
    return false;
}

steady::time_point after(double seconds)
{
    return steady::now() +
           std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(seconds));
}

std::vector<std::string> child_environment(const test_home& home,
                                           const std::map<std::string, std::string>& extra)
{
    // The map keeps one value per name, so later sources win: inherited, then the home's, then
    // extra.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // A private ALSA configuration would keep the home's .asoundrc from being read.
    vars.erase("ALSA_CONFIG_PATH");
    for (const auto& [name, value] : home.environment())
        vars[name] = value;
    for (const auto& [name, value] : extra)
        vars[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : vars)
        result.push_back(name + "=" + value);
    return result;
}

// The result points into the strings' own buffers, so strings must outlive it unchanged; execve
// needs the closing null.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

program_run::program_run(const test_home& home, const std::string& program,
                         const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& extra_env)
    : d_wav_path(home.wav_path())
{
    // The program may open the display; a shared X server that resets just
    // then would refuse it.
    hold_x_display();
    // Counted over the whole process, so runs in one home do not overwrite each other's output
    // files.
    static std::atomic<int> runs{ 0 };
    const std::string stem = home.dir() + "/run-" + std::to_string(++runs);
    d_stdout_path = stem + ".stdout";
    d_stderr_path = stem + ".stderr";

    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls are allowed in a threaded process.
    std::vector<std::string> argv_strings{ program };
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<std::string> env_strings = child_environment(home, extra_env);
    std::vector<char*> argv = pointers(argv_strings);
    std::vector<char*> envp = pointers(env_strings);
    // dup2 does not copy the close-on-exec flag: the program keeps descriptors 0, 1 and 2, while
    // these originals close at exec.
    const int out = open(d_stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(d_stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || err < 0 || in < 0)
        throw std::runtime_error("program_run: cannot open the output files in " + home.dir());
    const char* const dir = home.dir().c_str();

    d_pid = fork();
    if (d_pid == 0) {
        // The setting survives execve, so the program dies when the thread that started it ends,
        // even if the test crashes before the destructor.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (chdir(dir) == 0)
            execve(argv[0], argv.data(), envp.data());
        // Reached when chdir or execve fails, as a successful execve does not return.
        static const char message[] = "program_run: exec failed\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        // exit() would run the test process's exit handlers and flush its copied stdio buffers a
        // second time.
        _exit(127);
    }
    close(out);
    close(err);
    close(in);
    if (d_pid < 0)
        throw std::runtime_error(std::string("program_run: fork failed: ") + std::strerror(errno));
}

program_run::~program_run()
{
    if (!d_reaped) {
        kill(d_pid, SIGKILL);
        reap(0);
    }
}

void program_run::reap(int options)
{
    // Once reaped, the pid is free for the system to give to another process, so it must not be
    // used again.
    if (d_reaped)
        return;
    int status = 0;
    pid_t got;
    // With WNOHANG, waitpid gives 0 while the child runs, which leaves the state unchanged; with
    // options 0 it blocks until the child ends.
    do
        got = waitpid(d_pid, &status, options);
    while (got < 0 && errno == EINTR);
    if (got == d_pid) {
        d_reaped = true;
        d_status = status;
    }
}

bool program_run::running()
{
    reap(WNOHANG);
    return !d_reaped;
}

bool program_run::wait_for_stdout(const std::string& text, double timeout_s)
{
    const auto deadline = after(timeout_s);
    for (;;) {
        // Asked before the output is read: text printed just before the end is then still found,
        // where the reverse order could miss it.
        const bool alive = running();
        if (has_line_containing(stdout_text(), text))
            return true;
        if (!alive || steady::now() >= deadline)
            return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

bool program_run::wait_for_wav_frames(std::size_t frames, double timeout_s)
{
    const auto deadline = after(timeout_s);
    for (;;) {
        const bool alive = running();
        if (wav_frames_in_file(d_wav_path) >= frames)
            return true;
        if (!alive || steady::now() >= deadline)
            return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

void program_run::send_signal(int signo)
{
    // running() reaps an ended child first, so no signal goes to a pid that has been released.
    if (running())
        kill(d_pid, signo);
}

bool program_run::wait_exit(double timeout_s)
{
    const auto deadline = after(timeout_s);
    while (running()) {
        if (steady::now() >= deadline) {
            kill(d_pid, SIGKILL);
            // Blocks until the kill has taken effect, so the final status is stored when the
            // caller asks for it.
            reap(0);
            ADD_FAILURE() << "the program did not end within " << timeout_s
                          << " s and was killed; its standard error:\n"
                          << stderr_text();
            return false;
        }
        std::this_thread::sleep_for(poll_interval);
    }
    return true;
}

bool program_run::exited() const
{
    return d_reaped && WIFEXITED(d_status);
}

int program_run::exit_code() const
{
    return exited() ? WEXITSTATUS(d_status) : -1;
}

bool program_run::signalled() const
{
    return d_reaped && WIFSIGNALED(d_status);
}

int program_run::term_signal() const
{
    return signalled() ? WTERMSIG(d_status) : 0;
}

bool program_run::core_dumped() const
{
    return signalled() && WCOREDUMP(d_status);
}

std::string program_run::describe() const
{
    if (!d_reaped)
        return "running";
    if (exited())
        return "exit status " + std::to_string(exit_code());
    std::string text = "signal " + std::to_string(term_signal()) + " (" +
                       strsignal(term_signal()) + ")";
    if (core_dumped())
        text += ", core dumped";
    return text;
}

std::string program_run::stdout_text() const
{
    return read_text(d_stdout_path);
}

std::string program_run::stderr_text() const
{
    return read_text(d_stderr_path);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives a, an empty line and b: the closing newline adds no line, and an unended
    // last line would count too.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace kvq
