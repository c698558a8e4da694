#include "dsp/fm_demod_cf.h"

#include "run_block.h"
#include "significant.h"
#include "tone_analysis.h"

#include <gnuradio/analog/sig_source.h>
#include <gnuradio/blocks/head.h>
#include <gnuradio/blocks/vector_sink.h>
#include <gnuradio/top_block.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

TEST(FmDemodCf, DemodulatorGain)
{
    kvq::test::expect_sig(kvq::fm_demod_gain(384000, 75000), 0.8148733086);
    kvq::test::expect_sig(kvq::fm_demod_gain(1024000, 75000), 2.172995490);
}

struct carrier_case {
    const char* name;
    int decim;
    double gain;
    std::optional<double> tau;
    double offset; // carrier frequency from the channel centre, Hz
    bool deemph;
};

void PrintTo(const carrier_case& c, std::ostream* os) { *os << c.name; }

class FmDemodCarrier : public testing::TestWithParam<carrier_case> {};

// A steady carrier at +-deviation settles at +-gain, within the low-pass ripple.
TEST_P(FmDemodCarrier, SettlesAtDeviationRatio)
{
    const carrier_case& c = GetParam();
    const double rate = 384000;
    const std::size_t n_in = 38400;

    auto tb = gr::make_top_block("fm_demod_cf_test");
    auto src = gr::analog::sig_source_c::make(rate, gr::analog::GR_COS_WAVE, c.offset, 1.0);
    auto head = gr::blocks::head::make(sizeof(gr_complex), n_in);
    auto demod = kvq::fm_demod_cf::make(rate, c.decim, 75000, 16000, 18500, c.gain, c.tau);
    auto sink = gr::blocks::vector_sink_f::make();
    tb->connect(src, 0, head, 0);
    tb->connect(head, 0, demod, 0);
    tb->connect(demod, 0, sink, 0);
    tb->run();

    EXPECT_EQ(demod->deemph() != nullptr, c.deemph);
    const std::vector<float>& out = sink->data();
    // One output per decim inputs. Without decimation the low-pass is an FFT
    // filter, which delivers whole blocks only: at the end of a finite stream
    // it keeps back the inputs that do not fill one (fewer than its FFT size,
    // 1024 points for these 421 or 454 taps).
    const std::size_t n_out = n_in / c.decim;
    ASSERT_LE(out.size(), n_out);
    ASSERT_GT(out.size(), c.decim == 1 ? n_out - 1024 : n_out - 1);
    const double expected = c.offset > 0 ? c.gain : -c.gain;
    for (std::size_t i = out.size() / 2; i < out.size(); ++i)
        ASSERT_NEAR(20.0 * std::log10(out[i] / expected), 0.0, 0.1) << "output " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         FmDemodCarrier,
                         testing::Values(carrier_case{ "up_decim8_tau75us", 8, 1.0, 7.5e-5, 75000, true },
                                         carrier_case{ "down_decim8_tau50us", 8, 1.0, 5e-5, -75000, true },
                                         carrier_case{ "up_decim1_tau0", 1, 1.0, 0.0, 75000, false },
                                         carrier_case{ "down_decim1_tau_negative", 1, 1.0, -5e-5, -75000, false },
                                         carrier_case{ "up_decim8_no_tau", 8, 1.0, std::nullopt, 75000, false },
                                         carrier_case{ "up_decim8_gain2", 8, 2.0, 5e-5, 75000, true },
                                         carrier_case{ "down_decim1_gain2_tau0", 1, 2.0, 0.0, -75000, false }),
                         [](const testing::TestParamInfo<carrier_case>& info) {
                             return std::string(info.param.name);
                         });

// |H| at \p f Hz of a 50 or 75 us de-emphasis at \p fs samples per second: the
// first-order low-pass with corner 1/tau, taken to the sampled domain by the
// bilinear transform with the corner prewarped, 1 / sqrt(1 + (tan(pi f / fs) /
// tan(1 / (2 fs tau)))^2). At 10 kHz and 384,000 per second: 0.3073 for 50 us,
// 0.2089 for 75 us.
double deemph_magnitude(double fs, double tau, double f)
{
    const double warped = std::tan(M_PI * f / fs) / std::tan(1.0 / (2.0 * fs * tau));
    return 1.0 / std::sqrt(1.0 + warped * warped);
}

struct tone_case {
    const char* name;
    std::function<kvq::fm_demod_cf::sptr()> make;
    double amplitude; // of the output tone
};

// A 10 kHz tone at half the deviation through the mono demodulator: the output
// tone carries the caller's gain and the de-emphasis loss at 10 kHz of the
// time constant given, or of 75 us when none is given.
TEST(FmDemodCf, GainAndDeemphasisActOnTheDemodulatedTone)
{
    const double rate = 384000, tone = 10000, peak_dev = 37500;
    const std::size_t n_in = 76800;
    std::vector<gr_complex> input(n_in);
    for (std::size_t i = 0; i < n_in; ++i) {
        const double phase = peak_dev / tone * std::sin(2.0 * M_PI * tone * i / rate);
        input[i] = std::polar(1.0f, static_cast<float>(phase));
    }
    const tone_case rows[] = {
        { "tau 50 us", [&] { return kvq::fm_demod_cf::make(rate, 8, 75000, 16000, 18500, 1.0, 5e-5); },
          0.5 * deemph_magnitude(rate, 5e-5, tone) },
        { "tau 0", [&] { return kvq::fm_demod_cf::make(rate, 8, 75000, 16000, 18500, 1.0, 0.0); }, 0.5 },
        { "gain 3, tau 50 us",
          [&] { return kvq::fm_demod_cf::make(rate, 8, 75000, 16000, 18500, 3.0, 5e-5); },
          1.5 * deemph_magnitude(rate, 5e-5, tone) },
        { "gain 2, tau 0", [&] { return kvq::fm_demod_cf::make(rate, 8, 75000, 16000, 18500, 2.0, 0.0); },
          1.0 },
        { "defaults", [&] { return kvq::fm_demod_cf::make(rate, 8, 75000, 16000, 18500); },
          0.5 * deemph_magnitude(rate, 75e-6, tone) },
    };
    for (const tone_case& r : rows) {
        const std::vector<float> out = kvq::test::run_through(r.make(), input);
        const std::vector<float> settled(out.begin() + static_cast<std::ptrdiff_t>(out.size() / 2),
                                         out.end());
        EXPECT_NEAR(kvq::tone_amplitude(settled, rate / 8, tone) / r.amplitude, 1.0, 0.01) << r.name;
    }
}

} // namespace
