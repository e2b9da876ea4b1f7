// The record jobs of the command line, run as a user runs them: the built
// program with no display, a form in the program folder and its database.
#include <gtest/gtest.h>

#include <fstream>

#include "app/tests/programrun.h"
#include "common/programfolder.h"
#include "database/formdatabase.h"
#include "formmodel/formsdoc.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "testsupport/builtlocales.h"
#include "testsupport/pdftools.h"
#include "testsupport/profilesandbox.h"
#include "testsupport/testfolder.h"

namespace {

// Removes spaces, line breaks, tabs and form feeds, so a value can be found in pdftotext output
// however the page was laid out; "Smith, \"Jo\"" becomes "Smith,\"Jo\"", which is what the record
// print test looks for.
std::string WithoutBlanks(std::string text)
{
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\f'; });
    return text;
}

// A form whose file title holds a dot, "Staff.v2" (or another file name),
// with a field of every kind of column and a grouped field, and its
// database "Staff".
class RecordJobs : public testing::Test {
protected:
    // Saves the form under fileName in the form folder, the folder the child program also uses
    // through ORDAVO_HOME, and creates its database "Staff" whatever the file is called. It keeps
    // the password in m_password for Store and sets m_db for Sql, so it must run before either.
    void MakeForm(const std::string& password = {}, const std::string& fileName = "Staff.v2.crf")
    {
        m_password = password;
        CFormsDoc doc;
        doc.PrepareBlankForm();
        doc.m_databaseName = "Staff";
        doc.m_password = password;
        // Adds one boxed text field. group "" leaves the field ungrouped. The y value given to
        // each call steps by 0.8, so the fields do not overlap on the page.
        auto text = [&](const char* name, int type, int cells, double y, const char* group = "") {
            TextBoxAttributes t = TextBoxAttributes::NewField();
            t.m_fieldName = name;
            t.m_title = std::string(name) + " title";
            t.m_fieldFormat = type;
            t.m_charMask = CM_MIXED_BOXED;
            t.m_storeAsText = TRUE; // a text column of 255 characters
            t.m_boxCount = cells;
            t.m_cellWidth = 0.25;
            t.m_cellHeight = 0.4;
            t.m_x = 1.0;
            t.m_y = y;
            CTextBox* box = doc.AddTextBox(t, 1);
            box->m_groupName = group;
        };
        // Name, Age, Amount, Born and Seen each get a different field format, so that every column
        // kind is tried. Item alone is in group G1.
        text("Name", FF_TEXT, 20, 2.0);
        text("Age", FF_NUMBER, 3, 2.8);
        text("Amount", FF_DOLLARS_CENTS_US, 8, 3.6);
        text("Born", FF_DATE_US_LONG, 8, 4.4);
        text("Seen", FF_TIME, 6, 5.2);
        text("Item", FF_TEXT, 12, 6.0, "G1");
        // A multiple-selection check box. Its value is stored as the chosen labels joined by ';',
        // as "Red;Blue" in StoreSamples.
        CheckBoxAttributes c;
        c.m_fieldName = "Colour";
        c.m_labels = "Red;Green;Blue";
        c.m_multipleSelection = TRUE;
        c.m_x = 5.0;
        c.m_y = 2.0;
        c.m_boxWidth = c.m_boxHeight = 0.2;
        c.m_spacing = 0.3;
        c.m_lineWidth = 10;
        doc.AddCheckBox(c, 1);
        // An image field. It gives the binary Photo column, which the export writes as the word
        // BinaryImage rather than as its bytes.
        doc.AddImageBox(CaptureAttributes{.name = "Photo", .x = 5.0, .y = 4.0, .width = 1.5, .height = 1.0});
        // The group list is built from the fields' group names, so exactly one group (G1) shows
        // that the grouped field was registered.
        doc.RebuildGroupList();
        ASSERT_EQ(doc.m_groups.size(), 1u);
        std::filesystem::create_directories(PathFromText(FormFolder()));
        doc.SaveFile(JoinPath(FormFolder(), fileName));
        CFormDatabase fdb(doc);
        ASSERT_TRUE(fdb.CreateUserDatabase());
        m_db = *fdb.DatabasePath();
    }
    // Opens the database with the form's password and adds one record numbered n. Columns not
    // named in values stay empty, and the export shows them as "Name," with nothing after the
    // comma.
    void Store(LONG n, const std::map<std::string, db::Value>& values)
    {
        db::Database d;
        d.Open(m_db, m_password);
        auto rs = d.OpenRecordset("FormDataTable");
        rs->AddNew();
        rs->SetFieldValue("RecordNumber", n);
        for (const auto& [k, v] : values)
            rs->SetFieldValue(k, v);
        rs->Update();
    }
    // Records 1, 2 and 40 leave gaps. A missing record such as 3 is then reported, and an import
    // has a highest number (40) to count on from. Record 1 holds a comma and quotes to test the
    // file's quoting. Its Seen date is the OLE day zero, 30 Dec 1899, so only the time is written.
    void StoreSamples()
    {
        Store(1, {{"Name", std::string("Smith, \"Jo\"")},
                  {"Age", LONG{42}},
                  {"Amount", 1234.567},
                  {"Born", COleDateTime::FromParts(1950, 7, 4, 13, 45, 30)},
                  {"Seen", COleDateTime::FromParts(1899, 12, 30, 8, 30, 0)},
                  {"Colour", std::string("Red;Blue")},
                  {"Item", std::string("Spanner")},
                  {"Photo", db::Blob{1, 2, 3}}});
        Store(2, {{"Name", std::string("Lee")}, {"Age", LONG{7}}, {"Item", std::string("Hammer")}});
        // A name with an embedded CR LF and a small fractional amount, to round-trip through the
        // export file.
        Store(40, {{"Name", std::string("Multi\r\nline")}, {"Amount", 0.1}});
    }
    // These words come after RunProgram's own, so ORDAVO_HOME and the profile point at this test's
    // folders. Words in env come later still and win, as LC_ALL=<locale> does in the date test.
    ProgramRun Run(const std::string& args, const std::string& env = {}, bool withDisplay = false)
    {
        return RunProgram(args, withDisplay,
                          "LC_ALL=C ORDAVO_HOME=" + pdftools::Quote(m_tmp.Path().string() + "/home") +
                              " ORDAVO_PROFILE=" + pdftools::Quote((m_tmp.Path() / "child.conf").string()) + " " + env);
    }
    // Runs the sqlite3 tool on the form's database with '|' between columns. Each row ends in
    // '\n', and errors are merged in, so a failed query shows up in the compared text.
    std::string Sql(const std::string& query) const
    {
        return pdftools::Capture("sqlite3 -separator '|' " + pdftools::Quote(m_db.string()) + " " +
                                 pdftools::Quote(query) + " 2>&1");
    }
    std::string Q(const std::filesystem::path& p) const { return pdftools::Quote(p.string()); }

