// The PDF device: shapes land at their true places on the sheet, texts stay
// text, sheets of several sizes go into one file, and the run's print-to-file
// sink appends every job to the one file it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "platform/dc/pdfdc.h"
#include "platform/dc/printsink.h"
#include "testsupport/pdftools.h"
#include "testsupport/testfolder.h"

namespace {

void DrawSample(CDC& dc)
{
    CPen pen;
    pen.CreatePen(PS_INSIDEFRAME, 20, RGB(0, 0, 0));
    CBrush brush;
    brush.CreateSolidBrush(RGB(0, 0, 0));
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    dc.Rectangle(1000, 2000, 2000, 2500); // 1 in x 0.5 in at (1 in, 2 in)
    LOGFONT lf;
    lf.lfHeight = -200;
    SetFaceName(lf, "Arial");
    CFont font;
    font.CreateFontIndirect(lf);
    dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(1000, 4000, "Hello Ordavo");
}

// The page is inked exactly over the pixel rectangle, give or take two pixels.
void ExpectInkedRect(const pdftools::GreyPage& page, int left, int top, int right, int bottom)
{
    EXPECT_TRUE(page.Ink(left + 2, top + 2));
    EXPECT_TRUE(page.Ink(right - 3, bottom - 3));
    EXPECT_FALSE(page.Ink(left - 4, top + 2));
    EXPECT_FALSE(page.Ink(left + 2, top - 4));
    EXPECT_FALSE(page.Ink(right + 3, bottom - 3));
    EXPECT_FALSE(page.Ink(right - 3, bottom + 3));
}

} // namespace

TEST(PdfDevice, ShapesLandAtTheirPaperPositionsAndTextStaysText)
{
    TempFolder tmp;
    const auto file = tmp / "sample.pdf";
    {
        CPdfDocument pdf(file);
        ASSERT_TRUE(pdf.IsOk()) << pdf.Error();
        ASSERT_TRUE(pdf.BeginSheet(8.5, 11));
        {
            CPdfDC dc(pdf);
            DrawSample(dc);
            const SIZE extent = dc.GetTextExtent("Hello Ordavo");
            EXPECT_GT(extent.cx, 800);
            EXPECT_LT(extent.cx, 2000);
        }
        ASSERT_TRUE(pdf.Finish()) << pdf.Error();
        EXPECT_EQ(pdf.SheetCount(), 1);
    }
    EXPECT_NE(pdftools::Text(file).find("Hello Ordavo"), std::string::npos);
    const auto page = pdftools::Rasterise(file, 1, 300);
    ASSERT_EQ(page.width, 2550);
    ASSERT_EQ(page.height, 3300);
    // The rectangle covers (300, 600)-(600, 750) pixels at 300 dpi.
    ExpectInkedRect(page, 300, 600, 600, 750);
}

TEST(PdfDevice, FormUnitsOtherThanThousandthsScaleToInches)
{
    TempFolder tmp;
    const auto file = tmp / "units.pdf";
    CPdfDocument pdf(file);
    ASSERT_TRUE(pdf.BeginSheet(4, 4));
    {
        CPdfDC dc(pdf, CPdfDocument::kDevicePerInch * 1000 / 500); // 500 units per inch
        CBrush brush;
        brush.CreateSolidBrush(0);
        dc.SelectObject(brush);
        dc.Rectangle(500, 500, 1000, 1000); // (1, 1)-(2, 2) inches
    }
    ASSERT_TRUE(pdf.Finish());
    ExpectInkedRect(pdftools::Rasterise(file, 1, 100), 100, 100, 200, 200);
}

