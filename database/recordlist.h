// The record list of the Print Record and Export Data dialogs: one label per
// record of a form's table, made of the values of up to three identifier
// columns, with the record's number, in the order of sorted lists.
#pragma once

#include <string>
#include <vector>

#include "platform/win32types.h"

namespace db {
class Recordset;
}

namespace formdb {

struct RecordLabel {
    std::string label;
    LONG recordNumber = 0;
};

// Each record's label: the non-empty texts of the named columns, joined by
// " : " (a label whose first text is empty begins with " : "); an empty name
// adds nothing. Integers "%d", doubles "%3.2f", dates in the short date (a
// time alone on the zero date as "%H:%M:%S"), texts as they are; nulls,
// images and names that are no column give no text. Sorted as lists are
// (ListOrderLess); the record set ends on its last row.
std::vector<RecordLabel> RecordLabels(db::Recordset& rs, const std::vector<std::string>& identifiers);

} // namespace formdb
