// The mono receiver's controls acting on its running chain: an in-process
// receiver plays a recording or the test rtl_tcp server's stations into the
// WAV file while the tests work its real widgets.

#include "display_readout.h"
#include "in_process.h"
#include "mono_fixture.h"
#include "station_server.h"
#include "receiver/quelvin_mono_tuner.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvq {
namespace {

using lines = std::vector<std::string>;

// Settling time after a change before its effect is measured: the samples
// already in the chain's buffers still carry the old setting.
constexpr double settle_s = 0.5;

std::size_t frames_played() { return wav_frames_in_file(process_home().wav_path()); }

// The audio played from settle_s after frame \p change on, for \p seconds;
// runs the event loop until it has been played.
std::vector<float> audio_after(std::size_t change, double seconds)
{
    const std::size_t first = change + mono_frames(settle_s);
    const std::size_t last = first + mono_frames(seconds);
    for (int i = 0; i < 400 && frames_played() < last; ++i)
        pump_events(0.05);
    auto audio = wav_frames_between(process_home().wav_path(), first, last);
    EXPECT_EQ(audio.size(), last - first) << "the receiver stopped playing";
    return audio;
}

// A receiver built from the command-line values, streaming and shown; stopped
// in order at the end of the test.
struct playing_receiver {
    std::unique_ptr<quelvin_mono_tuner> r;

