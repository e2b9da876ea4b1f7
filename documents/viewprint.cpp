/*
 * Prints and previews any document view. PrintView takes one of two paths: when
 * PrintToFileDocument yields a PDF, the view's drawSheets callback fills it and no dialog or
 * printer is used; otherwise a wx printer runs the view's printout. After a successful print, the
 * dialog's settings are written back into ApplicationPrintData, so later prints and previews start
 * from them. ShowPrintPreview builds its preview from a copy of those settings and opens it in a
 * preview frame; PreviewView supplies the view's printouts to it.
 */
#include "documents/viewprint.h"

#include <memory>

#include <wx/app.h>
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
        // The document is checked before drawing so a document that has already failed is not
        // drawn into, and checked again afterwards because drawSheets may fail it; either failure
        // ends in the message below.
        if (pdf->IsOk())
            drawSheets(*pdf);
        if (pdf->IsOk())
            return true;
        ShowMessage("Unable to print to " + TextFromPath(pdf->Path()) + ": " + pdf->Error(),
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    wxPrintDialogData dialogData(ApplicationPrintData());
    // Without a prompt, a direct printer must first be chosen into the print data; when
    // ChooseDirectPrinter refuses, nothing prints.
    if (!prompt && !ChooseDirectPrinter(dialogData.GetPrintData()))
        return false;
    wxPrinter printer(&dialogData);
    // The printout is owned here and released when the function returns, after Print has finished
    // with it.
    const std::unique_ptr<wxPrintout> printout(view.OnCreatePrintout());
    const bool printed = printer.Print(view.GetFrame(), printout.get(), prompt);
    if (printed)
        ApplicationPrintData() = printer.GetPrintDialogData().GetPrintData();
    return printed;
}

wxPrintPreview* ShowPrintPreview(const std::function<wxPrintPreview*(wxPrintDialogData&)>& makeWith)
{
    // The framework's own preview would start from settings of its own, which
    // File > Print Setup and the orientation question never change.
    wxPrintDialogData dialogData(ApplicationPrintData());
    wxPrintPreview* preview = makeWith(dialogData);
    // A preview that is not usable is deleted here; a usable one is handed to the preview frame
    // and returned.
    if (!preview->IsOk()) {
        delete preview;
        ShowMessage("There was a problem previewing.\nPerhaps your current printer is not set correctly?",
                    MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    auto* frame = new wxPreviewFrame(preview, top, "Print Preview", wxDefaultPosition, wxSize(800, 900));
    frame->Initialize();
    frame->Show();
    return preview;
}

wxPrintPreview* PreviewView(wxView& view)
{
    return ShowPrintPreview([&view](wxPrintDialogData& data) {
        // Two printouts from the view: the first is drawn in the preview, the second is used when
        // the preview's Print button prints.
        return new wxPrintPreview(view.OnCreatePrintout(), view.OnCreatePrintout(), &data);
    });
}