TEST(PdfDevice, RefusesImpossibleSheetsAndUnwritableFiles)
{
    TempFolder tmp;
    {
        CPdfDocument pdf(tmp / "sizes.pdf");
        EXPECT_FALSE(pdf.BeginSheet(0, 11));
        EXPECT_FALSE(pdf.IsOk());
        EXPECT_NE(pdf.Error().find("cannot be printed"), std::string::npos);
    }
    CPdfDocument missing(tmp / "no-such-folder" / "x.pdf");
    missing.BeginSheet(8.5, 11);
    EXPECT_FALSE(missing.Finish());
    EXPECT_FALSE(missing.Error().empty());
}

TEST(PdfDevice, AFileNotWrittenWholeIsReportedAndTheEarlierFileStays)
{
    TempFolder tmp;
    const auto file = tmp / "out.pdf";
    const std::string earlier = "%PDF-1.5 an earlier print, kept whole";
    WriteFile(file, earlier);
    const auto folderNames = [&tmp] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(tmp.Path()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto printSheets = [](CPdfDocument& pdf, int sheets) {
        for (int i = 0; i < sheets && pdf.BeginSheet(8.5, 11); ++i) {
            CPdfDC dc(pdf);
            DrawSample(dc);
        }
    };

    // The disk "fills up" while the sheets are written: a file-size limit
    // makes every write past 4 KB fail, as a full disk would.
    {
        CPdfDocument pdf(file);
        ASSERT_TRUE(pdf.IsOk()) << pdf.Error();
        struct sigaction ignore {}, oldSignal {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &oldSignal);
        rlimit oldLimit {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        rlimit small = oldLimit;
        small.rlim_cur = 4 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        printSheets(pdf, 40);
        const bool finished = pdf.Finish();
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        ::sigaction(SIGXFSZ, &oldSignal, nullptr);

        EXPECT_FALSE(finished);
        EXPECT_FALSE(pdf.IsOk());
        EXPECT_EQ(pdf.Error(), "Unable to write " + file.string() + ": " + std::strerror(EFBIG));
    }
    EXPECT_EQ(ReadFile(file), earlier);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"out.pdf"}) << "no temporary file stays";

    // A print that goes well replaces the earlier file, and only once it is complete.
    {
        CPdfDocument pdf(file);
        printSheets(pdf, 2);
        EXPECT_EQ(ReadFile(file), earlier) << "the earlier file is whole while the new one is written";
        ASSERT_TRUE(pdf.Finish()) << pdf.Error();
    }
    EXPECT_EQ(pdftools::PageCount(file), 2);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"out.pdf"});

    // A run whose job failed before drawing a sheet leaves the file alone.
    const std::string printed = ReadFile(file);
    {
        CPdfDocument pdf(file);
        EXPECT_TRUE(pdf.Finish()) << pdf.Error();
    }
    EXPECT_EQ(ReadFile(file), printed);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"out.pdf"});
}

TEST(PrintToFileSink, EveryJobOfTheRunAppendsItsSheetsToTheOneFile)
{
    TempFolder tmp;
    const auto file = tmp / "run.pdf";
    {
        ScopedEnv none("ORDAVO_PRINT_TO_FILE", std::nullopt);
        EXPECT_EQ(PrintToFileDocument(), nullptr);
        EXPECT_TRUE(FinishPrintToFile());
    }
    ScopedEnv env("ORDAVO_PRINT_TO_FILE", file.string());
    for (double width : {8.5, 11.0}) { // two jobs, portrait then landscape
        CPdfDocument* pdf = PrintToFileDocument();
        ASSERT_NE(pdf, nullptr);
        ASSERT_TRUE(pdf->BeginSheet(width, 19.5 - width));
        CPdfDC dc(*pdf);
        DrawSample(dc);
        pdf->EndSheet();
    }
    std::string error;
    ASSERT_TRUE(FinishPrintToFile(&error)) << error;
    EXPECT_EQ(pdftools::PageCount(file), 2);
    EXPECT_EQ(pdftools::Count(pdftools::Text(file), "Hello Ordavo"), 2);
    EXPECT_EQ(pdftools::Rasterise(file, 2, 10).width, 110);
}