    playing_receiver(const std::string& freq, const std::string& dev_arg)
        : r(build_receiver<quelvin_mono_tuner>(freq, dev_arg))
    {
        r->start(10000000);
        r->show();
    }
    ~playing_receiver()
    {
        r->stop();
        r->wait();
    }
    quelvin_mono_tuner* operator->() const { return r.get(); }
};

void press(QWidget* w, Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(w, key);
}

// Types \p text into a control's counter and commits it with Enter.
void type_into(RangeWidget* control, const QString& text)
{
    auto* edit = control->counter()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The audio holds the tone at the level of a station modulated to 0.5 played
// at volume 50, with nothing else within 40 dB of it.
void expect_station_tone(const std::vector<float>& audio, double tone)
{
    EXPECT_NEAR(tone_level_db(audio, mono_audio_rate, tone), mono_tone_db(0.5), 0.5) << tone << " Hz";
    const spur worst = worst_spur(audio, mono_audio_rate, tone);
    EXPECT_LT(worst.relative_db, -40.0) << "beside " << tone << " Hz at " << worst.frequency << " Hz";
}

TEST(controls, volume_scales_the_playing_tone)
{
    playing_receiver r("80", mono_recording(process_home(), { "offset=0,left=1000,right=1000,level=0.5" }));
    const auto at_50 = audio_after(0, 1.0);
    const double reference = tone_amplitude(at_50, mono_audio_rate, 1000);
    EXPECT_NEAR(amplitude_db(reference), mono_tone_db(0.5), 0.5);

    struct step {
        const char* what;
        std::function<void(RangeWidget*)> move;
        const char* shown;
        double factor; // amplitude relative to volume 50
    };
    const step steps[] = {
        { "slider to its end", [](RangeWidget* w) { press(w->slider(), Qt::Key_End); }, "100", 2.0 },
        { "slider to its start", [](RangeWidget* w) { press(w->slider(), Qt::Key_Home); }, "0", 0.0 },
        { "25 typed into the counter", [](RangeWidget* w) { type_into(w, "25"); }, "25", 0.5 },
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        const std::size_t change = frames_played();
        s.move(r->_volume_win);
        EXPECT_EQ(r->_volume_win->counter()->text(), s.shown);
        const auto after = audio_after(change, 1.0);
        if (s.factor == 0.0) {
            const auto loudest = std::max_element(after.begin(), after.end(), [](float a, float b) {
                return std::abs(a) < std::abs(b);
            });
            EXPECT_TRUE(loudest == after.end() || *loudest == 0.0f) << *loudest;
        } else {
            const double gain_db = amplitude_db(tone_amplitude(after, mono_audio_rate, 1000) / reference);
            EXPECT_NEAR(gain_db, amplitude_db(s.factor), 0.3);
        }
    }
}

TEST(controls, tuning_retunes_the_front_end_and_switches_the_station)
{
    station_server server({ "freq=80000000,left=1000,right=1000,level=0.5",
                            "freq=80500000,left=2000,right=2000,level=0.5" });
    playing_receiver r("80", server.device());
    expect_station_tone(audio_after(0, 1.0), 1000);
    // Building set the front end up once; no setter has run.
    EXPECT_EQ(server.commands("set_freq"), lines{ "set_freq 80000000" });
    EXPECT_EQ(server.commands("set_gain"), lines{ "set_gain 197" });

    const std::size_t change = frames_played();
    press(r->_tune_freq_win->slider(), Qt::Key_Right, 5);
    EXPECT_EQ(r->_tune_freq_win->counter()->text(), "80.500");
    expect_station_tone(audio_after(change, 1.0), 2000);
    // The spectrum's axis has followed (the display takes the new range with
    // its next update), still as wide as the source rate.
    const axis_span axis = read_spectrum(r->_qtgui_sink_x_0_win).frequency_mhz;
    EXPECT_NEAR(axis.lower, 80.5 - 0.768, 1e-9);
    EXPECT_NEAR(axis.upper, 80.5 + 0.768, 1e-9);
    const lines tuned = server.commands("set_freq");
    ASSERT_FALSE(tuned.empty());
    EXPECT_EQ(tuned.back(), "set_freq 80500000");
}

TEST(controls, each_control_move_reaches_the_front_end_as_its_own_command)
{
    station_server server({ "freq=80000000,left=1000,right=1000" });
    playing_receiver r("80", server.device());
    std::size_t seen = server.wait_for_last("set_gain 197").size();

    struct step {
        const char* what;
        std::function<void()> move;
        const char* command; // the only command that the move may send
        const char* last;
    };
    const step steps[] = {
        { "rf_gain slider 20 -> 25", [&] { press(r->_rf_gain_win->slider(), Qt::Key_Right, 5); },
          "set_gain", "set_gain 253" },
        { "tune_freq counter 88.5", [&] { type_into(r->_tune_freq_win, "88.5"); }, "set_freq",
          "set_freq 88500000" },
        { "rf_gain counter 20", [&] { type_into(r->_rf_gain_win, "20"); }, "set_gain",
          "set_gain 197" },
        { "tune_freq slider to 76", [&] { press(r->_tune_freq_win->slider(), Qt::Key_Home); },
          "set_freq", "set_freq 76000000" },
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        s.move();
        const lines log = server.wait_for_last(s.last);
        ASSERT_GT(log.size(), seen);
        const lines added(log.begin() + static_cast<std::ptrdiff_t>(seen), log.end());
        seen = log.size();
        for (const auto& line : added)
            EXPECT_EQ(line.rfind(std::string(s.command) + " ", 0), 0u) << line;
        EXPECT_EQ(added.back(), s.last);
    }
    pump_events(0.5);
    EXPECT_EQ(server.log().size(), seen) << "commands that no control asked for";
}

struct start_case {
    const char* freq;
    const char* front_end;
    const char* counter;
    int slider;
};

void PrintTo(const start_case& c, std::ostream* out) { *out << c.freq; }

class start_frequency : public testing::TestWithParam<start_case>
{
};

TEST_P(start_frequency, outside_the_control_range_reaches_the_front_end_unchanged)
{
    station_server server({ "freq=80000000,left=1000,right=1000" });
    playing_receiver r(GetParam().freq, server.device());
    server.wait_for_last("set_gain 197");
    pump_events(0.7);
    EXPECT_EQ(server.commands("set_freq"), lines{ GetParam().front_end });
    EXPECT_EQ(server.commands("set_gain"), lines{ "set_gain 197" });
    EXPECT_EQ(r->_tune_freq_win->counter()->text(), GetParam().counter);
    EXPECT_EQ(r->_tune_freq_win->slider()->value(), GetParam().slider);
}

INSTANTIATE_TEST_SUITE_P(controls, start_frequency,
                         testing::Values(start_case{ "100", "set_freq 100000000", "95.000", 190 },
                                         start_case{ "70", "set_freq 70000000", "76.000", 0 }),
                         [](const auto& info) { return std::string("at_") + info.param.freq; });

} // namespace
} // namespace kvq
