// Where the verification view cuts a field's images from its scanned page:
// the runs of cells of a check box or text box, each run named and laid out
// as the form draws the field (Date US as month, day and year two cells each,
// half a cell apart, ...). Positions are the form's own inches; the view
// makes them relative to the page's "TopLeft1" mark before cutting. No
// window is involved.
#pragma once

#include <string>
#include <vector>

#include "imaging/page/formimageprocessor.h"

class CFormItem;

namespace verification {

struct CellRun {
    std::string name;  // the field name, with the run's suffix ("BornMonth")
    FieldLayout layout; // the first cell's rectangle, the cell count and steps
};

// The runs of cells of a check box (a row of boxes per run) or a text box
// (by field type); empty for any other item and for a field without cells.
std::vector<CellRun> FieldCellRuns(const CFormItem& item);

} // namespace verification
