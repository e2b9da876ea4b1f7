#include <functional>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "testsupport/guienv.h"
#include "platform/dc/valuefont.h"
#include "platform/dc/wxdc.h"

namespace {

// Draws on a white memory bitmap of w x h pixels at dpi pixels per inch.
wxImage render(int w, int h, double dpi, const std::function<void(CDC&)>& draw, POINT origin = {})
{
    wxBitmap bmp(w, h, 24);
    {
        wxMemoryDC mem(bmp);
        mem.SetBackground(*wxWHITE_BRUSH);
        mem.Clear();
        CWxDC dc(mem, dpi, dpi, false);
        dc.SetScrollOrigin(origin);
        draw(dc);
    }
    return bmp.ConvertToImage();
}

bool ink(const wxImage& im, int x, int y) { return im.GetRed(x, y) < 128; }

struct Box {
    int left = -1, top = -1, right = -1, bottom = -1; // inclusive ink bounds
};

Box inkBounds(const wxImage& im)
{
    Box b;
    for (int y = 0; y < im.GetHeight(); ++y)
        for (int x = 0; x < im.GetWidth(); ++x)
            if (ink(im, x, y)) {
                if (b.top < 0) b.top = y;
                b.bottom = y;
                if (b.left < 0 || x < b.left) b.left = x;
                if (x > b.right) b.right = x;
            }
    return b;
}

LOGFONT arial(LONG height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    SetFaceName(lf, "Arial");
    return lf;
}

TEST(WxDeviceContext, InsideFramePenStaysInsideTheShape)
{
    // 100 pixels per inch: a pen of 100 units is 10 pixels.
    for (int style : {PS_INSIDEFRAME, PS_SOLID}) {
        const wxImage im = render(300, 300, 100, [&](CDC& dc) {
            CPen pen;
            pen.CreatePen(style, 100, 0);
            dc.SelectObject(pen);
            dc.SelectObject(CBrush::Hollow());
            dc.Rectangle(1000, 1000, 2000, 2000);
        });
        const Box b = inkBounds(im);
        if (style == PS_INSIDEFRAME) {
            EXPECT_NEAR(b.left, 100, 1);
            EXPECT_NEAR(b.right, 199, 1);
            EXPECT_TRUE(ink(im, 108, 150));
            EXPECT_FALSE(ink(im, 112, 150));
        } else { // centred on the outline
            EXPECT_NEAR(b.left, 95, 1);
            EXPECT_NEAR(b.right, 204, 1);
        }
    }
}

TEST(WxDeviceContext, EllipseRadiusWithInsideFramePen)
{
    // A circle of radius 0.07 in and a 0.01 in inside-frame pen at 300 DPI:
    // ink from radius 18 to 21 pixels.
    const wxImage im = render(200, 200, 300, [](CDC& dc) {
        CPen pen;
        pen.CreatePen(PS_INSIDEFRAME, 10, 0);
        dc.SelectObject(pen);
        dc.Ellipse(300 - 70, 300 - 70, 300 + 70, 300 + 70);
    });
    // Centre at pixel 90; walk right.
    int first = -1, last = -1;
    for (int x = 90; x < 200; ++x)
        if (ink(im, x, 90)) {
            if (first < 0) first = x - 90;
            last = x - 90;
        }
    EXPECT_NEAR(first, 18, 1);
    EXPECT_NEAR(last + 1, 21, 1);
}

TEST(WxDeviceContext, ScrollOriginShiftsTheDrawing)
{
    const wxImage im = render(100, 100, 100, [](CDC& dc) {
        CBrush black;
        black.CreateSolidBrush(0);
        dc.SelectObject(black);
        dc.Rectangle(5000, 5000, 5200, 5200);
    }, POINT{4500, 4500});
    const Box b = inkBounds(im);
    EXPECT_NEAR(b.left, 50, 1);
    EXPECT_NEAR(b.top, 50, 1);
    EXPECT_NEAR(b.right, 70, 1);
}

TEST(WxDeviceContext, FontHeightsFollowTheLogfontRules)
{
    wxBitmap bmp(10, 10, 24);
    wxMemoryDC mem(bmp);
    for (double dpi : {96.0, 300.0}) {
        CWxDC dc(mem, dpi, dpi, false);
        CFont f;
        // Positive: the cell height is what was asked for.
        f.CreateFontIndirect(arial(400));
        dc.SelectObject(f);
        EXPECT_NEAR(dc.GetTextExtent("Hg").cy, 400, 400 * 0.03) << dpi;
        // Negative: the em height; Liberation Sans' cell is 1.117 em.
        f.CreateFontIndirect(arial(-400));
        dc.SelectObject(f);
        EXPECT_NEAR(dc.GetTextExtent("Hg").cy, 447, 447 * 0.03) << dpi;
        // Twice the height measures twice as high and wide.
        const SIZE small = dc.GetTextExtent("ABCDEFGH");
        f.CreateFontIndirect(arial(-800));
        dc.SelectObject(f);
        const SIZE big = dc.GetTextExtent("ABCDEFGH");
        EXPECT_NEAR(big.cx, 2 * small.cx, small.cx * 0.05) << dpi;
        EXPECT_NEAR(big.cy, 2 * small.cy, small.cy * 0.05) << dpi;
        // A text with line breaks still measures as one line.
        EXPECT_EQ(dc.GetTextExtent("AB\r\nCD\r\nEF").cy, big.cy) << dpi;
    }
}

TEST(WxDeviceContext, DrawnCapitalMatchesTheEmHeight)
{
    // An em of 1 inch at 300 DPI: Liberation Sans' capitals are 0.688 em.
    const wxImage im = render(600, 600, 300, [](CDC& dc) {
        CFont f;
        f.CreateFontIndirect(arial(-1000));
        dc.SelectObject(f);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(100, 100, "H");
    });
    const Box b = inkBounds(im);
    EXPECT_NEAR(b.bottom - b.top + 1, 206, 4);
}

TEST(WxDeviceContext, TextAlignmentPlacesTheInk)
{
    struct Case {
        UINT align;
        int expectLeft, expectRight; // -1: not checked
        int expectTop, expectBottom;
    };
    // Reference point (1000, 1000) = pixel (100, 100) at 100 DPI.
    const Case cases[] = {
        {TA_LEFT | TA_TOP, 100, -1, 100, -1},
        {TA_RIGHT | TA_BOTTOM, -1, 100, -1, 100},
        {TA_CENTER | TA_BASELINE, -1, -1, -1, 100},
    };
    for (const Case& c : cases) {
        const wxImage im = render(200, 200, 100, [&](CDC& dc) {
            CFont f;
            f.CreateFontIndirect(arial(-400));
            dc.SelectObject(f);
            dc.SetTextAlign(c.align);
            dc.TextOut(1000, 1000, "H");
        });
        const Box b = inkBounds(im);
        if (c.expectLeft >= 0) {
            EXPECT_NEAR(b.left, c.expectLeft, 5) << c.align;
        }
        if (c.expectRight >= 0) {
            EXPECT_NEAR(b.right, c.expectRight, 5) << c.align;
        }
        if (c.expectTop >= 0) { // the cell's top lies a little above the capital
            EXPECT_NEAR(b.top, c.expectTop, 12) << c.align;
        }
        if (c.expectBottom >= 0) { // baseline exact; a cell's bottom is below it by the descent
            EXPECT_NEAR(b.bottom, c.expectBottom, c.align == (TA_RIGHT | TA_BOTTOM) ? 12 : 1) << c.align;
        }
        if ((c.align & TA_CENTER) == TA_CENTER) {
            EXPECT_NEAR((b.left + b.right) / 2.0, 100, 1.5);
        }
    }
}

TEST(ValueFont, InstallsFromTheShippedFileAndDrawsAsItsOwnFace)
{
    const std::filesystem::path file = std::filesystem::path(ORDAVO_SOURCE_DIR) / "data" / "fonts" / kValueFontFileName;
    ASSERT_TRUE(InstallValueFont(file));
    EXPECT_TRUE(ValueFontAvailable());

    // Drawn in Quillet, a text differs from the same text in Liberation Sans.
    auto widthIn = [](const char* face) {
        wxBitmap bmp(10, 10, 24);
        wxMemoryDC mem(bmp);
        CWxDC dc(mem, 300, 300, false);
        LOGFONT lf = arial(-400);
        SetFaceName(lf, face);
        CFont f;
        f.CreateFontIndirect(lf);
        dc.SelectObject(f);
        return dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZ").cx;
    };
    EXPECT_NE(widthIn(kValueFontFamily), widthIn("Arial"));
}

} // namespace
