// A view's File > Print and its print command without a dialog, the same for
// every view that prints: when the run prints to a file (ORDAVO_PRINT_TO_FILE)
// the view draws its sheets into the run's PDF, with no dialog and no
// printer; otherwise its printout goes through wx printing, with the print
// dialog first when asked. A PDF that cannot be written is reported through
// the message service. File > Print Preview shows the view's printout with
// the run's printer settings, as a print takes them.
#pragma once

#include <functional>

class CPdfDocument;
class wxPrintDialogData;
class wxPrintPreview;
class wxView;

// drawSheets begins, draws and ends the view's sheets on the document (it
// may stop once the document fails). True when the sheets were printed.
bool PrintView(wxView& view, bool prompt, const std::function<void(CPdfDocument&)>& drawSheets);

// Opens a print preview window over the view's printout (its Print button
// prints on the printer). Null, after a message, when it cannot be shown.
wxPrintPreview* PreviewView(wxView& view);

// Opens a print preview window over a preview that makeWith builds from the
// run's printer settings (a view's own preview kind). Null, after a message,
// when it cannot be shown.
wxPrintPreview* ShowPrintPreview(const std::function<wxPrintPreview*(wxPrintDialogData&)>& makeWith);
