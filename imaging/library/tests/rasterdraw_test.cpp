// Drawing images on device contexts: exact calls and pixels on the recording
// device, real pixels on a memory bitmap through wx.
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "imaging/library/rasterimage.h"
#include "platform/dc/recorddc.h"
#include "testsupport/guienv.h"
#include "platform/dc/wxdc.h"

namespace {

// An 8-bit image whose pixel (x, y), y counted from the bottom, holds index
// y * width + x, and entry i of the palette is red i, green 100, blue 200, so
// a drawn pixel tells which source pixel it came from.
CRasterImage Numbered(long w, long h)
{
    CRasterImage img(w, h, 8);
    for (int i = 0; i < 256; ++i)
        img.SetPaletteEntry(i, static_cast<BYTE>(i), 100, 200);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            img.StorePixelIndex(x, y, static_cast<int>(y * w + x));
    return img;
}

// Source index a surface pixel was drawn from, or -1 when it was not.
int SourceOf(const CRecordingDC& dc, LONG x, LONG y)
{
    const COLORREF c = dc.SurfacePixel(x, y);
    return GetGValue(c) == 100 && GetBValue(c) == 200 ? GetRValue(c) : -1;
}

// A 1-bit checkerboard, pixel (x, y) set when x + y is odd; index 0 is red,
// index 1 blue.
CRasterImage Checker(long w, long h)
{
    CRasterImage img(w, h, 1);
    img.SetPaletteEntry(0, 255, 0, 0);
    img.SetPaletteEntry(1, 0, 0, 255);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            img.StorePixelIndex(x, y, (x + y) & 1);
    return img;
}

constexpr COLORREF kGreen = RGB(0, 255, 0);

TEST(RasterDraw, RefusesWhatCannotBeDrawn)
{
    CRasterImage empty;
    CRasterImage disabled = Numbered(4, 3);
    disabled.Info().enabled = false;
    const CRasterImage img = Numbered(4, 3);

    CRecordingDC dc;
    EXPECT_EQ(empty.DrawToDevice(&dc, 0, 0, 4, 3), 0);
    EXPECT_EQ(img.DrawToDevice(nullptr, 0, 0, 4, 3), 0);
    EXPECT_EQ(img.DrawToDevice(&dc, 0, 0, 0, 3), 0);
    EXPECT_EQ(img.DrawToDevice(&dc, 0, 0, 4, 0), 0);
    const RECT clip{0, 0, 2, 2};
    EXPECT_EQ(disabled.DrawToDevice(&dc, 0, 0, 4, 3, &clip), 0);
    EXPECT_EQ(empty.StretchToDevice(&dc, 0, 0, 4, 3, SRCCOPY), 0);
    EXPECT_EQ(img.StretchToDevice(nullptr, 0, 0, 4, 3, SRCCOPY), 0);
    EXPECT_TRUE(dc.Calls().empty());
    EXPECT_FALSE(dc.GetClip().clipped);
}

TEST(RasterDraw, ImageSizeIsOneUnstretchedCall)
{
    const CRasterImage img = Numbered(4, 3);
    struct Case {
        const char* name;
        int cx, cy;
    };
    for (const Case& c : {Case{"exact", 4, 3}, Case{"negative", -1, -7}, Case{"negative width", -5, 3}}) {
        SCOPED_TRACE(c.name);
        CRecordingDC dc;
        ASSERT_EQ(img.DrawToDevice(&dc, 10, 20, c.cx, c.cy), 1);
        ASSERT_EQ(dc.Calls().size(), 1u);
        const DrawCall& call = dc.Calls()[0];
        EXPECT_EQ(call.kind, DrawCall::Dib);
        EXPECT_FALSE(call.stretched);
        EXPECT_EQ(call.rect, (RECT{10, 20, 14, 23}));
        EXPECT_EQ(call.source, (RECT{0, 0, 4, 3}));
        EXPECT_EQ(dc.GetStretchBltMode(), COLORONCOLOR);
    }
    // The same through a rectangle, on a device of 100 pixels per inch:
    // 40 x 30 logical units cover the image's 4 x 3 pixels.
    CRecordingDC dc(false, 100);
    ASSERT_EQ(img.DrawToRect(&dc, RECT{0, 0, 40, 30}), 1);
    ASSERT_EQ(dc.Calls().size(), 1u);
    EXPECT_EQ(dc.Calls()[0].source, (RECT{0, 0, 4, 3}));
}

TEST(RasterDraw, ResampledPixelsFollowTheColumnAndRowRules)
{
    struct Case {
        long w, h;
        int cx, cy;
        std::vector<int> columns;   // source column of each destination column
        std::vector<int> rows;      // source row (from the bottom) of each destination row, top first
    };
    const Case cases[] = {
        {4, 3, 8, 6, {0, 0, 1, 1, 2, 2, 3, 3}, {2, 2, 1, 1, 0, 0}},
        // 8 / 3 per column; the top row takes row 6 - ceil(3) = 3, not the top one.
        {8, 6, 3, 2, {0, 2, 5}, {3, 0}},
        {5, 4, 7, 3, {0, 0, 1, 2, 2, 3, 4}, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " to " << c.cx << "x" << c.cy);
        const CRasterImage img = Numbered(c.w, c.h);
        CRecordingDC dc;
        dc.SetSurface(20, 20, kGreen);
        ASSERT_EQ(img.DrawToDevice(&dc, 2, 3, c.cx, c.cy), 1);
        ASSERT_EQ(dc.Calls().size(), 1u);
        EXPECT_FALSE(dc.Calls()[0].stretched);
        EXPECT_EQ(dc.Calls()[0].rect, (RECT{2, 3, 2 + c.cx, 3 + c.cy}));
        for (int r = 0; r < c.cy; ++r)
            for (int col = 0; col < c.cx; ++col)
                EXPECT_EQ(SourceOf(dc, 2 + col, 3 + r), c.rows[r] * c.w + c.columns[col]) << col << "," << r;
        EXPECT_EQ(dc.SurfacePixel(1, 3), kGreen);
        EXPECT_EQ(dc.SurfacePixel(2 + c.cx, 3), kGreen);
        EXPECT_EQ(dc.SurfacePixel(2, 3 + c.cy), kGreen);
    }
}

TEST(RasterDraw, ResamplingBuildsOnlyTheVisiblePart)
{
    const CRasterImage img = Numbered(4, 4);
    // Eight times enlarged, hanging off the left and bottom of a 20 x 20 surface.
    CRecordingDC dc;
    dc.SetSurface(20, 20, kGreen);
    ASSERT_EQ(img.DrawToDevice(&dc, -12, 4, 32, 32), 1);
    ASSERT_EQ(dc.Calls().size(), 1u);
    EXPECT_EQ(dc.Calls()[0].rect, (RECT{0, 4, 20, 20}));
    EXPECT_EQ(dc.Calls()[0].source, (RECT{0, 0, 20, 16}));
    // Device column 0 is destination column 12: source column 1; device row
    // 4 is the top destination row: source row 3 from the bottom.
    EXPECT_EQ(SourceOf(dc, 0, 4), 3 * 4 + 1);
    EXPECT_EQ(SourceOf(dc, 19, 19), 2 * 4 + 3);
    EXPECT_EQ(dc.SurfacePixel(0, 3), kGreen);

    // A page zoomed far beyond the device costs only the device's pixels.
    CRecordingDC small;
    small.SetSurface(50, 40);
    ASSERT_EQ(Numbered(16, 16).DrawToDevice(&small, -500000, -500000, 1000000, 1000000), 1);
    ASSERT_EQ(small.Calls().size(), 1u);
    EXPECT_EQ(small.Calls()[0].rect, (RECT{0, 0, 50, 40}));

    // Scrolled: logical x 100 is device column 0; the clip is given in
    // logical units too.
    CRecordingDC scrolled;
    scrolled.SetSurface(20, 20, kGreen);
    scrolled.SetScrollOrigin(POINT{100, 0});
    const RECT clip{102, 0, 104, 8};
    ASSERT_EQ(img.DrawToDevice(&scrolled, 96, 0, 8, 8, &clip), 1);
    const auto dibs = scrolled.CallsOf(DrawCall::Dib);
    ASSERT_EQ(dibs.size(), 1u);
    EXPECT_EQ(dibs[0].rect, (RECT{102, 0, 104, 8}));
    EXPECT_EQ(SourceOf(scrolled, 2, 0), 3 * 4 + 3);
    EXPECT_EQ(scrolled.SurfacePixel(1, 0), kGreen);
    EXPECT_EQ(scrolled.SurfacePixel(4, 0), kGreen);

    // Entirely outside: nothing drawn.
    small.Clear();
    EXPECT_EQ(img.DrawToDevice(&small, 60, 0, 8, 8), 1);
    EXPECT_TRUE(small.Calls().empty());
}

TEST(RasterDraw, PixelForPixelCopiesOnlyTheVisiblePart)
{
    // A 16 x 16 image at its own size, hanging off the left and top of a
    // 10 x 8 surface by 3 and 2 pixels: only the 10 x 8 pixels shown are copied.
    const CRasterImage img = Numbered(16, 16);
    CRecordingDC dc;
    dc.SetSurface(10, 8, kGreen);
    ASSERT_EQ(img.DrawToDevice(&dc, -3, -2), 1);
    ASSERT_EQ(dc.Calls().size(), 1u);
    EXPECT_FALSE(dc.Calls()[0].stretched);
    EXPECT_EQ(dc.Calls()[0].rect, (RECT{0, 0, 10, 8}));
    EXPECT_EQ(dc.Calls()[0].source, (RECT{3, 2, 13, 10}));
    // Device (0, 0) shows image column 3 of the third row from the top.
    EXPECT_EQ(SourceOf(dc, 0, 0), (15 - 2) * 16 + 3);
    EXPECT_EQ(SourceOf(dc, 9, 7), (15 - 9) * 16 + 12);

    // Entirely outside: nothing drawn.
    dc.Clear();
    EXPECT_EQ(img.DrawToDevice(&dc, 40, 0), 1);
    EXPECT_TRUE(dc.Calls().empty());
}

TEST(RasterDraw, ClipRectangleHoldsForTheCallOnly)
{
    const CRasterImage img = Numbered(4, 4);
    for (bool clippedBefore : {false, true}) {
        SCOPED_TRACE(clippedBefore ? "device already clipped" : "device unclipped");
        CRecordingDC dc;
        dc.SetSurface(30, 30, kGreen);
        if (clippedBefore)
            dc.IntersectClipRect(RECT{0, 0, 25, 9});
        const CDC::ClipState before = dc.GetClip();
        const RECT beforeBox = dc.GetClipBox();
        dc.Clear();

        const RECT clip{5, 6, 12, 30};
        ASSERT_EQ(img.DrawToDevice(&dc, 0, 0, 20, 20, &clip), 1);
        EXPECT_EQ(dc.GetClip(), before);
        EXPECT_EQ(dc.GetClipBox(), beforeBox);

        // Clip, draw of only the clipped part, the old clip back.
        const auto dibs = dc.CallsOf(DrawCall::Dib);
        ASSERT_EQ(dibs.size(), 1u);
        EXPECT_EQ(dibs[0].rect, (RECT{5, 6, 12, clippedBefore ? 9 : 20}));
        ASSERT_EQ(dc.Calls().size(), 3u);
        EXPECT_EQ(dc.Calls().front().kind, DrawCall::Clip);
        EXPECT_EQ(dc.Calls().back().kind, DrawCall::Clip);
        EXPECT_EQ(dc.Calls().back().clipped, clippedBefore);
        EXPECT_EQ(SourceOf(dc, 4, 6), -1);
        EXPECT_NE(SourceOf(dc, 5, 6), -1);
        EXPECT_EQ(SourceOf(dc, 5, 5), -1);
    }

    // The pixel-for-pixel path is clipped and restored the same way.
    CRecordingDC dc;
    dc.SetSurface(10, 10, kGreen);
    const RECT clip{1, 1, 3, 3};
    ASSERT_EQ(img.DrawToDevice(&dc, 0, 0, 4, 4, &clip), 1);
    EXPECT_EQ(dc.CallsOf(DrawCall::Dib).size(), 1u);
    EXPECT_FALSE(dc.GetClip().clipped);
    EXPECT_EQ(dc.SurfacePixel(0, 0), kGreen);
    EXPECT_EQ(SourceOf(dc, 1, 1), 2 * 4 + 1);
    EXPECT_EQ(dc.SurfacePixel(3, 3), kGreen);
}

TEST(RasterDraw, TransparentPixelsLeaveTheDeviceAlone)
{
    CRasterImage paletted = Checker(4, 4);
    paletted.Info().transparentIndex = 0; // red

    CRasterImage rgb(4, 4, 24);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x)
            rgb.StorePixelColor(x, y, (x + y) & 1 ? RGBQUAD{255, 0, 0, 0} : RGBQUAD{0, 0, 255, 0});
    rgb.Info().transparentIndex = 0;
    rgb.Info().transparentColour = RGBQUAD{0, 0, 255, 0}; // red

