// How the form views (the designer and the verification view) map the form's
// units onto the pixels of their scrolled canvas: one form unit is
// canvas-dpi / units-per-inch x zoom pixels, the pages stacked downwards
// with kPageGap units between them; the white paper they draw the form on;
// and how they tell the main frame where the cursor is. Client points are
// pixels of the canvas window; a null canvas maps without scrolling.
#pragma once

#include <wx/gdicmn.h>

#include "platform/win32types.h"

class CFormsDoc;
class CMainFrame;
class wxDC;
class wxScrolledWindow;
class wxWindow;

// The window's pixels per inch in the pixels it draws and measures text in
// (96 on a usual screen). On a scaled desktop (GDK_SCALE=2) the device has
// several pixels to each of these; font heights in points, and the form's
// inch at 100%, are counted in these.
double CanvasPixelsPerInch(wxWindow& canvas);

// Canvas pixels per 1000 form units.
double FormDevicePerThousand(double screenPPI, double zoom, int unitsPerInch) noexcept;
POINT FormPointFromClient(const wxScrolledWindow* canvas, wxPoint client, double devicePerThousand);
wxPoint FormPointToClient(const wxScrolledWindow* canvas, POINT form, double devicePerThousand);
wxRect FormRectToClient(const wxScrolledWindow* canvas, const RECT& form, double devicePerThousand);
// The canvas scrolls over every page of the form.
void SetFormScrollSizes(wxScrolledWindow& canvas, const CFormsDoc& doc, double devicePerThousand);
// The form point in inches (centimetres on a metric form) for the status bar.
void ShowFormCursorPosition(CMainFrame& main, const CFormsDoc& doc, POINT form);
// Clears the canvas to the form's paper: white under any desktop theme, as
// the form prints.
void ClearToFormPaper(wxDC& dc);
