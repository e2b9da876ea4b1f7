/*
 * These tests cover printing stored records onto a form with PrintRecordsOntoForm. For each
 * requested record number, it loads the record's columns into the form's items and then hands the
 * form to a RecordFormPrinter. RecordingPrinter keeps one string per PrintForm call, which shows
 * what each copy held at the moment it printed. One test checks that a column that cannot be read
 * stops the run with db::Error. The other checks that an older table with no barcode text column
 * is still printed.
 */
#include <gtest/gtest.h>

#include "database/recordprint.h"
#include "database/tests/formfixture.h"

namespace {

// Keeps, for each printed copy, the text the named item showed.
class RecordingPrinter : public formdb::RecordFormPrinter {
public:
    explicit RecordingPrinter(std::function<std::string(CFormsDoc&)> shown) : m_shown(std::move(shown)) {}
    CFormsDoc* OpenForm(const std::string&) override { return nullptr; }
    bool PrintForm(CFormsDoc& doc) override
    {
        // m_shown runs at print time, so it captures the item's value as loaded for this copy.
        printed.push_back(m_shown(doc));
        // Each copy reports success, so any stop in these tests comes from reading the records.
        return true;
    }

    std::vector<std::string> printed;

private:
    std::function<std::string(CFormsDoc&)> m_shown;
};

class RecordPrint : public FormDbTest {};

TEST_F(RecordPrint, AColumnThatCannotBeReadEndsThePrint)
{
    CTextBox* age = Text("Age", FF_NUMBER, 3);
    Open();
    Store(1, {{"Age", LONG{42}}});
    Store(2, {});
    // Another tool wrote text into the number column.
    fdb.Database()->Exec("UPDATE FormDataTable SET Age = 'n/a' WHERE RecordNumber = 2");
    auto rs = fdb.Database()->OpenRecordset("FormDataTable");

    RecordingPrinter printer([&](CFormsDoc&) { return age->m_textValue; });
    // Record 2's 'n/a' cannot be read for the number item, so the call throws after record 1 has
    // printed.
    EXPECT_THROW(formdb::PrintRecordsOntoForm(*rs, doc, {1, 2}, {"Age"}, 1, printer, nullptr), db::Error);
    // Record 2 never prints with the value record 1 left in the item.
    EXPECT_EQ(printer.printed, std::vector<std::string>{"42"});
    // The failure reaches the caller only as the exception; no message is shown.
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(RecordPrint, ABarcodesTextColumnThatCannotBeReadIsPassedOver)
{
    auto* code = Add(std::make_unique<CBarCodeBox>(CaptureAttributes{.name = "BC", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .penStyle = 0, .titlePointSize = 10, .titleFont = LOGFONT{}}));
    // Starting from "old", the expected "old|Code 39" shows that the missing text column left the
    // text alone while BC_Type was still read.
    code->m_decodedText = "old";
    // A table of an older form: the barcode has no "_Code" column.
    db::Database d;
    d.Create(m_tmp / "Old.mdb", "");
    d.CreateTable("FormDataTable", {db::Field("RecordNumber", db::dbLong, 4), db::Field("BC", db::dbLongBinary, 0),
                                    db::Field("BC_Type", db::dbText, 0)});
    // Only RecordNumber and BC_Type get values, so the BC column stays null.
    d.Exec("INSERT INTO FormDataTable (RecordNumber, BC_Type) VALUES (1, 'Code 39')");
    auto rs = d.OpenRecordset("FormDataTable");

    RecordingPrinter printer([&](CFormsDoc&) { return code->m_decodedText + "|" + code->m_symbology; });
    const formdb::RecordPrintResult result =
        formdb::PrintRecordsOntoForm(*rs, doc, {1}, formdb::DataItemColumns(doc), 1, printer, nullptr);
    // No record counts as missing and the print does not fail, although a column is absent.
    EXPECT_EQ(result.missing, 0);
    EXPECT_FALSE(result.printFailed);
    EXPECT_EQ(printer.printed, std::vector<std::string>{"old|Code 39"});
}

} // namespace
