// Item behaviour that does not depend on drawing: moving, cloning, editing,
// names, the text box's masks and cell extent, the check box's labels.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/dib.h"
#include "platform/services/messagebox.h"
#include "testsupport/sampleitems.h"
#include "testsupport/itemhost.h"

// The display name is the bare name until a group is set, then "name:group"; ToggleSelected
// returns the new state, and an item starts unselected, so the first toggle gives true.
TEST(Item, DisplayNameCarriesTheGroup)
{
    CLine a({.name = "Name", .x1 = 0, .y1 = 0, .x2 = 1, .y2 = 1, .penWidth = 1});
    EXPECT_EQ(a.GetDisplayName(), "Name");
    EXPECT_FALSE(a.HasGroup());
    a.SetGroupName("0");
    EXPECT_EQ(a.GetDisplayName(), "Name:0");
    EXPECT_TRUE(a.HasGroup());
    EXPECT_TRUE(a.ToggleSelected());
    EXPECT_FALSE(a.ToggleSelected());
}

// Positions are in units and m_rect is in thousandths, so x 1.004 pairs with left 1004 and a move
// of 100 is 0.1 units.
TEST(Item, MoveAsksTheFormAndSnapsToTheGrid)
{
    TestHost host;
    CBox box({.name = "B", .x = 1.004, .y = 2.0, .width = 1, .height = 1, .penWidth = 10, .fillColor = 0});
    box.m_rect = RECT{1004, 2000, 2004, 3000};
    // Cleared so the test can see whether Move sets it again.
    box.m_recalc = FALSE;

    host.refuse = true;
    // A refused move returns false and leaves position and recalc flag as they were.
    EXPECT_FALSE(box.Move(&host, 100, 50));
    // The form is asked about the rectangle the move would give: 1004+100=1104 and 2000+50=2050 on
    // the left and top, the same offset on the other sides.
    EXPECT_EQ(host.asked.back(), (RECT{1104, 2050, 2104, 3050}));
    EXPECT_EQ(box.m_x, 1.004);
    EXPECT_FALSE(box.m_recalc);

    host.refuse = false;
    host.snap = true;
    // A zero move with snapping on still snaps: x 1.004 becomes 1.00, a 0.01 grid in these checks,
    // and the item is marked for recalculation.
    EXPECT_TRUE(box.Move(&host, 0, 0));
    EXPECT_DOUBLE_EQ(box.m_x, 1.00);
    EXPECT_TRUE(box.m_recalc);
    EXPECT_EQ(box.m_rect, (RECT{1004, 2000, 2004, 3000})); // stale until drawn

    // Values halfway between grid lines round up here: 0.005 goes to 0.01 and 0.015 to 0.02.
    CBox half({.name = "H", .x = 0.005, .y = 0.015, .width = 1, .height = 1, .penWidth = 10, .fillColor = 0});
    EXPECT_TRUE(half.Move(&host, 0, 0));
    EXPECT_DOUBLE_EQ(half.m_x, 0.01);
    EXPECT_DOUBLE_EQ(half.m_y, 0.02);

    host.snap = false;
    // A text item moves its rectangle at once as well as its position: 900+500=1400 and
    // 900-250=650, while x 1.0+0.5=1.5 and y 1.0-0.25=0.75.
    CText text({.name = "T", .text = "x", .x = 1.0, .y = 1.0, .pointSize = 10});
    text.m_rect = RECT{900, 900, 1100, 1100};
    EXPECT_TRUE(text.Move(&host, 500, -250));
    EXPECT_EQ(text.m_rect, (RECT{1400, 650, 1600, 850}));
    EXPECT_DOUBLE_EQ(text.m_x, 1.5);
    EXPECT_DOUBLE_EQ(text.m_y, 0.75);

    // A line moves both end points by the same offset: 1000 thousandths is 1.0 on x and 500 is 0.5
    // on y.
    CLine line({.name = "L", .x1 = 1.0, .y1 = 1.0, .x2 = 3.0, .y2 = 2.0, .penWidth = 10});
    EXPECT_TRUE(line.Move(&host, 1000, 500));
    EXPECT_DOUBLE_EQ(line.m_x1, 2.0);
    EXPECT_DOUBLE_EQ(line.m_x2, 4.0);
    EXPECT_DOUBLE_EQ(line.m_y1, 1.5);
    EXPECT_DOUBLE_EQ(line.m_y2, 2.5);

    // Resize reports success but, as checked here, leaves the second end point's x at 4.0.
    EXPECT_TRUE(line.Resize(&host, 5, 5));
    EXPECT_DOUBLE_EQ(line.m_x2, 4.0);
}

