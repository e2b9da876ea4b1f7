/*
 * Converts numbers to and from text with to_chars and from_chars, which ignore the locale. The
 * parsers trim blanks, drop a leading plus and accept only text that is consumed entirely.
 */
#include "platform/numtext.h"

#include <charconv>
#include <cmath>

namespace {

std::string_view trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// from_chars takes a "-" but no "+": a "+" is dropped here, one sign at most.
std::string_view withoutPlus(std::string_view s)
{
    // "+7" becomes "7", while "+-7" keeps its plus, so from_chars fails on it.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-')
        s.remove_prefix(1);
    return s;
}

} // namespace

std::string FormatDouble(double value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatFixed(double value, int decimals)
{
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // When the fixed text does not fit the buffer, the shortest form is returned instead: a value
    // near 1e300 with 250 decimals needs about 552 characters.
    if (r.ec != std::errc())
        return FormatDouble(value);
    return std::string(buf, r.ptr);
}

std::string FormatInt(long long value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::optional<double> ParseDouble(std::string_view text)
{
    text = withoutPlus(trim(text));
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars reads "inf" and "nan", which isfinite then refuses, and the end-pointer test
    // refuses a tail such as "1.5x".
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long long> ParseInt(std::string_view text)
{
    text = withoutPlus(trim(text));
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // A value past the range of long long, such as "9223372036854775808", gives
    // result_out_of_range and is refused rather than clamped.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}
