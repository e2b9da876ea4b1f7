/*
 * Builds synthetic form pages for recognition tests. Render draws a form page into a one-bit ink
 * grid in page pixels. The Write, Tick and Place calls then add hand-drawn digits and letters,
 * check-box crosses and zint barcodes to that grid. Printed copies the grid into a raster image.
 * Scan produces a scanned-looking image, turned, scaled and shifted, with optional redrawn marks,
 * noise and specks, and it reports the exact mapping it used. Free functions build sample forms
 * and save pages to files. Every page method works on the m_ink grid that Render filled.
 */
#include "testsupport/pagekit.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <zint.h>

#include "formmodel/formsdoc.h"
#include "imaging/library/rastercoders.h"
#include "imaging/library/rasterimage.h"
#include "platform/dib.h"

namespace pagekit {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Specks stay this far (inches) from a mark centre: a mark is 0.14 in across.
constexpr double kMarkKeepOut = 0.15;
// Margin of a glyph inside its cell, as a share of the cell's size.
constexpr double kGlyphInset = 0.15;
constexpr unsigned kTiffGroup4 = 4;

} // namespace

// A seven-segment digit on a 20 x 32 grid with strokes 4 pixels thick. The digit is reduced modulo
// 10 with negatives wrapped, so -3 draws 7 and 12 draws 2.
GlyphImage GlyphImage::Digit(int digit)
{
    // Segments a (top), b (top right), c (bottom right), d (bottom), e
    // (bottom left), f (top left), g (middle), as bits 0 to 6.
    static constexpr BYTE kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    GlyphImage g;
    g.width = 20;
    g.height = 32;
    g.ink.assign(static_cast<std::size_t>(g.width * g.height), 0);
    const BYTE s = kSegments[((digit % 10) + 10) % 10];
    const int t = 4, w = g.width, h = g.height, mid = h / 2;
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                g.ink[static_cast<std::size_t>(y * w + x)] = 1;
    };
    if (s & 0x01) fill(0, 0, w, t);
    if (s & 0x02) fill(w - t, 0, w, mid);
    if (s & 0x04) fill(w - t, mid, w, h);
    if (s & 0x08) fill(0, h - t, w, h);
    if (s & 0x10) fill(0, mid, t, h);
    if (s & 0x20) fill(0, 0, t, mid);
    // The middle bar covers rows 14 to 17 of 32. It overlaps the lower ends of the upper side
    // segments and the upper ends of the lower ones.
    if (s & 0x40) fill(0, mid - t / 2, w, mid + t / 2);
    return g;
}