// Every sample item is given the same rectangle, selection, recalc flag and group before cloning,
// so each check below covers every item class.
TEST(Item, ClonesFollowTheirOwnRules)
{
    ItemList items = SampleItems();
    for (auto& item : items) {
        item->m_rect = RECT{1, 2, 3, 4};
        item->m_selected = TRUE;
        item->m_recalc = FALSE;
        item->SetGroupName("G");
        auto clone = item->Clone();
        EXPECT_EQ(clone->GetRuntimeClass(), item->GetRuntimeClass());
        // The clone keeps the group, so its display name is the source name followed by ":G".
        EXPECT_EQ(clone->GetDisplayName(), "" + item->m_name + ":G");
        EXPECT_EQ(clone->m_rect, (RECT{1, 2, 3, 4}));
        EXPECT_FALSE(clone->m_selected);
        // A clone never starts selected and always starts marked for recalculation, whatever the
        // source's flags.
        EXPECT_TRUE(clone->m_recalc);
    }

    auto* text = static_cast<CText*>(items[0].get());
    // Cloning a text item drops its value sets.
    EXPECT_TRUE(static_cast<CText*>(text->Clone().get())->m_valueSets.empty());

    // The clone's picture is its own.
    auto* dib = static_cast<CDib*>(items[3].get());
    // The clone gets its own global block, and destroying it must leave the source picture
    // readable, still 16 wide.
    auto dibClone = dib->Clone();
    HGLOBAL copy = static_cast<CDib*>(dibClone.get())->m_picture.get();
    EXPECT_NE(copy, dib->m_picture.get());
    dibClone.reset();
    EXPECT_EQ(DibWidth(GlobalLockGuard<BITMAPINFOHEADER>(dib->m_picture.get()).get()), 16);

    // Capture clones start without a picture.
    EXPECT_FALSE(static_cast<CImageBox*>(items[4]->Clone().get())->m_image);

    // Fields are set away from their defaults so the checks show which ones a text box clone
    // copies and which it resets.
    auto* tb = static_cast<CTextBox*>(items[7].get());
    tb->m_editable = FALSE;
    tb->m_points = 5;
    tb->m_confidence2 = 1;
    tb->m_showValue = TRUE;
    tb->m_textValue = "X";
    auto tbClone = tb->Clone();
    auto* tc = static_cast<CTextBox*>(tbClone.get());
    // Editable, showValue, the text value and the value sets are reset; points, confidence2 and
    // the dictionary list are copied.
    EXPECT_TRUE(tc->m_editable);
    EXPECT_EQ(tc->m_points, 5);
    EXPECT_EQ(tc->m_confidence2, 1);
    EXPECT_FALSE(tc->m_showValue);
    EXPECT_EQ(tc->m_textValue, "");
    EXPECT_TRUE(tc->m_valueSets.empty());
    EXPECT_EQ(tc->m_dictionaries, std::vector<std::string>{"names"});

    // Registration marks are made by the program and stay non-editable.
    EXPECT_FALSE(items[6]->Clone()->m_editable);
}

TEST(Item, SetReplacesAttributesAndTellsTheForm)
{
    ProfileSandbox profile;
    TestHost host;
    TextBoxAttributes a = TextBoxAttributes::NewField();
    a.m_fieldName = "Age";
    a.m_charMask = CM_DIGITS_BOXED;
    // The constructor derives the recognition mask from the attributes' character mask.
    CTextBox box(a, 1);
    box.SetGroupName("G");
    box.m_selected = TRUE;
    box.m_textValue = "42";
    EXPECT_EQ(box.m_recognitionMask, CM_DIGITS_BOXED);

    a.m_fieldName = "Years";
    a.m_charMask = CM_DIGITS_FREE;
    // Set replaces name and masks but keeps the group, the selection and the entered value, and
    // tells the form once that the document changed.
    box.Set(&host, a, 1);
    EXPECT_EQ(box.m_name, "Years");
    EXPECT_EQ(box.m_recognitionMask, CM_DIGITS_FREE);
    EXPECT_EQ(box.GetDisplayName(), "Years:G");
    EXPECT_TRUE(box.m_selected);
    EXPECT_EQ(box.m_textValue, "42");
    // Changing only name and mask is not reported as a change to the item list.
    EXPECT_EQ(host.itemsChanged, 0);
    EXPECT_EQ(host.modified, 1);

    a.m_storeAsText = !a.m_storeAsText; // text column to memo column
    box.Set(&host, a, 1);
    // Flipping m_storeAsText is the change that counts as an item-list change here.
    EXPECT_EQ(host.itemsChanged, 1);

    CheckBoxAttributes c;
    c.m_squareShape = TRUE;
    CCheckBox check(c, 1);
    // The shape code follows m_squareShape both at construction and on Set.
    EXPECT_EQ(check.m_boxShapeCode, BOXSHAPE_SQUARE);
    c.m_squareShape = FALSE;
    check.Set(&host, c, 1);
    EXPECT_EQ(check.m_boxShapeCode, BOXSHAPE_ROUND);
}

