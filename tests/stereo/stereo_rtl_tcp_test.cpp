// The real program in stereo mode, playing a station from the loopback
// rtl_tcp server that sends as a dongle does, with the network payload raised
// in the device string, beside the same station played from a recording.
#include "stereo_program.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace kvq {
namespace {

constexpr double left_tone = 1000.0;
constexpr double right_tone = 1500.0;
const std::string station = "left=1000,right=1500,level=0.5";

//! What the receiver played of each tone on each channel, in dBFS.
struct played_tones {
    channel_levels left_tone_db;
    channel_levels right_tone_db;
};

void PrintTo(const played_tones& p, std::ostream* out)
{
    *out << "left tone " << p.left_tone_db.left_db << " / " << p.left_tone_db.right_db
         << " dBFS, right tone " << p.right_tone_db.left_db << " / " << p.right_tone_db.right_db
         << " dBFS (left / right channel)";
}

//! Plays \p tuner for a measurement and ends it, then measures both tones
//! (false, with failures added, when it does not play or end cleanly).
bool finish(program_run& tuner, const test_home& home, played_tones& played)
{
    if (!play_then_terminate(tuner))
        return false;
    const wav_audio wav = read_wav(home.wav_path());
    played = { tone_levels(wav, left_tone, stereo_settle_s, stereo_played_s),
               tone_levels(wav, right_tone, stereo_settle_s, stereo_played_s) };
    return true;
}

struct payload_case {
    const char* name;
    const char* psize; ///< bytes per network payload
};

void PrintTo(const payload_case& c, std::ostream* out) { *out << c.name; }

class stereo_rtl_tcp : public testing::TestWithParam<payload_case>
{
};

// With the source's buffers following the payload, no call asks the rtl_tcp
// source for more than it holds: the receiver keeps playing and ends cleanly,
// each tone stays on its own channel, and the levels are the recording's to
// within 0.1 dB (the 8-bit samples add only noise), the separation (34.6 dB
// at 1 kHz, 32.1 dB at 1.5 kHz from the recording) within 1 dB of it.
TEST_P(stereo_rtl_tcp, a_raised_payload_plays_as_the_recording_does)
{
    const payload_case& c = GetParam();
    const test_home recording_home;
    const test_home network_home;
    rtl_tcp_run server(network_home, { "--log", network_home.dir() + "/commands.log", "--mode",
                                       "stereo", "--pacing", "dongle", "--lifetime", "60",
                                       "--station", "freq=80000000," + station });
    ASSERT_GT(server.port(), 0);

    // Both play at once, in real time.
    auto from_recording = start_stereo_program(recording_home, stereo_station_device(recording_home, station));
    auto from_network =
        start_stereo_program(network_home, "rtl_tcp=" + server.address() + ",psize=" + c.psize);
    played_tones recorded{};
    played_tones received{};
    const bool recording_played = finish(*from_recording, recording_home, recorded);
    ASSERT_TRUE(finish(*from_network, network_home, received));
    ASSERT_TRUE(recording_played);

    const auto separation = [](const played_tones& p) {
        return channel_levels{ p.left_tone_db.left_db - p.left_tone_db.right_db,
                               p.right_tone_db.right_db - p.right_tone_db.left_db };
    };
    const channel_levels recorded_separation = separation(recorded);
    const channel_levels received_separation = separation(received);
    RecordProperty("from_server", testing::PrintToString(received));
    RecordProperty("from_recording", testing::PrintToString(recorded));
    SCOPED_TRACE(testing::PrintToString(received) + " from the server, " +
                 testing::PrintToString(recorded) + " from the recording");
    EXPECT_NEAR(received.left_tone_db.left_db, recorded.left_tone_db.left_db, 0.1);
    EXPECT_NEAR(received.right_tone_db.right_db, recorded.right_tone_db.right_db, 0.1);
    EXPECT_GE(received_separation.left_db, 25.0);
    EXPECT_GE(received_separation.right_db, 25.0);
    EXPECT_NEAR(received_separation.left_db, recorded_separation.left_db, 1.0);
    EXPECT_NEAR(received_separation.right_db, recorded_separation.right_db, 1.0);
}

// 1 MiB: the source's buffers reach the rate's size (65,536 samples). 32 KiB:
// the payload (16,384 samples) is the smaller, and buffers sized for the rate
// would overrun the source.
INSTANTIATE_TEST_SUITE_P(e2e, stereo_rtl_tcp,
                         testing::Values(payload_case{ "psize_1MiB", "1048576" },
                                         payload_case{ "psize_32KiB", "32768" }),
                         [](const testing::TestParamInfo<payload_case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace kvq
