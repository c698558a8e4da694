// Arithmetic of the range control: decimals, positions, value <-> position.
#include "receiver/Range.h"
#include "receiver/Slider.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kvq {
namespace {

// The double nearest to the decimal tenths/10, as a compiler would read it.
double decimal_tenths(int tenths)
{
    // Splits 797 into "79" and "7" for strtod to read as 79.7, so the expected value owes nothing
    // to floating-point arithmetic. Needs tenths of 0 or more, since a negative remainder would
    // put a sign after the point.
    const std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    return std::strtod(text.c_str(), nullptr);
}

TEST(arithmetic, precision_follows_the_step)
{
    struct case_t {
        double step;
        double max;
        int precision;
    };
    // A fractional step gives its count of shortest decimals, at most 13, plus 2: 0.125 has three,
    // hence 5.
    const case_t cases[] = {
        {5, 100, 0},        // whole step, maximum from 100 up
        {1, 40, 1},         // whole step, maximum below 100
        {1, 99.5, 1},
        {0.1, 95, 3},       // one fractional digit
        {2.25, 10, 4},      // fractional part only counts
        {0.5, 1000, 3},
        {1.1 - 1, 95, 15},  // 17 shortest digits, limited to 13
        {0.125, 1, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Range::precision_for(c.step, c.max), c.precision) << "step " << c.step;
}

TEST(arithmetic, shortest_decimals_read_back_as_the_same_double)
{
    // 1.1 - 1 is 0.10000000000000009 as a double, hence 17 decimals.
    EXPECT_EQ(Range::shortest_decimals(0.1), 1);
    EXPECT_EQ(Range::shortest_decimals(1.1 - 1), 17);
    EXPECT_EQ(Range::shortest_decimals(0.0), 0);
    EXPECT_EQ(Range::shortest_decimals(0.375), 3);
}

TEST(arithmetic, nsteps_counts_positions_of_the_grid)
{
    struct case_t {
        double min, max, step;
        int nsteps;
    };
    // Both ends count, so 0..100 by 5 is 20 steps and 21 positions. The quotient must be rounded,
    // as truncating 0.3 / 0.1 would lose the last position.
    const case_t cases[] = {
        {0, 100, 5, 21},
        {76, 95, 0.1, 191},
        {1, 40, 1, 40},
        {0, 0.3, 0.1, 4},  // 0.3 / 0.1 is a hair below 3
        {0, 0.7, 0.1, 8},
        {0, 10, 3, 4},     // span not a whole number of steps: last position 9
        {0, 10, 4, 3},     // 2.5 steps round down
        {-1, 1, 0.5, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Range::nsteps_for(c.min, c.max, c.step), c.nsteps)
            << c.min << ".." << c.max << " step " << c.step;
}

TEST(arithmetic, rounding_goes_to_nearest_and_halves_to_even)
{
    struct case_t {
        double x, rounded;
    };
    // 19.5 goes up and 20.5 down, both to 20. For -0.5 a negative zero passes too, as it compares
    // equal to 0.
    const case_t cases[] = {{19.5, 20}, {20.5, 20}, {0.5, 0}, {1.5, 2},   {-0.5, 0},
                            {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {7, 7}, {189.99999999999997, 190}};
    for (const auto& c : cases)
        EXPECT_EQ(Range::round_half_even(c.x), c.rounded) << c.x;
}

TEST(arithmetic, demap_limits_the_value_to_the_range)
{
    // The position comes back unrounded: 53 in steps of 5 is 10.6. Values outside the range are
    // limited first, so 100.0 counts as 95 and gives 190.
    EXPECT_DOUBLE_EQ(Range::demap(80.0, 76, 95, 0.1), 40.0);
    EXPECT_DOUBLE_EQ(Range::demap(100.0, 76, 95, 0.1), 190.0);
    EXPECT_EQ(Range::demap(70.0, 76, 95, 0.1), 0.0);
    EXPECT_EQ(Range::demap(53, 0, 100, 5), 10.6);
}

// The receivers' three controls and what follows from their numbers.
TEST(arithmetic, receiver_controls_derive_their_counter_and_slider)
{
    struct case_t {
        const char* label;
        double min, max, step, start;
        int precision, nsteps, start_position;
    };
    // The start position is the distance from the minimum in steps: rf_gain gives (20 - 1) / 1 =
    // 19, tune_freq (80 - 76) / 0.1 = 40.
    const case_t cases[] = {
        {"Volume", 0, 100, 5, 50, 0, 21, 10},
        {"tune_freq", 76, 95, 0.1, 80.0, 3, 191, 40},
        {"rf_gain", 1, 40, 1, 20, 1, 40, 19},
    };
    for (const auto& c : cases) {
        const Range range(c.min, c.max, c.step, c.start, 200);
        EXPECT_EQ(range.precision, c.precision) << c.label;
        EXPECT_EQ(range.nsteps, c.nsteps) << c.label;
        EXPECT_EQ(range.position_of(range.default_value), c.start_position) << c.label;
        EXPECT_EQ(range.min_length, 200) << c.label;
    }
}

TEST(arithmetic, every_position_maps_to_the_nearest_double_of_its_value)
{
    const Range volume(0, 100, 5, 50, 200);
    const Range tune(76, 95, 0.1, 80.0, 200);
    const Range rf_gain(1, 40, 1, 20, 200);
    for (int p = 0; p < volume.nsteps; ++p)
        EXPECT_EQ(volume.map_range(p), 5.0 * p);
    for (int p = 0; p < tune.nsteps; ++p) {
        // EXPECT_EQ compares doubles exactly, so an error in the last bit fails here.
        EXPECT_EQ(tune.map_range(p), decimal_tenths(760 + p)) << "position " << p;
        EXPECT_EQ(tune.position_of(tune.map_range(p)), p);
    }
    for (int p = 0; p < rf_gain.nsteps; ++p)
        EXPECT_EQ(rf_gain.map_range(p), p + 1.0);
    EXPECT_EQ(tune.map_range(37), 79.7);
}

TEST(arithmetic, start_frequency_gives_the_nearest_position_within_the_band)
{
    struct case_t {
        double start;
        int position;
    };
    // Starts outside the band are accepted and stop at an end: 100 at 190, 70 at 0. 80.05 lies
    // midway between positions 40 and 41 and takes 40.
    const case_t cases[] = {{80.0, 40}, {82.5, 65}, {100, 190}, {70, 0}, {80.05, 40}, {95, 190}, {76, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Range(76, 95, 0.1, c.start, 200).position_of(c.start), c.position) << c.start;
}

TEST(arithmetic, pointer_position_is_truncated_and_limited)
{
    struct case_t {
        int x, width, lo, hi, position;
    };
    // The share of the width is scaled to the span, cut to a whole number and added to lo: 399 *
    // 190 / 400 = 189.5 gives 189, and 50 of 100 over 10..20 gives 15.
    const case_t cases[] = {
        {0, 400, 0, 190, 0},     {399, 400, 0, 190, 189}, {400, 400, 0, 190, 190},
        {200, 400, 0, 190, 95},  {3, 400, 0, 190, 1},     {-20, 400, 0, 190, 0},
        {5000, 400, 0, 190, 190}, {50, 100, 10, 20, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Slider::position_at(c.x, c.width, c.lo, c.hi), c.position) << "x " << c.x;
    // A width of 0 must throw, since the scaling divides by it.
    EXPECT_THROW(Slider::position_at(10, 0, 0, 190), std::invalid_argument);
}

} // namespace
} // namespace kvq
