#include "platform/datetext.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <vector>

#include <langinfo.h>

#include "platform/utf8.h"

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

// What may follow a whole date: nothing, or a time of day after a blank or a
// 'T' ("7/4/2005 13:45", "2005-07-04T13:45"), which the date drops. Words or
// a second date after it make the text no date.
bool OnlyTimeOfDayFollows(std::string_view rest)
{
    if (rest.empty())
        return true;
    if (!IsBlank(rest.front()) && rest.front() != 'T')
        return false;
    return ParseTimeText(rest.substr(1)).has_value();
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

namespace {

// Three numbers in the locale's order, or year-month-day.
std::optional<COleDateTime> ParseNumberDate(std::string_view text)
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
    if (!OnlyTimeOfDayFollows(s))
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

bool IsLetter(char c) noexcept
{
    return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
}

// A UTF-8 text in lower case, where the C library knows the letter's case.
std::u32string LowerCase(std::string_view s)
{
    std::u32string out;
    while (!s.empty()) {
        const Utf8Char c = FirstUtf8Char(s);
        out += c.code == kNotUtf8 ? c.code : static_cast<char32_t>(std::towlower(static_cast<wint_t>(c.code)));
        s.remove_prefix(c.length);
    }
    return out;
}

// The month (1-12) whose full or short name in LC_TIME the word is, a dot
// after the locale's name left out ("févr."); 0 for any other word.
int MonthOfName(std::string_view word)
{
    static constexpr nl_item kFull[] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                        MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static constexpr nl_item kShort[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                         ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    const std::u32string lower = LowerCase(word);
    for (int m = 0; m < 12; ++m) {
        for (const nl_item item : {kFull[m], kShort[m]}) {
            const char* name = nl_langinfo(item);
            std::string_view n = name ? name : "";
            if (!n.empty() && n.back() == '.')
                n.remove_suffix(1);
            if (!n.empty() && LowerCase(n) == lower)
                return m + 1;
        }
    }
    return 0;
}

int ThisYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// What three numbers do not cover: a day and month alone, in the locale's
// order, of the current year ("4.7."); and dates naming their month in the
// locale's language ("4. Juli 1950", "July 4 1950", "4 jul").
std::optional<COleDateTime> ParseOtherDate(std::string_view text)
{
    std::string_view s = Trim(text);
    struct Part {
        int number = 0;
        std::size_t digits = 0;
        int month = 0; // a named month
    };
    std::vector<Part> parts;
    while (parts.size() < 3) {
        if (!parts.empty()) {
            if (s.empty() || (s == "." && (parts.size() == 2 || parts.back().month)))
                break;
            if (!IsDateSeparator(s.front()))
                return std::nullopt;
            const char sep = s.front();
            s.remove_prefix(1);
            if (IsBlank(sep) || sep == '.')
                s = Trim(s);
        }
        Part part;
        if (const auto number = TakeNumber(s, 4, &part.digits)) {
            part.number = *number;
        } else {
            std::size_t n = 0;
            while (n < s.size() && IsLetter(s[n]))
                ++n;
            part.month = n ? MonthOfName(s.substr(0, n)) : 0;
            if (!part.month)
                return std::nullopt;
            s.remove_prefix(n);
        }
        parts.push_back(part);
    }
    // As with three numbers, a time of day may follow a whole date.
    if (parts.size() == 3 && !OnlyTimeOfDayFollows(s))
        return std::nullopt;
    std::vector<Part> numbers;
    int month = 0;
    for (const Part& p : parts) {
        if (!p.month)
            numbers.push_back(p);
        else if (month)
            return std::nullopt;
        else
            month = p.month;
    }
    const std::string order = LocaleDateOrder().order;
    int year = ThisYear(), day = 0;
    if (parts.size() == 2) {
        for (const Part& p : numbers)
            if (p.digits > 2)
                return std::nullopt;
        if (!month) {
            // The day and the month in the order the locale has them.
            const bool dayFirst = order.find('D') < order.find('M');
            day = numbers[dayFirst ? 0 : 1].number;
            month = numbers[dayFirst ? 1 : 0].number;
        } else {
            day = numbers[0].number;
        }
    } else if (parts.size() == 3 && month) {
        // The year is the number of four digits, else where the locale has it.
        const bool yearFirst = numbers[0].digits == 4 || (numbers[1].digits != 4 && order.find('Y') < order.find('D'));
        const Part& y = numbers[yearFirst ? 0 : 1];
        day = numbers[yearFirst ? 1 : 0].number;
        if (numbers[yearFirst ? 1 : 0].digits > 2 || y.digits == 3)
            return std::nullopt;
        year = y.number + (y.digits <= 2 ? (y.number < 30 ? 2000 : 1900) : 0);
    } else {
        return std::nullopt; // three numbers, or a lone part
    }
    if (year < 100 || !DaysFit(year, month, day))
        return std::nullopt;
    return COleDateTime::FromParts(year, month, day);
}

} // namespace

std::optional<COleDateTime> ParseDateText(std::string_view text)
{
    if (auto date = ParseNumberDate(text))
        return date;
    return ParseOtherDate(text);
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
