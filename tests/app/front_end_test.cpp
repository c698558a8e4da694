// What the radio front end is told at start, as the loopback rtl_tcp server
// receives it from gr-osmosdr's rtl_tcp source for the real program's set-up.

#include "rtl_tcp_run.h"
#include "tuner_process.h"
#include "x11_windows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace kvq {
namespace {

using lines = std::vector<std::string>;

struct front_end_case {
    const char* name;
    tuner_mode mode;
    lines commands; ///< the whole log of the run
};

void PrintTo(const front_end_case& c, std::ostream* out) { *out << c.name; }

class front_end : public ::testing::TestWithParam<front_end_case>
{
};

// The source's own opening (manual gain, no AGC, no direct sampling, offset
// tuning or bias tee), then the receiver's set-up: its sample rate, the start
// frequency, automatic gain (tuner gain mode 0 with the AGC on), the overall
// gain of 20 as the tuner's nearest step, 19.7 dB. The IF and baseband gains,
// the zero correction, antenna and bandwidth send nothing over rtl_tcp; no
// control moves, so nothing follows until the run ends.
TEST_P(front_end, hears_the_whole_set_up_once_at_start)
{
    KVQ_REQUIRE_DISPLAY();
    const auto& c = GetParam();
    test_home home;
    rtl_tcp_run server(home, { "--log", home.dir() + "/commands.log", "--lifetime", "60", "--mode",
                               c.mode == tuner_mode::stereo ? "stereo" : "mono", "--station",
                               "freq=80500000,left=1000,right=0,level=0.5" });
    ASSERT_GT(server.port(), 0);

    x11_windows x;
    auto run = start_tuner(home, { "80.5", "rtl_tcp=" + server.address(), facts(c.mode).word });
    ASSERT_TRUE(wait_until_running(x, *run, c.mode)) << run->describe() << "\n" << run->stderr_text();
    ASSERT_TRUE(run->wait_for_wav_frames(4800, window_timeout_s)) << "no sound";
    run->send_signal(SIGTERM);
    ASSERT_TRUE(run->wait_exit(exit_timeout_s));
    expect_exit_status(*run, 0);
    ASSERT_TRUE(server.run().wait_exit(30));
    EXPECT_EQ(lines_of(home.read_file("commands.log")), c.commands);
}

lines set_up(const std::string& rate)
{
    return { "set_gain_mode 1",     "set_agc_mode 0",  "set_direct_sampling 0",
             "set_offset_tuning 0", "set_bias_tee 0",  "set_sample_rate " + rate,
             "set_freq 80500000",   "set_gain_mode 0", "set_agc_mode 1",
             "set_gain 197" };
}

INSTANTIATE_TEST_SUITE_P(
    front_end, front_end,
    ::testing::Values(front_end_case{ "mono", tuner_mode::mono, set_up("1536000") },
                      front_end_case{ "stereo", tuner_mode::stereo, set_up("1024000") }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kvq
