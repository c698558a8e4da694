/*
 * Builds the chain quadrature demodulator, optional de-emphasis, low-pass. The constructor makes
 * the blocks first and connects them last, because which filter is used and whether de-emphasis
 * exists depend on the arguments. The caller's gain is applied in the low-pass taps, apart from
 * the demodulator's own scaling.
 */
#include "dsp/fm_demod_cf.h"

#include "dsp/optfir.h"
#include "dsp/stream_buffers.h"

#include <gnuradio/gr_complex.h>
#include <gnuradio/io_signature.h>

#include <cmath>
#include <vector>

namespace kvq {

double fm_demod_gain(double channel_rate, double deviation)
{
    // The demodulator yields the phase step per sample in radians times this gain. At 200000
    // samples per second, an offset of 75000 Hz turns 2.356 rad per sample; times 0.4244 that is
    // 1.0.
    return channel_rate / (2.0 * M_PI * deviation);
}

fm_demod_cf::sptr fm_demod_cf::make(double channel_rate, int audio_decim, double deviation,
                                    double audio_pass, double audio_stop, double gain,
                                    std::optional<double> tau)
{
    return gnuradio::make_block_sptr<fm_demod_cf>(
        channel_rate, audio_decim, deviation, audio_pass, audio_stop, gain, tau);
}

fm_demod_cf::fm_demod_cf(double channel_rate, int audio_decim, double deviation,
                         double audio_pass, double audio_stop, double gain,
                         std::optional<double> tau)
    : gr::hier_block2("fm_demod_cf",
                      gr::io_signature::make(1, 1, sizeof(gr_complex)),
                      gr::io_signature::make(1, 1, sizeof(float)))
{
    const int buffer_items = rate_buffer_items(channel_rate);
    quadrature_demod_cf_0 =
        gr::analog::quadrature_demod_cf::make(fm_demod_gain(channel_rate, deviation));
    quadrature_demod_cf_0->set_min_output_buffer(0, buffer_items);

    const std::vector<double> design =
        optfir::low_pass(gain, channel_rate, audio_pass, audio_stop, 0.1, 60);
    const std::vector<float> taps(design.begin(), design.end());
    // Base pointer to whichever filter is built, so one set of connections serves both; the other
    // filter member stays null.
    gr::basic_block_sptr low_pass;
    if (audio_decim == 1) {
        fft_filter_fff_0 = gr::filter::fft_filter_fff::make(1, taps);
        fft_filter_fff_0->set_min_output_buffer(0, buffer_items);
        low_pass = fft_filter_fff_0;
    } else {
        fir_filter_fff_0 = gr::filter::fir_filter_fff::make(audio_decim, taps);
        low_pass = fir_filter_fff_0;
    }

    // Holds the last block ahead of the low-pass: the demodulator itself unless de-emphasis is
    // inserted below.
    gr::basic_block_sptr before_filter = quadrature_demod_cf_0;
    // No value, zero and negative values all leave fm_deemph_0 null, which the connections below
    // and deemph() rely on.
    if (tau && *tau > 0.0) {
        fm_deemph_0 = fm_deemph::make(channel_rate, *tau);
        before_filter = fm_deemph_0;
    }

    connect(self(), 0, quadrature_demod_cf_0, 0);
    if (fm_deemph_0)
        connect(quadrature_demod_cf_0, 0, fm_deemph_0, 0);
    connect(before_filter, 0, low_pass, 0);
    connect(low_pass, 0, self(), 0);
}

} // namespace kvq
