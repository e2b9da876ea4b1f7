#include "platform/oledate.h"

#include <cmath>
#include <ctime>
#include <cwchar>
#include <iterator>

#include "platform/cp1252.h"

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) noexcept
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Days from 1899-12-30 to 1970-01-01.
constexpr long long kUnixEpochDate = 25569;
// 0100-01-01 and the day after 9999-12-31, as the type counts days.
constexpr double kFirstDay = -657434.0;
constexpr double kPastLastDay = 2958466.0;

int daysInMonth(long long year, int month) noexcept
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::tm localNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

} // namespace

COleDateTime COleDateTime::FromParts(int year, int month, int day, int hour, int minute, int second)
{
    COleDateTime d;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || day > daysInMonth(year, month)) {
        d.m_status = invalid;
        return d;
    }
    const long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kUnixEpochDate;
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the zero day the time of day still counts forward, away from zero.
    d.m_dt = days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
    return d;
}

COleDateTime COleDateTime::Now()
{
    const std::tm tm = localNow();
    return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

COleDateTime COleDateTime::Today()
{
    const std::tm tm = localNow();
    return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::optional<COleDateTime::Parts> COleDateTime::GetParts() const noexcept
{
    if (m_status != valid || !(m_dt > kFirstDay - 1.0 && m_dt < kPastLastDay))
        return std::nullopt;
    double whole = std::trunc(m_dt);
    long long seconds = std::llround(std::fabs(m_dt - whole) * 86400.0);
    // A time that rounds up to midnight belongs to the next calendar day,
    // which is the next whole number for negative values too (their time
    // counts forward from the start of the day); past 9999-12-31 is no date.
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += 1.0;
    }
    if (whole >= kPastLastDay)
        return std::nullopt;
    // Civil date from days since 1970-01-01.
    const long long z = static_cast<long long>(whole) - kUnixEpochDate + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    Parts p;
    p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    p.year = static_cast<int>(yoe + era * 400 + (p.month <= 2 ? 1 : 0));
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

std::string COleDateTime::Format(std::string_view format) const
{
    const std::optional<Parts> p = GetParts();
    if (!p || format.empty())
        return {};
    std::tm tm{};
    tm.tm_year = p->year - 1900;
    tm.tm_mon = p->month - 1;
    tm.tm_mday = p->day;
    tm.tm_hour = p->hour;
    tm.tm_min = p->minute;
    tm.tm_sec = p->second;
    // Day of the week and of the year, for the formats that show them.
    const long long days = daysFromCivil(p->year, static_cast<unsigned>(p->month), static_cast<unsigned>(p->day));
    tm.tm_wday = static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    tm.tm_yday = static_cast<int>(days - daysFromCivil(p->year, 1, 1));
    tm.tm_isdst = -1;
    // Through the wide form: the names of days and months come as characters
    // whatever code set the locale keeps them in, and become program text.
    std::wstring wideFormat;
    for (const char c : format)
        wideFormat += static_cast<wchar_t>(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    wchar_t buf[256];
    const std::size_t n = std::wcsftime(buf, std::size(buf), wideFormat.c_str(), &tm);
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        const int byte = UnicodeToCp1252(static_cast<char32_t>(buf[i]));
        text += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return text;
}
