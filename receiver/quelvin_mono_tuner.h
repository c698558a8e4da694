#ifndef KVQ_RECEIVER_QUELVIN_MONO_TUNER_H
#define KVQ_RECEIVER_QUELVIN_MONO_TUNER_H

#include "dsp/fm_demod_cf.h"
#include "receiver/receiver_window.h"

#include <gnuradio/audio/sink.h>
#include <gnuradio/blocks/multiply_const.h>
#include <gnuradio/filter/fir_filter_blk.h>
#include <gnuradio/qtgui/sink_c.h>
#include <osmosdr/source.h>

namespace kvq {

/*!
 * \brief The mono receiver: tunes the front end to one FM station, cuts its
 * channel out, demodulates and de-emphasises it and plays it on one channel at
 * 48,000 samples per second, beside a spectrum display of the radio input.
 *
 * The chain, in the order the samples take:
 * radio source (1,536,000/s) -> channel low-pass, decimation 4 (384,000/s)
 * -> FM demodulator with 50 us de-emphasis, decimation 8 (48,000/s)
 * -> volume -> audio sink; the source also feeds the spectrum display.
 */
class quelvin_mono_tuner : public receiver_window
{
public:
    //! Builds window, controls, blocks and connections from FREQ and DEV_ARG;
    //! starts nothing. \throws std::invalid_argument for a bad start frequency.
    quelvin_mono_tuner();

    int get_volume() const { return volume; }
    void set_volume(int volume);
    double get_tune_freq() const { return tune_freq; }
    void set_tune_freq(double tune_freq);
    int get_samp_rate() const { return samp_rate; }
    void set_samp_rate(int samp_rate);
    double get_rf_gain() const { return rf_gain; }
    void set_rf_gain(double rf_gain);

    osmosdr::source::sptr rtlsdr_source_0;
    gr::qtgui::sink_c::sptr qtgui_sink_x_0;
    QWidget* _qtgui_sink_x_0_win;
    gr::filter::fir_filter_ccf::sptr low_pass_filter_0;
    gr::blocks::multiply_const_ff::sptr blocks_multiply_const_vxx_0;
    gr::audio::sink::sptr audio_sink_0;
    fm_demod_cf::sptr analog_fm_demod_cf_0;

private:
    std::vector<float> channel_taps() const;

    int volume;
    double tune_freq;
    int samp_rate;
    double rf_gain;
};

} // namespace kvq

#endif
