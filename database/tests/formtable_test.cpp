/*
 * Checks how a form's items become the columns of FormDataTable. After CreateUserDatabase, the
 * declared column types read back from the file must match the expected list, and FormTableFields
 * must agree with the types the file reports. Names that cannot be columns must be refused before
 * any file exists. Text boxes, check boxes, image boxes and barcode boxes each give columns of
 * their own, while a form-ID box and static text give none.
 */
#include <gtest/gtest.h>

#include "database/formtable.h"
#include "database/tests/formfixture.h"

namespace {

using Columns = std::vector<std::pair<std::string, std::string>>;

class FormTable : public FormDbTest {};

TEST_F(FormTable, ColumnsFollowEveryFieldTypeAndItsSizeLimits)
{
    struct TextCase {
        const char* field;
        int type, boxes, boxes2, mask;
        BOOL asText;
        const char* declared; // nullptr: no column
        int lines = 1;
    };
    // A text box stays TEXT(255) while its stored length fits in 253 characters and becomes
    // LONGTEXT from 254: box counts of 100 and 153 make 253, while 100 and 154 make 254.
    // Fixed-address email fields switch between 248 and 249. Free-writing masks give LONGTEXT
    // whatever their box count, and a plain text box not stored as text is LONGTEXT too. Fixed
    // formats get short texts such as TEXT(12) for a US phone, and format 24 gives no column.
    const TextCase texts[] = {
        {"Text253", FF_TEXT, 100, 153, CM_MIXED_BOXED, TRUE, "TEXT(255)"},
        {"Text254", FF_TEXT, 100, 154, CM_MIXED_BOXED, TRUE, "LONGTEXT"},
        {"TextMemo", FF_TEXT, 4, 0, CM_MIXED_BOXED, FALSE, "LONGTEXT"},
        // Three lines read as one value with two blanks between them: 251 and 254.
        {"Lines251", FF_TEXT, 83, 0, CM_MIXED_BOXED, TRUE, "TEXT(255)", 3},
        {"Lines254", FF_TEXT, 84, 0, CM_MIXED_BOXED, TRUE, "LONGTEXT", 3},
        {"MailLines", FF_EMAIL, 127, 0, CM_ALNUM_BOXED, TRUE, "LONGTEXT", 2},
        {"TextFree", FF_TEXT, 4, 0, CM_MIXED_FREE, TRUE, "LONGTEXT"},
        {"Mail248", FF_EMAIL_FIXED, 100, 148, CM_ALNUM_BOXED, TRUE, "TEXT(255)"},
        {"Mail249", FF_EMAIL_FIXED, 100, 149, CM_ALNUM_BOXED, TRUE, "LONGTEXT"},
        {"MailFree", FF_EMAIL, 10, 0, CM_ALNUM_FREE, TRUE, "LONGTEXT"},
        {"Spec", FF_SPECIFIED, 10, 0, CM_FORMATTED_BOXED, TRUE, "TEXT(255)"},
        {"Number", FF_NUMBER, 6, 0, CM_DIGITS_BOXED, TRUE, "INTEGER"},
        {"DateUs", FF_DATE_US, 6, 0, CM_DIGITS_BOXED, TRUE, "DATETIME"},
        {"DateEuro", FF_DATE_EURO, 6, 0, CM_DIGITS_BOXED, TRUE, "DATETIME"},
        {"Time", FF_TIME, 6, 0, CM_DIGITS_BOXED, TRUE, "DATETIME"},
        {"DateUsLong", FF_DATE_US_LONG, 8, 0, CM_DIGITS_BOXED, TRUE, "DATETIME"},
        {"DateEuroLong", FF_DATE_EURO_LONG, 8, 0, CM_DIGITS_BOXED, TRUE, "DATETIME"},
        {"Float1", FF_FLOAT_1, 4, 0, CM_DIGITS_BOXED, TRUE, "DOUBLE"},
        {"Float2", FF_FLOAT_2, 4, 0, CM_DIGITS_BOXED, TRUE, "DOUBLE"},
        {"Dollars", FF_DOLLARS_US, 4, 0, CM_DIGITS_BOXED, TRUE, "DOUBLE"},
        {"Cents", FF_DOLLARS_CENTS_US, 4, 0, CM_DIGITS_BOXED, TRUE, "DOUBLE"},
        {"Euro", FF_DOLLARS_EURO, 4, 0, CM_DIGITS_BOXED, TRUE, "DOUBLE"},
        {"EuroCents", FF_DOLLARS_CENTS_EURO, 4, 0, CM_DIGITS_BOXED, TRUE, "DOUBLE"},
        {"Float", FF_FLOAT, 4, 0, CM_DIGITS_BOXED, TRUE, "DOUBLE"},
        {"Fraction1", FF_FRACTION_1, 3, 0, CM_DIGITS_BOXED, TRUE, "TEXT(7)"},
        {"Fraction2", FF_FRACTION_2, 3, 0, CM_DIGITS_BOXED, TRUE, "TEXT(7)"},
        {"PhoneUs", FF_PHONE_US, 10, 0, CM_DIGITS_BOXED, TRUE, "TEXT(12)"},
        {"Zip", FF_ZIP_US, 5, 0, CM_DIGITS_BOXED, TRUE, "TEXT(7)"},
        {"Zip4", FF_ZIP4_US, 9, 0, CM_DIGITS_BOXED, FALSE, "TEXT(11)"},
        {"Ssn", FF_SOCIAL_SECURITY, 9, 0, CM_DIGITS_BOXED, TRUE, "TEXT(11)"},
        {"Phone", FF_PHONE, 10, 0, CM_DIGITS_BOXED, FALSE, "TEXT(255)"},
        {"Unknown", 24, 10, 0, CM_DIGITS_BOXED, TRUE, nullptr},
    };
    // The table starts with RecordNumber, then RecordGUID because m_createGuids is set; the other
    // columns follow in the order the items were added.
    Columns expected{{"RecordNumber", "INTEGER"}, {"RecordGUID", "GUID"}};
    doc.m_createGuids = TRUE;
    for (const TextCase& c : texts) {
        // Text sets its defaults, then each case overrides the members the column depends on.
        CTextBox* t = Text(c.field, c.type, c.boxes);
        t->m_boxCount2 = c.boxes2;
        t->m_charMask = c.mask;
        t->m_storeAsText = c.asText;
        t->m_lineCount = c.lines;
        if (c.declared)
            expected.emplace_back(c.field, c.declared);
    }
    // Labels are split at ';' and the longest one decides: 253 characters fit TEXT(255), 254 do
    // not. For the multiple-selection box, the stored length counts both labels plus the
    // separator: 200 + 1 + 53 = 254.
    Check("Label253", std::string(253, 'a') + ";b");
    expected.emplace_back("Label253", "TEXT(255)");
    Check("Label254", "a;" + std::string(254, 'b'));
    expected.emplace_back("Label254", "LONGTEXT");
    Check("Many", std::string(200, 'a') + ";" + std::string(53, 'b'), true); // 254 as stored
    expected.emplace_back("Many", "LONGTEXT");
    // A check box not stored as text gets LONGTEXT, and its column name drops the blank, so "Blank
    // Name" becomes "BlankName".
    Check("Blank Name", "Yes;No")->m_storeAsText = FALSE;
    expected.emplace_back("BlankName", "LONGTEXT");
    Add(std::make_unique<CImageBox>(CaptureAttributes{.name = "Photo", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .penStyle = 0, .titlePointSize = 10, .titleFont = LOGFONT{}}));
    expected.emplace_back("Photo", "LONGBINARY BLOB");
    // A barcode box gives three columns: the image as a blob, then its _Code and _Type texts.
    Add(std::make_unique<CBarCodeBox>(CaptureAttributes{.name = "BC1", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .penStyle = 0, .titlePointSize = 10, .titleFont = LOGFONT{}}));
    expected.insert(expected.end(), {{"BC1", "LONGBINARY BLOB"}, {"BC1_Code", "TEXT(0)"}, {"BC1_Type", "TEXT(0)"}});
    // No columns: a form-ID box, static items.
    Text("FormIDNumber1", FF_NUMBER)->m_name = "FormIDNumber1";
    Add(std::make_unique<CText>(TextAttributes{.name = "Caption", .text = "x", .x = 1, .y = 1, .pointSize = 10}));

    ASSERT_TRUE(fdb.CreateUserDatabase()) << testing::PrintToString(m_messages.Texts());
    db::Database d;
    d.Open(DbFile(), "");
    EXPECT_EQ(d.DeclaredColumns("FormDataTable"), expected);
    // The types read back from the file as the form defines them.
    const auto fields = d.TableFields("FormDataTable");
    const auto made = formdb::FormTableFields(doc);
    ASSERT_EQ(fields.size(), made.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].type, made[i].type) << made[i].name;
        // Sizes are compared only for text columns; for other types the size the file reports is
        // accepted, so only the type must match.
        EXPECT_EQ(fields[i].size, made[i].type == db::dbText ? made[i].size : fields[i].size) << made[i].name;
    }
}

