// The page transform, field cutting and cleaning, and the registration-mark
// search on pages drawn pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>

#include "formmodel/items.h"
#include "imaging/page/formimageprocessor.h"
#include "platform/dib.h"
#include "platform/services/messagebox.h"
#include "testpage.h"

using testpage::Blank;
using testpage::Mark;
using testpage::Put;

namespace {

// Pixels of a locked 8-bit region by row from the top.
struct Region {
    // Takes ownership of the block and keeps it locked while the Region lives. Members are built
    // in declaration order and destroyed in reverse, so the lock is released before handle frees
    // the block.
    explicit Region(HGLOBAL h) : handle(h), lock(h), head(lock.get()) {}
    long W() const { return head->biWidth; }
    long H() const { return head->biHeight; }
    BYTE& At(long x, long y) const
    {
        // DIB rows are stored bottom-up, so row y from the top is stored row biHeight-1-y. In a
        // 150-row region, y = 0 is stored row 149.
        return DibBits(head)[DibRowBytes(head->biWidth, 8) * static_cast<std::size_t>(head->biHeight - 1 - y) + x];
    }
    GlobalHandle handle;
    GlobalLockGuard<BITMAPINFOHEADER> lock;
    BITMAPINFOHEADER* head;
};

// A white 8-bit region of w x h pixels (one byte per pixel, 1 white).
GlobalHandle WhiteRegion(long w, long h, BYTE fill = 1)
{
    const std::size_t stride = DibRowBytes(w, 8);
    // GHND zero-fills the block. The 8 bytes after the header are room for the two palette entries
    // that biClrUsed declares.
    GlobalHandle block(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 8 + stride * h));
    GlobalLockGuard<BITMAPINFOHEADER> p(block.get());
    p->biSize = sizeof(BITMAPINFOHEADER);
    p->biWidth = w;
    p->biHeight = h;
    p->biPlanes = 1;
    p->biBitCount = 8;
    p->biClrUsed = 2;
    // Every pixel starts at fill. A fill of 1 gives paper, and a fill of 0 gives a block of solid
    // ink for the cleaning tests.
    std::memset(DibBits(p.get()), fill, stride * h);
    return block;
}

// An upright, unscaled processor at 300 dpi with its origin at (0.5, 0.5) in.
void Upright(CFormImageProcessor& p)
{
    // At 300 dpi the 0.5 in origin lands on page pixel (150, 150), which is where form (0, 0) is
    // sampled.
    p.m_dpi = 300;
    p.m_originX = p.m_originY = 0.5;
    p.m_skewX = p.m_skewY = 0;
    p.m_scaleX = p.m_scaleY = 1;
}

} // namespace

TEST(PageTransform, RegionStartsAtTheTransformedTopLeftInBothDepthsAndBothPaletteSenses)
{
    // Both palette orders must give the same region, because ink is found from the palette, not
    // from a fixed index.
    for (bool whiteFirst : {false, true}) {
        auto page = Blank(1000, 1000, 300, whiteFirst);
        Put(*page, 150, 150, true);   // the region's top-left pixel
        Put(*page, 449, 299, true);   // its bottom-right one
        Put(*page, 150, 149, true);   // just above it
        Put(*page, 450, 299, true);   // just right of it
        CFormImageProcessor p;
        Upright(p);
        p.SetPageImage(page.get());
        // A region of 1 in by 0.5 in at 300 dpi is 300 x 150 pixels. It covers page columns 150 to
        // 449 and rows 150 to 299, so only two of the four dots fall inside.
        Region r8(p.ExtractRegion8(0, 0, 1, 0.5));
        ASSERT_EQ(r8.W(), 300);
        ASSERT_EQ(r8.H(), 150);
        EXPECT_EQ(r8.head->biBitCount, 8);
        // 11811 pixels per metre is 300 dpi: 300 / 0.0254, rounded.
        EXPECT_EQ(r8.head->biXPelsPerMeter, 11811);
        long black = 0;
        for (long y = 0; y < 150; ++y)
            for (long x = 0; x < 300; ++x)
                black += r8.At(x, y) == 0;
        EXPECT_EQ(black, 2) << "whiteFirst " << whiteFirst;
        EXPECT_EQ(r8.At(0, 0), 0);
        EXPECT_EQ(r8.At(299, 149), 0);

        // The 1-bit cut of the same rectangle uses index 0 for black and index 1 for white,
        // whatever the page's palette order.
        GlobalHandle r1(p.ExtractRegion1(0, 0, 1, 0.5));
        GlobalLockGuard<BITMAPINFOHEADER> h(r1.get());
        ASSERT_EQ(h->biBitCount, 1);
        const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(h.get() + 1);
        EXPECT_EQ(table[0].rgbRed, 0);
        EXPECT_EQ(table[1].rgbRed, 255);
        const BYTE* bits = DibBits(h.get());
        const std::size_t stride = DibRowBytes(300, 1);
        // The top row is stored last, at row 149, and its first pixel is the high bit. The next
        // pixel is paper and sets 0x40.
        EXPECT_EQ(bits[stride * 149] & 0x80, 0) << "top-left pixel black";
        EXPECT_EQ(bits[stride * 149] & 0x40, 0x40);
        // Pixel 299 of the bottom row, which is stored first, lies in byte 299 / 8 = 37 at bit 299
        // % 8 = 3 from the top, so its mask is 0x80 >> 3 = 0x10. Columns 300 to 303 would be the
        // low four bits.
        EXPECT_EQ(bits[37] & 0x10, 0) << "bottom-right pixel black (bit 3 of byte 37)";
        EXPECT_EQ(bits[37] & 0x0F, 0x00) << "padding of the partial byte stays 0";
    }
}

