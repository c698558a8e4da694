/*
 * Checks parse_start_frequency from both sides: texts with the exact double each must give, and
 * texts that must raise std::invalid_argument quoting them.
 */
#include "receiver/start_frequency.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace kvq {
namespace {

struct good_case {
    const char* text;
    double mhz;
};

TEST(start_frequency, reads_plain_decimal_notation)
{
    const good_case cases[] = {
        { "80", 80.0 },      { "80.0", 80.0 },  { "80.05", 80.05 }, { "+82.5", 82.5 },
        { ".5", 0.5 },       { "95.", 95.0 },   { "8.0e1", 80.0 },  { "800E-1", 80.0 },
        { "1e+2", 100.0 },   { "79.7", 79.7 },
        // The smallest values above zero: the nearest double, a subnormal.
        { "1e-310", 1e-310 }, { "4.9e-324", 4.9e-324 },
    };
    // Exact equality, without a tolerance: parsing must round to the same double as the compiler
    // does for the literal.
    for (const auto& c : cases)
        EXPECT_EQ(parse_start_frequency(c.text), c.mhz) << c.text;
}

TEST(start_frequency, rejects_anything_else_naming_the_text)
{
    const char* cases[] = { "",     "abc",  "80MHz", " 80",  "80 ",   "inf", "nan",
                            "1e400", "-1e400", "0x50", "8,0",   "1e",   "e5",    ".",
                            "+",    "--80", "80.0.1",
                            // Numbers, but no front end tunes there; the last
                            // two read as zero.
                            "0", "-0", "0.0", "-1.5", "-5", "1e-400", "-1e-400" };
    for (const char* text : cases) {
        // Only std::invalid_argument is caught here; another exception type leaves the loop and
        // fails the test with the later texts untried.
        try {
            parse_start_frequency(text);
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const std::invalid_argument& e) {
            // With the quotes in the search, the empty text still has something to find: two
            // adjacent quotes.
            EXPECT_NE(std::string(e.what()).find('"' + std::string(text) + '"'),
                      std::string::npos)
                << e.what();
        }
    }
}

} // namespace
} // namespace kvq
