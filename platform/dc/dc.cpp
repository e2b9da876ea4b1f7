/*
 * Holds the drawing state shared by every device context and checks each call before passing it to
 * the implementation's Do hooks. Pens, brushes, fonts and palettes are plain values: selecting
 * copies one in and returns the old one, and an uncreated object is replaced by a stock one.
 * Logical points in 1/1000 inch are shifted by the scroll origin and scaled by the device's units
 * per inch. DIB calls turn the caller's lower-left source block into top-down rows clipped to the
 * picture. The clip is kept in device units and narrowed by intersection.
 */
#include "platform/dc/dc.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
LONG roundToLong(double v) noexcept { return static_cast<LONG>(std::lround(v)); }

bool knownPenStyle(int style) noexcept
{
    constexpr int known = PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK | PS_TYPE_MASK;
    // Any bit outside the four masks, a style above PS_INSIDEFRAME, or an end cap, join or type
    // other than those listed makes the style unknown.
    if (style & ~known)
        return false;
    if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME)
        return false;
    const int cap = style & PS_ENDCAP_MASK;
    const int join = style & PS_JOIN_MASK;
    const int type = style & PS_TYPE_MASK;
    return (cap == PS_ENDCAP_ROUND || cap == PS_ENDCAP_SQUARE || cap == PS_ENDCAP_FLAT)
        && (join == PS_JOIN_ROUND || join == PS_JOIN_BEVEL || join == PS_JOIN_MITER)
        && (type == PS_COSMETIC || type == PS_GEOMETRIC);
}

} // namespace

BOOL CPen::CreatePen(int style, int width, COLORREF color) noexcept
{
    // Cleared first so a rejected style or width leaves the pen uncreated, and SelectObject then
    // puts the stock pen in its place.
    m_created = false;
    if (!knownPenStyle(style) || width < 0)
        return FALSE;
    m_style = style;
    m_width = width;
    // Only the low 24 bits are kept, so the high byte of the COLORREF is dropped; the text and
    // background colour setters do the same.
    m_color = color & 0xFFFFFF;
    m_created = true;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) noexcept
{
    m_created = true;
    m_hollow = false;
    m_color = color & 0xFFFFFF;
    return TRUE;
}

CBrush CBrush::Hollow() noexcept
{
    CBrush b;
    b.m_created = true;
    // A hollow brush is created but keeps the default colour.
    b.m_hollow = true;
    return b;
}

BOOL CFont::CreateFontIndirect(const LOGFONT& lf) noexcept
{
    m_lf = lf;
    // Terminating the last character keeps the face name bounded even when the caller's array was
    // full.
    m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_created = true;
    return TRUE;
}

BOOL CPalette::CreatePalette(std::span<const PALETTEENTRY> entries)
{
    // Emptied before the size check, so a rejected call leaves no entries; 1 to 256 entries are
    // accepted.
    m_entries.clear();
    if (entries.empty() || entries.size() > 256)
        return FALSE;
    m_entries.assign(entries.begin(), entries.end());
    return TRUE;
}

// A non-positive resolution falls back to kUnitsPerInch, which makes one device unit equal one
// logical unit.
CDC::CDC(double devicePerInchX, double devicePerInchY, bool printing)
    : m_dpiX(devicePerInchX > 0 ? devicePerInchX : kUnitsPerInch),
      m_dpiY(devicePerInchY > 0 ? devicePerInchY : kUnitsPerInch),
      m_printing(printing),
      m_pen(StockPen()),
      m_brush(StockBrush()),
      m_font(StockFont())
{
}

CPen CDC::StockPen() noexcept
{
    CPen p;
    p.CreatePen(PS_SOLID, 0, 0x000000);
    return p;
}

CBrush CDC::StockBrush() noexcept
{
    CBrush b;
    b.CreateSolidBrush(0xFFFFFF);
    return b;
}

CFont CDC::StockFont() noexcept
{
    LOGFONT lf;
    lf.lfWeight = FW_NORMAL;
    SetFaceName(lf, "Arial");
    CFont f;
    f.CreateFontIndirect(lf);
    return f;
}

POINT CDC::LPtoDP(POINT p) const noexcept
{
    // At 96 units per inch with origin (0, 500), logical (1000, 1500) becomes (96, 96).
    return POINT{roundToLong(ScaleX(p.x - m_origin.x)), roundToLong(ScaleY(p.y - m_origin.y))};
}

POINT CDC::DPtoLP(POINT p) const noexcept
{
    // The inverse mapping, rounded on each side, so a round trip can lose detail: logical 1 scales
    // to 0.096, rounds to device 0, and comes back as 0.
    return POINT{roundToLong(p.x * static_cast<double>(kUnitsPerInch) / m_dpiX) + m_origin.x,
                 roundToLong(p.y * static_cast<double>(kUnitsPerInch) / m_dpiY) + m_origin.y};
}

