// The device context over a wxDC: a window, a printer or print preview, or a
// memory bitmap. Logical units are 1/1000 inch; devicePerInch says how many
// units of the wxDC make one inch (pixels per inch of a window or bitmap,
// the printer's resolution, or whatever scale a preview gives its DC).
// printing is true for a printer and for print preview alike (a wxPrintout's
// DC in both cases), so previews show the colours that will be printed.
//
// Fonts follow the height rules of LOGFONT: a negative lfHeight is the
// character (em) height, a positive one the cell height. The wxFont for each
// is sized by measuring it on this DC and correcting, so text measured here
// and drawn here is the size the drawing code computed. "Arial" is drawn as
// Liberation Sans.
//
// Device units are the wxDC's own coordinates. Clipping goes through the
// wxDC's clipping region, and the wxDC is left unclipped at the end if this
// context clipped it; reading the device blits from the wxDC into a memory
// bitmap, which works for windows and memory bitmaps but not for printers.
// A picture is scaled only for the part of it within the clip box (the
// surface when unclipped), in the pixels wxImage's scaling of the whole
// picture would give there.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <wx/dc.h>
#include <wx/font.h>

#include "platform/dc/dc.h"

class CWxDC : public CDC {
public:
    CWxDC(wxDC& dc, double devicePerInchX, double devicePerInchY, bool printing);
    ~CWxDC() override;

    wxDC& Native() noexcept { return m_dc; }
    // The wxFont this context draws a LOGFONT with.
    wxFont NativeFont(const LOGFONT& lf);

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
    void OnFontChanged() override { m_fontApplied = false; }

private:
    struct DevRect {
        double x, y, w, h;
    };
    double DevX(LONG x) const noexcept;
    double DevY(LONG y) const noexcept;
    // The shape's box in device units, shrunk by half the pen for an inside frame.
    DevRect ShapeBox(const RECT& r) const noexcept;
    void ApplyPen();
    void ApplyBrush();
    void ApplyFont();
    RECT Surface() const;
    double PenDeviceWidth() const noexcept;

    wxDC& m_dc;
    wxPen m_savedPen;
    wxBrush m_savedBrush;
    wxFont m_savedFont;
    bool m_fontApplied = false;
    std::map<std::string, wxFont> m_fonts;
};
