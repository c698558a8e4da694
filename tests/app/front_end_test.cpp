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
    const char* tuner; ///< the tuner that the server announces (its --tuner)
    tuner_mode mode;
    lines commands; ///< the whole log of the run
};

void PrintTo(const front_end_case& c, std::ostream* out) { *out << c.name; }

class front_end : public ::testing::TestWithParam<front_end_case>
{
};

// gr-osmosdr's rtl_tcp source reads the tuner type from the server's header
// and sends the receiver's set-up as that tuner takes it; the rows below say
// what each tuner changes. No control moves, so nothing follows the set-up
// until the run ends.
TEST_P(front_end, hears_the_whole_set_up_once_at_start)
{
    KVQ_REQUIRE_DISPLAY();
    const auto& c = GetParam();
    test_home home;
    rtl_tcp_run server(home, { "--log", home.dir() + "/commands.log", "--lifetime", "60", "--tuner",
                               c.tuner, "--mode", c.mode == tuner_mode::stereo ? "stereo" : "mono",
                               "--station", "freq=80500000,left=1000,right=0,level=0.5" });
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

// The source's own opening (manual gain, no AGC, no direct sampling, offset
// tuning or bias tee), then the receiver's set-up: the mode's sample rate,
// the start frequency, automatic gain (tuner gain mode 0 with the AGC on) and
// the overall gain of 20 dB as the tuner's nearest step, in tenths of a dB,
// followed by what the tuner adds. The zero correction, baseband gain,
// antenna and bandwidth send nothing over rtl_tcp for any tuner.
lines set_up(tuner_mode mode, int gain_step, const lines& tuner_extras = {})
{
    lines all = { "set_gain_mode 1",
                  "set_agc_mode 0",
                  "set_direct_sampling 0",
                  "set_offset_tuning 0",
                  "set_bias_tee 0",
                  "set_sample_rate " + std::to_string(facts(mode).samp_rate),
                  "set_freq 80500000",
                  "set_gain_mode 0",
                  "set_agc_mode 1",
                  "set_gain " + std::to_string(gain_step) };
    all.insert(all.end(), tuner_extras.begin(), tuner_extras.end());
    return all;
}

// The tuners differ only in the gain commands, and the modes only in the
// sample rate, so each tuner other than the R820T runs in one mode.
INSTANTIATE_TEST_SUITE_P(
    front_end, front_end,
    ::testing::Values(
        // R820T: 19.7 dB lies nearest to 20 in its table; the IF gain sends
        // nothing. An FC0013 sends the same (19.7 dB is its top step).
        front_end_case{ "r820t_mono", "r820t", tuner_mode::mono, set_up(tuner_mode::mono, 197) },
        front_end_case{ "r820t_stereo", "r820t", tuner_mode::stereo,
                        set_up(tuner_mode::stereo, 197) },
        // E4000: its nearest step is 19 dB, and only this tuner takes the IF
        // gain of 20, as six IF stage gains (-3 + 0 + 0 + 0 + 9 + 15 dB).
        front_end_case{ "e4000", "e4000", tuner_mode::mono,
                        set_up(tuner_mode::mono, 190,
                               { "set_if_gain 1 -30", "set_if_gain 2 0", "set_if_gain 3 0",
                                 "set_if_gain 4 0", "set_if_gain 5 90", "set_if_gain 6 150" }) },
        // FC0012: its nearest step is 19.2 dB, the top of its five.
        front_end_case{ "fc0012", "fc0012", tuner_mode::stereo, set_up(tuner_mode::stereo, 192) },
        // R828D: the client has no gain table for it, only a lone 0 dB step,
        // so the gain of 20 becomes 0 dB. An unknown tuner and an FC2580 send
        // the same.
        front_end_case{ "r828d", "r828d", tuner_mode::mono, set_up(tuner_mode::mono, 0) }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kvq
