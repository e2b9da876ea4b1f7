// Records of older schemas, spelled out from the stored field tables of each
// schema, load with the members and defaults those schemas imply.
#include <gtest/gtest.h>

#include "formmodel/checkbox.h"
#include "formmodel/itemio.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"
#include "testsupport/itemhost.h"

namespace {

// Reads a one-item list and checks that the record was used up exactly.
template <class T>
std::unique_ptr<T> loadOne(const Bytes& record)
{
    // The record is wrapped as a one-item list, and Remaining() == 0 proves the reader took
    // exactly the fields written for that schema.
    const Bytes bytes = B().count(1).raw(record).b;
    CArchive in(bytes);
    ItemList items = ReadItemList(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(items.size(), 1u);
    // A record read as another class gives null here, which the next check reports.
    T* item = dynamic_cast<T*>(items.at(0).get());
    EXPECT_NE(item, nullptr);
    // The list gives up ownership first so the item is not deleted both by the list and by the
    // returned pointer.
    items[0].release();
    return std::unique_ptr<T>(item);
}

// The tests check this face name to confirm the title font was read in the right place.
const LOGFONT kFont = TestFont("Courier", -20);

// ---- text box -------------------------------------------------------------

struct TextBoxStored {
    // Stored values that some tests vary; the defaults give a zero field format, no suggested
    // value and all engine switches off.
    int fieldFormat = 0;
    std::string suggested;
    int switches[3] = {0, 0, 0};
};

// Builds a CTextBox record for schema s, each field present or absent by schema as the reader
// expects; the tables below give the member each schema-gated field turns into.
Bytes textBoxRecord(unsigned s, const TextBoxStored& v = {})
{
    B b;
    b.newClass("CTextBox", s);
    b.i32(2).i32(1).i32(0x22).i32(5).i32(0).i32(40).f64(0.0625);
    if (s <= 3) {
        // Schemas up to 3 store one cell size, and the table expects cell height 0.25, the same as
        // the width; from schema 4 the height is 0.375.
        b.f64(0.25).str("Last Name");
    } else {
        b.f64(0.25).f64(0.375).str("Last Name");
        // From schema 11 the value font name is stored ("Script"); before that the table expects
        // "Quillet" up to schema 3 and the profile's "Regfont" from 4.
        if (s >= 11)
            b.str("Script");
    }
    b.i32(0x11).i32(12).font(kFont).str("Title").f64(1.0).f64(2.0).i32(2).i32(6);
    // From schema 5 the second box count is stored (3); before it the table expects 6, the same as
    // m_boxCount.
    if (s >= 5)
        b.i32(3).i32(0);
    b.i32(v.fieldFormat);
    if (s >= 13)
        b.str("CF");
    if (s >= 2) {
        // From schema 2 the line count is stored as 2; schema 1 gets 1.
        b.i32(2);
        // From schema 9 the box shape is stored as 4; before it the table expects 0.
        if (s >= 9)
            b.i32(4);
        // From schema 10 the verify flag is stored as 0; before it the table expects TRUE.
        if (s >= 10)
            b.i32(0);
    }
    // From schema 17 the engine mask itself is stored as 5; schemas 12 to 16 store three switches
    // that are turned into a mask.
    if (s >= 17)
        b.i32(5);
    else if (s >= 12)
        b.i32(v.switches[0]).i32(v.switches[1]).i32(v.switches[2]);
    // From schema 19 the character-set flags are stored as 3; before it they are 0.
    if (s >= 19)
        b.i32(3);
    // The tests expect m_name and m_fieldName "LastName" for every schema, never "StoredName".
    b.str("Stored Name").i32(0x33).i32(1);
    if (s < 9)
        b.i32(99);
    b.date(0, 40000.0).str("42").f64(0.5).i32(42);
    // From schema 14 the suggested value is stored; earlier schemas may get a pattern from the
    // field type instead.
    if (s >= 14)
        b.str(v.suggested);
    if (s >= 18)
        b.str("AB");
    b.i32(1).str("Grp");
    // From schema 3 the rectangle is stored; before it m_rect stays empty.
    if (s >= 3)
        b.rect(1, 2, 3, 4);
    // From schema 7 points are stored as 4, from schema 15 m_storeAsText, and from schema 6 an
    // empty value-set count.
    if (s >= 7)
        b.i32(4);
    if (s >= 15)
        b.i32(1);
    if (s >= 6)
        b.count(0);
    b.strings({"dict"});
    return b.b;
}

// ---- check box ------------------------------------------------------------

Bytes checkBoxRecord(unsigned s, BOOL multiple = TRUE, const int (&switches)[3] = {0, 0, 0})
{
    // Builds a CCheckBox record for schema s, gating fields by schema the same way as
    // textBoxRecord.
    B b;
    b.newClass("CCheckBox", s);
    b.i32(512).i32(1).i32(0x03).i32(10).i32(0).i32(20).f64(0.5);
    // Before schema 3 one size serves as both box width and box height, 0.25.
    if (s < 3)
        b.f64(0.25);
    else
        b.f64(0.125).f64(0.375);
    b.str("Fav Colour").i32(0x02).i32(10).font(kFont).i32(LABEL_LEFT).str("A;B;C").i32(multiple);
    // From schema 4 the square flag is stored as 0; the table shows that before it the shape
    // follows the multiple flag.
    if (s >= 4)
        b.i32(0);
    b.i32(0x01).i32(14).font(kFont).str("Title").f64(1.0).f64(4.0);
    // From schema 7 boxes per line (2) and line spacing (0.75) are stored; before it the table
    // expects 3 and 0.1.
    if (s >= 7)
        b.i32(2).f64(0.75);
    // From schema 11 the engine mask is stored as 4; schemas 8 to 10 store three switches instead.
    if (s >= 11)
        b.i32(4);
    else if (s >= 8)
        b.i32(switches[0]).i32(switches[1]).i32(switches[2]);
    b.str("Stored").i32(0).i32(1).i32(1).str("");
    // From schema 2 the rectangle, from 6 points 3, from 9 m_storeAsText, from 10 the suggested
    // value "B", and from 5 an empty value-set count.
    if (s >= 2)
        b.rect(5, 6, 7, 8);
    if (s >= 6)
        b.i32(3);
    if (s >= 9)
        b.i32(1);
    if (s >= 10)
        b.str("B");
    if (s >= 5)
        b.count(0);
    b.strings({"A"});
    return b.b;
}

} // namespace

TEST(OldSchema, TextBoxEverySchemaUsesUpItsRecord)
{
    ProfileSandbox profile;
    // Every schema from 1 to 21 must use up its record and land the shared fields in the same
    // members.
    for (unsigned s = 1; s <= 21; ++s) {
        auto box = loadOne<CTextBox>(textBoxRecord(s));
        ASSERT_TRUE(box) << s;
        EXPECT_EQ(box->m_name, "LastName") << s;
        EXPECT_EQ(box->m_fieldName, "LastName") << s;
        EXPECT_EQ(box->m_dictionaries, std::vector<std::string>{"dict"}) << s;
        EXPECT_EQ(box->m_textValue, "42") << s;
        EXPECT_EQ(std::string(box->m_titleFont.lfFaceName), "Courier") << s;
    }
}

TEST(OldSchema, TextBoxMembersAndDefaultsBySchema)
{
    ProfileSandbox profile;
    // Before schema 12 the engine mask falls back to this profile setting, 6; the value font falls
    // back to the profile's "Regfont" for schemas 4 to 10.
    WriteProfileInt("Scan Control Prefs", "Use Engine", 6);
    WriteProfileString("Form Value Font", "Current", "Regfont");
    struct Row {
        unsigned schema;
        double cellHeight;
        const char* valueFont;
        int boxCount2, lineCount, boxShape;
        BOOL verify;
        int engineMask, charSetFlags;
        const char* customFormat;
        const char* characterNames;
        bool hasRect;
        int points;
        BOOL storeAsText;
    } rows[] = {
        {1, 0.25, "Quillet", 6, 1, 0, TRUE, 6, 0, "", "", false, 0, FALSE},
        {2, 0.25, "Quillet", 6, 2, 0, TRUE, 6, 0, "", "", false, 0, FALSE},
        {3, 0.25, "Quillet", 6, 2, 0, TRUE, 6, 0, "", "", true, 0, FALSE},
        {4, 0.375, "Regfont", 6, 2, 0, TRUE, 6, 0, "", "", true, 0, FALSE},
        {5, 0.375, "Regfont", 3, 2, 0, TRUE, 6, 0, "", "", true, 0, FALSE},
        {7, 0.375, "Regfont", 3, 2, 0, TRUE, 6, 0, "", "", true, 4, FALSE},
        {9, 0.375, "Regfont", 3, 2, 4, TRUE, 6, 0, "", "", true, 4, FALSE},
        {10, 0.375, "Regfont", 3, 2, 4, FALSE, 6, 0, "", "", true, 4, FALSE},
        {11, 0.375, "Script", 3, 2, 4, FALSE, 6, 0, "", "", true, 4, FALSE},
        {12, 0.375, "Script", 3, 2, 4, FALSE, 1, 0, "", "", true, 4, FALSE},
        {13, 0.375, "Script", 3, 2, 4, FALSE, 1, 0, "CF", "", true, 4, FALSE},
        {15, 0.375, "Script", 3, 2, 4, FALSE, 1, 0, "CF", "", true, 4, TRUE},
        {17, 0.375, "Script", 3, 2, 4, FALSE, 5, 0, "CF", "", true, 4, TRUE},
        {18, 0.375, "Script", 3, 2, 4, FALSE, 5, 0, "CF", "AB", true, 4, TRUE},
        {19, 0.375, "Script", 3, 2, 4, FALSE, 5, 3, "CF", "AB", true, 4, TRUE},
    };
    for (const Row& r : rows) {
        auto box = loadOne<CTextBox>(textBoxRecord(r.schema));
        ASSERT_TRUE(box) << r.schema;
        EXPECT_EQ(box->m_cellWidth, 0.25) << r.schema;
        EXPECT_EQ(box->m_cellHeight, r.cellHeight) << r.schema;
        EXPECT_EQ(box->m_valueFontName, r.valueFont) << r.schema;
        EXPECT_EQ(box->m_boxCount, 6) << r.schema;
        EXPECT_EQ(box->m_boxCount2, r.boxCount2) << r.schema;
        EXPECT_EQ(box->m_spare, 0) << r.schema;
        EXPECT_EQ(box->m_lineCount, r.lineCount) << r.schema;
        EXPECT_EQ(box->m_boxShape, r.boxShape) << r.schema;
        EXPECT_EQ(box->m_verify, r.verify) << r.schema;
        EXPECT_EQ(box->m_engineMask, r.engineMask) << r.schema;
        EXPECT_EQ(box->m_charSetFlags, r.charSetFlags) << r.schema;
        EXPECT_EQ(box->m_customFormat, r.customFormat) << r.schema;
        EXPECT_EQ(box->m_characterNames, r.characterNames) << r.schema;
        EXPECT_EQ(box->m_rect, r.hasRect ? (RECT{1, 2, 3, 4}) : RECT{}) << r.schema;
        EXPECT_EQ(box->m_points, r.points) << r.schema;
        EXPECT_EQ(box->m_storeAsText, r.storeAsText) << r.schema;
        // confidence2 is 3 for every schema, and every loaded box is marked for recalculation.
        EXPECT_EQ(box->m_confidence2, 3) << r.schema;
        EXPECT_TRUE(box->m_recalc) << r.schema;
    }
}

TEST(OldSchema, TextBoxTypeRenumberingAndSuggestedPatterns)
{
    ProfileSandbox profile;
    struct Row {
        unsigned schema;
        int storedType;
        const char* storedSuggested;
        int type;
        const char* suggested;
    } rows[] = {
        {12, 17, "", 0, ""},
        {12, 18, "", 17, ""},
        {12, 23, "", 22, ""},
        {1, 20, "", 19, ""},
        {13, 17, "", 17, ""},
        {12, 3, "", 3, "DD-MM-YY"},
        {13, 4, "", 4, "HH-MM-SS"},
        {15, 2, "", 2, "MM-DD-YY"},
        {15, 2, "YYYY", 2, "YYYY"},
        {15, 22, "", 22, ""},
        {16, 2, "", 2, ""},
        {12, 24, "", 23, ""},
    };
    for (const Row& r : rows) {
        TextBoxStored v;
        v.fieldFormat = r.storedType;
        v.suggested = r.storedSuggested;
        auto box = loadOne<CTextBox>(textBoxRecord(r.schema, v));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->m_fieldFormat, r.type) << r.schema << "/" << r.storedType;
        EXPECT_EQ(box->m_suggestedValue, r.suggested) << r.schema << "/" << r.storedType;
    }
}

