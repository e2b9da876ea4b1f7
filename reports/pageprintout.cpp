/*
 * Prints one tall page image across as many sheets as it needs. SheetLayout works the margins,
 * scale and sheet count out afresh from the printer's page size and resolution each time it is
 * called, so GetPageInfo, HasPage and OnPrintPage always agree. OnPrintPage then draws the sheet's
 * horizontal slice of the image at that scale.
 */
#include "reports/pageprintout.h"

#include <algorithm>
#include <cmath>

#include <wx/bitmap.h>
#include <wx/dc.h>

namespace reports {

CPageImagePrintout::CPageImagePrintout(const wxImage& page, double pixelsPerInch, const wxString& title)
    : CPrintout(title), m_page(page), m_pixelsPerInch(pixelsPerInch > 0 ? pixelsPerInch : 96)
{
}

CPageImagePrintout::Layout CPageImagePrintout::SheetLayout() const
{
    Layout layout;
    int pageWidth = 0, pageHeight = 0, ppiX = 0, ppiY = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    GetPPIPrinter(&ppiX, &ppiY);
    if (pageWidth <= 0 || pageHeight <= 0 || ppiX <= 0 || ppiY <= 0 || !m_page.IsOk())
        return layout;
    // The paper may reach past the printable page (its rectangle then starts
    // before the page's corner): the margins are measured from the paper's edge.
    wxRect paper = GetPaperRectPixels();
    if (paper.IsEmpty())
        paper = wxRect(0, 0, pageWidth, pageHeight);
    // Half an inch off each side of the paper, clipped to the printable page; when nothing is
    // left, the whole page is used.
    wxRect area = paper.Deflate(ppiX / 2, ppiY / 2).Intersect(wxRect(0, 0, pageWidth, pageHeight));
    if (area.IsEmpty())
        area = wxRect(0, 0, pageWidth, pageHeight);
    layout.area = area;
    // At 600 printer pixels per inch and 96 per image pixel the scale is 6.25, but a
    // 4500-pixel-wide area and an 800-pixel-wide image give 5.625, the smaller, so the image
    // shrinks to fit; 6000 rows of area then hold 1066 image rows, and a 2500-row image needs 3
    // sheets.
    layout.scale = std::min(ppiX / m_pixelsPerInch, double(area.width) / m_page.GetWidth());
    layout.rowsPerSheet = std::max(1, static_cast<int>(area.height / layout.scale));
    layout.sheets = std::max(1, (m_page.GetHeight() + layout.rowsPerSheet - 1) / layout.rowsPerSheet);
    return layout;
}

void CPageImagePrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *pageFrom = 1;
    *maxPage = *pageTo = SheetLayout().sheets;
}

bool CPageImagePrintout::HasPage(int page)
{
    return page >= 1 && page <= SheetLayout().sheets;
}

bool CPageImagePrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    const Layout layout = SheetLayout();
    if (!dc || !m_page.IsOk() || page < 1 || page > layout.sheets)
        return false;
    // The sheet is drawn in the printer's pixels whatever the DC's own size
    // (a preview draws smaller), then the image at its scale on that.
    int pageWidth = 0, pageHeight = 0, dcWidth = 0, dcHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    dc->GetSize(&dcWidth, &dcHeight);
    // Both ratios are 1 when the DC is the printer's own page; in a preview they shrink the
    // drawing to the preview's size.
    const double toDeviceX = double(dcWidth) / pageWidth, toDeviceY = double(dcHeight) / pageHeight;
    dc->SetDeviceOrigin(0, 0);
    dc->SetLogicalOrigin(0, 0);
    dc->SetUserScale(toDeviceX * layout.scale, toDeviceY * layout.scale);
    const int top = (page - 1) * layout.rowsPerSheet;
    // In the example, sheet 3 starts at row 2132 and takes only the 368 rows left.
    const int rows = std::min(layout.rowsPerSheet, m_page.GetHeight() - top);
    const wxBitmap slice(m_page.GetSubImage(wxRect(0, top, m_page.GetWidth(), rows)));
    // The user scale applies to these coordinates as well, so the margin's corner is divided by
    // the scale to land at area.x and area.y printer pixels.
    dc->DrawBitmap(slice, static_cast<wxCoord>(std::lround(layout.area.x / layout.scale)),
                   static_cast<wxCoord>(std::lround(layout.area.y / layout.scale)));
    return true;
}

} // namespace reports
