// The columns of a form's table, derived from its data items: "RecordNumber",
// "RecordGUID" when the form asks for GUIDs, then the columns of the first
// group's members and of every ungrouped item that is not a form-ID box.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/db/fields.h"

class CFormItem;
class CFormsDoc;
namespace db {
class Database;
}

namespace formdb {

// The table every form database holds, and the name a rebuild builds first.
inline constexpr const char* kFormTable = "FormDataTable";
inline constexpr const char* kTmpTable = "TmpTable";
inline constexpr const char* kRecordNumber = "RecordNumber";
inline constexpr const char* kRecordGuid = "RecordGUID";

// The text field description the columns of text take their properties from.
db::FieldInfo TextFieldDescription();

// The columns of the form's table, in order.
std::vector<db::FieldInfo> FormTableFields(const CFormsDoc& doc);

// The data items that own the columns of the form's table, in table order:
// each column name with the item whose value it holds (a barcode box owns
// its image, "_Code" and "_Type" columns). A grouped field is the member of
// the form's first group, as the table holds it.
std::vector<std::pair<std::string, CFormItem*>> ColumnItems(const CFormsDoc& doc);

// Indexes a table's record numbers when it has them, so that finding a
// record by number does not read the whole table; a file that cannot be
// written (read-only, locked) is left as it is.
void IndexRecordNumbers(db::Database& database, const std::string& table) noexcept;

// Why these columns cannot make one table (a field named like a fixed
// column or like the "DatabaseName" line of exported records, a name
// holding ']', two names that differ only in letter case, a field without
// a name), as a message naming the fields; empty when they can.
std::string TableLayoutProblems(const std::vector<db::FieldInfo>& fields);

} // namespace formdb

// Appends the column(s) of one item: check box, image box, barcode box or
// text box, by its field type; other items add none.
void AddItemFields(const CFormItem& item, const db::FieldInfo& textField, std::vector<db::FieldInfo>& tableDef);
