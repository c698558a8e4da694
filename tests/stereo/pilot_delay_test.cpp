// The pilot-path delay puts the regenerated 38 kHz carrier in phase with the
// subcarrier only together with the group delays of the two band-passes that
// the stereo receiver designs. If the filter design ever yields other lengths,
// this test says so before the channels swap.
#include "stereo/quelvin_stereo_tuner.h"

#include <gnuradio/filter/firdes.h>
#include <gtest/gtest.h>
#include <cmath>

namespace kvq {
namespace {

using gr::fft::window;
using gr::filter::firdes;

TEST(stereo_pilot_delay, puts_the_carrier_at_three_quarters_of_a_cycle)
{
    const double rate = 96000.0;
    const auto pilot = firdes::band_pass(1, rate, 17000.0, 21000.0, 1000.0, window::WIN_HAMMING, 6.76);
    const auto carrier = firdes::band_pass(2, rate, 35000.0, 41000.0, 1000.0, window::WIN_HAMMING, 6.76);
    ASSERT_EQ(pilot.size() % 2, 1u);
    ASSERT_EQ(carrier.size() % 2, 1u);

    const double lag = pilot_delay + (pilot.size() - 1) / 2.0 + (carrier.size() - 1) / 2.0;
    const double cycles = lag * 38000.0 / rate;
    EXPECT_NEAR(cycles - std::floor(cycles), 0.75, 1e-9)
        << "pilot taps " << pilot.size() << ", carrier taps " << carrier.size();
}

} // namespace
} // namespace kvq