// Draws a capital on a 25 x 35 grid by inking every pixel whose centre lies within pen of one of
// the letter's strokes. Lower-case letters are raised to capitals first, and any other character
// gives a blank glyph.
GlyphImage GlyphImage::Letter(char letter)
{
    // Capitals as pen strokes on a grid 4 wide and 6 high, as block letters
    // are printed by hand; the strokes are 1/5 of the glyph's width thick.
    struct Stroke {
        double x0, y0, x1, y1;
    };
    static const std::vector<Stroke> kStrokes[26] = {
        {{0, 6, 2, 0}, {2, 0, 4, 6}, {1, 3.5, 3, 3.5}},                                       // A
        {{0, 0, 0, 6}, {0, 0, 3, 0}, {3, 0, 3.6, 1.5}, {3.6, 1.5, 3, 3}, {0, 3, 3, 3},
         {3, 3, 4, 4.5}, {4, 4.5, 3, 6}, {3, 6, 0, 6}},                                        // B
        {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 6, 4, 6}},                                            // C
        {{0, 0, 0, 6}, {0, 0, 2.5, 0}, {2.5, 0, 4, 1.5}, {4, 1.5, 4, 4.5}, {4, 4.5, 2.5, 6},
         {2.5, 6, 0, 6}},                                                                      // D
        {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 6, 4, 6}, {0, 3, 3, 3}},                              // E
        {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 3, 3, 3}},                                            // F
        {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 6, 4, 6}, {4, 6, 4, 3}, {4, 3, 2, 3}},                // G
        {{0, 0, 0, 6}, {4, 0, 4, 6}, {0, 3, 4, 3}},                                            // H
        {{2, 0, 2, 6}, {0.5, 0, 3.5, 0}, {0.5, 6, 3.5, 6}},                                    // I
        {{4, 0, 4, 6}, {4, 6, 0, 6}, {0, 6, 0, 4}},                                            // J
        {{0, 0, 0, 6}, {4, 0, 0, 3.5}, {1.2, 2.5, 4, 6}},                                      // K
        {{0, 0, 0, 6}, {0, 6, 4, 6}},                                                          // L
        {{0, 6, 0, 0}, {0, 0, 2, 3.5}, {2, 3.5, 4, 0}, {4, 0, 4, 6}},                          // M
        {{0, 6, 0, 0}, {0, 0, 4, 6}, {4, 6, 4, 0}},                                            // N
        {{0, 0, 4, 0}, {4, 0, 4, 6}, {4, 6, 0, 6}, {0, 6, 0, 0}},                              // O
        {{0, 6, 0, 0}, {0, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 0, 3}},                              // P
        {{0, 0, 4, 0}, {4, 0, 4, 6}, {4, 6, 0, 6}, {0, 6, 0, 0}, {2.5, 4, 4.5, 6.5}},          // Q
        {{0, 6, 0, 0}, {0, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 0, 3}, {1.5, 3, 4, 6}},              // R
        {{4, 0, 0, 0}, {0, 0, 0, 3}, {0, 3, 4, 3}, {4, 3, 4, 6}, {4, 6, 0, 6}},                // S
        {{0, 0, 4, 0}, {2, 0, 2, 6}},                                                          // T
        {{0, 0, 0, 6}, {0, 6, 4, 6}, {4, 6, 4, 0}},                                            // U
        {{0, 0, 2, 6}, {2, 6, 4, 0}},                                                          // V
        {{0, 0, 1, 6}, {1, 6, 2, 2.5}, {2, 2.5, 3, 6}, {3, 6, 4, 0}},                          // W
        {{0, 0, 4, 6}, {4, 0, 0, 6}},                                                          // X
        {{0, 0, 2, 3}, {4, 0, 2, 3}, {2, 3, 2, 6}},                                            // Y
        {{0, 0, 4, 0}, {4, 0, 0, 6}, {0, 6, 4, 6}},                                            // Z
    };
    GlyphImage g;
    g.width = 25;
    g.height = 35;
    g.ink.assign(static_cast<std::size_t>(g.width * g.height), 0);
    const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    if (upper < 'A' || upper > 'Z')
        return g;
    const double pen = 2.5; // half the stroke, pixels
    // Fits the 4 x 6 stroke grid inside a margin one pen wide: sx = (25 - 5) / 4 = 5 and sy = (35
    // - 5) / 6 = 5 pixels per grid unit.
    const double sx = (g.width - 2 * pen) / 4.0, sy = (g.height - 2 * pen) / 6.0;
    for (const Stroke& st : kStrokes[upper - 'A']) {
        const double ax = pen + st.x0 * sx, ay = pen + st.y0 * sy, bx = pen + st.x1 * sx, by = pen + st.y1 * sy;
        const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // Projects the pixel centre onto the stroke, with t clamped to its ends, which
                // gives every stroke round caps. A zero-length stroke becomes a disc at its start.
                double t = len2 > 0 ? ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double dx = px - (ax + t * (bx - ax)), dy = py - (ay + t * (by - ay));
                if (dx * dx + dy * dy <= pen * pen)
                    g.ink[static_cast<std::size_t>(y * g.width + x)] = 1;
            }
    }
    return g;
}

// Nearest-neighbour scaling of the glyph into a w x h mask, with inset times the size left blank
// on each side. For example, w = 90 with inset 0.15 gives x0 = 13.5 and gw = 63, so columns 13 to
// 75 sample the glyph.
std::vector<BYTE> ScaleGlyph(const GlyphImage& glyph, int w, int h, double inset)
{
    // An empty size or glyph still returns a zeroed w x h mask, so a caller can loop over its own
    // w and h. Negative sizes count as 0.
    std::vector<BYTE> out(static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)), 0);
    if (w <= 0 || h <= 0 || glyph.width <= 0 || glyph.height <= 0)
        return out;
    const double x0 = w * inset, y0 = h * inset;
    const double gw = w * (1 - 2 * inset), gh = h * (1 - 2 * inset);
    // An inset of 0.5 or more leaves no room, so the mask stays blank.
    if (gw <= 0 || gh <= 0)
        return out;
    for (int y = 0; y < h; ++y) {
        const double gy = (y + 0.5 - y0) / gh * glyph.height;
        if (gy < 0 || gy >= glyph.height)
            continue;
        for (int x = 0; x < w; ++x) {
            const double gx = (x + 0.5 - x0) / gw * glyph.width;
            if (gx >= 0 && gx < glyph.width && glyph.InkAt(static_cast<int>(gx), static_cast<int>(gy)))
                out[static_cast<std::size_t>(y) * w + x] = 1;
        }
    }
    return out;
}