RECT CDC::LPtoDP(RECT r) const noexcept
{
    const POINT a = LPtoDP(POINT{r.left, r.top});
    const POINT b = LPtoDP(POINT{r.right, r.bottom});
    // Each corner is mapped on its own and the order is not changed; IntersectClipRect normalizes
    // the result itself.
    return RECT{a.x, a.y, b.x, b.y};
}

RECT CDC::DPtoLP(RECT r) const noexcept
{
    const POINT a = DPtoLP(POINT{r.left, r.top});
    const POINT b = DPtoLP(POINT{r.right, r.bottom});
    return RECT{a.x, a.y, b.x, b.y};
}

CPen CDC::SelectObject(const CPen& pen)
{
    CPen previous = m_pen;
    // The old pen is copied before the member is overwritten, so the return value stays valid.
    m_pen = pen.IsCreated() ? pen : StockPen();
    return previous;
}

CBrush CDC::SelectObject(const CBrush& brush)
{
    CBrush previous = m_brush;
    m_brush = brush.IsCreated() ? brush : StockBrush();
    return previous;
}

CFont CDC::SelectObject(const CFont& font)
{
    CFont previous = m_font;
    m_font = font.IsCreated() ? font : StockFont();
    // The hook runs only when the new font differs from the old one by CFont's operator==.
    if (!(previous == m_font))
        OnFontChanged();
    return previous;
}

// The background flag is not used.
CPalette CDC::SelectPalette(const CPalette& palette, BOOL)
{
    CPalette previous = m_palette;
    m_palette = palette;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF c) noexcept
{
    const COLORREF previous = m_textColor;
    m_textColor = c & 0xFFFFFF;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF c) noexcept
{
    const COLORREF previous = m_bkColor;
    m_bkColor = c & 0xFFFFFF;
    return previous;
}

