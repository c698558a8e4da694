#ifndef KVQ_RECEIVER_START_FREQUENCY_H
#define KVQ_RECEIVER_START_FREQUENCY_H

#include <string>

namespace kvq {

/*!
 * \brief Reads the command-line start frequency, a decimal number of MHz.
 *
 * Accepts the whole text as plain decimal notation: an optional sign, digits
 * with an optional fraction, and an optional exponent ("80", "+1.5", ".5",
 * "8.0e1"), whose value is above zero. The result is the double nearest to
 * the value, as strtod rounds it, and does not depend on the locale.
 * \throws std::invalid_argument naming the text when it is anything else (empty,
 *         a unit behind the digits, white space, "inf", "nan", hexadecimal),
 *         when its value is too large for a double ("1e400"), or when it is
 *         zero or below ("0", "-5", and "1e-400", which reads as zero).
 */
double parse_start_frequency(const std::string& text);

} // namespace kvq

#endif
