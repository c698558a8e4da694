// The Stereo check box and the volume acting on a running stereo receiver,
// heard in the WAV file that its audio sink writes.
#include "in_process.h"
#include "stereo_playback.h"
#include "stereo_station.h"
#include "stereo/quelvin_stereo_tuner.h"

#include <gnuradio/filter/firdes.h>
#include <QCheckBox>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kvq {
namespace {

// Long enough for the samples in flight behind a change to reach the file
// and for the filters after the change (difference low-pass, resampler,
// de-emphasis) to forget what came before.
constexpr double flush_s = 0.5;

std::vector<float> difference_taps(int gain)
{
    return gr::filter::firdes::low_pass(gain, 96000.0, 15000.0, 2000.0,
                                        gr::fft::window::WIN_HAMMING, 6.76);
}

void click(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect area = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, area.center());
}

float largest_difference(const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

class stereo_switch : public testing::Test
{
protected:
    void SetUp() override
    {
        r = build_receiver<quelvin_stereo_tuner>(
            "80", stereo_station_device(process_home(), "left=1000,right=0,level=0.5"));
        box = r->findChild<QCheckBox*>();
        ASSERT_NE(box, nullptr);
    }

    void play()
    {
        r->start(10000000);
        r->show();
        ASSERT_TRUE(play_until(stereo_settle_s + 1.0));
    }

    //! The box, the variable and the difference low-pass all say \p gain.
    void expect_stereo_gain(int gain) const
    {
        EXPECT_EQ(box->isChecked(), gain == 1);
        EXPECT_EQ(r->get_Stereo_gain(), gain);
        EXPECT_EQ(r->low_pass_filter_0_0_0->taps(), difference_taps(gain));
    }

    //! Clicks the box while the receiver plays, checks that the click changed
    //! its state once, to \p gain, and plays on; returns when it clicked, in
    //! seconds of audio.
    double click_while_playing(const QSignalSpy& changes, int gain)
    {
        const double clicked_at = wav_seconds();
        const int changes_before = changes.count();
        click(box);
        EXPECT_EQ(changes.count(), changes_before + 1);
        expect_stereo_gain(gain);
        EXPECT_TRUE(play_until(clicked_at + flush_s + 1.0));
        return clicked_at;
    }

    wav_audio stop_and_read()
    {
        r->stop();
        r->wait();
        return read_wav(process_home().wav_path());
    }

    std::unique_ptr<quelvin_stereo_tuner> r;
    QCheckBox* box = nullptr;
};

TEST_F(stereo_switch, unchecking_plays_the_sum_on_both_channels_and_checking_restores_stereo)
{
    QSignalSpy changes(box, &QCheckBox::stateChanged);
    play();

    const double unchecked_at = click_while_playing(changes, 0);
    const double checked_at = click_while_playing(changes, 1);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(r->get_volume(), 50);
    EXPECT_DOUBLE_EQ(r->get_tune_freq(), 80.0);
    EXPECT_DOUBLE_EQ(r->get_rf_gain(), 20.0);

    const wav_audio wav = stop_and_read();
    const channel_levels stereo = tone_levels(wav, 1000.0, unchecked_at - 1.0, unchecked_at);
    EXPECT_GE(stereo.left_db - stereo.right_db, 30.0);

    const auto from = static_cast<std::ptrdiff_t>((unchecked_at + flush_s) * stereo_audio_rate);
    const auto to = static_cast<std::ptrdiff_t>(checked_at * stereo_audio_rate);
    const std::vector<float> left(wav.samples[0].begin() + from, wav.samples[0].begin() + to);
    const std::vector<float> right(wav.samples[1].begin() + from, wav.samples[1].begin() + to);
    EXPECT_LE(largest_difference(left, right), 1e-6f);
    EXPECT_NEAR(tone_level_db(left, stereo_audio_rate, 1000.0), played_level_db(0.25), 0.5);

    const channel_levels restored =
        tone_levels(wav, 1000.0, checked_at + flush_s, checked_at + flush_s + 1.0);
    EXPECT_NEAR(restored.left_db, played_level_db(0.5), 0.5);
    EXPECT_GE(restored.left_db - restored.right_db, 30.0);
}

// One notification per change of the box: the handler's call of the setter
// sets the box to the state that it already shows, which emits nothing.
TEST_F(stereo_switch, a_setter_call_moves_the_box_with_one_notification)
{
    QSignalSpy changes(box, &QCheckBox::stateChanged);
    r->set_Stereo_gain(0);
    EXPECT_EQ(changes.count(), 1);
    expect_stereo_gain(0);

    r->set_Stereo_gain(0);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(stereo_switch, a_gain_other_than_0_or_1_is_refused_and_changes_nothing)
{
    QSignalSpy changes(box, &QCheckBox::stateChanged);
    for (const int gain : { 2, -1 }) {
        EXPECT_THROW(r->set_Stereo_gain(gain), std::invalid_argument) << gain;
        expect_stereo_gain(1);
    }
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(stereo_switch, volume_0_silences_both_channels_while_the_flowgraph_runs_on)
{
    play();
    const double silenced_at = wav_seconds();
    QTest::keyClick(r->_volume_win->slider(), Qt::Key_Home);
    EXPECT_EQ(r->get_volume(), 0);
    EXPECT_EQ(r->blocks_multiply_const_vxx_0_0->k(), 0.0f);
    EXPECT_EQ(r->blocks_multiply_const_vxx_0_0_0->k(), 0.0f);
    ASSERT_TRUE(play_until(silenced_at + flush_s + 1.0));

    const wav_audio wav = stop_and_read();
    const channel_levels before = tone_levels(wav, 1000.0, silenced_at - 1.0, silenced_at);
    EXPECT_NEAR(before.left_db, played_level_db(0.5), 0.5);
    const auto from = static_cast<std::ptrdiff_t>((silenced_at + flush_s) * stereo_audio_rate);
    for (int channel = 0; channel < 2; ++channel) {
        const auto& samples = wav.samples[channel];
        ASSERT_GE(samples.end() - samples.begin(), from + 48000);
        EXPECT_TRUE(std::all_of(samples.begin() + from, samples.end(), [](float s) { return s == 0.0f; }))
            << "channel " << channel;
    }
}

} // namespace
} // namespace kvq
