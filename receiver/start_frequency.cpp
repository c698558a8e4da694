#include "receiver/start_frequency.h"

#include <charconv>
#include <cmath>
#include <cctype>
#include <stdexcept>

namespace kvq {
namespace {

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Skips a run of digits from i; returns how many there were.
std::size_t skip_digits(const std::string& s, std::size_t& i)
{
    const std::size_t start = i;
    while (i < s.size() && is_digit(s[i]))
        ++i;
    return i - start;
}

bool is_plain_decimal(const std::string& s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = skip_digits(s, i);
    if (i < s.size() && s[i] == '.') {
        ++i;
        digits += skip_digits(s, i);
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (skip_digits(s, i) == 0)
            return false;
    }
    return i == s.size();
}

} // namespace

double parse_start_frequency(const std::string& text)
{
    const auto fail = [&text]() -> double {
        throw std::invalid_argument("start frequency \"" + text +
                                    "\" is not a finite decimal number of MHz");
    };
    if (!is_plain_decimal(text))
        return fail();
    // from_chars takes no leading '+'.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return fail();
    return value;
}

} // namespace kvq
