// Each class written at its current schema gives the bytes spelled out here
// from the stored field order, and reads back to the same members.
#include <gtest/gtest.h>

#include "formmodel/checkbox.h"
#include "formmodel/itemio.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"
#include "platform/dib.h"
#include "testsupport/itemhost.h"

namespace {

// Writes one object into a fresh archive. The first object of a class is preceded by the header
// seen in the line record: tag 0xFFFF, the schema as two bytes, the name length as two bytes, then
// the name.
Bytes store(const CObject& obj)
{
    CArchive out;
    out.WriteObject(&obj);
    return out.TakeBytes();
}

// Reads one object back, checks that every byte was used and that storing it
// again gives the same bytes (so every stored member survived).
template <class T>
std::unique_ptr<T> reload(const Bytes& bytes)
{
    RegisterFormModelClasses();
    CArchive in(bytes);
    // ReadNewObject is given T's class record, and the static_cast at the end relies on the object
    // read being a T.
    std::unique_ptr<CObject> obj = in.ReadNewObject(&T::classRecord());
    // A Remaining() of 0 shows the reader used exactly the bytes the writer produced, so a member
    // that is written but never read fails here.
    EXPECT_EQ(in.Remaining(), 0u);
    // Storing the loaded object again and comparing the result with the input catches members the
    // reader drops or reads into the wrong field.
    EXPECT_EQ(store(*obj), bytes);
    return std::unique_ptr<T>(static_cast<T*>(obj.release()));
}

// Builds a packed 1-bit DIB: a 40-byte header and two 4-byte palette entries, then two rows. Each
// 8-pixel row takes 1 byte padded to 4, giving 40 + 8 + 8 = 56 bytes. That is the size the CDib
// and barcode records store.
HGLOBAL smallDib()
{
    // 8 x 2 pixels, 1 bit: header, two colours, two rows of 4 bytes.
    HGLOBAL h = GlobalAlloc(GHND, 40 + 8 + 8);
    // GHND yields zero-filled moveable memory, so every header field not set below is 0. The guard
    // locks the handle for writing and unlocks it when the function returns the handle.
    GlobalLockGuard<BITMAPINFOHEADER> p(h);
    p->biSize = 40;
    p->biPlanes = 1;
    p->biWidth = 8;
    p->biHeight = 2;
    p->biBitCount = 1;
    BYTE* bytes = reinterpret_cast<BYTE*>(p.get());
    // Bytes 44 to 46 are the blue, green and red of the second palette entry. The first entry
    // stays zero from the allocation.
    bytes[44] = bytes[45] = bytes[46] = 0xFF;
    // The first pixel row starts at 48, right after the palette, and the second at 52 because rows
    // are padded to 4 bytes.
    bytes[48] = 0xA5;
    bytes[52] = 0x5A;
    return h;
}

Bytes dibBytes(HGLOBAL h)
{
    GlobalLockGuard<BYTE> p(h);
    // Copies GlobalSize(h) bytes, the whole block as the allocator reports it. Two pictures
    // therefore compare equal only if their blocks match byte for byte.
    return Bytes(p.get(), p.get() + GlobalSize(h));
}

} // namespace

TEST(Golden, LineSpelledOutByteByByte)
{
    // m_groupName and m_rect are set by hand after construction, and both are stored. m_selected
    // and m_recalc are not stored.
    CLine line({.name = "L1", .x1 = 0.5, .y1 = 1.0, .x2 = 2.0, .y2 = 1.0, .penWidth = 20, .color = 0x0000FF});
    line.m_groupName = "G";
    line.m_rect = RECT{490, 970, 2030, 1030};
    // Doubles are little-endian IEEE values: 0.5 is 3FE0000000000000, so its eight bytes end E0
    // 3F. A string takes one length byte, so "L1" is 2,'L','1'. Colour 0x0000FF is the i32 FF 00
    // 00 00. The rectangle follows as i32s, for example 490 = 0x01EA and 2030 = 0x07EE.
    const Bytes expected = {
        0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, 'C', 'L', 'i', 'n', 'e',
        0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
        0, 0, 0, 0, 0, 0, 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
        20, 0, 0, 0, 6, 0, 0, 0,
        2, 'L', '1', 0xFF, 0, 0, 0, 1, 0, 0, 0, 1, 'G',
        0xEA, 0x01, 0, 0, 0xCA, 0x03, 0, 0, 0xEE, 0x07, 0, 0, 0x06, 0x04, 0, 0};
    EXPECT_EQ(store(line), expected);
    auto back = reload<CLine>(expected);
    EXPECT_EQ(back->m_x2, 2.0);
    // The display name joins name and group with a colon: "L1" and "G" give "L1:G".
    EXPECT_EQ(back->GetDisplayName(), "L1:G");
    EXPECT_FALSE(back->m_selected);
    // m_recalc is not among the stored bytes, yet it reads back TRUE.
    EXPECT_TRUE(back->m_recalc);
}

