// Item drawing checked to the form unit on the recording device context
// (fixed metrics: a font of lfHeight -e is e + e/4 high, e/2 per character).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "formmodel/checkbox.h"
#include "formmodel/formdraw.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"
#include "platform/dc/recorddc.h"
#include "platform/dib.h"

namespace {

struct Drawn {
    POINT at;
    std::string text;
    COLORREF color;
    UINT align;
};

std::vector<Drawn> texts(const CRecordingDC& dc)
{
    std::vector<Drawn> out;
    for (const DrawCall& c : dc.CallsOf(DrawCall::Text))
        out.push_back({c.points[0], c.text, c.textColor, c.textAlign});
    return out;
}

// The characters drawn, one string, in order.
std::string joined(const std::vector<Drawn>& ts)
{
    std::string s;
    for (const Drawn& t : ts)
        s += t.text;
    return s;
}

// Everything a Draw changes comes back.
void expectRestored(CRecordingDC& dc)
{
    CRecordingDC fresh;
    EXPECT_EQ(dc.GetCurrentPen(), fresh.GetCurrentPen());
    EXPECT_EQ(dc.GetCurrentBrush(), fresh.GetCurrentBrush());
    EXPECT_EQ(dc.GetCurrentFont(), fresh.GetCurrentFont());
    EXPECT_EQ(dc.GetBkMode(), fresh.GetBkMode());
    EXPECT_EQ(dc.GetTextAlign(), fresh.GetTextAlign());
    EXPECT_EQ(dc.GetTextColor(), fresh.GetTextColor());
}

// ---- static text ----------------------------------------------------------

TEST(TextDrawing, AlignmentCases)
{
    // Arial 16 points draws with lfHeight -160: lines 200 high, 80 per character.
    struct Case {
        int alignment;
        const char* text;
        RECT rect;
        std::vector<POINT> at;
        UINT drawAlign;
    } cases[] = {
        // Centred both ways, three lines at (2 in, 3 in): bottoms at 2900, 3100, 3300.
        {0x1E, "ab\r\ncdef\r\ngh", RECT{1840, 2700, 2160, 3300}, {{2000, 2900}, {2000, 3100}, {2000, 3300}}, 0x0E},
        // Bottom: the rectangle runs from Y - h to Y + h for two lines.
        {8, "ab\r\ncd", RECT{2000, 2800, 2160, 3200}, {{2000, 3000}, {2000, 3200}}, 8},
        {0, "abcd", RECT{2000, 3000, 2320, 3200}, {{2000, 3000}}, 0},
        {2, "abcd", RECT{1680, 3000, 2000, 3200}, {{2000, 3000}}, 2},
        {0x1A, "ab", RECT{1840, 2900, 2000, 3100}, {{2000, 3100}}, 0x0A},
    };
    for (const Case& c : cases) {
        CText text({.name = "T",
                    .text = c.text,
                    .x = 2.0,
                    .y = 3.0,
                    .alignment = c.alignment,
                    .pointSize = 16,
                    .color = RGB(1, 2, 3)});
        CRecordingDC dc;
        text.Draw(&dc);
        EXPECT_EQ(text.m_rect, c.rect) << c.alignment;
        EXPECT_FALSE(text.m_recalc);
        const auto ts = texts(dc);
        ASSERT_EQ(ts.size(), c.at.size()) << c.alignment;
        for (std::size_t j = 0; j < ts.size(); ++j) {
            EXPECT_EQ(ts[j].at, c.at[j]) << c.alignment << " line " << j;
            EXPECT_EQ(ts[j].align, c.drawAlign) << c.alignment;
            EXPECT_EQ(ts[j].color, RGB(1, 2, 3));
        }
        EXPECT_EQ(dc.CallsOf(DrawCall::Text)[0].font.GetLogFont().lfHeight, -160);
        expectRestored(dc);
    }
}

TEST(TextDrawing, SelectedTextUsesTheSelectionColourAndKeepsItsRectangle)
{
    CText text({.name = "T", .text = "x", .x = 1.0, .y = 1.0, .pointSize = 16});
    text.m_selected = TRUE;
    text.m_recalc = FALSE;
    text.m_rect = RECT{1, 2, 3, 4};
    CRecordingDC dc;
    text.Draw(&dc);
    EXPECT_EQ(texts(dc)[0].color, kSelectedColor);
    EXPECT_EQ(text.m_rect, (RECT{1, 2, 3, 4}));
}

// ---- lines and boxes ------------------------------------------------------

TEST(LineDrawing, HalfPenOffsetAlongXOnlyForNonVerticalLines)
{
    struct Case {
        double x1, y1, x2, y2;
        POINT from, to;
    } cases[] = {
        {1, 1, 3, 1, {990, 1000}, {2990, 1000}},
        {1, 1, 1, 3, {1000, 990}, {1000, 2990}},
        {1, 1, 3, 2, {990, 1000}, {2990, 2000}},
    };
    for (const Case& c : cases) {
        CLine line({.name = "L", .x1 = c.x1, .y1 = c.y1, .x2 = c.x2, .y2 = c.y2, .penWidth = 20});
        CRecordingDC dc;
        line.Draw(&dc);
        const auto lines = dc.CallsOf(DrawCall::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].points[0], c.from);
        EXPECT_EQ(lines[0].points[1], c.to);
        EXPECT_EQ(lines[0].pen.Width(), 20);
        expectRestored(dc);
    }
    CLine line({.name = "L", .x1 = 1, .y1 = 1, .x2 = 3, .y2 = 1, .penWidth = 20});
    CRecordingDC dc;
    line.Draw(&dc);
    EXPECT_EQ(line.m_rect, (RECT{970, 970, 3030, 1030}));
}

