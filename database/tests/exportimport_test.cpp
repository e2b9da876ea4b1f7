/*
 * Drives record export and import end to end on a form database built by the FormDbTest fixture,
 * with text, number, money, date, time, check and image fields. Export and Import requery the
 * fixture's recordset and call ExportRecordsText and ImportRecordsText, so files can be written,
 * read back and compared against the rows Rows returns. The tests pin down the exact export
 * layout, the numbering of imported records, all-or-nothing failure, refusal while another
 * connection holds a transaction, date reports, how Dialog and UnattendedJob rules cut lines, and
 * the number and date parsers beneath.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "database/recordexport.h"
#include "database/recordimport.h"
#include "database/tests/formfixture.h"
#include "testsupport/sampleitems.h"

namespace {

class ExportImport : public FormDbTest {
protected:
    ExportImport()
    {
        // Sets the LC_TIME locale to C so date and time texts written or parsed under it do not
        // depend on the machine running the tests.
        std::setlocale(LC_TIME, "C");
        Text("Name", FF_TEXT, 20);
        Text("Age", FF_NUMBER, 3);
        Text("Amount", FF_DOLLARS_CENTS_US, 6);
        Text("Born", FF_DATE_US, 8);
        Text("Seen", FF_TIME, 6);
        // Colour's choices are listed with semicolons, the form a stored value such as "Red;Blue"
        // takes in the round-trip tests.
        Check("Colour", "Red;Green;Blue", true);
        Add(std::make_unique<CImageBox>(CaptureAttributes{.name = "Photo", .x = 1, .y = 1, .width = 1, .height = 1,
                                                          .penWidth = 10, .penStyle = 0, .titlePointSize = 10,
                                                          .titleFont = LOGFONT{}}));
    }

    std::string Export(const std::vector<LONG>& records, std::vector<std::string> fields = {}, char d = ',')
    {
        // With no fields given, the export uses every column ExportableColumns returns for the
        // requeried set; only the text of the result is kept.
        db::Recordset& rs = *fdb.Recordset();
        rs.Requery();
        if (fields.empty())
            fields = formdb::ExportableColumns(rs);
        return formdb::ExportRecordsText(rs, {.databaseName = "People", .records = records, .fields = fields, .delimiter = d})
            .text;
    }
    formdb::ImportResult Import(const std::string& text)
    {
        fdb.Recordset()->Requery();
        return formdb::ImportRecordsText(*fdb.Database(), text, "in.txt");
    }
};

TEST_F(ExportImport, ChosenRecordsAndFieldsAreWrittenInTheFileLayout)
{
    Open();
    Store(7, {{"Name", std::string("Smith, \"Jo\"")},
              {"Age", LONG{42}},
              {"Amount", 12.345},
              {"Born", COleDateTime::FromParts(1950, 7, 4, 13, 45, 30)},
              {"Seen", COleDateTime::FromParts(1899, 12, 30, 8, 30, 0)},
              {"Photo", db::Blob{1, 2, 3}}});
    Store(9, {{"Name", std::string("  Ann")}, {"Amount", 5.0}, {"Born", COleDateTime::FromParts(2001, 2, 3)}});
    // Record 8 does not exist: it leaves a lone empty line.
    const std::string file = Export({7, 8, 9}, {"Age", "Amount", "Born", "Name", "Photo", "Seen", "NoSuchColumn"});
    // Fields follow the order asked for and NoSuchColumn is skipped; a null number is nothing
    // after the delimiter, Amount has no padding, Born shows a time only when it is not midnight,
    // Seen (stored on 1899-12-30) is a time alone, Name is quoted for its comma, quotes and
    // leading blanks, and Photo reads BinaryImage even for record 9, which stores no image.
    // Missing record 8 adds only one empty line.
    const std::string golden = "DatabaseName,People\r\n"
                               "\r\n"
                               "RecordNumber,7\r\n"
                               "Age,42\r\n"
                               "Amount,12.345\r\n"
                               "Born,07/04/1950 13:45:30\r\n"
                               "Name,\"Smith, \"\"Jo\"\"\"\r\n"
                               "Photo,BinaryImage\r\n"
                               "Seen,08:30:00\r\n"
                               "\r\n"
                               "\r\n"
                               "RecordNumber,9\r\n"
                               "Age,\r\n"
                               "Amount,5\r\n"
                               "Born,02/03/2001\r\n"
                               "Name,\"  Ann\"\r\n"
                               "Photo,BinaryImage\r\n"
                               "Seen,\r\n"
                               "\r\n";
    EXPECT_EQ(file, golden);
    // missing lists the absent records in the order asked for, 8 before 12.
    EXPECT_EQ(formdb::ExportRecordsText(*fdb.Recordset(), {.databaseName = "People", .records = {8, 7, 12, 9}, .fields = {}})
                  .missing,
              (std::vector<LONG>{8, 12}));

    // The tab delimiter stands once on every line, the header included.
    const std::string tabbed = Export({9}, {"Age"}, '\t');
    EXPECT_EQ(tabbed, "DatabaseName\tPeople\r\n\r\nRecordNumber\t9\r\nAge\t\r\n\r\n");
}

TEST_F(ExportImport, ExportThenImportAddsEqualRecordsAfterTheHighest)
{
    Open();
    // Record 40 holds a value in every column, among them a text with a line break, comma, quotes
    // and trailing blank, and a sum that is not exactly 0.3; record 41 holds none.
    Store(40, {{"Name", std::string("Line\r\nbreak, \"quoted\" ")},
               {"Age", LONG{-3}},
               {"Amount", 0.1 + 0.2},
               {"Born", COleDateTime::FromParts(1999, 12, 31, 23, 59, 58)},
               {"Seen", COleDateTime::FromParts(1899, 12, 30, 0, 0, 1)},
               {"Colour", std::string("Red;Blue")},
               {"Photo", db::Blob{9}}});
    Store(41, {});
    for (const char d : {',', '\t', ' '}) {
        const std::size_t before = Rows().size();
        // Each pass adds the two copies after the rows already there: before is 2, then 4, then 6,
        // so the first copies are 42 and 43, one past the highest record 41, and later passes
        // continue from there.
        EXPECT_EQ(Import(Export({40, 41}, {}, d)).added, 2);
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), before + 2);
        for (std::size_t k = 0; k < 2; ++k) {
            const auto& original = rows[k];
            const auto& copy = rows[before + k];
            EXPECT_EQ(TextIn(copy, "RecordNumber"), std::to_string(42 + (before - 2) + k));
            for (const char* column : {"Age", "Amount", "Born", "Seen"}) {
                if (k == 0 || d == ',') {
                    EXPECT_EQ(TextIn(copy, column), TextIn(original, column)) << column << " delimiter " << int(d);
                }
            }
            // A null text is written as nothing after the delimiter, which
            // reads back as the empty text; with a tab or blank the trimmed
            // line has no delimiter left and the column stays null.
            for (const char* column : {"Name", "Colour"}) {
                const std::string stored = TextIn(original, column);
                EXPECT_EQ(TextIn(copy, column), stored != "<null>" ? stored : d == ',' ? "" : "<null>")
                    << column << " delimiter " << int(d);
            }
            EXPECT_EQ(TextIn(copy, "Photo"), "<null>"); // images are never imported
        }
        // An empty record keeps its numbers and dates null.
        for (const char* column : {"Age", "Amount", "Born", "Seen"})
            EXPECT_EQ(TextIn(rows[before + 1], column), "<null>") << column;
    }
    // Over all three passes no date was refused, so no message was shown.
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
}

TEST_F(ExportImport, ImportIntoAnEmptyTableStartsAtOne)
{
    Open();
    // Records are numbered from 1 whatever RecordNumber says; "12abc" and "-1.5e2x" keep their
    // leading numbers, "abc" reads as 0, and neither Unknown nor the lower-case name changes a
    // column.
    EXPECT_EQ(Import("DatabaseName,People\r\n\r\nRecordNumber,77\r\nName,Kim\r\nAge,12abc\r\nAmount,-1.5e2x\r\n"
                     "Unknown,1\r\nname,lower case names no column\r\nRecordNumber,5\r\nAge,abc\r\n")
                  .added,
              2);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(TextIn(rows[0], "RecordNumber"), "1");
    EXPECT_EQ(TextIn(rows[0], "Name"), "Kim");
    EXPECT_EQ(TextIn(rows[0], "Age"), "12");
    EXPECT_EQ(std::get<double>(rows[0].at("Amount")), -150.0);
    EXPECT_EQ(TextIn(rows[1], "RecordNumber"), "2");
    EXPECT_EQ(TextIn(rows[1], "Age"), "0");
}

TEST_F(ExportImport, AFailedImportLeavesTheTableAsItWas)
{
    Open();
    Store(3, {{"Name", std::string("Kept")}});
    const std::string tooLong(300, 'n');
    // Each file holds a line the import refuses as a whole; valid records before it, as in the
    // too-long text case, must not be stored either, and the last file has no RecordNumber line at
    // all because a semicolon is no delimiter.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"a value before the first record", "DatabaseName,People\r\nName,Early\r\nRecordNumber,1\r\n"},
        {"a text longer than its column", "RecordNumber,1\r\nName,Fine\r\nRecordNumber,2\r\nName," + tooLong + "\r\n"},
        // once stored as 2147483647
        {"a whole number beyond its column", "RecordNumber,1\r\nName,Fine\r\nAge,99999999999\r\n"},
        {"a negative one beyond it", "RecordNumber,1\r\nAge,-2147483649\r\n"},
        // once stored as 0
        {"a decimal beyond a double", "RecordNumber,1\r\nName,Fine\r\nAmount,1e400\r\n"},
        {"an infinite decimal", "RecordNumber,1\r\nAmount,inf\r\n"},
        {"no record at all", "DatabaseName,People\r\nRecordNumber;1\r\nName;Lost\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(Import(c.file), formdb::ImportError) << c.what;
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(TextIn(rows[0], "Name"), "Kept");
    }
    // The database is usable afterwards.
    EXPECT_EQ(Import("RecordNumber,1\r\nName,After\r\n").added, 1);
    EXPECT_EQ(Rows().size(), 2u);
}

// Another run writing the database for longer than an import waits makes the
// import fail as any refused import does: nothing imported, the reason given.
TEST_F(ExportImport, AnImportWhileAnotherRunWritesIsRefusedWithTheReason)
{
    Open();
    // A second connection to the same file opens a transaction; the import must throw ImportError
    // naming the outcome and the lock reason, and succeed once that transaction is rolled back.
    db::Database other;
    other.Open(DbFile(), "");
    other.BeginTrans();
    // try and catch rather than EXPECT_THROW let the message itself be checked.
    try {
        Import("RecordNumber,1\r\nName,Late\r\n");
        ADD_FAILURE() << "imported into a database another run was writing";
    } catch (const formdb::ImportError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Nothing was imported."), std::string::npos) << what;
        EXPECT_NE(what.find("database is locked"), std::string::npos) << what;
    }
    other.Rollback();
    EXPECT_EQ(Import("RecordNumber,1\r\nName,Then\r\n").added, 1);
}

TEST_F(ExportImport, NoRecordIsImportedWhenNoRecordNumberIsLeft)
{
    Open();
    // With the highest record at the largest LONG no number is left for a new one, so the import
    // throws and adds nothing.
    Store(std::numeric_limits<LONG>::max(), {{"Name", std::string("Last")}});
    EXPECT_THROW(Import("RecordNumber,1\r\nName,Over\r\n"), formdb::ImportError);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(TextIn(rows[0], "Name"), "Last");
}

TEST_F(ExportImport, AnUnreadableDateIsReportedAndLeftUnset)
{
    Open();
    // An unreadable date refuses only that field: the record is still added with Born null and
    // Name set, refused counts one, and the empty Seen line is neither reported nor stored.
    const formdb::ImportResult result = Import("RecordNumber,1\r\nBorn,31/31/2000\r\nName,Still here\r\nSeen,\r\n");
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.refused, 1);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0], "Invalid Date entered from file:\nin.txt\nfield: Born!");
    const auto rows = Rows();
    EXPECT_EQ(TextIn(rows[0], "Born"), "<null>");
    EXPECT_EQ(TextIn(rows[0], "Seen"), "<null>");
    EXPECT_EQ(TextIn(rows[0], "Name"), "Still here");
}

// The unattended job reads a line by its own rules: in a file that declares a
// tab or a blank, cut at it; otherwise cut at its first comma, else tab, else
// blank; an empty number is 0 and an empty date is reported. The dialog reads
// the same lines as the format says.
TEST_F(ExportImport, TheUnattendedJobReadsLinesByItsOwnRules)
{
    Open();
    // "<null>" is how TextIn shows an unset column. For example "Name Smith" under a declared
    // comma finds no comma, so the dialog sets nothing while the job falls back to the blank; with
    // no header "Name\tSmith, Jo" is cut at its comma into a key that names no column under both
    // rules.
    const struct {
        const char* lines; // after the record's "RecordNumber" line
        char declared;     // the delimiter of the file's "DatabaseName" line; 0: no such line
        const char* column;
        const char* dialog; // the column afterwards
        const char* job;
        bool dialogReports, jobReports; // "Invalid Date entered from file:..." shown
    } cases[] = {
        {"Name Smith", ',', "Name", "<null>", "Smith", false, false},
        {"Name\tSmith", ',', "Name", "<null>", "Smith", false, false},
        {"Name\tSmith, Jo", '\t', "Name", "Smith, Jo", "Smith, Jo", false, false},
        {"Name Smith, Jo\tJr", ' ', "Name", "Smith, Jo\tJr", "Smith, Jo\tJr", false, false},
        {"Name Smith", '\t', "Name", "<null>", "<null>", false, false},
        {"Name\tSmith, Jo", 0, "Name", "<null>", "<null>", false, false},
        {"Name\tSmith Jo", 0, "Name", "Smith Jo", "Smith Jo", false, false},
        {"Name Smith", 0, "Name", "Smith", "Smith", false, false},
        {"Name,\"Smith, Jo\"", ',', "Name", "Smith, Jo", "Smith, Jo", false, false},
        {"Name,\"OK\"", ',', "Name", "\"OK\"", "\"OK\"", false, false},
        {"Age,", ',', "Age", "<null>", "0", false, false},
        {"Age,abc", ',', "Age", "0", "0", false, false},
        {"Age 7", ',', "Age", "<null>", "7", false, false},
        {"Amount,", ',', "Amount", "<null>", "0.000000", false, false},
        {"Born,", ',', "Born", "<null>", "<null>", false, true},
        {"Born,\"\"", ',', "Born", "<null>", "<null>", true, true},
        {"Born", ',', "Born", "<null>", "<null>", false, false},
        {"Born,07/04/1950 PM", ',', "Born", "<null>", "<null>", true, true},
        {"Name,", ',', "Name", "", "", false, false},
        {"Colour,", ',', "Colour", "", "", false, false},
        {"Name,\"\"", ',', "Name", "", "", false, false},
    };
    for (const auto& c : cases) {
        for (const formdb::ImportRules rules : {formdb::ImportRules::Dialog, formdb::ImportRules::UnattendedJob}) {
            const bool job = rules == formdb::ImportRules::UnattendedJob;
            SCOPED_TRACE(std::string(c.lines) + (job ? " (job)" : " (dialog)"));
            // Without a declaration the RecordNumber line uses a comma, the first delimiter both
            // rules try, so the record starts either way.
            const std::string d(1, c.declared ? c.declared : ',');
            const std::string header = c.declared ? "DatabaseName" + d + "People\r\n\r\n" : "";
            // Clearing the messages and requerying let each run see only its own reports, its new
            // row being checked as the last one.
            m_messages.Clear();
            fdb.Recordset()->Requery();
            const formdb::ImportResult result = formdb::ImportRecordsText(
                *fdb.Database(), header + "RecordNumber" + d + "1\r\n" + c.lines + "\r\n", "in.txt", rules);
            EXPECT_EQ(result.added, 1);
            EXPECT_EQ(TextIn(Rows().back(), c.column), job ? c.job : c.dialog);
            const bool reported = job ? c.jobReports : c.dialogReports;
            // A reported date is also counted as refused, so the count and the message list must
            // agree.
            EXPECT_EQ(result.refused, reported ? 1 : 0);
            std::vector<std::string> messages;
            if (reported)
                messages.push_back("Invalid Date entered from file:\nin.txt\nfield: Born!");
            EXPECT_EQ(m_messages.Texts(), messages);
        }
    }
}

// What the export writes with any delimiter the job reads back exactly, names
// and values holding commas, tabs and blanks included.
TEST_F(ExportImport, TheUnattendedJobReadsBackEveryExport)
{
    // Column names holding a comma and a tab make the job's cut points matter for keys as well as
    // values.
    Text("Last,First", FF_TEXT, 20);
    Text("Tab\tName", FF_TEXT, 20);
    Open();
    Store(5, {{"Name", std::string("Smith, John")},
              {"Last,First", std::string("he said \"hi\", ok")},
              {"Tab\tName", std::string("comma,semi;tab\tx and blank")},
              {"Age", LONG{42}},
              {"Amount", 12.5},
              {"Born", COleDateTime::FromParts(1950, 7, 4, 13, 45, 30)},
              {"Seen", COleDateTime::FromParts(1899, 12, 30, 8, 30, 0)},
              {"Colour", std::string("Red;Blue")}});
    const auto original = Rows().front();

    for (const char d : {',', '\t', ' '}) {
        SCOPED_TRACE("delimiter " + std::to_string(int(d)));
        const std::string file = Export({5}, {}, d);
        fdb.Recordset()->Requery();
        const formdb::ImportResult result =
            formdb::ImportRecordsText(*fdb.Database(), file, "in.txt", formdb::ImportRules::UnattendedJob);
        EXPECT_EQ(result.added, 1);
        EXPECT_EQ(result.refused, 0);
        const auto copy = Rows().back();
        // Every column but RecordNumber, which the import assigns anew, must read back as stored.
        for (const auto& [column, value] : original) {
            if (column != "RecordNumber") {
                EXPECT_EQ(TextIn(copy, column), TextIn(original, column)) << column;
            }
        }
    }
}

// A value that only starts with a quote is the text as written: it takes
// neither the lines after it nor the records after them.
TEST_F(ExportImport, AValueStartingWithAQuoteTakesNoLinesWithIt)
{
    // Phone gives record 2's stray closing quote a column to land in.
    Text("Phone", FF_TEXT, 12);
    Open();
    const std::string file = "DatabaseName,People\r\n\r\nRecordNumber,1\r\nName,\"To be or not\r\nAge,30\r\n\r\n"
                             "RecordNumber,2\r\nName,Bob\r\nAge,40\r\nPhone,6 ft 2\"\r\n\r\n"
                             "RecordNumber,3\r\nName,Carol\r\n\r\n";
    for (const formdb::ImportRules rules : {formdb::ImportRules::Dialog, formdb::ImportRules::UnattendedJob}) {
        SCOPED_TRACE(rules == formdb::ImportRules::Dialog ? "dialog" : "job");
        const std::size_t before = Rows().size();
        fdb.Recordset()->Requery();
        EXPECT_EQ(formdb::ImportRecordsText(*fdb.Database(), file, "in.txt", rules).added, 3);
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), before + 3);
        // Name, Age and Phone of the three copies: record 1's opening quote and record 2's closing
        // quote stay in their texts, and unset columns stay null.
        const char* expected[3][3] = {
            {"\"To be or not", "30", "<null>"}, {"Bob", "40", "6 ft 2\""}, {"Carol", "<null>", "<null>"}};
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(TextIn(rows[before + k], "Name"), expected[k][0]) << k;
            EXPECT_EQ(TextIn(rows[before + k], "Age"), expected[k][1]) << k;
            EXPECT_EQ(TextIn(rows[before + k], "Phone"), expected[k][2]) << k;
        }
    }
}

TEST(ImportValues, DatesAndNumbersAsTheExportWritesAndUsersType)
{
    // These free functions run outside the fixture, so the locale is set here too.
    std::setlocale(LC_TIME, "C");
    const struct {
        const char* text;
        const char* stored; // "" when refused
    } dates[] = {
        {"07/04/1950", "1950-07-04 00:00:00"},     {"07/04/1950 13:45:30", "1950-07-04 13:45:30"},
        {"1950-07-04 1:05 PM", "1950-07-04 13:05:00"}, {"08:30:00", "1899-12-30 08:30:00"},
        {"  7/4/50  ", "1950-07-04 00:00:00"},     {"13/13/2000", ""},
        {"07/04/1950 25:00", ""},                  {"noon", ""},
        {"July 4 1950 08:30:00", "1950-07-04 08:30:00"}, {"4 July 1950x", ""},
    };
    // Surrounding blanks and two-digit years are accepted, as "  7/4/50  " shows, and a time alone
    // lands on 1899-12-30; a month or hour out of range, a word like noon, or text after the date
    // is refused.
    for (const auto& c : dates) {
        const auto date = formdb::ParseDateTimeValue(c.text);
        EXPECT_EQ(date ? db::DateToStoredText(*date) : std::string(), c.stored) << c.text;
    }
    EXPECT_EQ(formdb::LeadingInteger(" +12abc"), 12);
    EXPECT_EQ(formdb::LeadingInteger("-7"), -7);
    // LeadingInteger clamps an overflow to the largest int while LeadingWholeNumber refuses it;
    // the smallest int is written -2147483647 - 1 because 2147483648 alone does not fit an int.
    EXPECT_EQ(formdb::LeadingInteger("99999999999"), 2147483647);
    EXPECT_EQ(formdb::LeadingWholeNumber("99999999999"), std::nullopt);
    EXPECT_EQ(formdb::LeadingWholeNumber(" -2147483648 "), -2147483647 - 1);
    EXPECT_EQ(formdb::LeadingInteger("x1"), 0);
    // Seventeen significant digits give exactly the double of 0.1 + 0.2; overflow, infinity and
    // NaN are refused, while text without digits reads as 0.
    EXPECT_EQ(formdb::LeadingDouble("0.30000000000000004"), 0.1 + 0.2);
    EXPECT_EQ(formdb::LeadingDouble("1e400"), std::nullopt);
    EXPECT_EQ(formdb::LeadingDouble("-inf"), std::nullopt);
    EXPECT_EQ(formdb::LeadingDouble("nan"), std::nullopt);
    EXPECT_EQ(formdb::LeadingDouble("x1"), 0.0);
    EXPECT_EQ(formdb::LeadingDouble("1e-400"), 0.0);
    // Beyond even a long double: too close to zero is zero of its sign.
    EXPECT_EQ(formdb::LeadingDouble("1e-5000"), 0.0);
    const std::optional<double> negative = formdb::LeadingDouble("-1e-5000");
    ASSERT_EQ(negative, 0.0);
    EXPECT_TRUE(std::signbit(*negative));
    // The exponent is judged with the digits counted in: 0.000123e-4990 is about 1.23e-4994, still
    // zero, and 123456e4990 is about 1.23e4995, still refused.
    EXPECT_EQ(formdb::LeadingDouble("0.000123e-4990"), 0.0);
    EXPECT_EQ(formdb::LeadingDouble("1e5000"), std::nullopt);
    EXPECT_EQ(formdb::LeadingDouble("-1e5000"), std::nullopt);
    EXPECT_EQ(formdb::LeadingDouble("123456e4990"), std::nullopt);
}

} // namespace
