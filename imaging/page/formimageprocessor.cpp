#include "imaging/page/formimageprocessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formmodel/items.h"
#include "imaging/library/rasterimage.h"
#include "platform/dib.h"

namespace {

// Largest side and area of a cut region in pixels: a whole page at 600 dpi
// is far below them, a nonsense rectangle or resolution is refused rather
// than allocated.
constexpr double kMaxRegionSide = 65536;
constexpr double kMaxRegionPixels = double(1 << 28);

// A view of a locked 8-bit region: rows bottom-up, one byte per pixel.
struct Region8 {
    BYTE* bits = nullptr;
    long w = 0, h = 0;
    std::size_t stride = 0;
    BYTE& at(long row, long col) const { return bits[static_cast<std::size_t>(row) * stride + col]; }
};

bool viewRegion8(BITMAPINFOHEADER* head, std::size_t size, Region8& r)
{
    if (!head || size < sizeof(BITMAPINFOHEADER) || head->biBitCount != 8 || head->biHeight < 0
        || !DibIsWellFormed(head, size))
        return false;
    r.bits = DibBits(head);
    r.w = head->biWidth;
    r.h = head->biHeight;
    r.stride = DibRowBytes(r.w, 8);
    return true;
}

// Visits every pixel of an 8-bit region in place, in stored order (from the
// bottom row up, left to right), so pixels changed earlier count for the
// later ones. Null and anything but an 8-bit DIB are left alone.
template <class Visit>
void VisitRegion8(HGLOBAL dib8, Visit visit)
{
    if (!dib8)
        return;
    GlobalLockGuard<BITMAPINFOHEADER> lock(dib8);
    Region8 r;
    if (!viewRegion8(lock.get(), GlobalSize(dib8), r))
        return;
    for (long row = 0; row < r.h; ++row)
        for (long col = 0; col < r.w; ++col)
            visit(r, row, col);
}

// White among the four edge neighbours (e) and the four corner neighbours (v).
void countWhite(const Region8& r, long row, long col, int& e, int& v)
{
    e = r.at(row - 1, col) + r.at(row + 1, col) + r.at(row, col - 1) + r.at(row, col + 1);
    v = r.at(row - 1, col - 1) + r.at(row - 1, col + 1) + r.at(row + 1, col - 1) + r.at(row + 1, col + 1);
}

// The page transform from form inches to page pixels (x from the left, y
// from the top), its sines and cosines computed once.
class PageTransform {
public:
    explicit PageTransform(const CFormImageProcessor& p) noexcept
        : m_dpi(p.m_dpi), m_originX(p.m_originX), m_originY(p.m_originY), m_scaleX(p.m_scaleX),
          m_scaleY(p.m_scaleY), m_cx(std::cos(p.m_skewX)), m_sx(std::sin(p.m_skewX)), m_cy(std::cos(p.m_skewY)),
          m_sy(std::sin(p.m_skewY))
    {
    }
    // The whole page pixel of a point. A point exactly on a pixel boundary
    // belongs to the pixel after it, whatever the rounding of the products.
    void Map(double x, double y, double& px, double& py) const noexcept
    {
        constexpr double kEdge = 1e-7;
        px = std::floor(m_dpi * (m_originX + m_scaleX * x * m_cx + m_scaleY * y * m_sy) + kEdge);
        py = std::floor(m_dpi * (m_originY - m_scaleX * x * m_sx + m_scaleY * y * m_cy) + kEdge);
    }

private:
    double m_dpi, m_originX, m_originY, m_scaleX, m_scaleY, m_cx, m_sx, m_cy, m_sy;
};

} // namespace

void NextBoxRect(FieldLayout& layout) noexcept
{
    const bool check = layout.mask == 256 || layout.mask == 512;
    const double cw = check ? layout.checkWidth : layout.cellWidth;
    const double ch = check ? layout.checkHeight : layout.cellHeight;
    if (!layout.vertical) {
        layout.left = layout.left + cw + layout.gap;
        layout.right = layout.left + cw;
    } else {
        layout.top = layout.top + ch + layout.gap;
        layout.bottom = layout.top + ch;
    }
}

POINT CFormImageProcessor::PagePixel(double x, double y) const noexcept
{
    double px, py;
    PageTransform(*this).Map(x, y, px, py);
    auto clampLong = [](double v) -> LONG {
        if (!(v > -2e9))
            return -2000000000;
        if (v > 2e9)
            return 2000000000;
        return static_cast<LONG>(v);
    };
    return POINT{clampLong(px), clampLong(py)};
}

void CFormImageProcessor::SetScaleFromSpan(double spanX, double spanY) noexcept
{
    if (!(spanX > 0 && spanY > 0 && m_dpi > 0))
        return; // no measure to take: the scales stay as they were
    const double top = std::trunc(std::hypot(m_trX - m_tlX, m_trY - m_tlY));
    const double left = std::trunc(std::hypot(m_blX - m_tlX, m_blY - m_tlY));
    m_scaleX = top / m_dpi / spanX;
    m_scaleY = left / m_dpi / spanY;
}

HGLOBAL CFormImageProcessor::ExtractRegion1(double left, double top, double right, double bottom) const
{
    return ExtractRegion(left, top, right, bottom, 1);
}

HGLOBAL CFormImageProcessor::ExtractRegion8(double left, double top, double right, double bottom) const
{
    return ExtractRegion(left, top, right, bottom, 8);
}