TEST(LineDrawing, AnUnknownPenStyleDrawsNothing)
{
    CLine line({.name = "L", .x1 = 1, .y1 = 1, .x2 = 3, .y2 = 1, .penWidth = 20, .penStyle = 99});
    CRecordingDC dc;
    line.Draw(&dc);
    EXPECT_TRUE(dc.Calls().empty());
}

TEST(BoxDrawing, RectangleStartsAndCachedExtent)
{
    CBox box({.name = "B",
              .x = 1.0,
              .y = 2.0,
              .width = 0.5,
              .height = 0.25,
              .gap = 0.25,
              .count = 3,
              .penWidth = 10,
              .fillColor = 0x00FF00});
    CRecordingDC dc;
    box.Draw(&dc);
    const auto rects = dc.CallsOf(DrawCall::Rectangle);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].rect, (RECT{1000, 2000, 1500, 2250}));
    EXPECT_EQ(rects[1].rect.left, 1750);
    EXPECT_EQ(rects[2].rect.left, 2500);
    EXPECT_EQ(rects[0].brush.Color(), 0x00FF00u);
    EXPECT_EQ(box.m_rect, (RECT{1000, 2000, 3000, 2250}));
    expectRestored(dc);

    // Unfilled and vertical: closed outlines going downwards.
    CBox column({.name = "C",
                 .x = 1.0,
                 .y = 2.0,
                 .width = 0.5,
                 .height = 0.25,
                 .gap = 0.25,
                 .count = 2,
                 .vertical = TRUE,
                 .penWidth = 10,
                 .penStyle = PS_SOLID,
                 .fill = FALSE,
                 .fillColor = 0});
    CRecordingDC dc2;
    column.Draw(&dc2);
    EXPECT_TRUE(dc2.CallsOf(DrawCall::Rectangle).empty());
    const auto outlines = dc2.CallsOf(DrawCall::Polyline);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[1].points,
              (std::vector<POINT>{{1000, 2500}, {1500, 2500}, {1500, 2750}, {1000, 2750}, {1000, 2500}}));
    EXPECT_EQ(column.m_rect, (RECT{1000, 2000, 1500, 2750}));
}

// ---- pictures and capture regions -----------------------------------------

GlobalHandle tinyPicture()
{
    BITMAPINFOHEADER h;
    h.biWidth = 4;
    h.biHeight = 2;
    h.biBitCount = 24;
    GlobalHandle dib(GlobalAlloc(GHND, sizeof h + DibRowBytes(4, 24) * 2));
    GlobalLockGuard<BITMAPINFOHEADER> p(dib.get());
    *p.get() = h;
    return dib;
}

TEST(PictureDrawing, NothingWithoutAPictureAndFramedWithOne)
{
    CDib empty({.name = "D", .x = 1, .y = 1, .width = 2, .height = 1}, nullptr);
    CRecordingDC dc;
    empty.Draw(&dc);
    EXPECT_TRUE(dc.Calls().empty());
    EXPECT_TRUE(empty.m_recalc);

    CDib pic({.name = "D", .x = 1, .y = 1, .width = 2, .height = 1}, tinyPicture().release());
    pic.Draw(&dc);
    ASSERT_EQ(dc.Calls().size(), 2u);
    EXPECT_EQ(dc.Calls()[0].kind, DrawCall::Rectangle);
    EXPECT_EQ(dc.Calls()[0].rect, (RECT{990, 990, 3010, 2010}));
    EXPECT_EQ(dc.Calls()[0].pen.Color(), 0xFFFFFFu);
    EXPECT_EQ(dc.Calls()[1].kind, DrawCall::Dib);
    EXPECT_EQ(dc.Calls()[1].rect, (RECT{1000, 1000, 3000, 2000}));
    EXPECT_EQ(dc.Calls()[1].source, (RECT{0, 0, 4, 2}));
}

TEST(PictureDrawing, DamagedStoredPictureIsLeftOutAndItsRegionStillDrawn)
{
    // A record's picture comes from the database as stored bytes; a header
    // no picture can have is not drawn, and nothing else is lost.
    for (LONG height : {INT32_MIN, 0}) {
        GlobalHandle damaged = tinyPicture();
        GlobalLockGuard<BITMAPINFOHEADER>(damaged.get()).get()->biHeight = height;
        CImageBox box({.name = "I", .x = 1.0, .y = 1.0, .width = 2.0, .height = 1.0, .penWidth = 10,
                       .penStyle = PS_SOLID});
        box.m_image.reset(damaged.release());
        CRecordingDC dc;
        box.Draw(&dc);
        EXPECT_TRUE(dc.CallsOf(DrawCall::Dib).empty()) << height;
        EXPECT_EQ(dc.CallsOf(DrawCall::Rectangle).size(), 1u) << height;
    }
}

TEST(CaptureDrawing, RegionImageAndTitle)
{
    LOGFONT title = DefaultTextFont();
    CImageBox box({.name = "I",
                   .x = 1.0,
                   .y = 2.0,
                   .width = 2.0,
                   .height = 1.0,
                   .penWidth = 10,
                   .penStyle = PS_SOLID,
                   .title = "Photo",
                   .titleFont = title});
    {
        CRecordingDC dc; // designer: the white region, no image
        box.Draw(&dc);
        const auto rects = dc.CallsOf(DrawCall::Rectangle);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].rect, (RECT{1000, 2000, 3000, 3000}));
        EXPECT_EQ(rects[0].brush.Color(), 0xFFFFFFu);
        // Without a border the title stands 40 right and 30 down of the border's corner.
        const auto ts = texts(dc);
        ASSERT_EQ(ts.size(), 1u);
        EXPECT_EQ(ts[0].at, (POINT{960 + 40, 1960 + 30 - 200}));
        EXPECT_EQ(box.m_rect, (RECT{960, 1760, 3040, 3040}));
        expectRestored(dc);
    }
    box.m_image.reset(tinyPicture().release());
    for (BOOL databaseMode : {FALSE, TRUE}) {
        FormDrawContext ctx;
        ctx.databaseMode = databaseMode;
        CRecordingDC dc;
        dc.SetAttachment(&ctx);
        box.Draw(&dc);
        // Verification view: only the image; designer: the region, then the image over it.
        EXPECT_EQ(dc.CallsOf(DrawCall::Rectangle).size(), databaseMode ? 0u : 1u);
        ASSERT_EQ(dc.CallsOf(DrawCall::Dib).size(), 1u);
        EXPECT_EQ(dc.Calls().back().kind, DrawCall::Text);
    }
}