TEST(OldSchema, EngineSwitchesOfSchemas12To16)
{
    ProfileSandbox profile;
    struct Row {
        unsigned schema;
        int switches[3];
        int mask;
    } rows[] = {
        {12, {1, 0, 5}, 2},
        {12, {1, 1, 0}, 1},
        {16, {0, 0, 1}, 2},
    };
    for (const Row& r : rows) {
        TextBoxStored v;
        std::copy(std::begin(r.switches), std::end(r.switches), v.switches);
        EXPECT_EQ(loadOne<CTextBox>(textBoxRecord(r.schema, v))->m_engineMask, r.mask) << r.schema;
    }
    // Without a setting the default engine mask is all three.
    EXPECT_EQ(loadOne<CTextBox>(textBoxRecord(11))->m_engineMask, 7);

    int sw[3] = {0, 0, 9};
    // The check box turns its switches into a mask by the same cases: {0,0,9} gives 2 and {1,1,0}
    // gives 1.
    EXPECT_EQ(loadOne<CCheckBox>(checkBoxRecord(8, TRUE, sw))->m_engineMask, 2);
    int sw2[3] = {1, 1, 0};
    EXPECT_EQ(loadOne<CCheckBox>(checkBoxRecord(10, TRUE, sw2))->m_engineMask, 1);
}

