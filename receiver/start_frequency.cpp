#include "receiver/start_frequency.h"

#include <cmath>
#include <cctype>
#include <cstdlib>
#include <locale.h>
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

// Qt switches the process to the user's locale, whose decimal point may be a
// comma; the command line is read with the C locale's point whatever it is.
locale_t c_locale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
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
    // strtod rounds to the nearest double: a value too small to represent
    // becomes a subnormal or a zero of its sign, one too large an infinity.
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, c_locale());
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return fail();
    // No front end tunes to zero or below: such a start would send no tuning
    // at all, or one that the radio cannot take.
    if (!(value > 0))
        throw std::invalid_argument("start frequency \"" + text + "\" is not above 0 MHz");
    return value;
}

} // namespace kvq
