// The real program in stereo mode, playing a synthetic stereo station from a
// recording into the WAV file of a private home.
#include "stereo_station.h"

#include <gtest/gtest.h>
#include <csignal>
#include <ostream>
#include <string>

namespace kvq {
namespace {

struct one_sided_case {
    const char* name;
    const char* station;
    int loud_channel; // 0 left, 1 right
};

void PrintTo(const one_sided_case& c, std::ostream* out) { *out << c.name; }

class stereo_program : public testing::TestWithParam<one_sided_case>
{
};

TEST_P(stereo_program, plays_a_one_sided_tone_on_its_own_channel_only)
{
    const one_sided_case& c = GetParam();
    const test_home home;

    program_run tuner(home, KVQ_QUELVIN_TUNER,
                      { "80", stereo_station_device(home, c.station), "Stereo" });
    ASSERT_TRUE(tuner.wait_for_stdout("ステレオモードで起動します", 30)) << tuner.stdout_text();
    const double until_s = stereo_settle_s + 1.0;
    ASSERT_TRUE(tuner.wait_for_wav_frames(static_cast<std::size_t>(until_s * stereo_audio_rate), 60))
        << tuner.describe() << "\n" << tuner.stderr_text();
    tuner.send_signal(SIGTERM);
    ASSERT_TRUE(tuner.wait_exit(10));
    EXPECT_EQ(tuner.exit_code(), 0) << tuner.describe() << "\n" << tuner.stderr_text();

    const wav_audio wav = read_wav(home.wav_path());
    ASSERT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 48000);
    // Measured at 48,000 per second, the tone must stand at exactly 1 kHz: a
    // chain delivering any other rate would move it off the analysis bin.
    const channel_levels levels = tone_levels(wav, 1000.0, stereo_settle_s, until_s);
    const double loud = c.loud_channel == 0 ? levels.left_db : levels.right_db;
    const double quiet = c.loud_channel == 0 ? levels.right_db : levels.left_db;
    EXPECT_NEAR(loud, played_level_db(0.5), 0.5);
    EXPECT_GE(loud - quiet, 30.0) << "left " << levels.left_db << " dBFS, right "
                                  << levels.right_db << " dBFS";
}

INSTANTIATE_TEST_SUITE_P(e2e, stereo_program,
                         testing::Values(one_sided_case{ "left_only", "left=1000,right=0,level=0.5", 0 },
                                         one_sided_case{ "right_only", "left=0,right=1000,level=0.5", 1 }),
                         [](const testing::TestParamInfo<one_sided_case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace kvq