// Cells step by cell size plus gap, to the right or, for a vertical box, downwards. With x 0.8,
// width 0.4 and gap 0.1, cell 2 spans 1.8 to 2.2 inches. The cell number is not checked against
// the box count.
InchRect TextBoxCellRect(const CTextBox& box, int cell)
{
    InchRect r{box.m_x, box.m_y, box.m_x + box.m_cellWidth, box.m_y + box.m_cellHeight};
    const double stepX = box.m_vertical ? 0 : box.m_cellWidth + box.m_cellGap;
    const double stepY = box.m_vertical ? box.m_cellHeight + box.m_cellGap : 0;
    r.left += cell * stepX;
    r.right += cell * stepX;
    r.top += cell * stepY;
    r.bottom += cell * stepY;
    return r;
}

// Returns an all-zero rectangle for an index outside the box's squares.
InchRect CheckBoxRect(const CCheckBox& box, int index, int unitsPerInch)
{
    // The box's rectangle in form units exactly as the check box draws it.
    const double u = unitsPerInch;
    const std::vector<RECT> boxes = box.BoxRects(u);
    if (index < 0 || static_cast<std::size_t>(index) >= boxes.size())
        return InchRect{};
    const RECT& r = boxes[static_cast<std::size_t>(index)];
    // Form units to inches: a left edge of 800 at 1000 units per inch is 0.8 inch.
    return InchRect{r.left / u, r.top / u, r.right / u, r.bottom / u};
}

// Renders the page in colour, thresholds it to one bit and unpacks the bitmap into m_ink, with 1
// for ink. Marks are stored in page pixels measured from the page's own top. Returns null when
// thresholding or locking fails.
std::unique_ptr<SyntheticPage> SyntheticPage::Render(const CFormsDoc& form, int page, int dpi, int inkThreshold)
{
    std::vector<CFormItem*> items;
    for (const auto& item : form.m_items)
        items.push_back(item.get());
    FormDrawContext ctx = form.MakeDrawContext();
    const GlobalHandle colour = RenderPage(items, form.Geometry(), ctx, page, dpi);
    const GlobalHandle mono = ThresholdDib(colour.get(), inkThreshold);
    if (!mono)
        return nullptr;
    GlobalLockGuard<BITMAPINFOHEADER> head(mono.get());
    if (!head)
        return nullptr;
    std::unique_ptr<SyntheticPage> p(new SyntheticPage);
    p->m_width = head->biWidth;
    p->m_height = head->biHeight;
    p->m_dpi = dpi;
    p->m_pageTop = form.PageTop(page);
    p->m_unitsPerInch = form.m_unitsPerInch;
    p->m_ink.assign(static_cast<std::size_t>(p->m_width) * p->m_height, 0);
    const BYTE* bits = DibBits(head.get());
    const std::size_t stride = DibRowBytes(p->m_width, 1);
    for (int y = 0; y < p->m_height; ++y) {
        // Bitmap rows are stored bottom-up, so page row y is read from stored row height - 1 - y.
        const BYTE* row = bits + stride * static_cast<std::size_t>(p->m_height - 1 - y);
        // A set bit in the thresholded bitmap counts as paper and a clear bit as ink. Bits run
        // most significant first, so x = 10 is bit 5 of byte 1.
        for (int x = 0; x < p->m_width; ++x)
            p->m_ink[static_cast<std::size_t>(y) * p->m_width + x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 1;
    }
    const std::string n = std::to_string(page);
    // The mark names carry the page number, for example "TopLeft2" on page 2.
    const std::string names[3] = {"TopLeft" + n, "TopRight" + n, "BottomLeft" + n};
    for (int i = 0; i < 3; ++i) {
        double x = 0, y = 0;
        // When the lookup fails, x and y stay 0.
        form.GetRegMarkPos(names[i], &x, &y);
        // Pixel coordinates: the renderer draws inch x at x * dpi.
        p->m_marks[i] = PointD{x * dpi, (y - p->m_pageTop) * dpi};
    }
    return p;
}

// Inches become pixels by flooring. PixelY measures from the page's top, so on a page starting at
// 11 inches, y = 12.5 at 300 dpi is row 450.
int SyntheticPage::PixelX(double inchX) const { return static_cast<int>(std::floor(inchX * m_dpi)); }
int SyntheticPage::PixelY(double inchY) const { return static_cast<int>(std::floor((inchY - m_pageTop) * m_dpi)); }

// Stamps the scaled glyph into the rectangle's pixels, adding ink only and clipping to the page.
// At 200 dpi a rectangle from 0.8 to 1.2 inches gives x0 = 160 and w = 80.
void SyntheticPage::WriteGlyph(const InchRect& rect, const GlyphImage& glyph)
{
    const int x0 = PixelX(rect.left), y0 = PixelY(rect.top);
    const int w = PixelX(rect.right) - x0, h = PixelY(rect.bottom) - y0;
    const std::vector<BYTE> mask = ScaleGlyph(glyph, w, h, kGlyphInset);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = x0 + x, py = y0 + y;
            if (mask[static_cast<std::size_t>(y) * w + x] && px >= 0 && py >= 0 && px < m_width && py < m_height)
                m_ink[static_cast<std::size_t>(py) * m_width + px] = 1;
        }
}

