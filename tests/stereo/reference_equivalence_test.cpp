// Both receivers compute the audio of the direct-form reference chain: the
// same recording played through a receiver (its real flowgraph, with float
// taps on its volume stages) and through the stock-block chain of
// reference_chain.h gives the same samples, to float rounding, once the
// filters have filled.
#include "fm_recording.h"
#include "in_process.h"
#include "reference_chain.h"
#include "receiver/quelvin_mono_tuner.h"
#include "stereo/quelvin_stereo_tuner.h"

#include <gnuradio/blocks/file_source.h>
#include <gnuradio/blocks/vector_sink.h>
#include <gnuradio/gr_complex.h>
#include <gnuradio/top_block.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kvq {
namespace {

constexpr double audio_rate = 48000.0;
constexpr double recording_s = 3.0;
// Differences are compared from here on: by then every filter's history
// holds signal and the PLL has locked.
constexpr double compare_from_s = 1.0;
constexpr double tolerance = 1e-5; // of full scale, which is 1.0

using channels = std::vector<std::vector<float>>;

// A station at the centre and a stronger neighbour inside the source's band,
// which the channel filter has to remove.
std::string write_recording(reference_mode mode)
{
    const std::string kind = mode == reference_mode::stereo ? "stereo" : "mono";
    const double neighbour_hz = mode == reference_mode::stereo ? 300000.0 : 400000.0;
    const std::string path = process_home().dir() + "/station.iq";
    write_fm_recording(path,
                       { parse_station("mode=" + kind + ",offset=0,left=1000,right=440,level=0.5"),
                         parse_station("mode=mono,offset=" + std::to_string(neighbour_hz) +
                                       ",left=700,level=0.8,amp=2") },
                       reference_source_rate(mode), recording_s);
    return path;
}

std::vector<gr::blocks::vector_sink_f::sptr>
tap(const gr::top_block_sptr& tb, const std::vector<gr::basic_block_sptr>& outputs)
{
    std::vector<gr::blocks::vector_sink_f::sptr> sinks;
    for (const auto& output : outputs) {
        sinks.push_back(gr::blocks::vector_sink_f::make());
        tb->connect(output, 0, sinks.back(), 0);
    }
    return sinks;
}

channels collected(const std::vector<gr::blocks::vector_sink_f::sptr>& sinks)
{
    channels out;
    for (const auto& sink : sinks)
        out.push_back(sink->data());
    return out;
}

// The receiver plays the file once, unthrottled, so no sample is dropped or
// repeated and its output lines up with the reference's sample for sample.
template <class R>
channels play_receiver(const std::string& path, reference_mode mode,
                       const std::function<std::vector<gr::basic_block_sptr>(const R&)>& volumes)
{
    const auto r = build_receiver<R>(
        "80", "file=" + path + ",rate=" + std::to_string(std::lround(reference_source_rate(mode))) +
                  ",freq=80e6,repeat=false,throttle=false");
    const auto sinks = tap(r->flowgraph(), volumes(*r));
    r->start(10000000);
    r->wait();
    return collected(sinks);
}

channels play_reference(const std::string& path, reference_mode mode)
{
    auto tb = gr::make_top_block("reference");
    auto source = gr::blocks::file_source::make(sizeof(gr_complex), path.c_str(), false);
    const auto sinks = tap(tb, connect_reference_chain(tb, source, mode));
    tb->run();
    return collected(sinks);
}

void expect_same_audio(const channels& receiver, const channels& reference)
{
    ASSERT_EQ(receiver.size(), reference.size());
    const auto from = static_cast<std::size_t>(compare_from_s * audio_rate);
    for (std::size_t c = 0; c < reference.size(); ++c) {
        const std::vector<float>& a = receiver[c];
        const std::vector<float>& b = reference[c];
        // Both start with the first sample of the recording; at its end an FFT
        // filter keeps back the part of a block it has not filled, so one
        // output may end a little earlier.
        const std::size_t n = std::min(a.size(), b.size());
        EXPECT_LT(std::max(a.size(), b.size()) - n, 0.05 * audio_rate) << "channel " << c;
        ASSERT_GT(n, from + audio_rate) << "channel " << c;
        float largest = 0.0f;
        float peak = 0.0f;
        std::size_t at = from;
        for (std::size_t i = from; i < n; ++i) {
            peak = std::max(peak, std::abs(b[i]));
            const float d = std::abs(a[i] - b[i]);
            if (d > largest) {
                largest = d;
                at = i;
            }
        }
        std::printf("channel %zu: largest difference %.3g at sample %zu, peak %.3f\n", c,
                    static_cast<double>(largest), at, static_cast<double>(peak));
        // A silent chain would match a silent reference; the tone must be there.
        EXPECT_GT(peak, 0.1f) << "channel " << c;
        EXPECT_LE(largest, tolerance) << "channel " << c << " at sample " << at << ": receiver "
                                      << a[at] << ", reference " << b[at];
    }
}

TEST(equivalence, mono_receiver_plays_the_direct_form_chains_audio)
{
    const std::string path = write_recording(reference_mode::mono);
    const channels receiver = play_receiver<quelvin_mono_tuner>(
        path, reference_mode::mono, [](const quelvin_mono_tuner& r) {
            return std::vector<gr::basic_block_sptr>{ r.blocks_multiply_const_vxx_0 };
        });
    expect_same_audio(receiver, play_reference(path, reference_mode::mono));
}

TEST(equivalence, stereo_receiver_plays_the_direct_form_chains_audio)
{
    const std::string path = write_recording(reference_mode::stereo);
    const channels receiver = play_receiver<quelvin_stereo_tuner>(
        path, reference_mode::stereo, [](const quelvin_stereo_tuner& r) {
            return std::vector<gr::basic_block_sptr>{ r.blocks_multiply_const_vxx_0_0_0,
                                                      r.blocks_multiply_const_vxx_0_0 };
        });
    expect_same_audio(receiver, play_reference(path, reference_mode::stereo));
}

} // namespace
} // namespace kvq