TEST(CaptureDrawing, BarcodeBoxNeverShowsItsDecodedText)
{
    CBarCodeBox box({.name = "B",
                     .x = 1.0,
                     .y = 1.0,
                     .width = 2.0,
                     .height = 0.5,
                     .penWidth = 10,
                     .penStyle = PS_SOLID,
                     .borderWidth = 20});
    box.m_decodedText = "DECODED";
    CRecordingDC dc;
    box.Draw(&dc);
    EXPECT_TRUE(dc.CallsOf(DrawCall::Text).empty());
    const auto rects = dc.CallsOf(DrawCall::Rectangle);
    ASSERT_EQ(rects.size(), 2u); // the border, then the region
    EXPECT_EQ(rects[0].rect, (RECT{940, 940, 3060, 1560}));
    EXPECT_TRUE(rects[0].pen.IsInsideFrame());
}

TEST(CaptureDrawing, BorderWidthBelowZeroDrawsAsNoBorder)
{
    // The box dialog takes "-5" as a border width (three characters): the
    // region must still be drawn and reachable, as with a border of 0.
    for (int border : {0, -5, -999}) {
        CImageBox image({.name = "I", .x = 1.0, .y = 1.0, .width = 2.0, .height = 0.5, .penWidth = 10,
                         .penStyle = PS_SOLID, .borderWidth = border});
        CBarCodeBox barcode({.name = "B", .x = 1.0, .y = 1.0, .width = 2.0, .height = 0.5, .penWidth = 10,
                             .penStyle = PS_SOLID, .borderWidth = border});
        for (CFormItem* item : std::initializer_list<CFormItem*>{&image, &barcode}) {
            CRecordingDC dc;
            item->Draw(&dc);
            const auto rects = dc.CallsOf(DrawCall::Rectangle);
            ASSERT_EQ(rects.size(), 1u) << item->m_name << " border " << border;
            EXPECT_EQ(rects[0].rect, (RECT{1000, 1000, 3000, 1500}));
            EXPECT_EQ(item->m_rect, (RECT{960, 960, 3040, 1540})) << item->m_name << " border " << border;
        }
    }
}

// ---- registration marks ---------------------------------------------------

TEST(RegMarkDrawing, ThreeCirclesOuterFirstWithTheMarksPen)
{
    CRegMark mark({.name = "TopLeft1", .x = 0.375, .y = 0.375});
    CRecordingDC dc;
    mark.Draw(&dc);
    const auto ellipses = dc.CallsOf(DrawCall::Ellipse);
    ASSERT_EQ(ellipses.size(), 3u);
    EXPECT_EQ(ellipses[0].rect, (RECT{305, 305, 445, 445}));
    EXPECT_EQ(ellipses[1].rect, (RECT{335, 335, 415, 415}));
    EXPECT_EQ(ellipses[2].rect, (RECT{365, 365, 385, 385}));
    EXPECT_TRUE(ellipses[0].pen.IsInsideFrame());
    EXPECT_EQ(mark.m_rect, (RECT{305, 305, 445, 445}));
    mark.m_selected = TRUE;
    mark.Draw(&dc);
    EXPECT_EQ(dc.Calls().back().pen.Color(), kSelectedColor);
    expectRestored(dc);
}

// ---- text boxes -----------------------------------------------------------

TextBoxAttributes field(int type, int cells, double x = 1.0, double y = 1.0)
{
    TextBoxAttributes a = TextBoxAttributes::NewField();
    a.m_fieldName = "F";
    a.m_fieldFormat = type;
    a.m_boxCount = cells;
    a.m_charMask = CM_DIGITS_BOXED;
    a.m_x = x;
    a.m_y = y;
    return a;
}

// Cell i of the first group of a default field at x = 1 in: 225 wide, gap 20.
int cellCentre(int i) { return TruncToInt(1000 * (0.245 * i + 1.0)) + 225 / 2; }

struct ValueCase {
    const char* what;
    int type;
    int cells;
    std::string text;
    double number;
    LONG whole;
    COleDateTime date;
    std::string shown; // the characters drawn, in order
};

