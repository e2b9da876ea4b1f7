#include <gtest/gtest.h>

#include <string_view>

#include <sqlcipher/sqlite3.h>

#include "common/programfolder.h"
#include "database/databasefile.h"
#include "database/dbpassword.h"
#include "database/formdbbyname.h"
#include "database/tests/formfixture.h"
#include "formmodel/formcatalogue.h"

namespace {

class ScriptedPrompt : public DatabasePasswordPrompt {
public:
    std::optional<std::string> AskPassword(bool) override
    {
        ++asked;
        return answer;
    }
    std::optional<std::string> answer;
    int asked = 0;
};

class OpenDatabase : public FormDbTest {
protected:
    OpenDatabase()
    {
        Text("Name", FF_TEXT);
        fdb.SetPasswordPrompt(&prompt);
    }
    ScriptedPrompt prompt;
};

TEST_F(OpenDatabase, AsksForThePasswordOnlyWhenTheBatchPasswordDiffers)
{
    struct Case {
        const char* form;
        const char* batch;
        std::optional<std::string> typed;
        bool prompted, opened;
        const char* message;
    };
    const Case cases[] = {
        {"", "", std::nullopt, false, true, nullptr},
        {"pw", "pw", std::nullopt, false, true, nullptr},
        {"pw", "", std::string("pw"), true, true, nullptr},
        {"pw", "", std::string("PW"), true, false, "ERROR: Invalid password!"},
        {"pw", "other", std::nullopt, true, false, nullptr}, // cancelled
        {"", "batch", std::string("batch"), true, false, "ERROR: Invalid password!"},
        {"", "batch", std::string(""), true, true, nullptr},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(DbFile());
        doc.m_password = c.form;
        fdb.SetBatchPassword(c.batch);
        prompt.answer = c.typed;
        prompt.asked = 0;
        m_messages.Clear();
        EXPECT_EQ(fdb.OpenDatabase(FALSE) != FALSE, c.opened) << c.form << "/" << c.batch;
        EXPECT_EQ(prompt.asked, c.prompted ? 1 : 0) << c.form << "/" << c.batch;
        EXPECT_EQ(m_messages.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.form << "/" << c.batch;
        EXPECT_EQ(fdb.IsOpen(), c.opened);
        fdb.CloseDatabase();
    }
}

// A form with a password whose database has none (restored from before the
// password was set) opens it once the password is given, in the window and
// in a run given it; it was refused as "file is encrypted or is not a database".
TEST_F(OpenDatabase, AFormWithAPasswordOpensItsDatabaseRestoredWithoutOne)
{
    Open();
    Store(1, {{"Name", "Kept"}});
    fdb.CloseDatabase();
    doc.m_password = "pw";
    for (const char* batch : {"", "pw"}) {
        fdb.SetBatchPassword(batch);
        prompt.answer = std::string("pw");
        m_messages.Clear();
        EXPECT_TRUE(fdb.OpenDatabase(FALSE)) << batch;
        EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
        EXPECT_EQ(Rows().size(), 1u);
        fdb.CloseDatabase();
    }
}

// An unattended run has one password for every form it opens, whether it has
// no prompt or a window's prompt that cannot ask: a form without a password
// opens whatever was given, and a locked form the password does not fit is
// refused with what went wrong.
TEST_F(OpenDatabase, WithoutAPromptAFormWithoutAPasswordOpensWhateverPasswordWasGiven)
{
    class Unanswered final : public ScriptedPrompt {
    public:
        bool CanAsk() const override { return false; }
    } unanswered;
    unanswered.answer = std::string("S3cret pw");
    const struct {
        const char* form;
        const char* batch;
        const char* message; // nullptr: opened
    } cases[] = {
        {"", "", nullptr},
        {"", "S3cret pw", nullptr},
        {"S3cret pw", "S3cret pw", nullptr},
        {"S3cret pw", "", "The database of this form has a password, and none was given."},
        {"S3cret pw", "s3cret pw", "The password given does not match the database of this form."},
    };
    for (DatabasePasswordPrompt* p : {static_cast<DatabasePasswordPrompt*>(nullptr),
                                      static_cast<DatabasePasswordPrompt*>(&unanswered)}) {
        fdb.SetPasswordPrompt(p);
        for (const auto& c : cases) {
            std::filesystem::remove(DbFile());
            doc.m_password = c.form;
            fdb.SetBatchPassword(c.batch);
            m_messages.Clear();
            EXPECT_EQ(fdb.OpenDatabase(FALSE) != FALSE, c.message == nullptr)
                << c.form << "/" << c.batch << (p ? " (prompt)" : "");
            EXPECT_EQ(m_messages.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
                << c.form << "/" << c.batch << (p ? " (prompt)" : "");
            fdb.CloseDatabase();
        }
    }
    EXPECT_EQ(unanswered.asked, 0);
}

// The record jobs open a form's database by its name with the password the
// job was given; a database without a password opens whatever was given.
TEST_F(OpenDatabase, ByNameADatabaseWithoutAPasswordOpensWhateverPasswordWasGiven)
{
    std::filesystem::create_directories(PathFromText(FormFolder()));
    doc.SaveFile(JoinPath(FormFolder(), "People.crf"));
    Open();
    Store(1, {});
    fdb.CloseDatabase();
    const std::vector<formdb::CatalogueEntry> catalogue = formdb::FormFolderCatalogue();
    for (const char* password : {"", "S3cret pw"}) {
        formdb::OpenedFormDatabase opened;
        EXPECT_EQ(formdb::OpenFormDatabaseByName(catalogue, "People", password, false, opened), "") << password;
        EXPECT_TRUE(opened.records && !opened.records->IsEOF()) << password;
    }
    // A locked database still wants its own password.
    std::filesystem::remove(DbFile());
    doc.m_password = "S3cret pw";
    fdb.SetBatchPassword("S3cret pw");
    Open();
    fdb.CloseDatabase();
    for (const char* password : {"", "other"}) {
        formdb::OpenedFormDatabase opened;
        EXPECT_EQ(formdb::OpenFormDatabaseByName(catalogue, "People", password, true, opened),
                  "Unable to open the database for the form.")
            << password;
    }
    formdb::OpenedFormDatabase opened;
    EXPECT_EQ(formdb::OpenFormDatabaseByName(catalogue, "People", "S3cret pw", true, opened), "");
}

TEST_F(OpenDatabase, MakesTheDatabaseWithTheFormsPasswordAndNeverShowsIt)
{
    doc.m_password = "Secret-1";
    prompt.answer = "Secret-1";
    ASSERT_TRUE(fdb.OpenDatabase(FALSE));
    fdb.CloseDatabase();
    db::Database d;
    EXPECT_THROW(d.Open(DbFile(), ""), db::Error);
    d.Open(DbFile(), "Secret-1");
    d.Close();
    // A form whose password no longer matches its file: refused, password not shown.
    doc.m_password = "Secret-2";
    prompt.answer = "Secret-2";
    EXPECT_FALSE(fdb.OpenDatabase(FALSE));
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_NE(m_messages.Texts()[0].find("Database Message: "), std::string::npos);
    EXPECT_EQ(m_messages.Texts()[0].find("Secret"), std::string::npos);
}

TEST_F(OpenDatabase, OnlyAPlainDatabaseNameBecomesAPath)
{
    for (const char* name : {"../outside", "a/b", "", "..", "tab\tname"}) {
        doc.m_databaseName = name;
        m_messages.Clear();
        EXPECT_FALSE(fdb.OpenDatabase(FALSE)) << name;
        ASSERT_EQ(m_messages.Texts().size(), 1u) << name;
        EXPECT_NE(m_messages.Texts()[0].find("cannot be used as a file name"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(Home("outside.mdb")));
    EXPECT_TRUE(formdb::IsPlainDatabaseName("My Forms 2"));
}

TEST_F(OpenDatabase, ADatabaseFileIsNeverMovedOverAnother)
{
    Open();
    Store(1, {{"Name", std::string("Ann")}});
    fdb.CloseDatabase();
    const std::filesystem::path other = DbFile("Other");
    {
        db::Database d;
        d.Create(other, "");
        d.CreateTable("FormDataTable", {db::Field("RecordNumber", db::dbLong, 4)});
    }
    EXPECT_NE(formdb::RenameDatabaseFile(other, DbFile(), ""), "");
    EXPECT_TRUE(std::filesystem::exists(other));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(TextIn(rows[0], "Name"), "Ann");
}

// Another run of the program makes the form's database while this one is
// still making its own: the first database put in place is the form's, and
// what it stores already stays.
namespace anotherrun {
std::filesystem::path made, at;
int MakesTheDatabaseFirst(sqlite3* db, char**, const sqlite3_api_routines*)
{
    const char* name = sqlite3_db_filename(db, "main");
    if (!made.empty() && name && std::string_view(name).find(".mdb.new-") != std::string_view::npos) {
        std::filesystem::copy_file(made, at);
        made.clear();
    }
    return SQLITE_OK;
}
} // namespace anotherrun

TEST_F(OpenDatabase, ADatabaseAnotherRunMadeMeanwhileIsOpenedWithItsRecords)
{
    Open();
    Store(1, {{"Name", std::string("Ann")}});
    fdb.CloseDatabase();
    anotherrun::made = Home("made by another run.mdb");
    anotherrun::at = DbFile();
    std::filesystem::rename(DbFile(), anotherrun::made);

    sqlite3_auto_extension(reinterpret_cast<void (*)()>(anotherrun::MakesTheDatabaseFirst));
    const BOOL opened = fdb.OpenDatabase(FALSE);
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(anotherrun::MakesTheDatabaseFirst));
    EXPECT_TRUE(anotherrun::made.empty()); // the other run came in between
    EXPECT_TRUE(opened);
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{});
    EXPECT_EQ(doc.m_recordNumber, 1);
    fdb.CloseDatabase();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(TextIn(rows[0], "Name"), "Ann");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Home("Databases")))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"People.mdb"});
}

