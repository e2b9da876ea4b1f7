// Drawing objects of the device-context layer: pens, brushes, fonts and
// palettes as small value types. They describe what to draw with; a device
// context turns them into its own native objects when they are selected.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/win32types.h"

// Pen styles as stored in form files: a line style in the low nibble, end cap,
// join and type flags above it.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_STYLE_MASK = 0x0000000F;
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_ENDCAP_MASK = 0x00000F00;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_JOIN_MASK = 0x0000F000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;
constexpr int PS_TYPE_MASK = 0x000F0000;

// Text alignment: horizontal part (value & 6), vertical part (value & 24).
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Stretch modes and DIB colour usage.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;

// What a clipping call leaves drawable: nothing, or one rectangle.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

class CPen {
public:
    CPen() noexcept = default;
    // A pen of the given style, width in logical units (0 = one device pixel)
    // and colour. FALSE, leaving the pen empty, for an unknown style or flag or
    // a negative width.
    BOOL CreatePen(int style, int width, COLORREF color) noexcept;
    void DeleteObject() noexcept { m_created = false; }
    bool IsCreated() const noexcept { return m_created; }

    int Style() const noexcept { return m_style; }
    int LineStyle() const noexcept { return m_style & PS_STYLE_MASK; }
    int Width() const noexcept { return m_width; }
    COLORREF Color() const noexcept { return m_color; }
    bool IsInsideFrame() const noexcept { return LineStyle() == PS_INSIDEFRAME; }
    bool IsNull() const noexcept { return LineStyle() == PS_NULL; }

    friend bool operator==(const CPen&, const CPen&) = default;

private:
    bool m_created = false;
    int m_style = PS_SOLID;
    int m_width = 0;
    COLORREF m_color = 0;
};

class CBrush {
public:
    CBrush() noexcept = default;
    BOOL CreateSolidBrush(COLORREF color) noexcept;
    // The brush that paints nothing (Windows' NULL_BRUSH).
    static CBrush Hollow() noexcept;
    void DeleteObject() noexcept { m_created = false; }
    bool IsCreated() const noexcept { return m_created; }
    bool IsHollow() const noexcept { return m_hollow; }
    COLORREF Color() const noexcept { return m_color; }

    friend bool operator==(const CBrush&, const CBrush&) = default;

private:
    bool m_created = false;
    bool m_hollow = false;
    COLORREF m_color = 0;
};

// A font described by a LOGFONT. lfHeight is in logical units: negative gives
// the character (em) height, positive the cell height (ascent plus descent),
// 0 a default of 12 points.
class CFont {
public:
    CFont() noexcept = default;
    BOOL CreateFontIndirect(const LOGFONT& lf) noexcept;
    void DeleteObject() noexcept { m_created = false; }
    bool IsCreated() const noexcept { return m_created; }
    const LOGFONT& GetLogFont() const noexcept { return m_lf; }

    friend bool operator==(const CFont& a, const CFont& b) noexcept
    {
        return a.m_created == b.m_created && a.m_lf == b.m_lf;
    }

private:
    bool m_created = false;
    LOGFONT m_lf{};
};

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
    friend bool operator==(const PALETTEENTRY&, const PALETTEENTRY&) = default;
};

class CPalette {
public:
    // FALSE for an empty list or more than 256 entries.
    BOOL CreatePalette(std::span<const PALETTEENTRY> entries);
    void DeleteObject() noexcept { m_entries.clear(); }
    bool IsCreated() const noexcept { return !m_entries.empty(); }
    const std::vector<PALETTEENTRY>& Entries() const noexcept { return m_entries; }

private:
    std::vector<PALETTEENTRY> m_entries;
};
