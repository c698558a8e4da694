#ifndef KVQ_STEREO_QUELVIN_STEREO_TUNER_H
#define KVQ_STEREO_QUELVIN_STEREO_TUNER_H

#include "dsp/fm_deemph.h"
#include "dsp/fm_demod_cf.h"
#include "dsp/rational_resampler_fff.h"
#include "receiver/receiver_window.h"

#include <gnuradio/analog/pll_refout_cc.h>
#include <gnuradio/audio/sink.h>
#include <gnuradio/blocks/add_blk.h>
#include <gnuradio/blocks/complex_to_real.h>
#include <gnuradio/blocks/delay.h>
#include <gnuradio/blocks/float_to_complex.h>
#include <gnuradio/blocks/multiply.h>
#include <gnuradio/blocks/multiply_const.h>
#include <gnuradio/blocks/sub.h>
#include <gnuradio/filter/fft_filter_ccf.h>
#include <gnuradio/filter/fft_filter_fff.h>
#include <gnuradio/filter/fir_filter_blk.h>
#include <gnuradio/qtgui/sink_c.h>
#include <gnuradio/qtgui/time_sink_f.h>
#include <osmosdr/source.h>

#include <functional>
#include <map>

namespace kvq {

//! Samples by which the pilot path runs behind the multiplex; see the source.
extern const int pilot_delay;

/*!
 * \brief The stereo receiver: decodes the FM stereo multiplex of one station
 * into left and right and plays them on two channels at 48,000 samples per
 * second, with a Stereo check box, an L/R oscilloscope and a spectrum display.
 *
 * The chain, in the order the samples take:
 * radio source (1,024,000/s) -> channel low-pass -> discriminator (multiplex)
 * -> 3/32 resampler (96,000/s), which feeds
 *   - the sum path: 15 kHz low-pass,
 *   - the pilot path: delay -> complex -> 17-21 kHz band-pass -> PLL locked to
 *     the 19 kHz pilot -> squared -> 35-41 kHz band-pass -> real part: the
 *     regenerated 38 kHz carrier,
 *   - the difference path: multiplex x carrier -> 15 kHz low-pass (gain
 *     Stereo_gain);
 * left = sum + difference, right = sum - difference, each -> 1/2 resampler
 * (48,000/s) -> 50 us de-emphasis -> volume -> audio sink and oscilloscope.
 */
class quelvin_stereo_tuner : public receiver_window
{
public:
    //! Builds window, controls, blocks and connections from FREQ and DEV_ARG;
    //! starts nothing. \throws std::invalid_argument for a bad start frequency.
    quelvin_stereo_tuner();

    double get_resamp_rate() const { return resamp_rate; }
    void set_resamp_rate(double resamp_rate);
    int get_volume() const { return volume; }
    void set_volume(int volume);
    double get_tune_freq() const { return tune_freq; }
    void set_tune_freq(double tune_freq);
    double get_samp_rate() const { return samp_rate; }
    void set_samp_rate(double samp_rate);
    double get_rf_gain() const { return rf_gain; }
    void set_rf_gain(double rf_gain);
    double get_pll_min_freq() const { return pll_min_freq; }
    void set_pll_min_freq(double pll_min_freq);
    double get_pll_max_freq() const { return pll_max_freq; }
    void set_pll_max_freq(double pll_max_freq);
    double get_audio_stop() const { return audio_stop; }
    void set_audio_stop(double audio_stop);
    double get_audio_pass() const { return audio_pass; }
    void set_audio_pass(double audio_pass);
    int get_Stereo_gain() const { return Stereo_gain; }
    //! \throws std::invalid_argument for a value other than 0 or 1, before the
    //!         difference filter is touched.
    void set_Stereo_gain(int Stereo_gain);

    std::map<bool, int> _Stereo_gain_choices;
    std::map<int, bool> _Stereo_gain_choices_inv;
    std::function<void(int)> _Stereo_gain_callback;

    osmosdr::source::sptr rtlsdr_source_0;
    rational_resampler_fff::sptr rational_resampler_xxx_0_0_0;
    rational_resampler_fff::sptr rational_resampler_xxx_0_0;
    rational_resampler_fff::sptr rational_resampler_xxx_0;
    gr::qtgui::time_sink_f::sptr qtgui_time_sink_x_0;
    QWidget* _qtgui_time_sink_x_0_win;
    gr::qtgui::sink_c::sptr qtgui_sink_x_0;
    QWidget* _qtgui_sink_x_0_win;
    // The channel low-pass, the sum and difference low-passes and the carrier
    // band-pass are long filters without decimation, so they are FFT filters:
    // the same taps and convolution as direct-form FIR filters, computed by
    // fast convolution, and the same set_taps. The pilot band-pass stays
    // direct: the PLL that it feeds turns the FFT's different rounding into a
    // different lock-in, and the audio would then differ by far more than
    // rounding. The carrier band-pass comes after the PLL, where rounding
    // stays rounding.
    gr::filter::fft_filter_fff::sptr low_pass_filter_0_0_0_0;
    gr::filter::fft_filter_fff::sptr low_pass_filter_0_0_0;
    gr::filter::fft_filter_ccf::sptr low_pass_filter_0_0;
    gr::blocks::sub_ff::sptr blocks_sub_xx_0;
    gr::blocks::multiply_ff::sptr blocks_multiply_xx_1;
    gr::blocks::multiply_cc::sptr blocks_multiply_xx_0;
    gr::blocks::multiply_const_ff::sptr blocks_multiply_const_vxx_0_0_0;
    gr::blocks::multiply_const_ff::sptr blocks_multiply_const_vxx_0_0;
    gr::blocks::float_to_complex::sptr blocks_float_to_complex_0;
    gr::blocks::delay::sptr blocks_delay_0;
    gr::blocks::complex_to_real::sptr blocks_complex_to_real_0;
    gr::blocks::add_ff::sptr blocks_add_xx_0;
    gr::filter::fft_filter_ccf::sptr band_pass_filter_0_0;
    gr::filter::fir_filter_ccf::sptr band_pass_filter_0;
    gr::audio::sink::sptr audio_sink_1;
    gr::analog::pll_refout_cc::sptr analog_pll_refout_cc_0;
    fm_demod_cf::sptr analog_fm_demod_cf_0_0;
    fm_deemph::sptr analog_fm_deemph_0_0;
    fm_deemph::sptr analog_fm_deemph_0;

private:
    void add_stereo_check_box();
    bool stereo_box_state(int value) const;
    void connect_blocks();

    std::vector<float> channel_taps() const;
    std::vector<float> pilot_taps() const;
    std::vector<float> carrier_taps() const;
    std::vector<float> difference_taps() const;
    std::vector<float> sum_taps() const;

    double resamp_rate;
    int volume;
    double tune_freq;
    double samp_rate;
    double rf_gain;
    double pll_min_freq;
    double pll_max_freq;
    double audio_stop;
    double audio_pass;
    int Stereo_gain;
};

} // namespace kvq

#endif
