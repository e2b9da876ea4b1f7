/*
 * Turns stored doubles into display text: PrintNumber applies one printf format, ShownNumber keeps
 * that text only when ParseDouble reads it back as the same value, and FloatingPointText builds a
 * "%W.Wg" format for PrintNumber and trims its result.
 */
#include "database/valuetext.h"

#include <algorithm>
#include <cstdio>

#include "platform/numtext.h"

namespace formdb {

std::string PrintNumber(const char* format, double value)
{
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, format, value);
    // snprintf returns the full length even when it cut the text, so the count is capped at what
    // the buffer holds; a negative result gives empty.
    return n < 0 ? std::string() : std::string(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
}

std::string ShownNumber(double value, const std::string& formatted)
{
    const std::optional<double> back = ParseDouble(formatted);
    // With "%3.1f", 2.345 prints "2.3", which reads back as 2.3, so FormatDouble's text is used
    // instead.
    if (back && *back == value)
        return formatted;
    return FormatDouble(value);
}

std::string FloatingPointText(double value, int cells, bool cut)
{
    const int width = std::clamp(cells, 0, 100);
    char format[32];
    // With 8 cells this builds "%8.8g".
    std::snprintf(format, sizeof format, "%%%d.%dg", width, width);
    std::string text = PrintNumber(format, value);
    if (cut && text.size() > static_cast<std::size_t>(width))
        text.resize(static_cast<std::size_t>(width));
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace formdb
