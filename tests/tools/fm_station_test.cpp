// The synthetic stations, checked with stock GNU Radio blocks against the
// analytic broadcast baseband: 75 kHz deviation, 50 us pre-emphasis, and the
// pilot-tone stereo multiplex.

#include "discriminator.h"
#include "fm_recording.h"
#include "fm_station_model.h"
#include "harness.h"

#include <osmosdr/source.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
// Must agree with the "1536000" that record() passes to the tool as text.
constexpr double rate = 1536000;

// An amplitude of 0 states that the tone must be absent; its phase is then ignored.
struct expected_tone {
    double frequency;
    double amplitude;
    double phase; // of A*cos(w*t + phase), t from the start of the recording
};

// |1 + j*w*tau| and arg(1 + j*w*tau) of the pre-emphasis, written out.
double emphasis_gain(double f)
{
    // Has its own 50e-6 and does not call the model, so a changed time constant there makes these
    // tests fail.
    return std::sqrt(1.0 + std::pow(2 * pi * f * 50e-6, 2));
}

double emphasis_phase(double f)
{
    return std::atan(2 * pi * f * 50e-6);
}

// A pre-emphasised sine tone of the given level, as it appears in m(t).
expected_tone sine(double f, double level, double factor = 1.0)
{
    // The -pi / 2 turns the model's sine into the cosine that expected_tone describes. The factor
    // is the share of the tone in m(t): 0.5 for one channel in mono, 0.45 for one channel in
    // stereo and 0.9 for both.
    return { f, factor * level * emphasis_gain(f), emphasis_phase(f) - pi / 2 };
}

// Writes a recording with the fm_station tool and returns its path.
std::string record(const kvq::test_home& home, const std::string& mode,
                   const std::vector<std::string>& stations, double seconds = 0.25)
{
    // The name is fixed, so a second recording in the same home replaces the first; callers must
    // read one before making the next.
    const std::string path = home.dir() + "/station.cf32";
    std::vector<std::string> args{ "--out", path, "--rate", "1536000", "--seconds",
                                   std::to_string(seconds), "--mode", mode };
    for (const std::string& s : stations) {
        args.push_back("--station");
        args.push_back(s);
    }
    kvq::program_run tool(home, KVQ_FM_STATION, args);
    // gtest's ASSERT macros need a function returning void, so a failed run carries on here;
    // file_size then throws if there is no file.
    EXPECT_TRUE(tool.wait_exit(60));
    EXPECT_EQ(tool.exit_code(), 0) << tool.stderr_text();
    // A sample takes 8 bytes, so the default 0.25 s is 384000 samples or 3072000 bytes.
    EXPECT_EQ(std::filesystem::file_size(path),
              static_cast<std::uintmax_t>(8 * std::llround(rate * seconds)));
    return path;
}

void expect_tones(const std::vector<float>& baseband, double baseband_rate,
                  const std::vector<expected_tone>& tones, double tolerance)
{
    for (const expected_tone& t : tones) {
        SCOPED_TRACE(t.frequency);
        const std::complex<double> p = kvq::tone_phasor(baseband, baseband_rate, t.frequency);
        // The tolerance is relative, with a floor of 1e-6 that alone decides when the expected
        // amplitude is 0.
        EXPECT_NEAR(std::abs(p), t.amplitude, tolerance * t.amplitude + 1e-6);
        if (t.amplitude > 0.0) {
            // remainder() takes the difference to the nearest multiple of 2 * pi, so an expected
            // phase such as theta + pi matches a measured one on the other side of the wrap. A
            // tolerance of 1e-4 allows 2.1e-3 rad.
            EXPECT_NEAR(std::remainder(std::arg(p) - t.phase, 2 * pi), 0.0, 20 * tolerance + 1e-4);
        }
    }
}

TEST(tools, station_mono)
{
    struct mono_case {
        std::string station;
        std::vector<expected_tone> tones;
    };
    // The recordings are not retuned, so an offset shows up as a constant in m: 250000 Hz adds
    // 250000 / 75000 = 3.33. Tones in a single channel arrive at half level because mono averages
    // the two channels.
    const mono_case cases[] = {
        { "offset=0,left=1000,right=1000,level=0.5", { sine(1000, 0.5) } },
        { "offset=250000,left=3000,right=3000,level=0.2", { sine(3000, 0.2) } },
        { "offset=-400000,left=15000,right=15000,level=0.1", { sine(15000, 0.1) } },
        { "offset=0,left=1000,right=0,level=0.5", { sine(1000, 0.5, 0.5) } },
        { "offset=100000,left=1000,right=2000,left_level=0.4,right_level=0.2",
          { sine(1000, 0.4, 0.5), sine(2000, 0.2, 0.5) } },
    };
    kvq::test_home home;
    for (const mono_case& c : cases) {
        SCOPED_TRACE(c.station);
        const auto m = kvq::discriminate_file(record(home, "mono", { c.station }), rate, 0, 1);
        // The discriminator yields phase steps between samples, one fewer than the 384000 samples
        // of a quarter second.
        ASSERT_EQ(m.size(), static_cast<std::size_t>(rate / 4) - 1);
        expect_tones(m, rate, c.tones, 1e-4);
        if (c.tones.size() == 1)
            EXPECT_LT(kvq::worst_spur_db(m, rate, c.tones[0].frequency, 20, 100000), -80.0);
        else
            EXPECT_LT(kvq::worst_spur(m, rate, 0, 2500, 100000).level_db, -100.0);
    }
}

