// The stereo receiver's window as built, and what building it leaves alone.
#include "display_readout.h"
#include "flowgraph_edges.h"
#include "in_process.h"
#include "stereo_playback.h"
#include "stereo_station.h"
#include "stereo/quelvin_stereo_tuner.h"

#include <gnuradio/filter/firdes.h>
#include <QCheckBox>
#include <QGridLayout>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kvq {
namespace {

// Keeps the matching lines in file order, repeats included, so that comparing the result with a
// one-element vector also proves that the command was logged once. The prefix counts only at the
// very start of a line.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    // rfind with position 0 can match only at index 0, so a prefix further along the line is not
    // found and the search does not scan the rest of it.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// A grid layout numbers its items in the order in which they were added, so the loop checks two
// things at once: that order, and that item i sits in row i, column 0 and spans a single cell.
TEST(stereo_window, holds_its_six_widgets_in_one_column_in_order)
{
    const auto r = build_receiver<quelvin_stereo_tuner>(
        "80", stereo_station_device(process_home(), "left=1000,right=0"));
    // The title holds U+3000, the ideographic space, between its first two words; an ordinary
    // space there would fail the comparison.
    EXPECT_EQ(r->windowTitle(), QStringLiteral("FM\u3000Radio Stereo Tuner [kvq]"));

    auto* box = r->findChild<QCheckBox*>();
    // Stops the test here, since the next lines dereference the box.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Stereo"));
    EXPECT_TRUE(box->isChecked());

    // The order of this list is the expected row order from top to bottom. The check box is the
    // pointer found by type above; the other five come from the receiver's own members.
    const std::vector<QWidget*> expected{ r->_volume_win, r->_tune_freq_win, r->_rf_gain_win,
                                          box, r->_qtgui_time_sink_x_0_win, r->_qtgui_sink_x_0_win };
    QGridLayout* grid = r->grid();
    // The item count also bounds the loop, which indexes the expected list with it. With an EXPECT
    // here, a seventh item would make the loop read past the end of the vector.
    ASSERT_EQ(grid->count(), static_cast<int>(expected.size()));
    for (int i = 0; i < grid->count(); ++i) {
        // getItemPosition() writes its answer through these pointers. The start values are ones
        // that no placed item has, so a position left unwritten fails the checks.
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        EXPECT_EQ(grid->itemAt(i)->widget(), expected[i]) << "item " << i;
        EXPECT_EQ(row, i) << "item " << i;
        EXPECT_EQ(column, 0) << "item " << i;
        EXPECT_EQ(rows, 1) << "item " << i;
        EXPECT_EQ(columns, 1) << "item " << i;
    }
    EXPECT_EQ(r->_volume_win->label()->text(), QStringLiteral("Volume"));
    EXPECT_EQ(r->_tune_freq_win->label()->text(), QStringLiteral("tune_freq"));
    EXPECT_EQ(r->_rf_gain_win->label()->text(), QStringLiteral("rf_gain"));
}

// A setter run while building, showing or starting would leave a trace. The
// start frequency 100 lies above the tuning control's range, whose counter
// shows 95: a tuning setter fed from the control would retune the radio, and
// the server would log a second set_freq. A setter run while the controls and
// the box are built would find none of the blocks and crash.
TEST(stereo_window, building_showing_and_starting_call_no_setter)
{
    // The server gets the full path, while the read at the end names the same file relative to the
    // home directory; the two must stay in step.
    const std::string log = process_home().dir() + "/commands.log";
    program_run server(process_home(), KVQ_RTL_TCP_SERVER,
                       { "--log", log, "--lifetime", "60", "--mode", "stereo", "--station",
                         "freq=100000000,left=1000,right=0,level=0.5" });
    ASSERT_TRUE(server.wait_for_stdout("", 30)) << server.stderr_text();
    // The first line that the server prints is its port. The receiver's device argument needs it,
    // so the server has to be up before the receiver is built.
    const std::string port = server.stdout_text().substr(0, server.stdout_text().find('\n'));

    auto r = build_receiver<quelvin_stereo_tuner>("100", "rtl_tcp=127.0.0.1:" + port);
    r->start(10000000);
    r->show();
    // A setter hung on a queued signal or a paint event would run only when events are processed,
    // so they are given a second before the values are read.
    pump_events(1.0);

    EXPECT_DOUBLE_EQ(r->get_tune_freq(), 100.0);
    EXPECT_EQ(r->get_volume(), 50);
    EXPECT_DOUBLE_EQ(r->get_rf_gain(), 20.0);
    EXPECT_EQ(r->get_Stereo_gain(), 1);
    EXPECT_DOUBLE_EQ(r->_tune_freq_win->counter()->value(), 95.0);
    // Volume 50 scales by 50 / 100 = 0.5. Each channel has its own multiplier, so both are
    // checked.
    EXPECT_FLOAT_EQ(r->blocks_multiply_const_vxx_0_0->k(), 0.5f);
    EXPECT_FLOAT_EQ(r->blocks_multiply_const_vxx_0_0_0->k(), 0.5f);
    // Exact equality of the taps holds because the same design function gets the same arguments as
    // the receiver's filter. Gain 1 is the stereo setting; with gain 0 the taps would all be zero.
    EXPECT_EQ(r->low_pass_filter_0_0_0->taps(),
              gr::filter::firdes::low_pass(1, 96000.0, 15000.0, 2000.0,
                                           gr::fft::window::WIN_HAMMING, 6.76));

    // The order matters: the flowgraph stops, the receiver is destroyed, the server exits, and
    // only then is the log read, so that it holds whatever was sent up to the end. The reset is
    // also why r is not const in this test.
    r->stop();
    r->wait();
    r.reset();
    ASSERT_TRUE(server.wait_exit(30));
    const std::string commands = process_home().read_file("commands.log");
    // The start frequency 100 MHz appears as 100000000 Hz. Comparing the whole list makes a second
    // entry fail too: a retune to the counter's 95 would add "set_freq 95000000".
    EXPECT_EQ(lines_starting(commands, "set_freq "), std::vector<std::string>{ "set_freq 100000000" })
        << commands;
    // rtl_tcp takes the gain in tenths of a decibel, so 197 is 19.7 dB, while the receiver's own
    // variable still reads 20.0. A second entry would mean that the gain setter had run.
    EXPECT_EQ(lines_starting(commands, "set_gain "), std::vector<std::string>{ "set_gain 197" })
        << commands;
}

// The spectrum display as built: a 1024-point Hamming frequency plot alone,
// titled, its axis in RF frequencies across the source rate around the start
// frequency.
TEST(stereo_window, spectrum_display_shows_the_source_band_around_the_start_frequency)
{
    const auto r = build_receiver<quelvin_stereo_tuner>(
        "80", stereo_station_device(process_home(), "left=1000,right=0"));
    EXPECT_EQ(r->qtgui_sink_x_0->fft_size(), 1024);
    // The centre and the width are in MHz: 80.0 is the start frequency and 1.024 is
    // stereo_samp_rate / 1e6, which puts the axis from 79.488 to 80.512.
    expect_spectrum_shows(r->_qtgui_sink_x_0_win, { "FM Stereo Radio Player", "Hamming", 80.0, 1.024 });
}

// The oscilloscope as built: 2048 points of each channel, a fixed axis from
// -1 to 1, "L" blue and "R" red, stream tags and axis labels shown, no grid,
// no control panel, lines rather than stems, a new trace on each rise of the
// left channel.
TEST(stereo_window, oscilloscope_shows_two_fixed_scale_traces)
{
    const auto r = build_receiver<quelvin_stereo_tuner>(
        "80", stereo_station_device(process_home(), "left=1000,right=0"));
    const auto& sink = r->qtgui_time_sink_x_0;
    EXPECT_EQ(sink->nsamps(), 2048);
    EXPECT_EQ(sink->title(), "");
    // Expected label and colour of one trace. The array index is the sink's input number: 0 for
    // the left channel, 1 for the right.
    struct line {
        const char* label;
        const char* colour;
    };
    const line lines[] = { { "L", "blue" }, { "R", "red" } };
    for (unsigned int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        EXPECT_EQ(sink->line_label(which), lines[which].label);
        // Both sides go through QColor, so the colours are compared by value and a different
        // spelling of the same colour would pass.
        EXPECT_EQ(QColor(QString::fromStdString(sink->line_color(which))), QColor(lines[which].colour));
        EXPECT_EQ(sink->line_width(which), 1);
        // Style 1 is Qt's solid line, and the marker -1 below is Qwt's "no symbol".
        EXPECT_EQ(sink->line_style(which), 1);
        EXPECT_EQ(sink->line_marker(which), -1);
        EXPECT_EQ(sink->line_alpha(which), 1.0);
    }

    // From here on the values come from the display widget rather than from the sink block, so a
    // setting that the block holds but the display does not show is caught as well.
    const scope_readout shown = read_scope(r->_qtgui_time_sink_x_0_win);
    EXPECT_DOUBLE_EQ(shown.amplitude.lower, -1.0);
    EXPECT_DOUBLE_EQ(shown.amplitude.upper, 1.0);
    EXPECT_EQ(shown.amplitude_label, "Amplitude");
    // Guards the two indexed reads below.
    ASSERT_EQ(shown.traces.size(), 2u);
    EXPECT_EQ(shown.traces[0].label, "L");
    EXPECT_EQ(shown.traces[0].colour, QColor(Qt::blue));
    EXPECT_EQ(shown.traces[1].label, "R");
    EXPECT_EQ(shown.traces[1].colour, QColor(Qt::red));
    // The whole map is compared, so a switch that is missing or one that is not listed here fails
    // the test, as does a wrong state.
    const QMap<QString, bool> switches{ { "Grid", false },       { "Axis Labels", true },
                                        { "Auto Scale", false }, { "Stem Plot", false },
                                        { "Semilog X", false },  { "Semilog Y", false },
                                        { "Show Tag Makers", true }, { "Control Panel", false } };
    EXPECT_EQ(shown.switches, switches);
    EXPECT_EQ(shown.trigger_mode, "Normal");
    EXPECT_EQ(shown.trigger_slope, "Positive");
    EXPECT_EQ(shown.trigger_channel, "0");
}

// A station that plays on the left only: the trace labelled "L" swings with
// its tone and the one labelled "R" stays flat. Each trace spans 2048 samples
// at 48,000 per second, 42.67 ms.
TEST(stereo_window, oscilloscope_trace_l_carries_the_left_channel)
{
    auto r = build_receiver<quelvin_stereo_tuner>(
        "80", stereo_station_device(process_home(), "left=1000,right=0,level=0.5"));
    r->start(10000000);
    r->show();
    // Plays to 2.0 s of audio, half a second past the settling time, so the traces hold steady
    // sound and not the PLL's pull-in.
    ASSERT_TRUE(play_until(stereo_settle_s + 0.5));
    // The traces are read while the receiver still plays. It is stopped before the checks, so a
    // failed ASSERT below does not leave the test with a running flowgraph.
    const scope_readout shown = read_scope(r->_qtgui_time_sink_x_0_win);
    r->stop();
    r->wait();

    ASSERT_EQ(shown.traces.size(), 2u);
    const scope_trace& left = shown.trace("L");
    const scope_trace& right = shown.trace("R");
    ASSERT_EQ(left.samples.size(), 2048u);
    EXPECT_DOUBLE_EQ(shown.time_ms.lower, 0.0);
    // 48 samples make a millisecond, so 2048 / 48.0 = 42.67 ms. The axis covers 2048 sample
    // periods, not the 2047 steps between the first and last sample, which would give 42.65.
    EXPECT_NEAR(shown.time_ms.upper, 2048 / 48.0, 1e-9);
    // The tone's amplitude on the left, 0.45 x 0.5 at volume 50, within 1 dB.
    const double tone = std::pow(10.0, played_level_db(0.5) / 20.0);
    // The expected amplitude is 0.225; 1 dB either way accepts about 0.20 to 0.25.
    EXPECT_NEAR(amplitude_db(left.half_swing()), amplitude_db(tone), 1.0);
    // A thirtieth of the tone is 0.0075, or 29.5 dB below the left channel. This bounds the
    // leakage from left to right, which is small but not zero.
    EXPECT_LT(right.half_swing(), tone / 30.0);
}

// Every connection of the decoder chain, read from the flattened graph of the
// running flowgraph and named after the receiver's members.
TEST(stereo_window, the_running_flowgraph_connects_the_decoder_chain)
{
    const auto r = build_receiver<quelvin_stereo_tuner>(
        "80", stereo_station_device(process_home(), "left=1000,right=0"));
    // Pairs each block with the name that stands for it in the edges. The names must be spelled as
    // in the expected set below, because the comparison goes by name.
    const std::vector<member_block> members = {
        { "rtlsdr_source_0", r->rtlsdr_source_0 },
        { "rational_resampler_xxx_0_0_0", r->rational_resampler_xxx_0_0_0 },
        { "rational_resampler_xxx_0_0", r->rational_resampler_xxx_0_0 },
        { "rational_resampler_xxx_0", r->rational_resampler_xxx_0 },
        { "qtgui_time_sink_x_0", r->qtgui_time_sink_x_0 },
        { "qtgui_sink_x_0", r->qtgui_sink_x_0 },
        { "low_pass_filter_0_0_0_0", r->low_pass_filter_0_0_0_0 },
        { "low_pass_filter_0_0_0", r->low_pass_filter_0_0_0 },
        { "low_pass_filter_0_0", r->low_pass_filter_0_0 },
        { "blocks_sub_xx_0", r->blocks_sub_xx_0 },
        { "blocks_multiply_xx_1", r->blocks_multiply_xx_1 },
        { "blocks_multiply_xx_0", r->blocks_multiply_xx_0 },
        { "blocks_multiply_const_vxx_0_0_0", r->blocks_multiply_const_vxx_0_0_0 },
        { "blocks_multiply_const_vxx_0_0", r->blocks_multiply_const_vxx_0_0 },
        { "blocks_float_to_complex_0", r->blocks_float_to_complex_0 },
        { "blocks_delay_0", r->blocks_delay_0 },
        { "blocks_complex_to_real_0", r->blocks_complex_to_real_0 },
        { "blocks_add_xx_0", r->blocks_add_xx_0 },
        { "band_pass_filter_0_0", r->band_pass_filter_0_0 },
        { "band_pass_filter_0", r->band_pass_filter_0 },
        { "audio_sink_1", r->audio_sink_1 },
        { "analog_pll_refout_cc_0", r->analog_pll_refout_cc_0 },
        { "analog_fm_demod_cf_0_0", r->analog_fm_demod_cf_0_0 },
        { "analog_fm_deemph_0_0", r->analog_fm_deemph_0_0 },
        { "analog_fm_deemph_0", r->analog_fm_deemph_0 },
    };
    // As a set, the edges do not depend on the order in which the receiver connects its blocks.
    const std::set<member_edge> edges = member_edges(r->flowgraph(), members);
    // Each entry reads: source block, output port, destination block, input port. The PLL output
    // feeds both inputs of blocks_multiply_xx_0, which squares the 19 kHz pilot to 38 kHz;
    // blocks_multiply_xx_1 uses that to bring the difference signal down. Sum plus difference
    // gives left on input 0 of the sinks, sum minus difference gives right on input 1. With left =
    // 1 and right = 0, both paths carry 1: the adder gives 2, the subtractor 0. Swapping the
    // subtractor's ports would invert the right channel.
    const std::set<member_edge> expected = {
        { "rtlsdr_source_0", 0, "low_pass_filter_0_0", 0 },
        { "rtlsdr_source_0", 0, "qtgui_sink_x_0", 0 },
        { "low_pass_filter_0_0", 0, "analog_fm_demod_cf_0_0", 0 },
        { "analog_fm_demod_cf_0_0", 0, "rational_resampler_xxx_0", 0 },
        { "rational_resampler_xxx_0", 0, "low_pass_filter_0_0_0_0", 0 },
        { "rational_resampler_xxx_0", 0, "blocks_delay_0", 0 },
        { "rational_resampler_xxx_0", 0, "blocks_multiply_xx_1", 0 },
        { "blocks_delay_0", 0, "blocks_float_to_complex_0", 0 },
        { "blocks_float_to_complex_0", 0, "band_pass_filter_0", 0 },
        { "band_pass_filter_0", 0, "analog_pll_refout_cc_0", 0 },
        { "analog_pll_refout_cc_0", 0, "blocks_multiply_xx_0", 0 },
        { "analog_pll_refout_cc_0", 0, "blocks_multiply_xx_0", 1 },
        { "blocks_multiply_xx_0", 0, "band_pass_filter_0_0", 0 },
        { "band_pass_filter_0_0", 0, "blocks_complex_to_real_0", 0 },
        { "blocks_complex_to_real_0", 0, "blocks_multiply_xx_1", 1 },
        { "blocks_multiply_xx_1", 0, "low_pass_filter_0_0_0", 0 },
        { "low_pass_filter_0_0_0_0", 0, "blocks_add_xx_0", 0 },
        { "low_pass_filter_0_0_0", 0, "blocks_add_xx_0", 1 },
        { "low_pass_filter_0_0_0_0", 0, "blocks_sub_xx_0", 0 },
        { "low_pass_filter_0_0_0", 0, "blocks_sub_xx_0", 1 },
        { "blocks_add_xx_0", 0, "rational_resampler_xxx_0_0", 0 },
        { "rational_resampler_xxx_0_0", 0, "analog_fm_deemph_0_0", 0 },
        { "analog_fm_deemph_0_0", 0, "blocks_multiply_const_vxx_0_0_0", 0 },
        { "blocks_multiply_const_vxx_0_0_0", 0, "audio_sink_1", 0 },
        { "blocks_multiply_const_vxx_0_0_0", 0, "qtgui_time_sink_x_0", 0 },
        { "blocks_sub_xx_0", 0, "rational_resampler_xxx_0_0_0", 0 },
        { "rational_resampler_xxx_0_0_0", 0, "analog_fm_deemph_0", 0 },
        { "analog_fm_deemph_0", 0, "blocks_multiply_const_vxx_0_0", 0 },
        { "blocks_multiply_const_vxx_0_0", 0, "audio_sink_1", 1 },
        { "blocks_multiply_const_vxx_0_0", 0, "qtgui_time_sink_x_0", 1 },
    };
    // Equality works both ways: a missing connection fails, and so does an extra one.
    EXPECT_EQ(edges, expected);
}

} // namespace
} // namespace kvq
