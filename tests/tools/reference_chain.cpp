/*
 * Builds the mono and stereo FM receive chains and connects them into the caller's flowgraph. Mono
 * filters and decimates to 384,000/s, demodulates, de-emphasises and decimates to 48,000/s. Stereo
 * demodulates at 1,024,000/s, brings the multiplex to 96,000/s, regenerates the 38 kHz carrier
 * from the 19 kHz pilot, mixes the difference signal down with it, and adds and subtracts to get
 * left and right. The ends of both chains are volume stages whose outputs stay open for the
 * caller.
 */
#include "reference_chain.h"

#include "dsp/fm_deemph.h"
#include "dsp/optfir.h"

#include <gnuradio/analog/pll_refout_cc.h>
#include <gnuradio/analog/quadrature_demod_cf.h>
#include <gnuradio/blocks/add_blk.h>
#include <gnuradio/blocks/complex_to_real.h>
#include <gnuradio/blocks/delay.h>
#include <gnuradio/blocks/float_to_complex.h>
#include <gnuradio/blocks/multiply.h>
#include <gnuradio/blocks/multiply_const.h>
#include <gnuradio/blocks/sub.h>
#include <gnuradio/filter/fir_filter_blk.h>
#include <gnuradio/filter/firdes.h>
#include <gnuradio/filter/iir_filter_ffd.h>
#include <gnuradio/filter/rational_resampler.h>

#include <cmath>

