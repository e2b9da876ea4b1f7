/*
 * Turns the text of a search condition into a Filter whose values can be bound, and throws
 * db::Error for any other form. ParseFilter takes one condition from the front through
 * ParseCondition, which moves a view forward over the text that is left. Anything that remains
 * must start with a join, which sets Filter::any, and a second condition with a bracketed name
 * must use up the rest. NumberValue turns a value into LONG or double, and DateValue turns it into
 * a date or time; a quoted text has its doubled quotes undone. Every refusal goes through
 * RefuseCondition, which quotes the whole filter and gives the reason.
 */
#include "platform/db/filter.h"

#include <cctype>

#include "platform/datetext.h"
#include "platform/db/database.h"
#include "platform/numtext.h"

namespace db {

// Declared in the header so that other code can refuse a condition with the same message; it
// always throws, which is why NumberValue can end on it without a return.
void RefuseCondition(std::string_view condition, const std::string& why)
{
    throw Error("The search condition \"" + std::string(condition) + "\" cannot be used: " + why + ".");
}

namespace {

constexpr std::string_view kJoins[] = {" AND ", " OR "};

// A join counts only when '[' follows it, so " AND " inside a text or before a bare name does not
// end a value; any becomes true for " OR " and false for " AND ".
bool StartsWithJoin(std::string_view rest, bool& any)
{
    for (std::size_t i = 0; i < 2; ++i)
        if (rest.substr(0, kJoins[i].size()) == kJoins[i] && rest.size() > kJoins[i].size() &&
            rest[kJoins[i].size()] == '[') {
            any = i == 1;
            return true;
        }
    return false;
}

bool IsNameChar(char c) noexcept
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

Value NumberValue(std::string_view text, std::string_view whole)
{
    // A whole number in 32-bit range becomes LONG, for example 12, while 3000000000 becomes a
    // double; a blank or tab anywhere refuses the text in this test and in the fraction test.
    if (const auto i = ParseInt(text); i && text.find_first_of(" \t") == std::string_view::npos) {
        if (*i >= INT32_MIN && *i <= INT32_MAX)
            return static_cast<LONG>(*i);
        return static_cast<double>(*i);
    }
    // A fraction such as 2.5 is taken here; empty text and text holding n or N are refused.
    if (const auto d = ParseDouble(text); d && !text.empty() && text.find_first_of(" \tnN") == std::string_view::npos)
        return *d;
    RefuseCondition(whole, "\"" + std::string(text) + "\" is not a number");
}

Value DateValue(std::string_view text, std::string_view whole)
{
    // A date with an optional time of day, or a time alone.
    std::string_view date = text, time;
    if (const std::size_t blank = text.find(' '); blank != std::string_view::npos) {
        date = text.substr(0, blank);
        time = text.substr(blank + 1);
    }
    // A colon before the first blank means the whole text is a time, for example "10:30 PM", so
    // the blank is part of the time and not a split.
    if (date.find(':') != std::string_view::npos) {
        if (const auto t = ParseTimeText(text))
            return *t;
        RefuseCondition(whole, "#" + std::string(text) + "# is not a date");
    }
    // The engine this stands in for read dates month first.
    std::optional<COleDateTime> day;
    int y = 0, m = 0, d = 0, used = 0;
    const std::string s(date);
    // %n gives the count of characters read, so matching the length means nothing follows the day,
    // and "2005-07-04x" fails.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &used) == 3 && static_cast<std::size_t>(used) == s.size())
        day = ParseDateText(s);
    else if (std::sscanf(s.c_str(), "%2d/%2d/%4d%n", &m, &d, &y, &used) == 3 &&
             static_cast<std::size_t>(used) == s.size() && y >= 0) {
        // This counts the digits after the last slash: 7/4/05 has two and becomes 2005, 7/4/85
        // becomes 1985, and 7/4/0005 keeps year 5.
        const std::size_t yearDigits = s.size() - s.rfind('/') - 1;
        if (yearDigits <= 2)
            y += y < 30 ? 2000 : 1900;
        const COleDateTime c = COleDateTime::FromParts(y, m, d);
        // The day read back must equal the day written, so a day that FromParts does not keep as
        // given, such as 2/30, is refused.
        if (c.m_status == COleDateTime::valid && c.GetParts() && c.GetParts()->day == d)
            day = c;
    }
    if (!day)
        RefuseCondition(whole, "#" + std::string(text) + "# is not a date");
    if (time.empty())
        return *day;
    const auto t = ParseTimeText(time);
    if (!t)
        RefuseCondition(whole, "#" + std::string(text) + "# is not a date");
    // Built from the parts: before the zero day the time of day counts away
    // from zero, so the two values do not simply add.
    const auto dayParts = day->GetParts();
    const auto timeParts = t->GetParts();
    if (!dayParts || !timeParts)
        RefuseCondition(whole, "#" + std::string(text) + "# is not a date");
    return COleDateTime::FromParts(dayParts->year, dayParts->month, dayParts->day, timeParts->hour, timeParts->minute,
                                   timeParts->second);
}

// One condition from the front of rest; what follows it is left in rest.
Condition ParseCondition(std::string_view& rest, std::string_view whole, bool bracketsOnly)
{
    Condition c;
    bool bracketed = false;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        // close == 1 is the empty name "[]".
        if (close == std::string_view::npos || close == 1)
            RefuseCondition(whole, "a field name is not closed");
        c.field = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        bracketed = true;
    } else {
        std::size_t n = 0;
        while (n < rest.size() && IsNameChar(rest[n]))
            ++n;
        // After a join only a bracketed name is taken.
        if (n == 0 || bracketsOnly)
            RefuseCondition(whole, "a field name is missing");
        c.field = std::string(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    // "[name] = value", or "name=number" and "name = number".
    if (rest.substr(0, 3) == " = ")
        rest.remove_prefix(3);
    else if (!bracketed && rest.substr(0, 1) == "=")
        rest.remove_prefix(1);
    else
        RefuseCondition(whole, "\" = \" is missing after the field name");
    if (rest.empty())
        RefuseCondition(whole, "a value is missing");

    // The value ends at the end or at a join.
    const char open = rest.front();
    if (open == '\'' || open == '#') {
        if (!bracketed)
            RefuseCondition(whole, "only a number may follow a name without brackets");
        std::string text;
        for (std::size_t j = 1; j < rest.size(); ++j) {
            // Inside a text, two quotes in a row give one quote and never close the text.
            if (rest[j] == '\'' && open == '\'' && j + 1 < rest.size() && rest[j + 1] == '\'') {
                text += '\''; // a quote written twice
                ++j;
                continue;
            }
            bool any = false;
            std::string_view after = rest.substr(j + 1);
            // The opening character closes the value only at the end of the filter or before a
            // join, and is kept anywhere else, so 'it's' reads as it's.
            if (rest[j] != open || (!after.empty() && !StartsWithJoin(after, any))) {
                text += rest[j];
                continue;
            }
            c.value = open == '\'' ? Value(std::move(text)) : DateValue(rest.substr(1, j - 1), whole);
            rest = after;
            return c;
        }
        RefuseCondition(whole, open == '\'' ? "a text is not closed" : "a date is not closed");
    }
    std::size_t end = 0;
    bool any = false;
    // An unquoted value runs to the end or to the first join before '['; NumberValue then refuses
    // whatever is not a number, such as "12 x".
    while (end < rest.size() && !StartsWithJoin(rest.substr(end), any))
        ++end;
    c.value = NumberValue(rest.substr(0, end), whole);
    rest.remove_prefix(end);
    return c;
}

} // namespace

Filter ParseFilter(std::string_view text)
{
    if (text.empty())
        RefuseCondition(text, "no field was chosen");
    Filter f;
    std::string_view rest = text;
    // Only the first condition may use a bare name, such as RecordNumber=12.
    f.conditions.push_back(ParseCondition(rest, text, false));
    if (!rest.empty()) {
        if (!StartsWithJoin(rest, f.any))
            RefuseCondition(text, "unexpected text after a value");
        // This removes 4 characters for " OR " and 5 for " AND ", which leaves rest on the '['.
        rest.remove_prefix(f.any ? 4 : 5);
        f.conditions.push_back(ParseCondition(rest, text, true));
        if (!rest.empty())
            RefuseCondition(text, "only two conditions can be joined");
    }
    return f;
}

} // namespace db
