// The date-time value of the program's data: days since 30 December 1899 at
// 00:00, the time of day as the fraction (for days before then the fraction
// counts forward from the start of the day, as the automation date form has
// it), with a status. Form files store it as the status (int) and the double.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32types.h"

struct COleDateTime {
    enum Status : LONG { valid = 0, invalid = 1, null = 2 };
    double m_dt = 0.0;
    LONG m_status = valid;

    // Calendar parts (proleptic Gregorian), seconds whole.
    struct Parts {
        int year = 1899, month = 12, day = 30;
        int hour = 0, minute = 0, second = 0;
        friend bool operator==(const Parts&, const Parts&) = default;
    };

    // An invalid value when a part is out of its range; a day past the end
    // of its month (30 February, 31 April) is out of range.
    static COleDateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static COleDateTime FromParts(const Parts& p)
    {
        return FromParts(p.year, p.month, p.day, p.hour, p.minute, p.second);
    }
    // Current local time, and today's local date at 00:00:00.
    static COleDateTime Now();
    static COleDateTime Today();

    // The parts of a valid value within the years 100 to 9999 (the range the
    // type keeps); the time of day rounds to the nearest second.
    std::optional<Parts> GetParts() const noexcept;
    // strftime-style text of the value ("%m/%d/%Y", "%H%M%S", "%c"; "%c"
    // follows the process locale) as program text: names of days and months
    // in cp1252, '?' for a letter it lacks. Empty when GetParts has none.
    std::string Format(std::string_view format) const;

    friend bool operator==(const COleDateTime&, const COleDateTime&) = default;
};
