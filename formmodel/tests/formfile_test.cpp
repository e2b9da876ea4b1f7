// Form files of every version, spelled out field by field from the stored
// field table, load with the members each version carries; saving writes the
// newest version and reloads to the same bytes.
#include <gtest/gtest.h>

#include "formmodel/formsdoc.h"
#include "formmodel/valueface.h"
#include "testsupport/sampleitems.h"
#include "testsupport/formfilebytes.h"
#include "testsupport/testfolder.h"

namespace {

// The fields of a registration mark of schema 2.
B& MarkFields(B& b, const char* name)
{
    return b.i32(10).i32(6).f64(0.375).f64(0.375).f64(0.01).f64(0.04).f64(0.07)
        .str(name).i32(0).i32(0).str("").rect(305, 305, 445, 445);
}

// A list of one registration mark.
Bytes OneMark()
{
    B b;
    return MarkFields(b.count(1).newClass("CRegMark", 2), "TopLeft1").b;
}

// A list of two registration marks, the second after the class is known.
Bytes TwoMarks()
{
    B b;
    MarkFields(b.count(2).newClass("CRegMark", 2), "TopLeft1");
    return MarkFields(b.u16(0x8001), "TopRight1").b;
}

// A list of one text box of schema 4, which stores no value face of its own.
Bytes OneOldTextBox()
{
    return B()
        .count(1)
        .newClass("CTextBox", 4)
        .i32(2).i32(1).i32(0).i32(0).i32(0).i32(40).f64(0.02)
        .f64(0.25).f64(0.3).str("Qty")
        .i32(0).i32(12).font(TestFont("Arial", -16)).str("Qty").f64(1.0).f64(2.0).i32(2).i32(4)
        .i32(1)                      // field type
        .i32(1)                      // line count
        .str("Qty").i32(0).i32(1)    // name, colour, editable
        .i32(0)                      // retired field of old schemas
        .date(0, 40000.0).str("").f64(0).i32(7)
        .i32(0).str("").rect(0, 0, 0, 0)
        .strings({})
        .b;
}

std::unique_ptr<CFormsDoc> LoadDoc(const Bytes& bytes)
{
    auto doc = std::make_unique<CFormsDoc>();
    doc->SetCatalogue(nullptr);
    doc->LoadFromBytes(bytes);
    return doc;
}

} // namespace

TEST(FormFile, EveryVersionLoadsTheFieldsItHasAndDefaultsTheRest)
{
    ProfileSandbox profile;
    const StoredForm s;
    const CFormsDoc defaults;
    for (double v : {1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0}) {
        SCOPED_TRACE(v);
        CFormsDoc doc;
        doc.SetCatalogue(nullptr);
        doc.LoadFromBytes(FormFileBytes(v, s, OneMark()));
        EXPECT_EQ(doc.m_version, v);
        EXPECT_EQ(doc.m_width, s.width);
        EXPECT_EQ(doc.m_height, s.height);
        EXPECT_EQ(doc.m_gridSize, s.grid);
        EXPECT_EQ(doc.m_gridShowEvery, v >= 1.9 ? s.gridEvery : 10);
        EXPECT_EQ(doc.m_leftMargin, v >= 1.9 ? 0.3 : 0.25);
        EXPECT_EQ(doc.m_bottomMargin, v >= 1.9 ? 0.7 : 0.5);
        EXPECT_EQ(doc.m_showGrid, FALSE);
        EXPECT_EQ(doc.m_dropoutColor, s.dropout);
        EXPECT_TRUE(doc.m_customDropout);
        EXPECT_EQ(doc.m_formTitle, s.title);
        EXPECT_EQ(doc.m_formBorderColor, s.borderColor);
        EXPECT_EQ(doc.m_password, s.password);
        EXPECT_EQ(doc.m_databaseName, s.database);
        EXPECT_EQ(doc.m_pageCount, v == 1.0 ? 1 : 3);
        EXPECT_EQ(doc.m_pageProcessed.size(), v == 1.0 ? 1u : 3u);
        EXPECT_EQ(doc.m_regMarkColor, v >= 1.2 ? s.regMark : defaults.m_regMarkColor);
        EXPECT_EQ(doc.m_plainFormIdBoxes, FALSE); // stored FALSE, and FALSE before 1.5
        EXPECT_EQ(doc.m_imageNamePattern, v >= 1.6 ? s.pattern : defaults.m_imageNamePattern);
        EXPECT_EQ(doc.m_metricUnits, v >= 1.7 ? TRUE : FALSE);
        const LOGFONT valueFont = v >= 1.8 ? s.valueFont : defaults.m_valueFont;
        EXPECT_TRUE(doc.m_valueFont == valueFont); // every member, not only the face
        EXPECT_EQ(doc.m_createGuids, v >= 2.0 ? TRUE : FALSE);
        EXPECT_EQ(doc.m_valueSetNames, v >= 1.3 ? s.valueSets : std::vector<std::string>{});
        ASSERT_EQ(doc.m_items.size(), 1u);
        EXPECT_EQ(doc.m_items[0]->m_name, "TopLeft1");
        EXPECT_TRUE(doc.m_items[0]->m_recalc);
    }
}

