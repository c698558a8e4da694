/*
 * Checks the de-emphasis filter both as bare coefficients from fm_deemph_design and as a running
 * block from fm_deemph::make. The coefficient tests compare worked values and compute the response
 * straight from the taps. The block tests feed constant, alternating and sine input and judge only
 * the second half of the output, once the start-up transient has died away.
 */
#include "dsp/fm_deemph.h"

#include "run_block.h"
#include "significant.h"
#include "tone_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace {

const double tau_50us = 5e-05;

TEST(FmDeemph, Coefficients)
{
    struct row { double fs, b0, p1; };
    const row rows[] = { { 384000, 0.02538630399, 0.9492273920 },
                         { 48000, 0.1745092952, 0.6509814095 } };
    for (const row& r : rows) {
        const kvq::deemph_coefficients c = kvq::fm_deemph_design(r.fs, tau_50us);
        SCOPED_TRACE(r.fs);
        kvq::test::expect_sig(c.b0, r.b0);
        kvq::test::expect_sig(c.p1, r.p1);
        // Two equal feed-forward taps cancel samples of alternating sign, which puts a zero at
        // half the sample rate.
        EXPECT_EQ(c.fftaps, (std::vector<double>{ c.b0, c.b0 }));
        // The pole is stored negated because response_db's recursion subtracts the feedback terms:
        // -(-p1) y[n-1] adds p1 y[n-1].
        EXPECT_EQ(c.fbtaps, (std::vector<double>{ 1.0, -c.p1 }));
    }
}

// Response of y[n] = sum b_k x[n-k] - sum_{k>=1} a_k y[n-k], in dB.
double response_db(const kvq::deemph_coefficients& c, double f, double fs)
{
    auto poly = [&](const std::vector<double>& taps) {
        std::complex<double> sum = 0;
        for (std::size_t k = 0; k < taps.size(); ++k)
            sum += taps[k] * std::polar(1.0, -2.0 * M_PI * f / fs * static_cast<double>(k));
        return sum;
    };
    // At f = 0 each polynomial is the sum of its taps, so the gain is 2 b0 / (1 - p1); at 48000
    // that is 0.3490185904 / 0.3490185905, or 0 dB.
    return 20.0 * std::log10(std::abs(poly(c.fftaps) / poly(c.fbtaps)));
}

TEST(FmDeemph, ResponseFromTaps)
{
    // This is 1 / (2 pi 50 us). The loss here is 3.0103 dB at both rates, while at 15 kHz the
    // lower rate loses more, being closer to its zero at 24 kHz.
    const double corner = 3183.098862;
    struct row { double fs, f, db; };
    const row rows[] = {
        { 384000, 0, 0 },          { 384000, 1000, -0.4086 },  { 384000, corner, -3.0103 },
        { 384000, 15000, -13.6961 }, { 48000, 0, 0 },          { 48000, 1000, -0.3986 },
        { 48000, corner, -3.0103 }, { 48000, 15000, -17.0858 },
    };
    for (const row& r : rows)
        EXPECT_NEAR(response_db(kvq::fm_deemph_design(r.fs, tau_50us), r.f, r.fs), r.db, 5e-5)
            << r.fs << " Hz rate, " << r.f << " Hz";
}

TEST(FmDeemph, FlowgraphPassesConstantAndRemovesNyquist)
{
    // Even samples take a and odd ones b: equal values make a constant, opposite ones a tone at
    // half the sample rate.
    struct row { double fs; float a, b; double settled; };
    const row rows[] = { { 384000, 1.0f, -1.0f, 0.0 }, { 384000, 0.7f, 0.7f, 0.7 },
                         { 48000, 1.0f, -1.0f, 0.0 }, { 48000, -0.3f, -0.3f, -0.3 } };
    const std::size_t n = 4000;
    for (const row& r : rows) {
        std::vector<float> input(n);
        for (std::size_t i = 0; i < n; ++i)
            input[i] = i % 2 ? r.b : r.a;

        const std::vector<float> out =
            kvq::test::run_through(kvq::fm_deemph::make(r.fs, tau_50us), input);
        ASSERT_EQ(out.size(), n);
        // The start-up error shrinks by p1 per sample; at 384000, 0.949^2000 is about 1e-45.
        for (std::size_t i = n / 2; i < n; ++i)
            ASSERT_NEAR(out[i], r.settled, 1e-5) << r.fs << " sample " << i;
    }
}

// A sine at the corner of a time constant comes out 3 dB down (1/sqrt(2)) at
// any rate: 3183.1 Hz for 50 us, and 2122.1 Hz for the 75 us that a caller
// who gives no time constant gets.
TEST(FmDeemph, CornerOfTheGivenOrDefaultTimeConstant)
{
    struct row {
        const char* name;
        double fs;
        std::function<kvq::fm_deemph::sptr(double)> make;
        double corner;
    };
    // A function pointer would lose the default argument, so lambdas make the call without a time
    // constant.
    const row rows[] = {
        { "default at 48000", 48000, [](double fs) { return kvq::fm_deemph::make(fs); }, 1 / (2 * M_PI * 75e-6) },
        { "default at 384000", 384000, [](double fs) { return kvq::fm_deemph::make(fs); }, 1 / (2 * M_PI * 75e-6) },
        { "50 us at 48000", 48000, [](double fs) { return kvq::fm_deemph::make(fs, tau_50us); }, 1 / (2 * M_PI * tau_50us) },
    };
    for (const row& r : rows) {
        // Half a second at either rate: at 48000 the settled 12000 samples hold about 530 cycles
        // of 2122.1 Hz.
        const auto n = static_cast<std::size_t>(r.fs / 2);
        std::vector<float> input(n);
        for (std::size_t i = 0; i < n; ++i)
            input[i] = static_cast<float>(std::sin(2.0 * M_PI * r.corner * i / r.fs));
        const std::vector<float> out = kvq::test::run_through(r.make(r.fs), input);
        const std::vector<float> settled(out.begin() + static_cast<std::ptrdiff_t>(n / 2), out.end());
        // A mixed-up time constant falls far outside the tolerance: 50 us at the 75 us corner
        // would give about 0.83, not 0.707.
        EXPECT_NEAR(kvq::tone_amplitude(settled, r.fs, r.corner), 1.0 / std::sqrt(2.0), 0.002)
            << r.name;
    }
}

} // namespace
