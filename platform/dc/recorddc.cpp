/*
 * Records each drawing call as a DrawCall that carries a snapshot of the pen, brush, font, text
 * colour, background mode and text alignment in force, and measures text from fixed metrics
 * derived from lfHeight. DIBs and device reads also work on an optional pixel surface. After
 * SetSurface, DoDib paints nearest-neighbour pixels inside DoClipBox and DoReadBits copies them
 * out; without it, both calls are only recorded. DoClipBox bounds painting by the surface and by
 * the clip the base class holds.
 */
#include "platform/dc/recorddc.h"

#include <algorithm>

#include "platform/dc/dibread.h"

std::vector<DrawCall> CRecordingDC::CallsOf(DrawCall::Kind kind) const
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : m_calls)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

std::vector<std::string> CRecordingDC::Texts() const
{
    std::vector<std::string> out;
    for (const DrawCall& c : m_calls)
        if (c.kind == DrawCall::Text)
            out.push_back(c.text);
    return out;
}

int CRecordingDC::CharHeight(const LOGFONT& lf) noexcept
{
    // Held to a million units so the metrics never overflow.
    const long long h = std::clamp<long long>(lf.lfHeight, -1000000, 1000000);
    // A negative height is the character height itself. A positive one is scaled by 4/5, so 300
    // gives 240; 0 falls back to 167.
    if (h < 0)
        return static_cast<int>(-h);
    if (h > 0)
        return static_cast<int>(h * 4 / 5);
    return 167;
}

int CRecordingDC::LineHeight(const LOGFONT& lf) noexcept
{
    const int e = CharHeight(lf);
    // A quarter of the character height is added, so e = 240 gives a 300-unit line.
    return e + e / 4;
}

DrawCall CRecordingDC::Snapshot(DrawCall::Kind kind) const
{
    DrawCall c;
    c.kind = kind;
    c.pen = GetCurrentPen();
    c.brush = GetCurrentBrush();
    c.font = GetCurrentFont();
    c.textColor = GetTextColor();
    c.bkMode = GetBkMode();
    c.textAlign = GetTextAlign();
    return c;
}

void CRecordingDC::DoLine(POINT from, POINT to)
{
    DrawCall c = Snapshot(DrawCall::Line);
    c.points = {from, to};
    m_calls.push_back(std::move(c));
}

void CRecordingDC::DoPolyline(const POINT* points, int count)
{
    DrawCall c = Snapshot(DrawCall::Polyline);
    c.points.assign(points, points + count);
    m_calls.push_back(std::move(c));
}

void CRecordingDC::DoRectangle(const RECT& r)
{
    DrawCall c = Snapshot(DrawCall::Rectangle);
    c.rect = r;
    m_calls.push_back(std::move(c));
}

void CRecordingDC::DoEllipse(const RECT& r)
{
    DrawCall c = Snapshot(DrawCall::Ellipse);
    c.rect = r;
    m_calls.push_back(std::move(c));
}

void CRecordingDC::DoText(POINT at, std::string_view text)
{
    DrawCall c = Snapshot(DrawCall::Text);
    c.points = {at};
    c.text.assign(text);
    m_calls.push_back(std::move(c));
}

SIZE CRecordingDC::DoTextExtent(std::string_view text, int* ascent)
{
    const LOGFONT& lf = GetCurrentFont().GetLogFont();
    const int e = CharHeight(lf);
    if (ascent)
        *ascent = e;
    // Computed in long long and capped at INT32_MAX. For example, 10 characters at e = 240 are
    // 1200 wide.
    const long long width = static_cast<long long>(text.size()) * e / 2;
    return SIZE{static_cast<LONG>(std::min<long long>(width, INT32_MAX)), LineHeight(lf)};
}