TEST_F(OpenDatabase, NextRecordNumberIsTheLargestPlusOne)
{
    Open();
    EXPECT_EQ(fdb.GetNextRecordNumber(), 1);
    for (LONG n : {7, 1, 2})
        Store(n, {});
    EXPECT_EQ(fdb.GetNextRecordNumber(), 8);
    // Numbers typed into the table by hand that are no whole number of the
    // column (they sort after or between the numbers) are passed over.
    {
        db::Database other;
        other.Open(DbFile(), "");
        other.Exec("INSERT INTO FormDataTable (RecordNumber) VALUES ('4a'), (9.5), (3000000000), (x'01')");
    }
    EXPECT_EQ(fdb.GetNextRecordNumber(), 8);
    // Opening again shows the first stored row's number.
    doc.m_recordNumber = 0;
    Open();
    EXPECT_EQ(doc.m_recordNumber, 7);
}

// The number after the largest whole number of 32 bits; none at or above
// zero gives 1, and the largest there is leaves none.
TEST_F(OpenDatabase, NextRecordNumberKeepsItsBoundsWhateverTheTableHolds)
{
    struct Case {
        const char* stored; // the rows' record numbers, as SQL values
        LONG next;          // 0: no number is left
    } cases[] = {
        {"(NULL)", 1},
        {"(-5), (-2), (NULL)", 1},
        {"(0)", 1},
        {"(-3000000000)", 1},
        {"(9.0), (2)", 10},
        {"(5), (3000000000), ('9'), (NULL)", 10},
        {"(3), (2147483646)", 2147483647},
        {"(3), (2147483647)", 0},
        {"(3), (2147483647), (3000000000), ('x')", 0},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        fdb.Database()->Exec("DELETE FROM FormDataTable");
        fdb.Database()->Exec((std::string("INSERT INTO FormDataTable (RecordNumber) VALUES ") + c.stored).c_str());
        if (c.next != 0) {
            EXPECT_EQ(fdb.GetNextRecordNumber(), c.next);
            continue;
        }
        try {
            fdb.GetNextRecordNumber();
            ADD_FAILURE() << "a number was given";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Description(), "No record number is left above 2147483647.");
        }
    }
}

