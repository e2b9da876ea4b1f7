/*
 * Loads and prints chosen records onto a form document. DataItemColumns picks one column per data
 * item. LoadColumnsIntoItems copies the current row's columns into the items that own them,
 * through CFormDatabase::ReadItemFromRow. PrintRecordsOntoForm finds each record by number, loads
 * it, runs the caller's prepare step and hands the document to the RecordFormPrinter once per
 * copy. Read failures are rethrown, except for a barcode's text columns, so one record's values
 * never print with another's.
 */
#include "database/recordprint.h"

#include <utility>

#include "database/formdatabase.h"
#include "database/formtable.h"
#include "formmodel/formsdoc.h"
#include "platform/db/recordset.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"

namespace formdb {

// Only a pair whose item differs from the one just before it adds its column. For example, the
// pairs (A,x), (B,x), (C,y) give {A, C}; only neighbouring pairs of the same item are folded.
std::vector<std::string> DataItemColumns(const CFormsDoc& doc)
{
    std::vector<std::string> columns;
    const CFormItem* last = nullptr;
    for (const auto& [column, item] : ColumnItems(doc))
        if (item != std::exchange(last, item))
            columns.push_back(column);
    return columns;
}

void LoadColumnsIntoItems(const db::Recordset& rs, CFormsDoc& doc, const std::vector<std::string>& columns)
{
    const auto owners = ColumnItems(doc);
    for (const std::string& name : columns) {
        const db::FieldInfo* field = rs.FindField(name);
        if (!field)
            continue;
        CFormItem* item = nullptr;
        // The search does not stop at a match, so the item of the last pair with this column name
        // is used.
        for (const auto& [column, owner] : owners)
            if (column == field->name)
                item = owner;
        if (!item)
            continue;
        // A column that cannot be read ends the print, so no form shows what
        // an earlier record left in the item; only a barcode's texts are
        // passed over when they fail.
        const auto* code = dynamic_cast<const CBarCodeBox*>(item);
        // The callback decides what a failed column does. Rethrowing ends the load and the print,
        // while returning leaves that one value of the item unchanged.
        CFormDatabase::ReadItemFromRow(rs, *item, [code](const std::string& column, const db::Error& e) {
            if (!code || (column != code->m_name + "_Code" && column != code->m_name + "_Type"))
                throw e;
        });
        if (auto* box = dynamic_cast<CTextBox*>(item))
            box->m_showValue = TRUE;
        else if (auto* check = dynamic_cast<CCheckBox*>(item))
            check->m_showValue = TRUE;
    }
}

RecordPrintResult PrintRecordsOntoForm(db::Recordset& rs, CFormsDoc& doc, const std::vector<LONG>& records,
                                       const std::vector<std::string>& columns, int copies,
                                       RecordFormPrinter& printer, const std::function<void(CFormsDoc&)>& prepare,
                                       const std::string& messageSuffix)
{
    RecordPrintResult result;
    for (const LONG number : records) {
        // The record is located by a criterion on [RecordNumber]. When it is found, the cursor
        // sits on that row for the load.
        if (!rs.Find(db::FindFirst, "[RecordNumber] = " + FormatInt(number))) {
            ShowMessage("Record " + FormatInt(number) + " does not exist in the database; it was not printed." +
                            messageSuffix,
                        MB_OK | MB_ICONEXCLAMATION);
            ++result.missing;
            continue;
        }
        LoadColumnsIntoItems(rs, doc, columns);
        // prepare runs once per record, after the load and before any copy, so it sees that
        // record's values.
        if (prepare)
            prepare(doc);
        // A copies of zero or less still loads the record but prints nothing.
        for (int copy = 0; copy < copies; ++copy)
            if (!printer.PrintForm(doc)) {
                result.printFailed = true;
                // The first failed copy returns at once; later copies and records are not
                // attempted, and missing holds only the records checked so far.
                return result;
            }
    }
    return result;
}

} // namespace formdb
