#include "database/findfilter.h"

#include "common/strings.h"
#include "platform/db/fields.h"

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
    switch (c.kind) {
    // Blanks typed around a number or a date are no part of it.
    case FindKind::Number: return column + std::string(TrimWhiteSpace(c.value));
    case FindKind::Date: return column + "#" + std::string(TrimWhiteSpace(c.value)) + "#";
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
