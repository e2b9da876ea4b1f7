/*
 * Checks formdb::CommitTextBoxValue and formdb::CommitCheckBoxValue against boxes built in memory.
 * Each case commits a typed entry, then compares two things: the returned message, which is empty
 * on success, and the text, number or date the box then holds. Box gives every text box the same
 * defaults apart from the field format, so a case varies only the type, the character mask and the
 * box count.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "database/fieldentry.h"
#include "formmodel/checkbox.h"
#include "formmodel/textbox.h"

namespace {

// Builds a text box from attributes alone. Verification is on unless the caller passes FALSE, so
// by default every commit runs the format's own checks.
CTextBox Box(int type, int mask = CM_DIGITS_BOXED, int boxes = 4, BOOL verify = TRUE)
{
    TextBoxAttributes a;
    a.m_fieldFormat = type;
    a.m_charMask = mask;
    a.m_boxCount = boxes;
    a.m_verify = verify;
    return CTextBox(a, 0);
}

TEST(FieldEntry, EachFieldTypeStoresWhatItShows)
{
    // Sets time handling to the C locale, so the date and time cases below read their entries the
    // same way whatever the machine's locale is.
    std::setlocale(LC_TIME, "C");
    struct Case {
        int type, mask, boxes;
        const char* entry;
        const char* message; // "" stored
        const char* text;
        double number;
    };
    // An empty message means the entry was stored; each refused case expects the text to stay
    // empty and the number to read 0. With 4 boxes, "-123" passes but "-1234" fails, so the sign
    // counts as one of the characters. Dollar fields round to whole units with halves away from
    // zero: 12.5 gives 13, -2.5 gives -3 and -0.4 gives 0.
    const Case cases[] = {
        {FF_NUMBER, CM_DIGITS_BOXED, 4, "-123", "", "-123", -123},
        {FF_NUMBER, CM_DIGITS_BOXED, 4, "-1234", "Decimal number contains more then 4 characters!", "", 0},
        {FF_NUMBER, CM_DIGITS_BOXED, 4, "None", "", "None", 0},
        {FF_NUMBER, CM_DIGITS_FREE, 4, "99999999999", "Please enter a number between -2147483648 and 2147483647", "",
         0},
        {FF_NUMBER, CM_DIGITS_FREE, 4, "99999999999999999999",
         "Please enter a number between -2147483648 and 2147483647", "", 0},
        {FF_NUMBER, CM_DIGITS_BOXED, 4, "-", "", "-", 0}, // a lone sign passes the digits' check
        // A field of another character type has no check of its own, but
        // its text must still be the number stored.
        {FF_NUMBER, CM_ALNUM_FREE, 4, "12abc", "Please enter a valid integer!", "", 0},
        {FF_NUMBER, CM_UPPER_BOXED, 4, "abc", "Please enter a valid integer!", "", 0},
        {FF_NUMBER, CM_ALNUM_FREE, 4, " 42 ", "", " 42 ", 42},
        {FF_NUMBER, CM_ALNUM_FREE, 4, "NONE", "", "NONE", 0},
        {FF_NUMBER, CM_ALNUM_FREE, 4, "", "", "", 0},
        {FF_FLOAT_2, CM_DIGITS_BOXED, 3, "12.5", "", "12.5", 12.5},
        {FF_FLOAT, CM_DIGITS_BOXED, 9, "12abc", "Double number contains one or more invalid characters!", "", 0},
        // Beyond what a number holds, either way.
        {FF_FLOAT, CM_DIGITS_BOXED, 9, "1e400", "Please enter a valid floating point number!", "", 0},
        {FF_FLOAT, CM_DIGITS_BOXED, 9, "-1e400", "Please enter a valid floating point number!", "", 0},
        {FF_FLOAT, CM_DIGITS_BOXED, 9, "1e-400", "Please enter a valid floating point number!", "", 0},
        {FF_DOLLARS_US, CM_DIGITS_BOXED, 4, "12.5", "", "13", 13},
        {FF_DOLLARS_EURO, CM_DIGITS_BOXED, 4, "-2.5", "", "-3", -3},
        {FF_DOLLARS_US, CM_DIGITS_BOXED, 4, "-0.4", "", "0", 0},
        {FF_PHONE_US, CM_DIGITS_BOXED, 10, "123.456.7890", "", "123-456-7890", 0},
        {FF_ZIP4_US, CM_DIGITS_BOXED, 9, "12345.67890",
         "ZipCode suffix is not a valid integer\nor is longer then 4 characters.", "", 0},
        {FF_FRACTION_1, CM_DIGITS_BOXED, 2, "1a/3", "Numerator is not a valid integer\nor is longer than 2 characters!",
         "", 0},
        {FF_TEXT, CM_UPPER_BOXED, 5, "abc", "", "ABC", 0},
        {FF_TEXT, CM_UPPER_BOXED, 2, "abc", "String contains more then 2 characters!", "", 0},
        {FF_EMAIL, CM_MIXED_BOXED, 10, "a+b@c.com",
         "String contains invalid characters, must be alphanumeric except for \".-_@\"!", "", 0},
        {FF_EMAIL, CM_LOWER_FREE, 3, "A@B.COM", "", "a@b.com", 0},
        {FF_DATE_EURO, CM_DIGITS_BOXED, 6, "31/31/2005", "Invalid US Date entered!", "", 0},
        {FF_DATE_US, CM_DIGITS_BOXED, 6, "7/4/05", "", "7/4/05", 0},
        {FF_DATE_US, CM_DIGITS_BOXED, 6, "7/4/2005 lunchtime", "Invalid US Date entered!", "", 0},
        {FF_TIME, CM_DIGITS_BOXED, 6, "25:00", "Invalid US Date entered!", "", 0},
    };
    for (const Case& c : cases) {
        CTextBox box = Box(c.type, c.mask, c.boxes);
        // Clearing the text first makes a refused entry show as an empty text rather than as
        // whatever the box held before.
        box.m_textValue = "";
        EXPECT_EQ(formdb::CommitTextBoxValue(box, c.entry), c.message) << c.entry;
        EXPECT_EQ(box.m_textValue, c.text) << c.entry;
        // Number fields are compared through the integer value and every other type through the
        // double value. US dates are skipped here and checked once below against a COleDateTime.
        if (c.type == FF_NUMBER) {
            EXPECT_EQ(box.m_longValue, static_cast<LONG>(c.number)) << c.entry;
        } else if (c.type != FF_DATE_US) {
            EXPECT_EQ(box.m_numberValue, c.number) << c.entry;
        }
    }
    // The US entry "7/4/05" must read as month 7, day 4, with the two-digit year taken as 2005.
    CTextBox date = Box(FF_DATE_US);
    EXPECT_EQ(formdb::CommitTextBoxValue(date, "7/4/05"), "");
    EXPECT_EQ(date.m_dateValue, COleDateTime::FromParts(2005, 7, 4));
}

// With verification on, "ab123" is refused and "AB123" is accepted, so lowercase letters fail at
// the U places of the pattern. With m_verify off, the pattern is not checked at all, and an entry
// longer than the five boxes is stored as typed.
TEST(FieldEntry, FormattedFieldsFollowTheirPattern)
{
    CTextBox box = Box(FF_SPECIFIED, CM_FORMATTED_BOXED, 5);
    box.m_customFormat = "UUNNN";
    EXPECT_EQ(formdb::CommitTextBoxValue(box, "ab123"), "String does not match specified format: UUNNN");
    EXPECT_EQ(formdb::CommitTextBoxValue(box, "AB123"), "");
    box.m_verify = FALSE;
    EXPECT_EQ(formdb::CommitTextBoxValue(box, "anything"), "");
    EXPECT_EQ(box.m_textValue, "anything");
}

// A single-selection box refuses an empty selection with a message. A multiple-selection box
// accepts one and clears m_selectedValues, so an earlier choice does not outlive an empty commit.
TEST(FieldEntry, ASingleSelectionCheckBoxNeedsAChoice)
{
    CheckBoxAttributes a;
    a.m_labels = "Yes;No";
    CCheckBox single(a, 0);
    EXPECT_EQ(formdb::CommitCheckBoxValue(single, {}), "Please select a checkbox value!");
    a.m_multipleSelection = TRUE;
    CCheckBox multiple(a, 0);
    multiple.m_selectedValues = {"Yes"};
    EXPECT_EQ(formdb::CommitCheckBoxValue(multiple, {}), "");
    EXPECT_TRUE(multiple.m_selectedValues.empty());
}

} // namespace
