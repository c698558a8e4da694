// The launcher as a user meets it: the argument check, the echo line and the
// mode line, ahead of a receiver that fails at once on a bad start frequency.

#include "tuner_process.h"
#include "x11_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvq {
namespace {

const std::string stereo_line = "ステレオモードで起動します";
const std::string mono_line = "モノラルモードで起動します";

TEST(launcher, wrong_argument_count_prints_only_the_usage)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        { "80" },
        { "80", "rtl=0" },
        { "80", "rtl=0", "Stereo", "extra" },
        { "80", "rtl=0", "Stereo", "", "" },
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(std::to_string(args.size()) + " arguments");
        test_home home;
        auto run = start_tuner(home, args);
        ASSERT_TRUE(run->wait_exit(exit_timeout_s));
        EXPECT_EQ(run->stdout_text(), usage_text);
        EXPECT_EQ(run->stderr_text(), "");
        EXPECT_TRUE(run->exited()) << run->describe();
        EXPECT_NE(run->exit_code(), 0);
    }
}

struct mode_word_case {
    std::string freq;
    std::string dev;
    std::string word;
    const std::string& mode_line;
};

// A start frequency that does not parse ends the run right after the mode
// line, before any radio is opened or window shown.
TEST(launcher, echoes_the_arguments_and_names_the_mode)
{
    KVQ_REQUIRE_DISPLAY();
    const mode_word_case cases[] = {
        { "abc", "rtl=0", "Stereo", stereo_line },  { "abc", "rtl=0", "stereo", mono_line },
        { "abc", "rtl=0", "STEREO", mono_line },    { "abc", "rtl=0", "Mono", mono_line },
        { "abc", "rtl=0", "", mono_line },          { "abc", "rtl=0", "Stereo ", mono_line },
        { "", "", "", mono_line },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode word \"" + c.word + "\", start frequency \"" + c.freq + "\"");
        test_home home;
        auto run = start_tuner(home, { c.freq, c.dev, c.word });
        ASSERT_TRUE(run->wait_exit(exit_timeout_s));
        EXPECT_EQ(run->stdout_text(),
                  c.freq + " " + c.dev + " " + c.word + "\n" + c.mode_line + "\n");
        expect_frequency_rejected(*run, c.freq);
    }
}

} // namespace
} // namespace kvq
