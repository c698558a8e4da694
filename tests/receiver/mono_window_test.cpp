// The mono receiver's window, built in-process from a recording: its four
// widgets in one column, and a radio that cannot be opened stopping the build.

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
