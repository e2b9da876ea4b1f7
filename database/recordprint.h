// Printing records onto their form: each chosen record's values are loaded
// into the items of the form (a document of its own, opened from the form
// file) and the form is printed as many times as asked. The Print Record
// dialog and the -printrecords job print through this; how a copy reaches
// paper (a printer through the designer view, or a PDF file) is the
// RecordFormPrinter the caller gives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32types.h"

class CFormsDoc;
namespace db {
class Recordset;
}

namespace formdb {

// Where the form comes from and how one copy prints: OpenForm reads the form
// file into a document the printer keeps until it is destroyed (null when the
// file cannot be read); PrintForm prints one copy with the current values,
// false when that failed (after saying why).
class RecordFormPrinter {
public:
    virtual ~RecordFormPrinter() = default;
    virtual CFormsDoc* OpenForm(const std::string& path) = 0;
    virtual bool PrintForm(CFormsDoc& doc) = 0;
};

// The columns that load every data item of the form's table once (a grouped
// field is the first group's member), in table order.
std::vector<std::string> DataItemColumns(const CFormsDoc& doc);

// Loads the named columns of the current row into the items that own them
// (the ungrouped item, or the first group's member); text boxes and check
// boxes then show their value. Names that are no column, or whose column no
// item owns, are passed over. A column that cannot be read throws its
// db::Error, except a barcode's "_Code" and "_Type" columns, whose failure
// leaves that text of the item.
void LoadColumnsIntoItems(const db::Recordset& rs, CFormsDoc& doc, const std::vector<std::string>& columns);

struct RecordPrintResult {
    int missing = 0;           // records that are not in the table (reported, not printed)
    bool printFailed = false;  // the printer failed; nothing more was printed
};

// For each record number in order: the record is found and its columns
// loaded, prepare (when given) runs, and the form prints copies times. A
// record that is not there is reported ("Record N does not exist in the
// database; it was not printed." followed by messageSuffix) and skipped, so
// no form ever prints with another record's values. Engine errors, a column
// that cannot be read among them, end the print and are thrown as db::Error.
RecordPrintResult PrintRecordsOntoForm(db::Recordset& rs, CFormsDoc& doc, const std::vector<LONG>& records,
                                       const std::vector<std::string>& columns, int copies,
                                       RecordFormPrinter& printer, const std::function<void(CFormsDoc&)>& prepare,
                                       const std::string& messageSuffix = {});

} // namespace formdb