TEST(Golden, TextWithAValueSetEntry)
{
    const LOGFONT font = TestFont("Arial", -16);
    CText text(
        {.name = "T1", .text = "a\r\nb", .x = 2.0, .y = 3.0, .alignment = 0x1E, .color = 0x123456, .font = font});
    text.m_rect = RECT{1, 2, 3, 4};
    text.m_selected = TRUE; // never stored
    auto entry = CDefValues::TextEntry("S", "a\r\nb", TRUE);
    // The entry's date is stored as a status, 0 for valid, followed by the double 36526.5.
    entry->m_dateTime = COleDateTime{36526.5, COleDateTime::valid};
    text.m_valueSets.push_back(std::move(entry));

    // The value-set entry is a whole object inside the text's record: count(1), then its own class
    // header with schema 1, its members, and its own trailing count(0).
    const Bytes expected = B()
        .newClass("CText", 5)
        .str("a\r\nb").f64(2.0).f64(3.0).i32(0x1E).i32(12)
        .str("T1").i32(0x123456).i32(1).font(font).str("").rect(1, 2, 3, 4)
        .count(1).newClass("CDefValues", 1)
        .str("S").date(0, 36526.5).str("a\r\nb").f64(0).i32(0).i32(1).count(0)
        .b;
    EXPECT_EQ(store(text), expected);
    auto back = reload<CText>(expected);
    EXPECT_EQ(back->m_text, "a\r\nb");
    ASSERT_EQ(back->m_valueSets.size(), 1u);
    EXPECT_EQ(back->m_valueSets[0]->m_dateTime.m_dt, 36526.5);
    EXPECT_FALSE(back->m_selected);
}

TEST(Golden, BoxAndRegistrationMark)
{
    CBox box({.name = "B1",
              .x = 1.0,
              .y = 1.5,
              .width = 0.5,
              .height = 0.25,
              .gap = 0.125,
              .count = 3,
              .vertical = TRUE,
              .penWidth = 10,
              .color = 0x10,
              .fill = FALSE,
              .fillColor = 0xABCDEF});
    box.m_rect = RECT{5, 6, 7, 8};
    // The fill colour and the fill flag follow the rectangle. The flag comes last, written as 0
    // for FALSE.
    const Bytes boxBytes = B()
        .newClass("CBox", 4)
        .f64(1.0).f64(1.5).f64(0.5).f64(0.25).f64(0.125).i32(3)
        .i32(1).i32(10).i32(6).str("B1").i32(0x10).i32(1).str("").rect(5, 6, 7, 8)
        .i32(0xABCDEF).i32(0)
        .b;
    EXPECT_EQ(store(box), boxBytes);
    EXPECT_EQ(reload<CBox>(boxBytes)->m_fillColor, 0xABCDEFu);

    CRegMark mark({.name = "TopLeft1", .x = 0.375, .y = 0.375});
    mark.m_rect = RECT{305, 305, 445, 445};
    // Three doubles the caller never sets, 0.01, 0.04 and 0.07, are written as the constructor
    // leaves them. m_editable reads back FALSE.
    const Bytes markBytes = B()
        .newClass("CRegMark", 2)
        .i32(10).i32(6).f64(0.375).f64(0.375).f64(0.01).f64(0.04).f64(0.07)
        .str("TopLeft1").i32(0).i32(0).str("").rect(305, 305, 445, 445)
        .b;
    EXPECT_EQ(store(mark), markBytes);
    EXPECT_FALSE(reload<CRegMark>(markBytes)->m_editable);
}

