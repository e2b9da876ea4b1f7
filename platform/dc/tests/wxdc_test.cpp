#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "testsupport/guienv.h"
#include "platform/dc/valuefont.h"
#include "platform/dc/wxdc.h"
#include "platform/dib.h"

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

TEST(WxDeviceContext, RepeatedMeasuresMatchAFreshDevice)
{
    std::vector<LOGFONT> fonts = {arial(-400), arial(-800), arial(-400), arial(-400)};
    fonts[2].lfWeight = FW_BOLD;
    SetFaceName(fonts[3], "Courier New");
    const std::vector<std::string> texts = {"ABCDEFGH", "ABCDEFGHI", "iiii", "This is a test"};
    auto fresh = [](double dpi, const LOGFONT& lf, const std::string& text) {
        wxBitmap bmp(10, 10, 24);
        wxMemoryDC mem(bmp);
        CWxDC dc(mem, dpi, dpi, false);
        CFont f;
        f.CreateFontIndirect(lf);
        dc.SelectObject(f);
        return dc.GetTextExtent(text);
    };
    // Two devices of different mappings, fonts changing between every
    // measure: each answers what a device measuring once would.
    wxBitmap screenBmp(10, 10, 24), pageBmp(10, 10, 24);
    wxMemoryDC screenMem(screenBmp), pageMem(pageBmp);
    CWxDC screen(screenMem, 96, 96, false), page(pageMem, 300, 300, false);
    for (int round = 0; round < 2; ++round)
        for (const LOGFONT& lf : fonts)
            for (const std::string& text : texts)
                for (auto [dc, dpi] : {std::pair<CWxDC*, double>{&screen, 96.0}, {&page, 300.0}}) {
                    CFont f;
                    f.CreateFontIndirect(lf);
                    dc->SelectObject(f);
                    EXPECT_EQ(dc->GetTextExtent(text), fresh(dpi, lf, text)) << text << " at " << dpi;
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

// A 24-bit picture of w x h pixels in colours that differ from pixel to
// pixel, and the same colours as an image.
struct Picture {
    BITMAPINFOHEADER header{};
    std::vector<BYTE> rows;
    wxImage image;

    Picture(int w, int h) : image(w, h, false)
    {
        header.biSize = sizeof header;
        header.biWidth = w;
        header.biHeight = h; // bottom-up
        header.biPlanes = 1;
        header.biBitCount = 24;
        const std::size_t stride = DibRowBytes(w, 24);
        rows.assign(stride * static_cast<std::size_t>(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const BYTE r = static_cast<BYTE>(37 * x + 91 * y), g = static_cast<BYTE>(200 - 53 * x * y),
                           b = static_cast<BYTE>(17 + 71 * x - 29 * y);
                BYTE* px = rows.data() + stride * static_cast<std::size_t>(h - 1 - y) + 3 * static_cast<std::size_t>(x);
                px[0] = b;
                px[1] = g;
                px[2] = r;
                image.SetRGB(x, y, r, g, b);
            }
    }
    void Stretch(CDC& dc, const RECT& into) const
    {
        dc.StretchDIBits(into.left, into.top, into.Width(), into.Height(), 0, 0, header.biWidth, header.biHeight,
                         rows.data(), &header, DIB_RGB_COLORS, SRCCOPY);
    }
};

bool sameColour(const wxImage& a, int ax, int ay, const wxImage& b, int bx, int by)
{
    return a.GetRed(ax, ay) == b.GetRed(bx, by) && a.GetGreen(ax, ay) == b.GetGreen(bx, by)
           && a.GetBlue(ax, ay) == b.GetBlue(bx, by);
}

// What shows of a stretched picture is what the image scaling makes of the
// whole picture at the destination's size, pixel for pixel, wherever the
// destination lies against the surface and the clip.
TEST(WxDeviceContext, PicturesStretchAsTheImageScalingDoes)
{
    const Picture picture(5, 4);
    wxImage paper(1, 1, false);
    paper.SetRGB(0, 0, 255, 255, 255);
    struct Case {
        int mode;
        RECT dest; // logical, 10 per pixel
        RECT clip; // logical; empty for none
    } cases[] = {
        {COLORONCOLOR, {120, 70, 1490, 980}, {}},
        {HALFTONE, {120, 70, 1490, 980}, {}},
        {COLORONCOLOR, {-500, -300, 2500, 2300}, {}},
        {HALFTONE, {-500, -300, 2500, 2300}, {}},
        {COLORONCOLOR, {120, 70, 1490, 980}, {600, 500, 1700, 1500}},
        {HALFTONE, {-500, -300, 2500, 2300}, {300, 0, 900, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " dest " << c.dest.left << "," << c.dest.top);
        const wxImage im = render(200, 200, 100, [&](CDC& dc) {
            dc.SetStretchBltMode(c.mode);
            if (!c.clip.IsEmpty())
                dc.IntersectClipRect(c.clip);
            picture.Stretch(dc, c.dest);
        });
        const RECT dest{c.dest.left / 10, c.dest.top / 10, c.dest.right / 10, c.dest.bottom / 10};
        const RECT clip = c.clip.IsEmpty()
                              ? RECT{0, 0, 200, 200}
                              : RECT{c.clip.left / 10, c.clip.top / 10, c.clip.right / 10, c.clip.bottom / 10};
        const wxImage expected = picture.image.Scale(
            dest.Width(), dest.Height(), c.mode == HALFTONE ? wxIMAGE_QUALITY_BILINEAR : wxIMAGE_QUALITY_NORMAL);
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool shown = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom
                                   && x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                const bool right = shown ? sameColour(im, x, y, expected, x - dest.left, y - dest.top)
                                         : sameColour(im, x, y, paper, 0, 0);
                if (!right && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << (shown ? " of the picture" : " of the paper");
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A picture stretched hundreds of inches beyond a small surface (a damaged
// form may place one so) paints the corners that show, without building an
// image of its whole size.
TEST(WxDeviceContext, PictureFarLargerThanTheSurfaceShowsItsCorners)
{
    const Picture picture(2, 2);
    const RECT huge{0, 0, 300000, 300000}; // 300 inches, 28800 pixels at 96 per inch
    struct View {
        POINT origin;
        int picX, picY; // the picture pixel that shows
        int paperFrom;  // device pixels from here on lie beyond the picture
    } views[] = {{{0, 0}, 0, 0, 200}, {{300000 - 2000, 300000 - 2000}, 1, 1, 192}};
    for (const View& v : views) {
        const wxImage im = render(200, 200, 96, [&](CDC& dc) { picture.Stretch(dc, huge); }, v.origin);
        for (int at : {0, 57, 191})
            EXPECT_TRUE(sameColour(im, at, at, picture.image, v.picX, v.picY)) << at;
        if (v.paperFrom < 200) {
            EXPECT_EQ(im.GetRed(v.paperFrom + 3, 10), 255);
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