TEST(OldSchema, CheckBoxMembersAndDefaultsBySchema)
{
    ProfileSandbox profile;
    // Schemas before 8 take their engine mask, 6, from this profile setting.
    WriteProfileInt("Scan Control Prefs", "Use Engine", 6);
    struct Row {
        unsigned schema;
        BOOL multiple;
        double boxWidth, boxHeight;
        BOOL square;
        int perLine;
        double lineSpacing;
        int engine;
        bool hasRect;
        int points;
        BOOL storeAsText;
        const char* suggested;
    } rows[] = {
        {1, TRUE, 0.25, 0.25, TRUE, 3, 0.1, 6, false, 0, FALSE, ""},
        {2, FALSE, 0.25, 0.25, FALSE, 3, 0.1, 6, true, 0, FALSE, ""},
        {3, TRUE, 0.125, 0.375, TRUE, 3, 0.1, 6, true, 0, FALSE, ""},
        {4, TRUE, 0.125, 0.375, FALSE, 3, 0.1, 6, true, 0, FALSE, ""},
        {6, TRUE, 0.125, 0.375, FALSE, 3, 0.1, 6, true, 3, FALSE, ""},
        {7, TRUE, 0.125, 0.375, FALSE, 2, 0.75, 6, true, 3, FALSE, ""},
        {9, TRUE, 0.125, 0.375, FALSE, 2, 0.75, 1, true, 3, TRUE, ""},
        {10, TRUE, 0.125, 0.375, FALSE, 2, 0.75, 1, true, 3, TRUE, "B"},
        {11, TRUE, 0.125, 0.375, FALSE, 2, 0.75, 4, true, 3, TRUE, "B"},
    };
    for (const Row& r : rows) {
        auto box = loadOne<CCheckBox>(checkBoxRecord(r.schema, r.multiple));
        ASSERT_TRUE(box) << r.schema;
        EXPECT_EQ(box->m_name, "FavColour") << r.schema;
        EXPECT_EQ(box->m_boxWidth, r.boxWidth) << r.schema;
        EXPECT_EQ(box->m_boxHeight, r.boxHeight) << r.schema;
        EXPECT_EQ(box->m_squareShape, r.square) << r.schema;
        EXPECT_EQ(box->m_boxesPerLine, r.perLine) << r.schema;
        EXPECT_EQ(box->m_lineSpacing, r.lineSpacing) << r.schema;
        EXPECT_EQ(box->m_engineMask, r.engine) << r.schema;
        EXPECT_EQ(box->m_rect, r.hasRect ? (RECT{5, 6, 7, 8}) : RECT{}) << r.schema;
        EXPECT_EQ(box->m_points, r.points) << r.schema;
        EXPECT_EQ(box->m_storeAsText, r.storeAsText) << r.schema;
        EXPECT_EQ(box->m_suggestedValues, r.suggested) << r.schema;
        // Every schema reads the selected values ["A"] and a confidence of 3.
        EXPECT_EQ(box->m_selectedValues, std::vector<std::string>{"A"}) << r.schema;
        EXPECT_EQ(box->m_confidence, 3) << r.schema;
    }
}