TEST(Golden, BitmapWithItsPicture)
{
    CDib dib({.name = "Logo", .x = 1.0, .y = 2.0, .width = 0.5, .height = 0.5, .path = "logo.bmp"}, smallDib());
    dib.m_color = 7;
    dib.m_rect = RECT{1000, 2000, 1500, 2500};
    const Bytes picture = dibBytes(dib.m_picture.get());
    // The i32 56 before the name matches the byte size of the picture from smallDib. The picture's
    // raw bytes follow the rectangle.
    const Bytes expected = B()
        .newClass("CDib", 3)
        .f64(1.0).f64(2.0).f64(0.5).f64(0.5).i32(56)
        .str("Logo").i32(7).i32(1).str("").str("logo.bmp").rect(1000, 2000, 1500, 2500)
        .raw(picture)
        .b;
    EXPECT_EQ(store(dib), expected);
    auto back = reload<CDib>(expected);
    // The picture is compared byte for byte with the one taken from the stored item's own handle.
    EXPECT_EQ(dibBytes(back->m_picture.get()), picture);
}

TEST(Golden, ImageBoxAndBarcodeBox)
{
    const LOGFONT font = TestFont("Arial", -12);
    CImageBox image({.name = "Photo",
                     .x = 1.0,
                     .y = 2.0,
                     .width = 3.0,
                     .height = 1.5,
                     .penWidth = 20,
                     .color = 0x01,
                     .title = "Your photo",
                     .titleFont = font,
                     .titleColor = 0x02,
                     .borderWidth = 10,
                     .borderColor = 0x03});
    image.m_rect = RECT{1, 1, 2, 2};
    // With no image, the i32 after the colour holds 0 where the barcode box holds 56, and no
    // picture bytes follow. The reloaded m_image is therefore empty.
    const Bytes imageBytes = B()
        .newClass("CImageBox", 2)
        .f64(1.0).f64(2.0).f64(3.0).f64(1.5).i32(20).i32(6).i32(0)
        .str("Photo").i32(4096).i32(0x01).i32(1).str("").rect(1, 1, 2, 2)
        .i32(0x02).i32(12).font(font).str("Your photo").i32(10).i32(0x03)
        .b;
    EXPECT_EQ(store(image), imageBytes);
    EXPECT_FALSE(reload<CImageBox>(imageBytes)->m_image);

    CBarCodeBox barcode({.name = "Code",
                         .x = 1.0,
                         .y = 2.0,
                         .width = 3.0,
                         .height = 1.5,
                         .penWidth = 20,
                         .color = 0x01,
                         .title = "Scan",
                         .titlePointSize = 10,
                         .titleFont = font,
                         .titleColor = 0x02,
                         .borderColor = 0x03});
    barcode.m_decodedText = "12345";
    barcode.m_symbology = "Code 39";
    barcode.m_image.reset(smallDib());
    // An unset m_rect is written as four zeros and the unset border width as 0. The decoded text
    // and symbology follow the border colour, and the picture's 56 bytes come last.
    const Bytes barcodeBytes = B()
        .newClass("CBarCodeBox", 1)
        .f64(1.0).f64(2.0).f64(3.0).f64(1.5).i32(20).i32(6).i32(56)
        .str("Code").i32(4096).i32(0x01).i32(1).str("").rect(0, 0, 0, 0)
        .i32(0x02).i32(10).font(font).str("Scan").i32(0).i32(0x03)
        .str("12345").str("Code 39")
        .raw(dibBytes(barcode.m_image.get()))
        .b;
    EXPECT_EQ(store(barcode), barcodeBytes);
    auto back = reload<CBarCodeBox>(barcodeBytes);
    EXPECT_EQ(back->m_symbology, "Code 39");
    EXPECT_TRUE(back->m_image);
}