    for (const CRasterImage* img : {&paletted, &rgb}) {
        for (int size : {4, 8}) {
            SCOPED_TRACE(testing::Message() << img->BitsPerPixel() << " bits at " << size);
            CRecordingDC dc;
            dc.SetSurface(12, 12, kGreen);
            ASSERT_EQ(img->DrawToDevice(&dc, 1, 1, size, size), 1);
            // Read what is under the image, then draw it over.
            ASSERT_EQ(dc.Calls().size(), 2u);
            EXPECT_EQ(dc.Calls()[0].kind, DrawCall::Read);
            EXPECT_EQ(dc.Calls()[0].rect, (RECT{1, 1, 1 + size, 1 + size}));
            const int scale = size / 4;
            for (int r = 0; r < size; ++r)
                for (int c = 0; c < size; ++c) {
                    const long x = c / scale, yFromBottom = 3 - r / scale;
                    const COLORREF want = (x + yFromBottom) & 1 ? RGB(0, 0, 255) : kGreen;
                    EXPECT_EQ(dc.SurfacePixel(1 + c, 1 + r), want) << c << "," << r;
                }
        }
    }
}

TEST(RasterDraw, AlphaBlendsOverTheDevice)
{
    struct Case {
        const char* name;
        int plane;       // alpha plane value, -1 for none
        int maximum;     // alpha maximum
        COLORREF want;   // red over blue
    };
    // Opacity = plane x (maximum + 1) / 256; each channel
    // (a x image + (255 - a) x device) / 255.
    const Case cases[] = {
        {"half plane", 128, 255, RGB(128, 0, 127)},
        {"opaque plane", 255, 255, RGB(255, 0, 0)},
        {"clear plane", 0, 255, RGB(0, 0, 255)},
        {"maximum without plane", -1, 127, RGB(127, 0, 128)},
        {"maximum zero", -1, 0, RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRasterImage img(2, 2, 24);
        for (long y = 0; y < 2; ++y)
            for (long x = 0; x < 2; ++x)
                img.StorePixelColor(x, y, RGBQUAD{0, 0, 255, 0});
        if (c.plane >= 0) {
            ASSERT_TRUE(img.CreateAlphaPlane());
            img.SetAlphaAt(1, 1, static_cast<BYTE>(c.plane)); // top right
        }
        img.Info().alphaMax = static_cast<BYTE>(c.maximum);
        CRecordingDC dc;
        dc.SetSurface(4, 4, RGB(0, 0, 255));
        ASSERT_EQ(img.DrawToDevice(&dc, 0, 0, -1, -1), 1);
        EXPECT_EQ(dc.SurfacePixel(1, 0), c.want);
        if (c.plane >= 0) {
            EXPECT_EQ(dc.SurfacePixel(0, 0), RGB(255, 0, 0));
        }
    }

    // Palette alpha scales the opacity by the entry's own.
    CRasterImage pal = Checker(2, 1);
    pal.SetPaletteEntry(1, 0, 0, 255, 127);
    pal.Info().paletteAlpha = true;
    CRecordingDC dc;
    dc.SetSurface(2, 1, RGB(255, 255, 255));
    ASSERT_EQ(pal.DrawToDevice(&dc, 0, 0, -1, -1), 1);
    EXPECT_EQ(dc.SurfacePixel(1, 0), RGB(128, 128, 255)); // a = 255 x 128 / 256 = 127
}

TEST(RasterDraw, FlattenAlphaBlendsOverTheTransparentColour)
{
    // 24 bits in place: red at opacity 51 over blue; the plane is dropped.
    CRasterImage rgb(2, 1, 24);
    rgb.StorePixelColor(0, 0, RGBQUAD{0, 0, 255, 0});
    rgb.StorePixelColor(1, 0, RGBQUAD{0, 0, 255, 0});
    ASSERT_TRUE(rgb.CreateAlphaPlane());
    rgb.SetAlphaAt(1, 0, 51);
    rgb.Info().transparentColour = RGBQUAD{255, 0, 0, 0};
    rgb.FlattenAlpha();
    EXPECT_FALSE(rgb.HasAlphaPlane());
    const RGBQUAD kept = rgb.PixelColorAt(0, 0), mixed = rgb.PixelColorAt(1, 0);
    EXPECT_EQ((std::vector<int>{kept.rgbRed, kept.rgbBlue, mixed.rgbRed, mixed.rgbBlue}),
              (std::vector<int>{255, 0, 51, 204}));

    // Palette alpha turns a paletted image into a 24-bit one.
    CRasterImage pal = Checker(2, 1);
    pal.SetPaletteEntry(1, 0, 0, 255, 102);
    pal.Info().paletteAlpha = true;
    pal.Info().transparentColour = RGBQUAD{255, 255, 255, 0};
    pal.FlattenAlpha();
    ASSERT_EQ(pal.BitsPerPixel(), 24);
    EXPECT_FALSE(pal.PaletteHasAlpha());
    const RGBQUAD clear = pal.PixelColorAt(0, 0), blue = pal.PixelColorAt(1, 0);
    EXPECT_EQ((std::vector<int>{clear.rgbRed, clear.rgbGreen, clear.rgbBlue, blue.rgbRed, blue.rgbGreen, blue.rgbBlue}),
              (std::vector<int>{255, 255, 255, 153, 153, 255}));
}

TEST(RasterDraw, StretchIsOneStretchedCall)
{
    const CRasterImage img = Numbered(4, 3);
    CRecordingDC dc;
    ASSERT_EQ(img.StretchToDevice(&dc, 5, 6, 40, 30, SRCCOPY), 1);
    ASSERT_EQ(dc.Calls().size(), 1u);
    EXPECT_TRUE(dc.Calls()[0].stretched);
    EXPECT_EQ(dc.Calls()[0].rect, (RECT{5, 6, 45, 36}));
    EXPECT_EQ(dc.Calls()[0].source, (RECT{0, 0, 4, 3}));
    EXPECT_EQ(dc.GetStretchBltMode(), COLORONCOLOR);
}

// Red, green and blue of a wx image pixel as a COLORREF.
COLORREF At(const wxImage& im, int x, int y) { return RGB(im.GetRed(x, y), im.GetGreen(x, y), im.GetBlue(x, y)); }

TEST(RasterDrawWx, MemoryBitmapShowsThePixels)
{
    wxBitmap bmp(40, 30, 24);
    const CRasterImage checker = Checker(4, 4);
    CRasterImage keyed = Checker(4, 4);
    keyed.Info().transparentIndex = 0;
    {
        wxMemoryDC mem(bmp);
        mem.SetBackground(*wxGREEN_BRUSH);
        mem.Clear();
        // One logical unit per pixel.
        CWxDC dc(mem, CDC::kUnitsPerInch, CDC::kUnitsPerInch, false);
        EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 40, 30}));

        ASSERT_EQ(checker.DrawToDevice(&dc, 1, 1), 1);               // pixel for pixel
        ASSERT_EQ(checker.DrawToDevice(&dc, 10, 1, 8, 8), 1);        // doubled
        const RECT clip{20, 1, 22, 30};
        ASSERT_EQ(checker.DrawToDevice(&dc, 20, 1, 8, 8, &clip), 1); // doubled, two columns shown
        EXPECT_FALSE(dc.GetClip().clipped);
        EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 40, 30}));
        ASSERT_EQ(keyed.DrawToDevice(&dc, 30, 1, 8, 8), 1);          // red shows the green device

        // A clip off the bitmap leaves nothing to draw on.
        EXPECT_EQ(dc.IntersectClipRect(RECT{50, 0, 60, 10}), NULLREGION);
        EXPECT_TRUE(dc.GetClipBox().IsEmpty());
        EXPECT_EQ(checker.DrawToDevice(&dc, 1, 20, 8, 8), 1);
        EXPECT_EQ(checker.DrawToDevice(&dc, 10, 20), 1);
    }
    {
        // A screen of 96 pixels per inch: logical (10, 125) is pixel (1, 12)
        // and 84 units cover 8 pixels there.
        wxMemoryDC mem(bmp);
        CWxDC dc(mem, 96, 96, false);
        ASSERT_EQ(checker.DrawToDevice(&dc, 10, 125, 84, 84), 1);
        ASSERT_EQ(checker.DrawToDevice(&dc, 208, 125, -1, -1), 1); // pixel (20, 12), own size
    }
    const wxImage im = bmp.ConvertToImage();
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0);
    // Top-left image pixel is (0, 3) from the bottom: odd, blue.
    EXPECT_EQ(At(im, 1, 1), blue);
    EXPECT_EQ(At(im, 2, 1), red);
    EXPECT_EQ(At(im, 4, 4), blue);
    EXPECT_EQ(At(im, 5, 1), green);
    EXPECT_EQ(At(im, 10, 1), blue);
    EXPECT_EQ(At(im, 11, 2), blue);
    EXPECT_EQ(At(im, 12, 1), red);
    EXPECT_EQ(At(im, 17, 8), blue);
    EXPECT_EQ(At(im, 18, 1), green);
    EXPECT_EQ(At(im, 21, 2), blue);
    EXPECT_EQ(At(im, 21, 3), red);
    EXPECT_EQ(At(im, 22, 1), green);
    EXPECT_EQ(At(im, 31, 1), blue);
    EXPECT_EQ(At(im, 32, 1), green);
    EXPECT_EQ(At(im, 33, 3), blue);
    EXPECT_EQ(At(im, 1, 20), green);
    EXPECT_EQ(At(im, 10, 20), green);
    EXPECT_EQ(At(im, 1, 12), blue);
    EXPECT_EQ(At(im, 2, 13), blue);
    EXPECT_EQ(At(im, 3, 12), red);
    EXPECT_EQ(At(im, 8, 19), blue);
    EXPECT_EQ(At(im, 9, 12), green);
    EXPECT_EQ(At(im, 1, 20), green);
    EXPECT_EQ(At(im, 20, 12), blue);
    EXPECT_EQ(At(im, 21, 12), red);
    EXPECT_EQ(At(im, 23, 15), blue);
    EXPECT_EQ(At(im, 24, 12), green);
}

} // namespace