TEST_F(OpenDatabase, ADatabaseNameIsRefusedWhenAnotherFormHasItInAnyCase)
{
    std::filesystem::create_directories(PathFromText(FormFolder()));
    CFormsDoc other;
    other.m_formTitle = "Clinic";
    other.m_databaseName = "people";
    other.SaveFile(JoinPath(FormFolder(), "Clinic.crf"));
    const std::string own = JoinPath(FormFolder(), "People.crf");
    doc.m_databaseName = "Mine";
    doc.SaveFile(own);
    m_messages.Clear();
    EXPECT_FALSE(fdb.CheckDatabaseNameUnique("People", own));
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Database name must be unique for all forms,\nform "
                                                           "\"Clinic\" already has a database name of \"People\""});
    EXPECT_TRUE(fdb.CheckDatabaseNameUnique("people", JoinPath(FormFolder(), "Clinic.crf")));
    EXPECT_TRUE(fdb.CheckDatabaseNameUnique("Others", own));
}

// A form name that is a whole title is that form, also where the title up to
// its last dot is another form's.
TEST(FindCatalogueForm, AWholeTitleWinsOverTheTitleBeforeItsLastDot)
{
    const std::vector<formdb::CatalogueEntry> catalogue = {{"Staff", "Staff", "/forms/Staff.crf"},
                                                           {"Staff.v2", "Other", "/forms/Staff.v2.crf"}};
    const struct {
        const char* name;
        const char* database; // "" when no form is found
    } cases[] = {
        {"Staff.v2", "Other"},
        {"staff.V2", "Other"},
        {"Staff.v2.crf", "Other"},
        {"STAFF.V2.CRF", "Other"},
        {"/forms/Staff.v2.crf", "Other"},
        {"Staff", "Staff"},
        {"Staff.crf", "Staff"},
        {"Staff.v3", "Staff"}, // no whole title: the title before the last dot
        {"Nobody", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::optional<formdb::CatalogueEntry> found = formdb::FindCatalogueForm(catalogue, c.name);
        EXPECT_EQ(found ? found->databaseName : std::string(), c.database) << c.name;
    }
}

// Forms whose titles differ only in case: the title as typed wins, and case
// is ignored only when no title matches exactly, in either step.
TEST(FindCatalogueForm, ATitleAsTypedWinsOverOneDifferingInCase)
{
    const std::vector<formdb::CatalogueEntry> catalogue = {{"Plain", "Upper", "/forms/Plain.crf"},
                                                           {"plain", "lower", "/forms/plain.crf"},
                                                           {"Staff.V2", "StaffUpper", "/forms/Staff.V2.crf"},
                                                           {"staff.v2", "staffLower", "/forms/staff.v2.crf"}};
    const struct {
        const char* name;
        const char* database;
    } cases[] = {
        {"plain", "lower"},
        {"Plain", "Upper"},
        {"plain.crf", "lower"},
        {"/forms/plain.CRF", "lower"},
        {"PLAIN", "Upper"}, // no exact title: the first ignoring case
        {"staff.v2", "staffLower"},
        {"Staff.V2.crf", "StaffUpper"},
        {"STAFF.v2", "StaffUpper"},
        {"plain.v3", "lower"}, // the title before the last dot
        {"Plain.v3", "Upper"},
        {"PLAIN.v3", "Upper"},
    };
    for (const auto& c : cases) {
        const std::optional<formdb::CatalogueEntry> found = formdb::FindCatalogueForm(catalogue, c.name);
        EXPECT_EQ(found ? found->databaseName : std::string(), c.database) << c.name;
    }
}

TEST(DbPassword, ComesFromTheEnvironmentAsProgramText)
{
    {
        ScopedEnv env(formdb::kPasswordVariable, std::string("caf\xc3\xa9"));
        EXPECT_EQ(formdb::PasswordFromEnvironment(), std::optional<std::string>("caf\xe9"));
    }
    ScopedEnv none(formdb::kPasswordVariable, std::nullopt);
    EXPECT_EQ(formdb::PasswordFromEnvironment(), std::nullopt);
}

} // namespace