void SyntheticPage::WriteCharacter(const CTextBox& box, int cell, const GlyphImage& glyph)
{
    WriteGlyph(TextBoxCellRect(box, cell), glyph);
}

// Gives each character an equal share of the rectangle. A non-digit leaves its share blank, so
// "1-3" draws 1 in the first third and 3 in the last.
void SyntheticPage::WriteDigits(const InchRect& rect, std::string_view text)
{
    if (text.empty())
        return;
    const double slot = (rect.right - rect.left) / static_cast<double>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            continue;
        const double left = rect.left + slot * static_cast<double>(i);
        WriteGlyph(InchRect{left, rect.top, left + slot, rect.bottom}, GlyphImage::Digit(text[i] - '0'));
    }
}

// Inks each page pixel whose centre lies within radius of (cx, cy), both in pixels. The bounding
// box is clipped to the page.
void SyntheticPage::Disc(double cx, double cy, double radius)
{
    const int x0 = static_cast<int>(std::floor(cx - radius)), x1 = static_cast<int>(std::ceil(cx + radius));
    const int y0 = static_cast<int>(std::floor(cy - radius)), y1 = static_cast<int>(std::ceil(cy + radius));
    for (int y = std::max(y0, 0); y <= std::min(y1, m_height - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, m_width - 1); ++x)
            if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= radius * radius)
                m_ink[static_cast<std::size_t>(y) * m_width + x] = 1;
}

// Draws a thick line as discs placed about half a pixel apart. steps = 2 x length, with at least
// 1, so a 10-pixel stroke uses 21 discs.
void SyntheticPage::Stroke(double x0, double y0, double x1, double y1, double width)
{
    const double length = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, static_cast<int>(length * 2));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        Disc(x0 + t * (x1 - x0), y0 + t * (y1 - y0), width / 2);
    }
}

// Draws an X inside the box, inset by 20% of its shorter side: 0.04 inch for a 0.2 inch box. The
// pen is 0.02 inch and at least 2 pixels wide, which is 6 pixels at 300 dpi.
void SyntheticPage::TickCheckBox(const CCheckBox& box, int index)
{
    const InchRect r = CheckBoxRect(box, index, m_unitsPerInch);
    const double inset = 0.2 * std::min(r.right - r.left, r.bottom - r.top);
    const double x0 = (r.left + inset) * m_dpi, x1 = (r.right - inset) * m_dpi;
    const double y0 = (r.top + inset - m_pageTop) * m_dpi, y1 = (r.bottom - inset - m_pageTop) * m_dpi;
    const double pen = std::max(2.0, 0.02 * m_dpi);
    Stroke(x0, y0, x1, y1, pen);
    Stroke(x0, y1, x1, y0, pen);
}

// Encodes the data with zint and inks its dark modules into the rectangle. On any failure it sets
// *error, when given, and returns false before touching m_ink.
bool SyntheticPage::PlaceBarcode(const InchRect& rect, int symbology, const std::string& data, std::string* error)
{
    struct SymbolDeleter {
        void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
    };
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        if (error)
            *error = "zint: out of memory";
        return false;
    }
    symbol->symbology = symbology;
    symbol->show_hrt = 0;
    symbol->scale = 0.5f; // one bitmap pixel per module
    const int rc = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                              static_cast<int>(data.size()), 0);
    // Return codes below ZINT_ERROR are only warnings and still draw the symbol.
    if (rc >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0) {
        if (error)
            *error = symbol->errtxt;
        return false;
    }
    const int x0 = PixelX(rect.left), y0 = PixelY(rect.top);
    const int w = PixelX(rect.right) - x0, h = PixelY(rect.bottom) - y0;
    const int bw = symbol->bitmap_width, bh = symbol->bitmap_height;
    if (w <= 0 || h <= 0) {
        if (error)
            *error = "the barcode rectangle is empty";
        return false;
    }
    // Whole pixels per module when the code fits, stretched over the height.
    const int k = w / bw;
    const double fx = k >= 1 ? k : static_cast<double>(w) / bw;
    const int drawnW = k >= 1 ? k * bw : w;
    const int left = x0 + (w - drawnW) / 2;
    for (int y = 0; y < h; ++y) {
        // Rows are sampled in proportion, so the symbol is stretched over the rectangle's full
        // height.
        const int sy = std::min(bh - 1, static_cast<int>(static_cast<double>(y) * bh / h));
        for (int x = 0; x < drawnW; ++x) {
            const int sx = std::min(bw - 1, static_cast<int>(x / fx));
            // The bitmap holds three bytes per pixel, and only the first is compared with 128.
            const unsigned char* px = symbol->bitmap + 3 * (static_cast<std::size_t>(sy) * bw + sx);
            const int ix = left + x, iy = y0 + y;
            if (ix < 0 || iy < 0 || ix >= m_width || iy >= m_height)
                continue;
            if (px[0] < 128)
                m_ink[static_cast<std::size_t>(iy) * m_width + ix] = 1;
        }
    }
    return true;
}

