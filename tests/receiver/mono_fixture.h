#ifndef KVQ_TESTS_RECEIVER_MONO_FIXTURE_H
#define KVQ_TESTS_RECEIVER_MONO_FIXTURE_H

// What the mono receiver's end-to-end tests share: the recorded stations they
// listen to, the level a station should play at, the device strings that no
// front end opens, and cutting the played audio out of the WAV file.

#include "harness.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace kvq {

constexpr double mono_source_rate = 1536000;
constexpr double mono_audio_rate = 48000;

//! The level in dBFS at which volume 50 plays a tone that modulates the
//! carrier at \p level of full deviation: amplitude level x 0.5.
double mono_tone_db(double level);

/*!
 * \brief Writes a one-second recording of \p stations (fm_station station
 * texts, carriers as offsets from 80 MHz) into \p home and returns the device
 * argument that plays it looped in real time.
 */
std::string mono_recording(const test_home& home, const std::vector<std::string>& stations);

//! A device argument that gr-osmosdr cannot open.
struct unopenable_device {
    const char* name;
    const char* dev_arg;
};

inline void PrintTo(const unopenable_device& device, std::ostream* out) { *out << device.dev_arg; }

//! A missing recording, and rtl_tcp to a port where nothing listens.
const std::vector<unopenable_device>& unopenable_devices();

//! Channel 0 of the WAV file at \p path from frame \p from up to frame \p to
//! (clipped to what the file holds).
std::vector<float> wav_frames_between(const std::string& path, std::size_t from, std::size_t to);


//! The frame count of \p seconds of audio.
std::size_t mono_frames(double seconds);

} // namespace kvq

#endif