    // Declared first so that m_home, which uses its path, is built after it.
    TempFolder m_tmp;
    // Also set in the test process, so FormFolder() in MakeForm resolves to the same folder the
    // child program reads.
    ScopedEnv m_home{"ORDAVO_HOME", (m_tmp.Path() / "home").string()};
    ScopedEnv m_locale{"LC_ALL", std::string("C")};
    ProfileSandbox m_profile;
    std::filesystem::path m_db;
    std::string m_password;
};

// The record and field lists below mix ',', ';', ':' and spaces as separators. "Nothing" names no
// field and gives no line. "staff.V2" still finds Staff.v2.crf.
TEST_F(RecordJobs, ExportWritesTheChosenRecordsAndFieldsWithoutADisplay)
{
    MakeForm();
    StoreSamples();
    const auto out = m_tmp.Path() / "out.txt";
    // Record 3 does not exist: it leaves its empty line, is named, and fails the job.
    const ProgramRun run = Run("-exportdata staff.V2 -records '1, 3;2' -fields 'Name:Age,Amount;Born;Seen;Colour;Item;Photo;Nothing' "
                               "-exportfile " + Q(out));
    // Status 1 because record 3 is missing, though records 1 and 2 were still written.
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("do not exist in the database and were not exported: 3.\n"), std::string::npos) << run.out;
    // Lines end in CR LF, and a blank line follows the header and each record. The name with a
    // comma is quoted with its inner quotes doubled. Under LC_ALL=C the date is month/day/year.
    // Photo reads BinaryImage even for record 2, which has no photo.
    const std::string golden = "DatabaseName,Staff\r\n"
                               "\r\n"
                               "RecordNumber,1\r\n"
                               "Name,\"Smith, \"\"Jo\"\"\"\r\n"
                               "Age,42\r\n"
                               "Amount,1234.567\r\n"
                               "Born,07/04/1950 13:45:30\r\n"
                               "Seen,08:30:00\r\n"
                               "Colour,Red;Blue\r\n"
                               "Item,Spanner\r\n"
                               "Photo,BinaryImage\r\n"
                               "\r\n"
                               "\r\n"
                               "RecordNumber,2\r\n"
                               "Name,Lee\r\n"
                               "Age,7\r\n"
                               "Amount,\r\n"
                               "Born,\r\n"
                               "Seen,\r\n"
                               "Colour,\r\n"
                               "Item,Hammer\r\n"
                               "Photo,BinaryImage\r\n"
                               "\r\n";
    EXPECT_EQ(ReadFile(out), golden);

