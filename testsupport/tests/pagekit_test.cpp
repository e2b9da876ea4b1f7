// The kit's own promises: ticks and barcodes land where the form has them,
// a turned scan still carries them, and scans survive every file format.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "imaging/library/rasterimage.h"
#include "imaging/page/formimageprocessor.h"
#include "testsupport/guienv.h"
#include "testsupport/pagekit.h"
#include "platform/dib.h"
#include "testsupport/sampleform.h"

using namespace pagekit;

namespace {

constexpr int kCode128 = 20;
constexpr int kEan13 = 13;

// Ink pixels of the printed page inside a rectangle in inches.
long InkIn(const SyntheticPage& page, const InchRect& r)
{
    // Inch edges become pixels by the page's dpi, truncated, with half-open bounds. At 200 dpi, a
    // rectangle from 1.0 to 1.2 inches covers pixels 200–239.
    long n = 0;
    for (int y = static_cast<int>(r.top * page.Dpi()); y < static_cast<int>(r.bottom * page.Dpi()); ++y)
        for (int x = static_cast<int>(r.left * page.Dpi()); x < static_cast<int>(r.right * page.Dpi()); ++x)
            n += page.InkAt(x, y);
    return n;
}

// Ink-paper changes along the middle row of a 1-bit region.
int Transitions(HGLOBAL region)
{
    GlobalLockGuard<BITMAPINFOHEADER> head(region);
    const long w = head->biWidth, h = head->biHeight;
    // Rows are taken in stored order, so row h/2 is the middle one for a positive height.
    const BYTE* row = DibBits(head.get()) + DibRowBytes(w, 1) * static_cast<std::size_t>(h / 2);
    int changes = 0;
    for (long x = 1; x < w; ++x)
        changes += ((row[x >> 3] >> (7 - (x & 7))) & 1) != ((row[(x - 1) >> 3] >> (7 - ((x - 1) & 7))) & 1);
    return changes;
}

} // namespace

TEST(PageKit, TicksAndBarcodesLandOnTheirItemsAndSurviveAQuarterTurn)
{
    sampleform::Sandbox sandbox;
    sampleform::Form form;
    auto page = SyntheticPage::Render(*form.doc, 1, 200);
    ASSERT_TRUE(page);
    const InchRect box0 = CheckBoxRect(*form.answer, 0, 1000), box1 = CheckBoxRect(*form.answer, 1, 1000);
    EXPECT_NEAR(box1.left - box0.left, 0.6, 1e-9);
    // Before any tick, the empty box prints no ink.
    EXPECT_EQ(InkIn(*page, box1), 0) << "the box outline is in the drop-out colour";
    page->TickCheckBox(*form.answer, 1);
    EXPECT_EQ(InkIn(*page, box0), 0);
    // Only box 1 is ticked: its ink must exceed 15 % of 40×40 = 240 pixels, while box 0 stays
    // blank.
    EXPECT_GT(InkIn(*page, box1), 0.15 * 40 * 40);

    const InchRect code{0.9, 3.5, 3.7, 4.1};
    std::string error;
    // EAN-13 rejects non-digit text and reports why in error.
    EXPECT_FALSE(page->PlaceBarcode(code, kEan13, "not digits", &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(page->PlaceBarcode(code, kCode128, "ORDAVO-0042", &error)) << error;
    const long printedInk = InkIn(*page, code);
    // At 200 dpi, the 2.8 × 0.6 inch rectangle is 560 × 120 pixels; bars must cover between 20 %
    // and 80 % of it.
    EXPECT_GT(printedInk, 0.2 * 560 * 120);
    EXPECT_LT(printedInk, 0.8 * 560 * 120);

    // Through a turned scan and back: the bars read the same along the middle.
    ScanSettings s;
    s.quarterTurns = 1;
    auto scan = page->Scan(s);
    CFormImageProcessor p;
    ASSERT_TRUE(p.FindRegistrationMarks(scan.get()));
    p.m_scaleX = p.m_scaleY = 1;
    // The region is given relative to the TopLeft1 mark, so the same offsets serve both the turned
    // scan and the flat page.
    const InchRect upright = {code.left - form.markX, code.top - form.markY, code.right - form.markX,
                              code.bottom - form.markY};
    GlobalHandle cut(p.ExtractRegion1(upright.left, upright.top, upright.right, upright.bottom));
    ASSERT_TRUE(cut);
    const int bars = Transitions(cut.get());
    auto printed = page->Printed();
    CFormImageProcessor flat;
    ASSERT_TRUE(flat.FindRegistrationMarks(printed.get()));
    GlobalHandle reference(flat.ExtractRegion1(upright.left, upright.top, upright.right, upright.bottom));
    EXPECT_GT(bars, 40);
    // The turned scan, once straightened, must cross as many bar edges as the unturned printed
    // page.
    EXPECT_EQ(bars, Transitions(reference.get()));
}

TEST(PageKit, ScansSurviveEveryFileFormat)
{
    sampleform::Sandbox sandbox;
    sampleform::Form form;
    auto page = SyntheticPage::Render(*form.doc, 1, 200);
    ASSERT_TRUE(page);
    ScanSettings s;
    // A slight tilt, noise, specks and a white-first palette; truth receives where the marks
    // really landed.
    s.angleDegrees = -1;
    s.noise = 0.001;
    s.specks = 20;
    s.whiteFirstPalette = true;
    ScanTransform truth;
    auto scan = page->Scan(s, &truth);
    ASSERT_TRUE(scan);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ordavo-pagekit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const struct {
        int type;
        const char* name;
    } formats[] = {{RASTER_FORMAT_BMP, "scan.bmp"}, {RASTER_FORMAT_PNG, "scan.png"}, {RASTER_FORMAT_TIF, "scan.tif"},
                   {RASTER_FORMAT_JPG, "scan.jpg"}};
    for (const auto& f : formats) {
        std::string error;
        ASSERT_TRUE(SavePage(*scan, dir / f.name, f.type, &error)) << f.name << ": " << error;
        CRasterImage back;
        ASSERT_TRUE(back.LoadFromFile(dir / f.name, 0)) << f.name << ": " << back.LastError();
        EXPECT_EQ(back.Width(), scan->Width());
        if (f.type == RASTER_FORMAT_TIF) {
            EXPECT_EQ(back.CodecOption(), 4u) << "Group 4";
        }
        if (back.BitsPerPixel() != 1) {
            // Formats that load with more than one bit per pixel are thresholded to one bit before
            // the mark search.
            ASSERT_TRUE(back.ThresholdToMono(128)) << f.name;
        }
        CFormImageProcessor p;
        ASSERT_TRUE(p.FindRegistrationMarks(&back)) << f.name;
        EXPECT_EQ(p.m_dpi, 200) << f.name;
        // The found marks must lie within 2 pixels of the true ones, whatever the format.
        EXPECT_NEAR(p.m_tlX, truth.topLeft.x, 2) << f.name;
        EXPECT_NEAR(p.m_blY, truth.bottomLeft.y, 2) << f.name;
    }
    std::filesystem::remove_all(dir);
}