TEST(PageTransform, SamplesOutsideThePageAreWhite)
{
    auto page = Blank(200, 200, 300);
    for (long y = 0; y < 200; ++y)
        for (long x = 0; x < 200; ++x)
            Put(*page, x, y, true); // an all-black page
    CFormImageProcessor p;
    Upright(p);
    p.m_originX = p.m_originY = 0;
    p.SetPageImage(page.get());
    // Half the region hangs over the left and top edges, a quarter over the right.
    Region r(p.ExtractRegion8(-0.1, -0.1, 0.7, 0.3));
    // A width of 0.8 in at 300 dpi is 240 pixels, and a height of 0.4 in is 120 rows. With the
    // origin at 0, the region starts at page pixel (-30, -30).
    ASSERT_EQ(r.W(), 240);
    for (long y = 0; y < r.H(); ++y)
        for (long x = 0; x < r.W(); ++x) {
            // Page columns 0 to 199 map to region columns 30 to 229, and page row 0 maps to region
            // row 30. The region's 120 rows never reach the bottom of the page.
            const bool inside = x >= 30 && x < 230 && y >= 30;
            ASSERT_EQ(r.At(x, y), inside ? 0 : 1) << x << "," << y;
        }
    // A wildly wrong geometry still reads white, never out of bounds.
    p.m_originX = 1e12;
    Region far(p.ExtractRegion8(0, 0, 0.1, 0.1));
    EXPECT_EQ(far.At(0, 0), 1);
}