    // Without records the job refuses, and says what it was given.
    const ProgramRun none = Run("-exportdata Staff.v2 -exportfile " + Q(out));
    EXPECT_NE(none.status, 0);
    EXPECT_NE(none.out.find("Please specify one or more records using \"-records\" option."), std::string::npos);
    // The refusal repeats the form name exactly as it was given on the command line.
    EXPECT_NE(none.out.find("Form Name: Staff.v2\n"), std::string::npos) << none.out;
}

// Every value the export writes comes back, but for empty ones: the import
// job sets an empty number to 0, an empty text to the empty text and reports
// an empty date.
TEST_F(RecordJobs, ImportAddsTheExportedRecordsAfterTheHighestAndEveryTypeRoundTrips)
{
    MakeForm();
    StoreSamples();
    const auto file = m_tmp.Path() / "all.txt";
    // Records 1, 2 and 40 are exported and then imported into the same table.
    ASSERT_EQ(Run("-exportdata Staff.v2 -records 1,2,40 -exportfile " + Q(file)).status, 0);
    const ProgramRun run = Run("-importdata Staff.v2 -importfile " + Q(file));
    // Status 1 because records 2 and 40 have empty dates, which the import reports.
    EXPECT_EQ(run.status, 1) << run.out;
    for (const char* field : {"Born", "Seen"}) {
        const std::string box = "Invalid Date entered from file:\n" + file.string() + "\nfield: " + field + "!";
        int shown = 0;
        // Counts every occurrence of the message. Two per field means one each for records 2 and
        // 40.
        for (std::size_t at = run.out.find(box); at != std::string::npos; at = run.out.find(box, at + 1))
            ++shown;
        EXPECT_EQ(shown, 2) << field << " of records 2 and 40\n" << run.out;
    }
    // The imported copies get 41, 42 and 43, one after the highest number present, not the numbers
    // in the file.
    EXPECT_EQ(Sql("SELECT RecordNumber FROM FormDataTable ORDER BY RecordNumber;"), "1\n2\n40\n41\n42\n43\n");
    const std::string columns = "quote(Name), quote(Age), quote(Amount), quote(Born), quote(Seen), quote(Colour), quote(Item)";
    // The originals' empty numbers and texts are mapped with coalesce to what the import writes
    // for them (0, 0.0, ''). Born and Seen are left as they are, since an empty date stays NULL on
    // both sides.
    const std::string original = Sql("SELECT quote(Name), quote(coalesce(Age, 0)), quote(coalesce(Amount, 0.0)), "
                                     "quote(Born), quote(Seen), quote(coalesce(Colour, '')), "
                                     "quote(coalesce(Item, '')) FROM FormDataTable "
                                     "WHERE RecordNumber <= 40 ORDER BY RecordNumber;");
    const std::string copy = Sql("SELECT " + columns + " FROM FormDataTable WHERE RecordNumber > 40 ORDER BY RecordNumber;");
    EXPECT_EQ(copy, original);
    EXPECT_EQ(Sql("SELECT count(*) FROM FormDataTable WHERE RecordNumber > 40 AND Born IS NULL;"), "2\n");
    EXPECT_NE(original.find("1234.567"), std::string::npos) << original;
    EXPECT_NE(original.find("'1950-07-04 13:45:30'"), std::string::npos) << original;
    // The photo is not restored, because the file holds only the word BinaryImage.
    EXPECT_EQ(Sql("SELECT quote(Photo) FROM FormDataTable WHERE RecordNumber = 41;"), "NULL\n");

    // A file that fails part way adds nothing.
    std::ofstream(m_tmp.Path() / "bad.txt") << "DatabaseName,Staff\nRecordNumber,1\nName,ok\nRecordNumber,2\n"
                                            << "Item," << std::string(300, 'x') << "\n";
    // The second record's Item is 300 characters, longer than the 255-character text column. So
    // the whole file fails, including the first record, which was read without fault.
    const ProgramRun bad = Run("-importdata Staff.v2 -importfile " + Q(m_tmp.Path() / "bad.txt"));
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.out.find("Nothing was imported."), std::string::npos) << bad.out;
    // 6 is the three originals plus the three copies from the first import. The failed file added
    // none.
    EXPECT_EQ(Sql("SELECT count(*) FROM FormDataTable;"), "6\n");

    const ProgramRun missing = Run("-importdata Staff.v2 -importfile " + Q(m_tmp.Path() / "none.txt"));
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.out.find("Unable to open the input file " + (m_tmp.Path() / "none.txt").string() + "."),
              std::string::npos);
}