int CDC::SetBkMode(int mode) noexcept
{
    // An unknown mode changes nothing and returns 0.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    const int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

UINT CDC::SetTextAlign(UINT align) noexcept
{
    const UINT previous = m_textAlign;
    // Only the update-position, horizontal and vertical alignment bits are kept.
    m_textAlign = align & (TA_UPDATECP | TA_CENTER | TA_BASELINE);
    return previous;
}

int CDC::SetStretchBltMode(int mode) noexcept
{
    // Modes outside BLACKONWHITE to HALFTONE return 0 and change nothing.
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    const int previous = m_stretchMode;
    m_stretchMode = mode;
    return previous;
}

POINT CDC::MoveTo(int x, int y) noexcept
{
    const POINT previous = m_position;
    m_position = POINT{x, y};
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    const POINT from = m_position;
    m_position = POINT{x, y};
    // The hook gets both ends of the line explicitly, so it does not depend on m_position.
    DoLine(from, m_position);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    // Fewer than two points would give no line, so nothing is drawn.
    if (!points || count < 2)
        return FALSE;
    DoPolyline(points, count);
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    DoRectangle(NormalizeRect(RECT{left, top, right, bottom}));
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    DoEllipse(NormalizeRect(RECT{left, top, right, bottom}));
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, std::string_view text)
{
    POINT at{x, y};
    // With TA_UPDATECP the x and y arguments are ignored and the current position is used.
    if (m_textAlign & TA_UPDATECP)
        at = m_position;
    if (!text.empty())
        DoText(at, text);
    if (m_textAlign & TA_UPDATECP) {
        // The position moves past the text in the direction it was aligned.
        const SIZE ext = GetTextExtent(text);
        // For an extent of 500, left alignment moves the position to x + 500, right alignment to x
        // - 500, and centred text leaves it in place.
        const UINT h = m_textAlign & TA_CENTER;
        if (h == TA_LEFT)
            m_position.x += ext.cx;
        else if (h == TA_RIGHT)
            m_position.x -= ext.cx;
    }
    return TRUE;
}

SIZE CDC::GetTextExtent(std::string_view text)
{
    constexpr std::size_t kMaxExtents = 4096;
    const LOGFONT& lf = m_font.GetLogFont();
    // The key is the LOGFONT's raw bytes followed by the text, so the same text in two fonts gets
    // two entries.
    std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
    key.append(text);
    if (const auto it = m_extents.find(key); it != m_extents.end())
        return it->second;
    int ascent = 0;
    const SIZE extent = DoTextExtent(text, &ascent);
    // When 4096 entries are reached the whole cache is emptied rather than evicting one entry; the
    // ascent is not stored.
    if (m_extents.size() >= kMaxExtents)
        m_extents.clear();
    m_extents.emplace(std::move(key), extent);
    return extent;
}

namespace {

bool supportedDib(const BITMAPINFOHEADER* info, const void* bits) noexcept
{
    // No picture has 2^31 rows; that height would not even turn into a row count.
    if (!info || !bits || info->biSize < sizeof(BITMAPINFOHEADER) || info->biWidth <= 0 || info->biHeight == 0
        || info->biHeight == INT32_MIN)
        return false;
    // Only uncompressed pictures with 1, 4, 8, 24 or 32 bits per pixel are accepted; a negative
    // height marks rows stored top-down.
    if (info->biCompression != BI_RGB)
        return false;
    switch (info->biBitCount) {
    case 1: case 4: case 8: case 24: case 32: return true;
    default: return false;
    }
}

// The source block in top-down rows from a lower-left corner counted the
// Windows way (from the bottom row for bottom-up pictures).
RECT topDownSource(const BITMAPINFOHEADER* info, int srcX, int srcY, int w, int h) noexcept
{
    const LONG rows = info->biHeight < 0 ? -info->biHeight : info->biHeight;
    // For a bottom-up picture 100 rows high, srcY 10 and h 20 give top = 100 - 30 = 70, which is
    // rows 70 to 89 counted from the top.
    const LONG top = info->biHeight < 0 ? srcY : rows - (srcY + h);
    RECT r{srcX, top, srcX + w, top + h};
    // Clipping to the picture keeps only the part of the block that lies inside it.
    return IntersectRect(r, RECT{0, 0, info->biWidth, rows});
}

} // namespace

int CDC::SetDIBitsToDevice(int x, int y, DWORD w, DWORD h, int srcX, int srcY, UINT startScan,
                           UINT scanCount, const void* bits, const BITMAPINFOHEADER* info, UINT usage)
{
    // Only calls with startScan 0 are handled.
    if (usage != DIB_RGB_COLORS || !supportedDib(info, bits) || startScan != 0 || w == 0 || h == 0)
        return 0;
    const RECT source = topDownSource(info, srcX, srcY, static_cast<int>(w), static_cast<int>(h));
    if (source.IsEmpty())
        return 0;
    // One device pixel per source pixel: the logical size follows the device.
    const RECT dest{x, y, x + roundToLong(source.Width() * static_cast<double>(kUnitsPerInch) / m_dpiX),
                    y + roundToLong(source.Height() * static_cast<double>(kUnitsPerInch) / m_dpiY)};
    // The logical size is derived from the source pixels, so 96 pixels at 96 units per inch take
    // 1000 logical units.
    if (!DoDib(dest, info, bits, source, false))
        return 0;
    const LONG rows = info->biHeight < 0 ? -info->biHeight : info->biHeight;
    // The count returned is the smaller of scanCount and the picture's rows, not the height of the
    // clipped block.
    return static_cast<int>(scanCount < static_cast<UINT>(rows) ? scanCount : static_cast<UINT>(rows));
}

int CDC::StretchDIBits(int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH,
                       const void* bits, const BITMAPINFOHEADER* info, UINT usage, DWORD rop)
{
    if (usage != DIB_RGB_COLORS || rop != SRCCOPY || !supportedDib(info, bits) || srcW <= 0 || srcH <= 0)
        return 0;
    const RECT source = topDownSource(info, srcX, srcY, srcW, srcH);
    if (source.IsEmpty() || w == 0 || h == 0)
        return 0;
    if (!DoDib(NormalizeRect(RECT{x, y, x + w, y + h}), info, bits, source, true))
        return 0;
    // The returned count is the height of the source block after clipping.
    return source.Height();
}

RECT CDC::GetClipBox() const
{
    const RECT box = GetDeviceClipBox();
    // An empty device box gives an empty logical rectangle instead of being mapped.
    return box.IsEmpty() ? RECT{} : DPtoLP(box);
}

int CDC::IntersectClipRect(const RECT& r)
{
    const RECT device = NormalizeRect(LPtoDP(NormalizeRect(r)));
    // The first clip takes the rectangle as it is, and each later clip intersects with the one
    // already in force.
    m_clip.device = m_clip.clipped ? IntersectRect(m_clip.device, device) : (device.IsEmpty() ? RECT{} : device);
    m_clip.clipped = true;
    DoSelectClip(m_clip);
    // The result comes from the implementation's clip box, not from m_clip.
    return GetDeviceClipBox().IsEmpty() ? NULLREGION : SIMPLEREGION;
}

void CDC::SelectClip(const ClipState& clip)
{
    // The state is replaced whole with no intersection, which lets a saved state be restored.
    m_clip = clip;
    DoSelectClip(m_clip);
}

BOOL CDC::GetDeviceBits(int x, int y, const BITMAPINFOHEADER* info, void* bits)
{
    // Only bottom-up (positive height) uncompressed 24-bit pictures are read.
    if (!info || !bits || info->biSize < sizeof(BITMAPINFOHEADER) || info->biBitCount != 24
        || info->biCompression != BI_RGB || info->biWidth <= 0 || info->biHeight <= 0)
        return FALSE;
    return DoReadBits(LPtoDP(POINT{x, y}), info, static_cast<BYTE*>(bits)) ? TRUE : FALSE;
}
