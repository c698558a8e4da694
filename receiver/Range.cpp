/*
 * Converts between control values and whole slider positions, and works out how many positions and
 * decimals a control needs. The members pass the stored numbers to static functions that hold the
 * arithmetic. The constructor derives precision and nsteps once, so a later change to min, max or
 * step leaves them as they were.
 */
#include "receiver/Range.h"

#include "receiver/check_set_qss.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace kvq {
namespace {

// Taking the whole part off a step can expose binary noise: 1.1 leaves 0.10000000000000009, 17
// digits, which this limit cuts to 13.
constexpr int max_fraction_digits = 13;

// A span/step quotient this close (relative) to a whole number is taken as
// that whole number: (95 - 76) / 0.1 comes out a few ulps short of 190.
constexpr double whole_quotient_tolerance = 1e-9;

} // namespace

Range::Range(double minv, double maxv, double step, double default_value, int min_length)
    : min(minv), max(maxv), step(step), default_value(default_value), min_length(min_length)
{
    find_precision();
    find_nsteps();
    check_set_qss();
}

void Range::find_precision() { precision = precision_for(step, max); }

void Range::find_nsteps() { nsteps = nsteps_for(min, max, step); }

double Range::demap_range(double val) const { return demap(val, min, max, step); }

double Range::map_range(double position) const { return map(position, min, step); }

int Range::position_of(double val) const
{
    const double position = round_half_even(demap_range(val));
    // The limit matters when the step does not divide the span: 0 to 1 by 0.6 has positions 0 and
    // 1, yet the value 1 demaps to 1.67 and rounds to 2.
    return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(nsteps - 1)));
}

int Range::shortest_decimals(double value)
{
    // Fixed notation without a precision gives the shortest digits that read
    // back as the same double; a double below 1 needs well under 400 of them.
    char text[400];
    const auto result = std::to_chars(std::begin(text), std::end(text), value,
                                      std::chars_format::fixed);
    const char* point = std::find(std::begin(text), result.ptr, '.');
    return point == result.ptr ? 0 : static_cast<int>(result.ptr - point - 1);
}

int Range::precision_for(double step, double max)
{
    const double fraction = step - std::trunc(step);
    const int digits = std::min(shortest_decimals(fraction), max_fraction_digits);
    // A step of 0.1 gives 1 + 2 = 3 decimals, so a counter can hold values between two slider
    // positions.
    if (digits > 0)
        return digits + 2;
    return max < 100 ? 1 : 0;
}

int Range::nsteps_for(double minv, double maxv, double step)
{
    const double quotient = (maxv - minv) / step;
    const double nearest = std::round(quotient);
    const bool whole = std::abs(quotient - nearest)
                       <= whole_quotient_tolerance * std::max(1.0, std::abs(nearest));
    // 0 to 1 by 0.3 gives 3.33, so the last position is 3 and the count 4; the slider then ends at
    // 0.9, short of the maximum.
    const double last_position = whole ? nearest : std::floor(quotient);
    return static_cast<int>(last_position) + 1;
}

double Range::demap(double val, double minv, double maxv, double step)
{
    val = std::min(val, maxv);
    val = std::max(val, minv);
    return (val - minv) / step;
}

double Range::map(double position, double minv, double step) { return position * step + minv; }

double Range::round_half_even(double x)
{
    const double below = std::floor(x);
    const double fraction = x - below;
    if (fraction > 0.5)
        return below + 1;
    if (fraction < 0.5)
        return below;
    // An exact half: 2.5 goes to 2 and 3.5 to 4.
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1;
}

} // namespace kvq