TEST(Item, BitmapSetReadsTheFileOrKeepsTheItem)
{
    TestHost host;
    MessageRecorder messages;
    CDib dib({.name = "D", .x = 0, .y = 0, .width = 1, .height = 1, .path = "old.bmp"}, SampleDib(8, 2, 1));
    // A path that cannot be opened shows one message, returns false and leaves name and path as
    // before.
    EXPECT_FALSE(
        dib.Set(&host, {.name = "New", .x = 1, .y = 1, .width = 2, .height = 2, .path = "/nonexistent/picture.bmp"}));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Failed to open bitmap file"});
    EXPECT_EQ(dib.m_name, "D");
    EXPECT_EQ(dib.m_path, "old.bmp");

    // The path is the program's text (cp1252); the name on disk is UTF-8.
    const std::string stem = (std::filesystem::temp_directory_path() / "ordavo-items-").string() +
                             std::to_string(::getpid()) + "-caf";
    // The file is written under the UTF-8 spelling of the name, and Set below is given the
    // single-byte spelling.
    const std::filesystem::path path = stem + "\xC3\xA9.bmp";
    {
        GlobalHandle pic(SampleDib(24, 3, 1));
        ASSERT_TRUE(SaveDibToFile(pic.get(), path));
    }
    // Set finds the file by the single-byte spelling, replaces the picture (now 24 wide) and takes
    // the new name and path.
    EXPECT_TRUE(dib.Set(&host, {.name = "New", .x = 1, .y = 1, .width = 2, .height = 2, .path = stem + "\xE9.bmp"}));
    EXPECT_EQ(DibWidth(GlobalLockGuard<BITMAPINFOHEADER>(dib.m_picture.get()).get()), 24);
    EXPECT_EQ(dib.m_name, "New");
    EXPECT_EQ(dib.m_path, stem + "\xE9.bmp");
    std::filesystem::remove(path);

    // An empty path keeps the picture.
    EXPECT_TRUE(dib.Set(&host, {.name = "Kept", .x = 1, .y = 1, .width = 2, .height = 2}));
    EXPECT_TRUE(dib.m_picture);
    // Two successful Set calls give a count of 2, so the failed Set did not mark the document
    // modified.
    EXPECT_EQ(host.modified, 2);
}

TEST(TextBox, MasksAndFieldTypes)
{
    struct Row {
        CharType type;
        int boxed, free;
    } rows[] = {
        {CharType::Numeric, 2, 1},       {CharType::LowerCase, 8, 4},       {CharType::UpperCase, 32, 16},
        {CharType::MixedCase, 64, 128},  {CharType::Alphanumeric, 1024, 2048}, {CharType::Formatted, 8192, 16384},
    };
    // For every type the free mask counts as unlimited length and the boxed mask does not.
    CTextBox box;
    for (const Row& r : rows) {
        EXPECT_EQ(CharMaskFor(r.type, true), r.boxed);
        EXPECT_EQ(CharMaskFor(r.type, false), r.free);
        box.m_charMask = r.boxed;
        EXPECT_FALSE(box.IsUnlimitedLength()) << r.boxed;
        box.m_charMask = r.free;
        EXPECT_TRUE(box.IsUnlimitedLength()) << r.free;
    }
    EXPECT_EQ(FieldFormatName(FF_EMAIL_FIXED), "E-mail Address (Fixed)");
    EXPECT_EQ(FieldFormatListPosition(FF_SPECIFIED), 3);
    // A format number with no entry has an empty name, and -1 maps to no value-entry kind.
    EXPECT_EQ(FieldFormatName(24), "");
    EXPECT_EQ(ValueEntryKindFor(FF_DATE_EURO_LONG), ValueEntryKind::Date);
    EXPECT_EQ(ValueEntryKindFor(FF_NUMBER), ValueEntryKind::Integer);
    EXPECT_EQ(ValueEntryKindFor(FF_FLOAT), ValueEntryKind::Number);
    EXPECT_EQ(ValueEntryKindFor(FF_SPECIFIED), ValueEntryKind::Text);
    EXPECT_EQ(ValueEntryKindFor(-1), ValueEntryKind::None);

    // A form-ID item must be a text box named exactly "FormIDNumber1", case included; a text item
    // of that name and a null pointer do not count.
    box.m_name = "FormIDNumber1";
    EXPECT_TRUE(IsFormIdItem(&box));
    box.m_name = "formIDNumber1";
    EXPECT_FALSE(IsFormIdItem(&box));
    CText text({.name = "FormIDNumber1", .text = "", .x = 0, .y = 0, .pointSize = 10});
    EXPECT_FALSE(IsFormIdItem(&text));
    EXPECT_FALSE(IsFormIdItem(nullptr));
}