TEST(FormFile, PlainFormIdFlagAndStandardDropout)
{
    ProfileSandbox profile;
    StoredForm s;
    s.plain = TRUE;
    s.dropout = 0xFFFFCD;
    auto doc = LoadDoc(FormFileBytes(1.5, s, B().count(0).b));
    EXPECT_EQ(doc->m_plainFormIdBoxes, TRUE);
    EXPECT_FALSE(doc->m_customDropout);
}

TEST(FormFile, TheWriterWritesVersionTwoWithEveryField)
{
    ProfileSandbox profile;
    const StoredForm s;
    const Bytes expected = FormFileBytes(2.0, s, B().count(0).b);
    EXPECT_EQ(LoadDoc(expected)->SaveToBytes(), expected);

    // An old file is saved as version 2.0 with every field.
    auto old = LoadDoc(FormFileBytes(1.0, s, B().count(0).b));
    StoredForm upgraded = s;
    upgraded.pages = 1;
    upgraded.gridEvery = 10;
    upgraded.margins[0] = upgraded.margins[1] = upgraded.margins[2] = 0.25;
    upgraded.margins[3] = 0.5;
    upgraded.regMark = old->m_regMarkColor;
    upgraded.plain = FALSE;
    upgraded.pattern = "[Form Name];[Current Date Time]";
    upgraded.metric = FALSE;
    upgraded.valueFont = old->m_valueFont;
    upgraded.guids = FALSE;
    upgraded.valueSets = {};
    EXPECT_EQ(old->SaveToBytes(), FormFileBytes(2.0, upgraded, B().count(0).b));
}

// Loading a form keeps the user's value-face setting; text boxes that stored no
// face of their own take the face of the form they belong to.
TEST(FormFile, TheFormsValueFaceStaysWithTheForm)
{
    ProfileSandbox profile;
    WriteProfileString("Form Value Font", "Current", "Userfont");
    const StoredForm s;

    auto newer = LoadDoc(FormFileBytes(1.8, s, OneOldTextBox()));
    EXPECT_EQ(GetProfileString("Form Value Font", "Current", ""), "Userfont");
    EXPECT_STREQ(newer->m_valueFont.lfFaceName, "Scriptic");
    EXPECT_EQ(dynamic_cast<CTextBox&>(*newer->m_items.at(0)).m_valueFontName, "Scriptic");
    EXPECT_STREQ(newer->MakeDrawContext().valueFont.lfFaceName, "Scriptic");

    auto older = LoadDoc(FormFileBytes(1.7, s, OneOldTextBox()));
    EXPECT_EQ(dynamic_cast<CTextBox&>(*older->m_items.at(0)).m_valueFontName, "Userfont");
    // Outside a form load the setting applies again.
    EXPECT_EQ(LoadingValueFontFace(), "Userfont");
}

