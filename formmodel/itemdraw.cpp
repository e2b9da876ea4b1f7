// Drawing of every form item on a device context, in form units with y
// growing downwards. Each Draw recomputes the item's cached rectangle while
// its recalc flag is set, and leaves the device's pen, brush, font, text
// colour, alignment and background mode as it found them.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formmodel/checkbox.h"
#include "formmodel/formdraw.h"
#include "formmodel/items.h"
#include "formmodel/printedcells.h"
#include "formmodel/textbox.h"
#include "platform/dc/dc.h"
#include "platform/dc/dibpaint.h"
#include "platform/dib.h"
#include "platform/numtext.h"
#include "common/strings.h"

// Draws each kind of form item onto a device context, turning inch-based positions into device
// units with the context's units per inch; it also supplies a default value font, the per-device
// draw context and the confidence colours. Each Draw first rejects items whose numbers could
// overflow a coordinate, using the plausible* checks. Most Draws then save the device state in a
// DcState, draw, and store the item's bounding rectangle (border and title included) when m_recalc
// is set. Check boxes and text boxes share their layout helpers (boxRect, layoutTextBoxLine) with
// BoxRects and CellRects, so the rectangles those report are the ones drawn. In score mode these
// two items compare their values with the expected ones, strike a wrong answer through and add its
// points to the context's scoreErrors.
LOGFONT DefaultValueFont() noexcept
{
    LOGFONT lf;
    lf.lfHeight = -21;
    lf.lfWeight = FW_NORMAL;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    SetFaceName(lf, "Quillet");
    return lf;
}

// Finds the FormDrawContext through a dynamic_cast of the device's attachment. Without one, it
// returns a function-local static that is reset to default values on every such call, so anything
// written through it, such as scoreErrors, is lost at the next call that has no context.
FormDrawContext& FormDrawContextOf(CDC& dc)
{
    if (auto* ctx = dynamic_cast<FormDrawContext*>(dc.GetAttachment()))
        return *ctx;
    static FormDrawContext fallback;
    fallback = FormDrawContext{};
    return fallback;
}

// Level 1 maps to the low colour and 2 to the middle colour; every other value, 0 and negatives
// included, maps to the high colour.
COLORREF ConfidenceColor(int level) noexcept
{
    switch (level) {
    case 1: return kConfidenceLowColor;
    case 2: return kConfidenceMiddleColor;
    default: return kConfidenceHighColor;
    }
}

