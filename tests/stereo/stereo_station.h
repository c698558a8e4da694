#ifndef KVQ_TESTS_STEREO_STEREO_STATION_H
#define KVQ_TESTS_STEREO_STEREO_STATION_H

// What the stereo end-to-end tests share: a synthetic stereo station to play,
// and the levels that the receiver should give its tones.

#include "harness.h"

#include <string>

namespace kvq {

//! The sample rate of the stereo receiver's radio source.
constexpr double stereo_samp_rate = 1024000.0;
//! The audio rate of both output channels.
constexpr double stereo_audio_rate = 48000.0;
//! The PLL has locked to the pilot and the filters have settled by then.
constexpr double stereo_settle_s = 1.5;

/*!
 * \brief Writes a one-second recording of one stereo station at the centre,
 * described by \p station ("left=HZ,right=HZ,level=X"), to dir()/station.iq
 * of \p home, and returns the device argument that plays it in a loop in real
 * time. The tones and the pilot complete whole cycles in a second, so the
 * loop is seamless.
 */
std::string stereo_station_device(const test_home& home, const std::string& station);

/*!
 * \brief Level in dBFS at which the receiver plays a programme component of
 * amplitude \p level (fraction of full deviation) at volume \p volume.
 *
 * The station gives the programme 90 % of the deviation and the pilot 10 %;
 * a full-deviation signal leaves the discriminator at 1.0, the difference path
 * restores the subcarrier's half to full amplitude, the de-emphasis undoes the
 * station's pre-emphasis and the volume stage scales by volume / 100.
 */
double played_level_db(double level, int volume = 50);

/*!
 * \brief Level in dBFS at which the receiver plays a tone at \p frequency Hz of
 * amplitude \p level (fraction of full deviation) at volume \p volume: the
 * level of played_level_db() times the station's pre-emphasis |1 + j w tau|
 * and the receiver's 50 us de-emphasis at 48,000 samples per second.
 *
 * The de-emphasis is the bilinear transform of the first-order low-pass with
 * its corner prewarped to 1/tau, whose magnitude is
 * 1 / sqrt(1 + (tan(pi f / fs) / tan(1 / (2 fs tau)))^2): -0.3986 dB at 1 kHz,
 * -3.0103 dB at 3183.1 Hz, -11.5 dB at 10 kHz.
 */
double emphasised_level_db(double level, double frequency, int volume = 50);

//! Level in dBFS of the tone at \p tone in each channel from \p from_s to \p to_s.
struct channel_levels {
    double left_db;
    double right_db;
};
channel_levels tone_levels(const wav_audio& wav, double tone, double from_s, double to_s);

} // namespace kvq

#endif
