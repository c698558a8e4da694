/*
 * Builds signals as sums of cosines with known frequency, amplitude and phase, and checks that the
 * analysis functions give those numbers back within set tolerances. One test measures a tone
 * beside a weaker spur, one covers a lone tone, silence and the limits of the search band, and one
 * cuts a ramp by time.
 */
#include "tone_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// One cosine of a test signal, with linear amplitude (full scale = 1) and phase in radians. This
// is the form tone_phasor reports, so its argument compares directly with phase.
struct component {
    double frequency;
    double amplitude;
    double phase; // of A*cos(w*t + phase)
};

std::vector<float> signal(double rate, double seconds, const std::vector<component>& parts)
{
    std::vector<float> x(static_cast<std::size_t>(rate * seconds));
    for (std::size_t n = 0; n < x.size(); ++n) {
        double v = 0.0;
        for (const component& c : parts)
            v += c.amplitude * std::cos(2 * pi * c.frequency * static_cast<double>(n) / rate + c.phase);
        x[n] = static_cast<float>(v);
    }
    return x;
}

TEST(tools, tone_analysis_measures_tone_and_worst_spur)
{
    struct tone_case {
        double rate;
        double seconds;
        component tone;
        component spur;
    };
    // Tones off the FFT bins, spurs above and below, a spur near the tone's
    // main lobe edge.
    const tone_case cases[] = {
        { 48000, 0.5, { 1000, 0.5, 0.3 }, { 3000, 0.0005, 0.0 } },
        { 48000, 1.0, { 997.3, 1.0, -2.0 }, { 60, 0.01, 1.0 } },
        { 48000, 0.25, { 12345.6, 0.1, 1.5 }, { 12500, 0.001, 0.0 } },
        { 384000, 0.1, { 19000, 0.1, -pi / 2 }, { 14000, 0.0001, 0.0 } },
    };
    for (const tone_case& c : cases) {
        SCOPED_TRACE(c.tone.frequency);
        const auto x = signal(c.rate, c.seconds, { c.tone, c.spur });
        const std::complex<double> p = kvq::tone_phasor(x, c.rate, c.tone.frequency);
        EXPECT_NEAR(std::abs(p), c.tone.amplitude, 1e-4 * c.tone.amplitude);
        // Angles are equal modulo 2*pi; remainder folds the difference into -pi..pi, so 3.1
        // against -3.1 counts as about 0.08 and not 6.2.
        EXPECT_NEAR(std::remainder(std::arg(p) - c.tone.phase, 2 * pi), 0.0, 1e-3);
        EXPECT_NEAR(kvq::tone_level_db(x, c.rate, c.tone.frequency), 20 * std::log10(c.tone.amplitude), 1e-3);

        const kvq::spur s = kvq::worst_spur(x, c.rate, c.tone.frequency);
        // The tolerance is two steps of rate / size: 24000 samples at 48000 Hz give 2 Hz steps, so
        // the first spur may read 2996 to 3004 Hz.
        EXPECT_NEAR(s.frequency, c.spur.frequency, 2 * c.rate / static_cast<double>(x.size()));
        EXPECT_NEAR(s.level_db, 20 * std::log10(c.spur.amplitude), 1.0);
        EXPECT_NEAR(s.relative_db, 20 * std::log10(c.spur.amplitude / c.tone.amplitude), 1.0);
        EXPECT_DOUBLE_EQ(kvq::worst_spur_db(x, c.rate, c.tone.frequency), s.relative_db);
    }
}

TEST(tools, tone_analysis_pure_tone_and_silence)
{
    // The floor is the window's side lobes, -92 dB.
    const auto pure = signal(48000, 0.5, { { 1000, 0.5, 0.0 } });
    EXPECT_LT(kvq::worst_spur_db(pure, 48000, 1000), -90.0);
    // Outside the analysed band a strong component does not count.
    EXPECT_LT(kvq::worst_spur_db(signal(48000, 0.5, { { 1000, 0.5, 0.0 }, { 17000, 0.5, 0.0 } }),
                                 48000, 1000),
              -90.0);
    const std::vector<float> silence(24000, 0.0f);
    EXPECT_EQ(kvq::tone_level_db(silence, 48000, 1000), -INFINITY);
    EXPECT_EQ(kvq::worst_spur(silence, 48000, 0).level_db, -INFINITY);
    // Without a tone the whole band counts and levels are absolute.
    const kvq::spur s = kvq::worst_spur(pure, 48000, 0);
    EXPECT_NEAR(s.frequency, 1000, 5);
    EXPECT_NEAR(s.level_db, 20 * std::log10(0.5), 1.0);
    EXPECT_EQ(s.relative_db, s.level_db);
}

TEST(tools, tone_analysis_slices_by_time)
{
    std::vector<float> x(1000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(i);
    // At 100 samples per second this is index 200 up to but not including 350. Each sample holds
    // its own index, so the first value shows where the cut began.
    const auto s = kvq::slice_seconds(x, 100, 2.0, 3.5);
    ASSERT_EQ(s.size(), 150u);
    EXPECT_EQ(s.front(), 200.0f);
    // Starts at index 800; the end is clipped from 2000 to 1000.
    EXPECT_EQ(kvq::slice_seconds(x, 100, 8.0, 20.0).size(), 200u);
    EXPECT_TRUE(kvq::slice_seconds(x, 100, 30.0, 40.0).empty());
}

} // namespace
