#include "stereo_station.h"

#include "fm_recording.h"

namespace kvq {

std::string stereo_station_device(const test_home& home, const std::string& station)
{
    return record_station_device(home.dir() + "/station.iq", { "mode=stereo,offset=0," + station },
                                 stereo_samp_rate, 1.0);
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
