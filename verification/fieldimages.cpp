/*
 * Splits a check box or text box into runs of cells, each with a name and the layout of its first
 * cell, so the verification view can cut each run's images from a scanned page. FieldCellRuns
 * picks the builder by the item's dynamic type, and any other item gets no runs. For a text box,
 * TextRuns maps the field format to a fixed table of runs. Each run's start along the cells is its
 * cell sizes times the cell step plus its gaps times the cell gap. Free text formats get one run
 * per line instead. For a check box, the labels are split into rows of boxes.
 */
#include "verification/fieldimages.h"

#include <algorithm>

#include "formmodel/checkbox.h"
#include "formmodel/textbox.h"

namespace verification {

namespace {

// One run of a text box: its cells, where its first cell lies along the
// cells (in cell sizes a and gaps b from the field's first cell), its suffix.
struct Run {
    // The number of cells in the run; a run with zero or fewer cells is dropped when the runs are
    // built.
    int cells;
    // Whole or half cell sizes before the run's first cell, counted along the direction the cells
    // run.
    double sizes;
    // Cell gaps before the run's first cell; added to the sizes, this gives the run's start.
    double gaps;
    const char* suffix;
};

std::vector<Run> TextRuns(const CTextBox& box)
{
    // Only the variable-length formats use these counts; fixed formats such as dates or phone
    // numbers have their cell counts written into the table.
    const int b = box.m_boxCount, b1 = box.m_boxCount2;
    switch (box.m_fieldFormat) {
    case FF_NUMBER: case FF_ZIP_US: return {{b, 0, 0, ""}};
    case FF_DOLLARS_US: case FF_DOLLARS_EURO: return {{b, 1, 0, ""}};
    case FF_DOLLARS_CENTS_US: case FF_DOLLARS_CENTS_EURO:
        // The whole part starts one cell along and the two cent cells follow half a cell after it,
        // for example with b = 5 at 6.5 cells and 4 gaps.
        return {{b, 1, 0, ""}, {2, 1 + b + 0.5, b - 1.0, "Fraction"}};
    case FF_FLOAT_1: case FF_FRACTION_1: return {{b, 0, 0, ""}, {1, b + 0.5, b - 1.0, "Fraction"}};
    case FF_FLOAT_2: case FF_FRACTION_2: return {{b, 0, 0, ""}, {2, b + 0.5, b - 1.0, "Fraction"}};
    // With cells 0.25 wide and a gap of 0.05, Day starts at 2.5 × 0.25 + 1 × 0.05 = 0.675 from the
    // first cell, and Year at 5 × 0.25 + 2 × 0.05 = 1.35.
    case FF_DATE_US: case FF_DATE_EURO: return {{2, 0, 0, "Month"}, {2, 2.5, 1, "Day"}, {2, 5, 2, "Year"}};
    case FF_DATE_US_LONG: case FF_DATE_EURO_LONG:
        return {{2, 0, 0, "Month"}, {2, 2.5, 1, "Day"}, {4, 5, 2, "Year"}};
    case FF_TIME: return {{2, 0, 0, "Hour"}, {2, 2.5, 1, "Minute"}, {2, 5, 2, "Second"}};
    case FF_PHONE_US: return {{3, 0, 0, "AreaCode"}, {3, 3.5, 2, "Prefix"}, {4, 7, 4, "Suffix"}};
    case FF_SOCIAL_SECURITY: return {{3, 0, 0, "Prefix"}, {2, 3.5, 2, "Mid"}, {4, 6, 3, "Suffix"}};
    case FF_ZIP4_US: return {{5, 0, 0, ""}, {4, 5.5, 4, "Ext"}};
    case FF_EMAIL_FIXED:
        // With b = 10 and b1 = 8, ISP starts at 11 cells and 9 gaps, and Ext at 19.5 cells and 16
        // gaps.
        return {{b, 0, 0, "User"}, {b1, b + 1.0, b - 1.0, "ISP"}, {3, b + b1 + 1.5, b + b1 - 2.0, "Ext"}};
    default: return {}; // the free text types: one run per line, below
    }
}

// Right and bottom are the first cell's edges, not the whole run's; the cell count, gap and
// direction give the rest. Text boxes leave the check sizes at zero.
FieldLayout CellLayout(double x, double y, double w, double h, int cells, double gap, BOOL vertical, int mask,
                       double checkWidth = 0, double checkHeight = 0)
{
    FieldLayout l;
    l.left = x;
    l.top = y;
    l.right = x + w;
    l.bottom = y + h;
    l.cells = cells;
    l.cellWidth = w;
    l.cellHeight = h;
    l.gap = gap;
    l.vertical = vertical;
    l.mask = mask;
    l.checkWidth = checkWidth;
    l.checkHeight = checkHeight;
    return l;
}

std::vector<CellRun> TextBoxRuns(const CTextBox& box)
{
    const double w = box.m_cellWidth, h = box.m_cellHeight, s = box.m_cellGap;
    // Runs follow one another along the cells: across, or down when the
    // cells run downwards.
    const double step = box.m_vertical ? h : w;
    std::vector<CellRun> runs;
    // Maps a run's offset along the cells onto x for horizontal cells or y for vertical ones, and
    // the offset across onto the other axis. A run with no cells is skipped, so for example a zero
    // m_boxCount2 drops the ISP run of an email field.
    auto add = [&](const std::string& suffix, int cells, double along, double across) {
        if (cells <= 0)
            return;
        const double x = box.m_vertical ? box.m_x + across : box.m_x + along;
        const double y = box.m_vertical ? box.m_y + along : box.m_y + across;
        runs.push_back({box.m_fieldName + suffix, CellLayout(x, y, w, h, cells, s, box.m_vertical, box.m_boxShape)});
    };
    const std::vector<Run> parts = TextRuns(box);
    if (parts.empty()) {
        // One run of B cells per line; the lines follow at a cell and a gap.
        const double pitch = (box.m_vertical ? w : h) + s;
        // At least one line is made even when the line count is zero or negative. Every line takes
        // the bare field name.
        for (int line = 0; line < std::max(1, box.m_lineCount); ++line)
            add("", box.m_boxCount, 0, line * pitch);
        return runs;
    }
    for (const Run& part : parts)
        add(part.suffix, part.cells, part.sizes * step + part.gaps * s, 0);
    return runs;
}

std::vector<CellRun> CheckBoxRuns(const CCheckBox& box)
{
    const int labels = static_cast<int>(box.Labels().size());
    // At least one box per row, so a zero or negative setting cannot stall the loop.
    const int perLine = std::max(1, box.m_boxesPerLine);
    std::vector<CellRun> runs;
    // Seven labels at three per line give runs of 3, 3 and 1 boxes. No labels gives no runs.
    for (int first = 0, row = 0; first < labels; first += perLine, ++row) {
        const int count = std::min(perLine, labels - first);
        double x = box.m_x, y = box.m_y;
        // Rows of vertical boxes step rightward by a box width plus the line spacing. Rows of
        // horizontal boxes step downward by a box height plus the line spacing.
        if (box.m_vertical)
            x += row * (box.m_boxWidth + box.m_lineSpacing);
        else
            y += row * (box.m_boxHeight + box.m_lineSpacing);
        // Every row carries the bare field name, and the box size is passed as the check size too.
        runs.push_back({box.m_fieldName, CellLayout(x, y, box.m_boxWidth, box.m_boxHeight, count, box.m_spacing,
                                                    box.m_vertical, box.m_boxShapeCode, box.m_boxWidth,
                                                    box.m_boxHeight)});
    }
    return runs;
}

} // namespace

std::vector<CellRun> FieldCellRuns(const CFormItem& item)
{
    // The check box cast is tried before the text box cast.
    if (const auto* check = dynamic_cast<const CCheckBox*>(&item))
        return CheckBoxRuns(*check);
    if (const auto* text = dynamic_cast<const CTextBox*>(&item))
        return TextBoxRuns(*text);
    return {};
}

} // namespace verification
