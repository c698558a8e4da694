// Running a program in a test home: environment, output, exit and signals.

#include "program_run.h"
#include "test_home.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

TEST(tools, program_run_reports_exit_and_environment)
{
    kvq::test_home home;
    home.write_file("script", "echo \"home=$HOME config=$XDG_CONFIG_HOME extra=$KVQ_EXTRA\"\n"
                              "echo oops >&2\nexit 3\n");
    kvq::program_run shell(home, "/bin/sh", { home.dir() + "/script" }, { { "KVQ_EXTRA", "yes" } });
    EXPECT_TRUE(shell.wait_for_stdout("home=", 30));
    ASSERT_TRUE(shell.wait_exit(30));
    EXPECT_EQ(shell.exit_code(), 3);
    EXPECT_EQ(shell.describe(), "exit status 3");
    EXPECT_EQ(shell.stdout_text(),
              "home=" + home.dir() + " config=" + home.config_dir() + " extra=yes\n");
    EXPECT_EQ(shell.stderr_text(), "oops\n");
    // The shell has been reaped, so this returns after one look at the output instead of waiting 5
    // s.
    EXPECT_FALSE(shell.wait_for_stdout("never printed", 5));

    kvq::program_run sleeper(home, "/bin/sleep", { "30" });
    bool ended = true;
    // wait_exit adds a test failure on timeout; the macro catches it and checks its text, so the
    // expected timeout does not fail this test.
    EXPECT_NONFATAL_FAILURE(ended = sleeper.wait_exit(0.2), "did not end within 0.2");
    EXPECT_FALSE(ended);
    EXPECT_EQ(sleeper.term_signal(), SIGKILL);

    kvq::program_run stopped(home, "/bin/sleep", { "30" });
    // The signal may arrive before or after the exec; its default action ends the child in both
    // cases.
    stopped.send_signal(SIGTERM);
    ASSERT_TRUE(stopped.wait_exit(30));
    EXPECT_EQ(stopped.term_signal(), SIGTERM);
    EXPECT_EQ(stopped.describe(), "signal 15 (Terminated)");
    EXPECT_FALSE(stopped.core_dumped());

    // A failed exec happens in the child, so the constructor does not throw and the failure shows
    // as exit status 127.
    kvq::program_run missing(home, home.dir() + "/no-such-program", {});
    ASSERT_TRUE(missing.wait_exit(30));
    EXPECT_EQ(missing.exit_code(), 127);
}

} // namespace
