// The printout of a report page from its image (pagesnapshot.h): the page at
// its size on screen, made narrower to fit within half-inch margins when it is
// wider than the paper, and cut across as many sheets as its length needs.
// It keeps its own copy of the image, so a print preview of it outlives the
// report window.
#pragma once

#include <wx/image.h>
#include <wx/prntbase.h>

#include "platform/dc/printout.h"

namespace reports {

class CPageImagePrintout : public CPrintout {
public:
    CPageImagePrintout(const wxImage& page, double pixelsPerInch, const wxString& title);

    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;

private:
    // Where the page goes on a sheet, in the printer's pixels.
    struct Layout {
        wxRect area;        // inside the margins
        double scale = 1;   // printer pixels per image pixel
        int rowsPerSheet = 1;
        int sheets = 1;
    };
    Layout SheetLayout() const;

    wxImage m_page;
    double m_pixelsPerInch;
};

} // namespace reports