// The version is trusted: a later one reads as the newest this program knows,
// an earlier one by the same thresholds.
TEST(FormFile, VersionsOutsideTheKnownRangeReadByTheThresholds)
{
    ProfileSandbox profile;
    const StoredForm s;
    const struct {
        double version;
        double readsAs;
    } rows[] = {{2.5, 2.0}, {1e300, 2.0}, {0.5, 1.1}, {-3.0, 1.1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.version);
        // The file of the later (earlier) version carries the fields of the version it reads as.
        Bytes bytes = FormFileBytes(r.readsAs, s, OneMark());
        B version;
        version.f64(r.version);
        std::copy(version.b.begin(), version.b.end(), bytes.begin());
        auto doc = LoadDoc(bytes);
        EXPECT_EQ(doc->m_version, r.version);
        EXPECT_EQ(doc->m_pageCount, s.pages);
        EXPECT_EQ(doc->m_createGuids, r.readsAs >= 2.0 ? TRUE : FALSE);
        EXPECT_EQ(doc->m_databaseName, s.database);
        ASSERT_EQ(doc->m_items.size(), 1u);
        // Saved, it is a version 2.0 file with the same fields.
        if (r.readsAs < 2.0) {
            const auto upgraded = LoadDoc(FormFileBytes(r.readsAs, s, OneMark()));
            EXPECT_EQ(doc->SaveToBytes(), upgraded->SaveToBytes());
        } else {
            EXPECT_EQ(doc->SaveToBytes(), FormFileBytes(2.0, s, OneMark()));
        }
    }
}

// Page sizes that no arithmetic depends on are read as stored; what would
// divide by zero or leave the stacked pages outside the form units is refused.
TEST(FormFile, OnlyValuesTheArithmeticCannotUseAreRefused)
{
    ProfileSandbox profile;
    const auto with = [](auto change) {
        StoredForm s;
        change(s);
        return FormFileBytes(2.0, s, B().count(0).b);
    };
    // The last page top at 190887 pitches of 11250 units still is an int; one more is not.
    const Bytes readable[] = {
        with([](StoredForm& s) { s.width = 0; }),
        with([](StoredForm& s) { s.height = -5000; }),
        with([](StoredForm& s) { s.height = 11000; s.pages = 190888; }),
    };
    for (const Bytes& bytes : readable)
        EXPECT_NO_THROW(LoadDoc(bytes));
    EXPECT_EQ(LoadDoc(readable[2])->m_pageProcessed.size(), 190888u);

    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"units per inch 0", with([](StoredForm& s) { s.units = 0; })},
        {"units per inch negative", with([](StoredForm& s) { s.units = -1000; })},
        {"no pages", with([](StoredForm& s) { s.pages = 0; })},
        {"negative page count", with([](StoredForm& s) { s.pages = -1; })},
        {"pages beyond the form units", with([](StoredForm& s) { s.height = 11000; s.pages = 190889; })},
        {"pages beyond the form units, no height", with([](StoredForm& s) { s.height = -100; s.pages = 0x7FFFFFFF; })},
    };
    for (const Case& c : cases)
        EXPECT_THROW(LoadDoc(c.bytes), ArchiveError) << c.what;
    Bytes nan = FormFileBytes(2.0, StoredForm{}, B().count(0).b);
    std::fill(nan.begin(), nan.begin() + 8, 0xFF);
    EXPECT_THROW(LoadDoc(nan), ArchiveError);
}

// A text box is read with counts of cells and lines the form can draw (0 to
// 100, as the designer makes them); any other count, which every reading of
// the box would work through cell by cell, refuses the file.
TEST(FormFile, TextBoxCountsBeyondWhatTheFormDrawsAreRefused)
{
    ProfileSandbox profile;
    const auto withBox = [](auto change) {
        CFormsDoc doc;
        doc.SetCatalogue(nullptr);
        TextBoxAttributes a = TextBoxAttributes::NewField();
        a.m_fieldName = "Keys";
        change(a);
        doc.AddTextBox(a, 1);
        return doc.SaveToBytes();
    };
    const auto load = [](const std::vector<BYTE>& bytes) {
        CFormsDoc doc;
        doc.SetCatalogue(nullptr);
        doc.LoadFromBytes(bytes);
    };
    EXPECT_NO_THROW(load(withBox([](TextBoxAttributes& a) { a.m_boxCount = a.m_boxCount2 = a.m_lineCount = 100; })));
    EXPECT_NO_THROW(load(withBox([](TextBoxAttributes& a) { a.m_boxCount = a.m_boxCount2 = a.m_lineCount = 0; })));
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"cells", withBox([](TextBoxAttributes& a) { a.m_boxCount = 100000000; })},
        {"second cells", withBox([](TextBoxAttributes& a) { a.m_boxCount2 = 101; })},
        {"lines", withBox([](TextBoxAttributes& a) { a.m_lineCount = 100000000; })},
        {"negative cells", withBox([](TextBoxAttributes& a) { a.m_boxCount = -5; })},
    };
    for (const Case& c : cases)
        EXPECT_THROW(load(c.bytes), ArchiveError) << c.what;
}

