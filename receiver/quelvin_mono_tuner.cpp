/*
 * Builds the mono receiver's flowgraph and adjusts it afterwards. Samples go from the radio source
 * to the spectrum display and, in parallel, through the channel filter, the FM demodulator and the
 * volume multiplier to the audio sink. The constructor sets the fields first and then makes
 * controls and blocks from them; each setter stores its value before passing it on to blocks made
 * here.
 */
#include "receiver/quelvin_mono_tuner.h"

#include "dsp/stream_buffers.h"
#include "kvq_tuner.h"
#include "receiver/display_sinks.h"
#include "receiver/radio_source.h"
#include "receiver/start_frequency.h"

#include <gnuradio/filter/firdes.h>

namespace kvq {

using gr::fft::window;
using gr::filter::firdes;

quelvin_mono_tuner::quelvin_mono_tuner()
    : receiver_window("Top Block",
                      QStringLiteral("Vombrel FM Radio Tuner v.0.2"),
                      QStringLiteral("quelvin_mono_tuner"))
{
    volume = 50;
    tune_freq = parse_start_frequency(FREQ);
    samp_rate = 1536000;
    rf_gain = 20;

    // These callbacks use blocks that are made further down, so none may run before those exist.
    add_tuner_controls(tune_freq,
                       { [this](int v) { set_volume(v); },
                         [this](double v) { set_tune_freq(v); },
                         [this](double v) { set_rf_gain(v); } });

    rtlsdr_source_0 = make_radio_source(DEV_ARG, samp_rate, tune_freq, rf_gain);
    qtgui_sink_x_0 = make_spectrum_display(
        window::WIN_BLACKMAN_hARRIS, "", mhz_to_hz(tune_freq), samp_rate);
    _qtgui_sink_x_0_win = qtgui_sink_x_0->qwidget();
    add_widget(_qtgui_sink_x_0_win);
    // Keeping one sample in 4 brings 1536000 down to 384000 per second, the rate given to the
    // demodulator.
    low_pass_filter_0 = gr::filter::fir_filter_ccf::make(4, channel_taps());
    low_pass_filter_0->set_min_output_buffer(0, rate_buffer_items(samp_rate / 4.0));
    blocks_multiply_const_vxx_0 = gr::blocks::multiply_const_ff::make(volume * 0.01);
    audio_sink_0 = gr::audio::sink::make(48000, "", true);
    // The 8 takes 384000 down to 48000, the rate the audio sink is opened with.
    analog_fm_demod_cf_0 =
        fm_demod_cf::make(samp_rate / 4.0, 8, 75000, 16000, 18500, 1, 5e-05);

    const auto& fg = flowgraph();
    fg->connect(analog_fm_demod_cf_0, 0, blocks_multiply_const_vxx_0, 0);
    fg->connect(blocks_multiply_const_vxx_0, 0, audio_sink_0, 0);
    fg->connect(low_pass_filter_0, 0, analog_fm_demod_cf_0, 0);
    fg->connect(rtlsdr_source_0, 0, low_pass_filter_0, 0);
    fg->connect(rtlsdr_source_0, 0, qtgui_sink_x_0, 0);
}

// The channel filter passes one FM channel: cut-off and transition width are
// each a sixteenth of the source rate.
std::vector<float> quelvin_mono_tuner::channel_taps() const
{
    // The cut-off lies mid-transition, so the stop band starts at 96000 + 48000 = 144000 Hz,
    // inside the 192000 Hz that is half the decimated rate. 6.76 is the Kaiser beta, which has no
    // effect on a Blackman window.
    return firdes::low_pass(1, samp_rate, 96000, 96000, window::WIN_BLACKMAN, 6.76);
}

void quelvin_mono_tuner::set_volume(int volume)
{
    this->volume = volume;
    // Volume is a percentage: 50 multiplies the audio by 0.5.
    blocks_multiply_const_vxx_0->set_k(this->volume * 0.01);
}

void quelvin_mono_tuner::set_tune_freq(double tune_freq)
{
    this->tune_freq = tune_freq;
    qtgui_sink_x_0->set_frequency_range(mhz_to_hz(this->tune_freq), samp_rate);
    rtlsdr_source_0->set_center_freq(mhz_to_hz(this->tune_freq), 0);
}

void quelvin_mono_tuner::set_samp_rate(int samp_rate)
{
    this->samp_rate = samp_rate;
    // channel_taps() reads the samp_rate field, so the new rate has to be stored first.
    low_pass_filter_0->set_taps(channel_taps());
    qtgui_sink_x_0->set_frequency_range(mhz_to_hz(tune_freq), this->samp_rate);
    rtlsdr_source_0->set_sample_rate(this->samp_rate);
}

void quelvin_mono_tuner::set_rf_gain(double rf_gain)
{
    this->rf_gain = rf_gain;
    rtlsdr_source_0->set_gain(this->rf_gain, 0);
}

} // namespace kvq
