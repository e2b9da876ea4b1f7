#include "platform/dc/recorddc.h"

#include <algorithm>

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
    if (h < 0)
        return static_cast<int>(-h);
    if (h > 0)
        return static_cast<int>(h * 4 / 5);
    return 167;
}

int CRecordingDC::LineHeight(const LOGFONT& lf) noexcept
{
    const int e = CharHeight(lf);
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
    const long long width = static_cast<long long>(text.size()) * e / 2;
    return SIZE{static_cast<LONG>(std::min<long long>(width, INT32_MAX)), LineHeight(lf)};
}

bool CRecordingDC::DoDib(const RECT& dest, const BITMAPINFOHEADER*, const void*, const RECT& source, bool stretch)
{
    DrawCall c = Snapshot(DrawCall::Dib);
    c.rect = dest;
    c.source = source;
    c.stretched = stretch;
    m_calls.push_back(std::move(c));
    return true;
}