// The second copies of Name and Age, in group "1", add no columns. Clinic, in no group, still adds
// its column after them.
TEST_F(FormTable, OnlyTheFirstGroupGivesColumns)
{
    Text("Name", FF_TEXT, 10, "0");
    Text("Age", FF_NUMBER, 3, "0");
    Text("Name", FF_TEXT, 10, "1");
    Text("Age", FF_NUMBER, 3, "1");
    Text("Clinic", FF_TEXT);
    Columns names;
    for (const auto& f : formdb::FormTableFields(doc))
        names.emplace_back(f.name, db::DeclaredType(f.type, f.size));
    EXPECT_EQ(names, (Columns{{"RecordNumber", "INTEGER"}, {"Name", "TEXT(255)"}, {"Age", "INTEGER"},
                              {"Clinic", "TEXT(255)"}}));
}

TEST_F(FormTable, FieldsThatCannotBeColumnsAreRefusedBeforeAnyFileIsMade)
{
    Text("recordnumber", FF_TEXT);
    Text("Name", FF_TEXT);
    Text("NAME", FF_NUMBER);
    Text("databasename", FF_TEXT); // exported records begin with a "DatabaseName" line
    Add(std::make_unique<CBarCodeBox>(CaptureAttributes{.name = "Box]1", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .penStyle = 0, .titlePointSize = 10, .titleFont = LOGFONT{}}));
    // All problems are gathered into one message. It covers a name equal to RecordNumber apart
    // from case, two names differing only in case, the name databasename, and a barcode's _Code
    // column whose name holds ']'.
    EXPECT_FALSE(fdb.CreateUserDatabase());
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    const std::string message = m_messages.Texts()[0];
    for (const char* named : {"\"recordnumber\"", "\"Name\" and \"NAME\"", "\"databasename\"", "\"Box]1_Code\""})
        EXPECT_NE(message.find(named), std::string::npos) << named << "\n" << message;
    // The Databases folder may exist but must be empty: the refused create may leave no file
    // behind, and neither may the open that follows.
    EXPECT_FALSE(std::filesystem::exists(Home("Databases")) && !std::filesystem::is_empty(Home("Databases")));
    // Opening does not make one either.
    EXPECT_FALSE(fdb.OpenDatabase(FALSE));
    EXPECT_FALSE(std::filesystem::exists(DbFile()));
    EXPECT_TRUE(std::filesystem::is_empty(Home("Databases")));
}

} // namespace
