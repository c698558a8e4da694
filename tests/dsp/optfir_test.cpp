#include "dsp/optfir.h"

#include "significant.h"

#include <gnuradio/filter/pm_remez.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kvq::optfir;
using kvq::test::expect_sig;

namespace {

struct low_pass_case {
    const char* name;
    double gain, fs, freq1, freq2;
    int order;
    std::vector<double> edges;
    std::vector<double> weights;
};

void PrintTo(const low_pass_case& c, std::ostream* os) { *os << c.name; }

class LowPassDesign : public testing::TestWithParam<low_pass_case> {};

TEST_P(LowPassDesign, OrderBandsAndWeights)
{
    const low_pass_case& c = GetParam();
    const remez_bands d = low_pass_design(c.gain, c.fs, c.freq1, c.freq2, 0.1, 60);
    EXPECT_EQ(d.n, c.order);
    expect_sig(d.edges, c.edges);
    EXPECT_EQ(d.amplitudes, (std::vector<double>{ c.gain, c.gain, 0.0, 0.0 }));
    expect_sig(d.weights, c.weights);
}

const std::vector<double> mono_edges{ 0, 0.08333333333, 0.09635416667, 1 };

INSTANTIATE_TEST_SUITE_P(
    WorkedCalls,
    LowPassDesign,
    testing::Values(
        low_pass_case{ "mono", 1, 384000, 16000, 18500, 420, mono_edges, { 1, 5.75639915 } },
        low_pass_case{ "stereo", 1, 1024000, 92000, 95000, 930,
                       { 0, 0.1796875, 0.185546875, 1 }, { 1, 5.75639915 } },
        low_pass_case{ "gain2_odd_order", 2, 384000, 16000, 18500, 453, mono_edges,
                       { 1, 2.878199575 } },
        low_pass_case{ "gain10_weights_swap", 10, 384000, 16000, 18500, 528, mono_edges,
                       { 1.737197116, 1 } },
        low_pass_case{ "gain0_dev_undivided", 0, 384000, 16000, 18500, 420, mono_edges,
                       { 1, 5.75639915 } },
        low_pass_case{ "edges_swapped", 1, 384000, 18500, 16000, 420,
                       { 0, 0.09635416667, 0.08333333333, 1 }, { 1, 5.75639915 } }),
    [](const testing::TestParamInfo<low_pass_case>& info) { return std::string(info.param.name); });

TEST(Optfir, DeviationsFromDecibels)
{
    expect_sig(passband_ripple_to_dev(0.1), 0.00575639915, 9);
    expect_sig(stopband_atten_to_dev(60), 0.001);
}

TEST(Optfir, LengthEstimates)
{
    struct row { double f1, f2, dp, ds, length; };
    const row rows[] = {
        { 16000 / 384000.0, 18500 / 384000.0, 0.00575639915, 0.001, 418.0992811 },
        { 92000 / 1024000.0, 95000 / 1024000.0, 0.00575639915, 0.001, 928.0188432 },
        { 16000 / 384000.0, 18500 / 384000.0, 0.002878199575, 0.001, 451.3298635 },
    };
    for (const row& r : rows)
        expect_sig(lporder(r.f1, r.f2, r.dp, r.ds), r.length);
}

TEST(Optfir, OrderIsNextWholeLengthLessOne)
{
    struct row { double length; int n; };
    const row rows[] = { { 418.0992811, 418 }, { 419.0, 418 }, { 419.000001, 419 } };
    for (const row& r : rows)
        EXPECT_EQ(order_from_length(r.length), r.n) << r.length;
}

TEST(Optfir, RemezordLeavesCallerListsAndPairsNarrowestTransition)
{
    // Three bands in fractions of Nyquist; the second transition is the narrower.
    const std::vector<double> fcuts{ 0.2, 0.3, 0.6, 0.65 };
    const std::vector<double> mags{ 0, 2, 0 };
    const std::vector<double> devs{ 0.001, 0.02, 0.001 };
    const auto fcuts_before = fcuts, mags_before = mags, devs_before = devs;

    const remez_bands d = remezord(fcuts, mags, devs);

    EXPECT_EQ(fcuts, fcuts_before);
    EXPECT_EQ(mags, mags_before);
    EXPECT_EQ(devs, devs_before);
    // The narrower transition (0.3 .. 0.325 of the sample rate) between the
    // pass band (relative deviation 0.01) and the upper stop band sets the order.
    EXPECT_EQ(d.n, order_from_length(lporder(0.3, 0.325, 0.01, 0.001)));
    EXPECT_EQ(d.edges, (std::vector<double>{ 0, 0.2, 0.3, 0.6, 0.65, 1 }));
    EXPECT_EQ(d.amplitudes, (std::vector<double>{ 0, 0, 2, 2, 0, 0 }));
    expect_sig(d.weights, { 10, 1, 10 });
}

TEST(Optfir, RemezordRejectsMismatchedLists)
{
    struct row { std::vector<double> fcuts, mags, devs; const char* message; };
    const row rows[] = {
        { { 0.1, 0.2 }, { 1, 0 }, { 0.01 }, "Length of mags and devs must be equal" },
        { { 0.1 }, { 1 }, { 0.01, 0.001 }, "Length of mags and devs must be equal" },
        { { 0.1, 0.2, 0.3 }, { 1, 0 }, { 0.01, 0.001 }, "Length of f must be 2 * len (mags) - 2" },
        { { 0.1, 0.2 }, { 1, 0, 1 }, { 0.01, 0.001, 0.01 },
          "Length of f must be 2 * len (mags) - 2" },
        { {}, { 1 }, { 0.01 }, "remezord needs at least two bands" },
    };
    for (const row& r : rows) {
        try {
            remezord(r.fcuts, r.mags, r.devs);
            ADD_FAILURE() << "no error for: " << r.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
}

// |H| of an FIR filter at \p f cycles per sample.
double magnitude(const std::vector<double>& taps, double f)
{
    std::complex<double> h = 0;
    for (std::size_t k = 0; k < taps.size(); ++k)
        h += taps[k] * std::polar(1.0, -2.0 * M_PI * f * static_cast<double>(k));
    return std::abs(h);
}

// The taps are those of the Parks-McClellan routine given the worked band
// description (order, edges and weights as the design's worked table states
// them, to ten digits), whole and unchanged: order + 1 taps, symmetric. Two
// hand checks on top: the taps sum to the pass-band gain (the response at
// 0 Hz, within the ripple that the ripple test allows), and the centre tap, the mean of the response over
// the whole band, is about the gain times the pass band plus half the
// transition, (freq1 + freq2) / Fs.
TEST(Optfir, TapsAreTheWorkedDesign)
{
    struct row {
        const char* name;
        double gain, fs, freq1, freq2;
        int order;
        std::vector<double> edges, weights;
        std::size_t taps;
    };
    const row rows[] = {
        { "mono", 1, 384000, 16000, 18500, 420, { 0, 0.08333333333, 0.09635416667, 1 },
          { 1, 5.75639915 }, 421 },
        { "stereo", 1, 1024000, 92000, 95000, 930, { 0, 0.1796875, 0.185546875, 1 },
          { 1, 5.75639915 }, 931 },
        { "gain2", 2, 384000, 16000, 18500, 453, { 0, 0.08333333333, 0.09635416667, 1 },
          { 1, 2.878199575 }, 454 },
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<double> taps = low_pass(r.gain, r.fs, r.freq1, r.freq2, 0.1, 60);
        const std::vector<double> reference = gr::filter::pm_remez(
            r.order, r.edges, { r.gain, r.gain, 0, 0 }, r.weights, "bandpass");
        ASSERT_EQ(taps.size(), r.taps);
        ASSERT_EQ(reference.size(), r.taps);
        for (std::size_t k = 0; k < taps.size(); ++k) {
            ASSERT_NEAR(taps[k], reference[k], 1e-7 * r.gain) << "tap " << k;
            ASSERT_EQ(taps[k], taps[taps.size() - 1 - k]) << "tap " << k;
        }
        double sum = 0;
        for (double t : taps)
            sum += t;
        EXPECT_NEAR(sum, r.gain, 1.25 * passband_ripple_to_dev(0.1));
        EXPECT_NEAR(taps[taps.size() / 2], r.gain * (r.freq1 + r.freq2) / r.fs,
                    0.01 * r.gain * (r.freq1 + r.freq2) / r.fs);
    }
}

// The estimated order lands the design near its ripple and attenuation: the
// estimate may fall short (this design misses by 9 %), and the band edges are
// where the errors peak. The errors stand in the ratio of the weights, as an
// equiripple design's do.
TEST(Optfir, LowPassIsEquirippleNearItsTargets)
{
    struct row {
        const char* name;
        double fs, freq1, freq2;
    };
    const row rows[] = { { "mono", 384000, 16000, 18500 }, { "stereo", 1024000, 92000, 95000 } };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<double> taps = low_pass(1, r.fs, r.freq1, r.freq2, 0.1, 60);
        double pass_dev = 0, stop_dev = 0;
        const double step = (r.freq2 - r.freq1) / 100;
        for (double f = 0; f <= r.fs / 2; f += step) {
            const double a = magnitude(taps, f / r.fs);
            if (f <= r.freq1)
                pass_dev = std::max(pass_dev, std::abs(a - 1.0));
            else if (f >= r.freq2)
                stop_dev = std::max(stop_dev, a);
        }
        pass_dev = std::max(pass_dev, std::abs(magnitude(taps, r.freq1 / r.fs) - 1.0));
        stop_dev = std::max(stop_dev, magnitude(taps, r.freq2 / r.fs));
        EXPECT_LE(pass_dev, 1.25 * passband_ripple_to_dev(0.1));
        EXPECT_GE(pass_dev, 0.9 * passband_ripple_to_dev(0.1));
        EXPECT_LE(stop_dev, 1.25 * stopband_atten_to_dev(60));
        EXPECT_NEAR(pass_dev / stop_dev, 5.75639915, 0.05);
        RecordProperty(std::string(r.name) + "_pass_dev_ratio",
                       std::to_string(pass_dev / passband_ripple_to_dev(0.1)));
    }
}

} // namespace
