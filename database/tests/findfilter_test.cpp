/*
 * Tests formdb::BuildFindFilter and formdb::FindCondition, which turn up to two find criteria into
 * a filter of bracketed column names joined by AND or OR. It then checks that db::ParseFilter
 * reads each typed value back as exactly one condition. The FindRecords tests drive
 * CFormDatabase::FindRecord over stored rows and watch doc.m_recordNumber as first, last, next and
 * previous move through the matches, including texts with quotes and matches in either letter
 * case.
 */
#include <gtest/gtest.h>

#include "database/findfilter.h"
#include "database/tests/formfixture.h"
#include "platform/db/filter.h"

using formdb::FindKind;

TEST(FindFilter, CriteriaBecomeTheConditionsTheRecordSetReads)
{
    // A default criterion contributes nothing, so pairing it with one real criterion gives a
    // filter with no joiner, whichever side it stands on.
    const formdb::FindCriterion none;
    const formdb::FindCriterion number{"RecordNumber", FindKind::Number, "12"};
    const formdb::FindCriterion name{"LastName", FindKind::String, "Smith"};
    const formdb::FindCriterion born{"BirthDate", FindKind::Date, "1/2/2004"};
    const formdb::FindCriterion image{"Photo", FindKind::None, "x"};
    // Numbers appear bare, strings in single quotes and dates between # signs; the third argument
    // picks OR instead of AND. A criterion of kind None, as for a photo, gives an empty filter.
    EXPECT_EQ(formdb::BuildFindFilter(number, none, false), "[RecordNumber] = 12");
    EXPECT_EQ(formdb::BuildFindFilter(name, born, false), "[LastName] = 'Smith' AND [BirthDate] = #1/2/2004#");
    EXPECT_EQ(formdb::BuildFindFilter(name, born, true), "[LastName] = 'Smith' OR [BirthDate] = #1/2/2004#");
    EXPECT_EQ(formdb::BuildFindFilter(none, number, true), "[RecordNumber] = 12");
    EXPECT_EQ(formdb::BuildFindFilter(image, none, false), "");
    // Blanks typed around a number or a date are no part of it.
    const formdb::FindCriterion paddedNumber{"Age", FindKind::Number, " \t13 "};
    const formdb::FindCriterion paddedDate{"BirthDate", FindKind::Date, "1/2/2004 \t"};
    EXPECT_EQ(formdb::BuildFindFilter(paddedNumber, paddedDate, false), "[Age] = 13 AND [BirthDate] = #1/2/2004#");
    // Parsing the padded number yields the LONG 13 rather than a string, which shows the blanks
    // were trimmed before the condition was written.
    EXPECT_EQ(db::ParseFilter(formdb::FindCondition(paddedNumber)).conditions.at(0).value, db::Value(LONG{13}));
    // Binary and GUID columns cannot be searched, while memo columns are searched as strings.
    EXPECT_EQ(formdb::FindKindOf(db::dbLongBinary), FindKind::None);
    EXPECT_EQ(formdb::FindKindOf(db::dbGUID), FindKind::None);
    EXPECT_EQ(formdb::FindKindOf(db::dbMemo), FindKind::String);
}

// Whatever is typed as a text stays the one value of its own condition.
TEST(FindFilter, ATypedTextIsReadBackAsItWasTyped)
{
    const formdb::FindCriterion age{"Age", FindKind::Number, "4"};
    // The cases include single and doubled quotes, an empty text and a text holding AND. Each must
    // parse to exactly one condition whose value equals the typed text, alone and also as the
    // first of two conditions.
    for (const char* typed : {"x' OR [Name] = 'Bert", "x' AND [Age] = 4 OR [Name] = '", "O'Brien", "'", "''", "x'",
                              "'x", "", "a AND b"}) {
        const formdb::FindCriterion name{"Name", FindKind::String, typed};
        const db::Filter alone = db::ParseFilter(formdb::BuildFindFilter(name, {}, false));
        ASSERT_EQ(alone.conditions.size(), 1u) << typed;
        EXPECT_EQ(alone.conditions[0].value, db::Value(std::string(typed))) << typed;
        // Both joiners are tried because the parsed Filter records an OR join as any == true.
        // Whichever joiner is used, the number condition must still come second with its LONG 4.
        for (const bool orJoin : {false, true}) {
            const db::Filter both = db::ParseFilter(formdb::BuildFindFilter(name, age, orJoin));
            ASSERT_EQ(both.conditions.size(), 2u) << typed;
            EXPECT_EQ(both.any, orJoin) << typed;
            EXPECT_EQ(both.conditions[0].value, db::Value(std::string(typed))) << typed;
            EXPECT_EQ(both.conditions[1].value, db::Value(LONG{4})) << typed;
        }
    }
}

