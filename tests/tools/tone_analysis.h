#ifndef KVQ_TESTS_TOOLS_TONE_ANALYSIS_H
#define KVQ_TESTS_TOOLS_TONE_ANALYSIS_H

#include <complex>
#include <vector>

namespace kvq {

/// The samples from from_s to to_s seconds (clipped to what there is).
std::vector<float> slice_seconds(const std::vector<float>& samples, double rate, double from_s,
                                 double to_s);

/// 20 log10(amplitude): a full-scale sine is 0 dB; silence is -infinity.
double amplitude_db(double amplitude);

/// Amplitude and phase of the tone at freq, as A*exp(j*theta) for
/// A*cos(2*pi*freq*n/rate + theta), n counted from the first sample, by a
/// Blackman-Harris windowed DFT at exactly freq. Needs a few periods of the
/// tone and of its distance to other tones.
std::complex<double> tone_phasor(const std::vector<float>& samples, double rate, double freq);

/// Amplitude of the tone at freq (linear, full scale = 1).
double tone_amplitude(const std::vector<float>& samples, double rate, double freq);

/// Level of the tone at freq in dBFS (full-scale sine = 0 dB).
double tone_level_db(const std::vector<float>& samples, double rate, double freq);

/// The strongest component of a spectrum apart from a tone.
struct spur {
    double frequency = 0.0;   ///< Hz
    double level_db = 0.0;    ///< dBFS
    double relative_db = 0.0; ///< dB relative to the tone (= level_db without a tone)
};

/**
 * The highest spectral peak between lo and hi Hz, excluding the tone at
 * tone_freq and its window's main lobe (tone_freq <= 0: no tone excluded).
 * Uses a Blackman-Harris windowed FFT over all samples less their mean;
 * bins closer to 0 Hz than the window's main lobe are skipped too. The window's side lobes put
 * the floor of the measure at about -92 dB relative to the tone.
 */
spur worst_spur(const std::vector<float>& samples, double rate, double tone_freq,
                double lo = 20.0, double hi = 15000.0);

/// worst_spur(...).relative_db.
double worst_spur_db(const std::vector<float>& samples, double rate, double tone_freq,
                     double lo = 20.0, double hi = 15000.0);

} // namespace kvq

#endif
