#include "platform/dc/wxdc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "platform/dc/dibread.h"
#include "platform/dc/fontmatch.h"
#include "platform/dib.h"
#include "platform/wxtext.h"

namespace {

wxColour toWx(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

// One line of text for the native DC: carriage returns and line feeds are
// dropped, as a single-line text call of the device would not break there.
wxString oneLine(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            s.push_back(c);
    return ToWx(s);
}

std::string fontKey(const LOGFONT& lf)
{
    return std::string(reinterpret_cast<const char*>(&lf), sizeof lf);
}

// Where a pixel of a picture scaled from m to n pixels takes its colour:
// between source pixels first and second, weight being the share of second.
struct Tap {
    int first, second;
    double weight;
};

// The taps of destination pixels from to from + count of n, placed as
// wxImage's scaling places them, so that any part of a picture shows the
// pixels the whole picture scaled at once would: nearest by the image's
// 16.16 fixed-point step, or bilinear with the first and last pixels of both
// sizes on each other.
std::vector<Tap> imageScaleTaps(int from, int count, int n, int m, bool bilinear)
{
    std::vector<Tap> taps;
    taps.reserve(static_cast<std::size_t>(count));
    if (!bilinear) {
        const std::uint64_t step = (static_cast<std::uint64_t>(m) << 16) / static_cast<std::uint64_t>(n);
        for (int i = from; i < from + count; ++i) {
            const int s = static_cast<int>(std::min<std::uint64_t>((static_cast<std::uint64_t>(i) * step) >> 16,
                                                                   static_cast<std::uint64_t>(m - 1)));
            taps.push_back(Tap{s, s, 0.0});
        }
        return taps;
    }
    const double scale = n > 1 ? static_cast<double>(m - 1) / (n - 1) : 0.0;
    for (int i = from; i < from + count; ++i) {
        const double at = n > 1 ? i * scale : (m - 1) / 2.0;
        const int first = std::clamp(static_cast<int>(at), 0, m - 1);
        taps.push_back(Tap{first, std::min(first + 1, m - 1), at - static_cast<int>(at)});
    }
    return taps;
}

} // namespace

CWxDC::CWxDC(wxDC& dc, double devicePerInchX, double devicePerInchY, bool printing)
    : CDC(devicePerInchX, devicePerInchY, printing),
      m_dc(dc),
      m_savedPen(dc.GetPen()),
      m_savedBrush(dc.GetBrush()),
      m_savedFont(dc.GetFont())
{
}

CWxDC::~CWxDC()
{
    if (GetClip().clipped)
        m_dc.DestroyClippingRegion();
    m_dc.SetPen(m_savedPen.IsOk() ? m_savedPen : wxNullPen);
    m_dc.SetBrush(m_savedBrush.IsOk() ? m_savedBrush : wxNullBrush);
    if (m_savedFont.IsOk())
        m_dc.SetFont(m_savedFont);
}

double CWxDC::DevX(LONG x) const noexcept { return ScaleX(static_cast<double>(x) - GetScrollOrigin().x); }
double CWxDC::DevY(LONG y) const noexcept { return ScaleY(static_cast<double>(y) - GetScrollOrigin().y); }

double CWxDC::PenDeviceWidth() const noexcept
{
    const CPen& pen = GetCurrentPen();
    if (pen.Width() <= 0)
        return 1.0;
    return std::max(1.0, ScaleX(pen.Width()));
}

void CWxDC::ApplyPen()
{
    const CPen& pen = GetCurrentPen();
    if (pen.IsNull()) {
        m_dc.SetPen(*wxTRANSPARENT_PEN);
        return;
    }
    wxPen p(toWx(pen.Color()), std::max(1, static_cast<int>(std::lround(PenDeviceWidth()))));
    switch (pen.LineStyle()) {
    case PS_DASH: p.SetStyle(wxPENSTYLE_LONG_DASH); break;
    case PS_DOT: p.SetStyle(wxPENSTYLE_DOT); break;
    case PS_DASHDOT: p.SetStyle(wxPENSTYLE_DOT_DASH); break;
    case PS_DASHDOTDOT: {
        static const wxDash dashes[] = {9, 3, 3, 3, 3, 3};
        p.SetStyle(wxPENSTYLE_USER_DASH);
        p.SetDashes(6, dashes);
        break;
    }
    default: p.SetStyle(wxPENSTYLE_SOLID); break;
    }
    switch (pen.Style() & PS_ENDCAP_MASK) {
    case PS_ENDCAP_FLAT: p.SetCap(wxCAP_BUTT); break;
    case PS_ENDCAP_SQUARE: p.SetCap(wxCAP_PROJECTING); break;
    default: p.SetCap(wxCAP_ROUND); break;
    }
    switch (pen.Style() & PS_JOIN_MASK) {
    case PS_JOIN_MITER: p.SetJoin(wxJOIN_MITER); break;
    case PS_JOIN_BEVEL: p.SetJoin(wxJOIN_BEVEL); break;
    default: p.SetJoin(wxJOIN_ROUND); break;
    }
    m_dc.SetPen(p);
}

void CWxDC::ApplyBrush()
{
    const CBrush& b = GetCurrentBrush();
    if (b.IsHollow())
        m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    else
        m_dc.SetBrush(wxBrush(toWx(b.Color())));
}

wxFont CWxDC::NativeFont(const LOGFONT& lf)
{
    const std::string key = fontKey(lf);
    if (auto it = m_fonts.find(key); it != m_fonts.end())
        return it->second;

    const std::string face = DeviceFaceName(lf);
    const int weight = DeviceFontWeight(lf);
    wxFontInfo info;
    info.FaceName(wxString::FromUTF8(face)).Italic(lf.lfItalic != 0).Underlined(lf.lfUnderline != 0)
        .Strikethrough(lf.lfStrikeOut != 0);
    wxFont font(info);
    font.SetNumericWeight(weight);

    // Measure the cell height of the face at a reference size on this DC.
    const wxFont previous = m_dc.GetFont();
    auto cellAt = [&](double points) {
        font.SetFractionalPointSize(points);
        m_dc.SetFont(font);
        wxCoord w = 0, h = 0;
        m_dc.GetTextExtent(wxS("Hg"), &w, &h);
        return static_cast<double>(h);
    };
    constexpr double kReference = 100.0;
    const double cellPerPoint = cellAt(kReference) / kReference;

    // The cell height this font must have, in device units.
    const double targetCell = lf.lfHeight > 0
                                  ? ScaleY(lf.lfHeight)
                                  : EmHeightOnDevice(lf, DevicePerInchY()) * CellToEmRatio(face, weight, lf.lfItalic != 0);
    // Fonts beyond what any device draws sensibly are held at 0.1 to 5000 points.
    double points = cellPerPoint > 0 ? targetCell / cellPerPoint : 12.0;
    points = std::clamp(points, 0.1, 5000.0);
    // Hinting makes small sizes step; correct once by what was measured.
    const double measured = cellAt(points);
    if (measured > 0 && std::fabs(measured - targetCell) > 1.0)
        points = std::clamp(points * targetCell / measured, 0.1, 5000.0);
    font.SetFractionalPointSize(points);

    if (previous.IsOk())
        m_dc.SetFont(previous);
    m_fontApplied = false;
    m_fonts.emplace(key, font);
    return font;
}

void CWxDC::ApplyFont()
{
    if (m_fontApplied)
        return;
    m_dc.SetFont(NativeFont(GetCurrentFont().GetLogFont()));
    m_fontApplied = true;
}

CWxDC::DevRect CWxDC::ShapeBox(const RECT& r) const noexcept
{
    DevRect box{DevX(r.left), DevY(r.top), DevX(r.right) - DevX(r.left), DevY(r.bottom) - DevY(r.top)};
    const CPen& pen = GetCurrentPen();
    if (pen.IsInsideFrame() && !pen.IsNull()) {
        const double half = std::min(PenDeviceWidth() / 2.0, std::min(box.w, box.h) / 2.0);
        box.x += half;
        box.y += half;
        box.w -= 2 * half;
        box.h -= 2 * half;
    }
    return box;
}

void CWxDC::DoLine(POINT from, POINT to)
{
    ApplyPen();
    m_dc.DrawLine(wxRound(DevX(from.x)), wxRound(DevY(from.y)), wxRound(DevX(to.x)), wxRound(DevY(to.y)));
}

void CWxDC::DoPolyline(const POINT* points, int count)
{
    ApplyPen();
    std::vector<wxPoint> pts;
    pts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        pts.emplace_back(wxRound(DevX(points[i].x)), wxRound(DevY(points[i].y)));
    m_dc.DrawLines(static_cast<int>(pts.size()), pts.data());
}

void CWxDC::DoRectangle(const RECT& r)
{
    ApplyPen();
    ApplyBrush();
    const DevRect b = ShapeBox(r);
    const int x = wxRound(b.x), y = wxRound(b.y);
    m_dc.DrawRectangle(x, y, wxRound(b.x + b.w) - x, wxRound(b.y + b.h) - y);
}

void CWxDC::DoEllipse(const RECT& r)
{
    ApplyPen();
    ApplyBrush();
    const DevRect b = ShapeBox(r);
    const int x = wxRound(b.x), y = wxRound(b.y);
    m_dc.DrawEllipse(x, y, wxRound(b.x + b.w) - x, wxRound(b.y + b.h) - y);
    if (IsPrinting()) {
        // wx's GTK printer context remembers the last colour it gave cairo
        // and skips giving the same one again, but it draws an ellipse inside
        // a saved cairo state: once that state is restored cairo draws in an
        // older colour while wx still believes its own, and the next text or
        // line of that colour comes out in the older one (black text in
        // white). Two different pens make both agree again; the next shape or
        // text sets its own colour.
        m_dc.SetPen(wxPen(wxColour(0, 0, 1)));
        m_dc.SetPen(wxPen(wxColour(0, 0, 2)));
    }
}

void CWxDC::DoText(POINT at, std::string_view text)
{
    ApplyFont();
    const wxString s = oneLine(text);
    wxCoord w = 0, h = 0, descent = 0;
    m_dc.GetTextExtent(s, &w, &h, &descent);
    double x = DevX(at.x), y = DevY(at.y);
    switch (GetTextAlign() & TA_CENTER) {
    case TA_RIGHT: x -= w; break;
    case TA_CENTER: x -= w / 2.0; break;
    default: break;
    }
    switch (GetTextAlign() & TA_BASELINE) {
    case TA_BOTTOM: y -= h; break;
    case TA_BASELINE: y -= h - descent; break;
    default: break;
    }
    m_dc.SetTextForeground(toWx(GetTextColor()));
    if (GetBkMode() == OPAQUE) {
        m_dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
        m_dc.SetTextBackground(toWx(GetBkColor()));
    } else {
        m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    }
    m_dc.DrawText(s, wxRound(x), wxRound(y));
}

SIZE CWxDC::DoTextExtent(std::string_view text, int* ascent)
{
    ApplyFont();
    wxCoord w = 0, h = 0, descent = 0;
    m_dc.GetTextExtent(oneLine(text), &w, &h, &descent);
    const double toLogicalX = kUnitsPerInch / DevicePerInchX();
    const double toLogicalY = kUnitsPerInch / DevicePerInchY();
    if (ascent)
        *ascent = static_cast<int>(std::lround((h - descent) * toLogicalY));
    return SIZE{static_cast<LONG>(std::lround(w * toLogicalX)), static_cast<LONG>(std::lround(h * toLogicalY))};
}

bool CWxDC::DoDib(const RECT& dest, const BITMAPINFOHEADER* info, const void* bits, const RECT& source, bool)
{
    const int x = wxRound(DevX(dest.left)), y = wxRound(DevY(dest.top));
    const int right = wxRound(DevX(dest.right)), bottom = wxRound(DevY(dest.bottom));
    const int w = right - x, h = bottom - y;
    if (w <= 0 || h <= 0 || source.IsEmpty())
        return true; // nothing visible at this scale

    // Only the part the device can show is built: a picture stretched far
    // beyond the surface would otherwise need an image of its whole size.
    const RECT shown = IntersectRect(RECT{x, y, right, bottom}, DoClipBox());
    if (shown.IsEmpty())
        return true;
    const bool bilinear = GetStretchBltMode() == HALFTONE;
    const std::vector<Tap> cols = imageScaleTaps(shown.left - x, shown.Width(), w, source.Width(), bilinear);
    const std::vector<Tap> rows = imageScaleTaps(shown.top - y, shown.Height(), h, source.Height(), bilinear);

    // The source rows the shown part takes its colours from, as RGB.
    const DibReader reader(info, bits);
    const int firstRow = rows.front().first, lastRow = rows.back().second;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(source.Width());
    std::vector<BYTE> rgb(rowBytes * static_cast<std::size_t>(lastRow - firstRow + 1));
    for (int row = firstRow; row <= lastRow; ++row) {
        const BYTE* in = reader.Row(source.top + row);
        BYTE* out = rgb.data() + rowBytes * static_cast<std::size_t>(row - firstRow);
        for (LONG col = source.left; col < source.right; ++col, out += 3)
            reader.Pixel(in, col, out);
    }

    wxImage image(shown.Width(), shown.Height(), false);
    if (!image.IsOk())
        return false;
    BYTE* out = image.GetData();
    for (const Tap& r : rows) {
        const BYTE* upper = rgb.data() + rowBytes * static_cast<std::size_t>(r.first - firstRow);
        const BYTE* lower = rgb.data() + rowBytes * static_cast<std::size_t>(r.second - firstRow);
        for (const Tap& c : cols) {
            const std::size_t a = 3 * static_cast<std::size_t>(c.first), b = 3 * static_cast<std::size_t>(c.second);
            for (std::size_t k = 0; k < 3; ++k) {
                const double top = upper[a + k] * (1.0 - c.weight) + upper[b + k] * c.weight;
                const double below = lower[a + k] * (1.0 - c.weight) + lower[b + k] * c.weight;
                *out++ = static_cast<BYTE>(top * (1.0 - r.weight) + below * r.weight + 0.5);
            }
        }
    }
    m_dc.DrawBitmap(wxBitmap(image), shown.left, shown.top, false);
    return true;
}

RECT CWxDC::Surface() const
{
    const wxSize size = m_dc.GetSize();
    return RECT{m_dc.DeviceToLogicalX(0), m_dc.DeviceToLogicalY(0), m_dc.DeviceToLogicalX(size.x),
                m_dc.DeviceToLogicalY(size.y)};
}

RECT CWxDC::DoClipBox() const
{
    wxRect box;
    if (!m_dc.GetClippingBox(box)) {
        if (GetClip().clipped)
            return RECT{}; // a clip that leaves nothing
        return Surface();
    }
    const RECT r{box.x, box.y, box.x + box.width, box.y + box.height};
    return r.IsEmpty() ? RECT{} : r;
}

void CWxDC::DoSelectClip(const ClipState& clip)
{
    m_dc.DestroyClippingRegion();
    if (clip.clipped)
        m_dc.SetClippingRegion(clip.device.left, clip.device.top, std::max<LONG>(clip.device.Width(), 0),
                               std::max<LONG>(clip.device.Height(), 0));
}

bool CWxDC::DoReadBits(POINT at, const BITMAPINFOHEADER* info, BYTE* bits)
{
    const LONG w = info->biWidth, h = info->biHeight;
    const RECT wanted{at.x, at.y, static_cast<LONG>(std::min<long long>(INT32_MAX, static_cast<long long>(at.x) + w)),
                      static_cast<LONG>(std::min<long long>(INT32_MAX, static_cast<long long>(at.y) + h))};
    const RECT area = IntersectRect(wanted, Surface());
    if (area.IsEmpty())
        return true;
    wxBitmap copy(area.Width(), area.Height(), 24);
    if (!copy.IsOk())
        return false;
    {
        wxMemoryDC mem(copy);
        if (!mem.IsOk() || !mem.Blit(0, 0, area.Width(), area.Height(), &m_dc, area.left, area.top))
            return false;
    }
    const wxImage image = copy.ConvertToImage();
    if (!image.IsOk())
        return false;
    const std::size_t stride = DibRowBytes(w, 24);
    const unsigned char* in = image.GetData();
    for (LONG y = area.top; y < area.bottom; ++y) {
        BYTE* out = bits + stride * static_cast<std::size_t>(h - 1 - (y - at.y)) + 3 * static_cast<std::size_t>(area.left - at.x);
        for (LONG x = area.left; x < area.right; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return true;
}
