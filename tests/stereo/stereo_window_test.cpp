// The stereo receiver's window as built, and what building it leaves alone.
#include "in_process.h"
#include "stereo_station.h"
#include "stereo/quelvin_stereo_tuner.h"

#include <gnuradio/filter/firdes.h>
#include <QCheckBox>
#include <QGridLayout>
#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace kvq {
namespace {

std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

TEST(stereo_window, holds_its_six_widgets_in_one_column_in_order)
{
    const auto r = build_receiver<quelvin_stereo_tuner>(
        "80", stereo_station_device(process_home(), "left=1000,right=0"));
    EXPECT_EQ(r->windowTitle(), QStringLiteral("FM\u3000Radio Stereo Tuner [kvq]"));

    auto* box = r->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Stereo"));
    EXPECT_TRUE(box->isChecked());

    const std::vector<QWidget*> expected{ r->_volume_win, r->_tune_freq_win, r->_rf_gain_win,
                                          box, r->_qtgui_time_sink_x_0_win, r->_qtgui_sink_x_0_win };
    QGridLayout* grid = r->grid();
    ASSERT_EQ(grid->count(), static_cast<int>(expected.size()));
    for (int i = 0; i < grid->count(); ++i) {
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
    const std::string log = process_home().dir() + "/commands.log";
    program_run server(process_home(), KVQ_RTL_TCP_SERVER,
                       { "--log", log, "--lifetime", "60", "--mode", "stereo", "--station",
                         "freq=100000000,left=1000,right=0,level=0.5" });
    ASSERT_TRUE(server.wait_for_stdout("", 30)) << server.stderr_text();
    const std::string port = server.stdout_text().substr(0, server.stdout_text().find('\n'));

    auto r = build_receiver<quelvin_stereo_tuner>("100", "rtl_tcp=127.0.0.1:" + port);
    r->start(10000000);
    r->show();
    pump_events(1.0);

    EXPECT_DOUBLE_EQ(r->get_tune_freq(), 100.0);
    EXPECT_EQ(r->get_volume(), 50);
    EXPECT_DOUBLE_EQ(r->get_rf_gain(), 20.0);
    EXPECT_EQ(r->get_Stereo_gain(), 1);
    EXPECT_DOUBLE_EQ(r->_tune_freq_win->counter()->value(), 95.0);
    EXPECT_FLOAT_EQ(r->blocks_multiply_const_vxx_0_0->k(), 0.5f);
    EXPECT_FLOAT_EQ(r->blocks_multiply_const_vxx_0_0_0->k(), 0.5f);
    EXPECT_EQ(r->low_pass_filter_0_0_0->taps(),
              gr::filter::firdes::low_pass(1, 96000.0, 15000.0, 2000.0,
                                           gr::fft::window::WIN_HAMMING, 6.76));

    r->stop();
    r->wait();
    r.reset();
    ASSERT_TRUE(server.wait_exit(30));
    const std::string commands = process_home().read_file("commands.log");
    EXPECT_EQ(lines_starting(commands, "set_freq "), std::vector<std::string>{ "set_freq 100000000" })
        << commands;
    EXPECT_EQ(lines_starting(commands, "set_gain "), std::vector<std::string>{ "set_gain 197" })
        << commands;
}

} // namespace
} // namespace kvq
