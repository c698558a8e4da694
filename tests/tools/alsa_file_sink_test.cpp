// The sound path of the end-to-end tests: GNU Radio's default audio sink,
// run in a test home, plays through ALSA's file plugin into a WAV file.

#include "harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>

namespace {

constexpr double rate = 48000;

TEST(tools, alsa_file_sink)
{
    kvq::test_home home;
    kvq::program_run player(home, KVQ_ALSA_TONE_PLAYER, { "1", "1000", "0.5" });
    ASSERT_TRUE(player.wait_exit(60));
    ASSERT_EQ(player.exit_code(), 0) << player.describe() << "\n" << player.stderr_text();
    EXPECT_TRUE(player.wait_for_stdout("done", 0));

    const kvq::wav_audio audio = kvq::read_wav(home.wav_path());
    ASSERT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.rate, 48000);
    EXPECT_EQ(audio.frames(), 48000u);
    const auto& x = audio.samples[0];
    EXPECT_NEAR(kvq::tone_level_db(x, rate, 1000), 20 * std::log10(0.5), 0.01);
    EXPECT_LT(kvq::worst_spur_db(x, rate, 1000), -85.0);
}

// A receiver that is killed leaves the WAV header unfinished; its sound up
// to the kill is still there to measure.
TEST(tools, alsa_file_sink_killed_player)
{
    kvq::test_home home;
    kvq::program_run player(home, KVQ_ALSA_TONE_PLAYER, { "0", "2000", "0.25" });
    ASSERT_TRUE(player.wait_for_wav_frames(24000, 60)) << player.describe() << "\n"
                                                         << player.stderr_text();
    player.send_signal(SIGKILL);
    ASSERT_TRUE(player.wait_exit(30));
    EXPECT_TRUE(player.signalled());
    EXPECT_EQ(player.term_signal(), SIGKILL);
    EXPECT_FALSE(player.exited());

    const kvq::wav_audio audio = kvq::read_wav(home.wav_path());
    ASSERT_GE(audio.frames(), 24000u);
    const auto first = kvq::slice_seconds(audio.samples[0], rate, 0.0, 0.5);
    EXPECT_NEAR(kvq::tone_level_db(first, rate, 2000), 20 * std::log10(0.25), 0.01);
    EXPECT_LT(kvq::worst_spur_db(first, rate, 2000), -85.0);
}

} // namespace
