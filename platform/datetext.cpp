#include "platform/datetext.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <vector>

#include <langinfo.h>

namespace {

bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t';
}

// A character that may stand between the parts of a typed date.
bool IsDateSeparator(char c) noexcept
{
    return c == '/' || c == '.' || c == '-' || IsBlank(c);
}

std::string_view Trim(std::string_view s) noexcept
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Digits at the front of s (at most maxDigits), taken off s.
std::optional<int> TakeNumber(std::string_view& s, std::size_t maxDigits, std::size_t* digits = nullptr)
{
    std::size_t n = 0;
    int value = 0;
    while (n < s.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(s[n]))) {
        value = value * 10 + (s[n] - '0');
        ++n;
    }
    if (n == 0 || (n < s.size() && std::isdigit(static_cast<unsigned char>(s[n]))))
        return std::nullopt;
    s.remove_prefix(n);
    if (digits)
        *digits = n;
    return value;
}

bool DaysFit(int year, int month, int day) noexcept
{
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return !(month == 2 && day == 29 && !leap);
}

} // namespace

DateOrder LocaleDateOrder()
{
    DateOrder result;
    const char* format = nl_langinfo(D_FMT);
    if (!format)
        return result;
    std::string order;
    char separator = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            if (!separator && !order.empty() && !std::isalnum(static_cast<unsigned char>(*p)))
                separator = *p;
            continue;
        }
        ++p;
        while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#')
            ++p;
        switch (*p) {
        case 'd': case 'e': order += 'D'; break;
        case 'm': case 'b': case 'B': case 'h': order += 'M'; break;
        case 'y': case 'Y': case 'C': if (order.find('Y') == std::string::npos) order += 'Y'; break;
        case 'D': order += "MDY"; separator = separator ? separator : '/'; break;
        case 'F': order += "YMD"; separator = separator ? separator : '-'; break;
        case '\0': --p; break;
        default: break;
        }
    }
    if (order == "MDY" || order == "DMY" || order == "YMD") {
        std::memcpy(result.order, order.c_str(), 4);
        // A separator that no typed date has (the first byte of the 年 in
        // "%Y年%m月%d日") would not read back.
        if (separator && IsDateSeparator(separator))
            result.separator = separator;
        else if (order == "YMD")
            result.separator = '-';
    }
    return result;
}

std::string ShortDateText(const COleDateTime& value)
{
    const auto p = value.GetParts();
    if (!p)
        return {};
    const DateOrder o = LocaleDateOrder();
    std::string out;
    for (int i = 0; i < 3; ++i) {
        char part[8];
        switch (o.order[i]) {
        case 'D': std::snprintf(part, sizeof part, "%02d", p->day); break;
        case 'M': std::snprintf(part, sizeof part, "%02d", p->month); break;
        default: std::snprintf(part, sizeof part, "%04d", p->year); break;
        }
        if (i)
            out += o.separator;
        out += part;
    }
    return out;
}

std::string TimeText24(const COleDateTime& value)
{
    return value.Format("%H:%M:%S");
}

std::optional<COleDateTime> ParseDateText(std::string_view text)
{
    std::string_view s = Trim(text);
    int numbers[3] = {};
    std::size_t digits[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (i) {
            if (s.empty() || !IsDateSeparator(s.front()))
                return std::nullopt;
            const char sep = s.front();
            s.remove_prefix(1);
            if (IsBlank(sep) || sep == '.')
                s = Trim(s);
        }
        const auto n = TakeNumber(s, 4, &digits[i]);
        if (!n)
            return std::nullopt;
        numbers[i] = *n;
    }
    // What follows may be a time of day, which a date field drops.
    if (!s.empty() && !IsBlank(s.front()) && s.front() != 'T')
        return std::nullopt;
    std::string order = LocaleDateOrder().order;
    if (digits[0] == 4)
        order = "YMD";
    int year = 0, month = 0, day = 0;
    std::size_t yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
        switch (order[static_cast<std::size_t>(i)]) {
        case 'D': day = numbers[i]; break;
        case 'M': month = numbers[i]; break;
        default: year = numbers[i]; yearDigits = digits[i]; break;
        }
    }
    if (yearDigits <= 2)
        year += year < 30 ? 2000 : 1900;
    else if (yearDigits == 3)
        return std::nullopt;
    if (year < 100 || !DaysFit(year, month, day))
        return std::nullopt;
    return COleDateTime::FromParts(year, month, day);
}

std::optional<COleDateTime> ParseTimeText(std::string_view text)
{
    std::string_view s = Trim(text);
    const auto hour = TakeNumber(s, 2);
    if (!hour || s.empty() || s.front() != ':')
        return std::nullopt;
    s.remove_prefix(1);
    const auto minute = TakeNumber(s, 2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    if (!s.empty() && s.front() == ':') {
        s.remove_prefix(1);
        const auto sec = TakeNumber(s, 2);
        if (!sec)
            return std::nullopt;
        second = *sec;
    }
    s = Trim(s);
    int h = *hour;
    if (!s.empty()) {
        if (s.size() != 2 || std::toupper(static_cast<unsigned char>(s[1])) != 'M')
            return std::nullopt;
        const char ap = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        if ((ap != 'A' && ap != 'P') || h < 1 || h > 12)
            return std::nullopt;
        h = h % 12 + (ap == 'P' ? 12 : 0);
    }
    const COleDateTime t = COleDateTime::FromParts(1899, 12, 30, h, *minute, second);
    if (t.m_status != COleDateTime::valid)
        return std::nullopt;
    return t;
}
