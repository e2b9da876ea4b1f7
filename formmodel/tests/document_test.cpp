// The document's defaults, page geometry, item queries and the Tab order of
// its data fields.
#include <gtest/gtest.h>

#include "platform/services/messagebox.h"
#include "scripteditor.h"
#include "testsupport/itemhost.h"

namespace {

using Strings = std::vector<std::string>;

// Only the field name and the position in inches are set; every other attribute keeps its default.
CTextBox* Field(CFormsDoc& doc, const char* name, double x, double y)
{
    TextBoxAttributes a;
    a.m_fieldName = name;
    a.m_x = x;
    a.m_y = y;
    return doc.AddTextBox(a, 1);
}

std::string NameOf(const CFormItem* item)
{
    // Gives "(none)" for a null pointer, so a failed lookup shows up in the expectation message
    // instead of being dereferenced.
    return item ? item->GetDisplayName() : "(none)";
}

} // namespace

TEST(Document, DefaultsComeFromTheSettings)
{
    // The first block checks the built-in defaults with an empty profile. The second document
    // reads the values written below.
    ProfileSandbox profile;
    {
        CFormsDoc doc;
        EXPECT_EQ(doc.m_dropoutColor, 0xFFFFCDu);
        EXPECT_FALSE(doc.m_customDropout);
        EXPECT_EQ(doc.m_regMarkColor, 0u);
        EXPECT_TRUE(doc.m_showProcessWarnings);
        EXPECT_STREQ(doc.m_valueFont.lfFaceName, "Quillet");
        EXPECT_EQ(doc.m_valueFont.lfHeight, -21);
        EXPECT_EQ(doc.m_valueFont.lfOutPrecision, 3);
        EXPECT_EQ(doc.m_formIdFont, doc.m_valueFont);
        EXPECT_EQ(doc.m_pageProcessed, std::vector<BYTE>{0});
        doc.OnNewDocument();
        EXPECT_EQ(doc.m_formTitle, "New Form");
        EXPECT_EQ(doc.m_databaseName, "New Database");
    }
    WriteProfileString("Form Control Prefs", "DatabaseDirectory", "/data/forms-db");
    WriteProfileInt("Form Control Prefs", "DropoutColorRed", 255);
    WriteProfileInt("Form Control Prefs", "RegmarkColorBlue", 128);
    WriteProfileInt("Scan Control Prefs", "ShowProcessWarnings", 0);
    CFormsDoc doc;
    // COLORREF keeps red in its low byte, so a red value of 255 turns 0xFFFFCD into 0xFFFFFF.
    // Setting any dropout value also turns on m_customDropout.
    EXPECT_EQ(doc.m_dropoutColor, 0xFFFFFFu);
    EXPECT_TRUE(doc.m_customDropout);
    EXPECT_EQ(doc.m_regMarkColor, RGB(0, 0, 128));
    EXPECT_FALSE(doc.m_showProcessWarnings);
    EXPECT_EQ(doc.GetDatabaseFolder(), "/data/forms-db");
}

