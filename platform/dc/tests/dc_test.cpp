/*
 * Tests a recording device context that keeps each drawing call instead of drawing it. The tests
 * cover these behaviours: selecting pens, brushes and fonts hands back what they replace; setters
 * return old values; pen styles are checked; lines and rectangles are recorded with the current
 * position and selected objects; logical and device points convert through a scroll origin; text
 * metrics are fixed and cached per font and text; update-position alignment works; and picture
 * headers of impossible height are refused. Results are read back with CallsOf filtered by
 * DrawCall kind, and CountingDC overrides the measuring hook to count real measurements.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dc/recorddc.h"

namespace {

// Builds the test fonts with only height and face name set; a negative height gives the character
// height and a positive one the cell height, as the fixed-metrics test shows.
LOGFONT font(LONG height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    SetFaceName(lf, "Arial");
    return lf;
}

// The first SelectObject hands back the stock pen (width 0, colour 0); the test keeps it and
// selects it back later, so every call must return exactly the object it replaces.
TEST(DeviceContext, SelectObjectReturnsWhatWasSelectedBefore)
{
    CRecordingDC dc;
    CPen red, blue;
    ASSERT_TRUE(red.CreatePen(PS_INSIDEFRAME, 20, RGB(255, 0, 0)));
    ASSERT_TRUE(blue.CreatePen(PS_SOLID, 5, RGB(0, 0, 255)));
    const CPen stock = dc.SelectObject(red);
    EXPECT_EQ(stock.Width(), 0);
    EXPECT_EQ(stock.Color(), 0u);
    EXPECT_EQ(dc.SelectObject(blue), red);
    EXPECT_EQ(dc.SelectObject(stock), blue);
    EXPECT_EQ(dc.GetCurrentPen(), stock);

    CBrush fill;
    fill.CreateSolidBrush(0x00B400);
    EXPECT_EQ(dc.SelectObject(fill).Color(), 0xFFFFFFu); // the stock brush is white
    EXPECT_EQ(dc.SelectObject(CBrush::Hollow()), fill);

    CFont f;
    f.CreateFontIndirect(font(-160));
    const CFont stockFont = dc.SelectObject(f);
    EXPECT_EQ(dc.SelectObject(stockFont), f);

    // An object never created selects the stock one.
    dc.SelectObject(red);
    dc.SelectObject(CPen{});
    EXPECT_EQ(dc.GetCurrentPen(), stock);
}

// The defaults read back are text colour 0, OPAQUE background mode, TA_LEFT | TA_TOP alignment and
// white background colour.
TEST(DeviceContext, AttributeSettersReturnThePreviousValue)
{
    CRecordingDC dc;
    EXPECT_EQ(dc.SetTextColor(0x0000B4), 0u);
    EXPECT_EQ(dc.SetTextColor(0), 0x0000B4u);
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(dc.SetBkMode(OPAQUE), TRANSPARENT);
    EXPECT_EQ(dc.SetBkMode(99), 0); // refused, unchanged
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.SetTextAlign(TA_CENTER | TA_BASELINE), TA_LEFT | TA_TOP);
    EXPECT_EQ(dc.SetTextAlign(TA_LEFT), TA_CENTER | TA_BASELINE);
    EXPECT_EQ(dc.SetBkColor(0x123456), 0xFFFFFFu);
}

// CreatePen's result and IsCreated must agree for each case. Style 7, PS_SOLID with 0x400 added
// and a negative width are the refused ones.
TEST(DeviceContext, PenStylesAsStoredInFiles)
{
    struct Case {
        int style;
        int width;
        bool ok;
    } cases[] = {
        {PS_SOLID, 0, true},       {PS_DASH, 1, true},    {PS_DOT, 1, true},
        {PS_DASHDOT, 1, true},     {PS_DASHDOTDOT, 1, true}, {PS_NULL, 1, true},
        {PS_INSIDEFRAME, 10, true}, {0x12200, 40, true}, // geometric, flat ends, mitred joins
        {7, 1, false},             {PS_SOLID | 0x400, 1, false}, {PS_SOLID, -1, false},
    };
    for (const Case& c : cases) {
        CPen pen;
        EXPECT_EQ(pen.CreatePen(c.style, c.width, 0) != 0, c.ok) << "style " << c.style;
        EXPECT_EQ(pen.IsCreated(), c.ok);
    }
}

// MoveTo returns the position it replaces, (0, 0) at first. Each LineTo records a Line from the
// current position to its end and moves there, so the second line starts at (300, 200).
TEST(DeviceContext, CurrentPositionAndLines)
{
    CRecordingDC dc;
    EXPECT_EQ(dc.MoveTo(100, 200), (POINT{0, 0}));
    dc.LineTo(300, 200);
    dc.LineTo(300, 400);
    EXPECT_EQ(dc.GetCurrentPosition(), (POINT{300, 400}));
    const auto lines = dc.CallsOf(DrawCall::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<POINT>{{100, 200}, {300, 200}}));
    EXPECT_EQ(lines[1].points, (std::vector<POINT>{{300, 200}, {300, 400}}));

    // Shapes are recorded normalised, with the objects selected at the time.
    CPen pen;
    pen.CreatePen(PS_INSIDEFRAME, 10, 0xB400FF);
    dc.SelectObject(pen);
    // Corners given right-to-left and bottom-to-top come back as {10, 20, 50, 60}.
    dc.Rectangle(50, 60, 10, 20);
    const auto rects = dc.CallsOf(DrawCall::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, (RECT{10, 20, 50, 60}));
    EXPECT_EQ(rects[0].pen, pen);
}

// Here 1000 logical units make 300 device units. For x, (2000 - 1000) × 300 / 1000 = 300, and y
// works out the same from 11250, so the scroll origin itself maps to device (0, 0).
TEST(DeviceContext, MappingWithScrollOrigin)
{
    CRecordingDC dc(false, 300);
    dc.SetScrollOrigin(POINT{1000, 11250});
    EXPECT_EQ(dc.LPtoDP(POINT{2000, 12250}), (POINT{300, 300}));
    EXPECT_EQ(dc.DPtoLP(POINT{300, 300}), (POINT{2000, 12250}));
    EXPECT_EQ(dc.LPtoDP(RECT{1000, 11250, 1010, 11260}), (RECT{0, 0, 3, 3}));
    // Device points far out (a wide plotter, a large bitmap) convert without overflow.
    EXPECT_EQ(dc.DPtoLP(POINT{3000000, -3000000}), (POINT{1000 + 10000000, 11250 - 10000000}));
    EXPECT_FALSE(dc.IsPrinting());
    EXPECT_TRUE(CRecordingDC(true).IsPrinting());
}

TEST(DeviceContext, RecordingMetricsAreFixed)
{
    CRecordingDC dc;
    CFont f;
    f.CreateFontIndirect(font(-160));
    dc.SelectObject(f);
    // At height -160 each character measures 80 wide and 200 high, so four characters give 320 ×
    // 200.
    EXPECT_EQ(dc.GetTextExtent("abcd"), (SIZE{320, 200}));
    f.CreateFontIndirect(font(250)); // positive: cell height
    dc.SelectObject(f);
    EXPECT_EQ(dc.GetTextExtent("ab").cy, 250);
}

// A device whose measure tells every part of the font apart and that counts
// how often it was asked.
class CountingDC : public CRecordingDC {
public:
    int measures = 0;

    // Size, weight, italic, underline and the face name's first letter all change the result, so
    // an extent reused for a different font fails the comparison.
    static SIZE Expected(const LOGFONT& lf, std::string_view text)
    {
        return SIZE{static_cast<LONG>(text.size() * 10 + lf.lfWeight + lf.lfFaceName[0]),
                    lf.lfHeight + lf.lfItalic * 1000 + lf.lfUnderline * 2000};
    }

protected:
    SIZE DoTextExtent(std::string_view text, int* ascent) override
    {
        ++measures;
        *ascent = 0;
        return Expected(GetCurrentFont().GetLogFont(), text);
    }
};

// Five fonts, each differing from the first in one field, times four texts give 20 pairs. Three
// rounds make 60 GetTextExtent calls but may measure only 20 times. Each call selects a freshly
// created CFont, so a repeat must be recognised by the font's description, not by the object.
TEST(DeviceContext, TextExtentsFollowTheSelectedFontAndAreMeasuredOnce)
{
    std::vector<LOGFONT> fonts(5, font(-160));
    fonts[1].lfHeight = -320;
    fonts[2].lfWeight = FW_BOLD;
    fonts[3].lfItalic = 1;
    SetFaceName(fonts[4], "Times New Roman");
    const std::vector<std::string> texts = {"ABCDEFGH", "ABCDEFGHI", "Hg", ""};

    CountingDC dc;
    for (int round = 0; round < 3; ++round)
        for (const LOGFONT& lf : fonts)
            for (const std::string& text : texts) {
                CFont f;
                f.CreateFontIndirect(lf);
                dc.SelectObject(f);
                EXPECT_EQ(dc.GetTextExtent(text), CountingDC::Expected(lf, text)) << text << " " << round;
            }
    EXPECT_EQ(dc.measures, static_cast<int>(fonts.size() * texts.size()));

    // However many texts were measured, each still gets its own extent.
    CFont f;
    f.CreateFontIndirect(fonts[0]);
    dc.SelectObject(f);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(dc.GetTextExtent(std::to_string(i)), CountingDC::Expected(fonts[0], std::to_string(i)));
    EXPECT_EQ(dc.GetTextExtent("ABCDEFGH"), CountingDC::Expected(fonts[0], "ABCDEFGH"));
}

// With TA_UPDATECP, TextOut ignores its x and y, starts at the current position and moves it past
// the text. At height -100, "abc" is 150 wide, so "d" starts at 1000 + 150 = 1150.
TEST(DeviceContext, UpdateCurrentPositionAlignmentMovesPastTheText)
{
    CRecordingDC dc;
    CFont f;
    f.CreateFontIndirect(font(-100));
    dc.SelectObject(f);
    dc.SetTextAlign(TA_UPDATECP);
    dc.MoveTo(1000, 500);
    dc.TextOut(0, 0, "abc");
    dc.TextOut(0, 0, "d");
    const auto texts = dc.CallsOf(DrawCall::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].points[0], (POINT{1000, 500}));
    EXPECT_EQ(texts[1].points[0], (POINT{1150, 500}));
}

} // namespace

// Picture headers come from files and databases: one whose height no picture
// can have (2^31 rows) or that has no rows is refused, never drawn.
TEST(DeviceContext, PictureOfImpossibleHeightIsRefused)
{
    const BYTE pixels[16] = {};
    for (LONG height : {INT32_MIN, 0}) {
        BITMAPINFOHEADER header{};
        // Every other field fits a drawable 1 × 1, 24-bit picture, so only the height can cause
        // the refusal.
        header.biSize = sizeof header;
        header.biWidth = 1;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = 24;
        CRecordingDC dc;
        EXPECT_EQ(dc.SetDIBitsToDevice(0, 0, 1, 1, 0, 0, 0, 1, pixels, &header, DIB_RGB_COLORS), 0) << height;
        EXPECT_EQ(dc.StretchDIBits(0, 0, 10, 10, 0, 0, 1, 1, pixels, &header, DIB_RGB_COLORS, SRCCOPY), 0) << height;
        EXPECT_TRUE(dc.CallsOf(DrawCall::Dib).empty()) << height;
    }
}
