// The base of the program's printouts, which keeps a page range chosen in
// GTK's print dialog printing the pages asked for. The framework tells GTK's
// print operation that the job has as many pages as the range is long, while
// GTK still numbers the pages from the document's first and drops those past
// that count: of three pages, range 2-3 printed page 2 only and range 3
// nothing. Once the framework has set that count, the printout gives the
// operation the document's own page count back, so GTK picks the range's
// pages out of the whole document. A print of all pages, of the current
// page, and the print preview are left as the framework makes them. The
// framework begins and ends the document (OnBeginDocument, OnEndDocument)
// around the first range only, so a printout does nothing there that later
// ranges' pages rely on.
//
// A printout draws its page in printer pixels (GetPageSizePixels) on the
// context it is given: UsePrinterPixels scales a preview's smaller context
// so the page lands where it does on paper.
#pragma once

#include <wx/prntbase.h>

class CPrintout : public wxPrintout {
public:
    using wxPrintout::wxPrintout;

    // A printout that overrides this calls it first.
    void OnBeginPrinting() override;

protected:
    // Scales the printout's context (the printer's, or a preview's) to the
    // page's printer pixels across the paper's width. False when there is no
    // context or no page size.
    bool UsePrinterPixels();
};