// A file that breaks off is refused, and the document keeps what stood before
// the break: the header fields and the items read whole.
TEST(FormFile, DamagedFilesAreRefusedWithWhatWasReadKept)
{
    ProfileSandbox profile;
    const StoredForm s;
    const Bytes header = FormFileBytes(2.0, s, {});
    const Bytes good = FormFileBytes(2.0, s, TwoMarks());
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        CFormsDoc doc;
        doc.SetCatalogue(nullptr);
        EXPECT_THROW(doc.LoadFromBytes(cut), ArchiveError) << n;
        if (n > header.size()) {
            EXPECT_EQ(doc.m_databaseName, s.database) << n;
        }
    }
    // Cut inside the second item: the first one is kept.
    const Bytes cut(good.begin(), good.end() - 3);
    CFormsDoc doc;
    doc.SetCatalogue(nullptr);
    EXPECT_THROW(doc.LoadFromBytes(cut), ArchiveError);
    ASSERT_EQ(doc.m_items.size(), 1u);
    EXPECT_EQ(doc.m_items[0]->m_name, "TopLeft1");
}

// A file larger than any form is refused before a byte of it is read: here
// a blank form followed by zeros up to one byte past the limit, a sparse file
// that takes no room on disk.
TEST(FormFile, FilesLargerThanAnyFormAreRefusedUnread)
{
    ProfileSandbox profile;
    TempFolder folder;
    const std::filesystem::path path = folder / "Huge.crf";
    CFormsDoc blank;
    blank.SetCatalogue(nullptr);
    blank.SaveFile(path);
    std::filesystem::resize_file(path, kLargestFormFile + 1);
    CFormsDoc doc;
    doc.SetCatalogue(nullptr);
    try {
        doc.LoadFile(path);
        ADD_FAILURE() << "loaded";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveError::Kind::Malformed);
        EXPECT_STREQ(e.what(), "the file is larger than 256 MB");
    }
}

// A folder given as the form to open (a name on the command line) is refused
// as a file that cannot be opened.
TEST(FormFile, AFolderIsRefusedAsAFileThatCannotBeOpened)
{
    ProfileSandbox profile;
    TempFolder folder;
    CFormsDoc doc;
    doc.SetCatalogue(nullptr);
    try {
        doc.LoadFile(folder.Path());
        ADD_FAILURE() << "loaded";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveError::Kind::Io);
    }
}

TEST(FormFile, FullFormRoundTripsToIdenticalBytes)
{
    ProfileSandbox profile;
    CFormsDoc doc;
    doc.SetCatalogue(nullptr);
    doc.m_pageCount = 3;
    doc.m_formTitle = "Everything";
    doc.m_valueSetNames = {"Set"};
    doc.m_plainFormIdBoxes = FALSE;
    doc.CreateRegMarks();
    doc.AddFormTitle("Everything", 1);
    doc.AddFormIDNumberBoxes("0042");
    for (auto& item : SampleItems())
        doc.m_items.push_back(std::move(item));
    // A group of two on page 2 and one on page 3.
    doc.FindItem("Name")->SetGroupName("0");
    doc.FindItem("Choice")->SetGroupName("0");
    doc.FindItem("Box")->SetGroupName("1");
    doc.RebuildGroupList();

    const Bytes first = doc.SaveToBytes();
    auto again = LoadDoc(first);
    EXPECT_EQ(again->m_pageCount, 3);
    EXPECT_EQ(again->m_items.size(), doc.m_items.size());
    for (std::size_t i = 0; i < doc.m_items.size(); ++i)
        EXPECT_EQ(again->m_items[i]->GetDisplayName(), doc.m_items[i]->GetDisplayName());
    ASSERT_EQ(again->m_groups.size(), 2u);
    ASSERT_TRUE(again->FindGroup("0"));
    EXPECT_EQ(again->FindGroup("0")->m_members.size(), 2u);
    EXPECT_EQ(again->GetFormIDNumber(), "0042");
    EXPECT_EQ(dynamic_cast<CTextBox&>(*again->FindItem("Name:0")).m_valueSets.size(), 1u);
    EXPECT_EQ(again->SaveToBytes(), first);
}