namespace {

// A one-bit image with two palette entries. whiteFirst decides whether index 0 is white or black,
// and setInk and inkOf translate ink to a bit according to that choice.
std::unique_ptr<CRasterImage> newMono(int w, int h, int dpi, bool whiteFirst)
{
    auto image = std::make_unique<CRasterImage>();
    if (!image->Create(w, h, 1))
        return nullptr;
    if (whiteFirst) {
        image->SetPaletteEntry(0, 255, 255, 255);
        image->SetPaletteEntry(1, 0, 0, 0);
    } else {
        image->SetPaletteEntry(0, 0, 0, 0);
        image->SetPaletteEntry(1, 255, 255, 255);
    }
    image->SetHorzDpi(dpi);
    image->SetVertDpi(dpi);
    return image;
}

// Rows are stored bottom-up with bits most significant first. With whiteFirst, ink is a set bit;
// otherwise it is a clear bit.
void setInk(CRasterImage& image, int x, int y, bool ink, bool whiteFirst)
{
    BYTE* row = image.RowBits(image.Height() - 1 - y);
    const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
    const bool one = whiteFirst ? ink : !ink;
    if (one)
        row[x >> 3] |= bit;
    else
        row[x >> 3] &= static_cast<BYTE>(~bit);
}

// Reads a pixel back under the same convention as setInk.
bool inkOf(const CRasterImage& image, int x, int y, bool whiteFirst)
{
    const BYTE* row = image.RowBits(image.Height() - 1 - y);
    const bool one = (row[x >> 3] >> (7 - (x & 7))) & 1;
    return whiteFirst ? one : !one;
}

// A registration mark as the form designs it (a dot of 0.01 in, rings from
// 0.03 to 0.04 and from 0.06 to 0.07 in) around centre, in continuous pixel
// coordinates, at pixelsPerInch, every stroke widened by spread pixels on
// each side; whatever lay there before is wiped.
void drawMark(CRasterImage& image, PointD centre, double pixelsPerInch, double spread, bool whiteFirst)
{
    const double u = pixelsPerInch, e = spread;
    // The wiped disc reaches past the outer ring by the spread plus 3 pixels. At 300 dpi with
    // spread 1 that is 21 + 1 + 3 = 25 pixels.
    const double wipe = 0.07 * u + std::max(e, 0.0) + 3;
    const int x0 = std::max(0, static_cast<int>(std::floor(centre.x - wipe)));
    const int x1 = std::min(static_cast<int>(image.Width()) - 1, static_cast<int>(std::ceil(centre.x + wipe)));
    const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - wipe)));
    const int y1 = std::min(static_cast<int>(image.Height()) - 1, static_cast<int>(std::ceil(centre.y + wipe)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double r = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y);
            if (r > wipe)
                continue;
            // A positive spread thickens the dot and the rings, and a negative one thins them. At
            // 300 dpi the dot's radius without spread is 3 pixels.
            const bool ink = r <= 0.01 * u + e || (r >= 0.03 * u - e && r <= 0.04 * u + e)
                             || (r >= 0.06 * u - e && r <= 0.07 * u + e);
            setInk(image, x, y, ink, whiteFirst);
        }
}

} // namespace

// Copies m_ink unchanged into a black-first one-bit image at the page's dpi.
std::unique_ptr<CRasterImage> SyntheticPage::Printed() const
{
    auto image = newMono(m_width, m_height, m_dpi, false);
    if (!image)
        return nullptr;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            setInk(*image, x, y, InkAt(x, y), false);
    return image;
}