TEST(PageTransform, RegistrationAndCuttingReadInkAsThePalettesDarkerColour)
{
    // Scanners write their two colours in either order, and not always pure
    // black and white: whatever the order, the darker colour is ink.
    auto grey = [](BYTE v) { return RGBQUAD{v, v, v, 0}; };
    const struct {
        const char* what;
        RGBQUAD first, second;
    } palettes[] = {
        {"black, white", grey(0), grey(255)},
        {"white, black", grey(255), grey(0)},
        {"dark grey, white", grey(64), grey(255)},
        {"white, dark grey", grey(255), grey(64)},
        {"dark blue, pale yellow", RGBQUAD{90, 20, 10, 0}, RGBQUAD{160, 250, 250, 0}},
        {"light grey, black", grey(200), grey(0)},
    };
    MessageRecorder messages;
    for (const auto& k : palettes) {
        auto page = Blank(1000, 1000, 200);
        page->SetPaletteEntry(0, k.first.rgbRed, k.first.rgbGreen, k.first.rgbBlue);
        page->SetPaletteEntry(1, k.second.rgbRed, k.second.rgbGreen, k.second.rgbBlue);
        // The page is filled with the paper index: 0x00 when index 1 is ink, 0xFF otherwise. This
        // way every palette starts with no ink at all.
        page->FillBits(page->InkIndex() == 1 ? 0x00 : 0xFF); // all paper
        Mark(*page, 100, 100, 200);
        Mark(*page, 700, 100, 200);
        Mark(*page, 100, 900, 200);
        // This dot is 200 pixels, 1 in at 200 dpi, right of and below the top-left mark, so it
        // sits at form (1, 1).
        Put(*page, 300, 300, true);
        CFormImageProcessor p;
        ASSERT_TRUE(p.FindRegistrationMarks(page.get())) << k.what;
        EXPECT_NEAR(p.m_tlX, 100, 1) << k.what;
        // Ink at form (1, 1) in from the mark; the paper around it is white.
        p.m_scaleX = p.m_scaleY = 1;
        Region r(p.ExtractRegion8(0.99, 0.99, 1.02, 1.02));
        ASSERT_EQ(r.W(), 6) << k.what;
        long black = 0;
        for (long y = 0; y < r.H(); ++y)
            for (long x = 0; x < r.W(); ++x)
                black += r.At(x, y) == 0;
        EXPECT_EQ(black, 1) << k.what;
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(PageTransform, NoPageNoRegionAndAnEmptyRectangleHasNoRows)
{
    CFormImageProcessor p;
    Upright(p);
    // Before SetPageImage there is nothing to sample, so the call returns null.
    EXPECT_EQ(p.ExtractRegion8(0, 0, 1, 1), nullptr);
    auto page = Blank(100, 100, 300);
    p.SetPageImage(page.get());
    // Left and right are equal, so the region is 0 pixels wide. It is still 0.3 in x 300 dpi = 90
    // rows tall.
    Region r(p.ExtractRegion8(0.2, 0.2, 0.2, 0.5));
    EXPECT_EQ(r.W(), 0);
    EXPECT_EQ(r.H(), 90);
    EXPECT_EQ(p.ExtractRegion8(0, 0, 1e300, 1), nullptr) << "a nonsense rectangle is refused, not allocated";
    // 200 in at 300 dpi is 60000 pixels a side, and the 3.6e9-pixel area is refused.
    EXPECT_EQ(p.ExtractRegion1(0, 0, 200, 200), nullptr) << "60000 x 60000 pixels: every side allowed, the area not";
}

TEST(PageTransform, SkewAndScaleMoveTheSamples)
{
    CFormImageProcessor p;
    Upright(p);
    p.m_scaleX = p.m_scaleY = 1.1;
    // Each inch is 300 x 1.1 = 330 pixels out from the origin at 150, so form (1, 2) maps to (480,
    // 810).
    EXPECT_EQ(p.PagePixel(1, 2).x, 150 + 330);
    EXPECT_EQ(p.PagePixel(1, 2).y, 150 + 660);
    // A page turned a quarter turn clockwise: form x runs down, form y left.
    p.m_scaleX = p.m_scaleY = 1;
    // acos(0) is pi/2, a quarter turn, and both skews are set to minus that.
    p.m_skewX = p.m_skewY = -std::acos(0.0);
    // Form x = 1 moves 300 pixels down, from row 150 to 450. Form y = 1 moves 300 pixels left,
    // from column 150 to -150.
    EXPECT_EQ(p.PagePixel(1, 0).y, 450);
    EXPECT_EQ(p.PagePixel(0, 1).x, 150 - 300);
}

TEST(Cleaning, FillGapsClosesPinholesAndWhitensTheFrame)
{
    CFormImageProcessor p;
    // This is a 7 x 7 block of solid ink, filled with 0.
    GlobalHandle block = WhiteRegion(7, 7, 0);
    Region r(block.release());
    r.At(3, 3) = 1; // a pinhole in solid ink
    // The single paper pixel enclosed by ink is inked and counted once in m_fillCount.
    p.FillGaps(r.handle.get());
    EXPECT_EQ(r.At(3, 3), 0);
    EXPECT_EQ(p.m_fillCount, 1);
    // The block's one-pixel frame comes back white on all four sides.
    for (long i = 0; i < 7; ++i) {
        EXPECT_EQ(r.At(i, 0), 1);
        EXPECT_EQ(r.At(i, 6), 1);
        EXPECT_EQ(r.At(0, i), 1);
        EXPECT_EQ(r.At(6, i), 1);
    }
    // A hole of three by three pixels is no pinhole and stays open.
    GlobalHandle wide = WhiteRegion(9, 7, 0);
    Region g(wide.release());
    for (long y = 2; y <= 4; ++y)
        for (long x = 3; x <= 5; ++x)
            g.At(x, y) = 1;
    // The count is reset so that the second call's result is seen alone.
    p.m_fillCount = 0;
    p.FillGaps(g.handle.get());
    EXPECT_EQ(p.m_fillCount, 0);
    EXPECT_EQ(g.At(4, 3), 1);
}

TEST(Cleaning, DespeckleRemovesIsolatedInkMoreEagerlyNearTheEdge)
{
    CFormImageProcessor p;
    GlobalHandle block = WhiteRegion(40, 40);
    Region r(block.release());
    r.At(20, 20) = 0;                                   // a lone speck in the middle
    for (long x = 10; x < 30; ++x)                      // a stroke two pixels thick
        r.At(x, 30) = r.At(x, 31) = 0;
    r.At(5, 20) = 0;                                    // near the edge: a dot with one
    r.At(5, 21) = 0;                                    // neighbour below goes too
    r.At(0, 0) = r.At(39, 39) = 0;                      // the frame
    // The lone speck and the pair near the edge are removed, the two-pixel stroke stays, and the
    // frame corners are whitened. At least four removals are counted in m_speckleCount.
    p.Despeckle(r.handle.get(), 12);
    EXPECT_EQ(r.At(20, 20), 1);
    EXPECT_EQ(r.At(15, 30), 0);
    EXPECT_EQ(r.At(5, 20), 1);
    EXPECT_EQ(r.At(0, 0), 1);
    EXPECT_EQ(r.At(39, 39), 1);
    EXPECT_GE(p.m_speckleCount, 4);
    // Null and a 1-bit block are left alone.
    p.Despeckle(nullptr, 12);
    p.FillGaps(nullptr);
}

TEST(Clipping, OneBitmapItemPerCellAtItsFormPosition)
{
    auto page = Blank(600, 600, 300);
    CFormImageProcessor p;
    Upright(p);
    p.SetPageImage(page.get());
    // Five cells, each 0.2 x 0.25 in, stepping 0.25 in to the right. At 300 dpi each one is cut 60
    // pixels wide.
    FieldLayout across{0.1, 0.2, 0.3, 0.45, 5, 0.2, 0.25, 0.05, FALSE, 2, 0, 0};
    std::vector<std::unique_ptr<CDib>> list;
    // (0.375, 0.375) is added to every cell position, giving x = 0.475 + 0.25 i and y = 0.575.
    p.ClipFieldImages(list, 0.375, 0.375, "Name", across);
    ASSERT_EQ(list.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i]->m_name, "Name");
        EXPECT_NEAR(list[i]->m_x, 0.375 + 0.1 + 0.25 * i, 1e-9);
        EXPECT_NEAR(list[i]->m_y, 0.375 + 0.2, 1e-9);
        EXPECT_DOUBLE_EQ(list[i]->m_width, 0.2);
        EXPECT_DOUBLE_EQ(list[i]->m_height, 0.25);
        ASSERT_TRUE(list[i]->m_picture);
        GlobalLockGuard<BITMAPINFOHEADER> h(list[i]->m_picture.get());
        EXPECT_EQ(h->biWidth, 60);
        EXPECT_EQ(h->biBitCount, 8);
    }
    // Check boxes step by their box size; a vertical field steps down.
    FieldLayout boxes{0, 0, 0.1, 0.1, 3, 0.5, 0.5, 0.2, TRUE, 512, 0.1, 0.1};
    list.clear();
    // The third box sits 0.6 in down at x = 0, so these boxes step 0.3 in vertically.
    p.ClipFieldImages(list, 0, 0, "Tick", boxes);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NEAR(list[2]->m_y, 0.6, 1e-9);
    EXPECT_NEAR(list[2]->m_x, 0.0, 1e-9);
}

