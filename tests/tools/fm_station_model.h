#ifndef KVQ_TESTS_TOOLS_FM_STATION_MODEL_H
#define KVQ_TESTS_TOOLS_FM_STATION_MODEL_H

#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvq {

/// Peak deviation of broadcast FM at full modulation, Hz.
constexpr double fm_full_deviation = 75000.0;
/// Pre-emphasis time constant, seconds.
constexpr double fm_preemphasis_tau = 50e-6;
/// Stereo pilot frequency, Hz.
constexpr double fm_pilot_frequency = 19000.0;

/// One programme channel: a sine tone, silent when frequency or level is 0.
struct programme_tone {
    double frequency = 0.0; ///< Hz
    double level = 0.0;     ///< amplitude as a fraction of full deviation
};

/// One FM broadcast station.
struct fm_station {
    double carrier = 0.0; ///< Hz, relative to whatever centre the caller tunes to
    programme_tone left;
    programme_tone right;
    bool stereo = false;     ///< stereo multiplex when true, (L+R)/2 otherwise
    double amplitude = 1.0;  ///< RF amplitude
};

/// The frequency response 1 + j*w*tau of the transmitter's pre-emphasis at f.
std::complex<double> preemphasis_response(double frequency);

/// A pre-emphasised programme channel at time t (seconds): the de-emphasis
/// of a receiver restores the tone's own level exactly.
double programme_signal(const programme_tone& tone, double t);

/// The baseband the station modulates onto its carrier at time t, as a
/// fraction of full deviation: (L+R)/2 in mono, the pilot-tone stereo
/// multiplex 0.9*[(L+R)/2 + (L-R)/2*sin(2*wp*t)] + 0.1*sin(wp*t) in stereo.
double station_baseband(const fm_station& station, double t);

/// Parses "key=value,key=value" station text. Keys: offset or freq (carrier,
/// Hz), left and right (tone Hz, 0 = silence), level (both levels),
/// left_level, right_level, mode (mono|stereo), amp (RF amplitude).
/// Defaults: carrier 0, no tones, level 0.5, mono, amplitude 1.
fm_station parse_station(const std::string& text);

/// Whether every frequency in the stations repeats a whole number of times in
/// n samples at the given rate, so that a recording of n samples loops
/// without a jump in phase or modulation.
bool loops_seamlessly(const std::vector<fm_station>& stations, double rate,
                      std::size_t n);

/**
 * \brief Frequency-modulates a set of stations into complex baseband.
 *
 * The carrier phase of each station is integrated in double precision, one
 * sample at a time, so a quadrature discriminator recovers the baseband
 * exactly (to float resolution: sines come from an interpolated table). Time runs on across changes of rate and centre, as with a radio
 * that is retuned while the stations keep transmitting.
 */
class fm_synthesizer
{
public:
    fm_synthesizer(std::vector<fm_station> stations, double rate);

    /// Changes the sample rate from the next sample on.
    void set_rate(double rate);
    double rate() const { return d_rate; }
    /// Time of the next sample, seconds.
    double time() const { return d_t0 + static_cast<double>(d_n) / d_rate; }

    /// Fills out[0..n) with the sum of the stations whose carrier lies
    /// within max_offset of centre (Hz); the others contribute nothing.
    void generate(std::complex<float>* out, std::size_t n, double centre,
                  double max_offset, double scale = 1.0);

private:
    std::vector<fm_station> d_stations;
    std::vector<double> d_phase; // carrier phase of each station, cycles
    double d_rate;
    double d_t0 = 0.0;
    std::int64_t d_n = 0;
};

} // namespace kvq

#endif
