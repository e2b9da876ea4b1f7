/*
 * Converts between form units and canvas pixels for the form views. FormDevicePerThousand gives
 * the scale that the other mappings take, and the point mappings pass through the canvas's scroll
 * offset. The scroll and cursor helpers read the form's size and units from CFormsDoc.
 */
#include "documents/formmapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/scrolwin.h>

#include "formmodel/formsdoc.h"
#include "platform/dc/dc.h"
#include "shell/mainframe.h"

double CanvasPixelsPerInch(wxWindow& canvas)
{
    const wxClientDC dc(&canvas);
    const int devicePPI = dc.GetPPI().y; // the device's pixels, scale x 96
    // Divides out the desktop scale: a device at 192 dpi with scale 2 gives 96, and a DC that
    // reports no resolution gives 96.
    const double scale = canvas.GetContentScaleFactor();
    return devicePPI > 0 ? devicePPI / (scale > 0 ? scale : 1.0) : 96.0;
}

double FormDevicePerThousand(double screenPPI, double zoom, int unitsPerInch) noexcept
{
    // With unitsPerInch equal to CDC::kUnitsPerInch this is screenPPI x zoom, e.g. 96 x 1.5 = 144;
    // a non-positive unitsPerInch is taken as 1000.
    return screenPPI * zoom * CDC::kUnitsPerInch / (unitsPerInch > 0 ? unitsPerInch : 1000);
}

POINT FormPointFromClient(const wxScrolledWindow* canvas, wxPoint client, double devicePerThousand)
{
    // Unscrolling first gives a point on the whole form rather than on its visible part; the
    // result is rounded to the nearest unit and is the inverse of FormPointToClient.
    const wxPoint v = canvas ? canvas->CalcUnscrolledPosition(client) : client;
    const double scale = CDC::kUnitsPerInch / devicePerThousand;
    return POINT{ClampToInt(std::llround(v.x * scale)), ClampToInt(std::llround(v.y * scale))};
}

wxPoint FormPointToClient(const wxScrolledWindow* canvas, POINT form, double devicePerThousand)
{
    const double scale = devicePerThousand / CDC::kUnitsPerInch;
    const wxPoint v(ClampToInt(std::llround(form.x * scale)), ClampToInt(std::llround(form.y * scale)));
    return canvas ? canvas->CalcScrolledPosition(v) : v;
}

wxRect FormRectToClient(const wxScrolledWindow* canvas, const RECT& form, double devicePerThousand)
{
    const wxPoint a = FormPointToClient(canvas, POINT{form.left, form.top}, devicePerThousand);
    const wxPoint b = FormPointToClient(canvas, POINT{form.right, form.bottom}, devicePerThousand);
    // Min and abs give a non-negative width and height even when the rectangle's corners are
    // reversed.
    return wxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

void SetFormScrollSizes(wxScrolledWindow& canvas, const CFormsDoc& doc, double devicePerThousand)
{
    const double scale = devicePerThousand / CDC::kUnitsPerInch;
    // Every page, the last one included, adds kPageGap below it.
    const double height = static_cast<double>(doc.m_pageCount) * (doc.m_height + kPageGap);
    canvas.SetVirtualSize(ClampToInt(std::llround(doc.m_width * scale)), ClampToInt(std::llround(height * scale)));
}

void ShowFormCursorPosition(CMainFrame& main, const CFormsDoc& doc, POINT form)
{
    double x = form.x / static_cast<double>(doc.m_unitsPerInch);
    double y = form.y / static_cast<double>(doc.m_unitsPerInch);
    // Example: 1500 units at 1000 per inch give 1.5, shown as 3.81 on a metric form.
    if (doc.m_metricUnits == 1) {
        x *= 2.54;
        y *= 2.54;
    }
    main.m_cursorXInches = x;
    main.m_cursorYInches = y;
}

void ClearToFormPaper(wxDC& dc)
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
}
