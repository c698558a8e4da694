/*
 * Receives one FM station in stereo by building a GNU Radio flowgraph behind a window with range
 * controls, a stereo box and two displays. The radio signal is filtered, demodulated and resampled
 * to 96,000/s, where a low-pass takes the sum signal and a carrier regenerated from the pilot
 * brings down the difference signal. Adding and subtracting the two gives left and right, each
 * then halved to 48,000/s, de-emphasised, scaled by the volume and played. The constructor stores
 * the parameters, creates controls and blocks and connects them last; afterwards the setters store
 * a new value and pass it to the blocks that depend on it.
 */
#include "stereo/quelvin_stereo_tuner.h"

#include "dsp/stream_buffers.h"
#include "kvq_tuner.h"
#include "receiver/display_sinks.h"
#include "receiver/radio_source.h"
#include "receiver/start_frequency.h"

#include <gnuradio/filter/firdes.h>
#include <QCheckBox>
#include <QMetaObject>
#include <stdexcept>
#include <string>

namespace kvq {

using gr::fft::window;
using gr::filter::firdes;

// The difference signal is demodulated with the regenerated carrier, which
// reaches the multiplier later than the multiplex it multiplies: by this delay
// plus the group delays of the pilot and carrier band-passes (231 taps each,
// 115 samples each). The carrier is the real part of the squared pilot,
// -cos(2*w_p*(t - T)) for a pilot sin(w_p*t), and demodulates the subcarrier
// sin(2*w_p*t) with the factor -sin(2*w_p*T). Left must come out on the left,
// so 2*w_p*T has to be 3*pi/2 modulo 2*pi: (pilot_delay + 230) * 38000 / 96000
// = n + 3/4 cycles, which 22 samples give exactly (252 samples, 99.75 cycles).
const int pilot_delay = 22;

namespace {
// Limits of the pilot loop in radians per second; dividing by the sample rate gives the radians
// per sample that the PLL takes. At 96,000/s they are about 1.2403 and 1.2468, a lock range of
// roughly 18,950 to 19,050 Hz around the 19 kHz pilot.
const double pll_min_numerator = 119066.261;
const double pll_max_numerator = 119694.579;
} // namespace

quelvin_stereo_tuner::quelvin_stereo_tuner()
    : receiver_window("quelvin_stereo_tuner",
                      QStringLiteral("FM\u3000Radio Stereo Tuner [kvq]"),
                      QStringLiteral("quelvin_stereo_tuner"))
{
    resamp_rate = 96000.0;
    // Volume 50 and gain 20 have to match the positions at which add_tuner_controls() starts its
    // ranges: building the controls calls no slot, so a different value here would stay in force,
    // unlike the one shown, until the user moves the control.
    volume = 50;
    // Throws on a bad start frequency before the radio device is opened.
    tune_freq = parse_start_frequency(FREQ);
    samp_rate = 1024000.0;
    rf_gain = 20;
    pll_min_freq = pll_min_numerator / resamp_rate;
    pll_max_freq = pll_max_numerator / resamp_rate;
    audio_stop = 95000.0;
    audio_pass = 92000.0;
    // Has to be set before add_stereo_check_box(), which looks the value up to give the box its
    // first state.
    Stereo_gain = 1;

    // The setters use blocks that are created further down, so nothing may call them until the
    // constructor has made those blocks.
    add_tuner_controls(tune_freq,
                       { [this](int v) { set_volume(v); },
                         [this](double v) { set_tune_freq(v); },
                         [this](double v) { set_rf_gain(v); } });
    add_stereo_check_box();

    rtlsdr_source_0 = make_radio_source(DEV_ARG, samp_rate, tune_freq, rf_gain);
    rational_resampler_xxx_0_0_0 = rational_resampler_fff::make(1, 2);
    rational_resampler_xxx_0_0 = rational_resampler_fff::make(1, 2);
    // 1,024,000 * 3 / 32 = 96,000, which is resamp_rate; the two 1:2 resamplers then bring each
    // audio channel to the 48,000/s of the audio sink.
    rational_resampler_xxx_0 = rational_resampler_fff::make(3, 32);
    qtgui_time_sink_x_0 = make_oscilloscope();
    _qtgui_time_sink_x_0_win = qtgui_time_sink_x_0->qwidget();
    add_widget(_qtgui_time_sink_x_0_win);
    qtgui_sink_x_0 = make_spectrum_display(
        window::WIN_HAMMING, "FM Stereo Radio Player", mhz_to_hz(tune_freq), samp_rate);
    _qtgui_sink_x_0_win = qtgui_sink_x_0->qwidget();
    add_widget(_qtgui_sink_x_0_win);

    low_pass_filter_0_0_0_0 = gr::filter::fft_filter_fff::make(1, sum_taps());
    low_pass_filter_0_0_0 = gr::filter::fft_filter_fff::make(1, difference_taps());
    low_pass_filter_0_0 = gr::filter::fft_filter_ccf::make(1, channel_taps());
    // GNU Radio allocates buffers when the flowgraph starts, so the minimum is set while building.
    low_pass_filter_0_0->set_min_output_buffer(0, rate_buffer_items(samp_rate));
    blocks_sub_xx_0 = gr::blocks::sub_ff::make(1);
    blocks_multiply_xx_1 = gr::blocks::multiply_ff::make(1);
    blocks_multiply_xx_0 = gr::blocks::multiply_cc::make(1);
    blocks_multiply_const_vxx_0_0_0 = gr::blocks::multiply_const_ff::make(volume * 0.01);
    blocks_multiply_const_vxx_0_0 = gr::blocks::multiply_const_ff::make(volume * 0.01);
    blocks_float_to_complex_0 = gr::blocks::float_to_complex::make(1);
    // Counted in samples at 96,000/s, so its length in time, and with it the carrier phase, holds
    // for that rate.
    blocks_delay_0 = gr::blocks::delay::make(sizeof(float), pilot_delay);
    blocks_complex_to_real_0 = gr::blocks::complex_to_real::make(1);
    blocks_add_xx_0 = gr::blocks::add_ff::make(1);
    band_pass_filter_0_0 = gr::filter::fft_filter_ccf::make(1, carrier_taps());
    band_pass_filter_0 = gr::filter::fir_filter_ccf::make(1, pilot_taps());
    audio_sink_1 = gr::audio::sink::make(48000, "", true);
    // The maximum frequency comes before the minimum in this argument list.
    analog_pll_refout_cc_0 =
        gr::analog::pll_refout_cc::make(0.0002, pll_max_freq, pll_min_freq);
    analog_fm_demod_cf_0_0 =
        fm_demod_cf::make(samp_rate, 1, 75000, audio_pass, audio_stop, 1, 0);
    analog_fm_deemph_0_0 = fm_deemph::make(resamp_rate / 2, 5e-05);
    analog_fm_deemph_0 = fm_deemph::make(resamp_rate / 2, 5e-05);

    connect_blocks();
}

// The box is set before its notification is connected, so that building it
// calls no setter; setting it later to the state it shows emits nothing, so
// the handler and set_Stereo_gain do not call each other in a loop.
void quelvin_stereo_tuner::add_stereo_check_box()
{
    auto* box = new QCheckBox(QStringLiteral("Stereo"));
    _Stereo_gain_choices = { { true, 1 }, { false, 0 } };
    // The inverse map needs distinct values: were two states to share one, the later would
    // overwrite the earlier.
    for (const auto& [state, value] : _Stereo_gain_choices)
        _Stereo_gain_choices_inv[value] = state;
    _Stereo_gain_callback = [this, box](int value) {
        // The state is looked up in the caller's thread, so an unknown value throws there; the box
        // itself is changed in its own thread, at once when that is the calling one.
        QMetaObject::invokeMethod(box, "setChecked", Q_ARG(bool, stereo_box_state(value)));
    };
    _Stereo_gain_callback(Stereo_gain);
    QObject::connect(box, &QCheckBox::stateChanged, this, [this](int state) {
        // Qt reports a ticked box as 2, not 1, hence the comparison: 2 becomes true and selects
        // gain 1, 0 becomes false and selects gain 0.
        set_Stereo_gain(_Stereo_gain_choices.at(state != Qt::Unchecked));
    });
    add_widget(box);
}

void quelvin_stereo_tuner::connect_blocks()
{
    const auto& fg = flowgraph();
    fg->connect(rtlsdr_source_0, 0, low_pass_filter_0_0, 0);
    fg->connect(rtlsdr_source_0, 0, qtgui_sink_x_0, 0);
    fg->connect(low_pass_filter_0_0, 0, analog_fm_demod_cf_0_0, 0);
    fg->connect(analog_fm_demod_cf_0_0, 0, rational_resampler_xxx_0, 0);
    fg->connect(rational_resampler_xxx_0, 0, low_pass_filter_0_0_0_0, 0);
    // Only the pilot branch is delayed. The multiplex reaches the multiplier directly, because the
    // delay is there to shift the carrier's phase against it.
    fg->connect(rational_resampler_xxx_0, 0, blocks_delay_0, 0);
    fg->connect(rational_resampler_xxx_0, 0, blocks_multiply_xx_1, 0);
    fg->connect(blocks_delay_0, 0, blocks_float_to_complex_0, 0);
    fg->connect(blocks_float_to_complex_0, 0, band_pass_filter_0, 0);
    fg->connect(band_pass_filter_0, 0, analog_pll_refout_cc_0, 0);
    // Feeding the same signal to both inputs squares it, which doubles its phase and turns the 19
    // kHz reference into the 38 kHz carrier.
    fg->connect(analog_pll_refout_cc_0, 0, blocks_multiply_xx_0, 0);
    fg->connect(analog_pll_refout_cc_0, 0, blocks_multiply_xx_0, 1);
    fg->connect(blocks_multiply_xx_0, 0, band_pass_filter_0_0, 0);
    fg->connect(band_pass_filter_0_0, 0, blocks_complex_to_real_0, 0);
    fg->connect(blocks_complex_to_real_0, 0, blocks_multiply_xx_1, 1);
    fg->connect(blocks_multiply_xx_1, 0, low_pass_filter_0_0_0, 0);
    fg->connect(low_pass_filter_0_0_0_0, 0, blocks_add_xx_0, 0);
    fg->connect(low_pass_filter_0_0_0, 0, blocks_add_xx_0, 1);
    // Input 0 is the minuend: sum minus difference gives right, (L+R) - (L-R) = 2R. Swapping the
    // inputs would invert the right channel.
    fg->connect(low_pass_filter_0_0_0_0, 0, blocks_sub_xx_0, 0);
    fg->connect(low_pass_filter_0_0_0, 0, blocks_sub_xx_0, 1);
    fg->connect(blocks_add_xx_0, 0, rational_resampler_xxx_0_0, 0);
    fg->connect(rational_resampler_xxx_0_0, 0, analog_fm_deemph_0_0, 0);
    fg->connect(analog_fm_deemph_0_0, 0, blocks_multiply_const_vxx_0_0_0, 0);
    fg->connect(blocks_multiply_const_vxx_0_0_0, 0, audio_sink_1, 0);
    // The oscilloscope taps the signal behind the volume, so its traces grow and shrink with the
    // control.
    fg->connect(blocks_multiply_const_vxx_0_0_0, 0, qtgui_time_sink_x_0, 0);
    fg->connect(blocks_sub_xx_0, 0, rational_resampler_xxx_0_0_0, 0);
    fg->connect(rational_resampler_xxx_0_0_0, 0, analog_fm_deemph_0, 0);
    fg->connect(analog_fm_deemph_0, 0, blocks_multiply_const_vxx_0_0, 0);
    fg->connect(blocks_multiply_const_vxx_0_0, 0, audio_sink_1, 1);
    fg->connect(blocks_multiply_const_vxx_0_0, 0, qtgui_time_sink_x_0, 1);
}

std::vector<float> quelvin_stereo_tuner::channel_taps() const
{
    return firdes::low_pass(1, samp_rate, 80000.0, 10000.0, window::WIN_HAMMING, 6.76);
}

// The 1,000 Hz transition width fixes the length at 231 taps. pilot_delay counts on that length,
// here and in carrier_taps(), so a change of width or rate calls for a new delay.
std::vector<float> quelvin_stereo_tuner::pilot_taps() const
{
    return firdes::band_pass(
        1, resamp_rate, 17000.0, 21000.0, 1000.0, window::WIN_HAMMING, 6.76);
}

// The gain of 2 makes up for the half lost in the product: sin * sin averages 1/2, so the
// difference signal comes out at the same scale as the sum.
std::vector<float> quelvin_stereo_tuner::carrier_taps() const
{
    return firdes::band_pass(
        2, resamp_rate, 35000.0, 41000.0, 1000.0, window::WIN_HAMMING, 6.76);
}

// With Stereo_gain 0 all taps are zero, the difference vanishes and both outputs carry the sum,
// which is mono. Cutoff and transition must equal those of sum_taps(): equal lengths give equal
// delays, and only aligned signals separate into left and right.
std::vector<float> quelvin_stereo_tuner::difference_taps() const
{
    return firdes::low_pass(
        Stereo_gain, resamp_rate, 15000.0, 2000.0, window::WIN_HAMMING, 6.76);
}

std::vector<float> quelvin_stereo_tuner::sum_taps() const
{
    return firdes::low_pass(1, resamp_rate, 15000.0, 2000.0, window::WIN_HAMMING, 6.76);
}

void quelvin_stereo_tuner::set_resamp_rate(double resamp_rate)
{
    // Stored first, because the three taps methods for 96,000/s signals and difference_taps() read
    // the member, not the argument.
    this->resamp_rate = resamp_rate;
    set_pll_max_freq(pll_max_numerator / this->resamp_rate);
    set_pll_min_freq(pll_min_numerator / this->resamp_rate);
    band_pass_filter_0->set_taps(pilot_taps());
    band_pass_filter_0_0->set_taps(carrier_taps());
    low_pass_filter_0_0_0->set_taps(difference_taps());
    low_pass_filter_0_0_0_0->set_taps(sum_taps());
}

void quelvin_stereo_tuner::set_volume(int volume)
{
    this->volume = volume;
    // Each channel has its own multiplier, and both must get the same factor to keep the balance;
    // volume 50 gives 0.5 and 100 gives 1.
    blocks_multiply_const_vxx_0_0->set_k(this->volume * 0.01);
    blocks_multiply_const_vxx_0_0_0->set_k(this->volume * 0.01);
}

void quelvin_stereo_tuner::set_tune_freq(double tune_freq)
{
    this->tune_freq = tune_freq;
    // The display gets the same centre in hertz as the source, so its frequency axis stays true to
    // what is received.
    qtgui_sink_x_0->set_frequency_range(mhz_to_hz(this->tune_freq), samp_rate);
    rtlsdr_source_0->set_center_freq(mhz_to_hz(this->tune_freq), 0);
}

void quelvin_stereo_tuner::set_samp_rate(double samp_rate)
{
    this->samp_rate = samp_rate;
    // The taps depend on the rate stored just above; the old ones would put the 80 kHz cutoff
    // elsewhere at the new rate.
    low_pass_filter_0_0->set_taps(channel_taps());
    qtgui_sink_x_0->set_frequency_range(mhz_to_hz(tune_freq), this->samp_rate);
    rtlsdr_source_0->set_sample_rate(this->samp_rate);
}

void quelvin_stereo_tuner::set_rf_gain(double rf_gain)
{
    this->rf_gain = rf_gain;
    rtlsdr_source_0->set_gain(this->rf_gain, 0);
}

void quelvin_stereo_tuner::set_pll_min_freq(double pll_min_freq)
{
    this->pll_min_freq = pll_min_freq;
    analog_pll_refout_cc_0->set_min_freq(this->pll_min_freq);
}

void quelvin_stereo_tuner::set_pll_max_freq(double pll_max_freq)
{
    this->pll_max_freq = pll_max_freq;
    analog_pll_refout_cc_0->set_max_freq(this->pll_max_freq);
}

void quelvin_stereo_tuner::set_audio_stop(double audio_stop) { this->audio_stop = audio_stop; }

void quelvin_stereo_tuner::set_audio_pass(double audio_pass) { this->audio_pass = audio_pass; }

// Also serves as the range check for set_Stereo_gain(): a value such as 2 is not in the inverse
// map and throws.
bool quelvin_stereo_tuner::stereo_box_state(int value) const
{
    const auto found = _Stereo_gain_choices_inv.find(value);
    if (found == _Stereo_gain_choices_inv.end())
        throw std::invalid_argument("Stereo_gain must be 0 or 1, not " +
                                    std::to_string(value));
    return found->second;
}

// A value the box cannot show is refused before it is stored, so the variable,
// the box and the difference filter never disagree.
void quelvin_stereo_tuner::set_Stereo_gain(int Stereo_gain)
{
    stereo_box_state(Stereo_gain);
    this->Stereo_gain = Stereo_gain;
    // When a program call changes the state, the box's notification enters this method once more
    // with the same value; that inner call finds the box already set and ends there.
    _Stereo_gain_callback(this->Stereo_gain);
    low_pass_filter_0_0_0->set_taps(difference_taps());
}

} // namespace kvq