TEST(TextBoxDrawing, ValueLayoutsByFieldType)
{
    const COleDateTime date = COleDateTime::FromParts(2007, 3, 5, 14, 7, 9);
    const ValueCase cases[] = {
        {"US date", 2, 8, "x", 0, 0, date, "030507"},
        {"US long date", 22, 10, "x", 0, 0, date, "03052007"},
        {"Euro date", 3, 8, "x", 0, 0, date, "050307"},
        {"time", 4, 8, "x", 0, 0, date, "140709"},
        {"whole number", 1, 5, "x", 0, 42, date, "42"},
        {"no text, no number", 1, 5, "", 0, 42, date, ""},
        {"x.yy", 6, 3, "x", 3.456, 0, date, "346"},
        {"negative x.y", 5, 3, "x", -2.5, 0, date, "-25"},
        {"fraction", 8, 3, "12/345", 0, 0, date, "1234"},
        {"phone", 9, 10, "555-123-4567", 0, 0, date, "5551234567"},
        {"dollars and cents", 13, 4, "x", 12.5, 0, date, "1250"},
        // Both parts from one rounding: not "12" and "00", nor the sign lost.
        {"x.yy rounded up into the whole part", 6, 3, "x", 12.999, 0, date, "1300"},
        {"x.y rounded up into the whole part", 5, 3, "x", 9.96, 0, date, "100"},
        {"negative cents", 13, 4, "x", -0.5, 0, date, "-050"},
        // The whole part of the amount, past the range of an int too.
        {"whole dollars", 12, 10, "x", 3000000000.0, 0, date, "3000000000"},
        {"whole pounds", 14, 10, "x", 3000000000.0, 0, date, "3000000000"},
        {"negative whole dollars", 12, 11, "x", -3000000000.0, 0, date, "-3000000000"},
        {"whole dollars below one", 12, 3, "x", -0.5, 0, date, "0"},
        {"e-mail", 17, 4, "ann@mail.example.com", 0, 0, date, "annmailexa"},
        {"e-mail, empty domain", 17, 4, "ann@.com", 0, 0, date, "ann"}, // the split ends at an empty part
        {"floating point", 21, 5, "x", 3.14159, 0, date, "3.141"}, // "%5.5g" gives 3.1416, cut to 5
    };
    for (const ValueCase& c : cases) {
        CTextBox box(field(c.type, c.cells), 1);
        box.m_boxCount2 = 4;
        box.m_showValue = TRUE;
        box.m_textValue = c.text;
        box.m_numberValue = c.number;
        box.m_longValue = c.whole;
        box.m_dateValue = c.date;
        box.m_confidence2 = 1;
        CRecordingDC dc;
        box.Draw(&dc);
        auto ts = texts(dc);
        std::erase_if(ts, [](const Drawn& t) { return t.text == "Title" || t.text == "$" || t.text == "\xA3" || t.text == "@"; });
        EXPECT_EQ(joined(ts), c.shown) << c.what;
        expectRestored(dc);
    }
}

TEST(TextBoxDrawing, RightAlignedNumberAndConfidenceColours)
{
    CTextBox box(field(1, 5), 1);
    box.m_showValue = TRUE;
    box.m_textValue = "42";
    box.m_longValue = 42;
    box.m_confidence1 = 2;
    box.m_selected = TRUE; // values keep their confidence colours
    CRecordingDC dc;
    box.Draw(&dc);
    const auto ts = texts(dc);
    ASSERT_GE(ts.size(), 2u);
    // "4" in cell 4, "2" in cell 5, centred, at the text top: the value font is
    // sized to 15 points (lfHeight -200, lines 250 high), so 12 below the cell top.
    EXPECT_EQ(ts[0].text, "4");
    EXPECT_EQ(ts[0].at, (POINT{cellCentre(3), 1012}));
    EXPECT_EQ(ts[1].at, (POINT{cellCentre(4), 1012}));
    EXPECT_EQ(ts[0].color, kConfidenceMiddleColor);
    EXPECT_EQ(ts[0].align, TA_CENTER | TA_TOP);
    const auto valueText = dc.CallsOf(DrawCall::Text)[0];
    EXPECT_EQ(valueText.font.GetLogFont().lfHeight, -200);
    EXPECT_STREQ(valueText.font.GetLogFont().lfFaceName, "Quillet");
    // Cells and title in the selection colour.
    EXPECT_EQ(dc.CallsOf(DrawCall::Rectangle)[0].pen.Color(), kSelectedColor);
    EXPECT_EQ(ts.back().color, kSelectedColor);
}

TEST(TextBoxDrawing, BoxedLinesShowTheirShareOfTheText)
{
    TextBoxAttributes a = field(0, 4);
    a.m_lineCount = 2;
    CTextBox box(a, 1);
    box.m_showValue = TRUE;
    box.m_textValue = "ABCDEFGHIJ";
    CRecordingDC dc;
    box.Draw(&dc);
    auto ts = texts(dc);
    ts.pop_back(); // the title
    ASSERT_EQ(joined(ts), "ABCDEFGH");
    EXPECT_EQ(ts[0].at.y, 1012);
    EXPECT_EQ(ts[4].at.y, 1012 + 295); // the next line, one cell and a gap lower
    EXPECT_EQ(ts[4].at.x, cellCentre(0));
    EXPECT_EQ(dc.CallsOf(DrawCall::Rectangle).size(), 8u);
}

