// Dates and times as the user reads and types them: the short date of the
// locale's time settings (LC_TIME) and a 24-hour time of day. This stands in
// for the system's date formatting and parsing: the order of day, month and
// year and the separator come from the locale's date format, a separator that
// a typed date cannot have giving way to '/' ('-' for year-month-day); the
// year is always shown with four digits, so a date read back is the date shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/oledate.h"

// The locale's order of the date parts, as letters "MDY", "DMY" or "YMD",
// and its separator: '/', '.', '-' or a blank.
struct DateOrder {
    char order[4] = "MDY";
    char separator = '/';
};
DateOrder LocaleDateOrder();

// The date part in the locale's order ("07/04/2005"); empty for a date that
// has no calendar parts.
std::string ShortDateText(const COleDateTime& value);
// The time of day, 24-hour clock, no AM/PM marker ("13:45:30").
std::string TimeText24(const COleDateTime& value);

// A date typed in the locale's order: three numbers separated by '/', '.',
// '-' or blanks, a time of day (as ParseTimeText reads it) after them, past a
// blank or a 'T', dropped, and any other text after them refused; a
// four-digit first number is read as year-month-day. Years of one or two digits are 2000-2029 for 0-29 and
// 1930-1999 for 30-99. A day and month alone ("4.7.") are of the current
// year; the month may be named as LC_TIME names it, in full or short, in any
// case ("4. Juli 1950", "July 4 1950", "4 jul"). Nothing for a text that is
// no calendar date.
std::optional<COleDateTime> ParseDateText(std::string_view text);
// A time of day "H:MM" or "H:MM:SS", optionally followed by AM or PM (any
// case), on the zero date (30 December 1899). Nothing for any other text.
std::optional<COleDateTime> ParseTimeText(std::string_view text);
