/*
 * Splits a command line into name and value pairs once, in the constructor, and answers lookups
 * from that list. Values stay text until number() asks for one, so a malformed number throws at
 * the lookup and not at construction.
 */
#include "tool_options.h"

#include <stdexcept>

namespace kvq {

double parse_number(const std::string& name, const std::string& text)
{
    std::size_t used = 0;
    double result = 0.0;
    try {
        result = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stod stops at the first character it cannot use, so "12x" gives used = 2 against a size of 3
    // and is refused. Text without a number and values out of range for double arrive here with
    // used = 0.
    if (used == 0 || used != text.size())
        throw std::invalid_argument(name + " needs a number, not " + text);
    return result;
}

tool_options::tool_options(int argc, char** argv, const std::set<std::string>& known)
{
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (known.count(name) == 0)
            throw std::invalid_argument("unknown option " + name);
        if (i + 1 >= argc)
            throw std::invalid_argument(name + " needs a value");
        // The value is taken as it stands, so it may begin with a dash, as a negative number does.
        d_given.emplace_back(name, argv[i + 1]);
    }
}

std::string tool_options::text(const std::string& name, const std::string& fallback) const
{
    const std::vector<std::string> values = all(name);
    return values.empty() ? fallback : values.back();
}

double tool_options::number(const std::string& name, double fallback) const
{
    const std::string value = text(name);
    if (value.empty())
        return fallback;
    return value.empty() ? fallback : parse_number(name, value);
}

std::vector<std::string> tool_options::all(const std::string& name) const
{
    std::vector<std::string> values;
    for (const auto& [given, value] : d_given)
        if (given == name)
            values.push_back(value);
    return values;
}

} // namespace kvq
