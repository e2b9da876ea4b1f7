// The device context the form items draw on: logical units of 1/1000 inch
// with y growing downwards, a scroll origin, the current pen, brush and font,
// a current position, text colour, alignment and background mode. Two
// implementations exist: CWxDC (platform/dc/wxdc.h) over a wxDC for the
// screen, the printer and memory bitmaps, and CRecordingDC
// (platform/dc/recorddc.h), which keeps every call for tests.
//
// Drawing objects are values: SelectObject takes a copy and returns the one
// that was selected before, so restoring is SelectObject(previous).
//
// A context's mapping (device units per inch) is fixed for its life, and so
// is the way it turns a LOGFONT into a device font; a text's extent thus
// depends only on the text and the selected font, and each context keeps the
// extents it measured by the two (a few thousand at most), so items drawing
// the same texts in the same fonts measure them once.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/dc/gdi.h"
#include "platform/win32types.h"

// Something the caller hangs on a device context for the code that draws on
// it, such as the settings of the form being drawn. Not owned by the context.
class CDCAttachment {
public:
    virtual ~CDCAttachment() = default;
};

class CDC {
public:
    // Logical units per inch: every item draws in 1/1000 inch.
    static constexpr int kUnitsPerInch = 1000;

    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC() = default;

    // --- Mapping -----------------------------------------------------------
    // Device units per inch of this device (pixels per inch of the screen,
    // the printer or the bitmap).
    double DevicePerInchX() const noexcept { return m_dpiX; }
    double DevicePerInchY() const noexcept { return m_dpiY; }
    // The logical point shown at the device's top-left corner.
    void SetScrollOrigin(POINT logical) noexcept { m_origin = logical; }
    POINT GetScrollOrigin() const noexcept { return m_origin; }
    POINT LPtoDP(POINT p) const noexcept;
    POINT DPtoLP(POINT p) const noexcept;
    RECT LPtoDP(RECT r) const noexcept;
    RECT DPtoLP(RECT r) const noexcept;
    // Device units for a logical length along x or y (not rounded).
    double ScaleX(double logical) const noexcept { return logical * m_dpiX / kUnitsPerInch; }
    double ScaleY(double logical) const noexcept { return logical * m_dpiY / kUnitsPerInch; }

    // TRUE on a printer and in print preview.
    BOOL IsPrinting() const noexcept { return m_printing; }

    void SetAttachment(CDCAttachment* attachment) noexcept { m_attachment = attachment; }
    CDCAttachment* GetAttachment() const noexcept { return m_attachment; }

    // --- Objects -----------------------------------------------------------
    // Each returns the object selected before. An object that was never
    // created selects the device's stock object of that kind.
    CPen SelectObject(const CPen& pen);
    CBrush SelectObject(const CBrush& brush);
    CFont SelectObject(const CFont& font);
    CPalette SelectPalette(const CPalette& palette, BOOL background);
    const CPen& GetCurrentPen() const noexcept { return m_pen; }
    const CBrush& GetCurrentBrush() const noexcept { return m_brush; }
    const CFont& GetCurrentFont() const noexcept { return m_font; }

    // --- Attributes (each setter returns the previous value) --------------
    COLORREF SetTextColor(COLORREF c) noexcept;
    COLORREF GetTextColor() const noexcept { return m_textColor; }
    COLORREF SetBkColor(COLORREF c) noexcept;
    COLORREF GetBkColor() const noexcept { return m_bkColor; }
    int SetBkMode(int mode) noexcept;
    int GetBkMode() const noexcept { return m_bkMode; }
    UINT SetTextAlign(UINT align) noexcept;
    UINT GetTextAlign() const noexcept { return m_textAlign; }
    int SetStretchBltMode(int mode) noexcept;
    int GetStretchBltMode() const noexcept { return m_stretchMode; }

    // --- Lines and shapes (logical coordinates) ---------------------------
    // Returns the previous current position.
    POINT MoveTo(int x, int y) noexcept;
    POINT MoveTo(POINT p) noexcept { return MoveTo(p.x, p.y); }
    POINT GetCurrentPosition() const noexcept { return m_position; }
    // A line from the current position with the current pen; the position moves to (x, y).
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    // Connected lines through the points; the current position is not used.
    BOOL Polyline(const POINT* points, int count);
    // Outline with the current pen, inside filled with the current brush.
    // An inside-frame pen keeps its whole width inside the rectangle.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }

    // --- Text (cp1252, one line) ------------------------------------------
    // Draws at the reference point by the current alignment.
    BOOL TextOut(int x, int y, std::string_view text);
    // Width and height of one line in the current font, logical units.
    // The same text in the same font gives what the device measured first.
    SIZE GetTextExtent(std::string_view text);