bool CRecordingDC::DoDib(const RECT& dest, const BITMAPINFOHEADER* info, const void* bits, const RECT& source,
                         bool stretch)
{
    DrawCall c = Snapshot(DrawCall::Dib);
    c.rect = dest;
    c.source = source;
    c.stretched = stretch;
    m_calls.push_back(std::move(c));

    // The destination is taken to device units and normalised, so a flipped rectangle still runs
    // top to bottom. Painting is limited to its overlap with the clip box.
    const RECT device = NormalizeRect(LPtoDP(dest));
    const RECT paint = IntersectRect(device, DoClipBox());
    // With no pixels or nothing visible, the call stays recorded and still reports success.
    if (m_pixels.empty() || paint.IsEmpty())
        return true;
    const DibReader reader(info, bits);
    BYTE rgb[3];
    for (LONG y = paint.top; y < paint.bottom; ++y) {
        // This picks the nearest source row by scaling the offset into the destination by source
        // height over destination height. For a destination 200 high and a source 100 high, 50
        // rows down maps to source.top + 25.
        const long long sy = source.top + static_cast<long long>(y - device.top) * source.Height() / device.Height();
        const BYTE* row = reader.Row(static_cast<LONG>(sy));
        for (LONG x = paint.left; x < paint.right; ++x) {
            const long long sx =
                source.left + static_cast<long long>(x - device.left) * source.Width() / device.Width();
            reader.Pixel(row, static_cast<LONG>(sx), rgb);
            SetSurfacePixel(x, y, RGB(rgb[0], rgb[1], rgb[2]));
        }
    }
    return true;
}

void CRecordingDC::SetSurface(LONG width, LONG height, COLORREF fill)
{
    width = std::max<LONG>(width, 0);
    height = std::max<LONG>(height, 0);
    m_surface = RECT{0, 0, width, height};
    // The fill keeps only its low 24 bits. A negative size becomes 0, which leaves no pixels, so
    // the surface behaves as pixel-less.
    m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill & 0xFFFFFF);
}

COLORREF CRecordingDC::SurfacePixel(LONG x, LONG y) const noexcept
{
    if (m_pixels.empty() || !m_surface.Contains(POINT{x, y}))
        return 0;
    // Rows are stored top-down, and right serves as the row width because left is always 0.
    return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_surface.right) + static_cast<std::size_t>(x)];
}

void CRecordingDC::SetSurfacePixel(LONG x, LONG y, COLORREF colour) noexcept
{
    if (!m_pixels.empty() && m_surface.Contains(POINT{x, y}))
        m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_surface.right) + static_cast<std::size_t>(x)] =
            colour & 0xFFFFFF;
}

RECT CRecordingDC::DoClipBox() const
{
    // Without a clip the box is the whole surface; with one it is the surface's overlap with the
    // device clip.
    return GetClip().clipped ? IntersectRect(m_surface, GetClip().device) : m_surface;
}

void CRecordingDC::DoSelectClip(const ClipState& clip)
{
    DrawCall c = Snapshot(DrawCall::Clip);
    c.rect = clip.device;
    c.clipped = clip.clipped;
    m_calls.push_back(std::move(c));
}

bool CRecordingDC::DoReadBits(POINT at, const BITMAPINFOHEADER* info, BYTE* bits)
{
    // The buffer is read as a 24-bit bottom-up DIB of biWidth by biHeight. The right and bottom
    // edges of the wanted rectangle are capped at INT32_MAX.
    const LONG w = info->biWidth, h = info->biHeight;
    const RECT wanted{at.x, at.y, static_cast<LONG>(std::min<long long>(INT32_MAX, static_cast<long long>(at.x) + w)),
                      static_cast<LONG>(std::min<long long>(INT32_MAX, static_cast<long long>(at.y) + h))};
    DrawCall c = Snapshot(DrawCall::Read);
    c.rect = wanted;
    m_calls.push_back(std::move(c));
    const RECT area = IntersectRect(wanted, m_surface);
    // Pixels of the buffer outside the surface are left as the caller had them.
    if (m_pixels.empty() || area.IsEmpty())
        return true;
    const std::size_t stride = DibRowBytes(w, 24);
    for (LONG y = area.top; y < area.bottom; ++y) {
        // Surface row y lands in buffer row h - 1 - (y - at.y), because the DIB's first row is its
        // bottom one, and each pixel is written blue, green, red.
        BYTE* row = bits + stride * static_cast<std::size_t>(h - 1 - (y - at.y));
        for (LONG px = area.left; px < area.right; ++px) {
            const LONG x = px - at.x;
            const COLORREF colour = SurfacePixel(px, y);
            row[3 * x] = GetBValue(colour);
            row[3 * x + 1] = GetGValue(colour);
            row[3 * x + 2] = GetRValue(colour);
        }
    }
    return true;
}