// Maps the page by A = scale x rotation (the quarter turns, then the small angle), plus a shift.
// The canvas is sized to the turned page's bounding box, and each canvas pixel is filled from the
// page pixel under its centre through A's inverse. Marks are redrawn and noise and specks added,
// all from the seed. transform receives the mapping and the expected mark positions.
std::unique_ptr<CRasterImage> SyntheticPage::Scan(const ScanSettings& s, ScanTransform* transform) const
{
    // Rotation: an exact quarter turn, then the small angle.
    static constexpr int kQc[4] = {1, 0, -1, 0}, kQs[4] = {0, 1, 0, -1};
    // Quarter turns are brought into 0 to 3, so -1 becomes 3.
    const int q = ((s.quarterTurns % 4) + 4) % 4;
    const double ar = s.angleDegrees * kPi / 180;
    const double ca = std::cos(ar), sa = std::sin(ar);
    const double cq = kQc[q], sq = kQs[q];
    // The cosine and sine of the total angle, q x 90 degrees plus the small angle, by the
    // angle-sum rules. For q = 1 and angle 0, cosT = 0 and sinT = 1.
    const double cosT = cq * ca - sq * sa, sinT = sq * ca + cq * sa;
    ScanTransform t;
    t.a = s.scale * cosT;
    t.b = -s.scale * sinT;
    t.c = s.scale * sinT;
    t.d = s.scale * cosT;
    // The canvas holds the whole turned page; the shift moves it inside.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const PointD corner : {PointD{0, 0}, PointD{double(m_width), 0}, PointD{0, double(m_height)},
                                PointD{double(m_width), double(m_height)}}) {
        const PointD p = t.Map(corner.x, corner.y);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // The canvas is the rounded extent of the four mapped corners, and at least 1 x 1.
    const int w = std::max(1, static_cast<int>(std::lround(maxX - minX)));
    const int h = std::max(1, static_cast<int>(std::lround(maxY - minY)));
    // Moves the bounding box to the origin, then adds the requested shift. A non-zero shift can
    // push part of the page off the canvas.
    t.tx = -minX + s.shiftX;
    t.ty = -minY + s.shiftY;
    t.dpi = m_dpi;
    t.scale = s.scale;
    t.skewX = std::atan2(-t.c, t.a);
    t.skewY = std::atan2(t.b, t.d);
    PointD* out[3] = {&t.topLeft, &t.topRight, &t.bottomLeft};
    // Reported mark positions are the mapped continuous positions less half a pixel, so a mark
    // centred at 300.0 is reported as 299.5.
    for (int i = 0; i < 3; ++i) {
        const PointD p = t.Map(m_marks[i].x, m_marks[i].y);
        *out[i] = PointD{p.x - 0.5, p.y - 0.5};
    }

    auto image = newMono(w, h, m_dpi, s.whiteFirstPalette);
    if (!image)
        return nullptr;
    // Inverse of A, to find the printed pixel under each scanned one.
    const double det = t.a * t.d - t.b * t.c;
    // The inverse of the 2 x 2 matrix. For a rotation times scale, det equals scale squared.
    const double ia = t.d / det, ib = -t.b / det, ic = -t.c / det, id = t.a / det;
    for (int y = 0; y < h; ++y) {
        const double oy = y + 0.5 - t.ty;
        // Starts from the source point under the centre of pixel (0, y). Each step right adds the
        // inverse's first column (ia, ic).
        double sx = ia * (0.5 - t.tx) + ib * oy;
        double sy = ic * (0.5 - t.tx) + id * oy;
        for (int x = 0; x < w; ++x, sx += ia, sy += ic) {
            bool ink = false;
            // Canvas pixels that fall outside the page come out as paper.
            if (sx >= 0 && sy >= 0 && sx < m_width && sy < m_height)
                ink = InkAt(static_cast<int>(sx), static_cast<int>(sy));
            setInk(*image, x, y, ink, s.whiteFirstPalette);
        }
    }

    if (s.redrawMarks) {
        for (PointD* m : out) {
            PointD c{m->x + 0.5, m->y + 0.5};
            if (s.markPhase >= 0) {
                // Moves the centre to the nearest point whose fractional part is markPhase. With
                // phase 0.5, both 100.3 and 100.9 become 100.5.
                c.x = std::floor(c.x - s.markPhase + 0.5) + s.markPhase;
                c.y = std::floor(c.y - s.markPhase + 0.5) + s.markPhase;
            }
            // Draws the mark at the scanned scale, then reports its centre where it was actually
            // drawn.
            drawMark(*image, c, m_dpi * s.scale, s.markSpread, s.whiteFirstPalette);
            *m = PointD{c.x - 0.5, c.y - 0.5};
        }
    }

    // One seeded generator serves both noise and specks, so equal settings give equal images.
    std::mt19937 random(s.seed);
    if (s.noise > 0) {
        // Flips land at geometric gaps, so a page costs its flips, not its pixels.
        std::geometric_distribution<long long> gap(std::min(s.noise, 1.0));
        const long long total = static_cast<long long>(w) * h;
        for (long long i = gap(random); i < total; i += 1 + gap(random)) {
            const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
            setInk(*image, x, y, !inkOf(*image, x, y, s.whiteFirstPalette), s.whiteFirstPalette);
        }
    }
    if (s.specks > 0) {
        std::uniform_real_distribution<double> ux(0, w), uy(0, h), ur(1, 3);
        const double keepOut = kMarkKeepOut * m_dpi * s.scale;
        // A speck whose disc would come within keepOut of a reported mark is drawn again
        // elsewhere. Only placed specks count, with radii of 1 to 3 pixels.
        for (int n = 0; n < s.specks;) {
            const double cx = ux(random), cy = uy(random), r = ur(random);
            bool nearMark = false;
            for (const PointD* m : out)
                nearMark = nearMark || std::hypot(cx - m->x, cy - m->y) < keepOut + r;
            if (nearMark)
                continue;
            ++n;
            for (int y = std::max(0, int(cy - r)); y <= std::min(h - 1, int(cy + r)); ++y)
                for (int x = std::max(0, int(cx - r)); x <= std::min(w - 1, int(cx + r)); ++x)
                    if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r)
                        setInk(*image, x, y, true, s.whiteFirstPalette);
        }
    }
    // transform is written only when an image is returned.
    if (transform)
        *transform = t;
    return image;
}

