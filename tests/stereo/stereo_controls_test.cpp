// The stereo receiver's tuning and RF-gain controls acting on the running
// chain: an in-process receiver plays the test rtl_tcp server's stations while
// the test works its real widgets, and the server logs what reaches the radio.
#include "display_readout.h"
#include "in_process.h"
#include "stereo_playback.h"
#include "station_server.h"
#include "stereo_station.h"
#include "stereo/quelvin_stereo_tuner.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvq {
namespace {

using lines = station_server::lines;

// The commands logged after the first \p seen, all named \p name.
void expect_only(const lines& log, std::size_t seen, const std::string& name)
{
    ASSERT_GT(log.size(), seen);
    for (auto line = log.begin() + static_cast<std::ptrdiff_t>(seen); line != log.end(); ++line)
        EXPECT_EQ(line->rfind(name + " ", 0), 0u) << *line;
}

// Two stereo stations 500 kHz apart, one playing 1 kHz on the left, the other
// 2 kHz on the right: the tuning slider moves the radio from one to the other,
// the spectrum's axis follows, and the RF-gain slider's value reaches the radio.
TEST(stereo_controls, tuning_and_rf_gain_reach_the_front_end_and_switch_the_station)
{
    station_server server({ "freq=80000000,left=1000,right=0,level=0.5",
                            "freq=80500000,left=0,right=2000,level=0.5" },
                          "stereo");
    auto r = build_receiver<quelvin_stereo_tuner>("80", server.device());
    r->start(10000000);
    r->show();
    ASSERT_TRUE(play_until(stereo_settle_s + 1.0));
    std::size_t seen = server.wait_for_last("set_gain 197").size();

    const double tuned_at = wav_seconds();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(r->_tune_freq_win->slider(), Qt::Key_Right);
    EXPECT_EQ(r->_tune_freq_win->counter()->text(), "80.500");
    lines log = server.wait_for_last("set_freq 80500000");
    expect_only(log, seen, "set_freq");
    EXPECT_EQ(log.back(), "set_freq 80500000");
    seen = log.size();
    ASSERT_TRUE(play_until(tuned_at + stereo_settle_s + 1.0));
    const axis_span axis = read_spectrum(r->_qtgui_sink_x_0_win).frequency_mhz;
    EXPECT_NEAR(axis.lower, 80.5 - 0.512, 1e-9);
    EXPECT_NEAR(axis.upper, 80.5 + 0.512, 1e-9);

    for (int i = 0; i < 5; ++i)
        QTest::keyClick(r->_rf_gain_win->slider(), Qt::Key_Right);
    log = server.wait_for_last("set_gain 253");
    expect_only(log, seen, "set_gain");
    EXPECT_EQ(log.back(), "set_gain 253");

    r->stop();
    r->wait();
    const wav_audio wav = read_wav(process_home().wav_path());
    const channel_levels first = tone_levels(wav, 1000.0, tuned_at - 1.0, tuned_at);
    const channel_levels second =
        tone_levels(wav, 2000.0, tuned_at + stereo_settle_s, tuned_at + stereo_settle_s + 1.0);
    EXPECT_NEAR(first.left_db, played_level_db(0.5), 1.0);
    EXPECT_NEAR(second.right_db, played_level_db(0.5), 1.0);
    const channel_levels gone =
        tone_levels(wav, 1000.0, tuned_at + stereo_settle_s, tuned_at + stereo_settle_s + 1.0);
    EXPECT_LT(gone.left_db, played_level_db(0.5) - 40.0) << "the first station still plays";
}

} // namespace
} // namespace kvq