TEST(TextBox, CellExtentByFieldType)
{
    TestHost host;
    CTextBox box;
    box.m_x = 1.0;
    box.m_y = 2.0;
    box.m_cellWidth = 0.225;
    box.m_cellHeight = 0.275;
    box.m_cellGap = 0.02;
    // Four cells with three gaps give the plain width: 4*225 + 3*20 = 960.
    box.m_boxCount = 4;
    box.m_boxCount2 = 2;
    box.m_lineCount = 1;
    // W 225, H 275, G 20, halfW 112, halfH 137, G4 80
    struct Row {
        int type;
        int width;
    } rows[] = {
        {FF_TEXT, 960},
        {FF_DATE_US, 960 - (225 + 80)},
        {FF_FLOAT_1, 960 + 225 + 112},
        {FF_FLOAT_2, 960 + 20 + 450 + 112},
        {FF_ZIP4_US, 960 - (112 + 40)},
        {FF_DOLLARS_US, 960 + 225},
        {FF_DOLLARS_CENTS_EURO, 960 + 20 + 675 + 112},
        {FF_EMAIL_FIXED, 960 + 80 + 4 * 20 + 6 * 225},
    };
    // With one line and FALSE passed, every format gives one cell height, 275; only the width
    // depends on the format.
    for (const Row& r : rows) {
        box.m_fieldFormat = r.type;
        int w = 0, h = 0;
        box.GetCellExtent(&host, w, h, FALSE);
        EXPECT_EQ(w, r.width) << r.type;
        EXPECT_EQ(h, 275) << r.type;
    }
    box.m_fieldFormat = FF_DOLLARS_US;
    box.m_lineCount = 2;
    int w = 0, h = 0;
    // With TRUE passed and two lines the width is two cells and a gap, 2*225+20=470, and the
    // height is 4*275+3*20+275=1435.
    box.GetCellExtent(&host, w, h, TRUE);
    EXPECT_EQ(w, 2 * 225 + 20);
    EXPECT_EQ(h, 4 * 275 + 3 * 20 + 275);

    // Absurd stored sizes give a clamped extent, not an overflow.
    box.m_boxCount = INT_MAX;
    box.m_cellWidth = 1e300;
    box.GetCellExtent(&host, w, h, FALSE);
    // The width is clamped to INT_MAX.
    EXPECT_EQ(w, INT_MAX);
}

TEST(CheckBox, LabelsAndTheirPositions)
{
    CCheckBox box;
    box.m_labels = "Red;Green;Blue;";
    // A trailing separator adds no empty label.
    EXPECT_EQ(box.Labels(), (std::vector<std::string>{"Red", "Green", "Blue"}));
    // Positions are counted from 1 and matched case-sensitively; a value not found gives -1.
    EXPECT_EQ(box.IndexOfValue("Green"), 2);
    EXPECT_EQ(box.IndexOfValue("green"), -1);
    // Empty input gives no tokens, a leading separator gives an empty first token, and a separator
    // can be more than one character.
    EXPECT_EQ(SplitTokens("", ";"), std::vector<std::string>{});
    EXPECT_EQ(SplitTokens(";a", ";"), (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(SplitTokens("a\r\nb", "\r\n"), (std::vector<std::string>{"a", "b"}));
}
