/*
 * These tests check how form items move to and from a record row. LoadRecordIntoItems formats each
 * stored value into its item according to the item's field type. WriteItemToRecord sets the
 * columns each item class owns. A column the table lacks cancels the new row and shows a message.
 * The text getters render item values in compact, display and confidence forms.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "database/tests/formfixture.h"
#include "testsupport/sampleitems.h"

namespace {

class RecordValues : public FormDbTest {
protected:
    // Pins LC_TIME to the C locale so the date and time texts compared below do not depend on the
    // machine's settings.
    RecordValues() { std::setlocale(LC_TIME, "C"); }
};

TEST_F(RecordValues, RowsReadBackInEachFieldTypesFormat)
{
    // Each case gives the column and item name, its field type, its box count, the stored value
    // and the text expected after reading.
    struct Case {
        const char* field;
        int type, boxes;
        db::Value stored;
        const char* text;
    };
    const Case cases[] = {
        {"Number", FF_NUMBER, 4, LONG{42}, "42"},
        {"Empty", FF_NUMBER, 4, std::monostate{}, ""},
        {"Pi4", FF_FLOAT, 4, 3.25, "3.25"},
        {"Pi6", FF_FLOAT, 6, 3.14159, "3.14159"}, // "%6.6g" cut to 6 would show 3.1415
        {"Two", FF_FLOAT, 2, 3.0, "3"},
        {"Dollars", FF_DOLLARS_US, 4, 13.0, "13"},
        {"DollarsPart", FF_DOLLARS_US, 4, 12.6, "12.6"}, // never rounded away from what is stored
        {"Cents", FF_DOLLARS_CENTS_US, 4, 12.6, "12.60"},
        {"CentsMore", FF_DOLLARS_CENTS_EURO, 4, 12.345, "12.345"},
        {"Tenths", FF_FLOAT_1, 4, 7.0, "7.0"},
        {"Born", FF_DATE_US, 6, COleDateTime::FromParts(1950, 7, 4), "07/04/1950"},
        {"Seen", FF_TIME, 6, COleDateTime::FromParts(1899, 12, 30, 13, 45, 30), "13:45:30"},
        {"Zip", FF_ZIP_US, 5, std::string("01234"), "01234"},
        {"Note", FF_TEXT, 5, std::monostate{}, ""},
    };
    // Every item starts as "old", so an expected "" shows that a null column cleared the item
    // rather than leaving its text.
    for (const Case& c : cases)
        Text(c.field, c.type, c.boxes)->m_textValue = "old";
    Open();
    std::map<std::string, db::Value> values;
    for (const Case& c : cases)
        values[c.field] = c.stored;
    // All cases go into a single row, record 5.
    Store(5, values);
    fdb.Recordset()->MoveFirst();
    // Loading the only row fills every item and also sets doc.m_recordNumber from the row.
    ASSERT_TRUE(fdb.LoadRecordIntoItems());
    EXPECT_EQ(doc.m_recordNumber, 5);
    for (const Case& c : cases)
        EXPECT_EQ(dynamic_cast<CTextBox*>(doc.FindItem(c.field))->m_textValue, c.text) << c.field;
    // Besides the text, the numeric members are filled: 42 as a long, and 12.6 as a double that is
    // not rounded.
    EXPECT_EQ(dynamic_cast<CTextBox*>(doc.FindItem("Number"))->m_longValue, 42);
    EXPECT_EQ(dynamic_cast<CTextBox*>(doc.FindItem("DollarsPart"))->m_numberValue, 12.6);
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(RecordValues, EveryItemClassWritesAndReadsItsColumns)
{
    CCheckBox* colour = Check("Colour", "Red;Green;Blue", true);
    CTextBox* age = Text("Age", FF_NUMBER, 3);
    auto* photo = Add(std::make_unique<CImageBox>(CaptureAttributes{.name = "Photo", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .penStyle = 0, .titlePointSize = 10, .titleFont = LOGFONT{}}));
    auto* code = Add(std::make_unique<CBarCodeBox>(CaptureAttributes{.name = "BC1", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .penStyle = 0, .titlePointSize = 10, .titleFont = LOGFONT{}}));
    Open();
    db::Recordset& rs = *fdb.Recordset();

    // Two of the three choices are selected; they are written as one ';'-joined text, "Red;Blue".
    colour->m_selectedValues = {"Red", "Blue"};
    age->m_textValue = "";
    photo->m_image.reset(SampleDib(8, 4, 8));
    code->m_decodedText = "12345";
    code->m_symbology = "Code 39";
    rs.AddNew();
    // The test sets RecordNumber itself, because each WriteItemToRecord fills only its item's own
    // columns.
    rs.SetFieldValue("RecordNumber", LONG{1});
    for (CFormItem* item : {static_cast<CFormItem*>(colour), static_cast<CFormItem*>(age),
                            static_cast<CFormItem*>(photo), static_cast<CFormItem*>(code)})
        ASSERT_TRUE(fdb.WriteItemToRecord(*item));
    rs.Update();

    auto row = Rows()[0];
    EXPECT_EQ(TextIn(row, "Colour"), "Red;Blue");
    EXPECT_EQ(TextIn(row, "Age"), "<null>"); // an empty number is not written
    EXPECT_EQ(TextIn(row, "BC1"), "<null>");  // a barcode box without a picture leaves its column
    EXPECT_EQ(TextIn(row, "BC1_Code"), "12345");
    // The Photo blob holds the whole picture, 40 + 1024 + 32 bytes, the same size GlobalSize
    // reports for the image read back below.
    EXPECT_EQ(std::get<db::Blob>(row["Photo"]).size(), 40u + 1024u + 8u * 4u);

    // Another row, whose barcode has no text: reading it clears the old texts.
    Store(2, {{"BC1_Code", std::string()}, {"BC1_Type", std::string()}});
    // The list is cleared so that reading the first row must restore Red and Blue from the Colour
    // column.
    colour->m_selectedValues.clear();
    rs.MoveFirst();
    ASSERT_TRUE(fdb.LoadRecordIntoItems());
    EXPECT_EQ(colour->m_selectedValues, (std::vector<std::string>{"Red", "Blue"}));
    ASSERT_TRUE(photo->m_image);
    EXPECT_EQ(GlobalSize(photo->m_image.get()), 40u + 1024u + 32u);
    rs.MoveNext();
    // Record 2 has null Photo and Colour and empty barcode texts, so each item is emptied rather
    // than keeping record 1's values.
    ASSERT_TRUE(fdb.LoadRecordIntoItems());
    EXPECT_FALSE(photo->m_image);
    EXPECT_EQ(code->m_decodedText, "");
    EXPECT_EQ(code->m_symbology, "");
    EXPECT_TRUE(colour->m_selectedValues.empty());
}

TEST_F(RecordValues, AColumnTheTableLacksIsReportedAndTheRowCancelled)
{
    Text("Name", FF_TEXT);
    Open();
    CTextBox* stray = Text("Nickname", FF_TEXT);
    fdb.Recordset()->AddNew();
    // The item was added after Open, so the table has no Nickname column; the write returns false
    // and cancels the AddNew.
    EXPECT_FALSE(fdb.WriteItemToRecord(*stray));
    EXPECT_EQ(fdb.Recordset()->GetEditMode(), db::dbEditNone);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0].rfind("Problem setting field value for field: Nickname, is database out of "
                                          "date?\n\nDatabase Message: ",
                                          0),
              0u);
}

TEST_F(RecordValues, ReportAndFileNameTexts)
{
    CTextBox* us = Text("Us", FF_DATE_US);
    CTextBox* euro = Text("Euro", FF_DATE_EURO_LONG);
    CTextBox* amount = Text("Amount", FF_FLOAT_2);
    CTextBox* empty = Text("Empty", FF_NUMBER);
    CCheckBox* colour = Check("Colour", "Red;Blue", true);
    for (CTextBox* t : {us, euro}) {
        t->m_dateValue = COleDateTime::FromParts(2005, 7, 4);
        t->m_textValue = "x";
    }
    amount->m_numberValue = 3.14159;
    amount->m_textValue = "3.14159";
    empty->m_textValue.clear();
    colour->m_selectedValues = {"Red", "Blue"};
    colour->m_confidence = 2;
    us->m_confidence2 = 1;

    std::string text;
    // GetFieldValueText gives compact texts without separators: the US date reads 070405 and the
    // Euro long date 04072005.
    EXPECT_TRUE(fdb.GetFieldValueText("Us", text));
    EXPECT_EQ(text, "070405");
    EXPECT_TRUE(fdb.GetFieldValueText("Euro", text));
    EXPECT_EQ(text, "04072005");
    EXPECT_TRUE(fdb.GetFieldValueText("Amount", text));
    EXPECT_EQ(text, "3.14159");
    // The text is cleared first so the Colour result is compared on its own.
    text.clear();
    EXPECT_TRUE(fdb.GetFieldValueText("Colour", text));
    EXPECT_EQ(text, "RedBlue");
    // It returns false for a name that no item has.
    EXPECT_FALSE(fdb.GetFieldValueText("Nobody", text));

    EXPECT_EQ(fdb.GetItemValueText(*us), "07/04/2005");
    EXPECT_EQ(fdb.GetItemValueText(*euro), "04/07/2005");
    // The display form of Amount has six decimals, 3.141590, where the field text above kept
    // 3.14159.
    EXPECT_EQ(fdb.GetItemValueText(*amount), "3.141590");
    // An empty number displays as an empty text.
    EXPECT_EQ(fdb.GetItemValueText(*empty), "");
    EXPECT_EQ(fdb.GetItemValueText(*colour), "Red;Blue");
    // With these settings the confidences read Low for Us (m_confidence2 1), High for Euro
    // (nothing set) and Medium for Colour (m_confidence 2).
    EXPECT_EQ(fdb.GetConfidenceText(*us), "Low");
    EXPECT_EQ(fdb.GetConfidenceText(*euro), "High");
    EXPECT_EQ(fdb.GetConfidenceText(*colour), "Medium");
}

} // namespace