TEST(TextBoxDrawing, SeparatorsAndTheGroupsBehindThem)
{
    // Default cells at (1 in, 1 in): 225 x 275, gap 20; half a cell 112 x 137,
    // a sixth 37 x 45, a quarter 56 x 68. A group behind a dash, dot or slash
    // starts half a cell after the last cell; behind the at sign or the
    // currency sign directly after its cell-wide area.
    struct Case {
        const char* what;
        int type, cells, cells2;
        BOOL vertical;
        std::vector<LONG> starts;  // left (top when vertical) of every cell, in order
        DrawCall::Kind markKind;   // of the first mark drawn with the separator pen
        std::vector<POINT> mark;   // its corners, or the line's ends; empty: none
        const char* sign;          // "@" or "$" drawn in the cell colour, or nullptr
        POINT signAt;
    };
    const Case cases[] = {
        {"dashes", 2, 8, 0, FALSE, {1000, 1245, 1582, 1827, 2164, 2409}, DrawCall::Rectangle,
         {{1489, 1115}, {1563, 1160}}, nullptr, {}},
        {"decimal dot", 5, 3, 0, FALSE, {1000, 1245, 1490, 1827}, DrawCall::Ellipse, {{1753, 1230}, {1790, 1267}},
         nullptr, {}},
        {"slash", 7, 3, 0, FALSE, {1000, 1245, 1490, 1827}, DrawCall::Line, {{1733, 1253}, {1807, 1022}}, nullptr, {}},
        {"currency", 12, 3, 0, FALSE, {1225, 1470, 1715}, DrawCall::Rectangle, {}, "$", {1112, 1012}},
        {"e-mail", 17, 2, 2, FALSE, {1000, 1245, 1695, 1940, 2277, 2522, 2767}, DrawCall::Ellipse,
         {{2203, 1230}, {2240, 1267}}, "@", {1582, 1000}},
        {"e-mail without cells behind the at sign", 17, 2, 0, FALSE, {1000, 1245, 1807, 2052, 2297},
         DrawCall::Ellipse, {{1733, 1230}, {1770, 1267}}, "@", {1582, 1000}},
        {"vertical dashes", 2, 8, 0, TRUE, {1000, 1295, 1707, 2002, 2414, 2709}, DrawCall::Rectangle,
         {{1094, 1593}, {1131, 1683}}, nullptr, {}},
        {"vertical dot", 5, 2, 0, TRUE, {1000, 1295, 1707}, DrawCall::Ellipse, {{1000, 1616}, {1037, 1653}}, nullptr,
         {}},
        {"vertical slash", 7, 2, 0, TRUE, {1000, 1295, 1707}, DrawCall::Line, {{1018, 1592}, {1206, 1682}}, nullptr,
         {}},
    };
    for (const Case& c : cases) {
        TextBoxAttributes a = field(c.type, c.cells);
        a.m_boxCount2 = c.cells2;
        a.m_vertical = c.vertical;
        CTextBox box(a, 1);
        box.m_selected = TRUE; // marks and signs keep the cell colour
        CRecordingDC dc;
        box.Draw(&dc);
        std::vector<LONG> starts;
        const DrawCall* mark = nullptr;
        for (const DrawCall& call : dc.Calls()) {
            if (call.kind == DrawCall::Rectangle && call.pen.Style() == 0x12200) // inset by 10 + 20
                starts.push_back((c.vertical ? call.rect.top : call.rect.left) - 30);
            else if (!mark && call.kind != DrawCall::Text && call.pen.IsInsideFrame() && call.pen.Width() == 20)
                mark = &call;
        }
        EXPECT_EQ(starts, c.starts) << c.what;
        if (c.mark.empty()) {
            EXPECT_EQ(mark, nullptr) << c.what;
        } else {
            ASSERT_NE(mark, nullptr) << c.what;
            EXPECT_EQ(mark->kind, c.markKind) << c.what;
            EXPECT_EQ(mark->pen.Color(), kScreenCellColor) << c.what;
            if (c.markKind == DrawCall::Line)
                EXPECT_EQ(mark->points, c.mark) << c.what;
            else
                EXPECT_EQ(mark->rect, (RECT{c.mark[0].x, c.mark[0].y, c.mark[1].x, c.mark[1].y})) << c.what;
        }
        if (c.sign) {
            const auto ts = texts(dc);
            ASSERT_FALSE(ts.empty()) << c.what;
            EXPECT_EQ(ts[0].text, c.sign) << c.what;
            EXPECT_EQ(ts[0].at, c.signAt) << c.what;
            EXPECT_EQ(ts[0].color, kScreenCellColor) << c.what;
            EXPECT_EQ(ts[0].align, TA_CENTER | TA_TOP) << c.what;
        }
    }
}

TEST(TextBoxDrawing, FreeMasksDrawTheWholeTextInEveryCellItCovers)
{
    struct Case {
        const char* what;
        int type, cells, lines, mask;
        std::string text;
        std::vector<int> cellsDrawn; // indexes on the first line, each showing the whole text
    } cases[] = {
        // Unlimited length: the whole text on the first line only.
        {"free text", 0, 4, 2, CM_MIXED_FREE, "AB", {0, 1}},
        {"free text longer than the line", 0, 3, 2, CM_MIXED_FREE, "ABCDE", {0, 1, 2}},
        // Free digits: the whole number on the last cells, as many as it has characters.
        {"free whole number", 1, 5, 1, CM_DIGITS_FREE, "42", {3, 4}},
    };
    for (const Case& c : cases) {
        TextBoxAttributes a = field(c.type, c.cells);
        a.m_lineCount = c.lines;
        a.m_charMask = c.mask;
        a.m_title.clear();
        CTextBox box(a, 1);
        box.m_showValue = TRUE;
        box.m_textValue = c.text;
        box.m_longValue = 42;
        CRecordingDC dc;
        box.Draw(&dc);
        const auto ts = texts(dc);
        ASSERT_EQ(ts.size(), c.cellsDrawn.size()) << c.what;
        for (std::size_t k = 0; k < ts.size(); ++k) {
            EXPECT_EQ(ts[k].text, c.text) << c.what;
            EXPECT_EQ(ts[k].at, (POINT{cellCentre(c.cellsDrawn[k]), 1012})) << c.what;
        }
    }
}

TEST(TextBoxDrawing, FloatingPointFollowsTheGeneralFormatOfItsCellCount)
{
    // "%n.ng" of the number, cut to n characters and trimmed, one per cell.
    const std::pair<double, int> cases[] = {{3.14159, 5}, {-0.000125, 4}, {1234567.0, 3}, {1e-10, 70}, {0.1, 90}};
    for (const auto& [value, cells] : cases) {
        TextBoxAttributes a = field(21, cells);
        a.m_title.clear();
        CTextBox box(a, 1);
        box.m_showValue = TRUE;
        box.m_textValue = "x";
        box.m_numberValue = value;
        char printed[512];
        std::snprintf(printed, sizeof printed, "%*.*g", cells, cells, value);
        std::string expected(printed, std::min<std::size_t>(std::strlen(printed), static_cast<std::size_t>(cells)));
        expected.erase(0, expected.find_first_not_of(' '));
        expected.erase(expected.find_last_not_of(' ') + 1);
        CRecordingDC dc;
        box.Draw(&dc);
        EXPECT_EQ(joined(texts(dc)), expected) << value << " in " << cells;
    }
}