// A barcode box of 3.0 x 0.8 inch at x = 0.8 inch and the given y, in the default drop-out colour.
CBarCodeBox* AddCodeBox(CFormsDoc& form, double y)
{
    return form.AddBarCodeBox({.name = "Code",
                               .x = 0.8,
                               .y = y,
                               .width = 3.0,
                               .height = 0.8,
                               .penWidth = 10,
                               .penStyle = PS_SOLID,
                               .color = kDefaultDropoutColor});
}

// A 4500 x 5500 form with registration marks in colour 0, a five-cell boxed digit field, a row of
// three check boxes and a barcode box.
std::unique_ptr<CFormsDoc> MakeSampleForm()
{
    auto doc = std::make_unique<CFormsDoc>();
    doc->m_width = 4500;
    doc->m_height = 5500;
    doc->m_regMarkColor = 0;
    doc->CreateRegMarks();
    doc->SetRegMarkColor(0);

    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = "Digits";
    t.m_title = "";
    t.m_charMask = CM_DIGITS_BOXED;
    t.m_fieldFormat = FF_NUMBER;
    t.m_x = 0.8;
    t.m_y = 1.5;
    t.m_cellWidth = 0.4;
    t.m_cellHeight = 0.5;
    t.m_cellGap = 0.1;
    t.m_boxCount = 5;
    doc->AddTextBox(t, 1);

    CheckBoxAttributes c;
    c.m_titleFont = c.m_labelFont = DefaultTextFont();
    c.m_fieldName = "Answer";
    c.m_labels = "Yes;No;Maybe";
    c.m_labelPosition = LABEL_RIGHT;
    c.m_x = 0.8;
    c.m_y = 2.6;
    c.m_boxWidth = c.m_boxHeight = 0.2;
    c.m_spacing = 0.4;
    c.m_lineWidth = 20;
    c.m_boxesPerLine = 3;
    c.m_lineSpacing = 0.2;
    doc->AddCheckBox(c, 1);

    AddCodeBox(*doc, 3.4);
    return doc;
}

// A single free-form digit cell, 1.6 x 0.45 inch, with the mask CM_DIGITS_FREE.
CTextBox* AddFreeDigitField(CFormsDoc& form)
{
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = "Free";
    t.m_title = "";
    t.m_charMask = CM_DIGITS_FREE;
    t.m_fieldFormat = FF_NUMBER;
    t.m_x = 0.8;
    t.m_y = 4.3;
    t.m_cellWidth = 1.6;
    t.m_cellHeight = 0.45;
    t.m_boxCount = 1;
    return form.AddTextBox(t, 1);
}

// A boxed phone-number field with the given cell count and engine mask, at 0.3 x 0.4 inch cells
// with a 0.08 inch gap.
CTextBox* AddPhoneField(CFormsDoc& form, int cells, int engineMask)
{
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = "Phone";
    t.m_title = "";
    t.m_fieldFormat = FF_PHONE;
    t.m_charMask = CM_DIGITS_BOXED;
    t.m_engineMask = engineMask;
    t.m_boxCount = cells;
    t.m_cellWidth = 0.3;
    t.m_cellHeight = 0.4;
    t.m_cellGap = 0.08;
    t.m_x = 0.8;
    t.m_y = 4.4;
    return form.AddTextBox(t, 1);
}

