/*
 * Turns a time constant into first-order filter taps and wraps the resulting IIR filter as a block
 * with one input and one output.
 */
#include "dsp/fm_deemph.h"

#include "dsp/stream_buffers.h"

#include <gnuradio/io_signature.h>

#include <cmath>

namespace kvq {

deemph_coefficients fm_deemph_design(double fs, double tau)
{
    const double w_c = 1.0 / tau;
    // Prewarping bends the corner so that the bilinear transform puts it back at 1/tau.
    const double w_ca = 2.0 * fs * std::tan(w_c / (2.0 * fs));
    const double k = -w_ca / (2.0 * fs);
    const double z1 = -1.0;
    // At fs 48000 and tau 75e-6, k is about -0.1398, p1 0.7547 and b0 0.1227. The gain at zero
    // frequency, 2 * b0 / (1 - p1), is 1.
    const double p1 = (1.0 + k) / (1.0 - k);
    const double b0 = -k / (1.0 - k);
    return { b0, p1, { b0 * 1.0, b0 * -z1 }, { 1.0, -p1 } };
}

fm_deemph::sptr fm_deemph::make(double fs, double tau)
{
    return gnuradio::make_block_sptr<fm_deemph>(fs, tau);
}

fm_deemph::fm_deemph(double fs, double tau)
    : gr::hier_block2("fm_deemph",
                      gr::io_signature::make(1, 1, sizeof(float)),
                      gr::io_signature::make(1, 1, sizeof(float)))
{
    const deemph_coefficients c = fm_deemph_design(fs, tau);
    // oldstyle false: the feedback taps are subtracted, matching fbtaps' sign.
    iir_filter_ffd_0 = gr::filter::iir_filter_ffd::make(c.fftaps, c.fbtaps, false);
    iir_filter_ffd_0->set_min_output_buffer(0, rate_buffer_items(fs));
    connect(self(), 0, iir_filter_ffd_0, 0);
    connect(iir_filter_ffd_0, 0, self(), 0);
}

} // namespace kvq
