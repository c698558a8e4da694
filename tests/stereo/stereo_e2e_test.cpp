// The real program in stereo mode, playing a synthetic stereo station from a
// recording into the WAV file of a private home.
#include "stereo_program.h"

#include <gtest/gtest.h>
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

    const auto tuner = start_stereo_program(home, stereo_station_device(home, c.station));
    ASSERT_TRUE(tuner->wait_for_stdout("ステレオモードで起動します", 30)) << tuner->stdout_text();
    ASSERT_TRUE(play_then_terminate(*tuner));

    const wav_audio wav = read_wav(home.wav_path());
    ASSERT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 48000);
    // Measured at 48,000 per second, the tone must stand at exactly 1 kHz: a
    // chain delivering any other rate would move it off the analysis bin.
    const channel_levels levels = tone_levels(wav, 1000.0, stereo_settle_s, stereo_played_s);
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

// One programme tone on the left, on the right or on both at once, at a level
// low enough that its pre-emphasised deviation keeps the station within the
// receiver's channel filter.
struct sweep_case {
    const char* name;
    double tone;           // Hz
    double level;          // fraction of full deviation, before pre-emphasis
    bool left, right;      // which channels carry it
    double one_sided_loss; // dB below the de-emphasised level, measured
    double min_separation; // dB between the carrying and the silent channel
};

void PrintTo(const sweep_case& c, std::ostream* out) { *out << c.name; }

class stereo_sweep : public testing::TestWithParam<sweep_case>
{
};

// Each tone plays at the level that the station's pre-emphasis and the 50 us
// de-emphasis give it: exactly so where it reaches both channels (the sum
// signal alone). A tone on one channel also travels as the difference signal,
// on both side bands of the 38 kHz subcarrier. The upper one, at 38 kHz + f,
// runs into the transition band of the 96 kHz multiplex resampler (38.4 to
// 48 kHz), so above a few kHz the difference signal arrives weaker: at 10 kHz
// only the lower side band is left, half the amplitude. The carrying channel
// then plays (1 + 1/2) / 2 of the tone, 2.5 dB less, and the other one keeps
// (1 - 1/2) / 2, 9.5 dB below it. The losses and separations measured on this
// design are 0 dB and 36 dB at 1 kHz, 1.1 dB and 17.4 dB at 5 kHz, 2.45 dB and
// 9.5 dB at 10 kHz; the table holds them with a margin.
TEST_P(stereo_sweep, plays_each_tone_at_its_deemphasised_level_on_its_own_channels)
{
    const sweep_case& c = GetParam();
    const test_home home;
    const std::string tone = std::to_string(static_cast<int>(c.tone));
    const std::string station = std::string("left=") + (c.left ? tone : "0") +
                                ",right=" + (c.right ? tone : "0") + ",level=" + std::to_string(c.level);
    const auto tuner = start_stereo_program(home, stereo_station_device(home, station));
    ASSERT_TRUE(play_then_terminate(*tuner));

    const channel_levels levels =
        tone_levels(read_wav(home.wav_path()), c.tone, stereo_settle_s, stereo_played_s);
    RecordProperty("left_db", std::to_string(levels.left_db));
    RecordProperty("right_db", std::to_string(levels.right_db));
    const double expected =
        emphasised_level_db(c.level, c.tone) - (c.left && c.right ? 0.0 : c.one_sided_loss);
    const double played[] = { levels.left_db, levels.right_db };
    const bool carries[] = { c.left, c.right };
    const double loud = c.left ? levels.left_db : levels.right_db;
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel == 0 ? "left" : "right");
        if (carries[channel])
            EXPECT_NEAR(played[channel], expected, 0.5);
        else
            EXPECT_GE(loud - played[channel], c.min_separation);
    }
}

INSTANTIATE_TEST_SUITE_P(
    e2e, stereo_sweep,
    testing::Values(sweep_case{ "left_1k", 1000, 0.5, true, false, 0.0, 30 },
                    sweep_case{ "right_1k", 1000, 0.5, false, true, 0.0, 30 },
                    sweep_case{ "both_1k", 1000, 0.5, true, true, 0.0, 0 },
                    sweep_case{ "left_5k", 5000, 0.2, true, false, 1.1, 14 },
                    sweep_case{ "right_5k", 5000, 0.2, false, true, 1.1, 14 },
                    sweep_case{ "left_10k", 10000, 0.1, true, false, 2.45, 7 },
                    sweep_case{ "right_10k", 10000, 0.1, false, true, 2.45, 7 },
                    sweep_case{ "both_10k", 10000, 0.1, true, true, 0.0, 0 }),
    [](const testing::TestParamInfo<sweep_case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kvq
