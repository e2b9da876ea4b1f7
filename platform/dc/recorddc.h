// A device context that draws nothing and keeps every call, with fixed font
// metrics, so drawing code can be checked to the exact logical unit.
//
// Font metrics of the recording device, for a font whose lfHeight is h:
// the character height e is -h for h < 0, h * 4 / 5 for h > 0 and 167 for 0;
// a line is e + e / 4 high with its baseline e below the top; every
// character is e / 2 wide (a text of n characters is n * e / 2 wide).
//
// Its surface is 10000 x 10000 device units without pixels, until SetSurface
// gives it a size and pixels: DIBs drawn then land in those pixels (nearest
// neighbour when stretched, only inside the clip), and reading the device
// reads them.
#pragma once

#include <string>
#include <vector>

#include "platform/dc/dc.h"

struct DrawCall {
    enum Kind { Line, Polyline, Rectangle, Ellipse, Text, Dib, Clip, Read };
    Kind kind = Line;
    std::vector<POINT> points; // Line: from, to; Polyline: all points; Text: the reference point
    RECT rect{};               // Rectangle, Ellipse, Dib destination; Clip, Read: device rectangle
    bool clipped = false;      // Clip: false when the clip was removed
    RECT source{};             // Dib source block, top-down rows
    bool stretched = false;    // Dib: drawn by StretchDIBits
    std::string text;
    CPen pen;
    CBrush brush;
    CFont font;
    COLORREF textColor = 0;
    int bkMode = 0;
    UINT textAlign = 0;
};

class CRecordingDC : public CDC {
public:
    // devicePerInch 1000 makes device and logical units the same.
    explicit CRecordingDC(bool printing = false, double devicePerInch = kUnitsPerInch)
        : CDC(devicePerInch, devicePerInch, printing) {}

    const std::vector<DrawCall>& Calls() const noexcept { return m_calls; }
    void Clear() noexcept { m_calls.clear(); }
    // The calls of one kind, in order.
    std::vector<DrawCall> CallsOf(DrawCall::Kind kind) const;
    // The text calls as their strings, in order.
    std::vector<std::string> Texts() const;

    // The fixed metrics above, for tests that compute expected positions.
    static int CharHeight(const LOGFONT& lf) noexcept;
    static int LineHeight(const LOGFONT& lf) noexcept;

    // A surface of width x height device pixels filled with one colour.
    void SetSurface(LONG width, LONG height, COLORREF fill = RGB(255, 255, 255));
    // A surface pixel; 0 off the surface or without pixels.
    COLORREF SurfacePixel(LONG x, LONG y) const noexcept;
    void SetSurfacePixel(LONG x, LONG y, COLORREF colour) noexcept;

protected:
    void DoLine(POINT from, POINT to) override;
    void DoPolyline(const POINT* points, int count) override;
    void DoRectangle(const RECT& r) override;
    void DoEllipse(const RECT& r) override;
    void DoText(POINT at, std::string_view text) override;
    SIZE DoTextExtent(std::string_view text, int* ascent) override;
    bool DoDib(const RECT& dest, const BITMAPINFOHEADER* info, const void* bits, const RECT& source,
               bool stretch) override;
    RECT DoClipBox() const override;
    void DoSelectClip(const ClipState& clip) override;
    bool DoReadBits(POINT at, const BITMAPINFOHEADER* info, BYTE* bits) override;

private:
    DrawCall Snapshot(DrawCall::Kind kind) const;
    std::vector<DrawCall> m_calls;
    RECT m_surface{0, 0, 10000, 10000};
    std::vector<COLORREF> m_pixels; // row by row from the top; empty without pixels
};
