#ifndef KVQ_DSP_FM_DEMOD_CF_H
#define KVQ_DSP_FM_DEMOD_CF_H

#include "dsp/fm_deemph.h"

#include <gnuradio/analog/quadrature_demod_cf.h>
#include <gnuradio/filter/fft_filter_fff.h>
#include <gnuradio/filter/fir_filter_blk.h>
#include <gnuradio/hier_block2.h>

#include <memory>
#include <optional>

namespace kvq {

//! Quadrature demodulator gain that maps a frequency offset of \p deviation Hz
//! at \p channel_rate samples per second to 1.0.
double fm_demod_gain(double channel_rate, double deviation);

/*!
 * \brief FM demodulator: complex baseband of one channel in, its instantaneous
 * frequency out, scaled so that \p deviation gives 1.0, optionally de-emphasised,
 * then low-passed (equiripple, 0.1 dB ripple, 60 dB attenuation) and decimated.
 *
 * De-emphasis is built only when \p tau has a value above 0; it runs at the
 * channel rate, before the low-pass.
 *
 * The low-pass is a direct-form FIR filter when it decimates: it then
 * computes only the outputs it keeps, and an FFT filter measured no cheaper.
 * Without decimation it would compute every tap for every input sample at
 * the channel rate, so it is then an FFT filter: the same taps and the same
 * convolution, computed by fast convolution. The blocks at the channel rate
 * get output buffers sized for that rate (rate_buffer_items()).
 */
class fm_demod_cf : public gr::hier_block2
{
public:
    using sptr = std::shared_ptr<fm_demod_cf>;

    static sptr make(double channel_rate, int audio_decim, double deviation, double audio_pass,
                     double audio_stop, double gain = 1.0, std::optional<double> tau = 7.5e-5);

    //! Use make(); public only for GNU Radio's block factory.
    fm_demod_cf(double channel_rate, int audio_decim, double deviation, double audio_pass,
                double audio_stop, double gain, std::optional<double> tau);

    //! The de-emphasis block, or nullptr when none was built.
    fm_deemph::sptr deemph() const { return fm_deemph_0; }

private:
    gr::analog::quadrature_demod_cf::sptr quadrature_demod_cf_0;
    gr::filter::fir_filter_fff::sptr fir_filter_fff_0;
    gr::filter::fft_filter_fff::sptr fft_filter_fff_0;
    fm_deemph::sptr fm_deemph_0;
};

} // namespace kvq

#endif