TEST(OldSchema, StaticItemsAndCaptureRegions)
{
    // Builds a CText record; schemas before 5 carry an extra int, from 2 a rectangle, and from 3 a
    // value-set list that holds one entry if entry is given.
    auto textRecord = [](unsigned s, const char* entry = nullptr) {
        B b;
        b.newClass("CText", s).str("a\\b").f64(1.0).f64(2.0).i32(0).i32(12);
        if (s < 5)
            b.i32(77);
        b.str("T").i32(0).i32(1).font(kFont).str("");
        if (s >= 2)
            b.rect(1, 1, 2, 2);
        if (s >= 3 && entry)
            b.count(1).newClass("CDefValues", 1).str("S").date(0, 0).str(entry).f64(0).i32(0).i32(1).count(0);
        else if (s >= 3)
            b.count(0);
        return b.b;
    };
    // In schemas 1 to 3 a backslash in the stored text becomes a CRLF line break; from schema 4 it
    // is kept as a backslash.
    EXPECT_EQ(loadOne<CText>(textRecord(1))->m_text, "a\r\nb");
    EXPECT_EQ(loadOne<CText>(textRecord(1))->m_rect, RECT{});
    EXPECT_EQ(loadOne<CText>(textRecord(3))->m_text, "a\r\nb");
    // The same program wrote the value-set entries of a static text with backslash line breaks.
    EXPECT_EQ(loadOne<CText>(textRecord(3, "x\\y"))->m_valueSets.at(0)->m_text, "x\r\ny");
    EXPECT_EQ(loadOne<CText>(textRecord(4))->m_text, "a\\b");
    EXPECT_EQ(loadOne<CText>(textRecord(4, "x\\y"))->m_valueSets.at(0)->m_text, "x\\y");
    EXPECT_EQ(loadOne<CText>(textRecord(5))->m_text, "a\\b");
    EXPECT_EQ(loadOne<CText>(textRecord(5))->m_rect, (RECT{1, 1, 2, 2}));

    auto boxRecord = [](unsigned s) {
        B b;
        // Builds a CBox record; schemas before 4 carry an extra int, from 2 a rectangle, and from
        // 3 a fill colour and fill flag.
        b.newClass("CBox", s).f64(1).f64(1).f64(1).f64(1).f64(0).i32(2);
        if (s < 4)
            b.i32(77);
        b.i32(0).i32(10).i32(6).str("Bx").i32(0).i32(1).str("");
        if (s >= 2)
            b.rect(1, 1, 2, 2);
        if (s >= 3)
            b.i32(0x00FF00).i32(0);
        return b.b;
    };
    auto box2 = loadOne<CBox>(boxRecord(2));
    // Before schema 3 the fill colour defaults to 0xFFFFFF and fill to TRUE; schema 3 takes the
    // stored green and FALSE.
    EXPECT_EQ(box2->m_fillColor, 0xFFFFFFu);
    EXPECT_EQ(box2->m_fill, TRUE);
    EXPECT_EQ(box2->m_count, 2);
    auto box3 = loadOne<CBox>(boxRecord(3));
    EXPECT_EQ(box3->m_fillColor, 0x00FF00u);
    EXPECT_EQ(box3->m_fill, FALSE);
    EXPECT_EQ(loadOne<CBox>(boxRecord(4))->m_vertical, FALSE);

    auto dibRecord = [](unsigned s) {
        B b;
        // A CDib record gains a rectangle from schema 2 and a file path from schema 3.
        b.newClass("CDib", s).f64(1).f64(1).f64(1).f64(1).i32(0).str("D").i32(0).i32(1).str("");
        if (s >= 3)
            b.str("pic.bmp");
        if (s >= 2)
            b.rect(1, 1, 2, 2);
        return b.b;
    };
    auto dib1 = loadOne<CDib>(dibRecord(1));
    EXPECT_EQ(dib1->m_path, "");
    EXPECT_EQ(dib1->m_rect, RECT{});
    EXPECT_EQ(loadOne<CDib>(dibRecord(2))->m_rect, (RECT{1, 1, 2, 2}));
    EXPECT_EQ(loadOne<CDib>(dibRecord(3))->m_path, "pic.bmp");

    auto imageRecord = [](unsigned s) {
        B b;
        b.newClass("CImageBox", s).f64(1).f64(1).f64(1).f64(1).i32(10).i32(6).i32(0).str("I");
        if (s >= 2)
            b.i32(5);
        b.i32(0).i32(1).str("").rect(1, 1, 2, 2).i32(0).i32(12).font(kFont).str("Cap").i32(0).i32(0);
        return b.b;
    };
    // Schema 1 stores no reserved value and gets 4096; schema 2 takes the stored 5.
    EXPECT_EQ(loadOne<CImageBox>(imageRecord(1))->m_reserved, 4096);
    EXPECT_EQ(loadOne<CImageBox>(imageRecord(2))->m_reserved, 5);
    EXPECT_EQ(loadOne<CImageBox>(imageRecord(1))->m_title, "Cap");

    // A schema-1 line ends with its group name and has no rectangle.
    const Bytes line1 = B().newClass("CLine", 1).f64(0).f64(0).f64(1).f64(1).i32(1).i32(6).str("L").i32(0).i32(1).str("G").b;
    EXPECT_EQ(loadOne<CLine>(line1)->m_groupName, "G");
    // A schema-1 registration mark stores three radii and no rectangle.
    const Bytes mark1 = B().newClass("CRegMark", 1).i32(10).i32(6).f64(1).f64(1).f64(0.01).f64(0.04).f64(0.07)
                            .str("TopLeft1").i32(0).i32(0).str("").b;
    auto mark = loadOne<CRegMark>(mark1);
    EXPECT_EQ(mark->m_radius3, 0.07);
    EXPECT_EQ(mark->m_rect, RECT{});
}