// ---- registration on drawn pages ----

namespace {

// These are the page-pixel centres where the top-left, top-right and bottom-left marks are drawn.
struct Corners {
    double tlX, tlY, trX, trY, blX, blY;
};

// Counts its calls, notes whether registration had already finished, and marks the processor as
// identified with fixed form and page values.
class FakeIdentification : public FormIdentification {
public:
    BOOL IdentifyForm(CFormImageProcessor& processor, const CRasterImage&) override
    {
        ++calls;
        // This is read at call time, so a test can check that identification runs only after
        // registration has succeeded.
        registeredWhenCalled = processor.m_registered;
        processor.m_formId = "0042";
        processor.m_page = "1";
        processor.m_identified = TRUE;
        return TRUE;
    }
    int calls = 0;
    BOOL registeredWhenCalled = FALSE;
};

// Each test gets its own ProfileSandbox, a recorder for the messages the processor shows, and one
// identification shared by every page in the test.
class Registration : public testing::Test {
protected:
    testpage::ProfileSandbox profile;
    MessageRecorder messages;
    FakeIdentification identify;
};

} // namespace

TEST_F(Registration, CornersOfEveryQuarterTurnAndSteepSkews)
{
    // Marks drawn in scrambled order; the corners follow from the geometry alone.
    const struct {
        const char* what;
        Corners c;
    } cases[] = {
        {"upright", {100, 100, 700, 100, 100, 900}},
        {"quarter turn clockwise", {900, 100, 900, 700, 100, 100}},
        {"half turn", {900, 900, 300, 900, 900, 100}},
        {"quarter turn counter-clockwise", {100, 900, 100, 300, 900, 900}},
        {"moderate skew, rule a", {100, 300, 700, 120, 300, 900}},
        {"steep skew, rule c", {200, 100, 800, 250, 100, 700}},
        {"three in a row: the middle one is top-left", {500, 500, 900, 500, 100, 500}},
    };
    // Marks are drawn bottom-left first, then top-left, then top-right, so drawing order says
    // nothing about which corner is which.
    for (const auto& k : cases) {
        auto page = Blank(1000, 1000, 200);
        Mark(*page, k.c.blX, k.c.blY, 200);
        Mark(*page, k.c.tlX, k.c.tlY, 200);
        Mark(*page, k.c.trX, k.c.trY, 200);
        CFormImageProcessor p;
        p.SetIdentification(&identify);
        ASSERT_TRUE(p.FindRegistrationMarks(page.get())) << k.what;
        EXPECT_TRUE(p.m_registered);
        EXPECT_EQ(p.m_dpi, 200);
        EXPECT_NEAR(p.m_tlX, k.c.tlX, 1.5) << k.what;
        EXPECT_NEAR(p.m_tlY, k.c.tlY, 1.5) << k.what;
        EXPECT_NEAR(p.m_trX, k.c.trX, 1.5) << k.what;
        EXPECT_NEAR(p.m_trY, k.c.trY, 1.5) << k.what;
        EXPECT_NEAR(p.m_blX, k.c.blX, 1.5) << k.what;
        EXPECT_NEAR(p.m_blY, k.c.blY, 1.5) << k.what;
        // Skew X is the angle of the top edge and skew Y that of the left edge. For the quarter
        // turn, atan2(100 - 700, 0) = -pi/2.
        EXPECT_NEAR(p.m_skewX, std::atan2(k.c.tlY - k.c.trY, k.c.trX - k.c.tlX), 0.005) << k.what;
        EXPECT_NEAR(p.m_skewY, std::atan2(k.c.blX - k.c.tlX, k.c.blY - k.c.tlY), 0.005) << k.what;
        // The origin is the top-left mark in inches: 100 / 200 = 0.5 in when upright.
        EXPECT_DOUBLE_EQ(p.m_originX, p.m_tlX / 200);
        EXPECT_EQ(p.PageImage(), page.get());
        // The scales as identification measures them: 600 pixels over a span of 3 in at 200 dpi.
        p.SetScaleFromSpan(3.0, 4.0);
        // Upright, the marks are 600 pixels apart and 3 in x 200 dpi = 600, so scale X is 1. The
        // pixel distance is truncated before dividing.
        EXPECT_NEAR(p.m_scaleX, std::trunc(std::hypot(p.m_trX - p.m_tlX, p.m_trY - p.m_tlY)) / 600, 1e-12);
        const double before = p.m_scaleY;
        p.SetScaleFromSpan(3.0, 0);
        EXPECT_EQ(p.m_scaleY, before) << "a form without a span leaves the scales alone";
    }
    // Identification runs once per registered page: seven cases, seven calls.
    EXPECT_EQ(identify.calls, 7);
    EXPECT_TRUE(identify.registeredWhenCalled);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(Registration, ResolutionComesFromTheHeaderWithItsOwnRounding)
{
    // These are the header values Blank writes for each resolution. For example, 11811 ppm reads
    // as 300 dpi.
    for (auto [ppm, dpi] : {std::pair{11811, 300}, {7874, 200}, {23622, 600}, {15748, 400}}) {
        auto page = Blank(64, 64, dpi);
        ASSERT_EQ(page->Header().biXPelsPerMeter, ppm);
        CFormImageProcessor p;
        // A 64 x 64 blank page has no marks and fails, yet m_dpi is still set from its header.
        EXPECT_FALSE(p.FindRegistrationMarks(page.get()));
        EXPECT_EQ(p.m_dpi, dpi) << ppm;
    }
    // A scanned page arrives with the scanner's dpi x 39.4 and reads the same.
    for (auto [ppm, dpi] : {std::pair{11820, 300}, {7880, 200}, {23640, 600}}) {
        // The header is rewritten in a global DIB copy, and the page is rebuilt from that copy.
        GlobalHandle dib(Blank(64, 64, dpi)->CopyToGlobalDib());
        {
            GlobalLockGuard<BITMAPINFOHEADER> head(dib.get());
            head->biXPelsPerMeter = head->biYPelsPerMeter = ppm;
        }
        CRasterImage page;
        ASSERT_TRUE(page.CreateFromGlobalDib(dib.get()));
        ASSERT_EQ(page.Header().biXPelsPerMeter, ppm);
        CFormImageProcessor p;
        EXPECT_FALSE(p.FindRegistrationMarks(&page));
        EXPECT_EQ(p.m_dpi, dpi) << ppm;
        p.SetPageImage(&page);
        GlobalHandle region(p.ExtractRegion1(0, 0, 0.1, 0.1));
        GlobalLockGuard<BITMAPINFOHEADER> cut(region.get());
        EXPECT_EQ(cut->biXPelsPerMeter, ppm) << "a cut region keeps the page's own header value";
    }
}

TEST_F(Registration, WrongMarkCountsAndUnplaceableMarksFailWithTheTips)
{
    // Turning warnings on makes each failure show exactly one tips message.
    WriteProfileInt("Scan Control Prefs", "ShowProcessWarnings", 1);
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> marks;
        int reported;
    } cases[] = {
        {"two marks", {{100, 100}, {700, 100}}, 2},
        {"four marks (two forms on a sheet)", {{100, 100}, {700, 100}, {100, 900}, {700, 900}}, 4},
        {"a mark too near the edge is not seen", {{10, 500}, {700, 100}, {100, 900}}, 2},
        {"no strictly longest side", {{500, 100}, {300, 600}, {700, 600}}, 3},
        {"no corner rule applies", {{500, 500}, {200, 200}, {800, 800}}, 3},
    };
    for (const auto& k : cases) {
        // First a good page, so stale geometry would show.
        auto good = Blank(1000, 1000, 200);
        Mark(*good, 100, 100, 200);
        Mark(*good, 700, 100, 200);
        Mark(*good, 100, 900, 200);
        CFormImageProcessor p;
        p.SetIdentification(&identify);
        ASSERT_TRUE(p.FindRegistrationMarks(good.get()));
        identify.calls = 0;
        messages.Clear();

        auto page = Blank(1000, 1000, 200);
        for (auto [x, y] : k.marks)
            Mark(*page, x, y, 200);
        EXPECT_FALSE(p.FindRegistrationMarks(page.get())) << k.what;
        EXPECT_FALSE(p.m_registered) << k.what;
        // A failure resets the corners to 0 instead of keeping the good page's values.
        EXPECT_EQ(p.m_trX, 0) << k.what;
        EXPECT_EQ(p.m_blY, 0) << k.what;
        // Identification is never reached when registration fails.
        EXPECT_EQ(identify.calls, 0) << k.what;
        ASSERT_EQ(messages.Messages().size(), 1u) << k.what;
        // The reported count is the number of marks detected. The mark 10 pixels from the edge is
        // not seen, which leaves 2.
        EXPECT_EQ(messages.Messages()[0].text, RegistrationTipsText(k.reported, 200)) << k.what;
    }
    // Only the opening of the message is compared. The resolution appears with one decimal, as
    // 300.0.
    EXPECT_EQ(RegistrationTipsText(2, 300).substr(0, 169),
              "Unable to properly register the form!\n\nExpected 3 registration marks, actual was 2\n"
              "Expected an image resolution of 200-600, actual was 300.0\n\nTips:\n"
              "1) Insure the form ex");
}