TEST(Document, PagesStackWithAGapThatBelongsToNoPage)
{
    ProfileSandbox profile;
    CFormsDoc doc;
    doc.m_pageCount = 2;
    CBox* box = doc.AddBox(
        {.name = "B", .x = 0, .y = 0, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    const struct {
        LONG x, y;
        int page;
    } rows[] = {
        {0, 0, 1}, {8499, 10999, 1}, {0, 11000, -1}, {0, 11249, -1}, {0, 11250, 2},
        {100, 22249, 2}, {100, 22250, -1}, {8500, 500, -1}, {-1, 500, -1},
    };
    for (const auto& r : rows) {
        box->m_rect = RECT{r.x, r.y, r.x + 10, r.y + 10};
        EXPECT_EQ(doc.GetItemPage(box), r.page) << r.x << ", " << r.y;
        EXPECT_EQ(doc.IsItemOnPage(box, 1), r.page == 1);
        EXPECT_EQ(doc.IsItemOnPage(box, 2), r.page == 2);
    }
}

TEST(Document, ItemQueries)
{
    ProfileSandbox profile;
    CFormsDoc doc;
    // The items rectangle always includes the origin: an empty form gives {0,0,1,1}, and A's
    // unnormalised rectangle counts from 1000 to 3000.
    EXPECT_EQ(doc.GetItemsRect(), (RECT{0, 0, 1, 1}));
    CBox* a = doc.AddBox(
        {.name = "A", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    CBox* b = doc.AddBox(
        {.name = "B", .x = 2, .y = 2, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    a->m_rect = RECT{3000, 1000, 1000, 2000}; // not normalised
    b->m_rect = RECT{2000, 2000, 4000, 5000};
    EXPECT_EQ(doc.GetItemsRect(), (RECT{0, 0, 4000, 5000}));
    EXPECT_EQ(doc.GetPrevItem(b), a);
    EXPECT_EQ(doc.GetPrevItem(a), nullptr);

    // Grouped names carry a ":group" suffix, so "B" is no longer found. Bounds are empty until
    // RebuildGroupList makes the group record; after that they are the union of both members.
    b->SetGroupName("0");
    EXPECT_EQ(doc.GetItemBounds(b), RECT{}); // no group record yet
    a->SetGroupName("0");
    doc.RebuildGroupList();
    EXPECT_EQ(doc.GetItemBounds(b), (RECT{1000, 1000, 4000, 5000}));
    EXPECT_EQ(doc.FindItem("B"), nullptr);
    EXPECT_EQ(doc.FindItem("B:0"), b);

    b->SetSelected(TRUE);
    a->SetSelected(TRUE);
    EXPECT_TRUE(doc.IsPrimarySelection(a));
    EXPECT_FALSE(doc.IsPrimarySelection(b));
    double x = 0, y = 0;
    // The result 1,1 is A's position in inches from creation, not its changed rectangle.
    EXPECT_TRUE(doc.GetTopLeftSelected(x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);

    CBox stranger({.name = "S", .x = 0, .y = 0, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    // DeleteItem returns the number of items removed: 0 for null and 0 for an item that is not in
    // the document.
    EXPECT_EQ(doc.DeleteItem(nullptr), 0);
    EXPECT_EQ(doc.DeleteItem(&stranger), 0);
    EXPECT_EQ(doc.DeleteItem(a), 1);
    EXPECT_EQ(doc.m_items.size(), 1u);
    EXPECT_EQ(doc.GetItemBounds(b), b->m_rect); // the group no longer holds the deleted member
}

// Tab walks the rows of every page, reaching fields right of the last whole
// inch of the page width and below the first page; Shift+Tab walks back.
TEST(Document, TabReachesEveryFieldOnEveryPage)
{
    ProfileSandbox profile;
    CFormsDoc doc;
    doc.m_pageCount = 2;
    Field(doc, "Left", 1.0, 1.0);
    Field(doc, "Edge", 8.2, 1.15); // same row: tops 0.15 in apart
    Field(doc, "Mid", 4.0, 1.1);
    Field(doc, "FormIDNumber1", 7.0, 1.0);
    CheckBoxAttributes c;
    c.m_fieldName = "Check";
    c.m_x = 2.0;
    c.m_y = 3.0;
    doc.AddCheckBox(c, 1);
    Field(doc, "Page2", 1.0, 12.0);
    doc.AddBox({.name = "NotAField",
                .x = 0.5,
                .y = 2.0,
                .width = 1,
                .height = 1,
                .penWidth = 1,
                .fill = FALSE,
                .fillColor = 0});

    // Fields in the same row are walked left to right: Mid at 1.1 in and Edge at 1.15 in share
    // Left's row. FormIDNumber1 and the plain box are never visited, and after Page2 the walk
    // wraps round to Left.
    const Strings forward = {"Left", "Mid", "Edge", "Check", "Page2", "Left"};
    std::string at = "Left";
    for (std::size_t i = 1; i < forward.size(); ++i) {
        double x, y;
        GetItemPosition(*doc.FindItem(at), x, y);
        at = NameOf(doc.FindNextDataField(x, y, FALSE));
        EXPECT_EQ(at, forward[i]) << "after " << forward[i - 1];
    }
    // Runs i from 5 down to 1, so the backward wrap from Left to Page2 is checked too.
    for (std::size_t i = forward.size() - 1; i > 0; --i) {
        double x, y;
        GetItemPosition(*doc.FindItem(forward[i]), x, y);
        EXPECT_EQ(NameOf(doc.FindPrevDataField(x, y, FALSE)), forward[i - 1]) << "before " << forward[i];
    }
}

TEST(Document, TabSkipsRepeatedGroupsInDatabaseModeAndEndsOnEmptyForms)
{
    ProfileSandbox profile;
    CFormsDoc doc;
    // An empty form has no next or previous field.
    EXPECT_EQ(doc.FindNextDataField(0, 0, FALSE), nullptr);
    EXPECT_EQ(doc.FindPrevDataField(0, 0, FALSE), nullptr);
    Field(doc, "Row0", 1.0, 2.0)->SetGroupName("0");
    Field(doc, "Row1", 1.0, 3.0)->SetGroupName("1");
    Field(doc, "Total", 1.0, 5.0);
    doc.m_databaseMode = TRUE;
    // In database mode the walk skips the repeated row Row1. With m_fromScannedPage also set, Row1
    // is reached, shown with its group suffix.
    EXPECT_EQ(NameOf(doc.FindNextDataField(1.0, 2.0, FALSE)), "Total");
    doc.m_fromScannedPage = TRUE;
    EXPECT_EQ(NameOf(doc.FindNextDataField(1.0, 2.0, FALSE)), "Row1:1");
}

TEST(Document, WarnsOfItemsOutsideTheFormWithoutChangingThem)
{
    ProfileSandbox profile;
    MessageRecorder messages;
    CFormsDoc doc;
    CBox* inside = doc.AddBox(
        {.name = "Inside", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    CBox* wide = doc.AddBox(
        {.name = "Wide", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    CBox* low = doc.AddBox(
        {.name = "Low", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    // The limits are 8250 on the right and 10500 at the bottom; one unit past either is reported,
    // and grouped items are listed with their suffix.
    inside->m_rect = RECT{1000, 1000, 8250, 10500};
    wide->m_rect = RECT{1000, 1000, 8251, 2000};
    low->m_rect = RECT{1000, 1000, 2000, 10501};
    low->SetGroupName("0");
    doc.WarnItemsOutsideForm();
    EXPECT_EQ(messages.Texts(), Strings{"Warning: Items extend outside of the form!\n\nItems:\n\tWide\n\tLow:0\n"});
    messages.Clear();
    // The warning left the rectangles as they were, so pulling them back inside produces no
    // message.
    wide->m_rect.right = 8250;
    low->m_rect.bottom = 10500;
    doc.WarnItemsOutsideForm();
    EXPECT_TRUE(messages.Texts().empty());
}
