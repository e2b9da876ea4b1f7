// How a form looks in the designer and on paper, without any window: the
// drawing of a form with its grid, page outlines, border and items, and the
// placing of its pages on printed sheets (one page per sheet, or several
// copies of a one-page form down one sheet). The designer view paints and
// prints through these, and so does printing without a display.
//
// Units: the device context's logical units are the form's units (its units
// per inch); the caller builds the device with that scale. Pages are stacked
// top to bottom with a gap of kPageGap units.
#pragma once

#include "formmodel/formsdoc.h"
#include "platform/dc/dc.h"

class CPdfDocument;

namespace formprint {

// Pitch of the grid lines on screen: a dotted line every grid size times
// shown-every units; 0 when the form has no usable grid.
int GridStep(const CFormsDoc& doc) noexcept;

// Recomputes the cached rectangles of the items whose recalc flag is set by
// drawing them on dc, a device nobody sees (the rectangles follow the text
// metrics of that device), with the form's settings. The printing of a
// form that was never shown measures it this way first.
void MeasureItems(CDC& dc, const CFormsDoc& doc, const ItemList& items);

// Draws the form on dc: the grid (on screen, when shown), each page's outline
// (on screen), each page's border (also when printing), the band item (null
// when none) and every item from the back to the front of the list.
void DrawForm(CDC& dc, CFormsDoc& doc, CFormItem* band = nullptr);

// A form opened or created without its corner marks ("TopLeft1", or
// "TopLeft" in older forms) is a brand-new form: it gets the default marks,
// title and form-ID boxes. True when that was done.
bool PrepareNewForm(CFormsDoc& doc);

// Where the printer draws on a sheet, in form units: the height of the
// printable area and its offset from the paper's top-left corner.
struct SheetArea {
    int printableHeight = 0;
    POINT paperOffset{};
};

// Copies of a one-page form that fit down one sheet: the printable height
// over the items' height plus 100 units.
int CopiesPerSheet(const CFormsDoc& doc, int printableHeight) noexcept;

// Draws sheet `page` (1-based) of a blank print on dc, a printing device
// whose logical (0, 0) is the printable area's top-left corner. A one-page
// form prints once, or, unless oneFormPerSheet, as many copies as fit (at
// least one), each the items' height plus 100 units below the last. A page of
// a multi-page form is drawn at the paper's top with the next page cut off.
// Each form point lands at its true distance from the paper's edge.
void PrintFormSheet(CDC& dc, CFormsDoc& doc, int page, bool oneFormPerSheet, const SheetArea& area);

// The sheet a blank form is printed on when printing to a file: letter,
// turned when the form is wider than 8.5 inches, and grown to the form's page
// when the page is larger; a page larger than letter that is a paper's size
// (A4, A3, legal, tabloid, either way round) gets that paper. Inches.
struct SheetSize {
    double width = 8.5, height = 11;
};
SheetSize FileSheetSize(const CFormsDoc& doc) noexcept;

// Prints every page of the blank form into the PDF document, one sheet per
// page (several copies per sheet as above). The selection is cleared first,
// so nothing prints in the selection colour. False, with nothing more
// printed, when the document fails (its Error says why).
bool PrintBlankForm(CFormsDoc& doc, CPdfDocument& pdf, bool oneFormPerSheet);

} // namespace formprint