TEST_F(Registration, TipsOnlyWhenWarningsAreOnAndColourPagesAreRefused)
{
    auto page = Blank(400, 400, 200);
    CFormImageProcessor p;
    EXPECT_FALSE(p.FindRegistrationMarks(page.get()));
    EXPECT_TRUE(messages.Messages().empty()) << "ShowProcessWarnings is off by default here";
    // A null page is refused.
    EXPECT_FALSE(p.FindRegistrationMarks(nullptr));

    auto good = Blank(1000, 1000, 200);
    Mark(*good, 100, 100, 200);
    Mark(*good, 700, 100, 200);
    Mark(*good, 100, 900, 200);
    ASSERT_TRUE(p.FindRegistrationMarks(good.get()));
    // A 24-bit page is refused even after a good page. Its error is shown even though this test
    // never turns warnings on.
    CRasterImage colour(50, 50, 24);
    EXPECT_FALSE(p.FindRegistrationMarks(&colour));
    EXPECT_FALSE(p.m_registered) << "a colour page after a good one is not registered";
    EXPECT_EQ(p.m_trX, 0);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Error:Image is not a black and white image");
}

TEST_F(Registration, AMarkWithOneWrongSamplePerLineStillCounts)
{
    // The outer ring of the bottom-left mark loses its arc below the centre:
    // the vertical line's sample there is wrong, and the mark still counts.
    auto page = Blank(900, 900, 300);
    Mark(*page, 100, 100, 300);
    Mark(*page, 700, 100, 300);
    Mark(*page, 100, 800, 300);
    // This clears a band 21 pixels wide from 17 pixels below the bottom-left centre (100, 800)
    // down to the bottom of the page.
    for (long y = 817; y < 900; ++y)
        for (long x = 90; x <= 110; ++x)
            Put(*page, x, y, false);
    CFormImageProcessor p;
    ASSERT_TRUE(p.FindRegistrationMarks(page.get()));
    EXPECT_NEAR(p.m_blX, 100, 1.5);
    EXPECT_NEAR(p.m_blY, 800, 1.5);
}

