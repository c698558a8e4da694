// The mono receiver's window, built in-process from a recording: its four
// widgets in one column, and a radio that cannot be opened stopping the build.

#include "display_readout.h"
#include "flowgraph_edges.h"
#include "in_process.h"
#include "mono_fixture.h"
#include "receiver/quelvin_mono_tuner.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace kvq {
namespace {

TEST(window, holds_the_controls_then_the_spectrum_in_one_column)
{
    const auto r = build_receiver<quelvin_mono_tuner>(
        "80", mono_recording(process_home(), { "offset=0,left=1000,right=1000" }));
    QGridLayout* grid = r->grid();
    ASSERT_EQ(grid->count(), 4);
    EXPECT_EQ(grid->columnCount(), 1);
    const QWidget* expected[] = { r->_volume_win, r->_tune_freq_win, r->_rf_gain_win,
                                  r->_qtgui_sink_x_0_win };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(grid->itemAtPosition(row, 0), nullptr);
        EXPECT_EQ(grid->itemAtPosition(row, 0)->widget(), expected[row]);
    }
    EXPECT_EQ(r->_qtgui_sink_x_0_win, r->qtgui_sink_x_0->qwidget());
    EXPECT_EQ(r->_volume_win->label()->text(), "Volume");
    EXPECT_EQ(r->_tune_freq_win->label()->text(), "tune_freq");
    EXPECT_EQ(r->_rf_gain_win->label()->text(), "rf_gain");

    // Shown, they stand top to bottom in that order.
    r->resize(800, 900);
    r->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r.get()));
    int last_bottom = -1;
    for (const QWidget* w : expected) {
        EXPECT_TRUE(w->isVisible());
        const QRect at(w->mapTo(r.get(), QPoint(0, 0)), w->size());
        EXPECT_GE(at.top(), last_bottom);
        last_bottom = at.bottom();
    }
    r->hide();
}

// The spectrum display as built: a 1024-point Blackman-Harris frequency plot
// alone, its axis in RF frequencies from the start frequency less half the
// source rate to the start frequency plus half.
TEST(window, spectrum_display_shows_the_source_band_around_the_start_frequency)
{
    const auto r = build_receiver<quelvin_mono_tuner>(
        "80", mono_recording(process_home(), { "offset=0,left=1000,right=1000" }));
    EXPECT_EQ(r->qtgui_sink_x_0->fft_size(), 1024);
    expect_spectrum_shows(r->_qtgui_sink_x_0_win, { "", "Blackman-harris", 80.0, 1.536 });
}

// The chain in the order the samples take, with the source also feeding the
// spectrum display.
TEST(window, the_running_flowgraph_connects_the_chain)
{
    const auto r = build_receiver<quelvin_mono_tuner>(
        "80", mono_recording(process_home(), { "offset=0,left=1000,right=1000" }));
    const std::vector<member_block> members = {
        { "rtlsdr_source_0", r->rtlsdr_source_0 },
        { "qtgui_sink_x_0", r->qtgui_sink_x_0 },
        { "low_pass_filter_0", r->low_pass_filter_0 },
        { "blocks_multiply_const_vxx_0", r->blocks_multiply_const_vxx_0 },
        { "audio_sink_0", r->audio_sink_0 },
        { "analog_fm_demod_cf_0", r->analog_fm_demod_cf_0 },
    };
    const std::set<member_edge> edges = member_edges(r->flowgraph(), members);
    const std::set<member_edge> expected = {
        { "analog_fm_demod_cf_0", 0, "blocks_multiply_const_vxx_0", 0 },
        { "blocks_multiply_const_vxx_0", 0, "audio_sink_0", 0 },
        { "low_pass_filter_0", 0, "analog_fm_demod_cf_0", 0 },
        { "rtlsdr_source_0", 0, "low_pass_filter_0", 0 },
        { "rtlsdr_source_0", 0, "qtgui_sink_x_0", 0 },
    };
    EXPECT_EQ(edges, expected);
}

class unopenable_build : public testing::TestWithParam<unopenable_device>
{
};

TEST_P(unopenable_build, device_stops_the_build_before_any_window_shows)
{
    EXPECT_THROW(build_receiver<quelvin_mono_tuner>("80", GetParam().dev_arg), std::exception);
    for (const QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    EXPECT_FALSE(std::filesystem::exists(process_home().wav_path()));
}

INSTANTIATE_TEST_SUITE_P(window, unopenable_build, testing::ValuesIn(unopenable_devices()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kvq
