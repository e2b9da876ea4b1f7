// The search condition of Find Record: up to two criteria, each a column of
// the form's table and a value as typed, joined by AND or OR. The condition
// is the filter text the record set reads ([Age] = 12, [Name] = 'Smith',
// [Born] = #1/2/2004#); the record set reads its values back and binds them,
// so nothing typed can change the query: a text's quotes are written twice,
// and a number or a date that holds a sign its condition would end at is
// refused.
#pragma once

#include <string>

namespace formdb {

// How a column is searched: numbers bare, dates between '#' (both without
// the blanks typed around them), texts between quotes with each quote they
// hold written twice; None for a column that
// cannot be searched (images, GUIDs).
enum class FindKind { None, Number, Date, String };

// The kind of a column of that database type.
FindKind FindKindOf(int columnType) noexcept;

struct FindCriterion {
    std::string field;
    FindKind kind = FindKind::None;
    std::string value;
};

// One criterion as a condition; empty for a criterion of kind None or
// without a field. A number or a date value holding '[' or '#' (which
// neither ever does) is a db::Error, in the words the record set uses for a
// condition it cannot read: as typed it could end its condition early and
// add conditions of its own.
std::string FindCondition(const FindCriterion& criterion);

// Both conditions joined by " AND " (or " OR "), or the one present; empty
// when neither is. A refused value is a db::Error as above.
std::string BuildFindFilter(const FindCriterion& first, const FindCriterion& second, bool orJoin);

} // namespace formdb
