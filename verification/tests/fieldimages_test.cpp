// Where a field's images are cut: the runs of cells of each field type, and
// the rows of a check-box group.
#include <cmath>

#include <gtest/gtest.h>

#include "formmodel/checkbox.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"
#include "verification/fieldimages.h"

namespace {

// A text box of the type with its first cell at (1, 2) in, cells of 0.2 x
// 0.3 in with gaps of 0.05 in.
CTextBox TextBox(int type, int cells = 4, int cells2 = 0, int lines = 1, BOOL vertical = FALSE)
{
    // The lines below give each run its name from "F" (the expected names add a part such as
    // "Month"), put the first cell at (1, 2) in and make a step of 0.25 in across (0.2 cell plus
    // 0.05 gap) and 0.35 in down (0.3 plus 0.05).
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = "F";
    t.m_fieldFormat = type;
    t.m_x = 1;
    t.m_y = 2;
    t.m_cellWidth = 0.2;
    t.m_cellHeight = 0.3;
    t.m_cellGap = 0.05;
    t.m_boxCount = cells;
    t.m_boxCount2 = cells2;
    t.m_lineCount = lines;
    t.m_vertical = vertical;
    return CTextBox(t, 0);
}

// Every cell's left edge (or top edge, for cells running downwards) from the
// first cell, with the name of its run.
std::vector<std::pair<std::string, double>> Cells(const CFormItem& item)
{
    std::vector<std::pair<std::string, double>> cells;
    for (const verification::CellRun& run : verification::FieldCellRuns(item)) {
        // This is a copy, because NextBoxRect moves the layout on cell by cell and the run itself
        // is const.
        FieldLayout l = run.layout;
        for (int i = 0; i < l.cells; ++i) {
            // Subtracting the first cell's origin gives the offset: a cell whose left edge is at
            // 1.25 in reads 0.25.
            const double at = l.vertical ? l.top - 2 : l.left - 1;
            // Rounding to thousandths lets sums such as 0.25 + 0.25 + 0.25 compare equal to the
            // literals in the tables.
            cells.emplace_back(run.name, std::round(at * 1000) / 1000);
            NextBoxRect(l);
        }
    }
    return cells;
}

using CellList = std::vector<std::pair<std::string, double>>;

} // namespace

TEST(FieldImages, EachFieldTypeCutsItsRunsOfCellsWhereTheFormDrawsThem)
{
    const struct {
        int type;
        int cells, cells2;
        CellList expected;
    } cases[] = {
        {FF_DATE_US, 6, 0,
         {{"FMonth", 0}, {"FMonth", 0.25}, {"FDay", 0.55}, {"FDay", 0.8}, {"FYear", 1.1}, {"FYear", 1.35}}},
        {FF_TIME, 6, 0,
         {{"FHour", 0}, {"FHour", 0.25}, {"FMinute", 0.55}, {"FMinute", 0.8}, {"FSecond", 1.1}, {"FSecond", 1.35}}},
        {FF_NUMBER, 3, 0, {{"F", 0}, {"F", 0.25}, {"F", 0.5}}},
        {FF_DOLLARS_US, 2, 0, {{"F", 0.2}, {"F", 0.45}}},
        {FF_DOLLARS_CENTS_US, 2, 0, {{"F", 0.2}, {"F", 0.45}, {"FFraction", 0.75}, {"FFraction", 1.0}}},
        {FF_FLOAT_1, 2, 0, {{"F", 0}, {"F", 0.25}, {"FFraction", 0.55}}},
        {FF_SOCIAL_SECURITY, 9, 0,
         {{"FPrefix", 0}, {"FPrefix", 0.25}, {"FPrefix", 0.5}, {"FMid", 0.8}, {"FMid", 1.05}, {"FSuffix", 1.35},
          {"FSuffix", 1.6}, {"FSuffix", 1.85}, {"FSuffix", 2.1}}},
        {FF_ZIP4_US, 9, 0,
         {{"F", 0}, {"F", 0.25}, {"F", 0.5}, {"F", 0.75}, {"F", 1.0}, {"FExt", 1.3}, {"FExt", 1.55}, {"FExt", 1.8},
          {"FExt", 2.05}}},
        {FF_EMAIL_FIXED, 2, 1, {{"FUser", 0}, {"FUser", 0.25}, {"FISP", 0.65}, {"FExt", 0.95}, {"FExt", 1.2},
                                {"FExt", 1.45}}},
    };
    // Within a run the cells step by 0.25. Between runs the expected offsets jump further, for
    // example from FMonth's 0.25 to FDay's 0.55. The dollar runs start at 0.2, not at the first
    // cell's origin.
    for (const auto& c : cases) {
        const CTextBox box = TextBox(c.type, c.cells, c.cells2);
        // The message names the field type, so a failing row of the table can be found.
        EXPECT_EQ(Cells(box), c.expected) << "field type " << c.type;
    }
}

TEST(FieldImages, FreeTextCutsOneRunPerLineAndFollowsCellsRunningDownwards)
{
    const CTextBox lines = TextBox(FF_TEXT, 2, 0, 2);
    const auto runs = verification::FieldCellRuns(lines);
    ASSERT_EQ(runs.size(), 2u);
    // The second line sits one cell height plus one gap below the first: 2 + 0.3 + 0.05 = 2.35.
    EXPECT_DOUBLE_EQ(runs[1].layout.top, 2.35);
    EXPECT_DOUBLE_EQ(runs[1].layout.left, 1.0);

    const CTextBox down = TextBox(FF_DATE_US, 6, 0, 1, TRUE);
    // Downwards the cells step by 0.35, and runs are 0.45 apart, for example from 0.35 to 0.8.
    EXPECT_EQ(Cells(down), (CellList{{"FMonth", 0}, {"FMonth", 0.35}, {"FDay", 0.8}, {"FDay", 1.15},
                                     {"FYear", 1.6}, {"FYear", 1.95}}));
}

TEST(FieldImages, CheckBoxesAreCutRowByRow)
{
    CheckBoxAttributes a;
    a.m_fieldName = "Answer";
    a.m_labels = "A;B;C;D;E";
    a.m_boxesPerLine = 2;
    a.m_x = 1;
    a.m_y = 2;
    a.m_boxWidth = 0.15;
    a.m_boxHeight = 0.15;
    a.m_spacing = 0.5;
    a.m_lineSpacing = 0.1;
    const CCheckBox box(a, 0);
    const auto runs = verification::FieldCellRuns(box);
    // Five labels at two per row make rows of 2, 2 and 1 boxes.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].layout.cells, 2);
    EXPECT_EQ(runs[2].layout.cells, 1);
    // Rows step by the box height plus the line spacing (0.15 + 0.1), so the third row's top is 2
    // + 2 × 0.25 = 2.5.
    EXPECT_DOUBLE_EQ(runs[2].layout.top, 2.5);
    EXPECT_DOUBLE_EQ(runs[0].layout.checkWidth, 0.15);
    // The second box's left edge is at the box width plus the spacing: 0.15 + 0.5 = 0.65.
    EXPECT_EQ(Cells(box)[1].second, 0.65);

    CBox other(BoxAttributes{.name = "Box", .x = 1, .y = 1, .width = 1, .height = 1});
    // A plain box has no field type, so there are no cells to cut.
    EXPECT_TRUE(verification::FieldCellRuns(other).empty());
}
