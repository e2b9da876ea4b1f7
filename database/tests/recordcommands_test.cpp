#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "database/recordimport.h"
#include "database/tests/formfixture.h"

namespace {

class RecordCommands : public FormDbTest {
protected:
    void Fill(LONG count)
    {
        name = Text("Name", FF_TEXT);
        Open();
        for (LONG n = 1; n <= count; ++n)
            Store(n, {{"Name", "N" + std::to_string(n)}});
        doc.m_recordNumber = 0;
        fdb.RequeryRecord();
        fdb.OnFirstRecord();
        m_messages.Clear();
    }
    void GoTo(LONG n) { ASSERT_TRUE(fdb.FindRecord("[RecordNumber] = " + std::to_string(n), db::FindFirst)); }
    // The stored rows as "number=name" in record-number order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& row : Rows())
            names.push_back(TextIn(row, "RecordNumber") + "=" + TextIn(row, "Name"));
        return names;
    }
    CTextBox* name = nullptr;
};

TEST_F(RecordCommands, MovesStopAtTheEndsWithAMessage)
{
    Fill(3);
    EXPECT_EQ(doc.m_recordNumber, 1);
    fdb.OnPrevRecord();
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"At the beginning of the records"});
    EXPECT_EQ(doc.m_recordNumber, 1);
    fdb.OnLastRecord();
    EXPECT_EQ(name->m_textValue, "N3");
    m_messages.Clear();
    fdb.OnNextRecord();
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"At the end of the records"});
    EXPECT_EQ(doc.m_recordNumber, 3);
    fdb.OnPrevRecord();
    EXPECT_EQ(name->m_textValue, "N2");
}

TEST_F(RecordCommands, DeleteShowsTheRowBeforeOrTheNewFirst)
{
    Fill(9);
    GoTo(5);
    fdb.OnDeleteRecord();
    EXPECT_EQ(doc.m_recordNumber, 4);
    EXPECT_EQ(name->m_textValue, "N4");
    fdb.OnFirstRecord();
    fdb.OnDeleteRecord();
    EXPECT_EQ(doc.m_recordNumber, 2);
    EXPECT_EQ(Rows().size(), 7u);
    EXPECT_TRUE(m_messages.Texts().empty());
}

// Values that are no stored row yet (a processed page, or a record another
// window deleted) are what Delete Record drops; the row the record set was
// last on stays stored.
TEST_F(RecordCommands, DeleteOnValuesNotYetSavedKeepsEveryStoredRow)
{
    Fill(3);
    fdb.OnLastRecord();
    doc.m_fromScannedPage = TRUE;
    doc.m_recordNumber = 0;
    name->m_textValue = "Scanned";
    doc.m_recordChanged = 1;
    fdb.OnDeleteRecord();
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_FALSE(doc.m_fromScannedPage);
    EXPECT_FALSE(doc.m_recordChanged);

    GoTo(2);
    {
        db::Database other;
        other.Open(DbFile(), "");
        auto rs = other.OpenRecordset("FormDataTable", "RecordNumber");
        ASSERT_TRUE(rs->Find(db::FindFirst, "RecordNumber=2"));
        rs->Delete();
    }
    fdb.RequeryRecord();
    ASSERT_TRUE(doc.m_newRecord);
    fdb.OnDeleteRecord();
    std::vector<std::string> rows;
    for (const auto& row : Rows())
        rows.push_back(TextIn(row, "Name"));
    EXPECT_EQ(rows, (std::vector<std::string>{"N1", "N3"}));
    EXPECT_FALSE(doc.m_newRecord);
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
}

TEST_F(RecordCommands, AFieldNamedRowIDKeepsEveryCommandOnItsOwnRecord)
{
    Text("RowID", FF_NUMBER);
    name = Text("Name", FF_TEXT);
    Open();
    Store(1, {{"RowID", LONG(5)}, {"Name", "Anna"}});
    Store(2, {{"RowID", LONG(5)}, {"Name", "Bert"}});
    Store(3, {{"RowID", LONG(7)}, {"Name", "Carl"}});
    fdb.RequeryRecord();
    GoTo(3);
    EXPECT_EQ(name->m_textValue, "Carl");
    GoTo(1);
    fdb.BeginRecordChange(*name);
    name->m_textValue = "Zoe";
    fdb.OnSaveRecord();
    fdb.OnFirstRecord();
    fdb.OnDeleteRecord();
    std::vector<std::string> rows;
    for (const auto& row : Rows())
        rows.push_back(TextIn(row, "RecordNumber") + "=" + TextIn(row, "RowID") + "," + TextIn(row, "Name"));
    EXPECT_EQ(rows, (std::vector<std::string>{"2=5,Bert", "3=7,Carl"}));
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
}