TEST(TextBoxDrawing, SuggestedDateInTheDropoutColour)
{
    CTextBox box(field(2, 8), 1);
    box.m_suggestedValue = "MM-DD-YY";
    box.m_textValue = "not shown";
    CRecordingDC dc;
    box.Draw(&dc);
    auto ts = texts(dc);
    ts.pop_back();
    EXPECT_EQ(joined(ts), "MMDDYY");
    for (const Drawn& t : ts)
        EXPECT_EQ(t.color, kDefaultDropoutColor);
    // Cells 1-2, a dash, cells 3-4: the second group starts half a cell after the first.
    EXPECT_EQ(ts[2].at.x, 1000 + 225 + 20 + 225 + 112 + 112);
    const auto dashes = dc.CallsOf(DrawCall::Rectangle);
    // Cell outlines have the geometric cell pen; the two dashes the separator pen.
    int separators = 0;
    for (const DrawCall& r : dashes)
        if (r.pen.Width() == 20 && r.pen.IsInsideFrame())
            ++separators;
    EXPECT_EQ(separators, 2);
}

TEST(TextBoxDrawing, SuggestedPartsLandInTheirGroups)
{
    struct Case {
        int type, cells;
        const char* suggested;
        std::string shown;
        LONG lastCentre; // x of the last character drawn
    } cases[] = {
        // Groups of 3, 3 and 4 cells; the last one starts at 2654.
        {9, 10, "555-12-4567", "555124567", 3389 + 112},
        // 5 and 4 cells: "678" from the left of the second group, which starts at 2317.
        {11, 9, "12345-678", "12345678", 2807 + 112},
        // 4 cells, the at sign, 2 cells (only "ma" of "mail"), a dot, 3 cells from 2766.
        {17, 4, "ann@mail.com", "annmacom", 3256 + 112},
        // "12" right-aligned before the dot, "5" in the first decimal cell.
        {6, 3, "12.5", "125", 1827 + 112},
    };
    for (const Case& c : cases) {
        TextBoxAttributes a = field(c.type, c.cells);
        a.m_boxCount2 = 2;
        a.m_title.clear();
        a.m_suggestedValue = c.suggested;
        CTextBox box(a, 1);
        CRecordingDC dc;
        box.Draw(&dc);
        auto ts = texts(dc);
        std::erase_if(ts, [](const Drawn& t) { return t.text == "@"; });
        EXPECT_EQ(joined(ts), c.shown) << c.suggested;
        ASSERT_FALSE(ts.empty());
        EXPECT_EQ(ts.back().at.x, c.lastCentre) << c.suggested;
        for (const Drawn& t : ts)
            EXPECT_EQ(t.color, kDefaultDropoutColor) << c.suggested;
    }
}

TEST(TextBoxDrawing, CellColourOnScreenAndOnPaper)
{
    struct Case {
        bool printing;
        COLORREF dropout;
        COLORREF expected;
    } cases[] = {
        {false, kDefaultDropoutColor, kScreenCellColor},
        {true, kDefaultDropoutColor, kDefaultDropoutColor},
        {false, RGB(200, 255, 200), RGB(200, 255, 200)},
    };
    for (const Case& c : cases) {
        FormDrawContext ctx;
        ctx.SetDropoutColor(c.dropout);
        CRecordingDC dc(c.printing);
        dc.SetAttachment(&ctx);
        CTextBox box(field(0, 2), 1);
        box.Draw(&dc);
        const auto cells = dc.CallsOf(DrawCall::Rectangle);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(cells[0].pen.Color(), c.expected);
        EXPECT_EQ(cells[0].pen.Style(), 0x12200);
        // Inset by max(5, lw / 4) plus half the pen: 10 + 20.
        EXPECT_EQ(cells[0].rect, (RECT{1030, 1030, 1195, 1245}));
    }
}

TEST(TextBoxDrawing, ScoreLineOnlyForAWrongAnswer)
{
    for (const char* expected : {"42", "43"}) {
        FormDrawContext ctx;
        ctx.scoreMode = TRUE;
        CRecordingDC dc;
        dc.SetAttachment(&ctx);
        CTextBox box(field(10, 5), 1);
        box.m_points = 3;
        box.m_textValue = "42";
        box.m_expectedText = expected;
        box.Draw(&dc);
        const bool wrong = std::string(expected) != "42";
        EXPECT_EQ(ctx.scoreErrors, wrong ? 3 : 0);
        EXPECT_EQ(dc.CallsOf(DrawCall::Line).size(), wrong ? 1u : 0u);
        if (wrong) {
            const auto line = dc.CallsOf(DrawCall::Line)[0];
            EXPECT_EQ(line.pen.Color(), kScoreLineColor);
            EXPECT_EQ(line.points[0], (POINT{1040, 1040}));
        }
    }
}

TEST(TextBoxDrawing, TitleAndCachedRectangle)
{
    TextBoxAttributes a = field(0, 4);
    a.m_title = "Name\\First";
    CTextBox box(a, 1);
    CRecordingDC dc;
    box.Draw(&dc);
    auto ts = texts(dc);
    ASSERT_EQ(ts.size(), 2u);
    // Border 0: 40 right and 30 down of the border rectangle's corner, two lines of 200.
    EXPECT_EQ(ts[0].at, (POINT{960 + 40, 960 + 30 - 400}));
    EXPECT_EQ(ts[1].at, (POINT{1000, 790}));
    EXPECT_EQ(box.m_rect, (RECT{960, 560, 1000 + 4 * 225 + 3 * 20 + 40, 1000 + 275 + 40}));
}

// ---- check boxes ----------------------------------------------------------