namespace {

// A geometric pen honours its full width, and the flat ends with mitred joins give cell outlines
// square corners instead of rounded ones.
constexpr int kCellPenStyle = PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER; // 0x12200

// Puts back everything a Draw changes on the device context.
class DcState {
public:
    // Takes the pen, brush, font, text colour, background mode and alignment current when the Draw
    // starts.
    explicit DcState(CDC& dc)
        : m_dc(dc),
          m_pen(dc.GetCurrentPen()),
          m_brush(dc.GetCurrentBrush()),
          m_font(dc.GetCurrentFont()),
          m_textColor(dc.GetTextColor()),
          m_bkMode(dc.GetBkMode()),
          m_align(dc.GetTextAlign())
    {
    }
    // Not copyable, so each saved state is put back by exactly one destructor.
    DcState(const DcState&) = delete;
    DcState& operator=(const DcState&) = delete;
    // Selecting the saved objects again also deselects the temporary fonts, pens and brushes a
    // Draw selected, before those go out of scope.
    ~DcState()
    {
        m_dc.SelectObject(m_pen);
        m_dc.SelectObject(m_brush);
        m_dc.SelectObject(m_font);
        m_dc.SetTextColor(m_textColor);
        m_dc.SetBkMode(m_bkMode);
        m_dc.SetTextAlign(m_align);
    }

private:
    CDC& m_dc;
    // The objects that were selected when the state was taken, reselected in the destructor.
    CPen m_pen;
    CBrush m_brush;
    CFont m_font;
    COLORREF m_textColor;
    int m_bkMode;
    UINT m_align;
};

// Limits beyond which an item (from a damaged file) is not drawn, so that no
// coordinate can overflow: form units per inch, inches, counts, widths and
// lines of a text (lines of the highest font stay within the int range).
constexpr double kMaxUnitsPerInch = 10000;
constexpr double kMaxInches = 1000;
// Bounds box counts, boxes per line and line counts; generalFormat also uses it to cap its
// precision.
constexpr int kMaxCount = 100;
// Bounds the number of labels of a check-box group.
constexpr int kMaxLabels = 500;
constexpr int kMaxWidth = 10000;
// makeFont clamps every font height to plus or minus this value.
constexpr long long kMaxFontHeight = 100000;
constexpr std::size_t kMaxLines = 10000;

// Accepts 1 to 10000 units per inch; a NaN fails both comparisons and is rejected as well.
bool plausibleUnits(double u) noexcept { return u >= 1 && u <= kMaxUnitsPerInch; }
// Every value must be finite and at most 1000 inches from zero in either direction; an empty list
// passes.
bool plausible(std::initializer_list<double> inches) noexcept
{
    for (double v : inches)
        if (!std::isfinite(v) || std::fabs(v) > kMaxInches)
            return false;
    return true;
}
bool plausibleCount(int n) noexcept { return n >= 0 && n <= kMaxCount; }
bool plausibleWidth(int w) noexcept { return w >= 0 && w <= kMaxWidth; }
bool plausibleLines(std::size_t lines) noexcept { return lines <= kMaxLines; }

// The height is multiplied in 64 bits and then clamped, so a large factor cannot overflow; for
// example, lfHeight -21 with factor 10 becomes -210. The LOGFONT is taken by value, so the
// caller's copy keeps its height.
CFont makeFont(LOGFONT lf, int heightFactor = 1)
{
    lf.lfHeight = static_cast<LONG>(
        std::clamp(static_cast<long long>(lf.lfHeight) * heightFactor, -kMaxFontHeight, kMaxFontHeight));
    CFont f;
    f.CreateFontIndirect(lf);
    return f;
}

CBrush solidBrush(COLORREF c)
{
    CBrush b;
    b.CreateSolidBrush(c);
    return b;
}

// Moves every side outward by the amount given: {10, 20, 30, 40} grown by 5 gives {5, 15, 35, 45}.
RECT grown(RECT r, int by) noexcept { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// A title of lines split at "\" drawn above a border rectangle, as text
// boxes, check boxes and capture regions have it. Returns the height of the
// lines above the border and, in widest, the width of the widest line. A
// title of more lines than any text holds, or reaching above the coordinate
// range, is not drawn.
struct TitleBlock {
    int above = 0;
    int widest = 0;
};

// Draws the title lines so that the last one ends at the border top, and returns the height above
// the border so callers can include it in their rectangle. It changes the font, mode, colour and
// alignment and does not put them back, so callers hold a DcState.
TitleBlock drawTitle(CDC& dc, const std::string& title, const LOGFONT& titleFont, COLORREF color,
                     const RECT& border, int borderWidth)
{
    // A backslash in the title starts a new line.
    const std::vector<std::string> lines = SplitTokens(title, "\\");
    if (!plausibleLines(lines.size()))
        return {};
    // Title fonts are drawn at ten times their stored height, like other item fonts in this file.
    dc.SelectObject(makeFont(titleFont, 10));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    // The height is measured on the whole title and used as the height of every line.
    const int lineHeight = dc.GetTextExtent(title).cy;
    const int k = static_cast<int>(lines.size());
    // This 64-bit check keeps the top line's y from going below INT_MIN.
    if (static_cast<long long>(border.top) - static_cast<long long>(k) * lineHeight < INT_MIN)
        return {};
    // With no border width the title moves 40 right and 30 down. For example, border.top 1000,
    // line height 50 and two lines put the lines at 930 and 980, while above stays 100.
    const int x = border.left + (borderWidth == 0 ? 40 : 0);
    const int y = border.top + (borderWidth == 0 ? 30 : 0) - k * lineHeight;
    TitleBlock block;
    block.above = k * lineHeight;
    for (int j = 0; j < k; ++j) {
        dc.TextOut(x, y + j * lineHeight, lines[static_cast<std::size_t>(j)]);
        block.widest = std::max<int>(block.widest, dc.GetTextExtent(lines[static_cast<std::size_t>(j)]).cx);
    }
    return block;
}

bool contains(const std::vector<std::string>& list, const std::string& s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Paints a packed DIB stretched into a rectangle with its own palette.
void paintPicture(CDC& dc, HGLOBAL picture, const RECT& into)
{
    LONG w = 0, h = 0;
    {
        GlobalLockGuard<BITMAPINFOHEADER> header(picture);
        // A failed lock, or a block smaller than a header, paints nothing.
        if (!header || GlobalSize(picture) < sizeof(BITMAPINFOHEADER))
            return;
        w = DibWidth(header.get());
        h = DibHeight(header.get());
    }
    if (h == INT32_MIN)
        return; // a damaged header: no picture has 2^31 rows

    CPalette palette;
    const bool hasPalette = CreateDibPalette(picture, palette);
    // A negative DIB height marks a top-down bitmap, so the source rectangle uses its absolute
    // value. The palette is passed only when one could be made.
    PaintDib(dc, into, picture, RECT{0, 0, w, h < 0 ? -h : h}, hasPalette ? &palette : nullptr);
}

// The score line over a wrong answer, in the form's red pen.
void drawScoreLine(CDC& dc, POINT from, POINT to)
{
    // Draws with a 20-wide inside-frame pen and selects the previous pen again, so the caller's
    // pen stays current.
    CPen red;
    red.CreatePen(PS_INSIDEFRAME, 20, kScoreLineColor);
    const CPen previous = dc.SelectObject(red);
    dc.MoveTo(from);
    dc.LineTo(to);
    dc.SelectObject(previous);
}

} // namespace

// A plain form item draws nothing.
void CFormItem::Draw(CDC*) {}

// ---------------------------------------------------------------------------
// Static text

void CText::Draw(CDC* dc)
{
    if (!dc)
        return;
    const FormDrawContext& ctx = FormDrawContextOf(*dc);
    // Items with implausible units or position are skipped before any device state changes.
    if (!plausibleUnits(ctx.unitsPerInch) || !plausible({m_x, m_y}))
        return;
    const double u = ctx.unitsPerInch;
    DcState state(*dc);
    // The text font is drawn at ten times its stored height.
    dc->SelectObject(makeFont(m_font, 10));

    const int X = TruncToInt(u * m_x), Y = TruncToInt(u * m_y);
    // Lines are split at CR LF; the height of the whole text's extent is taken as the height of
    // each line.
    const std::vector<std::string> lines = SplitTokens(m_text, "\r\n");
    if (!plausibleLines(lines.size()))
        return;
    const int n = static_cast<int>(lines.size());
    const int h = dc->GetTextExtent(m_text).cy;
    int W = 0;
    for (const std::string& line : lines)
        W = std::max<int>(W, dc->GetTextExtent(line).cx);

    const int a = m_alignment;
    // The low three bits choose the horizontal placement: 0 is left, 6 is centred, anything else
    // is right. The bits in 0x18 choose the vertical placement: 0 is top, 0x18 is centred,
    // anything else hangs the first line above Y.
    const int horizontal = a & 7, vertical = a & 0x18;
    int left, right, top, bottom;
    // Worked example: X 100 and widest line W 80, centred horizontally, give left 60 and right
    // 140.
    if (horizontal == 0) {
        left = X;
        right = X + W;
    } else if (horizontal == 6) {
        left = X - W / 2;
        right = X + W / 2;
    } else {
        left = X - W;
        right = X;
    }
    // Worked example: three lines of h 40 at Y 500, centred vertically, span 440 to 560. The
    // remaining case runs from Y - h to Y + (n - 1) * h.
    if (vertical == 0) {
        top = Y;
        bottom = Y + n * h;
    } else if (vertical == 0x18) {
        top = Y - (n * h) / 2;
        bottom = Y + (n * h) / 2;
    } else {
        top = Y - h;
        bottom = Y + (n - 1) * h;
    }
    // The rectangle is computed on every call but stored only while the recalc flag is set.
    if (m_recalc) {
        m_rect = RECT{left, top, right, bottom};
        m_recalc = FALSE;
    }

    dc->SetTextColor(m_selected ? kSelectedColor : m_color);
    dc->SetBkMode(TRANSPARENT);
    for (int j = 0; j < n; ++j) {
        const std::string& line = lines[static_cast<std::size_t>(j)];
        if (vertical == 0x18) {
            // Centred vertically: the lines hang from their bottoms around Y.
            dc->SetTextAlign(static_cast<UINT>((a ^ 0x10) | 8));
            // With n 3, h 40 and Y 500, the bottoms fall at 480, 520 and 560, so the last bottom
            // matches the rectangle's bottom.
            dc->TextOut(X, Y + (n * h) / 2 - (n - 1) * h + j * h, line);
        } else {
            dc->SetTextAlign(static_cast<UINT>(a));
            // The other alignments pass through unchanged, and each line is drawn h below the
            // previous one, starting at Y.
            dc->TextOut(X, Y + j * h, line);
        }
    }
}

// ---------------------------------------------------------------------------
// Line

void CLine::Draw(CDC* dc)
{
    if (!dc)
        return;
    CPen pen;
    // The pen is made before the checks; if it cannot be made, nothing is drawn.
    if (!pen.CreatePen(m_penStyle, m_penWidth, m_selected ? kSelectedColor : m_color))
        return;
    // The context's units per inch are taken here as a whole number.
    const int units = FormDrawContextOf(*dc).unitsPerInch;
    if (!plausibleUnits(units) || !plausible({m_x1, m_y1, m_x2, m_y2}) || !plausibleWidth(m_penWidth))
        return;
    const double u = units;
    const int w = m_penWidth;
    const int x1 = TruncToInt(u * m_x1), y1 = TruncToInt(u * m_y1);
    const int x2 = TruncToInt(u * m_x2), y2 = TruncToInt(u * m_y2);
    if (m_recalc) {
        // The rectangle pads each endpoint by the pen width plus 10, in the order the endpoints
        // are given.
        m_rect = RECT{x1 - w - 10, y1 - w - 10, x2 + w + 10, y2 + w + 10};
        m_recalc = FALSE;
    }
    DcState state(*dc);
    dc->SelectObject(pen);
    if (m_x1 != m_x2) {
        // Lines that are not vertical move left by half the pen width.
        dc->MoveTo(x1 - w / 2, y1);
        dc->LineTo(x2 - w / 2, y2);
    } else {
        // Vertical lines move up by half the pen width instead: with a width of 20, y1 400 is
        // drawn from 390.
        dc->MoveTo(x1, y1 - w / 2);
        dc->LineTo(x2, y2 - w / 2);
    }
}

// ---------------------------------------------------------------------------
// Box

void CBox::Draw(CDC* dc)
{
    if (!dc)
        return;
    CPen pen;
    if (!pen.CreatePen(m_penStyle, m_penWidth, m_selected ? kSelectedColor : m_color))
        return;
    const int units = FormDrawContextOf(*dc).unitsPerInch;
    if (!plausibleUnits(units) || !plausible({m_x, m_y, m_width, m_height, m_gap}) || !plausibleCount(m_count)
        || !plausibleWidth(m_penWidth))
        return;
    const double u = units;
    // A count of zero still draws one box.
    const int n = std::max(m_count, 1);
    if (m_recalc) {
        const int left = TruncToInt(u * m_x), top = TruncToInt(u * m_y);
        // Horizontal example: u 1000, x 1, three boxes 0.5 wide with a gap of 0.25 give right =
        // 1000 × (2 × 0.25 + 1.5 + 1) = 3000.
        if (!m_vertical)
            m_rect = RECT{left, top, TruncToInt(u * ((n - 1) * m_gap + n * m_width + m_x)),
                          TruncToInt(u * (m_height + m_y))};
        else
            m_rect = RECT{left, top, TruncToInt(u * (m_width + m_x)),
                          TruncToInt(u * ((n - 1) * m_gap + n * m_height + m_y))};
        m_recalc = FALSE;
    }
    DcState state(*dc);
    dc->SelectObject(pen);
    // Every box is filled with this brush when m_fill is set.
    dc->SelectObject(solidBrush(m_fillColor));
    for (int i = 0; i < n; ++i) {
        RECT r;
        if (!m_vertical) {
            // Each box's leading edge comes from inches, so truncation does not add up across
            // boxes, and adding the truncated width gives every box the same size.
            r.left = TruncToInt(u * ((m_gap + m_width) * i + m_x));
            r.right = r.left + TruncToInt(u * m_width);
            r.top = TruncToInt(u * m_y);
            r.bottom = TruncToInt(u * (m_y + m_height));
        } else {
            r.top = TruncToInt(u * ((m_gap + m_height) * i + m_y));
            r.bottom = r.top + TruncToInt(u * m_height);
            r.left = TruncToInt(u * m_x);
            r.right = TruncToInt(u * (m_width + m_x));
        }
        // Rectangle fills the box with the brush. The five-point polyline closes the outline back
        // at its start and leaves the inside unpainted.
        if (m_fill) {
            dc->Rectangle(r);
        } else {
            const POINT outline[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                     {r.left, r.top}};
            dc->Polyline(outline, 5);
        }
    }
}

// ---------------------------------------------------------------------------
// Bitmap

void CDib::Draw(CDC* dc)
{
    // An item without a picture draws nothing.
    if (!dc || !m_picture)
        return;
    const int units = FormDrawContextOf(*dc).unitsPerInch;
    if (!plausibleUnits(units) || !plausible({m_x, m_y, m_width, m_height}))
        return;
    const double u = units;
    if (m_recalc) {
        m_rect = RECT{TruncToInt(u * m_x), TruncToInt(u * m_y), TruncToInt(u * (m_x + m_width)),
                      TruncToInt(u * (m_height + m_y))};
        m_recalc = FALSE;
    }
    CPen frame;
    // The frame pen is 10 wide and inside-frame, so drawn on the rectangle grown by 10 it fills
    // the band just around the picture. It is white unless the item is selected.
    frame.CreatePen(PS_INSIDEFRAME, 10, m_selected ? kSelectedColor : 0xFFFFFF);
    DcState state(*dc);
    dc->SelectObject(frame);
    // Rectangle also fills with whatever brush the device already has; the picture is then painted
    // over the inner part.
    dc->Rectangle(grown(m_rect, 10));
    paintPicture(*dc, m_picture.get(), m_rect);
}

// ---------------------------------------------------------------------------
// Image and barcode regions

namespace {

void drawCaptureItem(CCaptureItem& item, CDC& dc)
{
    // The dialog takes any whole number of three characters as the border
    // width: one below 0 draws as no border, so the region stays in sight.
    const int borderWidth = std::max(item.m_borderWidth, 0);
    CPen region, border;
    // The region pen is needed in every case; the border pen only when there is a border.
    if (!region.CreatePen(item.m_penStyle, item.m_penWidth, item.m_selected ? kSelectedColor : item.m_color))
        return;
    if (borderWidth != 0
        && !border.CreatePen(PS_INSIDEFRAME, borderWidth, item.m_selected ? kSelectedColor : item.m_borderColor))
        return;
    const FormDrawContext& ctx = FormDrawContextOf(dc);
    if (!plausibleUnits(ctx.unitsPerInch) || !plausible({item.m_x, item.m_y, item.m_width, item.m_height})
        || !plausibleWidth(item.m_penWidth) || !plausibleWidth(borderWidth))
        return;
    const double u = ctx.unitsPerInch;
    DcState state(dc);
    // The region rectangle is filled with white.
    dc.SelectObject(solidBrush(0xFFFFFF));
    dc.SelectObject(region);

    const RECT regionRect{TruncToInt(u * item.m_x), TruncToInt(u * item.m_y), TruncToInt(u * (item.m_width + item.m_x)),
                          TruncToInt(u * (item.m_y + item.m_height))};
    // The border lies 40 units plus its own width outside the region.
    const RECT borderRect = grown(regionRect, borderWidth + 40);
    if (borderWidth != 0) {
        dc.SelectObject(border);
        dc.Rectangle(borderRect);
        dc.SelectObject(region);
    }
    const bool hasImage = static_cast<bool>(item.m_image);
    // In database mode an item that has an image shows only the picture, without the region
    // rectangle.
    if (!(ctx.databaseMode && hasImage))
        dc.Rectangle(regionRect);
    if (hasImage)
        paintPicture(dc, item.m_image.get(), regionRect);

    // The title is drawn above the border rectangle whether or not a border is drawn.
    const TitleBlock title = drawTitle(dc, item.m_title, item.m_titleFont,
                                       item.m_selected ? kSelectedColor : item.m_titleColor, borderRect,
                                       borderWidth);
    if (item.m_recalc) {
        // A title wider than the border widens the rectangle: a border 1000 wide at left 500 with
        // a widest line of 1200 gives right 1700.
        const int right = title.widest > borderRect.Width() ? borderRect.left + title.widest : borderRect.right;
        item.m_rect = RECT{borderRect.left, borderRect.top - title.above, right, borderRect.bottom};
        item.m_recalc = FALSE;
    }
}

} // namespace

void CImageBox::Draw(CDC* dc)
{
    if (dc)
        drawCaptureItem(*this, *dc);
}

void CBarCodeBox::Draw(CDC* dc)
{
    // The decoded text and symbology are never drawn.
    if (dc)
        drawCaptureItem(*this, *dc);
}

// ---------------------------------------------------------------------------
// Registration mark

void CRegMark::Draw(CDC* dc)
{
    if (!dc)
        return;
    CPen pen;
    if (!pen.CreatePen(m_penStyle, m_penWidth, m_selected ? kSelectedColor : m_color))
        return;
    // As in CLine::Draw, the units per inch are taken as a whole number.
    const int units = FormDrawContextOf(*dc).unitsPerInch;
    if (!plausibleUnits(units) || !plausible({m_x, m_y, m_radius1, m_radius2, m_radius3}) || !plausibleWidth(m_penWidth))
        return;
    const double u = units;
    // Gives the square bounding box of a circle of radius r around the mark's centre.
    auto circle = [&](double r) {
        return RECT{TruncToInt(u * (m_x - r)), TruncToInt(u * (m_y - r)), TruncToInt(u * (m_x + r)),
                    TruncToInt(u * (m_y + r))};
    };
    if (m_recalc) {
        // The outermost radius, m_radius3, sets the item's rectangle.
        m_rect = circle(m_radius3);
        m_recalc = FALSE;
    }
    DcState state(*dc);
    dc->SelectObject(pen);
    // Outer first, each filled with the device's brush, so the rings stay apart.
    for (double r : {m_radius3, m_radius2, m_radius1})
        dc->Ellipse(circle(r));
}

// ---------------------------------------------------------------------------
// Check boxes

namespace {

// Whether a check-box group with these labels can be drawn, and its boxes
// listed, in form units of u per inch without any coordinate overflowing.
bool drawable(const CCheckBox& item, double u, const std::vector<std::string>& labels)
{
    // The sum of the step sizes is capped at 100 inches. At most 500 rows of 100-inch steps make
    // 50000 inches, or 5e8 units at 10000 units per inch, which stays within the int range.
    if (!plausibleUnits(u)
        || !plausible({item.m_x, item.m_y, item.m_boxWidth, item.m_boxHeight, item.m_spacing, item.m_lineSpacing})
        || std::fabs(item.m_boxWidth) + std::fabs(item.m_boxHeight) + std::fabs(item.m_spacing)
                   + std::fabs(item.m_lineSpacing)
               > 100
        || !plausibleCount(item.m_boxesPerLine) || !plausibleWidth(item.m_lineWidth)
        || !plausibleWidth(item.m_borderWidth) || labels.size() > static_cast<std::size_t>(kMaxLabels))
        return false;
    // Each label's backslash-separated lines must also stay within kMaxLines.
    return std::all_of(labels.begin(), labels.end(),
                       [](const std::string& label) { return plausibleLines(SplitTokens(label, "\\").size()); });
}

// Box index (label order) of a check-box group as it prints, in form units
// of u per inch.
RECT boxRect(const CCheckBox& item, double u, int index)
{
    const int X = TruncToInt(u * item.m_x), Y = TruncToInt(u * item.m_y);
    const int BW = TruncToInt(u * item.m_boxWidth), BH = TruncToInt(u * item.m_boxHeight);
    // Boxes per line below 1 count as 1.
    const int P = std::max(item.m_boxesPerLine, 1);
    // For example, index 7 with three boxes per line lies in row 2, column 1.
    const int r = index / P, col = index % P;
    RECT box;
    if (!item.m_vertical) {
        // Columns are placed from inches, while rows step by the truncated row pitch; in a
        // vertical group, columns run down and rows run across.
        box.left = TruncToInt(u * ((item.m_spacing + item.m_boxWidth) * col + item.m_x));
        box.right = box.left + BW;
        box.top = Y + r * TruncToInt(u * (item.m_lineSpacing + item.m_boxHeight));
        box.bottom = box.top + BH;
    } else {
        box.top = TruncToInt(u * ((item.m_spacing + item.m_boxHeight) * col + item.m_y));
        box.bottom = box.top + BH;
        box.left = X + r * TruncToInt(u * (item.m_lineSpacing + item.m_boxWidth));
        box.right = box.left + BW;
    }
    return box;
}

} // namespace

void CCheckBox::Draw(CDC* dc)
{
    if (!dc)
        return;
    FormDrawContext& ctx = FormDrawContextOf(*dc);
    // The same labels decide drawability and are drawn, so the check and the drawing agree.
    const std::vector<std::string> labels = Labels();
    if (!drawable(*this, ctx.unitsPerInch, labels))
        return;
    const double u = ctx.unitsPerInch;
    // Printing or a custom dropout uses the dropout colour; otherwise the screen cell colour is
    // used.
    const COLORREF cellColor = (dc->IsPrinting() || ctx.customDropout) ? ctx.dropoutColor : kScreenCellColor;
    CPen borderPen, boxPen;
    if (!borderPen.CreatePen(PS_INSIDEFRAME, m_borderWidth, m_selected ? kSelectedColor : m_borderColor))
        return;
    if (!boxPen.CreatePen(PS_INSIDEFRAME, m_lineWidth, m_selected ? kSelectedColor : cellColor))
        return;
    DcState state(*dc);

    const int X = TruncToInt(u * m_x), Y = TruncToInt(u * m_y);
    const int BW = TruncToInt(u * m_boxWidth), BH = TruncToInt(u * m_boxHeight);
    const int P = std::max(m_boxesPerLine, 1);
    const int lw = m_lineWidth;
    const int count = static_cast<int>(labels.size());
    // Rows are rounded up: seven labels with three per line make three rows.
    const int R = (count + P - 1) / P;
    // Suggested values are ignored in database mode.
    const std::vector<std::string> suggested =
        ctx.databaseMode ? std::vector<std::string>{} : SplitTokens(m_suggestedValues, ";");

    // Measuring, with the label font.
    const CFont labelFont = makeFont(m_labelFont, 10);
    dc->SelectObject(labelFont);
    int maxW = 0, firstW = 0, lastW = 0, m = 0;
    // Measures the widest label line overall, the widest line in the first column and the widest
    // line in the last column; m counts the most lines any label has.
    for (int i = 0; i < count; ++i) {
        const std::vector<std::string> lines = SplitTokens(labels[static_cast<std::size_t>(i)], "\\");
        m = std::max(m, static_cast<int>(lines.size()));
        for (const std::string& line : lines) {
            const int w = dc->GetTextExtent(line).cx;
            maxW = std::max(maxW, w);
            if (i % P == 0)
                firstW = std::max(firstW, w);
            if (i % P == P - 1)
                lastW = std::max(lastW, w);
        }
    }
    // The height of the whole label string is used as the line height.
    const int h = dc->GetTextExtent(m_labels).cy;
    // In a vertical group every column can hold the widest label, so both edges use the overall
    // maximum.
    if (m_vertical)
        firstW = lastW = maxW;
    const int labelBlock = m * h;
    const int rowH = std::max(BH, labelBlock);

    // The area of the boxes and the border around them and their labels.
    RECT area;
    // The area runs from the first box to the end of the last column and the last row.
    if (!m_vertical)
        area = RECT{X, Y, TruncToInt(u * ((m_spacing + m_boxWidth) * P + m_x)) + BW,
                    Y + TruncToInt(u * m_lineSpacing * R) + R * BH};
    else
        area = RECT{X, Y, X + TruncToInt(u * m_lineSpacing * R) + R * BW,
                    TruncToInt(u * ((m_spacing + m_boxHeight) * P + m_y)) + BH};
    // The score line runs diagonally across the box area, inset by the line width at both ends.
    const POINT scoreFrom{area.left + lw, area.top + lw}, scoreTo{area.right - lw, area.bottom - lw};

    const int e = m_borderWidth + 40;
    RECT border = area;
    // When the labels are wider than the boxes, the border also covers half of the excess of the
    // outer columns: BW 200, firstW 300 and e 50 move the left edge out by 100.
    auto widen = [&] {
        if (BW < maxW) {
            border.left -= e + (firstW - BW) / 2;
            border.right += (lastW - BW) / 2 + e;
        } else {
            border.left -= e;
            border.right += e;
        }
    };
    // Labels beside the boxes may be taller than a box, so the border grows by half the excess
    // above and below.
    auto besideVertically = [&] {
        if (BH < rowH) {
            border.top -= (rowH - BH) / 2 + e;
            border.bottom += (rowH - BH) / 2 + e;
        } else {
            border.top -= e;
            border.bottom += e;
        }
    };
    // Labels on top reserve their block above the boxes; labels at the right or left reserve the
    // outer column's width; any other position puts the label block below.
    switch (m_labelPosition) {
    case LABEL_TOP:
        border.top -= std::max(2 * m_borderWidth, 10) + labelBlock;
        border.bottom += e;
        widen();
        break;
    case LABEL_RIGHT:
        besideVertically();
        border.left -= e;
        border.right += e + lastW;
        break;
    case LABEL_LEFT:
        besideVertically();
        border.left -= e + firstW;
        border.right += e;
        break;
    default:
        border.top -= e;
        border.bottom += labelBlock + e;
        widen();
        break;
    }
    // No border is drawn when the border width is 0.
    if (m_borderWidth != 0) {
        const CPen previous = dc->SelectObject(borderPen);
        dc->Rectangle(border);
        dc->SelectObject(previous);
    }

    // The boxes with their fills and labels.
    dc->SelectObject(boxPen);
    dc->SetTextColor(m_selected ? kSelectedColor : m_labelColor);
    dc->SetBkMode(TRANSPARENT);
    const bool showValues = ctx.databaseMode || m_showValue;
    // The inset is max(5, lw / 4): a line width of 40 insets each shape by 10.
    const int c = std::max(5, TruncToInt(0.25 * lw));
    for (int i = 0; i < count; ++i) {
        const std::string& label = labels[static_cast<std::size_t>(i)];
        const RECT box = boxRect(*this, u, i);
        COLORREF fill = 0xFFFFFF;
        // A selected value shown in its confidence colour wins over a suggested value, which is
        // shown in the dropout colour (or the selection colour); all other boxes are white.
        if (showValues && contains(m_selectedValues, label))
            fill = ConfidenceColor(m_confidence);
        else if (contains(suggested, label))
            fill = m_selected ? kSelectedColor : ctx.dropoutColor;
        dc->SelectObject(solidBrush(fill));
        const RECT outline{box.left + c, box.top + c, box.right - c, box.bottom - c};
        if (m_squareShape)
            dc->Rectangle(outline);
        else
            dc->Ellipse(outline);

        const std::vector<std::string> lines = SplitTokens(label, "\\");
        const int k = static_cast<int>(lines.size());
        // The line height is measured on the whole label.
        const int lh = dc->GetTextExtent(label).cy;
        int widest = 0;
        // Only left-placed labels need their width, so that they end lw before the box.
        if (m_labelPosition == LABEL_LEFT)
            for (const std::string& line : lines)
                widest = std::max<int>(widest, dc->GetTextExtent(line).cx);
        for (int j = 0; j < k; ++j) {
            const std::string& line = lines[static_cast<std::size_t>(j)];
            // Centres the k lines on the box middle, with the baselines moved a quarter line down:
            // a box from 0 to 200 with lh 40 and two lines gives baselines at 90 and 130.
            const int besideY = box.top + (box.bottom - box.top) / 2 + lh / 4 - ((k - 1) * lh) / 2 + j * lh;
            switch (m_labelPosition) {
            case LABEL_TOP:
                dc->SetTextAlign(TA_BASELINE | TA_CENTER);
                // Top labels are centred over the box, with the last line's baseline 2 * lw above
                // the box top.
                dc->TextOut((box.left + box.right) / 2, box.top - 2 * lw - (k - 1) * lh + j * lh, line);
                break;
            case LABEL_RIGHT:
                dc->SetTextAlign(TA_BASELINE | TA_LEFT);
                dc->TextOut(box.right + lw, besideY, line);
                break;
            case LABEL_LEFT:
                dc->SetTextAlign(TA_BASELINE | TA_LEFT);
                dc->TextOut(box.left - widest - lw, besideY, line);
                break;
            default:
                dc->SetTextAlign(TA_CENTER | TA_TOP);
                // The default places the line tops downward from the box bottom.
                dc->TextOut((box.left + box.right) / 2, box.bottom + j * lh, line);
                break;
            }
        }
    }

    const TitleBlock title =
        drawTitle(*dc, m_title, m_titleFont, m_selected ? kSelectedColor : m_titleColor, border, m_borderWidth);
    if (m_recalc) {
        // The rectangle covers the border and the title height; unlike text boxes, it is not
        // widened for a wide title.
        m_rect = RECT{border.left, border.top - title.above, border.right, border.bottom};
        m_recalc = FALSE;
    }

    // An answer is wrong when a selected value is not expected or when the counts differ; order
    // does not matter.
    if (m_points > 0 && ctx.scoreMode) {
        bool wrong = false;
        for (const std::string& v : m_selectedValues)
            if (!contains(m_expectedValues, v))
                wrong = true;
        if (!wrong && m_selectedValues.size() != m_expectedValues.size())
            wrong = true;
        if (wrong) {
            drawScoreLine(*dc, scoreFrom, scoreTo);
            // The points are added to the shared context, so the caller reads the total after
            // drawing.
            ctx.scoreErrors += m_points;
        }
    }
}

// ---------------------------------------------------------------------------
// Text boxes

namespace {

enum class Place { Left, Right, WholeFrom, WholeBelow };

// The text, placement and colour for one group of cells.
struct GroupValue {
    std::string text;
    Place place = Place::Left;
    COLORREF color = 0;
};

// One step of a line: a run of cells, or a mark between two runs.
struct Piece {
    enum Kind { Cells, Dash, Dot, Slash, At, Currency } kind;
    int cells = 0;
};

struct Mark {
    Piece::Kind kind;
    RECT r; // Dash, Dot: the shape; Slash: from (left, top) to (right, bottom); At, Currency: the area
};

// One cell group for each Cells piece, in piece order, and the marks in the order they were met.
struct LineLayout {
    std::vector<std::vector<RECT>> groups;
    std::vector<Mark> marks;
};

// Types 0, 18, 19 and 20 span m_lineCount lines, each with one cell group; every other type has
// one line.
bool isMultiLineType(int type) noexcept { return type == 0 || type == 18 || type == 19 || type == 20; }

// Lists a line's pieces for a field type; n and q are the two cell counts. For example, type 6
// with n 4 gives four cells, a dot and two cells. The dash types use fixed counts and ignore n.
std::vector<Piece> piecesFor(int type, int n, int q)
{
    using K = Piece::Kind;
    switch (type) {
    case 2: case 3: case 4: return {{K::Cells, 2}, {K::Dash}, {K::Cells, 2}, {K::Dash}, {K::Cells, 2}};
    case 22: case 23: return {{K::Cells, 2}, {K::Dash}, {K::Cells, 2}, {K::Dash}, {K::Cells, 4}};
    case 5: return {{K::Cells, n}, {K::Dot}, {K::Cells, 1}};
    case 6: return {{K::Cells, n}, {K::Dot}, {K::Cells, 2}};
    case 7: return {{K::Cells, n}, {K::Slash}, {K::Cells, 1}};
    case 8: return {{K::Cells, n}, {K::Slash}, {K::Cells, 2}};
    case 9: return {{K::Cells, 3}, {K::Dash}, {K::Cells, 3}, {K::Dash}, {K::Cells, 4}};
    case 11: return {{K::Cells, 5}, {K::Dash}, {K::Cells, 4}};
    case 12: case 14: return {{K::Currency}, {K::Cells, n}};
    case 13: case 15: return {{K::Currency}, {K::Cells, n}, {K::Dot}, {K::Cells, 2}};
    case 16: return {{K::Cells, 3}, {K::Dash}, {K::Cells, 2}, {K::Dash}, {K::Cells, 4}};
    case 17: return {{K::Cells, n}, {K::At}, {K::Cells, q}, {K::Dot}, {K::Cells, 3}};
    default: return {{K::Cells, n}};
    }
}

// Whether a text box can be drawn, and its cells listed, at any plausible
// form units without any coordinate overflowing: besides its place, sizes and
// counts, a line of cells with the marks between them (never more than
// twelve cells and gaps beyond its two counts), and its lines, span at most
// kMaxInches.
bool drawableAtAnyUnits(const CTextBox& box) noexcept
{
    if (!plausible({box.m_x, box.m_y, box.m_cellWidth, box.m_cellHeight, box.m_cellGap})
        || !plausibleCount(box.m_boxCount) || !plausibleCount(box.m_boxCount2) || !plausibleCount(box.m_lineCount)
        || !plausibleWidth(box.m_lineWidth) || !plausibleWidth(box.m_borderWidth))
        return false;
    const double along = std::fabs(box.m_vertical ? box.m_cellHeight : box.m_cellWidth);
    const double across = std::fabs(box.m_vertical ? box.m_cellWidth : box.m_cellHeight);
    const double gap = std::fabs(box.m_cellGap);
    // Twelve covers the fixed groups and marks beyond the two counts, such as type 9's ten cells
    // and two dashes. For example, 100 cells make 112 × (along + gap) at most 1000 inches, so each
    // step is under about 8.9 inches.
    return (box.m_boxCount + box.m_boxCount2 + 12) * (along + gap) <= kMaxInches
           && std::max(box.m_lineCount, 1) * (across + gap) <= kMaxInches;
}

// The same in form units of u per inch.
bool drawable(const CTextBox& box, double u) noexcept
{
    return plausibleUnits(u) && drawableAtAnyUnits(box);
}

// Geometry of one line of a text box's cells with its marks, in form units
// of u per inch: the cells as the box prints them, in groups by field type.
LineLayout layoutTextBoxLine(const CTextBox& box, double u, int line)
{
    const int X = TruncToInt(u * box.m_x), Y = TruncToInt(u * box.m_y);
    const int W = TruncToInt(u * box.m_cellWidth), H = TruncToInt(u * box.m_cellHeight), G = TruncToInt(u * box.m_cellGap);
    const int halfW = TruncToInt(u * (box.m_cellWidth * 0.5)), halfH = TruncToInt(u * (box.m_cellHeight * 0.5));
    // A sixth of a cell sets the size of the marks.
    const int sw = TruncToInt(box.m_cellWidth * (1.0 / 6) * u), sh = TruncToInt(box.m_cellHeight * (1.0 / 6) * u);
    const int quarterW = TruncToInt(u * (box.m_cellWidth * 0.25)), quarterH = TruncToInt(u * (box.m_cellHeight * 0.25));
    const int n = std::max(box.m_boxCount, 0), q = std::max(box.m_boxCount2, 0);
    const std::vector<Piece> pieces = piecesFor(box.m_fieldFormat, n, q);
    LineLayout out;
    // The first cell group is placed from inches, cell by cell; later groups chain from next using
    // the truncated W and G. A currency mark also ends the first state.
    bool first = true;
    // The end of the last cell placed, where the next mark starts.
    int next = 0, prevEnd = box.m_vertical ? Y : X;
    if (!box.m_vertical) {
        // The line's top: each line steps down by the truncated cell height plus the gap.
        const int t = Y + line * TruncToInt(u * (box.m_cellGap + box.m_cellHeight)), b = t + H;
        for (const Piece& p : pieces) {
            switch (p.kind) {
            case Piece::Cells: {
                std::vector<RECT> cells;
                for (int i = 0; i < p.cells; ++i) {
                    const int left = first ? TruncToInt(u * ((box.m_cellWidth + box.m_cellGap) * i + box.m_x)) : next + i * (W + G);
                    cells.push_back(RECT{left, t, left + W, b});
                    prevEnd = left + W;
                }
                if (p.cells == 0 && !first)
                    prevEnd = next; // an empty group ends where it would start
                out.groups.push_back(std::move(cells));
                first = false;
                break;
            }
            case Piece::Dash: {
                // The dash starts sw - sw / 2 after the previous cell and is 2 * sw long and sh
                // thick, centred on half the cell height; with sw 30 it starts 15 after and is 60
                // long.
                const int left = prevEnd + sw - sw / 2, top = t + halfH - sh / 2;
                out.marks.push_back({p.kind, RECT{left, top, left + 2 * sw, top + sh}});
                // The following cells start half a cell after the previous cell's end.
                next = prevEnd + halfW;
                break;
            }
            case Piece::Dot: {
                // The dot is an sw square at the bottom of the cells, a quarter cell after the
                // previous cell.
                const int left = prevEnd + quarterW - sw / 2, top = b - sh;
                out.marks.push_back({p.kind, RECT{left, top, left + sw, top + sw}});
                next = prevEnd + halfW;
                break;
            }
            case Piece::Slash:
                // The slash runs from near the bottom after the previous cell up to near the top.
                out.marks.push_back({p.kind, RECT{prevEnd + sw / 2, b - sh / 2, prevEnd + sw / 2 + 2 * sw, t + sh / 2}});
                next = prevEnd + halfW;
                break;
            case Piece::At:
                // The @ sign takes a whole cell, and the next cells follow it with no gap.
                out.marks.push_back({p.kind, RECT{prevEnd, t, prevEnd + W, b}});
                next = prevEnd + W;
                break;
            case Piece::Currency:
                // The currency sign takes the first cell position at the item's X, and the cells
                // follow it.
                out.marks.push_back({p.kind, RECT{X, t, X + W, b}});
                next = X + W;
                first = false;
                break;
            }
        }
    } else {
        // Vertical boxes swap the axes: each line is a column starting at cl, and the cells run
        // downward.
        const int cl = X + line * TruncToInt(u * (box.m_cellGap + box.m_cellWidth));
        for (const Piece& p : pieces) {
            switch (p.kind) {
            case Piece::Cells: {
                std::vector<RECT> cells;
                for (int i = 0; i < p.cells; ++i) {
                    const int top = first ? TruncToInt(u * ((box.m_cellHeight + box.m_cellGap) * i + box.m_y)) : next + i * (H + G);
                    cells.push_back(RECT{cl, top, cl + W, top + H});
                    prevEnd = top + H;
                }
                if (p.cells == 0 && !first)
                    prevEnd = next;
                out.groups.push_back(std::move(cells));
                first = false;
                break;
            }
            case Piece::Dash: {
                // The vertical dash is sw thick and 2 * sh long, centred across the column.
                const int left = cl + halfW - sw / 2, top = prevEnd + sh - sh / 2;
                out.marks.push_back({p.kind, RECT{left, top, left + sw, top + 2 * sh}});
                next = prevEnd + halfH;
                break;
            }
            case Piece::Dot: {
                const int top = prevEnd + quarterH - sh / 2;
                out.marks.push_back({p.kind, RECT{cl, top, cl + sw, top + sw}});
                next = prevEnd + halfH;
                break;
            }
            case Piece::Slash:
                out.marks.push_back(
                    {p.kind, RECT{cl + sw / 2, prevEnd + sh / 2, cl + sw / 2 + W - sw, prevEnd + sh / 2 + 2 * sh}});
                next = prevEnd + halfH;
                break;
            case Piece::At:
                out.marks.push_back({p.kind, RECT{cl, prevEnd, cl + W, prevEnd + H}});
                next = prevEnd + H;
                break;
            case Piece::Currency:
                out.marks.push_back({p.kind, RECT{cl, Y, cl + W, Y + H}});
                next = Y + H;
                first = false;
                break;
            }
        }
    }
    return out;
}

// Along-the-cells adjustment of the cell area by field type; D and halfD are
// the cell size and half of it along the cells.
int extentAdjustment(int type, int D, int halfD, int G, int G4, int q) noexcept
{
    switch (type) {
    case 2: case 3: case 4: case 9: case 16: case 22: case 23: return -(D + G4);
    case 5: case 7: return D + halfD;
    case 6: case 8: return G + 2 * D + halfD;
    case 11: return -(halfD + 2 * G);
    case 12: case 14: return D;
    case 13: case 15: return G + 3 * D + halfD;
    case 17: return G4 + (q + 2) * G + (q + 4) * D;
    default: return 0;
    }
}

// Pads a one-character number with a zero: 7 gives "07", while -5 stays "-5".
std::string twoDigits(int v)
{
    std::string s = FormatInt(v);
    return s.size() == 1 ? "0" + s : s;
}

// For example, "12345" with n 2 gives "45".
std::string lastChars(const std::string& s, std::size_t n) { return s.size() <= n ? s : s.substr(s.size() - n); }
std::string firstChars(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }
// A start past the end gives an empty string; substr clamps the count.
std::string charsAt(const std::string& s, std::size_t from, std::size_t count)
{
    return from < s.size() ? s.substr(from, count) : std::string();
}

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The part before the first occurrence of sep and what follows it; without
// one, the whole text is the part before.
std::pair<std::string, std::string> splitFirst(const std::string& s, char sep)
{
    // For example, "12.5" gives "12" and "5".
    const auto at = s.find(sep);
    if (at == std::string::npos)
        return {s, {}};
    return {s.substr(0, at), s.substr(at + 1)};
}

// An index beyond the parts gives an empty string.
std::string part(const std::vector<std::string>& parts, std::size_t i) { return i < parts.size() ? parts[i] : std::string(); }

// The user before "@", then the parts of the rest split at ".".
std::vector<std::string> emailParts(const std::string& address)
{
    std::vector<std::string> parts;
    SplitEmailAddress(parts, address);
    return parts;
}

// "%n.ng" of the value, cut to n characters and trimmed.
std::string generalFormat(double value, int n)
{
    // Fields have at most 100 cells, so the precision stays within what the
    // buffer holds in either notation.
    const int precision = std::clamp(n, 1, kMaxCount);
    char buf[256];
    // If the buffer is too small, FormatDouble is used instead.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    std::string s = r.ec == std::errc() ? std::string(buf, r.ptr) : FormatDouble(value);
    // For example, 1234.5678 with n 4 formats as "1235". A count of 0 still uses precision 1, but
    // cuts the text to an empty string.
    if (n >= 0 && s.size() > static_cast<std::size_t>(n))
        s.resize(static_cast<std::size_t>(n));
    return trimmed(s);
}

} // namespace

void CTextBox::Draw(CDC* dc)
{
    if (!dc)
        return;
    FormDrawContext& ctx = FormDrawContextOf(*dc);
    // Nothing is drawn, and no device state changes, for a box that fails the checks.
    if (!drawable(*this, ctx.unitsPerInch))
        return;
    const double u = ctx.unitsPerInch;
    const int type = m_fieldFormat;
    const int X = TruncToInt(u * m_x), Y = TruncToInt(u * m_y);
    const int W = TruncToInt(u * m_cellWidth), H = TruncToInt(u * m_cellHeight), G = TruncToInt(u * m_cellGap);
    const int halfW = TruncToInt(u * (m_cellWidth * 0.5)), halfH = TruncToInt(u * (m_cellHeight * 0.5));
    const int G4 = TruncToInt(u * (m_cellGap * 4));
    const int n = std::max(m_boxCount, 0), q = std::max(m_boxCount2, 0);
    // At least one line is counted; the line width sets the outline pen.
    const int L = std::max(m_lineCount, 1), lw = m_lineWidth;

    // Cell area and the rectangles derived from it.
    int right, bottom;
    if (!m_vertical) {
        // The cell area along the cells: five cells of W 200 with G 50 for type 0 end at X + 1200.
        right = X + n * W + (n - 1) * G + extentAdjustment(type, W, halfW, G, G4, q);
        bottom = Y + L * H + (L - 1) * G;
    } else {
        right = X + L * W + (L - 1) * G;
        bottom = Y + n * H + (n - 1) * G + extentAdjustment(type, H, halfH, G, G4, q);
    }
    const int c = std::max(5, TruncToInt(0.25 * lw));
    // The outline is inset by c plus half the pen width, so the centred cell pen stays within c of
    // the cell edge.
    const int hl = lw / 2;
    const int bw = m_borderWidth;
    // The border lies 40 units plus its width outside the cell area on every side.
    const RECT border{X - (bw + 40), Y - (bw + 40), right + bw + 40, bottom + bw + 40};

    const COLORREF cellColor = (dc->IsPrinting() || ctx.customDropout) ? ctx.dropoutColor : kScreenCellColor;
    CPen borderPen, cellPen, separatorPen;
    // The separator pen for dashes, dots and slashes is 20 wide and keeps the cell colour even
    // when the item is selected.
    if (!borderPen.CreatePen(PS_INSIDEFRAME, bw, m_selected ? kSelectedColor : m_borderColor)
        || !cellPen.CreatePen(kCellPenStyle, lw, m_selected ? kSelectedColor : cellColor)
        || !separatorPen.CreatePen(PS_INSIDEFRAME, 20, cellColor))
        return;
    DcState state(*dc);

    if (bw != 0) {
        const CPen previous = dc->SelectObject(borderPen);
        dc->Rectangle(border);
        dc->SelectObject(previous);
    }

    // The value font, sized so its characters fit the cells.
    const bool formId = IsFormIdItem(this);
    // A form-id item keeps the face of the context's form-id font; other items take their own
    // value font face.
    LOGFONT valueFont = formId ? ctx.formIdFont : ctx.valueFont;
    if (!formId)
        SetFaceName(valueFont, m_valueFontName.c_str());
    // Measures the text height at a fixed height, then derives a point size that fits the cell
    // height.
    valueFont.lfHeight = -213;
    dc->SelectObject(makeFont(valueFont));
    const int cy = dc->GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").cy;
    // For example, u 1000 and cy 250 give 0.25 × 0.0625 = 0.015625; a cell height of 0.3 gives
    // 19.2, truncated to 19, minus 1: 18 points.
    int points = cy > 0 ? TruncToInt(m_cellHeight / ((cy / u) * 0.0625)) - 1 : 6;
    points = std::clamp(points, 6, 100000);
    // Eighteen points give 18 × -960 / 72 = -240. Clamping to 6 through 100000 points keeps this
    // product within the int range.
    valueFont.lfHeight = points * (-960) / 72;
    dc->SelectObject(makeFont(valueFont));

    dc->SetTextColor(m_selected ? kSelectedColor : 0x000000);
    dc->SelectObject(cellPen);
    dc->SetTextAlign(TA_CENTER | TA_TOP);
    dc->SetBkMode(TRANSPARENT);
    // The height of text in the chosen font, used to centre characters in the cells.
    const int T = dc->GetTextExtent("This is a test").cy;


    // For example, cells 300 high with text 240 high put the text 30 below the cell top.
    auto textTop = [&](int cellTop) { return cellTop + (H - T) / 2; };
    // Shape 0 is a full rectangle, 1 is open at the top, 2 has the left and bottom sides, 3 the
    // bottom and right, 4 the bottom only; any other value draws nothing.
    auto drawOutline = [&](const RECT& cell) {
        const int in = c + hl;
        const RECT r{cell.left + in, cell.top + in, cell.right - in, cell.bottom - in};
        switch (m_boxShape) {
        case 0: dc->Rectangle(r); break;
        case 1: {
            const POINT p[] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
            dc->Polyline(p, 4);
            break;
        }
        case 2: {
            const POINT p[] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
            dc->Polyline(p, 3);
            break;
        }
        case 3: {
            const POINT p[] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
            dc->Polyline(p, 3);
            break;
        }
        case 4: {
            const POINT p[] = {{r.left, r.bottom}, {r.right, r.bottom}};
            dc->Polyline(p, 2);
            break;
        }
        default: break; // 5: no outline
        }
    };
    // Sets the colour only for this text and then puts the previous colour back.
    auto drawText = [&](int x, int y, const std::string& s, COLORREF color) {
        const COLORREF previous = dc->SetTextColor(color);
        dc->TextOut(x, y, s);
        dc->SetTextColor(previous);
    };
    // A value character, centred on the cell at the text top.
    auto drawCharAt = [&](const RECT& cell, const std::string& s, COLORREF color) {
        drawText((cell.left + cell.right) / 2, textTop(cell.top), s, color);
    };
    // Left places one character per cell from the first cell and drops the rest: "12345" in three
    // cells shows 1, 2, 3. Right fills the last cells: "12345" shows 3, 4, 5, and "7" lands in the
    // last cell.
    auto drawGroup = [&](const std::vector<RECT>& cells, const GroupValue& v) {
        const int count = static_cast<int>(cells.size());
        const int m = static_cast<int>(v.text.size());
        switch (v.place) {
        case Place::Left:
            for (int k = 0; k < std::min(m, count); ++k)
                drawCharAt(cells[static_cast<std::size_t>(k)], v.text.substr(static_cast<std::size_t>(k), 1), v.color);
            break;
        case Place::Right:
            for (int k = std::max(0, m - count); k < m; ++k)
                drawCharAt(cells[static_cast<std::size_t>(count - m + k)], v.text.substr(static_cast<std::size_t>(k), 1),
                           v.color);
            break;
        case Place::WholeFrom:
            if (m > 0)
                for (int i = std::max(0, count - m); i < count; ++i)
                    drawCharAt(cells[static_cast<std::size_t>(i)], v.text, v.color);
            break;
        case Place::WholeBelow:
            for (int i = 0; i < std::min(m, count); ++i)
                drawCharAt(cells[static_cast<std::size_t>(i)], v.text, v.color);
            break;
        }
    };

    // What goes into the cells: the value, or the suggested value.
    const bool showValue = ctx.databaseMode || m_showValue;
    // Unlimited-length multi-line boxes draw the whole value on the first line only.
    const bool unlimited = IsUnlimitedLength();
    // The digits-free mask makes number types use WholeFrom instead of Right.
    const bool wholeNumber = m_charMask == CM_DIGITS_FREE;
    const COLORREF c1 = ConfidenceColor(m_confidence1), c2 = ConfidenceColor(m_confidence2),
                   c3 = ConfidenceColor(m_confidence3);
    const COLORREF suggestedColor = m_selected ? kSelectedColor : ctx.dropoutColor;
    const std::string& source = showValue ? m_textValue : m_suggestedValue;
    // An empty value or suggestion draws only the cells and marks.
    const bool present = !source.empty();

    auto multiLineValue = [&](int line) -> GroupValue {
        const COLORREF color = showValue ? c1 : suggestedColor;
        if (unlimited)
            return line == 0 ? GroupValue{source, Place::WholeBelow, color} : GroupValue{};
        return GroupValue{charsAt(source, static_cast<std::size_t>(line) * static_cast<std::size_t>(n),
                                  static_cast<std::size_t>(n)),
                          Place::Left, color};
    };

    std::vector<GroupValue> values;
    // One value is built for each cell group, in group order; multi-line types use multiLineValue
    // instead.
    if (present && !isMultiLineType(type)) {
        const Place numberPlace = wholeNumber ? Place::WholeFrom : Place::Right;
        if (type == 9 || type == 11 || type == 16 || type == 17) {
            // Parts split at "-", or of an address: the value and the suggested
            // value read the same way.
            const COLORREF k1 = showValue ? c1 : suggestedColor, k2 = showValue ? c2 : suggestedColor,
                           k3 = showValue ? c3 : suggestedColor;
            if (type == 17) {
                const auto parts = emailParts(source);
                // The user fills the cells before the @ from the right, and the two parts after it
                // fill their groups from the left.
                values = {{part(parts, 0), Place::Right, k1}, {part(parts, 1), Place::Left, k1},
                          {part(parts, 2), Place::Left, k1}};
            } else {
                const auto dash = SplitTokens(source, "-");
                // Type 11 has only two groups, so the third part is not added.
                values = {{part(dash, 0), Place::Left, k1}, {part(dash, 1), Place::Left, k2}};
                if (type != 11)
                    values.push_back({part(dash, 2), Place::Left, k3});
            }
        } else if (showValue) {
            // The integer part of the amount, whatever its size (3e9 is not
            // cut to the range of an int); -0.5 shows "0", not "-0".
            const double integerPart = std::trunc(m_numberValue);
            const std::string whole = FormatFixed(integerPart != 0 && !std::isnan(integerPart) ? integerPart : 0.0, 0);
            // A date without valid parts leaves the date and time types with no values, so their
            // cells stay empty.
            const std::optional<COleDateTime::Parts> d = m_dateValue.GetParts();
            switch (type) {
            case 1: values = {{FormatInt(m_longValue), numberPlace, c1}}; break;
            case 2: case 22: case 3: case 23: {
                if (!d)
                    break;
                // Types 22 and 23 keep four year digits; types 2 and 3 keep two.
                const std::string year = lastChars(FormatInt(d->year), type == 22 || type == 23 ? 4 : 2);
                // Types 2 and 22 order the groups month, day, year; types 3 and 23 order them day,
                // month, year.
                if (type == 2 || type == 22)
                    values = {{twoDigits(d->month), Place::Left, c1}, {twoDigits(d->day), Place::Left, c2}, {year, Place::Left, c3}};
                else
                    values = {{twoDigits(d->day), Place::Left, c1}, {twoDigits(d->month), Place::Left, c2}, {year, Place::Left, c3}};
                break;
            }
            case 4:
                if (d)
                    values = {{twoDigits(d->hour), Place::Left, c1}, {twoDigits(d->minute), Place::Left, c1},
                              {twoDigits(d->second), Place::Left, c1}};
                break;
            case 5: case 6: case 13: case 15: {
                // Both parts come from one rounding of the value: 12.999
                // shows 13.00 (not 12 and the "00" of "13.00"), and -0.5
                // keeps its sign.
                const auto [integer, decimals] = splitFirst(FormatFixed(m_numberValue, type == 5 ? 1 : 2), '.');
                values = {{integer, Place::Right, c1}, {decimals, Place::Left, c2}};
                break;
            }
            case 7: case 8: {
                // The text is split at "/", and the second part is cut to one character for type 7
                // or two for type 8.
                const auto parts = SplitTokens(m_textValue, "/");
                values = {{part(parts, 0), Place::Right, c1}, {firstChars(part(parts, 1), type == 7 ? 1 : 2), Place::Left, c2}};
                break;
            }
            // Types 12 and 14 show the integer part computed above.
            case 12: case 14: values = {{whole, Place::Right, c1}}; break;
            case 21: values = {{generalFormat(m_numberValue, n), numberPlace, c1}}; break;
            default: values = {{m_textValue, Place::Left, c1}}; break; // 10 and unknown types
            }
        } else {
            const COLORREF s = suggestedColor;
            const std::string& v = m_suggestedValue;
            switch (type) {
            case 1: case 21: values = {{v, numberPlace, s}}; break;
            case 2: case 3: case 4:
                // Takes fixed positions 0-1, 3-4 and 6-7, skipping one separator character between
                // them: "ab-cd-ef" gives "ab", "cd" and "ef".
                values = {{charsAt(v, 0, 2), Place::Left, s}, {charsAt(v, 3, 2), Place::Left, s}, {charsAt(v, 6, 2), Place::Left, s}};
                break;
            case 22: case 23:
                values = {{charsAt(v, 0, 2), Place::Left, s}, {charsAt(v, 3, 2), Place::Left, s}, {charsAt(v, 6, 4), Place::Left, s}};
                break;
            case 5: {
                const auto [before, after] = splitFirst(v, '.');
                // The part after the point is cut to one character for type 5.
                values = {{before, Place::Right, s}, {firstChars(after, 1), Place::Left, s}};
                break;
            }
            case 6: case 13: case 15: {
                const auto [before, after] = splitFirst(v, '.');
                values = {{before, Place::Right, s}, {firstChars(after, 2), Place::Left, s}};
                break;
            }
            case 7: case 8: {
                const auto [before, after] = splitFirst(v, '/');
                values = {{before, Place::Right, s}, {firstChars(after, type == 7 ? 1 : 2), Place::Left, s}};
                break;
            }
            case 12: case 14: values = {{v, Place::Right, s}}; break;
            default: values = {{v, Place::Left, s}}; break;
            }
        }
    }

    // Cells, marks and characters, line by line.
    const int lines = isMultiLineType(type) ? L : 1;
    for (int line = 0; line < lines; ++line) {
        // The layout comes from the same helper that CellRects uses, so the reported cells match
        // the drawn ones.
        const LineLayout layout = layoutTextBoxLine(*this, u, line);
        for (const auto& group : layout.groups)
            for (const RECT& cell : group)
                drawOutline(cell);
        for (const Mark& mark : layout.marks) {
            switch (mark.kind) {
            case Piece::Dash: case Piece::Dot: {
                // Dashes are filled rectangles and dots are ellipses, both drawn with the
                // separator pen.
                const CPen previous = dc->SelectObject(separatorPen);
                if (mark.kind == Piece::Dash)
                    dc->Rectangle(mark.r);
                else
                    dc->Ellipse(mark.r);
                dc->SelectObject(previous);
                break;
            }
            case Piece::Slash: {
                const CPen previous = dc->SelectObject(separatorPen);
                dc->MoveTo(mark.r.left, mark.r.top);
                dc->LineTo(mark.r.right, mark.r.bottom);
                dc->SelectObject(previous);
                break;
            }
            case Piece::At: // its top at the cell top
                drawText((mark.r.left + mark.r.right) / 2, mark.r.top, "@", cellColor);
                break;
            case Piece::Currency:
                // Types 12 and 13 draw "$"; 14 and 15 draw the other symbol.
                drawCharAt(mark.r, type == 12 || type == 13 ? "$" : "\xA3", cellColor);
                break;
            default: break;
            }
        }
        // Without a value, the line shows only its cells and marks.
        if (!present)
            continue;
        if (isMultiLineType(type)) {
            if (!layout.groups.empty())
                drawGroup(layout.groups[0], multiLineValue(line));
        } else {
            // Groups without a value, and values without a group, are left out.
            for (std::size_t g = 0; g < layout.groups.size() && g < values.size(); ++g)
                drawGroup(layout.groups[g], values[g]);
        }
    }

    // Score: a line through a wrong answer.
    if (m_points > 0 && ctx.scoreMode) {
        bool wrong = false;
        switch (type) {
        // Text types are scored by exact string comparison; a form-id item is never counted wrong.
        case 0: case 18: case 19: case 20: wrong = !formId && m_textValue != m_expectedText; break;
        case 7: case 8: case 9: case 10: case 11: case 16: case 17: wrong = m_textValue != m_expectedText; break;
        case 1: wrong = m_longValue != m_expectedLong; break;
        case 2: case 3: case 4: case 22: case 23:
            // Dates must match in both value and status.
            wrong = m_dateValue.m_dt != m_expectedDate.m_dt || m_dateValue.m_status != m_expectedDate.m_status;
            break;
        // Amounts are compared as exact doubles.
        case 5: case 6: case 12: case 13: case 14: case 15: case 21: wrong = m_numberValue != m_expectedNumber; break;
        default: break;
        }
        if (wrong) {
            // The score line crosses the cell area, not the border, inset by the line width.
            drawScoreLine(*dc, POINT{X + lw, Y + lw}, POINT{right - lw, bottom - lw});
            ctx.scoreErrors += m_points;
        }
    }

    const TitleBlock title =
        drawTitle(*dc, m_title, m_titleFont, m_selected ? kSelectedColor : m_titleColor, border, bw);
    if (m_recalc) {
        // As for capture regions, a title wider than the border widens the rectangle.
        const int r = title.widest > border.Width() ? border.left + title.widest : border.right;
        m_rect = RECT{border.left, border.top - title.above, r, border.bottom};
        m_recalc = FALSE;
    }
}

// ---------------------------------------------------------------------------
// Printed cell geometry

int PrintedOutlineInset(int lineWidth) noexcept
{
    // The outline starts max(5, lw / 4) inside the cell and is lw wide.
    return std::max(5, TruncToInt(0.25 * lineWidth)) + lineWidth;
}

// The region rectangle drawn for a capture item, without border or title: u 1000, x 1.5 and width
// 2 span 1500 to 3500. It gives no rectangle when the checks fail.
std::optional<RECT> PrintedCaptureArea(const CCaptureItem& item, double unitsPerInch) noexcept
{
    if (!plausibleUnits(unitsPerInch) || !plausible({item.m_x, item.m_y, item.m_width, item.m_height})
        || !plausibleWidth(item.m_penWidth))
        return std::nullopt;
    const double u = unitsPerInch;
    return RECT{static_cast<LONG>(u * item.m_x), static_cast<LONG>(u * item.m_y),
                static_cast<LONG>(u * (item.m_width + item.m_x)), static_cast<LONG>(u * (item.m_y + item.m_height))};
}

// A count is drawable from 0 to 100.
bool CTextBox::DrawableCount(int n) noexcept
{
    return plausibleCount(n);
}

// Checks only the part of drawability that does not depend on the units per inch.
bool CTextBox::Drawable() const noexcept
{
    return drawableAtAnyUnits(*this);
}

// Lists every line's cell groups in drawing order, without the marks; a box that cannot be drawn
// gives an empty list.
std::vector<RECT> CTextBox::CellRects(double unitsPerInch) const
{
    std::vector<RECT> cells;
    if (!drawable(*this, unitsPerInch))
        return cells;
    const int lines = isMultiLineType(m_fieldFormat) ? std::max(m_lineCount, 1) : 1;
    for (int line = 0; line < lines; ++line)
        for (const auto& group : layoutTextBoxLine(*this, unitsPerInch, line).groups)
            cells.insert(cells.end(), group.begin(), group.end());
    return cells;
}

// One rectangle per label, in label order, placed as Draw places them; a group that cannot be
// drawn gives an empty list.
std::vector<RECT> CCheckBox::BoxRects(double unitsPerInch) const
{
    std::vector<RECT> boxes;
    const std::vector<std::string> labels = Labels();
    if (!drawable(*this, unitsPerInch, labels))
        return boxes;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i)
        boxes.push_back(boxRect(*this, unitsPerInch, i));
    return boxes;
}
