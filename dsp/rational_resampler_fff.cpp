/*
 * Resamples a float stream by a ratio of whole numbers. make() checks the factors and, when no
 * taps are given, reduces them and designs a Kaiser-window low-pass; the constructor only wraps
 * GNU Radio's resampler with what it receives.
 */
#include "dsp/rational_resampler_fff.h"

#include <gnuradio/filter/firdes.h>
#include <gnuradio/io_signature.h>

#include <stdexcept>

namespace kvq {

// Euclid's algorithm; when a is smaller than b the first pass just swaps them. For 48 and 200 the
// pairs run (200, 48), (48, 8), (8, 0), giving 8.
int gcd(int a, int b)
{
    while (b != 0) {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

resampler_low_pass_args resampler_filter_args(int interpolation, int decimation, double fractional_bw)
{
    // Both bounds are excluded: at 0.5 the transition band would have no width.
    if (fractional_bw >= 0.5 || fractional_bw <= 0.0)
        throw std::invalid_argument("Invalid fractional_bandwidth, must be in (0, 0.5)");

    const double beta = 7.0;
    const double halfband = 0.5;
    // The cast keeps the fraction; whole-number division would turn 6 / 25 into 0.
    const double rate = static_cast<double>(interpolation) / decimation;
    double trans_width = 0.0;
    double mid_transition_band = 0.0;
    // The transition band ends at the half rate of the slower side.
    if (rate >= 1.0) {
        // Frequencies are in units of the input rate. With a fractional_bw of 0.4 the width is 0.1
        // and the middle 0.45, so the transition runs from 0.4 to 0.5.
        trans_width = halfband - fractional_bw;
        mid_transition_band = halfband - trans_width / 2.0;
    } else {
        // For 6 / 25 and 0.4 the width is 0.024 and the middle 0.108, so the transition ends at
        // 0.12, half the output rate.
        trans_width = rate * (halfband - fractional_bw);
        mid_transition_band = rate * halfband - trans_width / 2.0;
    }
    // The filter runs at interpolation times the input rate. The gain has the same value because
    // interpolating puts zeros between samples, which lowers the level by that factor.
    return { static_cast<double>(interpolation),
             static_cast<double>(interpolation),
             mid_transition_band,
             trans_width,
             gr::fft::window::WIN_KAISER,
             beta };
}

std::vector<float> design_filter(int interpolation, int decimation, double fractional_bw)
{
    const resampler_low_pass_args a =
        resampler_filter_args(interpolation, decimation, fractional_bw);
    return gr::filter::firdes::low_pass(
        a.gain, a.sampling_freq, a.cutoff_freq, a.transition_width, a.window, a.beta);
}

rational_resampler_fff::sptr rational_resampler_fff::make(int interpolation,
                                                          int decimation,
                                                          std::optional<std::vector<float>> taps,
                                                          std::optional<double> fractional_bw)
{
    if (interpolation < 1)
        throw std::invalid_argument("interpolation must be an integer >= 1");
    if (decimation < 1)
        throw std::invalid_argument("decimation must be an integer >= 1");

    // Taps from the caller go with the factors as given, so nothing is reduced and fractional_bw
    // is ignored. Otherwise reduction must precede the design, which depends on the interpolation:
    // 48 / 200 is designed as 6 / 25.
    if (!taps) {
        const int d = gcd(interpolation, decimation);
        interpolation /= d;
        decimation /= d;
        taps = design_filter(interpolation, decimation, fractional_bw.value_or(0.4));
    }
    return gnuradio::make_block_sptr<rational_resampler_fff>(
        static_cast<unsigned>(interpolation), static_cast<unsigned>(decimation), *taps);
}

rational_resampler_fff::rational_resampler_fff(unsigned interpolation,
                                               unsigned decimation,
                                               const std::vector<float>& taps)
    : gr::hier_block2("rational_resampler",
                      gr::io_signature::make(1, 1, sizeof(float)),
                      gr::io_signature::make(1, 1, sizeof(float)))
{
    rational_resampler_fff_0 = gr::filter::rational_resampler_fff::make(interpolation, decimation, taps);
    connect(self(), 0, rational_resampler_fff_0, 0);
    connect(rational_resampler_fff_0, 0, self(), 0);
}

} // namespace kvq