// The dates of the file take the order of the user's time settings (LC_TIME),
// with and without a display, and the import reads them in that order; the
// numbers stay as the C locale writes them.
TEST_F(RecordJobs, DatesAreWrittenAndReadInTheUsersDateOrder)
{
    MakeForm();
    StoreSamples();
    const struct {
        const char* locale;
        const char* born;
    } cases[] = {
        {"en_GB", "Born,04/07/1950 13:45:30\r\n"},
        {"de_DE", "Born,04.07.1950 13:45:30\r\n"},
    };
    // Build returns no name when a locale cannot be made here; such cases are skipped and counted
    // in built.
    const BuiltLocales locales;
    int built = 0;
    for (const auto& c : cases) {
        const auto name = locales.Build(c.locale);
        if (!name)
            continue;
        ++built;
        SCOPED_TRACE(*name);
        // Comes after Run's LC_ALL=C, so this locale is the one the child program uses.
        const std::string user = "LC_ALL=" + *name;
        for (const bool withDisplay : {false, true}) {
            if (withDisplay && !std::getenv("DISPLAY"))
                continue;
            const auto out = m_tmp.Path() / (*name + (withDisplay ? ".display.txt" : ".txt"));
            const ProgramRun run = Run("-exportdata Staff.v2 -records 1 -fields Amount,Born -exportfile " + Q(out),
                                       user + " ORDAVO_UNATTENDED=1", withDisplay);
            ASSERT_EQ(run.status, 0) << run.out;
            // The amount keeps the C locale's dot even under de_DE, while Born follows the
            // locale's day-first order.
            EXPECT_EQ(ReadFile(out), "DatabaseName,Staff\r\n\r\nRecordNumber,1\r\nAmount,1234.567\r\n" +
                                         std::string(c.born) + "\r\n")
                << (withDisplay ? "with a display" : "without a display");
        }
        // Reads back the file written without a display.
        const ProgramRun imported = Run("-importdata Staff.v2 -importfile " + Q(m_tmp.Path() / (*name + ".txt")), user);
        ASSERT_EQ(imported.status, 0) << imported.out;
        // The highest record is the one just imported. 1950-07-04 shows that "04/07" or "04.07"
        // was read day first, as 4 July.
        EXPECT_EQ(Sql("SELECT Born, Amount FROM FormDataTable ORDER BY RecordNumber DESC LIMIT 1;"),
                  "1950-07-04 13:45:30|1234.567\n");
    }
    if (built == 0)
        GTEST_SKIP() << "no day-month-year locale could be built here (localedef or the locale sources missing)";
}

// File names the code page cannot spell are the files the jobs use: the
// export writes the file named, the import reads it, and /p prints the form
// of that name, never a file whose name differs where the code page has no
// letter.
TEST_F(RecordJobs, FileNamesOutsideTheCodePageNameTheFilesUsed)
{
    MakeForm();
    StoreSamples();
    // A name with letters outside the code page, given in UTF-8. The decoy below puts '?' in the
    // places of those letters.
    const std::filesystem::path named = m_tmp.Path() / "\xC5\x81\xC3\xB3" "d\xC5\xBA.txt";
    const std::filesystem::path decoy = m_tmp.Path() / "?\xC3\xB3" "d?.txt";
    const std::string decoyText = "DatabaseName,Staff\nRecordNumber,1\nName,Decoy\n";
    // The decoy holds an importable record. If a job used it, the export would overwrite it or the
    // import would add "Decoy".
    std::ofstream(decoy, std::ios::binary) << decoyText;

    const ProgramRun exported = Run("-exportdata Staff.v2 -records 2 -fields Name -exportfile " + Q(named));
    ASSERT_EQ(exported.status, 0) << exported.out;
    EXPECT_NE(ReadFile(named).find("Name,Lee\r\n"), std::string::npos);
    EXPECT_EQ(ReadFile(decoy), decoyText);

    const ProgramRun imported = Run("-importdata Staff.v2 -importfile " + Q(named));
    ASSERT_EQ(imported.status, 0) << imported.out;
    // The one new record, numbered 41, must be Lee from the named file and not Decoy.
    EXPECT_EQ(Sql("SELECT Name FROM FormDataTable WHERE RecordNumber > 40;"), "Lee\n");

    const std::filesystem::path form = m_tmp.Path() / "\xC5\x81\xC3\xB3" "d\xC5\xBA.crf";
    // A copy of the form under a non-ASCII name, so that /p is given that path.
    std::filesystem::copy_file(PathFromText(JoinPath(FormFolder(), "Staff.v2.crf")), form);
    const auto pdf = m_tmp.Path() / "form.pdf";
    const ProgramRun printed = Run("/p " + Q(form), "ORDAVO_PRINT_TO_FILE=" + Q(pdf));
    ASSERT_EQ(printed.status, 0) << printed.out;
    EXPECT_EQ(pdftools::PageCount(pdf), 1);
}

