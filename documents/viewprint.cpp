#include "documents/viewprint.h"

#include <memory>

#include <wx/docview.h>
#include <wx/print.h>

#include "common/programfolder.h"
#include "platform/dc/directprinter.h"
#include "platform/dc/pdfdc.h"
#include "platform/dc/printsink.h"
#include "platform/services/messagebox.h"

bool PrintView(wxView& view, bool prompt, const std::function<void(CPdfDocument&)>& drawSheets)
{
    if (CPdfDocument* pdf = PrintToFileDocument()) {
        if (pdf->IsOk())
            drawSheets(*pdf);
        if (pdf->IsOk())
            return true;
        ShowMessage("Unable to print to " + TextFromPath(pdf->Path()) + ": " + pdf->Error(),
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    wxPrintDialogData dialogData(ApplicationPrintData());
    if (!prompt && !ChooseDirectPrinter(dialogData.GetPrintData()))
        return false;
    wxPrinter printer(&dialogData);
    const std::unique_ptr<wxPrintout> printout(view.OnCreatePrintout());
    const bool printed = printer.Print(view.GetFrame(), printout.get(), prompt);
    if (printed)
        ApplicationPrintData() = printer.GetPrintDialogData().GetPrintData();
    return printed;
}
