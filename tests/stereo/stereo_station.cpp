#include "stereo_station.h"

#include <gtest/gtest.h>

namespace kvq {

std::string record_stereo_station(const test_home& home, const std::string& station)
{
    const std::string path = home.dir() + "/station.iq";
    program_run tool(home, KVQ_FM_STATION,
                     { "--out", path, "--rate", "1024000", "--seconds", "1", "--mode", "stereo",
                       "--station", "offset=0," + station });
    EXPECT_TRUE(tool.wait_exit(60));
    EXPECT_EQ(tool.exit_code(), 0) << tool.stderr_text();
    return path;
}

std::string recording_device(const std::string& recording)
{
    return "file=" + recording + ",rate=1024000,freq=80e6,repeat=true,throttle=true";
}

double played_level_db(double level, int volume)
{
    return amplitude_db(0.9 * level * volume * 0.01);
}

channel_levels tone_levels(const wav_audio& wav, double tone, double from_s, double to_s)
{
    const auto level = [&](int channel) {
        return tone_level_db(slice_seconds(wav.samples.at(channel), stereo_audio_rate, from_s, to_s),
                             stereo_audio_rate, tone);
    };
    return { level(0), level(1) };
}

} // namespace kvq