// The import's exit status tells whether every value of the file went in;
// a file whose lines hold no record says so.
TEST_F(RecordJobs, ImportFailsWhenAValueIsRefusedOrTheFileHoldsNoRecord)
{
    // The cases share one table, so each expected row count adds to the previous one. The
    // unreadable date still adds its record (4 rows), and the good file makes 5.
    MakeForm();
    StoreSamples();
    const auto file = m_tmp.Path() / "in.txt";
    const std::string noRecords = "The input file " + file.string() + " holds no records.\n\nForm Name: Staff.v2\n";
    const struct {
        const char* what;
        const char* file;
        int status;
        std::string message; // empty when none
        int rows;            // in the table afterwards
    } cases[] = {
        {"a date that cannot be read", "DatabaseName,Staff\nRecordNumber,1\nName,Ann\nBorn,31/31/2000\n", 1,
         "Invalid Date entered from file:", 4},
        {"cut with semicolons", "DatabaseName,Staff\nRecordNumber;1\nName;Ann\n", 1, noRecords, 4},
        {"lines ending in CR alone", "DatabaseName,Staff\rRecordNumber,1\rName,Ann\r", 1, noRecords, 4},
        {"a good file", "DatabaseName,Staff\nRecordNumber,1\nName,Ann\nBorn,07/04/1950\n", 0, "", 5},
    };
    for (const auto& c : cases) {
        // Binary and truncating, so each case's bytes, lone CR included, are written exactly and
        // replace the last case.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.file;
        const ProgramRun run = Run("-importdata Staff.v2 -importfile " + Q(file));
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.out;
        // A clean import writes nothing that mentions the word "file".
        if (c.message.empty())
            EXPECT_EQ(run.out.find("file"), std::string::npos) << c.what << "\n" << run.out;
        else
            EXPECT_NE(run.out.find(c.message), std::string::npos) << c.what << "\n" << run.out;
        EXPECT_EQ(Sql("SELECT count(*) FROM FormDataTable;"), std::to_string(c.rows) + "\n") << c.what;
    }
}

TEST_F(RecordJobs, ImportIntoAnEmptyTable)
{
    MakeForm();
    const auto file = m_tmp.Path() / "in.txt";
    // Tab-separated lines are accepted. Record number 8 in the file does not carry over: in an
    // empty table the record becomes 1.
    std::ofstream(file) << "DatabaseName\tStaff\n\nRecordNumber\t8\nName\tAnn Bee\nAge\t31\n";
    // The form is named in capitals with its extension and still found.
    ASSERT_EQ(Run("-importdata STAFF.V2.CRF -importfile " + Q(file)).status, 0);
    EXPECT_EQ(Sql("SELECT RecordNumber, Name, Age FROM FormDataTable;"), "1|Ann Bee|31\n");
}