TEST(tools, station_stereo)
{
    const expected_tone pilot{ 19000, 0.1, -pi / 2 };
    // The 0.5 here is the level in the station texts, which makes a 0.524 and the side tones 0.9 *
    // a / 4 = 0.118.
    const double a = 0.5 * emphasis_gain(1000); // one channel's tone in m(t)
    // The product sin(x + theta) * sin(y) is half of cos(y - x - theta) - cos(y + x + theta). With
    // left alone, the tone at 37 kHz therefore has phase -theta and the one at 39 kHz theta + pi;
    // right alone changes the sign of both, adding pi to each.
    const double theta = emphasis_phase(1000);
    struct stereo_case {
        std::string station;
        std::vector<expected_tone> tones;
    };
    // (L-R)/2 sin(2 wp t) puts (L-R)/4 on each side of 38 kHz; the sign of
    // the upper side tells left from right.
    const stereo_case cases[] = {
        { "left=1000,right=0,level=0.5",
          { pilot, sine(1000, 0.5, 0.45), { 37000, 0.9 * a / 4, -theta }, { 39000, 0.9 * a / 4, theta + pi } } },
        { "left=0,right=1000,level=0.5",
          { pilot, sine(1000, 0.5, 0.45), { 37000, 0.9 * a / 4, pi - theta }, { 39000, 0.9 * a / 4, theta } } },
        { "left=1000,right=1000,level=0.5",
          { pilot, sine(1000, 0.5, 0.9), { 37000, 0.0, 0.0 }, { 39000, 0.0, 0.0 } } },
        { "offset=-200000,left=0,right=0",
          { pilot, { 1000, 0.0, 0.0 }, { 38000, 0.0, 0.0 } } },
    };
    kvq::test_home home;
    for (const stereo_case& c : cases) {
        SCOPED_TRACE(c.station);
        const auto mpx = kvq::discriminate_file(record(home, "stereo", { c.station }), rate, 0, 1);
        expect_tones(mpx, rate, c.tones, 1e-4);
    }
}

TEST(tools, station_pair_selects_by_offset)
{
    kvq::test_home home;
    // The second text sets its own mode, which overrides the mono given for the whole recording,
    // so the file holds one station of each kind.
    const std::string path =
        record(home, "mono",
               { "offset=-300000,left=1000,right=1000,level=0.5",
                 "offset=300000,left=2000,right=2000,level=0.5,mode=stereo" });
    struct pick {
        double centre;
        double heard;
        double other;
    };
    // Both picks read the same file, so what is heard depends on the centre alone: the wanted tone
    // at its level, and the other station's at least 80 dB down.
    for (const pick& p : { pick{ -300000, 1000, 2000 }, pick{ 300000, 2000, 1000 } }) {
        SCOPED_TRACE(p.centre);
        const double audio_rate = rate / 4;
        // Decimation by 4 leaves 384000 values per second, and the slice skips the first 10 ms of
        // the filter's output.
        const auto m = kvq::slice_seconds(kvq::discriminate_file(path, rate, p.centre, 4),
                                          audio_rate, 0.01, 1.0);
        const double factor = p.heard == 2000 ? 0.9 : 1.0; // the stereo station's sum
        // The channel filter delays the tone; only its level is compared.
        EXPECT_NEAR(kvq::tone_amplitude(m, audio_rate, p.heard), sine(p.heard, 0.5, factor).amplitude,
                    1e-2 * sine(p.heard, 0.5, factor).amplitude);
        EXPECT_LT(kvq::tone_level_db(m, audio_rate, p.other), -80.0);
        // The pilot has amplitude 0.1 in the stereo station and is absent from the mono one, so
        // 0.05 separates the two.
        EXPECT_EQ(kvq::tone_amplitude(m, audio_rate, 19000) > 0.05, p.heard == 2000);
    }
}

