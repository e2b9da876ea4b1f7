#include "database/findfilter.h"

#include "common/strings.h"
#include "platform/db/database.h"
#include "platform/db/fields.h"
#include "platform/db/filter.h"

namespace formdb {

FindKind FindKindOf(int columnType) noexcept
{
    switch (columnType) {
    case db::dbInteger:
    case db::dbLong:
    case db::dbDouble: return FindKind::Number;
    case db::dbDate: return FindKind::Date;
    case db::dbText:
    case db::dbMemo: return FindKind::String;
    default: return FindKind::None;
    }
}

std::string FindCondition(const FindCriterion& c)
{
    if (c.field.empty())
        return {};
    const std::string column = "[" + c.field + "] = ";
    // Blanks typed around a number or a date are no part of it.
    const std::string bare(TrimWhiteSpace(c.value));
    // The record set ends a number at a join before the next '[', and a date
    // at a '#' before one; neither ever holds those signs, so a value that
    // does is refused before it can reach the condition.
    const bool foreign = bare.find_first_of("[#") != std::string::npos;
    switch (c.kind) {
    case FindKind::Number:
        if (foreign)
            db::RefuseCondition(column + bare, "\"" + bare + "\" is not a number");
        return column + bare;
    case FindKind::Date:
        if (foreign)
            db::RefuseCondition(column + "#" + bare + "#", "#" + bare + "# is not a date");
        return column + "#" + bare + "#";
    case FindKind::String: {
        // A quote of the value is written twice, so that it cannot end it.
        std::string text = column + "'";
        for (const char ch : c.value)
            text += ch == '\'' ? std::string("''") : std::string(1, ch);
        return text + "'";
    }
    case FindKind::None: break;
    }
    return {};
}

std::string BuildFindFilter(const FindCriterion& first, const FindCriterion& second, bool orJoin)
{
    const std::string a = FindCondition(first);
    const std::string b = FindCondition(second);
    if (a.empty() || b.empty())
        return a.empty() ? b : a;
    return a + (orJoin ? " OR " : " AND ") + b;
}

} // namespace formdb
