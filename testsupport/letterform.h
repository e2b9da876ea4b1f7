// A blank letter form as the designer makes one (corner marks, title, form-ID
// box) with one text box whose cells print in a dark drop-out colour, for the
// tests that check printed forms against the form's own geometry.
#pragma once

#include <memory>

#include "formmodel/formsdoc.h"

namespace letterform {

// The text box: 8 cells of 0.3 x 0.4 inch from (1.0, 2.0) inches.
constexpr double kCellsX = 1.0, kCellsY = 2.0, kCellWidth = 0.3, kCellHeight = 0.4;
constexpr int kCells = 8;

inline std::unique_ptr<CFormsDoc> Make()
{
    auto doc = std::make_unique<CFormsDoc>();
    doc->m_dropoutColor = RGB(255, 0, 0);
    doc->PrepareBlankForm();
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = "LastName";
    t.m_title = "Last Name";
    t.m_charMask = CM_UPPER_BOXED;
    t.m_fieldFormat = FF_TEXT;
    t.m_x = kCellsX;
    t.m_y = kCellsY;
    t.m_cellWidth = kCellWidth;
    t.m_cellHeight = kCellHeight;
    t.m_cellGap = 0;
    t.m_boxCount = kCells;
    t.m_lineWidth = 20;
    doc->AddTextBox(t, 1);
    return doc;
}

} // namespace letterform