TEST(Golden, TextBoxAtSchema19)
{
    ProfileSandbox profile;
    TextBoxAttributes a;
    a.m_titleFont = TestFont("Arial", -16);
    a.m_title = "Name";
    a.m_titleFontSize = 12;
    a.m_titleColor = 0x11;
    a.m_borderWidth = 5;
    a.m_borderColor = 0x22;
    a.m_fieldName = "LastName";
    a.m_valueFontName = "Quillet";
    a.m_customFormat = "MMMM";
    a.m_x = 1.0;
    a.m_y = 2.0;
    a.m_cellWidth = 0.25;
    a.m_cellHeight = 0.375;
    a.m_cellGap = 0.0625;
    a.m_lineWidth = 40;
    a.m_vertical = FALSE;
    a.m_charMask = CM_UPPER_BOXED;
    a.m_boxCount = 12;
    a.m_boxCount2 = 3;
    a.m_dictionaries = {"names", "cities"};
    a.m_fieldFormat = FF_TEXT;
    a.m_lineCount = 2;
    a.m_boxShape = 4;
    a.m_verify = FALSE;
    a.m_engineMask = 5;
    a.m_charSetFlags = 3;
    a.m_storeAsText = TRUE;
    a.m_suggestedValue = "SMITH";
    a.m_characterNames = "ABC";
    CTextBox box(a, 1);
    box.m_dateValue = COleDateTime{40000.0, COleDateTime::valid};
    box.m_textValue = "JONES";
    box.m_numberValue = 0.5;
    box.m_longValue = 9;
    box.m_showValue = TRUE;
    box.m_points = 4;
    box.m_groupName = "Person";
    box.m_rect = RECT{10, 20, 30, 40};
    box.m_color = 0x33;
    box.m_recognizedText = "JONES"; // not stored
    auto entry = CDefValues::IntegerEntry("Set1", "JONES", 9, FALSE);
    entry->m_dateTime = COleDateTime{1.0, COleDateTime::valid};
    box.m_valueSets.push_back(std::move(entry));

    // The field name is written twice, once in the attribute block and again before the colour,
    // and the reloaded m_name is "LastName". The value-set entry stores the integer 9 and the flag
    // as 0. The dictionary list is the last member, after the value sets.
    const Bytes expected = B()
        .newClass("CTextBox", 19)
        .i32(CM_UPPER_BOXED).i32(1).i32(0x22).i32(5).i32(0).i32(40)
        .f64(0.0625).f64(0.25).f64(0.375)
        .str("LastName").str("Quillet")
        .i32(0x11).i32(12)
        .font(a.m_titleFont)
        .str("Name").f64(1.0).f64(2.0).i32(CM_UPPER_BOXED).i32(12).i32(3).i32(0).i32(0).str("MMMM")
        .i32(2).i32(4).i32(0).i32(5).i32(3)
        .str("LastName").i32(0x33).i32(1)
        .date(0, 40000.0).str("JONES").f64(0.5).i32(9)
        .str("SMITH").str("ABC").i32(1).str("Person").rect(10, 20, 30, 40).i32(4).i32(1)
        .count(1).newClass("CDefValues", 1).str("Set1").date(0, 1.0).str("JONES").f64(0).i32(9).i32(0).count(0)
        .strings({"names", "cities"})
        .b;
    EXPECT_EQ(store(box), expected);
    auto back = reload<CTextBox>(expected);
    EXPECT_EQ(back->m_name, "LastName");
    EXPECT_EQ(back->m_dictionaries, (std::vector<std::string>{"names", "cities"}));
    EXPECT_TRUE(back->m_recognizedText.empty());
    // m_confidence1 is never set on the box being stored, yet it reads back as 3.
    EXPECT_EQ(back->m_confidence1, 3);
}