CheckBoxAttributes group(const char* labels, int perLine, int position)
{
    CheckBoxAttributes a;
    a.m_titleFont = DefaultTextFont();
    a.m_labelFont = DefaultTextFont();
    a.m_labelFont.lfHeight = -8; // drawn as -80: lines 100 high, 40 per character
    a.m_labels = labels;
    a.m_labelPosition = position;
    a.m_fieldName = "C";
    a.m_x = 1.0;
    a.m_y = 2.0;
    a.m_boxWidth = 0.2;
    a.m_boxHeight = 0.2;
    a.m_spacing = 0.3;
    a.m_lineWidth = 20;
    a.m_boxesPerLine = perLine;
    a.m_lineSpacing = 0.4;
    return a;
}

TEST(CheckBoxDrawing, LabelRowsAndBoxPlaces)
{
    CCheckBox box(group("a;bb;c;dddd;e", 3, LABEL_TOP), 1);
    CRecordingDC dc;
    box.Draw(&dc);
    const auto boxes = dc.CallsOf(DrawCall::Rectangle);
    ASSERT_EQ(boxes.size(), 5u);
    // Three boxes on the first line, two on the second, 600 lower; inset 5.
    EXPECT_EQ(boxes[0].rect, (RECT{1005, 2005, 1195, 2195}));
    EXPECT_EQ(boxes[2].rect.left, 2005);
    EXPECT_EQ(boxes[3].rect, (RECT{1005, 2605, 1195, 2795}));
    EXPECT_EQ(boxes[4].rect.left, 1505);
    // Labels above, centred, on a baseline 2 pen widths above the box.
    const auto ts = texts(dc);
    ASSERT_EQ(ts.size(), 5u);
    EXPECT_EQ(ts[0].at, (POINT{1100, 2000 - 40}));
    EXPECT_EQ(ts[3].at, (POINT{1100, 2600 - 40}));
    EXPECT_EQ(ts[0].align, TA_BASELINE | TA_CENTER);
    EXPECT_EQ(boxes[0].pen.Color(), kScreenCellColor);
    expectRestored(dc);
}

TEST(CheckBoxDrawing, LabelsBesideTheBoxesWidenTheBorder)
{
    struct Case {
        int position;
        UINT align;
        POINT firstLabel;
        LONG borderLeft, borderRight;
    } cases[] = {
        // The box area runs one box pitch past the last box: 1000 to 2700.
        // Right: after the box by one pen width; border grows by the widest last label ("cc", 80).
        {LABEL_RIGHT, TA_BASELINE | TA_LEFT, {1220, 2000 + 100 + 25}, 1000 - 45, 2700 + 45 + 80},
        // Left: before the box by the label's width and a pen width; grows by the first label ("aaa", 120).
        {LABEL_LEFT, TA_BASELINE | TA_LEFT, {1000 - 120 - 20, 2125}, 1000 - 45 - 120, 2700 + 45},
        // Bottom: centred under the box.
        {LABEL_BOTTOM, TA_CENTER | TA_TOP, {1100, 2200}, 1000 - 45, 2700 + 45},
    };
    for (const Case& c : cases) {
        CheckBoxAttributes a = group("aaa;b;cc", 3, c.position);
        a.m_borderWidth = 5;
        CCheckBox box(a, 1);
        box.m_title.clear();
        CRecordingDC dc;
        box.Draw(&dc);
        const auto ts = texts(dc);
        ASSERT_EQ(ts.size(), 3u) << c.position;
        EXPECT_EQ(ts[0].at, c.firstLabel) << c.position;
        EXPECT_EQ(ts[0].align, c.align) << c.position;
        const DrawCall border = dc.CallsOf(DrawCall::Rectangle)[0];
        EXPECT_EQ(border.rect.left, c.borderLeft) << c.position;
        EXPECT_EQ(border.rect.right, c.borderRight) << c.position;
        EXPECT_EQ(box.m_rect.left, c.borderLeft);
    }
}

TEST(CheckBoxDrawing, TwoLineLabelsReserveTwoLineHeights)
{
    // "a\\b" draws as two lines of 100; the box area runs from 2000 to 2600
    // (one line of boxes 200 high and one line spacing of 400).
    struct Case {
        int position;
        POINT first, second;
        LONG top, bottom; // of the cached rectangle, the border's without a title
    } cases[] = {
        {LABEL_TOP, {1100, 2000 - 40 - 100}, {1100, 2000 - 40}, 2000 - 10 - 200, 2600 + 40},
        {LABEL_BOTTOM, {1100, 2200}, {1100, 2300}, 2000 - 40, 2600 + 200 + 40},
    };
    for (const Case& c : cases) {
        CheckBoxAttributes a = group("a\\b;c", 3, c.position);
        a.m_title.clear();
        CCheckBox box(a, 1);
        CRecordingDC dc;
        box.Draw(&dc);
        const auto ts = texts(dc);
        ASSERT_EQ(ts.size(), 3u) << c.position;
        EXPECT_EQ(ts[0].text, "a");
        EXPECT_EQ(ts[0].at, c.first) << c.position;
        EXPECT_EQ(ts[1].at, c.second) << c.position;
        EXPECT_EQ(box.m_rect.top, c.top) << c.position;
        EXPECT_EQ(box.m_rect.bottom, c.bottom) << c.position;
    }
}

TEST(CheckBoxDrawing, FillsByValueConfidenceAndSuggestion)
{
    CCheckBox box(group("a;b;c", 3, LABEL_TOP), 1);
    box.m_squareShape = FALSE;
    box.m_selectedValues = {"b"};
    box.m_suggestedValues = "c";
    box.m_confidence = 2;
    for (BOOL databaseMode : {TRUE, FALSE}) {
        FormDrawContext ctx;
        ctx.databaseMode = databaseMode;
        CRecordingDC dc;
        dc.SetAttachment(&ctx);
        box.Draw(&dc);
        const auto marks = dc.CallsOf(DrawCall::Ellipse);
        ASSERT_EQ(marks.size(), 3u);
        EXPECT_EQ(marks[0].brush.Color(), 0xFFFFFFu);
        // Verification view: the marked box in its confidence colour, no suggestions.
        // Designer: the value hidden, the suggested box in the drop-out colour.
        EXPECT_EQ(marks[1].brush.Color(), databaseMode ? kConfidenceMiddleColor : 0xFFFFFFu);
        EXPECT_EQ(marks[2].brush.Color(), databaseMode ? 0xFFFFFFu : kDefaultDropoutColor);
    }
}

