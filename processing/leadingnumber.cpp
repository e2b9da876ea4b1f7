/*
 * Parses a number from the front of a text in the C locale, after skipping blanks and one optional
 * sign. LeadingInt builds the value digit by digit and clamps it to the int range; LeadingDouble
 * hands the unsigned rest to from_chars and applies the sign itself.
 */
#include "processing/leadingnumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace processing {

namespace {

std::string_view SkipBlanks(std::string_view text) noexcept
{
    // Space and '\t' through '\r' are the C locale's whitespace set.
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    return text;
}

} // namespace

int LeadingInt(std::string_view text) noexcept
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Accumulates in long long so the bound check runs before any int overflow; "  -42abc"
        // gives −42.
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -value : value);
}

double LeadingDouble(std::string_view text) noexcept
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // One sign only: from_chars would take a '-' of its own.
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::general);
    // Out-of-range text, such as "1e999", or text read as infinity or NaN gives 0.
    if (error != std::errc() || !std::isfinite(value))
        value = 0;
    (void)end;
    return negative ? -value : value;
}

} // namespace processing