TEST(Golden, CheckBoxAtSchema11)
{
    ProfileSandbox profile;
    CheckBoxAttributes a;
    a.m_titleFont = TestFont("Arial", -16);
    a.m_title = "Colour";
    a.m_titleFontSize = 14;
    a.m_titleColor = 0x01;
    a.m_labelFont = TestFont("Times", -10);
    a.m_labels = "Red;Green;Blue";
    a.m_labelFontSize = 10;
    a.m_labelPosition = LABEL_RIGHT;
    a.m_labelColor = 0x02;
    a.m_borderWidth = 10;
    a.m_borderColor = 0x03;
    a.m_fieldName = "Colour";
    a.m_x = 1.0;
    a.m_y = 4.0;
    a.m_boxWidth = 0.125;
    a.m_boxHeight = 0.25;
    a.m_spacing = 0.5;
    a.m_lineWidth = 20;
    a.m_vertical = TRUE;
    a.m_multipleSelection = TRUE;
    a.m_squareShape = FALSE;
    a.m_boxesPerLine = 2;
    a.m_lineSpacing = 0.75;
    a.m_engineMask = 1;
    a.m_storeAsText = TRUE;
    a.m_suggestedValues = "Red";
    CCheckBox box(a, 1);
    box.m_selectedValues = {"Green", "Blue"};
    box.m_showValue = TRUE;
    box.m_points = 2;
    box.m_rect = RECT{-1, -2, 3, 4};

    // The first i32 is BOXSHAPE_ROUND, written with m_squareShape FALSE, and it reads back into
    // m_boxShapeCode. Spacing 0.5 comes before box width and height. The labels are one
    // semicolon-separated string, and the selected values follow the empty value-set count.
    const Bytes expected = B()
        .newClass("CCheckBox", 11)
        .i32(BOXSHAPE_ROUND).i32(1).i32(0x03).i32(10).i32(1).i32(20)
        .f64(0.5).f64(0.125).f64(0.25)
        .str("Colour").i32(0x02).i32(10).font(a.m_labelFont).i32(LABEL_RIGHT).str("Red;Green;Blue").i32(1).i32(0)
        .i32(0x01).i32(14).font(a.m_titleFont).str("Colour").f64(1.0).f64(4.0).i32(2).f64(0.75).i32(1)
        .str("Colour").i32(0).i32(1).i32(1).str("").rect(-1, -2, 3, 4).i32(2).i32(1).str("Red")
        .count(0)
        .strings({"Green", "Blue"})
        .b;
    EXPECT_EQ(store(box), expected);
    auto back = reload<CCheckBox>(expected);
    EXPECT_EQ(back->m_selectedValues, (std::vector<std::string>{"Green", "Blue"}));
    EXPECT_EQ(back->m_boxShapeCode, BOXSHAPE_ROUND);
}

TEST(Golden, ItemListSharesOneIndexCounterWithNestedEntries)
{
    ItemList items;
    auto first = std::make_unique<CText>(TextAttributes{.name = "A", .text = "x", .x = 0.0, .y = 0.0, .pointSize = 10});
    first->m_valueSets.push_back(CDefValues::TextEntry("S", "x", TRUE));
    // A default COleDateTime is stored as date(0, 0).
    first->m_valueSets[0]->m_dateTime = COleDateTime{};
    items.push_back(std::move(first));
    items.push_back(
        std::make_unique<CText>(TextAttributes{.name = "B", .text = "y", .x = 0.0, .y = 0.0, .pointSize = 10}));
    items.push_back(std::make_unique<CLine>(
        LineAttributes{.name = "C", .x1 = 0.0, .y1 = 0.0, .x2 = 1.0, .y2 = 0.0, .penWidth = 1}));
    CArchive out;
    WriteItemList(out, items);
    // Bytes() reads the archive's buffer without taking it, unlike TakeBytes in store.
    const Bytes& bytes = out.Bytes();

    // CText is index 1, the first text 2, CDefValues 3, its entry 4, the second text 5, CLine 6.
    const LOGFONT font = DefaultTextFont();
    // Classes and objects share one index counter. u16(0x8001) is the high bit 0x8000 plus index
    // 1, the index CText received, so the second text repeats no class name. CLine is new to the
    // archive, so it gets a full header and would be index 6.
    const Bytes expected = B()
        .count(3)
        .newClass("CText", 5).str("x").f64(0).f64(0).i32(0).i32(10).str("A").i32(0).i32(1).font(font).str("")
        .rect(0, 0, 0, 0).count(1)
        .newClass("CDefValues", 1).str("S").date(0, 0).str("x").f64(0).i32(0).i32(1).count(0)
        .u16(0x8001).str("y").f64(0).f64(0).i32(0).i32(10).str("B").i32(0).i32(1).font(font).str("")
        .rect(0, 0, 0, 0).count(0)
        .newClass("CLine", 2).f64(0).f64(0).f64(1).f64(0).i32(1).i32(6).str("C").i32(0).i32(1).str("").rect(0, 0, 0, 0)
        .b;
    EXPECT_EQ(bytes, expected);

    CArchive in(bytes);
    // Reads the leading count of 3, then each item, resolving 0x8001 to the class read first.
    ItemList back = ReadItemList(in);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1]->m_name, "B");
    EXPECT_NE(dynamic_cast<CLine*>(back[2].get()), nullptr);
}
