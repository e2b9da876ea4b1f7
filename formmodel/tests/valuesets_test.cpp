// Named value sets of a form: save, load, delete and the expected answers.
#include <gtest/gtest.h>

#include "platform/dc/recorddc.h"
#include "platform/services/messagebox.h"
#include "scripteditor.h"
#include "testsupport/itemhost.h"

namespace {

using Strings = std::vector<std::string>;

// Each test gets fresh copies of these items: a number text box and a US date text box, a check
// box with the labels Yes and No, a static text and a registration mark. Pointers to them are kept
// so the tests can set and read values directly.
class ValueSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        TextBoxAttributes count;
        count.m_fieldName = "Count";
        count.m_fieldFormat = FF_NUMBER;
        count.m_x = count.m_y = 1.0;
        number = doc.AddTextBox(count, 1);

        TextBoxAttributes born;
        born.m_fieldName = "Born";
        born.m_fieldFormat = FF_DATE_US;
        born.m_x = 1.0;
        born.m_y = 2.0;
        date = doc.AddTextBox(born, 1);

        CheckBoxAttributes answer;
        answer.m_fieldName = "Answer";
        answer.m_labels = "Yes;No";
        answer.m_x = 1.0;
        answer.m_y = 3.0;
        check = doc.AddCheckBox(answer, 1);

        note = doc.AddText({.name = "Note", .text = "hello", .x = 1.0, .y = 4.0});
        mark = doc.AddRegMark({.name = "TopLeft1", .x = 0.5, .y = 0.5});
    }

    // Sets the current value of every item under test in one call. The note takes the same text as
    // the number box, so a check on either one shows which set was loaded last. The date box's
    // text is always "date".
    void Fill(LONG n, const char* text, const COleDateTime& when, const Strings& labels)
    {
        number->m_longValue = n;
        number->m_textValue = text;
        date->m_dateValue = when;
        date->m_textValue = "date";
        check->m_selectedValues = labels;
        note->m_text = text;
    }

    ProfileSandbox profile;
    MessageRecorder messages;
    TestDoc doc;
    CTextBox* number = nullptr;
    CTextBox* date = nullptr;
    CCheckBox* check = nullptr;
    CText* note = nullptr;
    CRegMark* mark = nullptr;
};

} // namespace

// Saving under a name that already exists replaces that set's entry in each item instead of adding
// another one. Blanking the values before the load shows that 8, "eight", the 2020 date and "No"
// come from the second save.
TEST_F(ValueSetTest, SavingTwiceKeepsOneNameAndOneEntryWithTheLastValues)
{
    const auto first = COleDateTime::FromParts(2001, 2, 3);
    const auto second = COleDateTime::FromParts(2020, 12, 31);
    Fill(7, "seven", first, {"Yes"});
    doc.SaveValueSet("A");
    Fill(8, "eight", second, {"No"});
    doc.SaveValueSet("A");
    EXPECT_EQ(doc.m_valueSetNames, Strings{"A"});
    ASSERT_EQ(number->m_valueSets.size(), 1u);
    ASSERT_EQ(check->m_valueSets.size(), 1u);
    ASSERT_EQ(note->m_valueSets.size(), 1u);

    Fill(0, "", COleDateTime{}, {});
    doc.LoadValueSet("A");
    EXPECT_EQ(number->m_longValue, 8);
    EXPECT_EQ(number->m_textValue, "eight");
    EXPECT_EQ(date->m_dateValue, second);
    EXPECT_EQ(check->m_selectedValues, Strings{"No"});
    EXPECT_EQ(note->m_text, "eight");
}

// Loading a name that was never saved changes only the check box: its selection is emptied. The
// number box and the note keep the values Fill gave them.
TEST_F(ValueSetTest, UnknownSetEmptiesOnlyTheCheckBoxes)
{
    Fill(5, "five", COleDateTime::FromParts(2010, 5, 5), {"Yes"});
    doc.LoadValueSet("nobody knows");
    EXPECT_TRUE(check->m_selectedValues.empty());
    EXPECT_EQ(number->m_longValue, 5);
    EXPECT_EQ(note->m_text, "five");
}

