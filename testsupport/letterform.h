// A blank letter form as the designer makes one (corner marks, title, form-ID
// box) with one text box whose cells print in a dark drop-out colour, for the
// tests that check printed forms against the form's own geometry.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "formmodel/formsdoc.h"
#include "testsupport/pdftools.h"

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

// Resolution at which printed pages are checked.
constexpr int kCheckDpi = 300;

inline int Px(double inches)
{
    return static_cast<int>(std::lround(inches * kCheckDpi));
}

// A registration mark's circles are centred on (x, y) inches of the page.
inline void ExpectMarkAt(const pdftools::GreyPage& page, double x, double y, const std::string& what)
{
    const auto [cx, cy] = pdftools::InkCentre(page, Px(x), Px(y), 28);
    EXPECT_NEAR(cx, x * kCheckDpi, 2.0) << what;
    EXPECT_NEAR(cy, y * kCheckDpi, 2.0) << what;
}

// The first page of the PDF is the letter form printed blank: its marks at
// their places on the paper, its cells where the form has them, its titles
// as text.
inline void ExpectPrintedLetterForm(const std::filesystem::path& pdf, const CFormsDoc& doc)
{
    const std::string text = pdftools::Text(pdf);
    EXPECT_NE(text.find("Form Title"), std::string::npos) << text;
    EXPECT_NE(text.find("Last Name"), std::string::npos) << text;
    const auto page = pdftools::Rasterise(pdf, 1, kCheckDpi);
    ASSERT_EQ(page.width, Px(8.5));
    ASSERT_EQ(page.height, Px(11));
    for (const char* mark : {"TopLeft1", "TopRight1", "BottomLeft1"}) {
        double x = 0, y = 0;
        ASSERT_TRUE(doc.GetRegMarkPos(mark, &x, &y));
        ExpectMarkAt(page, x, y, mark);
    }
    // Each cell's left edge is inked, its middle is not; so is the comb's right end.
    const int mid = Px(kCellsY + kCellHeight / 2);
    for (int i = 0; i < kCells; ++i) {
        const double left = kCellsX + i * kCellWidth;
        EXPECT_TRUE(page.Ink(Px(left) + 2, mid)) << "cell " << i;
        EXPECT_FALSE(page.Ink(Px(left + kCellWidth / 2), mid)) << "cell " << i;
    }
    EXPECT_FALSE(page.Ink(Px(kCellsX) - 4, mid));
    EXPECT_TRUE(page.Ink(Px(kCellsX + kCells * kCellWidth) - 2, mid));
    EXPECT_TRUE(page.Ink(Px(kCellsX + 0.1), Px(kCellsY) + 2));
}

} // namespace letterform