TEST_F(RecordCommands, DeletingTheOnlyRowLeavesAnEmptyTableAndNumberZero)
{
    Fill(1);
    fdb.OnDeleteRecord();
    EXPECT_EQ(doc.m_recordNumber, 0);
    EXPECT_TRUE(Rows().empty());
    fdb.OnFirstRecord(); // nothing to move to: no message
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(RecordCommands, AFindThatMatchesNothingStaysOnTheRow)
{
    Fill(4);
    GoTo(3);
    EXPECT_TRUE(fdb.FindRecord("[Name] = 'nobody'", db::FindNext));
    EXPECT_EQ(doc.m_recordNumber, 3);
    EXPECT_TRUE(fdb.FindRecord("[Name] = 'n1'", db::FindFirst)); // texts match in any case
    EXPECT_EQ(doc.m_recordNumber, 1);
    // A condition the program does not write is refused with a message.
    EXPECT_TRUE(fdb.FindRecord("[Name] = 'x' OR 1=1", db::FindFirst));
    EXPECT_EQ(doc.m_recordNumber, 1);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_NE(m_messages.Texts()[0].find("Database Message: "), std::string::npos);
}

TEST_F(RecordCommands, ChangedRecordIsSavedOrForgottenBeforeAMove)
{
    Fill(2);
    name->m_textValue = "Changed";
    fdb.Recordset()->Edit();
    doc.m_recordChanged = 1;
    m_messages.Answer(IDNO);
    fdb.OnNextRecord();
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Save changes to current record?"});
    EXPECT_EQ(name->m_textValue, "N2");
    EXPECT_EQ(TextIn(Rows()[0], "Name"), "N1");

    name->m_textValue = "Kept";
    fdb.Recordset()->Edit();
    doc.m_recordChanged = 1;
    m_messages.Answer(IDYES);
    fdb.OnPrevRecord();
    EXPECT_EQ(TextIn(Rows()[1], "Name"), "Kept");
    EXPECT_EQ(name->m_textValue, "N1");
}

// Yes to "Save changes to current record?" and a save that fails (another
// window deleted the row): the command stops there, and the typed value stays
// shown and marked changed until a later save stores it.
TEST_F(RecordCommands, AFailedSaveOnLeavingTheRecordKeepsItShown)
{
    Fill(1);
    const std::vector<std::pair<const char*, std::function<void()>>> commands{
        {"Next", [&] { fdb.OnNextRecord(); }},
        {"Previous", [&] { fdb.OnPrevRecord(); }},
        {"First", [&] { fdb.OnFirstRecord(); }},
        {"Last", [&] { fdb.OnLastRecord(); }},
        {"Add", [&] { fdb.OnAddRecord(); }},
        {"Cancel Edits", [&] { fdb.OnCancelEdits(); }},
        {"Find", [&] { EXPECT_TRUE(fdb.FindRecord("[RecordNumber] = 1", db::FindFirst)); }},
    };
    for (const auto& [label, command] : commands) {
        SCOPED_TRACE(label);
        const LONG n = fdb.GetNextRecordNumber();
        Store(n, {{"Name", std::string("Shown")}});
        fdb.RequeryRecord();
        GoTo(n);
        name->m_textValue = "Typed";
        fdb.BeginRecordChange(*name);
        {
            db::Database other;
            other.Open(DbFile(), "");
            auto rs = other.OpenRecordset("FormDataTable", "RecordNumber");
            ASSERT_TRUE(rs->Find(db::FindFirst, "RecordNumber=" + std::to_string(n)));
            rs->Delete();
        }
        m_messages.Clear();
        m_messages.Answer(IDYES);
        command();
        ASSERT_EQ(m_messages.Texts().size(), 2u) << testing::PrintToString(m_messages.Texts());
        EXPECT_EQ(m_messages.Texts()[0], "Save changes to current record?");
        EXPECT_NE(m_messages.Texts()[1].find("Record is deleted."), std::string::npos);
        EXPECT_EQ(doc.m_recordNumber, n);
        EXPECT_EQ(name->m_textValue, "Typed");
        EXPECT_TRUE(doc.m_recordChanged);

        fdb.OnSaveRecord();
        EXPECT_EQ(TextIn(Rows().back(), "Name"), "Typed");
        EXPECT_FALSE(doc.m_recordChanged);
        EXPECT_EQ(m_messages.Texts().size(), 2u);
    }
}

// An Add the file refuses (another run holds it) leaves the shown record as
// it was: a second one showed a blank row numbered 0, which a save stored.
TEST_F(RecordCommands, AnAddTheFileRefusesLeavesTheShownRecord)
{
    Fill(2);
    GoTo(1);
    {
        db::Database other;
        other.Open(DbFile(), "");
        other.Exec("BEGIN EXCLUSIVE");
        for (int attempt = 0; attempt < 2; ++attempt) {
            fdb.OnAddRecord();
            EXPECT_EQ(doc.m_recordNumber, 1);
            EXPECT_EQ(name->m_textValue, "N1");
        }
        ASSERT_EQ(m_messages.Texts().size(), 2u) << testing::PrintToString(m_messages.Texts());
        EXPECT_EQ(m_messages.Texts()[1].rfind("Unable to add a record.", 0), 0u);
        other.Rollback();
    }
    name->m_textValue = "Edited";
    fdb.BeginRecordChange(*name);
    fdb.OnSaveRecord();
    EXPECT_EQ(Names(), (std::vector<std::string>{"1=Edited", "2=N2"}));
    m_messages.Answer(IDYES); // "Clear form fields?"
    fdb.OnAddRecord();
    EXPECT_EQ(doc.m_recordNumber, 3);
}

// Two windows on one database (a copy of the form names it too): after one
// saves, the other shows the record as stored, so its next save does not
// write back what the first replaced; a change of its own stays on screen,
// and its save writes only that change, keeping the first one's.
TEST_F(RecordCommands, AnotherWindowsSaveIsKeptByAWindowOnTheSameRecord)
{
    CTextBox* town = Text("Town", FF_TEXT);
    Fill(1);
    CFormsDoc copy;
    copy.m_databaseName = "People";
    copy.m_databaseMode = TRUE;
    std::map<std::string, CTextBox*> copied;
    for (const char* field : {"Name", "Town"}) {
        TextBoxAttributes a;
        a.m_fieldName = field;
        a.m_fieldFormat = FF_TEXT;
        a.m_storeAsText = TRUE;
        copy.m_items.push_back(std::make_unique<CTextBox>(a, 0));
        copied[field] = dynamic_cast<CTextBox*>(copy.m_items.back().get());
    }
    CFormDatabase copyDb(copy);
    ASSERT_TRUE(copyDb.OpenDatabase(FALSE));
    const auto type = [](CFormDatabase& window, CTextBox& box, const char* text) {
        box.m_textValue = text;
        window.BeginRecordChange(box);
    };
    EXPECT_EQ(copied["Name"]->m_textValue, "N1");

    type(fdb, *name, "Saved");
    fdb.OnSaveRecord();
    copyDb.RefreshShownRecord();
    EXPECT_EQ(copied["Name"]->m_textValue, "Saved");
    EXPECT_FALSE(copy.m_recordChanged);

    // Each window changes another field of the record; the later save keeps
    // the earlier one's.
    type(copyDb, *copied["Name"], "Mine");
    type(fdb, *town, "Theirs");
    fdb.OnSaveRecord();
    copyDb.RefreshShownRecord();
    EXPECT_EQ(copied["Name"]->m_textValue, "Mine");
    EXPECT_TRUE(copy.m_recordChanged);
    copyDb.OnSaveRecord();
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(TextIn(Rows()[0], "Name"), "Mine");
    EXPECT_EQ(TextIn(Rows()[0], "Town"), "Theirs");
    // The saving window shows the record as stored, so its next save keeps
    // the other's field too.
    EXPECT_EQ(copied["Town"]->m_textValue, "Theirs");
    type(copyDb, *copied["Name"], "Mine again");
    copyDb.OnSaveRecord();
    EXPECT_EQ(TextIn(Rows()[0], "Town"), "Theirs");
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
}

TEST_F(RecordCommands, AddRecordKeepingTheValuesSavesACopy)
{
    Fill(2);
    m_messages.Answer(IDNO); // "Clear form fields?"
    fdb.OnAddRecord();
    EXPECT_EQ(doc.m_recordNumber, 3);
    fdb.OnSaveRecord();
    ASSERT_EQ(Rows().size(), 3u);
    EXPECT_EQ(TextIn(Rows()[2], "Name"), "N1");

    m_messages.Answer(IDYES);
    fdb.OnAddRecord();
    EXPECT_EQ(name->m_textValue, "");
    m_messages.Answer(IDNO); // "Save changes to current record?"
    fdb.OnCancelEdits();
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(RecordCommands, ARequeryKeepsTheRowTheItemsShow)
{
    Fill(3);
    GoTo(2);
    fdb.Recordset()->Edit();
    fdb.RequeryRecord(); // another view saved
    EXPECT_EQ(fdb.Recordset()->GetEditMode(), db::dbEditInProgress);
    name->m_textValue = "Two";
    doc.m_recordChanged = 1;
    fdb.OnSaveRecord();
    EXPECT_EQ(TextIn(Rows()[1], "Name"), "Two");
    EXPECT_EQ(TextIn(Rows()[0], "Name"), "N1");
}

// Records imported while a new record waits (Database > Import Data, then
// the saved notice's requery) take the number Add Record gave it; the save
// takes the next free one.
TEST_F(RecordCommands, ANewRecordWhoseNumberAnImportTookIsSavedWithTheNextFree)
{
    Fill(2);
    m_messages.Answer(IDYES); // "Clear form fields?"
    fdb.OnAddRecord();
    EXPECT_EQ(doc.m_recordNumber, 3);
    {
        db::Database other;
        other.Open(DbFile(), "");
        formdb::ImportRecordsText(other, "RecordNumber,9\r\nName,Imported\r\n", "in.txt");
    }
    fdb.RequeryRecord();
    name->m_textValue = "Typed";
    doc.m_recordChanged = 1;
    fdb.OnSaveRecord();
    EXPECT_EQ(Names(), (std::vector<std::string>{"1=N1", "2=N2", "3=Imported", "4=Typed"}));
    EXPECT_EQ(doc.m_recordNumber, 4);
}

TEST_F(RecordCommands, ATypedChangeEditsTheShownRowOrStartsRecordOneInAnEmptyTable)
{
    Fill(2);
    fdb.BeginRecordChange(*name);
    EXPECT_EQ(fdb.Recordset()->GetEditMode(), db::dbEditInProgress);
    EXPECT_TRUE(doc.m_recordChanged);
    name->m_textValue = "Typed";
    fdb.OnSaveRecord();
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(TextIn(Rows()[0], "Name"), "Typed");

    // Values that are no row yet (the changes of a page were dropped) are
    // still marked, and saving adds them as a new record.
    doc.m_recordNumber = 0;
    doc.m_recordChanged = 0;
    fdb.BeginRecordChange(*name);
    EXPECT_TRUE(doc.m_recordChanged);
    fdb.OnSaveRecord();
    EXPECT_EQ(Rows().size(), 3u);

    fdb.OnFirstRecord();
    for (int i = 0; i < 3; ++i)
        fdb.OnDeleteRecord();
    ASSERT_TRUE(Rows().empty());
    fdb.BeginRecordChange(*name);
    EXPECT_EQ(doc.m_recordNumber, 1);
    EXPECT_EQ(fdb.Recordset()->GetEditMode(), db::dbEditAdd);
    name->m_textValue = "First";
    fdb.OnSaveRecord();
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(TextIn(Rows()[0], "Name"), "First");
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
}

// Another copy of the program holds the file for longer than the wait (a
// long import or a table rebuild), or another window deleted record 3, while
// this window moves on from record 2: the read fails with a message and the
// window keeps showing record 2. A correction typed then goes into record 2
// and into no other row.
struct FailedMove {
    const char* what;
    bool holdFile; // else record 3 is deleted before the move
    std::vector<std::string> rows;
    friend void PrintTo(const FailedMove& m, std::ostream* os) { *os << m.what; }
};

class RecordCommandsFailedMove : public RecordCommands, public testing::WithParamInterface<FailedMove> {};

TEST_P(RecordCommandsFailedMove, ACorrectionAfterAMoveWhoseReadFailedGoesIntoTheShownRecord)
{
    Fill(4);
    GoTo(2);
    {
        db::Database other;
        other.Open(DbFile(), "");
        if (GetParam().holdFile) {
            other.Exec("BEGIN EXCLUSIVE");
            fdb.OnNextRecord(); // waits for the file, then gives up
            other.Exec("COMMIT");
        } else {
            other.Exec("DELETE FROM FormDataTable WHERE RecordNumber = 3");
            fdb.OnNextRecord();
        }
    }
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0].rfind("Problem reading field value for field: RecordNumber", 0), 0u);
    EXPECT_EQ(doc.m_recordNumber, 2);
    EXPECT_EQ(name->m_textValue, "N2");

    name->m_textValue = "N2 corrected";
    fdb.BeginRecordChange(*name);
    fdb.OnSaveRecord();
    EXPECT_EQ(Names(), GetParam().rows);
    EXPECT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordCommandsFailedMove,
    testing::Values(FailedMove{"FileHeldByAnotherCopy", true, {"1=N1", "2=N2 corrected", "3=N3", "4=N4"}},
                    FailedMove{"NextRecordDeletedByAnotherWindow", false, {"1=N1", "2=N2 corrected", "4=N4"}}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

// A record another window deleted does not stop the moves: the next Next
// Record goes on to the record after it.
TEST_F(RecordCommands, NextPastARecordAnotherWindowDeletedShowsTheOneAfterIt)
{
    Fill(4);
    GoTo(2);
    {
        db::Database other;
        other.Open(DbFile(), "");
        other.Exec("DELETE FROM FormDataTable WHERE RecordNumber = 3");
    }
    fdb.OnNextRecord();
    fdb.OnNextRecord();
    EXPECT_EQ(doc.m_recordNumber, 4);
    EXPECT_EQ(name->m_textValue, "N4");
    EXPECT_LE(m_messages.Texts().size(), 1u);
}

} // namespace