// Deleting removes the name from the document and its entry from each item, so only B is left. The
// current values stay as they are. A second delete of the same name records exactly one message,
// which quotes that name.
TEST_F(ValueSetTest, DeleteKeepsCurrentValuesAndComplainsTheSecondTime)
{
    Fill(3, "three", COleDateTime::FromParts(2011, 1, 1), {"Yes"});
    doc.SaveValueSet("A");
    doc.SaveValueSet("B");
    doc.DeleteValueSet("A");
    EXPECT_EQ(doc.m_valueSetNames, Strings{"B"});
    EXPECT_EQ(number->m_valueSets.size(), 1u);
    EXPECT_EQ(number->m_valueSets[0]->m_setName, "B");
    EXPECT_EQ(check->m_selectedValues, Strings{"Yes"});
    EXPECT_TRUE(messages.Texts().empty());
    doc.DeleteValueSet("A");
    EXPECT_EQ(messages.Texts(), Strings{"Unable to find value set named \"A\"!"});
}

// LoadExpectedValues fills the expected fields instead of the current ones. It is called twice to
// show that a repeat gives {"Yes", "No"} again, not a doubled list. The selected labels and
// m_longValue keep the values from the second Fill.
TEST_F(ValueSetTest, ExpectedValuesLeaveTheCurrentOnesAlone)
{
    Fill(9, "nine", COleDateTime::FromParts(1999, 9, 9), {"Yes", "No"});
    doc.SaveValueSet("<Expected Values>");
    Fill(1, "one", COleDateTime::FromParts(2000, 1, 1), {"No"});
    doc.LoadExpectedValues("<Expected Values>");
    doc.LoadExpectedValues("<Expected Values>");
    EXPECT_EQ(check->m_expectedValues, (Strings{"Yes", "No"}));
    EXPECT_EQ(check->m_selectedValues, Strings{"No"});
    EXPECT_EQ(number->m_expectedLong, 9);
    EXPECT_EQ(number->m_expectedText, "nine");
    EXPECT_EQ(date->m_expectedDate, COleDateTime::FromParts(1999, 9, 9));
    EXPECT_EQ(number->m_longValue, 1);
}

// Items with m_editable FALSE are skipped when a set is saved. The note was editable for A but not
// for B, so it holds only A. Loading A leaves the check box labels alone, unlike loading an
// unknown name.
TEST_F(ValueSetTest, ItemsThatAreNotEditableNeverTakePart)
{
    EXPECT_FALSE(mark->m_editable); // registration marks are never editable
    check->m_editable = FALSE;
    doc.SaveValueSet("A");
    EXPECT_TRUE(check->m_valueSets.empty());
    note->m_editable = FALSE;
    doc.SaveValueSet("B");
    ASSERT_EQ(note->m_valueSets.size(), 1u);
    EXPECT_EQ(note->m_valueSets[0]->m_setName, "A");
    check->m_selectedValues = {"Yes"};
    doc.LoadValueSet("A"); // a box left out of the sets keeps its labels
    EXPECT_EQ(check->m_selectedValues, Strings{"Yes"});
}

// Draw with a recording DC recomputes m_rect from the current text. The two lines loaded from B
// must give an outline that is both wider and taller than the one for "hi".
TEST_F(ValueSetTest, LoadingALongerTextGrowsTheStaticTextsOutline)
{
    CRecordingDC dc;
    note->m_text = "hi";
    doc.SaveValueSet("A");
    note->m_text = "a much longer line of text than before\r\nand a second line";
    doc.SaveValueSet("B");
    doc.LoadValueSet("A");
    note->Draw(&dc);
    const RECT small = note->m_rect;
    doc.LoadValueSet("B");
    note->Draw(&dc);
    EXPECT_GT(note->m_rect.right - note->m_rect.left, small.right - small.left);
    EXPECT_GT(note->m_rect.bottom - note->m_rect.top, small.bottom - small.top);
}
