// Where the paper's top-left corner lies on a printout's page. A printout
// that puts each point at its distance from the paper's edge shifts its
// drawing by this corner. On GTK the toolkit moves its printer context's
// origin by the margins of the sheet as it is turned, and the framework
// takes back only the page set-up's unturned left and top margins; on a
// landscape sheet whose margins differ the origin is left off the paper's
// corner while the paper rectangle the printout gets says it is on it. The
// corner is therefore read from the printer context itself.
#pragma once

#include <wx/gdicmn.h>

class wxPrintout;

// The paper's top-left corner from the printout's logical origin, in printer
// pixels. For a preview, or a printer context turned by a rotation, the
// printout's own paper rectangle's corner.
wxPoint PaperCornerPixels(wxPrintout& printout);
