#include "platform/dc/printout.h"

#include <gtk/gtk.h>
#include <wx/dc.h>
#include <wx/dcprint.h>
#include <wx/gtk/print.h>

namespace {

// The print settings of the toolkit's printer context, whose native part
// holds the print job. The framework keeps them to the context (a protected
// member); the member is reached through a pointer to it, which a class
// derived from the context may take.
struct PrinterContextSettings : wxGtkPrinterDCImpl {
    static wxPrintData& Of(wxGtkPrinterDCImpl& context)
    {
        return (context.*(&PrinterContextSettings::GetPrintData))();
    }
};

// Runs once the framework has set the job's page count (in "begin-print"),
// before GTK works out the pages to print from it.
gboolean OnPaginate(GtkPrintOperation* operation, GtkPrintContext*, gpointer pages)
{
    GtkPrintSettings* settings = gtk_print_operation_get_print_settings(operation);
    if (settings && gtk_print_settings_get_print_pages(settings) == GTK_PRINT_PAGES_RANGES)
        gtk_print_operation_set_n_pages(operation, GPOINTER_TO_INT(pages));
    return TRUE;
}

} // namespace

void CPrintout::OnBeginPrinting()
{
    wxPrintout::OnBeginPrinting();
    auto* printer = dynamic_cast<wxPrinterDC*>(GetDC());
    auto* gtkPrinter = printer ? dynamic_cast<wxGtkPrinterDCImpl*>(printer->GetImpl()) : nullptr;
    auto* native =
        gtkPrinter ? dynamic_cast<wxGtkPrintNativeData*>(PrinterContextSettings::Of(*gtkPrinter).GetNativeData())
                   : nullptr;
    GtkPrintOperation* operation = native ? native->GetPrintJob() : nullptr;
    if (!operation || IsPreview())
        return;
    // The framework draws GTK's page n (from 0) as the printout's page
    // minPage + n, for a range as for all pages.
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    GetPageInfo(&minPage, &maxPage, &from, &to);
    if (maxPage < minPage)
        return;
    g_signal_connect(operation, "paginate", G_CALLBACK(OnPaginate), GINT_TO_POINTER(maxPage - minPage + 1));
}

bool CPrintout::UsePrinterPixels()
{
    wxDC* dc = GetDC();
    int pageW = 0, pageH = 0;
    GetPageSizePixels(&pageW, &pageH);
    if (!dc || pageW <= 0 || pageH <= 0)
        return false;
    // The printer's context is the page's size; a preview's is smaller.
    int dcW = 0, dcH = 0;
    dc->GetSize(&dcW, &dcH);
    const double scale = static_cast<double>(dcW) / pageW;
    dc->SetUserScale(scale, scale);
    return true;
}
