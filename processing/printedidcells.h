// Whether a page shows printed digits in the first cells of a form-ID box.
//
// The program prints the digits of a form-ID box in one font and size, each
// centred in its cell on one line, so their ink spans the same rows of their
// cells and their strokes are equally wide; a stroke by hand, a fold or the
// edge of another box's border beside a box rarely matches them. The cells'
// frames cannot tell: they are printed in the dropout colour, which a
// two-colour page does not keep, and plain boxes print none.
#pragma once

#include <string_view>

#include "imaging/page/formimageprocessor.h"

namespace processing {

// True when each of the first cells of the box (its layout in form inches
// from the "TopLeft1" mark, read at the page's present scales), one for each
// of `digits`, the digits read there, holds ink whose top and bottom rows lie
// within an eighth of the digits' height of those of the box's other cells
// (their median), whose strokes are as wide as theirs within half again, and
// which closes as many counters as its digit has in the form-ID font (0, 4, 6
// and 9 one, 8 two): a sign printed beside a box, as sharp and as tall as its
// digits, is read as a digit it does not draw. False when `digits` is not
// shorter than the cell count or holds anything but digits, or none of the
// other cells holds ink. Cells are measured as cut, their pinholes filled
// (added to the page's fill count) and groups of ink smaller than a quarter
// of the cell's rows in pixels dropped as specks; not cleaned as the field
// pipeline reads them, which takes thin stroke ends near a cell's edge for
// specks.
bool LeadingCellsPrinted(CFormImageProcessor& page, const FieldLayout& box, std::string_view digits);

} // namespace processing
