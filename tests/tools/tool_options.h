#ifndef KVQ_TESTS_TOOLS_TOOL_OPTIONS_H
#define KVQ_TESTS_TOOLS_TOOL_OPTIONS_H

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kvq {

/// text as a decimal number; throws std::invalid_argument naming name when
/// it is none (or has anything after the number).
double parse_number(const std::string& name, const std::string& text);

/**
 * \brief The "--name value" pairs of a test tool's command line.
 *
 * Every option takes one value and may be given more than once. An option
 * outside the known set, or one without a value, throws
 * std::invalid_argument.
 */
class tool_options
{
public:
    tool_options(int argc, char** argv, const std::set<std::string>& known);

    /// The last value given for name, or fallback.
    std::string text(const std::string& name, const std::string& fallback = "") const;
    /// The last value given for name as a number, or fallback.
    double number(const std::string& name, double fallback) const;
    /// Every value given for name, in order.
    std::vector<std::string> all(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::string>> d_given;
};

} // namespace kvq

#endif