TEST(tools, station_recording_loops_seamlessly)
{
    struct loop_case {
        std::string station;
        double seconds;
        bool seamless;
    };
    // The failing cases miss by half a cycle: 1001 Hz makes 500.5 cycles in 0.5 s, and a carrier
    // of 100000.5 Hz ends its second on a half cycle.
    const loop_case cases[] = {
        { "offset=100000,left=1000,right=3000,mode=stereo", 1.0, true },
        { "offset=-250000,left=1000,right=15000", 0.5, true },
        { "offset=0,left=1001,right=1001,mode=stereo", 0.5, false },
        { "offset=100000.5,left=1000,right=1000", 1.0, false },
    };
    for (const loop_case& c : cases) {
        SCOPED_TRACE(c.station);
        const std::vector<kvq::fm_station> stations{ kvq::parse_station(c.station) };
        const auto x = kvq::synthesize_recording(stations, rate, c.seconds);
        EXPECT_EQ(kvq::loops_seamlessly(stations, rate, x.size()), c.seamless);
        // Across the loop point the phase steps as between any two samples.
        const double last_t = static_cast<double>(x.size() - 1) / rate;
        // The last sample is written before its own baseband advances the phase, so the step to
        // the next sample follows from the baseband at last_t. In a seamless loop, the first
        // sample of the recording is that next sample.
        const double step = 2 * pi *
                            (stations[0].carrier + 75000 * kvq::station_baseband(stations[0], last_t)) /
                            rate;
        // Multiplying by the conjugate gives the phase from the last sample to the first; what
        // remains after the expected step is the jump a listener would hear as a click.
        const double jump = std::remainder(std::arg(x.front() * std::conj(x.back())) - step, 2 * pi);
        if (c.seamless)
            EXPECT_NEAR(jump, 0.0, 1e-5);
        else
            EXPECT_GT(std::abs(jump), 1e-3);
    }
}

// The receivers read recordings through gr-osmosdr's file source, which
// repeats the file; across the loop point the tone goes on without a click.
TEST(tools, station_through_osmosdr_file_source)
{
    kvq::test_home home;
    const double seconds = 0.2;
    const std::string path = record(home, "stereo", { "offset=0,left=1000,right=1000,level=0.5" }, seconds);
    auto source = osmosdr::source::make("numchan=1 file=" + path +
                                        ",rate=1536000,freq=80e6,repeat=true,throttle=false");
    // The repeating source has no end, so the sample limit stops the run: 768000 samples, two and
    // a half passes through the 307200 in the file.
    const auto mpx = kvq::discriminate(source, rate, 0, 1, static_cast<std::uint64_t>(2.5 * seconds * rate));
    ASSERT_GE(mpx.size(), static_cast<std::size_t>(2.4 * seconds * rate));
    // The slice starts 0.15 s in, after whole cycles of both tones.
    const auto across_loop = kvq::slice_seconds(mpx, rate, 0.75 * seconds, 1.25 * seconds);
    // At 0.15 s the tone has made 150 cycles and the pilot 2850, so the phases expected at time 0
    // hold for the slice too, although it crosses the loop point at 0.2 s.
    expect_tones(across_loop, rate, { sine(1000, 0.5, 0.9), { 19000, 0.1, -pi / 2 } }, 1e-4);
    EXPECT_LT(kvq::worst_spur(across_loop, rate, 0, 20000, 100000).level_db, -100.0);
}

TEST(tools, station_tool_rejects_bad_arguments)
{
    kvq::test_home home;
    const std::string out = home.dir() + "/x.cf32";
    // The cases fail at different stages. A length of 0 is refused by recording_samples after the
    // stations have been parsed, and the mode "quad" by parse_station, in the field that the tool
    // puts in front of the station text.
    const std::vector<std::vector<std::string>> bad = {
        {},
        { "--out", out, "--rate", "1536000", "--seconds", "1" },
        { "--out", out, "--rate", "1536000", "--seconds", "1", "--station", "colour=red" },
        { "--out", out, "--rate", "fast", "--seconds", "1", "--station", "offset=0" },
        { "--out", out, "--rate", "1536000", "--seconds", "0", "--station", "offset=0" },
        { "--out", out, "--rate", "1536000", "--seconds", "1", "--mode", "quad", "--station", "left=1" },
        { "--out", out, "--rate", "1536000", "--seconds", "1", "--gain", "3", "--station", "left=1" },
    };
    for (const auto& args : bad) {
        kvq::program_run tool(home, KVQ_FM_STATION, args);
        ASSERT_TRUE(tool.wait_exit(30));
        // Status 2 comes from the tool's own handler, so a crash or an uncaught exception does not
        // pass as a rejection.
        EXPECT_EQ(tool.exit_code(), 2) << tool.stderr_text();
        EXPECT_NE(tool.stderr_text().find("usage:"), std::string::npos);
    }
}

} // namespace
