/*
 * Measures tones in sampled audio: it cuts out a stretch of samples, finds the amplitude and phase
 * of a sine at a given frequency, and searches a band for the strongest component beside it. A
 * single tone is correlated with a complex exponential at its exact frequency, while the search
 * uses an FFT and goes back to the correlation for its reference level. Both divide by the sum of
 * the same window, so their levels compare directly: a sine of amplitude 1 reads as about 0 dB.
 */
#include "tone_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kvq {

namespace {

constexpr double pi = 3.14159265358979323846;
// Half-width of the Blackman-Harris main lobe is 4 bins; a margin on top.
constexpr double excluded_bins = 6.0;

// The 4-term Blackman-Harris window (side lobes below -92 dB).
std::vector<double> blackman_harris(std::size_t n)
{
    std::vector<double> w(n);
    const double d = n > 1 ? static_cast<double>(n - 1) : 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 2.0 * pi * static_cast<double>(i) / d;
        w[i] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    }
    return w;
}

double sum(const std::vector<double>& w)
{
    double s = 0.0;
    for (double v : w)
        s += v;
    return s;
}

// In-place iterative radix-2 FFT; a.size() must be a power of two.
void fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    // Puts the input in bit-reversed order, which the butterflies below need. j is i with its bits
    // mirrored, counted up by carrying from the top bit down: for n = 8 it runs 4, 2, 6, 1, 5, 3,
    // 7. Swapping only when i < j exchanges each pair once; a second swap would undo the first.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * pi / static_cast<double>(len);
        for (std::size_t start = 0; start < n; start += len)
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
                const std::complex<double> u = a[start + k];
                const std::complex<double> v = a[start + k + len / 2] * w;
                a[start + k] = u + v;
                a[start + k + len / 2] = u - v;
            }
    }
}

void require_samples(const std::vector<float>& samples, double rate)
{
    if (samples.size() < 16)
        throw std::invalid_argument("tone analysis needs at least 16 samples");
    // Written as a negation so that a NaN rate is rejected too.
    if (!(rate > 0.0))
        throw std::out_of_range("tone analysis needs a positive sample rate");
}

} // namespace

std::vector<float> slice_seconds(const std::vector<float>& samples, double rate, double from_s,
                                 double to_s)
{
    const auto index = [&](double s) {
        return std::min(samples.size(), static_cast<std::size_t>(std::max(0.0, s * rate)));
    };
    const std::size_t first = index(from_s);
    // Times outside the recording are clamped to its ends, and a to_s before from_s gives an empty
    // slice instead of a reversed iterator range.
    const std::size_t last = std::max(first, index(to_s));
    return { samples.begin() + static_cast<std::ptrdiff_t>(first),
             samples.begin() + static_cast<std::ptrdiff_t>(last) };
}

double amplitude_db(double amplitude)
{
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

std::complex<double> tone_phasor(const std::vector<float>& samples, double rate, double freq)
{
    require_samples(samples, rate);
    const std::vector<double> w = blackman_harris(samples.size());
    const double step = 2.0 * pi * freq / rate;
    std::complex<double> acc = 0.0;
    for (std::size_t n = 0; n < samples.size(); ++n)
        acc += w[n] * static_cast<double>(samples[n]) * std::polar(1.0, -step * static_cast<double>(n));
    // A real sine has half its amplitude at +freq and half at -freq, hence the factor 2: a cosine
    // of amplitude 0.5 leaves acc / sum(w) near 0.25. The phase is relative to the first sample.
    return 2.0 * acc / sum(w);
}

double tone_amplitude(const std::vector<float>& samples, double rate, double freq)
{
    return std::abs(tone_phasor(samples, rate, freq));
}

double tone_level_db(const std::vector<float>& samples, double rate, double freq)
{
    return amplitude_db(tone_amplitude(samples, rate, freq));
}

spur worst_spur(const std::vector<float>& samples, double rate, double tone_freq, double lo,
                double hi)
{
    require_samples(samples, rate);
    const std::vector<double> w = blackman_harris(samples.size());
    std::size_t n = 1;
    // fft() takes only powers of two, so the windowed samples are padded with zeros: 1000 samples
    // fill a spectrum of 1024.
    while (n < samples.size())
        n <<= 1;
    // 0 Hz is never measured, and its leakage would mask small spurs.
    double mean = 0.0;
    for (float v : samples)
        mean += static_cast<double>(v);
    mean /= static_cast<double>(samples.size());
    std::vector<std::complex<double>> spectrum(n);
    for (std::size_t i = 0; i < samples.size(); ++i)
        spectrum[i] = w[i] * (static_cast<double>(samples[i]) - mean);
    fft(spectrum);

    const double bin_hz = rate / static_cast<double>(n);
    // The lobe's width follows from the number of real samples, not from n, because padding makes
    // the bins finer without narrowing the lobe. 1000 samples at 48000 Hz give 288 Hz on either
    // side, though a bin is only 46.875 Hz wide.
    const double lobe_hz = excluded_bins * rate / static_cast<double>(samples.size());
    const double scale = 2.0 / sum(w);
    double peak = 0.0;
    double peak_freq = 0.0;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        const double f = static_cast<double>(k) * bin_hz;
        // Bins within one lobe of 0 Hz or of the tone are left out, or the tone's own skirt would
        // count as a spur. A tone_freq of 0 or less means that there is no tone to exclude.
        if (f < lo || f > hi || f < lobe_hz || (tone_freq > 0.0 && std::abs(f - tone_freq) < lobe_hz))
            continue;
        const double a = scale * std::abs(spectrum[k]);
        if (a > peak) {
            peak = a;
            peak_freq = f;
        }
    }
    spur result;
    result.frequency = peak_freq;
    result.level_db = amplitude_db(peak);
    // Without a tone there is no reference, so the relative level is the absolute one. If no bin
    // qualified, the peak is still 0 and the level is minus infinity at 0 Hz.
    result.relative_db = tone_freq > 0.0 ? result.level_db - tone_level_db(samples, rate, tone_freq)
                                         : result.level_db;
    return result;
}

double worst_spur_db(const std::vector<float>& samples, double rate, double tone_freq, double lo,
                     double hi)
{
    return worst_spur(samples, rate, tone_freq, lo, hi).relative_db;
}

} // namespace kvq