// Sets the page count, clears one processed flag per page, creates the registration marks in
// colour 0 and adds form-ID boxes that carry formId.
std::unique_ptr<CFormsDoc> MakeMarkedForm(int width, int height, int pages, const std::string& formId)
{
    auto doc = std::make_unique<CFormsDoc>();
    doc->m_width = width;
    doc->m_height = height;
    doc->m_pageCount = pages;
    doc->m_pageProcessed.assign(static_cast<std::size_t>(pages), 0);
    doc->m_regMarkColor = 0;
    doc->CreateRegMarks();
    doc->SetRegMarkColor(0);
    doc->AddFormIDNumberBoxes(formId);
    return doc;
}

// Every page gets a five-cell digit field 1.2 inches below its top. Names carry the page number
// only on forms with several pages, for example "Digits2". Page 1 also gets a name field, check
// boxes and a barcode box.
std::unique_ptr<CFormsDoc> MakeRoadForm(const std::string& formId, int pages)
{
    auto doc = MakeMarkedForm(4500, 5500, pages, formId);
    for (int p = 1; p <= pages; ++p) {
        const double top = doc->PageTop(p);
        const std::string suffix = pages == 1 ? "" : std::to_string(p);
        TextBoxAttributes t = TextBoxAttributes::NewField();
        t.m_title = "";
        t.m_engineMask = 1;
        t.m_cellWidth = 0.3;
        t.m_cellHeight = 0.4;
        t.m_cellGap = 0.08;
        t.m_x = 0.8;
        t.m_fieldName = "Digits" + suffix;
        t.m_charMask = CM_DIGITS_BOXED;
        t.m_fieldFormat = FF_NUMBER;
        t.m_y = top + 1.2;
        t.m_boxCount = 5;
        doc->AddTextBox(t, 1);
        if (p == 1) {
            t.m_fieldName = "Name";
            t.m_charMask = CM_UPPER_BOXED;
            t.m_fieldFormat = FF_TEXT;
            t.m_y = top + 1.9;
            t.m_boxCount = 6;
            doc->AddTextBox(t, 1);

            CheckBoxAttributes c;
            c.m_titleFont = c.m_labelFont = DefaultTextFont();
            c.m_fieldName = "Answer";
            c.m_labels = "Yes;No;Maybe";
            c.m_labelPosition = LABEL_RIGHT;
            c.m_x = 0.8;
            c.m_y = top + 2.7;
            c.m_boxWidth = c.m_boxHeight = 0.2;
            c.m_spacing = 0.6;
            c.m_lineWidth = 20;
            c.m_boxesPerLine = 3;
            c.m_engineMask = 1;
            doc->AddCheckBox(c, 1);

            AddCodeBox(*doc, top + 3.3);
        }
    }
    return doc;
}

// Writes all pages as frames of one TIFF through a single writer. It stops at the first page that
// fails, but still closes the writer and the file, and reports the writer's last error.
bool SavePages(const std::vector<CRasterImage*>& pages, const std::filesystem::path& path, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "w+b"); // libtiff reads back what it wrote
    if (!file) {
        if (error)
            *error = "cannot create " + path.string();
        return false;
    }
    bool ok = true;
    {
        // This block ends the stream and the writer before the file is closed.
        CRasterFileStream stream(file);
        CRasterTIF writer;
        for (std::size_t i = 0; ok && i < pages.size(); ++i) {
            writer.ShareFrom(*pages[i]);
            writer.SetCodecOption(kTiffGroup4);
            ok = writer.Encode(stream, true);
        }
        // Close runs even after a failed page, and its result is combined with ok.
        ok = writer.Close() && ok;
        if (!ok && error)
            *error = writer.LastError();
    }
    return std::fclose(file) == 0 && ok;
}

// A JPEG of an image below 8 bits is saved from a grey copy, so image itself is unchanged. A
// one-bit TIFF gets the codec option set on image, where it stays after the call.
bool SavePage(CRasterImage& image, const std::filesystem::path& path, int type, std::string* error)
{
    bool ok;
    if (type == RASTER_FORMAT_JPG && image.BitsPerPixel() < 8) {
        CRasterImage grey(image);
        ok = grey.ConvertToGrey() && grey.SaveToFile(path, type);
        if (!ok && error)
            *error = grey.LastError();
        return ok;
    }
    if (type == RASTER_FORMAT_TIF && image.BitsPerPixel() == 1)
        image.SetCodecOption(kTiffGroup4);
    ok = image.SaveToFile(path, type);
    if (!ok && error)
        *error = image.LastError();
    return ok;
}

} // namespace pagekit