TEST_F(Registration, MarksPrintedThreePerCentLargeOrSmallAreCentredAtEveryResolution)
{
    // The centre is the mean of the best hits, within half a pixel; and the
    // diagonal samples stay on the outer ring of a 3 % large mark at 300 dpi.
    for (int dpi : {200, 300, 400, 600})
        for (double scale : {0.97, 1.0, 1.03}) {
            // A 4 in square page with marks 0.5 in from the edges and 3 in apart, drawn 3 % small,
            // at true size, or 3 % large.
            auto page = Blank(4 * dpi, 4 * dpi, dpi);
            Mark(*page, 0.5 * dpi, 0.5 * dpi, dpi, scale);
            Mark(*page, 3.5 * dpi, 0.5 * dpi, dpi, scale);
            Mark(*page, 0.5 * dpi, 3.5 * dpi, dpi, scale);
            CFormImageProcessor p;
            ASSERT_TRUE(p.FindRegistrationMarks(page.get())) << dpi << " dpi, scale " << scale;
            EXPECT_NEAR(p.m_tlX, 0.5 * dpi, 0.5) << dpi << " dpi, scale " << scale;
            EXPECT_NEAR(p.m_tlY, 0.5 * dpi, 0.5) << dpi << " dpi, scale " << scale;
            EXPECT_NEAR(p.m_trX, 3.5 * dpi, 0.5) << dpi << " dpi, scale " << scale;
            EXPECT_NEAR(p.m_blY, 3.5 * dpi, 0.5) << dpi << " dpi, scale " << scale;
        }
}
