// Exporting records of a form's table as delimited text (delimitedtext.h):
// the Export Data dialog and the unattended export job write through this.
//
// Value texts read back as exactly what was stored: integers in decimal,
// doubles with all their decimals (the shortest C-locale text that reads back
// as the same number), dates in the locale's short date with the time of day
// when it is not midnight ("07/04/2005 13:45:30"), a time alone on the zero
// date as "13:45:30", texts as they are; an image column writes the word
// "BinaryImage" in place of its data. A null writes nothing after the
// delimiter, the empty text writes "".
#pragma once

#include <string>
#include <vector>

#include "platform/db/fields.h"
#include "platform/win32types.h"

namespace db {
class Recordset;
}

namespace formdb {

struct ExportRequest {
    std::string databaseName;          // written in the "DatabaseName" line
    std::vector<LONG> records;         // record numbers, in the order written
    std::vector<std::string> fields;   // column names, in the order written
    char delimiter = ',';              // ',', '\t' or ' '
};

// The delimiter of the dialogs' choice: 0 comma, 1 tab, 2 blank.
char DelimiterOfChoice(int choice) noexcept;

// The columns an export offers and writes by default: every column of the
// record set in table order except "RecordNumber" and the form-ID columns.
std::vector<std::string> ExportableColumns(const db::Recordset& rs);

// The value text of one column value of that type; nothing for a type that
// writes no line.
bool ExportValueText(int type, const db::Value& value, std::string& text);

struct ExportedText {
    std::string text;           // the whole file
    std::vector<LONG> missing;  // requested records the table lacks, in the order requested
};

// The whole file. A requested record that the table lacks gives only the
// empty line that follows every record and is listed as missing; a field
// that names no column (or is empty) writes no line. Engine errors are
// thrown as db::Error. The record set's position is left where the last
// find put it.
ExportedText ExportRecordsText(db::Recordset& rs, const ExportRequest& request);

} // namespace formdb