TEST(CheckBoxDrawing, ScoringAgainstExpectedLabels)
{
    struct Case {
        std::vector<std::string> selected;
        bool wrong;
    } cases[] = {{{"a"}, false}, {{"a", "b"}, true}, {{}, true}};
    for (const Case& c : cases) {
        CCheckBox box(group("a;b", 2, LABEL_TOP), 1);
        box.m_points = 2;
        box.m_selectedValues = c.selected;
        box.m_expectedValues = {"a"};
        FormDrawContext ctx;
        ctx.scoreMode = TRUE;
        CRecordingDC dc;
        dc.SetAttachment(&ctx);
        box.Draw(&dc);
        EXPECT_EQ(ctx.scoreErrors, c.wrong ? 2 : 0);
        EXPECT_EQ(dc.CallsOf(DrawCall::Line).size(), c.wrong ? 1u : 0u);
    }
}

} // namespace

namespace {

// Items read from a damaged file may hold any numbers; they draw nothing
// rather than overflow.
TEST(DamagedItems, DrawNothingInsteadOfOverflowing)
{
    std::vector<std::unique_ptr<CFormItem>> items;
    auto huge = std::make_unique<CTextBox>(field(0, 4), 1);
    huge->m_cellWidth = 1e300;
    items.push_back(std::move(huge));
    auto many = std::make_unique<CTextBox>(field(0, 4), 1);
    many->m_boxCount = 2000000000;
    items.push_back(std::move(many));
    items.push_back(std::make_unique<CLine>(LineAttributes{
        .name = "L", .x1 = 1, .y1 = 1, .x2 = std::nan(""), .y2 = 1, .penWidth = 20, .penStyle = PS_SOLID}));
    items.push_back(std::make_unique<CBox>(BoxAttributes{.name = "B",
                                                         .x = 1,
                                                         .y = 1,
                                                         .width = 1,
                                                         .height = 1,
                                                         .count = 2000000000,
                                                         .penWidth = 10,
                                                         .penStyle = PS_SOLID,
                                                         .fillColor = 0}));
    items.push_back(std::make_unique<CRegMark>(RegMarkAttributes{.name = "R", .x = 1e12, .y = 1}));
    CheckBoxAttributes c = group("a;b", 2, LABEL_TOP);
    c.m_boxesPerLine = -5;
    items.push_back(std::make_unique<CCheckBox>(c, 1));
    // More lines than any text holds, in the largest font: a label ...
    LOGFONT tall = DefaultTextFont();
    tall.lfHeight = -10000;
    const std::string manyLines(20000, '\\');
    CheckBoxAttributes longLabel = group("a;b", 2, LABEL_TOP);
    longLabel.m_labels = "A" + manyLines;
    longLabel.m_labelFont = tall;
    items.push_back(std::make_unique<CCheckBox>(longLabel, 1));
    // An address of the most cells, each cell and gap almost the largest
    // width, spans more than any form (beyond the coordinates at the finest
    // units), either way.
    for (BOOL vertical : {FALSE, TRUE}) {
        TextBoxAttributes a = field(FF_EMAIL_FIXED, 100);
        a.m_boxCount2 = 100;
        a.m_cellWidth = a.m_cellHeight = a.m_cellGap = 999;
        a.m_vertical = vertical;
        items.push_back(std::make_unique<CTextBox>(a, 1));
    }
    for (int units : {1000, 10000})
        for (const auto& item : items) {
            FormDrawContext ctx;
            ctx.unitsPerInch = units;
            CRecordingDC dc;
            dc.SetAttachment(&ctx);
            item->Draw(&dc);
            EXPECT_TRUE(dc.Calls().empty()) << item->m_name << " at " << units;
        }
    // ... and a title, which is left out while its region is drawn.
    CImageBox titled({.name = "I", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .penStyle = PS_SOLID,
                      .title = manyLines, .titleFont = tall});
    {
        CRecordingDC dc;
        titled.Draw(&dc);
        EXPECT_TRUE(dc.CallsOf(DrawCall::Text).empty());
        EXPECT_EQ(dc.CallsOf(DrawCall::Rectangle).size(), 1u);
        EXPECT_EQ(titled.m_rect, (RECT{960, 960, 2040, 2040}));
    }
    // A title above labels of as many lines as a text may hold would reach
    // beyond the coordinates: the labels are drawn, the title is not.
    CheckBoxAttributes bothTall = group("a", 1, LABEL_TOP);
    std::string label = "A", title = "T";
    for (int i = 1; i < 10000; ++i) {
        label += "\\A";
        title += "\\T";
    }
    bothTall.m_labels = label;
    bothTall.m_labelFont = tall;
    bothTall.m_title = title;
    bothTall.m_titleFont = tall;
    {
        CCheckBox box(bothTall, 1);
        CRecordingDC dc;
        box.Draw(&dc);
        const std::vector<std::string> drawn = dc.Texts();
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "A"), 10000);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "T"), 0);
    }
    // A font height at the end of the int range is held, not multiplied past it.
    LOGFONT big = DefaultTextFont();
    big.lfHeight = INT32_MIN;
    CText text({.name = "T", .text = "x", .x = 1, .y = 1, .pointSize = 16, .font = big});
    CRecordingDC dc;
    text.Draw(&dc);
    ASSERT_EQ(dc.CallsOf(DrawCall::Text).size(), 1u);
    EXPECT_EQ(dc.CallsOf(DrawCall::Text)[0].font.GetLogFont().lfHeight, -100000);
}

} // namespace
