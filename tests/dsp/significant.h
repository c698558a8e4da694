#ifndef KVQ_TESTS_DSP_SIGNIFICANT_H
#define KVQ_TESTS_DSP_SIGNIFICANT_H

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kvq::test {

//! Half a unit in the last of \p digits significant digits of \p expected.
inline double sig_tolerance(double expected, int digits)
{
    if (expected == 0.0)
        return 0.5 * std::pow(10.0, -digits);
    return 0.5 * std::pow(10.0, std::floor(std::log10(std::abs(expected))) - digits + 1);
}

//! \p actual rounds to \p expected at ten significant digits.
inline void expect_sig(double actual, double expected, int digits = 10)
{
    EXPECT_NEAR(actual, expected, sig_tolerance(expected, digits));
}

inline void expect_sig(const std::vector<double>& actual, const std::vector<double>& expected, int digits = 10)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        expect_sig(actual[i], expected[i], digits);
    }
}

} // namespace kvq::test

#endif
