// The writable rectangles of a printed page lie on the renderer's pixel grid:
// every pixel inside is paper, and the item's outline lies just around it.
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formmodel/checkbox.h"
#include "formmodel/formsdoc.h"
#include "formmodel/items.h"
#include "formmodel/pagerender.h"
#include "formmodel/printedcells.h"
#include "formmodel/textbox.h"
#include "platform/dib.h"
#include "testsupport/guienv.h"

namespace {

// A two-page form: on page 1 a US date (cells in three parts), a text field
// of two lines, a round check-box group of two boxes per line and a barcode
// box; on page 2 an image box.
std::unique_ptr<CFormsDoc> CellForm()
{
    auto doc = std::make_unique<CFormsDoc>();
    doc->m_width = 4500;
    doc->m_height = 5500;
    doc->m_pageCount = 2;
    doc->m_pageProcessed.assign(2, 0);
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_title = "";
    t.m_cellWidth = 0.3;
    t.m_cellHeight = 0.4;
    t.m_cellGap = 0.08;
    t.m_x = 0.5;
    t.m_y = 0.5;
    t.m_fieldName = "When";
    t.m_fieldFormat = FF_DATE_US;
    t.m_boxCount = 6;
    doc->AddTextBox(t, 1);
    t.m_fieldName = "Note";
    t.m_fieldFormat = FF_TEXT;
    t.m_charMask = CM_UPPER_BOXED;
    t.m_boxCount = 4;
    t.m_lineCount = 2;
    t.m_y = 1.2;
    doc->AddTextBox(t, 1);

    CheckBoxAttributes c;
    c.m_titleFont = c.m_labelFont = DefaultTextFont();
    c.m_fieldName = "Pick";
    c.m_labels = "A;B;C";
    c.m_labelPosition = LABEL_RIGHT;
    c.m_x = 0.5;
    c.m_y = 2.4;
    c.m_boxWidth = c.m_boxHeight = 0.25;
    c.m_spacing = 0.6;
    c.m_lineSpacing = 0.2;
    c.m_lineWidth = 20;
    c.m_boxesPerLine = 2;
    c.m_squareShape = FALSE;
    doc->AddCheckBox(c, 1);

    doc->AddBarCodeBox({.name = "Code", .x = 0.5, .y = 3.5, .width = 2.5, .height = 0.6, .penWidth = 10,
                        .penStyle = PS_SOLID, .color = kDefaultDropoutColor});
    doc->AddImageBox({.name = "Photo", .x = 0.5, .y = doc->PageTop(2) + 1.0, .width = 1.5, .height = 1.0,
                      .penWidth = 20, .penStyle = PS_SOLID, .color = 0});
    return doc;
}

bool Paper(const BITMAPINFOHEADER* h, int x, int y)
{
    const BYTE* row = DibBits(h) + DibRowBytes(h->biWidth, h->biBitCount) * static_cast<std::size_t>(h->biHeight - 1 - y);
    return row[x * 3] == 255 && row[x * 3 + 1] == 255 && row[x * 3 + 2] == 255;
}

} // namespace

TEST(PrintedCells, ListsCellsLineByLineAndBoxesInLabelOrderOnTheirOwnPage)
{
    auto form = CellForm();
    const std::vector<PrintedCell> page1 = PrintedCells(*form, 1, 200);
    std::vector<std::string> seen;
    for (const PrintedCell& c : page1)
        seen.push_back(c.item + " " + c.kind + " " + std::to_string(c.index));
    ASSERT_EQ(seen, (std::vector<std::string>{"When cell 0", "When cell 1", "When cell 2", "When cell 3", "When cell 4",
                                              "When cell 5", "Note cell 0", "Note cell 1", "Note cell 2", "Note cell 3",
                                              "Note cell 4", "Note cell 5", "Note cell 6", "Note cell 7",
                                              "Pick checkbox 0", "Pick checkbox 1", "Pick checkbox 2",
                                              "Code barcode 0"}));
    // The date's parts leave room for the dashes; the second line lies below the first.
    EXPECT_GT(page1[2].left - page1[1].right, page1[1].left - page1[0].right);
    EXPECT_EQ(page1[10].left, page1[6].left);
    EXPECT_GT(page1[10].top, page1[9].bottom);
    // Two boxes per line: the third starts the next line.
    EXPECT_EQ(page1[16].left, page1[14].left);
    EXPECT_GT(page1[16].top, page1[14].bottom);

    const std::vector<PrintedCell> page2 = PrintedCells(*form, 2, 200);
    ASSERT_EQ(page2.size(), 1u);
    EXPECT_EQ(page2[0].item + " " + page2[0].kind, "Photo image");
    EXPECT_NEAR(page2[0].top, 200, 4) << "relative to the top of its own page";

    EXPECT_TRUE(PrintedCells(*form, 3, 200).empty());
    EXPECT_TRUE(PrintedCells(*form, 1, 5).empty());
}

