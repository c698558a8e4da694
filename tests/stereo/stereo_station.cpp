/*
 * Predicts the level at which the receiver should play a tone and measures the level it did play,
 * so that a test can compare the two in decibels. The station is a one-second recording; both
 * output channels are measured over the same stretch of time.
 */
#include "stereo_station.h"

#include "fm_recording.h"

#include <cmath>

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

double emphasised_level_db(double level, double frequency, int volume)
{
    const double pi = 3.14159265358979323846;
    const double tau = 50e-6;
    const double pre = std::hypot(1.0, 2.0 * pi * frequency * tau);
    const double warped = std::tan(pi * frequency / stereo_audio_rate) /
                          std::tan(1.0 / (2.0 * stereo_audio_rate * tau));
    const double de = 1.0 / std::sqrt(1.0 + warped * warped);
    // Decibels add where amplitudes multiply. At 1 kHz the two emphases nearly cancel (+0.41 -
    // 0.40 dB); at 10 kHz the bilinear de-emphasis cuts more than the station boosted, leaving
    // about -1.15 dB.
    return played_level_db(level, volume) + amplitude_db(pre * de);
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