TEST_F(RecordJobs, PrintRecordsPutsEachRecordsValuesOnItsPagesAndSkipsAMissingOne)
{
    MakeForm();
    StoreSamples();
    const auto pdf = m_tmp.Path() / "out.pdf";
    // Records print in the order given, each one copies times. Record 77 is missing, so two copies
    // of record 2 and then two of record 1 give 4 pages.
    const ProgramRun run = Run("-printrecords staff.v2 -records '2;77,1' -copies 2", "ORDAVO_PRINT_TO_FILE=" + Q(pdf));
    EXPECT_NE(run.status, 0); // record 77 is not there
    EXPECT_NE(run.out.find("Record 77 does not exist"), std::string::npos) << run.out;
    ASSERT_EQ(pdftools::PageCount(pdf), 4);
    // Extracts the text of page n alone with pdftotext -f n -l n.
    auto page = [&](int n) {
        return WithoutBlanks(pdftools::Capture("pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " " +
                                               Q(pdf) + " - 2>/dev/null"));
    };
    for (int n : {1, 2}) {
        EXPECT_NE(page(n).find("Lee"), std::string::npos) << page(n);
        EXPECT_NE(page(n).find("Hammer"), std::string::npos) << page(n); // the grouped field
        EXPECT_EQ(page(n).find("Smith"), std::string::npos);
    }
    for (int n : {3, 4}) {
        EXPECT_NE(page(n).find("Smith,\"Jo\""), std::string::npos) << page(n);
        EXPECT_NE(page(n).find("Spanner"), std::string::npos) << page(n);
        EXPECT_NE(page(n).find("42"), std::string::npos) << page(n);
    }
}

TEST_F(RecordJobs, AFormWithAnUpperCaseExtensionPrintsItsRecords)
{
    // The database is still "Staff". The job names the form "Survey", without its upper-case
    // extension.
    MakeForm({}, "Survey.CRF");
    StoreSamples();
    const auto pdf = m_tmp.Path() / "out.pdf";
    const ProgramRun run = Run("-printrecords Survey -records 2", "ORDAVO_PRINT_TO_FILE=" + Q(pdf));
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(pdftools::PageCount(pdf), 1);
    EXPECT_NE(WithoutBlanks(pdftools::Text(pdf)).find("Hammer"), std::string::npos);
}

// Without a display and without a file to print into, printing records
// cannot run; alone or beside another job it says so and fails the run.
TEST_F(RecordJobs, PrintRecordsWithoutADisplayIsRefused)
{
    MakeForm();
    StoreSamples();
    // No ORDAVO_PRINT_TO_FILE and no display, so the print has nowhere to go.
    const ProgramRun alone = Run("-printrecords Staff.v2 -records 1");
    EXPECT_EQ(alone.status, 1) << alone.out;
    EXPECT_NE(alone.out.find("This job needs a display."), std::string::npos) << alone.out;
    const auto out = m_tmp.Path() / "out.txt";
    // The export named first still runs and writes its file, even though the print is refused and
    // the run fails.
    const ProgramRun run = Run("-exportdata Staff.v2 -records 1 -exportfile " + Q(out) + " -printrecords Staff.v2");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("This job needs a display."), std::string::npos) << run.out;
    EXPECT_NE(ReadFile(out).find("RecordNumber,1"), std::string::npos); // the export ran
}

TEST_F(RecordJobs, WithADisplayRecordsPrintThroughTheDesignerView)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    MakeForm();
    StoreSamples();
    const auto pdf = m_tmp.Path() / "out.pdf";
    const ProgramRun run = Run("-printrecords Staff.v2 -records 2,1", "ORDAVO_UNATTENDED=1 ORDAVO_PRINT_TO_FILE=" + Q(pdf), true);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(pdftools::PageCount(pdf), 2);
    const std::string text = WithoutBlanks(pdftools::Text(pdf));
    // Record 2 (Hammer) is printed before record 1 (Spanner), in the order the records were given.
    EXPECT_LT(text.find("Hammer"), text.find("Spanner")) << text;
}

// The window's start reads its arguments as the command line gives them
// (UTF-8), whatever the locale says: the export file is the one named.
TEST_F(RecordJobs, WithADisplayFileNamesOutsideAsciiNameTheFilesUsed)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    MakeForm();
    StoreSamples();
    const std::filesystem::path named = m_tmp.Path() / "\xC3\x9Cn\xC3\xAF \xC5\x81\xC3\xB3" "d\xC5\xBA.txt";
    // The name holds a space and non-ASCII letters. It reaches the window start unchanged.
    const ProgramRun run = Run("-exportdata Staff.v2 -records 2 -exportfile " + Q(named), "ORDAVO_UNATTENDED=1", true);
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::filesystem::path> written;
    for (const auto& e : std::filesystem::directory_iterator(m_tmp.Path()))
        if (e.path().extension() == ".txt")
            written.push_back(e.path());
    // Exactly one .txt file exists in the folder, so no file with a differently spelled name was
    // made.
    ASSERT_EQ(written, std::vector<std::filesystem::path>{named});
    EXPECT_NE(ReadFile(named).find("Name,Lee\r\n"), std::string::npos);
}

