/*
 * Checks the resampler's design arguments, ratio and errors against fixed values, and its output
 * in a running flowgraph. Only the last test plays samples; the others call the free functions or
 * build a block and query it. The tests share no state, so their order does not matter.
 */
#include "dsp/rational_resampler_fff.h"

#include <gnuradio/analog/sig_source.h>
#include <gnuradio/blocks/head.h>
#include <gnuradio/blocks/vector_sink.h>
#include <gnuradio/top_block.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// The inner block pads its taps with zeros to a multiple of the interpolation.
void expect_taps(const std::vector<float>& held, const std::vector<float>& given)
{
    // Stops the helper before begin() + given.size() could point past the end; only the helper
    // returns, and the calling test goes on.
    ASSERT_GE(held.size(), given.size());
    EXPECT_EQ(std::vector<float>(held.begin(), held.begin() + given.size()), given);
    EXPECT_TRUE(std::all_of(held.begin() + given.size(), held.end(), [](float t) { return t == 0; }));
}

TEST(RationalResampler, LowPassArguments)
{
    struct row { int interp, decim; double gain, cutoff, transition; };
    // The sampling frequency equals the interpolation, and the widths scale with min(interp /
    // decim, 1): 3/32 = 0.09375 gives 0.45 * 0.09375 = 0.0421875 and 0.1 * 0.09375 = 0.009375,
    // while 2/1 keeps 0.45 and 0.1.
    const row rows[] = { { 3, 32, 3, 0.0421875, 0.009374999999999998 },
                         { 1, 2, 1, 0.225, 0.04999999999999999 },
                         { 2, 1, 2, 0.45, 0.09999999999999998 } };
    for (const row& r : rows) {
        const kvq::resampler_low_pass_args a = kvq::resampler_filter_args(r.interp, r.decim, 0.4);
        EXPECT_DOUBLE_EQ(a.gain, r.gain) << r.interp << "/" << r.decim;
        EXPECT_DOUBLE_EQ(a.sampling_freq, r.gain) << r.interp << "/" << r.decim;
        EXPECT_DOUBLE_EQ(a.cutoff_freq, r.cutoff) << r.interp << "/" << r.decim;
        EXPECT_DOUBLE_EQ(a.transition_width, r.transition) << r.interp << "/" << r.decim;
        EXPECT_EQ(a.window, gr::fft::window::WIN_KAISER);
        EXPECT_EQ(a.beta, 7.0);
    }
}

TEST(RationalResampler, GcdReducesRatioBeforeDesign)
{
    EXPECT_EQ(kvq::gcd(64, 6), 2);
    EXPECT_EQ(kvq::gcd(3, 32), 1);

    const auto reduced = kvq::rational_resampler_fff::make(6, 64);
    EXPECT_EQ(reduced->interpolation(), 3u);
    EXPECT_EQ(reduced->decimation(), 32u);
    expect_taps(reduced->taps(), kvq::design_filter(3, 32, 0.4));

    // Given taps are used as they are, and the ratio is left alone.
    const std::vector<float> taps{ 0.25f, 0.5f, 0.25f };
    // 2/4 has a common factor and 0.9 lies outside the range accepted for a design, so this also
    // shows that given taps bypass both the reduction and the bandwidth check.
    const auto given = kvq::rational_resampler_fff::make(2, 4, taps, 0.9);
    EXPECT_EQ(given->interpolation(), 2u);
    EXPECT_EQ(given->decimation(), 4u);
    expect_taps(given->taps(), taps);
}

TEST(RationalResampler, RejectsBadArguments)
{
    struct row { int interp, decim; std::optional<double> bw; const char* message; };
    const char* interp_msg = "interpolation must be an integer >= 1";
    const char* decim_msg = "decimation must be an integer >= 1";
    const char* bw_msg = "Invalid fractional_bandwidth, must be in (0, 0.5)";
    // Rows with two bad values fix the order of the checks: 0/0, and 0/2 with bandwidth 0.0, must
    // both report the interpolation. Both ends of the bandwidth range, 0.0 and 0.5, are excluded.
    const row rows[] = { { 0, 0, std::nullopt, interp_msg }, { -1, 2, std::nullopt, interp_msg },
                         { 1, 0, std::nullopt, decim_msg },  { 0, 2, 0.0, interp_msg },
                         { 1, 2, 0.0, bw_msg },              { 1, 2, 0.5, bw_msg },
                         { 1, 2, -0.1, bw_msg } };
    for (const row& r : rows) {
        try {
            kvq::rational_resampler_fff::make(r.interp, r.decim, std::nullopt, r.bw);
            ADD_FAILURE() << "no error for: " << r.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
}

// A 1 kHz sine through the resampler: the output count follows the ratio,
// less the outputs that the filter's start-up history swallows, and the tone
// keeps its amplitude (pass-band gain 1 after the interpolation gain).
TEST(RationalResampler, FlowgraphRateAndPassBandGain)
{
    struct row { int interp, decim; double in_rate; std::size_t n_in, n_out; };
    const row rows[] = { { 3, 32, 1024000, 1024000, 96000 }, { 1, 2, 96000, 96000, 48000 } };
    for (const row& r : rows) {
        auto tb = gr::make_top_block("rational_resampler_test");
        auto src = gr::analog::sig_source_f::make(r.in_rate, gr::analog::GR_SIN_WAVE, 1000, 1.0);
        // The sine source has no end, so run() returns only because head stops after n_in samples.
        auto head = gr::blocks::head::make(sizeof(float), r.n_in);
        auto resampler = kvq::rational_resampler_fff::make(r.interp, r.decim);
        auto sink = gr::blocks::vector_sink_f::make();
        tb->connect(src, 0, head, 0);
        tb->connect(head, 0, resampler, 0);
        tb->connect(resampler, 0, sink, 0);
        tb->run();

        const std::vector<float>& out = sink->data();
        // The taps work at the interpolated rate, so n taps span about n / interp inputs, or n /
        // decim outputs; the 2 leaves room for rounding.
        const double startup = static_cast<double>(resampler->taps().size()) / r.decim + 2;
        EXPECT_LE(out.size(), r.n_out) << r.interp << "/" << r.decim;
        EXPECT_GE(static_cast<double>(out.size()), r.n_out - startup) << r.interp << "/" << r.decim;
        ASSERT_GT(out.size(), r.n_out / 2);
        float peak = 0;
        // Only the second half counts, to keep the start-up transient out. With at least 48
        // samples per cycle, the highest sample misses the true peak by at most 1 - cos(pi/48),
        // about 0.002, well inside the 0.01 allowed.
        for (std::size_t i = out.size() / 2; i < out.size(); ++i)
            peak = std::max(peak, std::abs(out[i]));
        EXPECT_NEAR(peak, 1.0, 0.01) << r.interp << "/" << r.decim;
    }
}

} // namespace