HGLOBAL CFormImageProcessor::ExtractRegion(double left, double top, double right, double bottom, int bits) const
{
    const CRasterImage* page = m_pageImage;
    if (!page || !page->IsValid() || !page->RowBits(0))
        return nullptr;
    // The same allowance as the samples: a 0.2 in cell at 300 dpi is 60 pixels.
    const double wd = std::floor(std::fabs(left - right) * m_dpi + 1e-7);
    const double hd = std::floor(std::fabs(top - bottom) * m_dpi + 1e-7);
    if (!(wd >= 0 && wd <= kMaxRegionSide && hd >= 0 && hd <= kMaxRegionSide && wd * hd <= kMaxRegionPixels))
        return nullptr;
    const long w = static_cast<long>(wd), h = static_cast<long>(hd);
    const std::size_t stride = DibRowBytes(w, bits);
    const std::size_t size = sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD) + stride * static_cast<std::size_t>(h);
    GlobalHandle block(GlobalAlloc(GHND, size));
    if (!block)
        return nullptr;
    {
        GlobalLockGuard<BYTE> lock(block.get());
        if (!lock)
            return nullptr;
        const BITMAPINFOHEADER& src = page->Header();
        BITMAPINFOHEADER head{};
        head.biSize = sizeof(BITMAPINFOHEADER); // the table follows 40 bytes on
        head.biWidth = w;
        head.biHeight = h;
        head.biPlanes = 1;
        head.biBitCount = static_cast<WORD>(bits);
        head.biCompression = src.biCompression;
        head.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(h));
        head.biXPelsPerMeter = src.biXPelsPerMeter;
        head.biYPelsPerMeter = src.biYPelsPerMeter;
        head.biClrUsed = 2;
        head.biClrImportant = src.biClrImportant;
        std::memcpy(lock.get(), &head, sizeof head);
        RGBQUAD table[2] = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        std::memcpy(lock.get() + sizeof head, table, sizeof table);
        BYTE* out = lock.get() + sizeof head + sizeof table;

        if (page->BitsPerPixel() == 1 && w > 0 && h > 0) {
            const int inkBit = page->InkIndex();
            const long pw = page->Width(), ph = page->Height();
            const PageTransform transform(*this);
            auto sample = [&](double X, double Y) -> int {
                double px, py;
                transform.Map(X, Y, px, py);
                if (!(px >= 0 && px < static_cast<double>(pw) && py >= 0 && py < static_cast<double>(ph)))
                    return 1;
                const long ix = static_cast<long>(px), iy = static_cast<long>(py);
                const BYTE* row = page->RowBits(ph - 1 - iy);
                const int bit = (row[ix >> 3] >> (7 - (ix & 7))) & 1;
                return bit == inkBit ? 0 : 1;
            };
            // The region covers [left, right) x [top, bottom): its top row is
            // the row of the top edge, its bottom row the last one above the
            // bottom edge.
            const double x0 = std::min(left, right), y0 = std::min(top, bottom);
            for (long i = 0; i < h; ++i) {
                BYTE* row = out + stride * static_cast<std::size_t>(i);
                const double Y = y0 + static_cast<double>(h - 1 - i) / m_dpi;
                if (bits == 8) {
                    for (long j = 0; j < w; ++j)
                        row[j] = static_cast<BYTE>(sample(x0 + j / m_dpi, Y));
                } else {
                    BYTE acc = 0;
                    for (long j = 0; j < w; ++j) {
                        acc = static_cast<BYTE>((acc << 1) | sample(x0 + j / m_dpi, Y));
                        if ((j & 7) == 7) {
                            row[j >> 3] = acc;
                            acc = 0;
                        }
                    }
                    if (w & 7)
                        row[w >> 3] = static_cast<BYTE>(acc << (8 - (w & 7)));
                }
            }
        }
    }
    return block.release();
}

void CFormImageProcessor::FillGaps(HGLOBAL dib8)
{
    VisitRegion8(dib8, [this](const Region8& r, long row, long col) {
        BYTE& p = r.at(row, col);
        if (row == 0 || row == r.h - 1 || col == 0 || col == r.w - 1) {
            p = 1;
            return;
        }
        if (p != 1)
            return;
        int e, v;
        countWhite(r, row, col, e, v);
        if ((e <= 2 && v == 0) || (e <= 1 && v <= 2)) {
            p = 0;
            ++m_fillCount;
        }
    });
}

void CFormImageProcessor::Despeckle(HGLOBAL dib8, int band)
{
    VisitRegion8(dib8, [this, band](const Region8& r, long row, long col) {
        BYTE& p = r.at(row, col);
        if (row <= 1 || row == r.h - 1 || col == 0 || col == r.w - 1) {
            if (p == 0)
                ++m_speckleCount;
            p = 1;
            return;
        }
        if (p != 0)
            return;
        int e, v;
        countWhite(r, row, col, e, v);
        const bool nearEdge = row < band || row > r.h - band - 1 || col < band || col > r.w - band - 1;
        const bool speck = nearEdge ? ((e >= 1 && v == 4) || (e >= 2 && v >= 3) || (e == 3 && v >= 2)) : e + v >= 6;
        if (speck) {
            p = 1;
            ++m_speckleCount;
        }
    });
}

void CFormImageProcessor::ClipFieldImages(std::vector<std::unique_ptr<CDib>>& list, double markX, double markY,
                                          const std::string& name, FieldLayout layout)
{
    for (int cell = 0; cell < layout.cells; ++cell) {
        GlobalHandle region(ExtractRegion8(layout.left, layout.top, layout.right, layout.bottom));
        FillGaps(region.get());
        Despeckle(region.get(), 12);
        list.push_back(std::make_unique<CDib>(BitmapAttributes{.name = name,
                                                               .x = markX + layout.left,
                                                               .y = markY + layout.top,
                                                               .width = layout.cellWidth,
                                                               .height = layout.cellHeight},
                                              region.release()));
        NextBoxRect(layout);
    }
}
