// The real program in mono mode: what it plays from a recorded station, how a
// signal ends it, and how it refuses a radio that cannot be opened.

#include "mono_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace kvq {
namespace {

TEST(program, plays_the_station_tone_on_one_channel_until_sigterm)
{
    const test_home home;
    // A neighbour 400 kHz away with its own tone must not reach the audio.
    const std::string device = mono_recording(
        home, { "offset=0,left=1000,right=1000,level=0.5", "offset=400000,left=3000,right=3000" });
    program_run run(home, QUELVIN_TUNER, { "80", device, "mono" });
    ASSERT_TRUE(run.wait_for_wav_frames(mono_frames(2.5), 60))
        << run.describe() << "\n" << run.stderr_text();
    run.send_signal(SIGTERM);
    ASSERT_TRUE(run.wait_exit(30));
    EXPECT_TRUE(run.exited()) << run.describe();
    EXPECT_EQ(run.exit_code(), 0) << run.stderr_text();

    const wav_audio wav = read_wav(home.wav_path());
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.rate, 48000);
    ASSERT_FALSE(wav.samples.empty());
    const auto audio = slice_seconds(wav.samples.front(), mono_audio_rate, 0.5, 2.5);
    ASSERT_EQ(audio.size(), mono_frames(2.0));
    const double level = tone_level_db(audio, mono_audio_rate, 1000);
    EXPECT_NEAR(level, mono_tone_db(0.5), 0.5);
    const spur worst = worst_spur(audio, mono_audio_rate, 1000);
    EXPECT_LT(worst.relative_db, -40.0) << "at " << worst.frequency << " Hz";
    RecordProperty("tone_dbfs", std::to_string(level));
    RecordProperty("worst_spur_db", std::to_string(worst.relative_db));
    RecordProperty("worst_spur_hz", std::to_string(worst.frequency));
}

class unopenable : public testing::TestWithParam<unopenable_device>
{
};

TEST_P(unopenable, device_ends_the_program_with_one_error_line_and_stores_nothing)
{
    const test_home home;
    program_run run(home, QUELVIN_TUNER, { "80", GetParam().dev_arg, "mono" });
    ASSERT_TRUE(run.wait_exit(60));
    EXPECT_TRUE(run.exited()) << run.describe();
    EXPECT_FALSE(run.core_dumped());
    EXPECT_NE(run.exit_code(), 0);

    // gr-osmosdr adds lines of its own; the program's report is one line.
    const std::string prefix = "quelvin_tuner: error: ";
    std::vector<std::string> reports;
    for (const auto& line : lines_of(run.stderr_text()))
        if (line.find("quelvin_tuner") != std::string::npos)
            reports.push_back(line);
    ASSERT_EQ(reports.size(), 1u) << run.stderr_text();
    EXPECT_EQ(reports.front().rfind(prefix, 0), 0u) << reports.front();
    EXPECT_GT(reports.front().size(), prefix.size());

    // The radio source is made before the audio sink, so the sound output
    // was never opened; the window never closed, so no geometry was stored.
    EXPECT_FALSE(std::filesystem::exists(home.wav_path()));
    EXPECT_TRUE(!std::filesystem::exists(home.config_dir()) ||
                std::filesystem::is_empty(home.config_dir()));
}

INSTANTIATE_TEST_SUITE_P(program, unopenable, testing::ValuesIn(unopenable_devices()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kvq