TEST_F(RecordJobs, TheDatabasePasswordIsNeverShown)
{
    // The form's database is created with this password.
    MakeForm("Pass-1234");
    StoreSamples();
    const auto out = m_tmp.Path() / "out.txt";
    const auto pdf = m_tmp.Path() / "out.pdf";
    const ProgramRun wrong = Run("-exportdata Staff.v2 -records 1 -dbpassword Wrong-987 -exportfile " + Q(out));
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.out.find("Unable to open the database for the form."), std::string::npos) << wrong.out;
    // The message says a password was given but does not repeat it.
    EXPECT_NE(wrong.out.find("Database Password: (given, not shown)"), std::string::npos) << wrong.out;
    const ProgramRun wrongPrint =
        Run("-printrecords Staff.v2 -records 1 -dbpassword Wrong-987", "ORDAVO_PRINT_TO_FILE=" + Q(pdf));
    EXPECT_NE(wrongPrint.status, 0);
    for (const ProgramRun* r : {&wrong, &wrongPrint})
        EXPECT_EQ(r->out.find("Wrong-987"), std::string::npos) << r->out;

    // The right password is given through ORDAVO_DB_PASSWORD here and through -dbpassword for the
    // print below. Neither may appear in the output or in the printed page's text.
    const ProgramRun right = Run("-exportdata Staff.v2 -records 1 -exportfile " + Q(out), "ORDAVO_DB_PASSWORD=Pass-1234");
    EXPECT_EQ(right.status, 0) << right.out;
    EXPECT_NE(ReadFile(out).find("Name,\"Smith"), std::string::npos);
    const ProgramRun printed = Run("-printrecords Staff.v2 -records 1 -dbpassword Pass-1234 -fields Name",
                                   "ORDAVO_PRINT_TO_FILE=" + Q(pdf));
    EXPECT_EQ(printed.status, 0) << printed.out;
    for (const ProgramRun* r : {&right, &printed})
        EXPECT_EQ(r->out.find("Pass-1234"), std::string::npos) << r->out;
    EXPECT_EQ(pdftools::Text(pdf).find("Pass-1234"), std::string::npos);
}

// A password given to a job (for the forms that have one) does not keep it
// from a form that has none.
TEST_F(RecordJobs, AGivenPasswordDoesNotKeepTheJobsFromAFormWithoutOne)
{
    MakeForm();
    StoreSamples();
    const auto out = m_tmp.Path() / "out.txt";
    // The form has no password. The one given, with a space in it, must not stop the job.
    const ProgramRun exported = Run("-exportdata Staff.v2 -records 1,2 -fields Name,Item -exportfile " + Q(out),
                                    "ORDAVO_DB_PASSWORD='S3cret pw'");
    EXPECT_EQ(exported.status, 0) << exported.out;
    EXPECT_NE(ReadFile(out).find("Name,Lee\r\n"), std::string::npos);
    const ProgramRun imported = Run("-importdata Staff.v2 -importfile " + Q(out) + " -dbpassword 'S3cret pw'");
    EXPECT_EQ(imported.status, 0) << imported.out;
    // 3 originals plus records 41 and 42 imported from the two exported ones.
    EXPECT_EQ(Sql("SELECT count(*) FROM FormDataTable;"), "5\n");
    // Still a plain database, which the sqlite3 tool reads.
    EXPECT_EQ(Sql("SELECT Name FROM FormDataTable WHERE RecordNumber = 42;"), "Lee\n");
}

