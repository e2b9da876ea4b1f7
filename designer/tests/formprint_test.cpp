// Blank forms on paper, drawn by the designer's print core into PDF files and
// read back with poppler: marks, cells and texts at the form's own places,
// several copies of a small form down a sheet, one sheet per page of a long
// form, and the grid and outlines that only the screen shows.
#include <gtest/gtest.h>

#include <cmath>

#include "designer/formprint.h"
#include "platform/dc/pdfdc.h"
#include "platform/dc/recorddc.h"
#include "testsupport/letterform.h"
#include "testsupport/pdftools.h"
#include "testsupport/testfolder.h"

namespace {

using letterform::ExpectMarkAt;
using letterform::kCheckDpi;

class PrintTest : public ProgramFolderTest {
protected:
    std::filesystem::path Print(CFormsDoc& doc, bool oneFormPerSheet, const char* name = "print.pdf")
    {
        const auto file = m_tmp / name;
        CPdfDocument pdf(file);
        EXPECT_TRUE(formprint::PrintBlankForm(doc, pdf, oneFormPerSheet)) << pdf.Error();
        EXPECT_TRUE(pdf.Finish()) << pdf.Error();
        return file;
    }
};

} // namespace

TEST_F(PrintTest, LetterFormPrintsItsMarksCellsAndTitlesWhereTheFormSays)
{
    auto doc = letterform::Make();
    const auto file = Print(*doc, true);
    EXPECT_EQ(pdftools::PageCount(file), 1);
    letterform::ExpectPrintedLetterForm(file, *doc);
}

TEST_F(PrintTest, SmallFormPrintsAsManyCopiesAsFitDownTheSheet)
{
    CFormsDoc doc;
    doc.m_height = 4500;
    doc.PrepareBlankForm();
    const auto file = Print(doc, false);
    const RECT items = doc.GetItemsRect();
    const int copies = formprint::CopiesPerSheet(doc, 11000);
    const int pitch = items.bottom - items.top + 100;
    ASSERT_EQ(copies, 11000 / pitch);
    ASSERT_GE(copies, 2);
    EXPECT_EQ(pdftools::PageCount(file), 1);
    EXPECT_EQ(pdftools::Count(pdftools::Text(file), "Form Title"), copies);
    const auto page = pdftools::Rasterise(file, 1, kCheckDpi);
    double x = 0, y = 0;
    ASSERT_TRUE(doc.GetRegMarkPos("TopLeft1", &x, &y));
    for (int k = 0; k < copies; ++k)
        ExpectMarkAt(page, x, y + k * pitch / 1000.0, "TopLeft1 of a copy");

    // One form per sheet prints once.
    EXPECT_EQ(pdftools::Count(pdftools::Text(Print(doc, true, "one.pdf")), "Form Title"), 1);
}

TEST_F(PrintTest, EachPageOfALongFormGoesOnItsOwnSheetAtThePaperTop)
{
    CFormsDoc doc;
    doc.m_pageCount = 2;
    doc.PrepareBlankForm();
    doc.AddText(TextAttributes{.name = "Second", .text = "Second page", .x = 4.25, .y = 11.25 + 1.0, .alignment = 30});
    const auto file = Print(doc, false);
    ASSERT_EQ(pdftools::PageCount(file), 2);
    const auto first = pdftools::Rasterise(file, 1, kCheckDpi);
    const auto second = pdftools::Rasterise(file, 2, kCheckDpi);
    ExpectMarkAt(first, 0.375, 0.375, "TopLeft1");
    ExpectMarkAt(second, 0.375, 0.375, "TopLeft2");
    ExpectMarkAt(second, 0.375, 10.375, "BottomLeft2");
    EXPECT_NE(pdftools::Text(file).find("Second page"), std::string::npos);
}

TEST(FileSheet, AFormOfAPaperSizeGetsThatPaperASmallerOneALetterSheet)
{
    struct Case {
        int width, height; // form page, 1/1000 inch
        double sheetWidth, sheetHeight;
    };
    const Case cases[] = {
        {8500, 11000, 8.5, 11},         // Letter
        {11000, 8500, 11, 8.5},         // Letter landscape
        {8500, 14000, 8.5, 14},         // Legal
        {8268, 11693, 8.268, 11.693},   // A4
        {11693, 8268, 11.693, 8.268},   // A4 landscape
        {11693, 16535, 11.693, 16.535}, // A3
        {8500, 4000, 8.5, 11},          // several copies down a Letter sheet
        {8268, 5827, 8.5, 11},          // A5 landscape, likewise
        {8000, 12000, 8.5, 12},         // no paper: Letter grown to the page
    };
    for (const Case& c : cases) {
        CFormsDoc doc;
        doc.m_width = c.width;
        doc.m_height = c.height;
        const formprint::SheetSize sheet = formprint::FileSheetSize(doc);
        EXPECT_NEAR(sheet.width, c.sheetWidth, 0.001) << c.width << " x " << c.height;
        EXPECT_NEAR(sheet.height, c.sheetHeight, 0.001) << c.width << " x " << c.height;
    }
}

TEST(FormDrawing, GridAndOutlinesAreForTheScreenTheBorderForBoth)
{
    CFormsDoc doc;
    doc.m_gridSize = 0.01;
    doc.m_gridShowEvery = 10;
    doc.m_formBorderWidth = 15;
    ASSERT_EQ(formprint::GridStep(doc), 100);
    auto linesOf = [&](bool printing) {
        CRecordingDC dc(printing);
        formprint::DrawForm(dc, doc);
        std::vector<DrawCall> grid, frames;
        for (const DrawCall& c : dc.Calls()) {
            if (c.kind == DrawCall::Line && c.pen.Color() == RGB(185, 185, 185))
                grid.push_back(c);
            if (c.kind == DrawCall::Polyline)
                frames.push_back(c);
        }
        return std::pair(grid, frames);
    };
    const auto [screenGrid, screenFrames] = linesOf(false);
    ASSERT_FALSE(screenGrid.empty());
    // The first horizontal line lies on the first multiple of 100 inside the top margin.
    EXPECT_EQ(screenGrid.front().points[0].y, 300);
    EXPECT_EQ(screenGrid.front().points[0].x, 250);
    for (const DrawCall& line : screenGrid)
        EXPECT_TRUE(line.points[0].y % 100 == 0 || line.points[0].x % 100 == 0);
    EXPECT_EQ(screenFrames.size(), 2u); // the page outline and the border
    const auto [printGrid, printFrames] = linesOf(true);
    EXPECT_TRUE(printGrid.empty());
    ASSERT_EQ(printFrames.size(), 1u);
    EXPECT_EQ(printFrames[0].pen.Width(), 15);
}
