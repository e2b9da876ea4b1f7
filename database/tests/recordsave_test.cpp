#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "database/tests/formfixture.h"

namespace {

// Sets or clears the file's immutable attribute, under which even a file
// already open refuses every write (the engine's "disk I/O error"); false
// where the rights or the file system do not allow it.
bool SetImmutable(const std::filesystem::path& file, bool on)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Three groups of (Name, Age) and an ungrouped Clinic, over records 1 to 5.
class RecordSave : public FormDbTest {
protected:
    RecordSave()
    {
        for (const char* g : {"0", "1", "2"}) {
            names.push_back(Text("Name", FF_TEXT, 10, g));
            ages.push_back(Text("Age", FF_NUMBER, 3, g));
        }
        clinic = Text("Clinic", FF_TEXT);
    }
    void Fill()
    {
        Open();
        for (LONG n = 1; n <= 5; ++n)
            Store(n, {{"Name", "Old" + std::to_string(n)}, {"Age", n}, {"Clinic", std::string("Then")}});
        fdb.RequeryRecord();
    }
    // What page processing leaves: values in every group, a new record.
    void ScanPage()
    {
        for (int i = 0; i < 3; ++i) {
            names[static_cast<std::size_t>(i)]->m_textValue = "Page" + std::to_string(i);
            ages[static_cast<std::size_t>(i)]->m_textValue = std::to_string(20 + i);
            ages[static_cast<std::size_t>(i)]->m_longValue = 20 + i;
        }
        clinic->m_textValue = "North";
        doc.m_fromScannedPage = TRUE;
        doc.m_newRecord = 1;
        doc.m_recordNumber = 0;
        doc.m_recordChanged = 1;
    }
    // A copy's first page saved page by page, as rows 6 and 7: lines 0 and 1
    // written, line 2 (on the back) left blank. Its saved rows.
    std::vector<CFormDatabase::SavedRow> SaveFirstPage()
    {
        ScanPage();
        doc.m_groups[2]->m_empty = 1;
        names[2]->m_textValue.clear();
        ages[2]->m_textValue.clear();
        EXPECT_TRUE(fdb.OnSaveDocument());
        return fdb.SavedRows();
    }
    std::vector<std::string> Summary() const
    {
        std::vector<std::string> out;
        for (const auto& row : Rows())
            out.push_back(TextIn(row, "RecordNumber") + " " + TextIn(row, "Name") + " " + TextIn(row, "Age") + " " +
                          TextIn(row, "Clinic"));
        return out;
    }
    std::vector<CTextBox*> names, ages;
    CTextBox* clinic = nullptr;
    const std::vector<std::string> before{"1 Old1 1 Then", "2 Old2 2 Then", "3 Old3 3 Then", "4 Old4 4 Then",
                                          "5 Old5 5 Then"};
};

TEST_F(RecordSave, AScannedPageAddsOneRowPerGroupThatCarriedInk)
{
    Fill();
    ScanPage();
    doc.m_groups[1]->m_empty = 1;
    int notices = 0;
    fdb.SetRecordSavedNotice([&] {
        ++notices;
        fdb.RequeryRecord();
    });
    fdb.OnSaveRecord();
    auto expected = before;
    expected.insert(expected.end(), {"6 Page0 20 North", "7 Page2 22 North"});
    EXPECT_EQ(Summary(), expected);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(doc.m_recordNumber, 7);
    EXPECT_FALSE(doc.m_recordChanged);
    EXPECT_FALSE(doc.m_fromScannedPage);
    // The items show row 7 in every group.
    EXPECT_EQ(names[0]->m_textValue, "Page2");
    EXPECT_EQ(names[1]->m_textValue, "Page2");
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(RecordSave, AFailureAtAnyGroupLeavesTheTableAsItWas)
{
    Fill();
    ScanPage();
    names[2]->m_fieldName = "Nickname"; // the third group names a column the table lacks
    fdb.OnSaveRecord();
    EXPECT_EQ(Summary(), before);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_NE(m_messages.Texts()[0].find("Nickname"), std::string::npos);
    // Nothing was cleared: the page can be saved once it is put right.
    EXPECT_TRUE(doc.m_recordChanged);
    EXPECT_TRUE(doc.m_fromScannedPage);
    EXPECT_EQ(doc.m_recordNumber, 0);
    names[2]->m_fieldName = "Name";
    fdb.OnSaveRecord();
    EXPECT_EQ(Summary().size(), 8u);
}

// A copy saved page by page: its first page's rows are read back into their
// groups, and the save after its second page replaces them by the rows of the
// whole copy, each with the copy's values outside the groups; a save refused
// on the way leaves the first page's rows in place.
TEST_F(RecordSave, ACopyTakenUpAgainReplacesTheRowsItsEarlierPageStored)
{
    Fill();
    const auto rows = SaveFirstPage();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 6);
    EXPECT_EQ(rows[0].group, "0");
    EXPECT_EQ(rows[1].group, "1");
    ASSERT_EQ(names[0]->m_textValue, "Page1"); // the items show the last row

    ASSERT_TRUE(fdb.ResumeScannedCopy(rows));
    EXPECT_TRUE(doc.m_fromScannedPage);
    EXPECT_EQ(names[0]->m_textValue, "Page0");
    EXPECT_EQ(names[1]->m_textValue, "Page1");
    // The back: line 2 and the clinic written there.
    names[2]->m_textValue = "Back";
    ages[2]->m_textValue = "22";
    ages[2]->m_longValue = 22;
    doc.m_groups[2]->m_empty = 0;
    clinic->m_textValue = "South";
    doc.m_newRecord = 1;
    doc.m_recordNumber = 0;
    doc.m_recordChanged = 1;
    auto firstPage = before;
    firstPage.insert(firstPage.end(), {"6 Page0 20 North", "7 Page1 21 North"});
    names[2]->m_fieldName = "Nickname"; // a column the table lacks
    fdb.OnSaveRecord();
    EXPECT_EQ(Summary(), firstPage);
    EXPECT_EQ(m_messages.Texts().size(), 1u);
    names[2]->m_fieldName = "Name";
    EXPECT_TRUE(fdb.OnSaveDocument());
    auto whole = before;
    whole.insert(whole.end(), {"6 Page0 20 South", "7 Page1 21 South", "8 Back 22 South"});
    EXPECT_EQ(Summary(), whole);
    EXPECT_EQ(doc.m_recordNumber, 8);

    // Rows no longer there are not taken up: the items still show record 8.
    EXPECT_FALSE(fdb.ResumeScannedCopy({{6, "0"}, {42, "1"}}));
    EXPECT_FALSE(doc.m_fromScannedPage);
    EXPECT_EQ(names[0]->m_textValue, "Back");
    EXPECT_TRUE(fdb.ShowsRecord(8));
}

// The copy's first page saved as rows 6 and 7, the items showing row 7.
// A correction typed into that record before the back comes is carried into
// the rows of the whole copy; and the copy taken up is a change not yet
// saved, so that moving away asks first and No drops it.
TEST_F(RecordSave, ACopyTakenUpAgainKeepsACorrectionTypedIntoTheRecordShown)
{
    Fill();
    const auto rows = SaveFirstPage();
    ASSERT_EQ(rows.size(), 2u);

    // Row 7 shows in the top line's boxes; the operator puts its name and
    // the clinic right.
    fdb.BeginRecordChange(*names[0]);
    names[0]->m_textValue = "Fixed";
    fdb.BeginRecordChange(*clinic);
    clinic->m_textValue = "East";
    ASSERT_TRUE(fdb.ResumeScannedCopy(rows));
    EXPECT_TRUE(doc.m_recordChanged);
    EXPECT_EQ(names[0]->m_textValue, "Page0");
    EXPECT_EQ(names[1]->m_textValue, "Fixed");
    EXPECT_EQ(clinic->m_textValue, "East");
    names[2]->m_textValue = "Back";
    ages[2]->m_textValue = "22";
    ages[2]->m_longValue = 22;
    doc.m_groups[2]->m_empty = 0;
    EXPECT_TRUE(fdb.OnSaveDocument());
    auto whole = before;
    whole.insert(whole.end(), {"6 Page0 20 East", "7 Fixed 21 East", "8 Back 22 East"});
    EXPECT_EQ(Summary(), whole);

    // Taken up with nothing typed, then left without saving: the copy is
    // dropped and its rows stay as they are.
    const auto again = fdb.SavedRows();
    ASSERT_TRUE(fdb.ResumeScannedCopy(again));
    EXPECT_TRUE(doc.m_recordChanged);
    fdb.DropChangedRecord();
    EXPECT_FALSE(doc.m_fromScannedPage);
    EXPECT_EQ(Summary(), whole);
}

// A page reader's number longer than the column holds (twelve digits in a
// number field) was stored as 2147483647; it is refused until put right.
TEST_F(RecordSave, ANumberReadLongerThanItsColumnIsRefusedNotStoredAsAnother)
{
    Fill();
    ScanPage();
    ages[1]->m_textValue = "123456789012";
    ages[1]->m_longValue = 2147483647; // what the page reader's conversion holds it at
    fdb.OnSaveRecord();
    EXPECT_EQ(Summary(), before);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_NE(m_messages.Texts()[0].find("123456789012"), std::string::npos);
    EXPECT_TRUE(doc.m_recordChanged);
    ages[1]->m_textValue = "-2147483648"; // the ends of the range fit
    ages[1]->m_longValue = -2147483647 - 1;
    fdb.OnSaveRecord();
    EXPECT_EQ(Summary().size(), 8u);
    EXPECT_EQ(Summary()[6], "7 Page1 -2147483648 North");
}

// The save's message comes once the database is free again: another run
// storing while the box waits for OK is not turned away.
TEST_F(RecordSave, ItsMessageWaitsUntilOtherRunsCanWriteAgain)
{
    Fill();
    ScanPage();
    ages[1]->m_textValue = "123456789012";
    ages[1]->m_longValue = 2147483647;
    struct OtherRunStoresDuringTheBox final : MessageRecorder {
        std::filesystem::path file;
        std::string outcome;
        int Show(const MessageRequest& request) override
        {
            try {
                db::Database other;
                other.Open(file, "");
                other.BeginTrans();
                auto rs = other.OpenRecordset("FormDataTable");
                rs->AddNew();
                rs->SetFieldValue("RecordNumber", LONG{99});
                rs->Update();
                other.CommitTrans();
                outcome = "stored";
            } catch (const db::Error& e) {
                outcome = e.Description();
            }
            return MessageRecorder::Show(request);
        }
    } box;
    box.file = DbFile();
    fdb.OnSaveRecord();
    EXPECT_EQ(box.outcome, "stored");
    ASSERT_EQ(box.Texts().size(), 1u);
    EXPECT_NE(box.Texts()[0].find("123456789012"), std::string::npos);
    EXPECT_EQ(Summary().size(), 6u); // the five and the other run's
}

// Page processing leaves a date read as a day past the end of its month
// (02/30/23) with its text and an invalid date; the page is still stored, its
// date column empty.
TEST_F(RecordSave, APageWhoseDateIsNoDayOfItsMonthIsStoredWithoutTheDate)
{
    CTextBox* born = Text("Born", FF_DATE_US, 8);
    Fill();
    ScanPage();
    doc.m_groups[1]->m_empty = doc.m_groups[2]->m_empty = 1;
    born->m_textValue = "02/30/23";
    born->m_dateValue = COleDateTime::FromParts(2023, 2, 30);
    ASSERT_EQ(born->m_dateValue.m_status, COleDateTime::invalid);
    EXPECT_TRUE(fdb.OnSaveDocument());
    auto expected = before;
    expected.push_back("6 Page0 20 North");
    EXPECT_EQ(Summary(), expected);
    EXPECT_EQ(TextIn(Rows().back(), "Born"), "<null>");
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
}

// A page on which no line carried ink: its other values still make a row;
// one on which nothing at all was read (a blank back fed on its own) makes
// none, says nothing, and leaves its blank values shown, not another row's.
// A value typed in afterwards is a new record.
TEST_F(RecordSave, AScannedPageOnWhichNothingWasReadAddsNoRow)
{
    const struct {
        const char* name;
        bool stored; // records 1 to 5 in the table
        const char* clinic;
        std::vector<std::string> added;
    } cases[] = {
        {"an ungrouped value", true, "North", {"6  <null> North"}},
        {"nothing", true, "", {}},
        {"nothing, into an empty table", false, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(DbFile());
        if (c.stored) {
            Fill();
        } else {
            Open();
        }
        ScanPage();
        for (std::size_t i = 0; i < 3; ++i) {
            doc.m_groups[i]->m_empty = 1;
            names[i]->m_textValue.clear();
            ages[i]->m_textValue.clear();
        }
        clinic->m_textValue = c.clinic;
        EXPECT_TRUE(fdb.OnSaveDocument());
        auto expected = c.stored ? before : std::vector<std::string>{};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(Summary(), expected);
        EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
        EXPECT_FALSE(doc.m_recordChanged);
        EXPECT_FALSE(doc.m_fromScannedPage);
        EXPECT_EQ(names[0]->m_textValue, "");
        if (c.added.empty()) {
            clinic->m_textValue = "South";
            fdb.BeginRecordChange(*clinic);
            fdb.OnSaveRecord();
            expected.push_back(std::to_string(expected.size() + 1) + "  <null> South");
            EXPECT_EQ(Summary(), expected);
        }
        fdb.CloseDatabase();
        m_messages.Clear();
    }
}

TEST_F(RecordSave, TypedValuesGoIntoTheEditedRowFromTheFirstGroup)
{
    Fill();
    fdb.Recordset()->MoveFirst();
    fdb.Recordset()->MoveNext();
    fdb.LoadRecordIntoItems(); // record 2
    names[0]->m_textValue = "Typed";
    fdb.Recordset()->Edit();   // what the view's first commit does
    doc.m_recordChanged = 1;
    fdb.OnSaveRecord();
    auto expected = before;
    expected[1] = "2 Typed 2 Then";
    EXPECT_EQ(Summary(), expected);
    // Saving again with nothing changed does nothing and shows nothing.
    fdb.OnSaveRecord();
    EXPECT_EQ(Summary(), expected);
    EXPECT_TRUE(m_messages.Texts().empty());
}

// The view shows and edits the top line; after Send To Back on a lower line
// that line is no longer the first group of the list.
TEST_F(RecordSave, TypedValuesComeFromTheLineTheViewEdits)
{
    for (std::size_t i = 0; i < 3; ++i)
        names[i]->m_y = ages[i]->m_y = 3.0 - static_cast<double>(i); // group "2" stands highest
    Fill();
    fdb.OnFirstRecord();
    ASSERT_EQ(doc.GetTopGroupName(), "2");
    names[2]->m_textValue = "Bob";
    fdb.BeginRecordChange(*names[2]);
    fdb.OnSaveRecord();
    auto expected = before;
    expected[0] = "1 Bob 1 Then";
    EXPECT_EQ(Summary(), expected);
    EXPECT_EQ(names[2]->m_textValue, "Bob");
    EXPECT_TRUE(m_messages.Texts().empty());
}

// The first line left blank on the page stays marked so; a value the
// operator then corrects is still saved, into the row shown.
TEST_F(RecordSave, ACorrectionAfterAPageWhoseFirstLineWasBlankIsSaved)
{
    Fill();
    ScanPage();
    doc.m_groups[0]->m_empty = 1;
    fdb.OnSaveRecord(); // rows 6 and 7; the items show row 7
    clinic->m_textValue = "South";
    fdb.BeginRecordChange(*clinic);
    fdb.OnSaveRecord();
    auto expected = before;
    expected.insert(expected.end(), {"6 Page1 21 North", "7 Page2 22 South"});
    EXPECT_EQ(Summary(), expected);
    EXPECT_TRUE(m_messages.Texts().empty());
}

// Lines the page left blank: one the operator typed into is saved with the
// others; one only passed through (Tab over empty fields) still gives no row.
TEST_F(RecordSave, ALineTypedIntoAfterThePageLeftItBlankIsSaved)
{
    Fill();
    ScanPage();
    for (std::size_t i : {1u, 2u}) {
        doc.m_groups[i]->m_empty = 1;
        names[i]->m_textValue.clear();
        ages[i]->m_textValue.clear();
    }
    names[1]->m_textValue = "Bob";
    fdb.BeginRecordChange(*names[1]);
    fdb.BeginRecordChange(*names[2]);
    fdb.BeginRecordChange(*ages[2]);
    fdb.OnSaveRecord();
    auto expected = before;
    expected.insert(expected.end(), {"6 Page0 20 North", "7 Bob <null> North"});
    EXPECT_EQ(Summary(), expected);
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(RecordSave, APageProcessedWhileARowIsEditedNeverOverwritesIt)
{
    Fill();
    fdb.Recordset()->MoveFirst();
    fdb.LoadRecordIntoItems();
    fdb.Recordset()->Edit(); // record 1 being edited
    doc.m_recordChanged = 1;
    ScanPage();
    doc.m_groups[1]->m_empty = doc.m_groups[2]->m_empty = 1;
    fdb.OnSaveRecord();
    auto expected = before;
    expected.push_back("6 Page0 20 North");
    EXPECT_EQ(Summary(), expected);
}

// Another window deleted the row being edited: the save says so, and saving
// again keeps the values as a new record without touching another row.
TEST_F(RecordSave, AnEditOfARowAnotherWindowDeletedIsRefusedAndThenSavedAsANewRecord)
{
    Fill();
    fdb.Recordset()->MoveFirst();
    fdb.Recordset()->MoveNext();
    fdb.LoadRecordIntoItems(); // record 2
    names[0]->m_textValue = "Typed";
    fdb.BeginRecordChange(*names[0]);
    {
        db::Database other;
        other.Open(DbFile(), "");
        auto rs = other.OpenRecordset("FormDataTable", "RecordNumber");
        ASSERT_TRUE(rs->Find(db::FindFirst, "RecordNumber=2"));
        rs->Delete();
    }
    auto expected = before;
    expected.erase(expected.begin() + 1);
    fdb.OnSaveRecord();
    EXPECT_EQ(Summary(), expected);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_NE(m_messages.Texts()[0].find("Problem committing record to the database."), std::string::npos);
    EXPECT_NE(m_messages.Texts()[0].find("Record is deleted."), std::string::npos);
    EXPECT_TRUE(doc.m_recordChanged);

    fdb.BeginRecordChange(*names[0]); // a further typed change
    fdb.OnSaveRecord();
    expected.push_back("6 Typed 2 Then");
    EXPECT_EQ(Summary(), expected);
    EXPECT_EQ(m_messages.Texts().size(), 1u);
}

// Saving a correction of record 2 fails with the engine's message while the
// file cannot be written (block); once it can be again (unblock), saving
// again writes the correction into record 2 and adds no record.
class RecordSaveRetry : public RecordSave {
protected:
    void SaveFailsThenSucceeds(const std::function<void()>& block, const std::function<void()>& unblock,
                               const std::string& engineMessage)
    {
        Fill();
        fdb.OnFirstRecord();
        fdb.OnNextRecord(); // record 2
        names[0]->m_textValue = "Typed";
        fdb.BeginRecordChange(*names[0]);
        block();
        fdb.OnSaveRecord();
        unblock();
        EXPECT_EQ(Summary(), before);
        ASSERT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
        EXPECT_EQ(m_messages.Texts()[0],
                  "Problem committing record to the database.\n\nDatabase Message: " + engineMessage);
        EXPECT_TRUE(doc.m_recordChanged);
        EXPECT_EQ(doc.m_recordNumber, 2);

        fdb.OnSaveRecord();
        auto expected = before;
        expected[1] = "2 Typed 2 Then";
        EXPECT_EQ(Summary(), expected);
        EXPECT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
        EXPECT_FALSE(doc.m_recordChanged);
        EXPECT_EQ(doc.m_recordNumber, 2);
    }
};

// Another connection holds the file alone: neither the save nor the reading
// of the rows after it gets through.
TEST_F(RecordSaveRetry, AfterTheFileWasHeldByAnotherRun)
{
    db::Database other;
    SaveFailsThenSucceeds(
        [&] {
            other.Open(DbFile(), "");
            other.Exec("BEGIN EXCLUSIVE");
        },
        [&] {
            other.Rollback();
            other.Close();
        },
        "database is locked");
}

// A commit refused by the file itself leaves the engine's journal beside it,
// which nothing can take back into the file until it is writable again.
TEST_F(RecordSaveRetry, AfterTheFileRefusedTheWrite)
{
    std::filesystem::create_directories(Home("Databases"));
    const std::filesystem::path probe = Home("Databases") / "probe";
    std::ofstream{probe};
    const bool settable = SetImmutable(probe, true);
    SetImmutable(probe, false);
    std::filesystem::remove(probe);
    if (!settable)
        GTEST_SKIP() << "the immutable attribute cannot be set here";
    struct Writable {
        std::filesystem::path file;
        ~Writable() { SetImmutable(file, false); }
    } writable{DbFile()};
    SaveFailsThenSucceeds([&] { ASSERT_TRUE(SetImmutable(DbFile(), true)); },
                          [&] { ASSERT_TRUE(SetImmutable(DbFile(), false)); }, "disk I/O error");
}

TEST_F(RecordSave, SavingWithoutADatabaseSaysSo)
{
    doc.m_recordChanged = 1;
    fdb.OnSaveRecord();
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Database not open"});
}

} // namespace
