// The pilot-path delay puts the regenerated 38 kHz carrier in phase with the
// subcarrier only together with the group delays of the two band-passes that
// the stereo receiver designs. If the filters it builds ever have other
// lengths, this test says so before the channels swap.
#include "in_process.h"
#include "stereo_station.h"
#include "stereo/quelvin_stereo_tuner.h"

#include <gtest/gtest.h>
#include <cmath>

namespace kvq {
namespace {

TEST(stereo_pilot_delay, puts_the_carrier_at_three_quarters_of_a_cycle)
{
    const auto r = build_receiver<quelvin_stereo_tuner>(
        "80", stereo_station_device(process_home(), "left=1000,right=0"));
    const std::size_t pilot = r->band_pass_filter_0->taps().size();
    const std::size_t carrier = r->band_pass_filter_0_0->taps().size();
    ASSERT_EQ(pilot % 2, 1u);
    ASSERT_EQ(carrier % 2, 1u);

    const double lag = r->blocks_delay_0->dly() + (pilot - 1) / 2.0 + (carrier - 1) / 2.0;
    const double cycles = lag * 38000.0 / 96000.0;
    EXPECT_NEAR(cycles - std::floor(cycles), 0.75, 1e-9)
        << "pilot taps " << pilot << ", carrier taps " << carrier << ", delay "
        << r->blocks_delay_0->dly();
}

} // namespace
} // namespace kvq
