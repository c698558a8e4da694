/*
 * Makes the input of the mono tests and cuts out the output they measure. Recordings are written
 * at mono_source_rate, while played audio is counted in frames at mono_audio_rate.
 */
#include "mono_fixture.h"

#include "fm_recording.h"

#include <algorithm>
#include <cmath>

namespace kvq {

double mono_tone_db(double level) { return amplitude_db(level * 0.5); }

std::string mono_recording(const test_home& home, const std::vector<std::string>& stations)
{
    return record_station_device(home.dir() + "/stations.iq", stations, mono_source_rate, 1.0);
}

const std::vector<unopenable_device>& unopenable_devices()
{
    static const std::vector<unopenable_device> devices = {
        { "missing_recording", "file=/nonexistent.iq,rate=1536000,freq=80e6" },
        { "rtl_tcp_without_server", "rtl_tcp=127.0.0.1:1" },
    };
    return devices;
}

std::vector<float> wav_frames_between(const std::string& path, std::size_t from, std::size_t to)
{
    const wav_audio wav = read_wav(path);
    if (wav.samples.empty())
        return {};
    const auto& channel = wav.samples.front();
    // Clipping from first keeps the bounds of the clamp below in order, so a from past the end
    // gives an empty result.
    from = std::min(from, channel.size());
    to = std::clamp(to, from, channel.size());
    return { channel.begin() + static_cast<std::ptrdiff_t>(from),
             channel.begin() + static_cast<std::ptrdiff_t>(to) };
}


std::size_t mono_frames(double seconds)
{
    // Rounding keeps a product just under a whole number from losing a frame.
    return static_cast<std::size_t>(std::lround(seconds * mono_audio_rate));
}

} // namespace kvq
