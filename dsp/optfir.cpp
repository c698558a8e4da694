/*
 * Designs equiripple filters in steps: decibel figures become linear deviations, these and the
 * narrowest transition give an order estimate, and remezord() packs bands and weights for
 * pm_remez(). Frequencies change units on the way: the caller's units, then fractions of the
 * sample rate for the estimate, then fractions of Nyquist for the routine.
 */
#include "dsp/optfir.h"

#include <gnuradio/filter/pm_remez.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kvq::optfir {

// Solves (1 + d) / (1 - d) = ratio for d, the swing to either side of the nominal gain: 0.1 dB
// gives a ratio of 1.01158 and d of about 0.00576.
double passband_ripple_to_dev(double ripple_db)
{
    const double ratio = std::pow(10.0, ripple_db / 20.0);
    return (ratio - 1.0) / (ratio + 1.0);
}

double stopband_atten_to_dev(double atten_db) { return std::pow(10.0, -atten_db / 20.0); }

// An empirical fit. The d / df term dominates for narrow transitions, so halving the width roughly
// doubles the length. The two frequencies must differ and both deviations must be above 0, as they
// go into a division and logarithms.
double lporder(double freq1, double freq2, double delta_p, double delta_s)
{
    const double a1 = 0.005309, a2 = 0.07114, a3 = -0.4761;
    const double a4 = -0.00266, a5 = -0.5941, a6 = -0.4278;
    const double b1 = 11.01217, b2 = 0.5124401;

    const double df = std::abs(freq2 - freq1);
    const double p = std::log10(delta_p);
    const double s = std::log10(delta_s);
    const double d = (a1 * p * p + a2 * p + a3) * s + (a4 * p * p + a5 * p + a6);
    const double f = b1 + b2 * (p - s);
    return d / df - f * df + 1.0;
}

// A length of 47.2 rounds up to 48 taps, order 47; exactly 47.0 gives order 46.
int order_from_length(double length) { return static_cast<int>(std::ceil(length)) - 1; }

namespace {

void check_lengths(const std::vector<double>& fcuts, const std::vector<double>& mags,
                   const std::vector<double>& devs)
{
    if (mags.size() != devs.size())
        throw std::invalid_argument("Length of mags and devs must be equal");
    // Signed arithmetic, so empty lists expect -2 and are refused here instead of wrapping round.
    // A single band with no edges passes this test and is caught by the next one.
    const long expected = 2 * (static_cast<long>(mags.size()) - 1);
    if (static_cast<long>(fcuts.size()) != expected)
        throw std::invalid_argument("Length of f must be 2 * len (mags) - 2");
    if (mags.size() < 2)
        throw std::invalid_argument("remezord needs at least two bands");
}

// Index of the first band of the narrowest transition; the first one wins a tie.
std::size_t narrowest_transition(const std::vector<double>& edges)
{
    std::size_t band = 0;
    // Wider than any transition between edges from 0 to half the sample rate, so the first one
    // replaces it.
    double narrowest = 2.0;
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
        const double width = std::abs(edges[i + 1] - edges[i]);
        if (width < narrowest) {
            narrowest = width;
            // Edges come in pairs: the pair at i = 2 is transition 1, between bands 1 and 2.
            band = i / 2;
        }
    }
    return band;
}

} // namespace

remez_bands remezord(const std::vector<double>& fcuts, const std::vector<double>& mags,
                     const std::vector<double>& devs, double fsamp)
{
    std::vector<double> f(fcuts);
    for (double& edge : f)
        edge /= fsamp;
    check_lengths(f, mags, devs);

    // Deviations become relative to the band's amplitude; a band of amplitude 0 keeps its absolute
    // value, which also avoids dividing by zero.
    std::vector<double> rel_devs(devs);
    for (std::size_t i = 0; i < rel_devs.size(); ++i)
        if (mags[i] != 0.0)
            rel_devs[i] /= mags[i];

    // The order is set by the narrowest transition and the two bands beside it.
    const std::size_t band = narrowest_transition(f);
    const double length =
        lporder(f[2 * band], f[2 * band + 1], rel_devs[band], rel_devs[band + 1]);

    remez_bands result;
    result.n = order_from_length(length);
    // Adds the outer edges and doubles the rest to fractions of Nyquist: 0.1 and 0.15 become 0,
    // 0.2, 0.3, 1.
    result.edges.push_back(0.0);
    for (double edge : f)
        result.edges.push_back(2.0 * edge);
    result.edges.push_back(1.0);
    for (double mag : mags) {
        result.amplitudes.push_back(mag);
        result.amplitudes.push_back(mag);
    }
    // The loosest band gets weight 1 and tighter ones more: deviations 0.00576 and 0.001 give
    // weights 1 and 5.76.
    const double largest = *std::max_element(rel_devs.begin(), rel_devs.end());
    for (double dev : rel_devs)
        result.weights.push_back(largest / dev);
    return result;
}

remez_bands low_pass_design(double gain, double Fs, double freq1, double freq2,
                            double passband_ripple_db, double stopband_atten_db, int nextra_taps)
{
    const double delta_p = passband_ripple_to_dev(passband_ripple_db);
    const double delta_s = stopband_atten_to_dev(stopband_atten_db);
    remez_bands design = remezord({ freq1, freq2 }, { gain, 0.0 }, { delta_p, delta_s }, Fs);
    design.n += nextra_taps;
    return design;
}

std::vector<double> low_pass(double gain, double Fs, double freq1, double freq2,
                             double passband_ripple_db, double stopband_atten_db, int nextra_taps)
{
    const remez_bands design = low_pass_design(
        gain, Fs, freq1, freq2, passband_ripple_db, stopband_atten_db, nextra_taps);
    return gr::filter::pm_remez(
        design.n, design.edges, design.amplitudes, design.weights, "bandpass");
}

} // namespace kvq::optfir
