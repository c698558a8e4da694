/*
 * Measures playback by the frames in the WAV file, running the event loop between one look and the
 * next.
 */
#include "stereo_playback.h"

#include "in_process.h"
#include "stereo_station.h"

namespace kvq {

double wav_seconds()
{
    return static_cast<double>(wav_frames_in_file(process_home().wav_path())) / stereo_audio_rate;
}

bool play_until(double seconds)
{
    for (int i = 0; i < 600 && wav_seconds() < seconds; ++i)
        pump_events(0.05);
    return wav_seconds() >= seconds;
}

} // namespace kvq
