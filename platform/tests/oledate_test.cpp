/*
 * Checks COleDateTime, whose m_dt counts days from 1899-12-30 with the time of day as its
 * fraction, against calendar parts, strftime-style Format and the date and time text functions.
 * Parts are made with FromParts and read back with GetParts, which gives nothing for a status
 * other than valid or for a value past the end of 9999. The DateText fixture pins LC_TIME to C.
 * Tests of other locales build them through BuiltLocales, return to C after each case and skip
 * when none could be built.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "platform/datetext.h"
#include "platform/oledate.h"
#include "testsupport/builtlocales.h"

namespace {

TEST(OleDate, PartsReadBackWhatTheyMade)
{
    // Each case must come back unchanged from FromParts through GetParts, including a time on a
    // day before the zero day and both ends of the range.
    const COleDateTime::Parts cases[] = {
        {1899, 12, 30, 0, 0, 0}, {2005, 7, 4, 0, 0, 0}, {2024, 2, 29, 23, 59, 59},
        {1899, 12, 29, 6, 0, 0}, // before the zero day: the time still counts forward
        {1600, 3, 1, 12, 30, 15}, {9999, 12, 31, 23, 59, 59}, {100, 1, 1, 0, 0, 1},
    };
    for (const auto& p : cases) {
        const COleDateTime d = COleDateTime::FromParts(p);
        ASSERT_EQ(d.m_status, COleDateTime::valid);
        const auto back = d.GetParts();
        ASSERT_TRUE(back.has_value()) << p.year;
        EXPECT_EQ(*back, p) << p.year << "-" << p.month << "-" << p.day;
    }
    // The fraction's size is the time even below zero: day -1 and a quarter day give -1.25, not -1
    // + 0.25 = -0.75.
    EXPECT_EQ(COleDateTime::FromParts(1899, 12, 29, 6).m_dt, -1.25);
}

TEST(OleDate, ADayPastTheEndOfItsMonthIsNoDate)
{
    struct Case { int year, month, day; bool valid; };
    // 1900 is no leap year, being a century not divisible by 400, while 2000 is one; 30 April and
    // 31 December are the last valid days of their months.
    const Case cases[] = {
        {2023, 2, 29, false}, {2023, 2, 30, false}, {2023, 4, 31, false}, {1900, 2, 29, false},
        {2024, 2, 29, true},  {2000, 2, 29, true},  {2023, 12, 31, true}, {2023, 4, 30, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COleDateTime::FromParts(c.year, c.month, c.day).m_status == COleDateTime::valid, c.valid)
            << c.year << "-" << c.month << "-" << c.day;
}

TEST(OleDate, ATimeRoundingUpToMidnightGivesTheNextCalendarDay)
{
    struct Case {
        double value;
        COleDateTime::Parts parts;
    };
    // The time rounds to the nearest second: -1.9999999 is day -1 with 0.0000001 of a day, about 9
    // ms, short of midnight, so it rounds to 24:00 and the date moves on to 30 December; -1.99999
    // is 0.864 s short and stays at 23:59:59.
    const Case cases[] = {
        {-1.9999999, {1899, 12, 30, 0, 0, 0}}, // 29 December 23:59:59.99
        {-0.9999999, {1899, 12, 31, 0, 0, 0}}, // 30 December, the same day as 0.9999999
        {1.9999999, {1900, 1, 1, 0, 0, 0}},
        {-1.99999, {1899, 12, 29, 23, 59, 59}},
    };
    for (const Case& c : cases) {
        const auto p = COleDateTime{c.value, COleDateTime::valid}.GetParts();
        ASSERT_TRUE(p.has_value()) << c.value;
        EXPECT_EQ(*p, c.parts) << c.value;
    }
}

TEST(OleDate, NoPartsOutsideTheRangeOrWhenNotValid)
{
    // Three million days lies far past 9999-12-31, which is day 2958465.
    EXPECT_FALSE((COleDateTime{3.0e6, COleDateTime::valid}.GetParts()));
    // The end of 9999-12-31 would round into the year 10000.
    EXPECT_FALSE((COleDateTime{2958465.99999999, COleDateTime::valid}.GetParts()));
    // Format gives an empty string wherever GetParts has no parts.
    EXPECT_EQ((COleDateTime{2958465.99999999, COleDateTime::valid}.Format("%Y")), "");
    // A null or invalid status yields nothing, whatever m_dt holds.
    EXPECT_FALSE((COleDateTime{1.0, COleDateTime::null}.GetParts()));
    EXPECT_EQ((COleDateTime{1.0, COleDateTime::invalid}.Format("%d")), "");
}

TEST(OleDate, FormatsLikeStrftime)
{
    const COleDateTime d = COleDateTime::FromParts(2005, 7, 4, 13, 5, 9);
    EXPECT_EQ(d.Format("%m%d%y"), "070405");
    EXPECT_EQ(d.Format("%d%m%Y"), "04072005");
    EXPECT_EQ(d.Format("%H%M%S"), "130509");
    EXPECT_EQ(d.Format("%m/%d/%Y"), "07/04/2005");
    // 4 July 2005 is day 31 + 28 + 31 + 30 + 31 + 30 + 4 = 185 of the year.
    EXPECT_EQ(d.Format("%a %j"), "Mon 185");
}

// Date texts follow LC_TIME; the tests run in the C locale ("%m/%d/%y") unless
// they choose another, and leave the one they found.
class DateText : public testing::Test {
protected:
    // The name setlocale returns may be overwritten by its next call, so it is copied into
    // m_before before the switch to C.
    DateText() : m_before(std::setlocale(LC_TIME, nullptr)) { std::setlocale(LC_TIME, "C"); }
    ~DateText() override { std::setlocale(LC_TIME, m_before.c_str()); }

private:
    std::string m_before;
};

TEST_F(DateText, ShortDateHasTheLocaleOrderAndAFullYear)
{
    // The C locale's short date format is %m/%d/%y, which gives the order MDY.
    EXPECT_STREQ(LocaleDateOrder().order, "MDY");
    // The text has the full year, though the locale's format gives two digits, so no century is
    // left to guessing when it is read back.
    EXPECT_EQ(ShortDateText(COleDateTime::FromParts(1950, 7, 4)), "07/04/1950");
    EXPECT_EQ(TimeText24(COleDateTime::FromParts(1899, 12, 30, 13, 45, 30)), "13:45:30");
    // What is shown reads back as the same date.
    const COleDateTime d = COleDateTime::FromParts(1950, 7, 4);
    EXPECT_EQ(ParseDateText(ShortDateText(d)), d);
}

TEST_F(DateText, ShortDateReadsBackInLocalesWithOtherDateFormats)
{
    struct Case {
        const char* locale; // source name, built for UTF-8
        const char* order;
        char separator; // 0: any that a typed date may have
    };
    const Case cases[] = {
        {"de_DE", "DMY", '.'},
        {"ja_JP", "YMD", 0}, // "%Y年%m月%d日"
        {"ko_KR", "YMD", 0}, // "%Y년 %m월 %d일"
    };
    // Build gives no name where a locale cannot be made; such cases, and those setlocale still
    // refuses, are skipped.
    const BuiltLocales locales;
    const COleDateTime d = COleDateTime::FromParts(2005, 7, 4);
    int built = 0;
    for (const Case& c : cases) {
        const auto name = locales.Build(c.locale);
        if (!name || !std::setlocale(LC_TIME, name->c_str()))
            continue;
        ++built;
        const DateOrder o = LocaleDateOrder();
        const std::string shown = ShortDateText(d);
        EXPECT_STREQ(o.order, c.order) << c.locale;
        if (c.separator)
            EXPECT_EQ(o.separator, c.separator) << c.locale;
        else
            EXPECT_TRUE(o.separator && std::strchr("/.-", o.separator)) << c.locale << " shows " << shown;
        EXPECT_EQ(ParseDateText(shown), d) << c.locale << " shows " << shown;
        // Each case starts from C, whether or not the next one can be built.
        std::setlocale(LC_TIME, "C");
    }
    // The test passes with whichever locales could be built and is skipped only when none could.
    if (built == 0)
        GTEST_SKIP() << "no locale could be built here (localedef or the locale sources missing)";
}

// The names of days and months come as program text (cp1252), whatever code
// set the locale keeps them in: the scan report's time ("%c") reads right.
TEST_F(DateText, FormatGivesTheLocalesNamesAsProgramText)
{
    struct Case {
        const char* locale;
        const char* format;
        int month;
        const char* text; // '?' for a letter the code page lacks
    };
    const Case cases[] = {
        {"de_DE", "%B %Y", 3, "M\xE4rz 2005"},
        {"fr_FR", "%d %b", 2, "04 f\xE9vr."},
        {"ja_JP", "%B", 7, "7?"}, // "7月"
    };
    const BuiltLocales locales;
    int built = 0;
    for (const Case& c : cases) {
        const auto name = locales.Build(c.locale);
        if (!name || !std::setlocale(LC_TIME, name->c_str()))
            continue;
        ++built;
        // The expected texts are bytes in the program's code page, not UTF-8, whatever the
        // locale's own encoding.
        EXPECT_EQ(COleDateTime::FromParts(2005, c.month, 4).Format(c.format), c.text) << c.locale;
        std::setlocale(LC_TIME, "C");
    }
    if (built == 0)
        GTEST_SKIP() << "no locale could be built here (localedef or the locale sources missing)";
}

TEST_F(DateText, ParsesDatesInTheLocaleOrder)
{
    struct Case {
        const char* text;
        int year, month, day; // 0: refused
    };
    // A two-digit year such as 05 or 99 reads as 2005 or 1999, and a three-digit one is refused. A
    // year-first text is read whatever the locale's order, and a time after the date is dropped.
    const Case cases[] = {
        {"7/4/2005", 2005, 7, 4},    {" 07-04-05 ", 2005, 7, 4}, {"7.4.99", 1999, 7, 4},
        {"2005-07-04", 2005, 7, 4},  {"7/4/2005 13:00", 2005, 7, 4}, {"2/29/2024", 2024, 2, 29},
        {"2/29/2023", 0, 0, 0},      {"13/1/2005", 0, 0, 0},    {"7/4/2005x", 0, 0, 0},
        {"", 0, 0, 0},               {"7/4/205", 0, 0, 0},      {"abc", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto d = ParseDateText(c.text);
        // Year 0 marks a text that must be refused.
        if (c.year == 0) {
            EXPECT_FALSE(d.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(*d, COleDateTime::FromParts(c.year, c.month, c.day)) << c.text;
    }
}

// A date may be followed by a time of day, after a blank or a 'T', which the
// date drops; any other text after it means the text is no date.
TEST_F(DateText, OnlyATimeOfDayMayFollowADate)
{
    const struct {
        const char* text;
        int year; // read as 4 July of that year; 0: refused
    } cases[] = {
        {"7/4/2005", 2005},           {"7/4/2005 13:45", 2005},      {"7/4/2005 13:45:30", 2005},
        {"2005-07-04T13:45", 2005},   {"7/4/2005  1:05 pm ", 2005},  {"4 July 1950 13:45", 1950},
        {"7/4/2005 lunchtime", 0},    {"7/4/2005 7/5/2006", 0},      {"7/4/2005 25:00", 0},
        {"7/4/2005 PM", 0},           {"7/4/2005 13:45 x", 0},       {"2005-07-04T", 0},
        {"4 July 1950 x", 0},         {"July 4 1950 T13:45", 0},
    };
    // A time must be whole and in range; an AM/PM marker alone, a bare T or any word after the
    // time makes the whole text no date.
    for (const auto& c : cases) {
        const auto d = ParseDateText(c.text);
        if (c.year == 0)
            EXPECT_FALSE(d.has_value()) << c.text;
        else
            EXPECT_EQ(d, COleDateTime::FromParts(c.year, 7, 4)) << c.text;
    }
}

// Beside three numbers a date may be a day and month alone, in the locale's
// order, of the current year; and its month may be one of the locale's month
// names, full or short, in any case and with a dot after it.
TEST_F(DateText, ParsesADayAndMonthAloneAndTheLocalesMonthNames)
{
    // Texts with a day and month alone take the current year, so the expected year is read from
    // local time.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int thisYear = local.tm_year + 1900;
    struct Case {
        const char* locale; // source name, built for UTF-8; nullptr: C
        const char* text;
        int year, month, day; // 0: refused
    };
    const Case cases[] = {
        {nullptr, "7/4", thisYear, 7, 4},
        {nullptr, "July 4 1950", 1950, 7, 4},
        {nullptr, "4-jul-1950", 1950, 7, 4},
        {nullptr, "1950 JUL 4", 1950, 7, 4},
        {nullptr, "Jul. 4", thisYear, 7, 4},
        {"de_DE", "4.7.", thisYear, 7, 4},
        {"de_DE", " 04.07 ", thisYear, 7, 4},
        {"de_DE", "4. Juli 1950", 1950, 7, 4},
        {"de_DE", "4 M\xC3\xA4rz 50", 1950, 3, 4},
        {"de_DE", "29. Feb. 2024", 2024, 2, 29},
        {"de_DE", "4.7.1950", 1950, 7, 4},
        {"en_GB", "4 July 1950", 1950, 7, 4},
        {"en_GB", "July 4 1950", 1950, 7, 4},
        {"en_GB", "4/7", thisYear, 7, 4},
        {"en_GB", "4 jul", thisYear, 7, 4},
        {"en_GB", "04/07/1950", 1950, 7, 4},
        // Still refused.
        {nullptr, "4", 0, 0, 0},
        {nullptr, "7/4/", 0, 0, 0},
        {nullptr, "7/4 x", 0, 0, 0},
        {nullptr, "7/4/x", 0, 0, 0},
        {nullptr, "7/4/-5", 0, 0, 0},
        {nullptr, "7/4/2005.", 0, 0, 0},
        {nullptr, "2005/7", 0, 0, 0},
        {nullptr, "Juli 4 1950", 0, 0, 0},
        {nullptr, "July", 0, 0, 0},
        {nullptr, "July 1950", 0, 0, 0},
        {nullptr, "Ju 4 1950", 0, 0, 0},
        {nullptr, "July 4 1950x", 0, 0, 0},
        {nullptr, "July July 1950", 0, 0, 0},
        {nullptr, "4 July 195", 0, 0, 0},
        {nullptr, "31 June 1950", 0, 0, 0},
        {"de_DE", "4.13.", 0, 0, 0},
        {"de_DE", "4. July 1950", 0, 0, 0},
        {"de_DE", "4..7.", 0, 0, 0},
        {"en_GB", "31/31", 0, 0, 0},
        {"en_GB", "4/7/", 0, 0, 0},
    };
    const BuiltLocales locales;
    // Each locale is built at most once; a failed build is kept as no name, so it is not tried
    // again.
    std::map<std::string, std::optional<std::string>> built;
    int inLocales = 0;
    for (const Case& c : cases) {
        if (c.locale) {
            if (!built.contains(c.locale))
                built[c.locale] = locales.Build(c.locale);
            const auto& name = built[c.locale];
            if (!name || !std::setlocale(LC_TIME, name->c_str()))
                continue;
            // Counts the locale cases that ran; the C cases always run.
            ++inLocales;
        }
        const auto d = ParseDateText(c.text);
        // Restored right after parsing, so the next case, which may be a C one, parses in C.
        std::setlocale(LC_TIME, "C");
        const std::string where = std::string(c.locale ? c.locale : "C") + ": " + c.text;
        if (c.year == 0)
            EXPECT_FALSE(d.has_value()) << where;
        else
            EXPECT_EQ(d, COleDateTime::FromParts(c.year, c.month, c.day)) << where;
    }
    // Skipped when no locale could be built, after the C cases have already been checked.
    if (inLocales == 0)
        GTEST_SKIP() << "no locale could be built here (localedef or the locale sources missing)";
}

TEST_F(DateText, ParsesTimesOnTheZeroDate)
{
    // A time alone lies on the zero day, 1899-12-30.
    EXPECT_EQ(ParseTimeText("13:45:30"), COleDateTime::FromParts(1899, 12, 30, 13, 45, 30));
    EXPECT_EQ(ParseTimeText("1:05 pm"), COleDateTime::FromParts(1899, 12, 30, 13, 5, 0));
    // 12 AM is hour 0.
    EXPECT_EQ(ParseTimeText("12:00 AM"), COleDateTime::FromParts(1899, 12, 30, 0, 0, 0));
    // A PM marker after an hour above 12, a minute of 60, hour 24 and an hour without minutes are
    // all refused.
    for (const char* bad : {"24:00", "13:60", "1:5:", "13:00 PM", "noon", "", "12"})
        EXPECT_FALSE(ParseTimeText(bad).has_value()) << bad;
}

} // namespace
