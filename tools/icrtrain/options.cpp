/*
 * Reads the numeric command-line values from a map of option texts and checks each against a range
 * or a list. A failed value prints one line to standard error and sets a flag instead of throwing,
 * so every bad value is reported before the caller asks Bad(). Each reader returns its fallback
 * when the key is absent.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <limits>
#include <sstream>

#include "platform/numtext.h"

namespace icrtrain {

// A "0x" prefix, in either case of x, selects base 16: "0x1F" gives 31. Other text goes to
// ParseInt.
std::optional<long long> ParseWhole(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    // Cuts t from the first to the last character that is not a blank or tab.
    const std::string_view t = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    if (t.size() < 2 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X'))
        return ParseInt(t);
    long long value = 0;
    const auto r = std::from_chars(t.data() + 2, t.data() + t.size(), value, 16);
    // "0x" alone, and anything left after the hexadecimal digits, are refused.
    if (t.size() == 2 || r.ec != std::errc() || r.ptr != t.data() + t.size())
        return std::nullopt;
    return value;
}

namespace {

// Builds the expected part of a message, such as "a whole number from 1 to 256".
std::string Range(const char* kind, auto low, auto high)
{
    std::ostringstream text;
    text << kind << " from " << low << " to " << high;
    return text.str();
}

} // namespace

const std::string* NumberOptions::Find(const char* key) const
{
    const auto it = m_options.find(key);
    return it == m_options.end() ? nullptr : &it->second;
}

void NumberOptions::Refuse(const std::string& what, const std::string& text, const std::string& expected)
{
    std::cerr << m_tool << ": bad " << what << ": " << text << " (" << expected << ")\n";
    m_bad = true;
}

long long NumberOptions::Argument(const char* name, const std::string& text, long long low, long long high)
{
    const std::optional<long long> value = ParseWhole(text);
    if (value && *value >= low && *value <= high)
        return *value;
    Refuse(name, text, Range("a whole number", low, high));
    // A refused value returns low, so the caller still holds an in-range number while Bad()
    // reports the failure.
    return low;
}

long long NumberOptions::Whole(const char* key, long long fallback, long long low, long long high)
{
    const std::string* text = Find(key);
    // The key is named with its "--" in any message.
    return text ? Argument((std::string("--") + key).c_str(), *text, low, high) : fallback;
}

int NumberOptions::Threads(int fallback)
{
    return static_cast<int>(Whole("threads", fallback, 1, 256));
}

// The seed is read as 0 to the largest long long, so values above that cannot be given as a seed.
std::uint64_t NumberOptions::Seed(std::uint64_t fallback)
{
    return static_cast<std::uint64_t>(
        Whole("seed", static_cast<long long>(fallback), 0, std::numeric_limits<long long>::max()));
}

double NumberOptions::Fraction(const char* key, double fallback, double low, double high)
{
    const std::string* text = Find(key);
    if (!text)
        return fallback;
    const std::optional<double> value = ParseDouble(*text);
    if (value && *value >= low && *value <= high)
        return *value;
    // Like Argument, a refused fraction returns low. Wholes and OneOf return the fallback instead.
    Refuse(std::string("--") + key, *text, Range("a number", low, high));
    return low;
}

std::vector<int> NumberOptions::Wholes(const char* key, std::vector<int> fallback, int low, int high)
{
    const std::string* text = Find(key);
    if (!text)
        return fallback;
    std::vector<int> values;
    std::stringstream in(*text);
    // One bad item refuses the whole list: "1,,3" fails on the empty item. An empty text yields no
    // values and is refused too.
    for (std::string item; std::getline(in, item, ',');) {
        const std::optional<long long> value = ParseWhole(item);
        if (!value || *value < low || *value > high) {
            values.clear();
            break;
        }
        values.push_back(static_cast<int>(*value));
    }
    if (values.empty()) {
        Refuse(std::string("--") + key, *text, Range("whole numbers", low, high) + ", separated by commas");
        return fallback;
    }
    return values;
}

long long NumberOptions::OneOf(const char* key, long long fallback, std::initializer_list<long long> allowed)
{
    const std::string* text = Find(key);
    if (!text)
        return fallback;
    const std::optional<long long> value = ParseWhole(*text);
    if (value && std::find(allowed.begin(), allowed.end(), *value) != allowed.end())
        return *value;
    std::ostringstream expected;
    std::size_t i = 0;
    // Joins the allowed values as "1, 2 or 4": the first gets no separator and the last gets " or
    // ".
    for (const long long a : allowed)
        expected << (i++ == 0 ? "" : i == allowed.size() ? " or " : ", ") << a;
    Refuse(std::string("--") + key, *text, expected.str());
    return fallback;
}

} // namespace icrtrain