    // --- Device-independent bitmaps ---------------------------------------
    // Copies pixels without scaling: a w x h pixel block whose lower-left
    // corner in the DIB is (srcX, srcY) to the device at the logical point
    // (x, y). Returns the rows copied, 0 on failure.
    int SetDIBitsToDevice(int x, int y, DWORD w, DWORD h, int srcX, int srcY, UINT startScan,
                          UINT scanCount, const void* bits, const BITMAPINFOHEADER* info, UINT usage);
    // Stretches the srcW x srcH pixel block whose lower-left corner in the DIB
    // is (srcX, srcY) into the logical destination rectangle. Returns the
    // rows copied, 0 on failure.
    int StretchDIBits(int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH,
                      const void* bits, const BITMAPINFOHEADER* info, UINT usage, DWORD rop);

    // --- Clipping ----------------------------------------------------------
    // Drawing reaches the device's surface narrowed by one clip rectangle.
    // The rectangle is kept in device units, so a later scroll origin does
    // not move it.
    struct ClipState {
        bool clipped = false;
        RECT device{};
        friend bool operator==(const ClipState&, const ClipState&) = default;
    };
    // The smallest logical rectangle around what drawing can reach now.
    RECT GetClipBox() const;
    // The same in device units.
    RECT GetDeviceClipBox() const { return DoClipBox(); }
    // Narrows the clip to its intersection with the logical rectangle.
    // NULLREGION when nothing is left to draw on, else SIMPLEREGION.
    int IntersectClipRect(const RECT& r);
    // The clip in force; restoring is SelectClip(previous).
    const ClipState& GetClip() const noexcept { return m_clip; }
    void SelectClip(const ClipState& clip);

    // --- Reading the device -------------------------------------------------
    // Copies the device pixels under a bottom-up, uncompressed 24-bit DIB
    // whose top-left corner is at the logical point (x, y), one device pixel
    // per DIB pixel, into the DIB's rows. The clip does not limit reading;
    // DIB pixels beyond the device's surface keep their values. FALSE for any
    // other DIB or a device that cannot be read.
    BOOL GetDeviceBits(int x, int y, const BITMAPINFOHEADER* info, void* bits);

protected:
    CDC(double devicePerInchX, double devicePerInchY, bool printing);

    // Hooks of the implementations. Every call arrives with logical
    // coordinates; the current objects and attributes are readable through
    // the getters above.
    virtual void DoLine(POINT from, POINT to) = 0;
    virtual void DoPolyline(const POINT* points, int count) = 0;
    virtual void DoRectangle(const RECT& r) = 0;
    virtual void DoEllipse(const RECT& r) = 0;
    virtual void DoText(POINT at, std::string_view text) = 0;
    // Width and height of the text in the current font, and its ascent, all
    // in logical units.
    virtual SIZE DoTextExtent(std::string_view text, int* ascent) = 0;
    // Draws the source block, given in top-down pixel rows (top = row 0 at
    // the top of the picture), into the logical rectangle.
    virtual bool DoDib(const RECT& dest, const BITMAPINFOHEADER* info, const void* bits, const RECT& source,
                       bool stretch) = 0;
    // The device-unit rectangle drawing can reach with the clip in force.
    virtual RECT DoClipBox() const = 0;
    // Puts the clip in force (device units), replacing the previous one.
    virtual void DoSelectClip(const ClipState& clip) = 0;
    // Fills a bottom-up 24-bit DIB (already checked) with the device pixels
    // from the device point at; pixels off the surface are left alone.
    virtual bool DoReadBits(POINT at, const BITMAPINFOHEADER* info, BYTE* bits) = 0;
    // Called after a font was selected, so an implementation can prepare it.
    virtual void OnFontChanged() {}

    static CPen StockPen() noexcept;
    static CBrush StockBrush() noexcept;
    static CFont StockFont() noexcept;

private:
    double m_dpiX;
    double m_dpiY;
    bool m_printing;
    CDCAttachment* m_attachment = nullptr;
    POINT m_origin{};
    CPen m_pen;
    CBrush m_brush;
    CFont m_font;
    CPalette m_palette;
    COLORREF m_textColor = 0x000000;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    UINT m_textAlign = TA_LEFT | TA_TOP;
    int m_stretchMode = BLACKONWHITE;
    POINT m_position{};
    ClipState m_clip;
    // Extents by the selected LOGFONT's bytes followed by the text.
    std::unordered_map<std::string, SIZE> m_extents;
};