// Each field type that reads digits, its value printed onto the form by
// -printrecords and the sheet read back by -batchprocess, as a user checks a
// form before handing it out: every value comes back as it was stored, so
// the printed layout of each type is the one its reading expects.
TEST_F(RecordJobs, EveryFieldTypePrintedOntoItsFormReadsBackAsStored)
{
    // A form and database "Types" of its own. m_db is replaced, and m_password stays empty, so
    // Store opens the database without one.
    CFormsDoc doc;
    doc.PrepareBlankForm();
    doc.m_databaseName = "Types";
    using T = COleDateTime;
    const struct {
        const char* name;
        int type;
        int cells;
        db::Value value;
    } fields[] = {
        {"Text", FF_TEXT, 8, std::string("LEE ANN")},
        {"Number", FF_NUMBER, 4, LONG{42}},
        {"DateUS", FF_DATE_US, 8, T::FromParts(1950, 7, 4, 0, 0, 0)},
        {"DateEuro", FF_DATE_EURO, 8, T::FromParts(2023, 11, 25, 0, 0, 0)},
        {"Time", FF_TIME, 8, T::FromParts(1899, 12, 30, 8, 30, 5)},
        {"Float1", FF_FLOAT_1, 3, 12.5},
        {"Float2", FF_FLOAT_2, 3, 12.25},
        {"Frac1", FF_FRACTION_1, 2, std::string("3/4")},
        {"Frac2", FF_FRACTION_2, 2, std::string("5/16")},
        {"PhoneUS", FF_PHONE_US, 10, std::string("555-123-4567")},
        {"Zip", FF_ZIP_US, 5, std::string("90210")},
        {"Zip4", FF_ZIP4_US, 9, std::string("90210-1234")},
        {"DollarsUS", FF_DOLLARS_US, 5, 98765.0},
        {"CentsUS", FF_DOLLARS_CENTS_US, 5, 1234.56},
        {"DollarsEuro", FF_DOLLARS_EURO, 5, 500.0},
        {"CentsEuro", FF_DOLLARS_CENTS_EURO, 5, 7.05},
        {"Social", FF_SOCIAL_SECURITY, 9, std::string("123-45-6789")},
        {"DateUSLong", FF_DATE_US_LONG, 10, T::FromParts(1950, 7, 4, 0, 0, 0)},
        {"DateEuroLong", FF_DATE_EURO_LONG, 10, T::FromParts(2023, 11, 25, 0, 0, 0)},
    };
    int row = 0;
    std::string columns;
    std::map<std::string, db::Value> values;
    for (const auto& f : fields) {
        TextBoxAttributes t = TextBoxAttributes::NewField();
        t.m_fieldName = t.m_title = f.name;
        t.m_fieldFormat = f.type;
        // Only the text field takes letters, so its value is upper case. Every other field reads
        // digits alone.
        t.m_charMask = f.type == FF_TEXT ? CM_UPPER_BOXED : CM_DIGITS_BOXED;
        t.m_boxCount = f.cells;
        t.m_cellWidth = 0.22;
        t.m_cellHeight = 0.35;
        // Rows 0 to 9 go in the left column and 10 to 18 in the right. Row 12, for example, lands
        // at x 4.4 and y 1.8 + 2 × 0.75 = 3.3.
        t.m_x = row < 10 ? 0.8 : 4.4; // two columns of ten
        t.m_y = 1.8 + (row % 10) * 0.75;
        doc.AddTextBox(t, 1);
        // Builds "quote(Text), quote(Number), ...", so that two records can be compared column for
        // column as text.
        columns += (columns.empty() ? "quote(" : ", quote(") + std::string(f.name) + ")";
        values[f.name] = f.value;
        ++row;
    }
    std::filesystem::create_directories(PathFromText(FormFolder()));
    doc.SaveFile(JoinPath(FormFolder(), "Types.crf"));
    CFormDatabase fdb(doc);
    ASSERT_TRUE(fdb.CreateUserDatabase());
    m_db = *fdb.DatabasePath();
    Store(1, values);

    const auto pdf = m_tmp.Path() / "out.pdf";
    // Prints record 1's values onto the form, into a PDF.
    ProgramRun run = Run("-printrecords Types -records 1", "ORDAVO_PRINT_TO_FILE=" + Q(pdf));
    ASSERT_EQ(run.status, 0) << run.out;
    std::filesystem::create_directories(m_tmp.Path() / "in");
    // A grey page, as a scanner gives it, which the program turns into two
    // colours itself (pdftoppm's own two-colour output is dithered at random,
    // a different page on every run).
    pdftools::Capture("pdftoppm -png -singlefile -r 300 -gray " + Q(pdf) + " " + Q(m_tmp.Path() / "in" / "scan"));
    // Reads the rendered sheet from the folder as a scanned page. The values read become record 2,
    // the next after record 1.
    run = Run("-batchprocess -filelist " + Q(m_tmp.Path() / "in"));
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string stored = Sql("SELECT " + columns + " FROM FormDataTable WHERE RecordNumber = 1;");
    // Every value read from the sheet must equal the value stored in record 1.
    EXPECT_EQ(Sql("SELECT " + columns + " FROM FormDataTable WHERE RecordNumber = 2;"), stored);
    // A spot check of the money fields as sqlite stores them, e.g. 98765.0 for whole dollars and
    // 7.05 for cents.
    EXPECT_NE(stored.find("'90210-1234'|98765.0|1234.56|500.0|7.05"), std::string::npos) << stored;
}

} // namespace
