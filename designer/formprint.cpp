/*
 * Draws a form on any CDC in form units and places its pages on printed sheets. Pages sit at a
 * pitch of page height plus the page gap, and each page loop stops before a page whose bottom
 * would pass INT_MAX. Item drawing goes through a FormDrawContext that is attached to the device
 * only while items draw, then swapped back. Sheets are positioned by moving the device's scroll
 * origin, which is restored afterwards, and PrintBlankForm measures the items on a scratch PDF
 * before drawing the real sheets.
 */
#include "designer/formprint.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/dc/pdfdc.h"

namespace formprint {

namespace {

constexpr COLORREF kGridColor = RGB(185, 185, 185);
constexpr COLORREF kOutlineColor = RGB(20, 0, 0);
constexpr int kOutlineWidth = 20;
// Space between copies of a form printed several to a sheet.
constexpr int kCopyGap = 100;

// Computed in long long so that multiplying by a page index cannot overflow before the range
// checks.
long long PagePitch(const CFormsDoc& doc) noexcept
{
    return static_cast<long long>(doc.m_height) + kPageGap;
}

int Units(const CFormsDoc& doc, double inches) noexcept
{
    return TruncToInt(doc.m_unitsPerInch * inches);
}

// Lines with one pen, restoring the previous pen afterwards.
class PenScope {
public:
    // When the pen cannot be created nothing is selected and Ok is false, so callers skip their
    // lines; the destructor restores the previous pen only when it replaced one.
    PenScope(CDC& dc, int style, int width, COLORREF color) : m_dc(dc)
    {
        CPen pen;
        m_ok = pen.CreatePen(style, width, color) != FALSE;
        if (m_ok)
            m_previous = dc.SelectObject(pen);
    }
    ~PenScope()
    {
        if (m_ok)
            m_dc.SelectObject(m_previous);
    }
    bool Ok() const noexcept { return m_ok; }

private:
    CDC& m_dc;
    CPen m_previous;
    bool m_ok = false;
};

// The fifth point repeats the first because Polyline leaves the shape open.
void Frame(CDC& dc, LONG left, LONG top, LONG right, LONG bottom)
{
    const POINT points[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    dc.Polyline(points, 5);
}

void DrawGrid(CDC& dc, const CFormsDoc& doc, int L, int T, int R, int B)
{
    const int step = GridStep(doc);
    if (step <= 0)
        return;
    PenScope pen(dc, PS_DOT, 1, kGridColor);
    if (!pen.Ok())
        return;
    // Only the lines that can reach the device are issued.
    const RECT clip = dc.GetClipBox();
    for (int p = 0; p < doc.m_pageCount; ++p) {
        const long long top = p * PagePitch(doc);
        // Coordinates reach the device as int, so the loop ends at the first page whose bottom
        // would pass INT_MAX.
        if (top > INT_MAX - doc.m_height)
            break;
        const long long first = std::max<long long>(top + T, clip.top);
        const long long last = std::min<long long>(top + doc.m_height - B, clip.bottom);
        if (first > last)
            continue;
        // Rounds up to the first multiple of step counted from the page top, so rows align with
        // the page and not with the clip. Example: top 0, first 600, step 250 gives (600 + 249) /
        // 250 × 250 = 750.
        for (long long y = top + (first - top + step - 1) / step * step; y <= last; y += step) {
            dc.MoveTo(L, static_cast<int>(y));
            dc.LineTo(doc.m_width - R, static_cast<int>(y));
        }
        const long long x0 = std::max<long long>(L, clip.left);
        const long long x1 = std::min<long long>(doc.m_width - R, clip.right);
        // Columns are multiples of step from x = 0, kept within the margins and the clip, and span
        // only the visible rows first..last.
        for (long long x = (x0 + step - 1) / step * step; x <= x1; x += step) {
            dc.MoveTo(static_cast<int>(x), static_cast<int>(first));
            dc.LineTo(static_cast<int>(x), static_cast<int>(last));
        }
    }
}

} // namespace

int GridStep(const CFormsDoc& doc) noexcept
{
    // A non-positive or overflowing product gives 0, which DrawGrid takes as no grid. Example: a
    // 0.25-inch grid at 1000 units per inch shown every 2 gives 250 × 2 = 500.
    const long long step = static_cast<long long>(Units(doc, doc.m_gridSize)) * doc.m_gridShowEvery;
    return step > 0 && step <= INT_MAX ? static_cast<int>(step) : 0;
}

void MeasureItems(CDC& dc, const CFormsDoc& doc, const ItemList& items)
{
    FormDrawContext ctx = doc.MakeDrawContext();
    // The previous attachment is put back afterwards, so other users of dc keep their own context.
    CDCAttachment* previous = dc.GetAttachment();
    dc.SetAttachment(&ctx);
    for (const auto& item : items)
        if (item->m_recalc)
            item->Draw(&dc);
    dc.SetAttachment(previous);
}

void DrawForm(CDC& dc, CFormsDoc& doc, CFormItem* band)
{
    const int L = Units(doc, doc.m_leftMargin), T = Units(doc, doc.m_topMargin);
    const int R = Units(doc, doc.m_rightMargin), B = Units(doc, doc.m_bottomMargin);
    const bool printing = dc.IsPrinting() != FALSE;
    if (doc.m_showGrid && !printing)
        DrawGrid(dc, doc, L, T, R, B);

    for (int p = 0; p < doc.m_pageCount; ++p) {
        const long long top = p * PagePitch(doc);
        if (top > INT_MAX - doc.m_height)
            break;
        const auto P = static_cast<LONG>(top);
        if (!printing) {
            PenScope pen(dc, PS_INSIDEFRAME, kOutlineWidth, kOutlineColor);
            if (pen.Ok())
                Frame(dc, 0, P, doc.m_width, P + doc.m_height);
        }
        if (doc.m_formBorderWidth != 0) {
            PenScope pen(dc, PS_INSIDEFRAME, doc.m_formBorderWidth, doc.m_formBorderColor);
            if (pen.Ok())
                Frame(dc, L, P + T, doc.m_width - R, P + doc.m_height - B);
        }
    }

    FormDrawContext ctx = doc.MakeDrawContext();
    CDCAttachment* previous = dc.GetAttachment();
    dc.SetAttachment(&ctx);
    // The band is drawn first so items cover it; later items in the list cover earlier ones.
    if (band)
        band->Draw(&dc);
    for (const auto& item : doc.m_items)
        item->Draw(&dc);
    dc.SetAttachment(previous);
    // Adds to the document's running count rather than replacing it.
    doc.m_scoreErrors += ctx.scoreErrors;
}

bool PrepareNewForm(CFormsDoc& doc)
{
    if (doc.FindItem("TopLeft1") || doc.FindItem("TopLeft"))
        return false;
    doc.PrepareBlankForm();
    return true;
}

int CopiesPerSheet(const CFormsDoc& doc, int printableHeight) noexcept
{
    const RECT items = doc.GetItemsRect();
    // Example: items 4900 units tall give a pitch of 5000, so a 10000-unit printable height holds
    // 2 copies; a pitch of 0 or less yields 0.
    const long long pitch = static_cast<long long>(items.bottom) - items.top + kCopyGap;
    return pitch > 0 ? static_cast<int>(printableHeight / pitch) : 0;
}

void PrintFormSheet(CDC& dc, CFormsDoc& doc, int page, bool oneFormPerSheet, const SheetArea& area)
{
    const POINT saved = dc.GetScrollOrigin();
    // Shifting by the paper offset makes form coordinates count from the paper's corner, not the
    // printable area's.
    const LONG ox = saved.x + area.paperOffset.x, oy = saved.y + area.paperOffset.y;
    if (doc.m_pageCount <= 1) {
        const RECT items = doc.GetItemsRect();
        const LONG pitch = items.bottom - items.top + kCopyGap;
        // A form taller than the sheet still prints once.
        const int copies = oneFormPerSheet ? 1 : std::max(1, CopiesPerSheet(doc, area.printableHeight));
        for (int k = 0; k < copies; ++k) {
            // Lowering the origin by k pitches draws copy k that far further down the sheet; the
            // page argument is not used on this path.
            dc.SetScrollOrigin(POINT{ox, static_cast<LONG>(oy - static_cast<long long>(k) * pitch)});
            DrawForm(dc, doc);
        }
    } else if (page >= 1 && page <= doc.m_pageCount) {
        const long long top = (page - 1) * PagePitch(doc);
        if (top <= INT_MAX - doc.m_height) {
            const auto F = static_cast<LONG>(top);
            dc.SetScrollOrigin(POINT{ox, oy + F});
            const CDC::ClipState clip = dc.GetClip();
            // The top of the following page stays off this sheet.
            dc.IntersectClipRect(RECT{-doc.m_width, F - doc.m_height, 2 * doc.m_width, F + doc.m_height});
            DrawForm(dc, doc);
            dc.SelectClip(clip);
        }
    }
    dc.SetScrollOrigin(saved);
}

SheetSize FileSheetSize(const CFormsDoc& doc) noexcept
{
    const double u = doc.m_unitsPerInch > 0 ? doc.m_unitsPerInch : 1000;
    const double w = doc.m_width / u, h = doc.m_height / u;
    SheetSize sheet;
    // A page that fits on letter goes there, several copies down the sheet
    // if it is short; a larger page that is a paper gets that paper.
    if (w > sheet.width || h > sheet.height) {
        // A page within 0.02 inch of a paper, either way round, takes that paper exactly; for
        // instance 210 × 297 mm, taller than letter, returns A4.
        constexpr double kMm = 1 / 25.4, kTolerance = 0.02;
        constexpr SheetSize kPapers[] = {
            {8.5, 11}, {8.5, 14}, {11, 17}, {210 * kMm, 297 * kMm}, {297 * kMm, 420 * kMm},
        };
        for (const SheetSize& paper : kPapers) {
            for (const SheetSize turned : {paper, SheetSize{paper.height, paper.width}}) {
                if (std::abs(w - turned.width) <= kTolerance && std::abs(h - turned.height) <= kTolerance)
                    return turned;
            }
        }
    }
    // Example: a 10 × 8 inch page gives 11 × 8.5; a 9 × 12 inch page gives 11 × 12.
    if (w > 8.5)
        std::swap(sheet.width, sheet.height);
    sheet.width = std::max(sheet.width, w);
    sheet.height = std::max(sheet.height, h);
    return sheet;
}

bool PrintBlankForm(CFormsDoc& doc, CPdfDocument& pdf, bool oneFormPerSheet)
{
    doc.DeselectAll();
    const SheetSize sheet = FileSheetSize(doc);
    const double u = doc.m_unitsPerInch > 0 ? doc.m_unitsPerInch : 1000;
    // The same scale serves the measuring device and every sheet, so the measured rectangles match
    // what prints.
    const double devicePerThousand = CPdfDocument::kDevicePerInch * CDC::kUnitsPerInch / u;
    {
        // The copies' pitch needs the items' rectangles, in the same text metrics.
        const std::unique_ptr<CPdfDocument> scratch = CPdfDocument::ForMeasuring();
        // If the scratch sheet cannot begin, the items keep their cached rectangles.
        if (scratch->BeginSheet(sheet.width, sheet.height)) {
            CPdfDC dc(*scratch, devicePerThousand);
            MeasureItems(dc, doc, doc.m_items);
        }
    }
    const int sheets = doc.m_pageCount > 1 ? doc.m_pageCount : 1;
    for (int page = 1; page <= sheets; ++page) {
        if (!pdf.BeginSheet(sheet.width, sheet.height))
            return false;
        {
            // The device's own scope closes before EndSheet ends the sheet.
            CPdfDC dc(pdf, devicePerThousand);
            // A file has no unprintable edge: the whole sheet is drawn on.
            PrintFormSheet(dc, doc, page, oneFormPerSheet, SheetArea{TruncToInt(sheet.height * u), POINT{}});
        }
        pdf.EndSheet();
        // Printing stops after the first sheet that leaves the document in error.
        if (!pdf.IsOk())
            return false;
    }
    return pdf.IsOk();
}

} // namespace formprint