// A damaged form file can hold any width or place: such items list no cells
// (as they are not drawn), and the sound ones are listed as ever.
TEST(PrintedCells, ItemsWithWidthsOrPlacesBeyondAnyFormListNoCells)
{
    auto form = CellForm();
    const std::size_t sound = PrintedCells(*form, 1, 200).size();
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = "Wide";
    t.m_x = t.m_y = 3;
    form->AddTextBox(t, 1)->m_lineWidth = std::numeric_limits<int>::max();
    CheckBoxAttributes c;
    c.m_fieldName = "WideBox";
    c.m_labels = "A";
    c.m_x = c.m_y = 3.5;
    c.m_boxWidth = c.m_boxHeight = 0.25;
    form->AddCheckBox(c, 1)->m_lineWidth = std::numeric_limits<int>::max();
    form->AddImageBox({.name = "Pen", .x = 1, .y = 4, .width = 1, .height = 1, .penWidth = 10})->m_penWidth =
        std::numeric_limits<int>::max();
    form->AddImageBox({.name = "Far", .x = 1, .y = 4, .width = 1, .height = 1, .penWidth = 10})->m_x = 1e300;
    form->AddImageBox({.name = "NaN", .x = 1, .y = 4, .width = 1, .height = 1, .penWidth = 10})->m_y =
        std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(PrintedCells(*form, 1, 200).size(), sound);

    // Cells and boxes whose places would run beyond the coordinates list none.
    TextBoxAttributes address = TextBoxAttributes::NewField();
    address.m_fieldFormat = FF_EMAIL_FIXED;
    address.m_boxCount = address.m_boxCount2 = 100;
    address.m_cellWidth = address.m_cellGap = 999;
    EXPECT_TRUE(CTextBox(address, 1).CellRects(10000).empty());
    CheckBoxAttributes rows;
    for (int i = 0; i < 400; ++i)
        rows.m_labels += "L" + std::to_string(i) + ";";
    rows.m_x = rows.m_y = 1;
    rows.m_boxWidth = 0.2;
    rows.m_boxHeight = rows.m_lineSpacing = 900;
    rows.m_boxesPerLine = 1;
    EXPECT_TRUE(CCheckBox(rows, 1).BoxRects(5000).empty());
}

TEST(PrintedCells, TheInsideIsPaperAndTheOutlineLiesAroundIt)
{
    auto form = CellForm();
    for (int page : {1, 2})
        // Resolutions where the outline's inner edge falls on a pixel's edge as well as between pixels.
        for (int dpi : {72, 150, 200, 240, 300, 400, 600}) {
            SCOPED_TRACE("page " + std::to_string(page) + " at " + std::to_string(dpi) + " dpi");
            std::vector<CFormItem*> items;
            for (const auto& item : form->m_items)
                items.push_back(item.get());
            FormDrawContext ctx = form->MakeDrawContext();
            const GlobalHandle dib = RenderPage(items, form->Geometry(), ctx, page, dpi);
            ASSERT_TRUE(dib);
            GlobalLockGuard<BITMAPINFOHEADER> head(dib.get());
            const BITMAPINFOHEADER* h = head.get();
            for (const PrintedCell& c : PrintedCells(*form, page, dpi)) {
                SCOPED_TRACE(c.item + " " + c.kind + " " + std::to_string(c.index));
                ASSERT_TRUE(c.left >= 0 && c.top >= 0 && c.right <= h->biWidth && c.bottom <= h->biHeight);
                int ink = 0;
                for (int y = c.top; y < c.bottom; ++y)
                    for (int x = c.left; x < c.right; ++x)
                        ink += Paper(h, x, y) ? 0 : 1;
                EXPECT_EQ(ink, 0);
                // Some of the outline within a few pixels outside, on each
                // side (a round box's further out from its inscribed square).
                const bool round = std::string(c.kind) == "checkbox";
                const int reach = std::max(3, dpi / 40) + (round ? (c.right - c.left) / 2 : 0);
                auto outlineNear = [&](int x0, int y0, int dx, int dy) {
                    for (int k = 1; k <= reach; ++k)
                        if (!Paper(h, x0 + k * dx, y0 + k * dy))
                            return true;
                    return false;
                };
                const int midX = (c.left + c.right) / 2, midY = (c.top + c.bottom) / 2;
                EXPECT_TRUE(outlineNear(c.left, midY, -1, 0));
                EXPECT_TRUE(outlineNear(c.right - 1, midY, 1, 0));
                EXPECT_TRUE(outlineNear(midX, c.top, 0, -1));
                EXPECT_TRUE(outlineNear(midX, c.bottom - 1, 0, 1));
            }
        }
}