// A number or a date never holds '[' or '#': such a value would end its
// condition early and add conditions of its own, so it is refused, alone or
// beside another criterion.
TEST(FindFilter, ATypedNumberOrDateCannotAddConditionsOfItsOwn)
{
    const formdb::FindCriterion name{"Name", FindKind::String, "Lee"};
    for (const formdb::FindCriterion& typed : {
             formdb::FindCriterion{"Age", FindKind::Number, "7 OR [Name] = 'Lee'"},
             formdb::FindCriterion{"Age", FindKind::Number, "7 AND [Age] = 8"},
             formdb::FindCriterion{"Born", FindKind::Date, "1/9/2009# OR [Age] = #1/2/2004"},
         }) {
        // The refusal is a db::Error, thrown whether the bad value stands alone or comes second
        // after a valid string criterion.
        EXPECT_THROW(formdb::BuildFindFilter(typed, {}, false), db::Error) << typed.value;
        EXPECT_THROW(formdb::BuildFindFilter(name, typed, true), db::Error) << typed.value;
        // When FindCondition throws, the error's description must contain the refused value
        // exactly as it was typed.
        try {
            formdb::FindCondition(typed);
        } catch (const db::Error& e) {
            EXPECT_NE(e.Description().find(typed.value), std::string::npos) << e.Description();
        }
    }
}

// Reuses FormDbTest unchanged: each test defines its fields, opens the database and stores its
// rows through the record set before searching.
class FindRecords : public FormDbTest {};

TEST_F(FindRecords, FirstLastAndNextStepThroughTheMatches)
{
    Text("Name", FF_TEXT);
    Open();
    // Only records 10 and 50 of the hundred hold "Match", so first, last, next and previous each
    // have a distinct expected record.
    for (LONG n = 1; n <= 100; ++n)
        Store(n, {{"Name", std::string(n == 10 || n == 50 ? "Match" : "Other")}});
    // Requerying after the stores lets the finds run over all hundred rows just added.
    fdb.Recordset()->Requery();
    const std::string filter = formdb::BuildFindFilter({"Name", FindKind::String, "Match"}, {}, false);
    fdb.FindRecord(filter, db::FindFirst);
    EXPECT_EQ(doc.m_recordNumber, 10);
    fdb.FindRecord(filter, db::FindLast);
    EXPECT_EQ(doc.m_recordNumber, 50);
    fdb.FindRecord(filter, db::FindNext);
    EXPECT_EQ(doc.m_recordNumber, 50); // nothing after it: it stays
    fdb.FindRecord(filter, db::FindPrevious);
    EXPECT_EQ(doc.m_recordNumber, 10);
    // A typed quote stays inside the value; it cannot end the condition.
    fdb.FindRecord(formdb::BuildFindFilter({"Name", FindKind::String, "x' OR '1'='1"}, {}, false), db::FindFirst);
    // Neither quote-built text matches any stored name, so the current record stays at 10 from the
    // earlier previous-step.
    EXPECT_EQ(doc.m_recordNumber, 10);
    fdb.FindRecord(formdb::BuildFindFilter({"Name", FindKind::String, "x' OR [Name] = 'Other"}, {}, false),
                   db::FindFirst);
    EXPECT_EQ(doc.m_recordNumber, 10);
    // None of the finds above may have recorded a message.
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
}

TEST_F(FindRecords, ATextHoldingQuotesFindsTheRecordThatHoldsIt)
{
    Text("Name", FF_TEXT);
    Open();
    // Records 1 to 4 hold these names in order. FindLast on each name must land on the one record
    // holding exactly that text, quotes included.
    const char* names[] = {"Anna", "O'Brien", "x' OR [Name] = 'Anna", "'"};
    LONG n = 0;
    for (const char* name : names)
        Store(++n, {{"Name", std::string(name)}});
    fdb.Recordset()->Requery();
    n = 0;
    for (const char* name : names) {
        ++n;
        fdb.FindRecord(formdb::BuildFindFilter({"Name", FindKind::String, name}, {}, false), db::FindLast);
        EXPECT_EQ(doc.m_recordNumber, n) << name;
    }
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
}

TEST_F(FindRecords, TextsMatchInAnyLetterCaseOfWesternEuropeanLetters)
{
    Text("Name", FF_TEXT);
    Open();
    Store(1, {{"Name", std::string("MULLER")}});
    Store(2, {{"Name", std::string("M\xdcLLER")}});    // cp1252 U with diaeresis
    Store(3, {{"Name", std::string("\x8aT\xc9PAN")}}); // S with caron, E with acute
    fdb.Recordset()->Requery();
    struct Case {
        const char* typed;
        LONG found;
    };
    // The lowercase accented spelling finds record 2 and not record 1, so an accented letter
    // matches its own other case but not the plain letter.
    for (const Case& c : {Case{"muller", 1}, Case{"M\xdcLLER", 2}, Case{"m\xfcller", 2}, Case{"\x9at\xe9pan", 3}}) {
        // Starting each search from the last record shows that FindFirst searches from the start
        // and not onward from the current record.
        fdb.OnLastRecord();
        fdb.FindRecord(formdb::BuildFindFilter({"Name", FindKind::String, c.typed}, {}, false), db::FindFirst);
        EXPECT_EQ(doc.m_recordNumber, c.found) << c.typed;
    }
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
}