namespace kvq {
namespace {

using gr::fft::window;
using gr::filter::firdes;

constexpr double deviation = 75000.0;
constexpr double tau = 50e-6;
constexpr double volume_k = 50 * 0.01;

// Equiripple taps come from the receiver's design function, which its own
// tests check against the worked designs; everything else is designed here.
std::vector<float> equiripple(double rate, double pass, double stop)
{
    const std::vector<double> taps = optfir::low_pass(1.0, rate, pass, stop, 0.1, 60);
    return { taps.begin(), taps.end() };
}

gr::basic_block_sptr discriminator(double rate)
{
    // The block gives gain times the phase step per sample, so this gain maps full deviation to
    // 1.0. At 384,000/s, 75 kHz turns 1.227 rad per sample and the gain is 0.815.
    return gr::analog::quadrature_demod_cf::make(rate / (2.0 * M_PI * deviation));
}

gr::basic_block_sptr deemphasis(double rate)
{
    const deemph_coefficients c = fm_deemph_design(rate, tau);
    // false selects the usual sign convention, in which the feedback terms are subtracted; the
    // other one would turn the feedback round.
    return gr::filter::iir_filter_ffd::make(c.fftaps, c.fbtaps, false);
}

// Kaiser (beta 7) low-passes of the rational resampler, for 0.4 of the slower
// rate passed: gain and rate are the interpolation, the transition band
// ends at half the slower rate.
std::vector<float> resampler_taps_3_32()
{
    // In units of the input rate: the width is 0.009375 and the cutoff 0.0421875. At 1,024,000/s
    // that passes up to 38,400 Hz and stops from 48,000 Hz, half the output rate. Gain 3 makes up
    // for the zeros that interpolation inserts.
    const double width = 3.0 / 32.0 * 0.1;
    return firdes::low_pass(3, 3, 3.0 / 32.0 * 0.5 - width / 2, width, window::WIN_KAISER, 7.0);
}

std::vector<float> resampler_taps_1_2()
{
    // At 96,000/s this passes up to 19,200 Hz and stops from 24,000 Hz, half the output rate.
    const double width = 0.5 * 0.1;
    return firdes::low_pass(1, 1, 0.25 - width / 2, width, window::WIN_KAISER, 7.0);
}

std::vector<gr::basic_block_sptr> connect_mono(const gr::top_block_sptr& tb,
                                               const gr::basic_block_sptr& source)
{
    const double channel_rate = 1536000.0 / 4;
    // The transition runs from 48 to 144 kHz, so the stopband starts below 192 kHz, half the
    // decimated rate. Only a Kaiser window uses the 6.76.
    auto channel = gr::filter::fir_filter_ccf::make(
        4, firdes::low_pass(1, 1536000.0, 96000, 96000, window::WIN_BLACKMAN, 6.76));
    auto demod = discriminator(channel_rate);
    auto deemph = deemphasis(channel_rate);
    auto audio = gr::filter::fir_filter_fff::make(8, equiripple(channel_rate, 16000, 18500));
    auto volume = gr::blocks::multiply_const_ff::make(volume_k);
    tb->connect(source, 0, channel, 0);
    tb->connect(channel, 0, demod, 0);
    tb->connect(demod, 0, deemph, 0);
    tb->connect(deemph, 0, audio, 0);
    tb->connect(audio, 0, volume, 0);
    return { volume };
}

// One output channel of the stereo chain: 96,000/s -> 48,000/s, de-emphasis,
// volume.
gr::basic_block_sptr connect_stereo_output(const gr::top_block_sptr& tb,
                                           const gr::basic_block_sptr& matrix)
{
    auto halve = gr::filter::rational_resampler_fff::make(1, 2, resampler_taps_1_2());
    // Designed for 48,000/s because it runs after the halving; the mono chain de-emphasises before
    // its last decimation.
    auto deemph = deemphasis(48000.0);
    auto volume = gr::blocks::multiply_const_ff::make(volume_k);
    tb->connect(matrix, 0, halve, 0);
    tb->connect(halve, 0, deemph, 0);
    tb->connect(deemph, 0, volume, 0);
    return volume;
}

std::vector<gr::basic_block_sptr> connect_stereo(const gr::top_block_sptr& tb,
                                                 const gr::basic_block_sptr& source)
{
    const double rate = 1024000.0;
    const double mpx_rate = 96000.0;
    // Sum and difference use the same filter, so both are delayed alike and line up when left and
    // right are formed.
    const auto audio_low_pass = [&] {
        return gr::filter::fir_filter_fff::make(
            1, firdes::low_pass(1, mpx_rate, 15000.0, 2000.0, window::WIN_HAMMING, 6.76));
    };
    const auto band_pass = [&](double gain, double low, double high) {
        return gr::filter::fir_filter_ccf::make(
            1, firdes::band_pass(gain, mpx_rate, low, high, 1000.0, window::WIN_HAMMING, 6.76));
    };

    auto channel = gr::filter::fir_filter_ccf::make(
        1, firdes::low_pass(1, rate, 80000.0, 10000.0, window::WIN_HAMMING, 6.76));
    auto demod = discriminator(rate);
    auto mpx_filter = gr::filter::fir_filter_fff::make(1, equiripple(rate, 92000, 95000));
    auto resample = gr::filter::rational_resampler_fff::make(3, 32, resampler_taps_3_32());
    auto sum = audio_low_pass();
    // Sets the phase of the regenerated carrier: one sample at 96,000/s is 142.5 degrees at 38
    // kHz, so a change here, or in the length of a pilot or carrier filter, upsets the separation.
    auto delay = gr::blocks::delay::make(sizeof(float), 22);
    auto to_complex = gr::blocks::float_to_complex::make(1);
    auto pilot = band_pass(1, 17000.0, 21000.0);
    // The limits are in radians per sample and equal 19,050 and 18,950 Hz, so the loop stays
    // within 50 Hz of the pilot.
    auto pll = gr::analog::pll_refout_cc::make(0.0002, 119694.579 / mpx_rate,
                                               119066.261 / mpx_rate);
    // Multiplying the complex tone by itself doubles its frequency, 19 to 38 kHz.
    auto square = gr::blocks::multiply_cc::make(1);
    // Gain 2 restores the level, as mixing a suppressed-carrier signal with a unit carrier halves
    // it.
    auto carrier = band_pass(2, 35000.0, 41000.0);
    auto to_real = gr::blocks::complex_to_real::make(1);
    auto mix = gr::blocks::multiply_ff::make(1);
    auto difference = audio_low_pass();
    auto left = gr::blocks::add_ff::make(1);
    auto right = gr::blocks::sub_ff::make(1);

    tb->connect(source, 0, channel, 0);
    tb->connect(channel, 0, demod, 0);
    tb->connect(demod, 0, mpx_filter, 0);
    tb->connect(mpx_filter, 0, resample, 0);
    tb->connect(resample, 0, sum, 0);
    tb->connect(resample, 0, delay, 0);
    tb->connect(resample, 0, mix, 0);
    tb->connect(delay, 0, to_complex, 0);
    tb->connect(to_complex, 0, pilot, 0);
    tb->connect(pilot, 0, pll, 0);
    tb->connect(pll, 0, square, 0);
    tb->connect(pll, 0, square, 1);
    tb->connect(square, 0, carrier, 0);
    tb->connect(carrier, 0, to_real, 0);
    tb->connect(to_real, 0, mix, 1);
    tb->connect(mix, 0, difference, 0);
    tb->connect(sum, 0, left, 0);
    tb->connect(difference, 0, left, 1);
    tb->connect(sum, 0, right, 0);
    // Input 1 is subtracted, so right is sum minus difference; swapping the inputs would invert
    // the channel.
    tb->connect(difference, 0, right, 1);
    return { connect_stereo_output(tb, left), connect_stereo_output(tb, right) };
}

} // namespace

double reference_source_rate(reference_mode mode)
{
    return mode == reference_mode::stereo ? 1024000.0 : 1536000.0;
}

std::vector<gr::basic_block_sptr>
connect_reference_chain(const gr::top_block_sptr& tb, const gr::basic_block_sptr& source,
                        reference_mode mode)
{
    return mode == reference_mode::stereo ? connect_stereo(tb, source) : connect_mono(tb, source);
}

} // namespace kvq
