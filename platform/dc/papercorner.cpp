#include "platform/dc/papercorner.h"

#include <cairo.h>
#include <wx/dcprint.h>
#include <wx/print.h>

wxPoint PaperCornerPixels(wxPrintout& printout)
{
    const wxPoint fromFramework = printout.GetPaperRectPixels().GetTopLeft();
    wxDC* dc = printout.GetDC();
    if (!dc || !dynamic_cast<wxPrinterDC*>(dc))
        return fromFramework;
    auto* cr = static_cast<cairo_t*>(dc->GetHandle());
    if (!cr)
        return fromFramework;
    // The context's user space is the printer's pixels and its device space
    // the paper; once the framework has taken its margins back, what is left
    // of the translation is how far its origin still sits from the corner.
    cairo_matrix_t toPaper;
    cairo_get_matrix(cr, &toPaper);
    if (toPaper.xy != 0 || toPaper.yx != 0 || toPaper.xx <= 0 || toPaper.yy <= 0)
        return fromFramework;
    return fromFramework - wxPoint(wxRound(toPaper.x0 / toPaper.xx), wxRound(toPaper.y0 / toPaper.yy));
}
