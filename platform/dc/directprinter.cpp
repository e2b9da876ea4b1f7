#include "platform/dc/directprinter.h"

#include <list>
#include <string_view>
#include <thread>

#include <gtk/gtkunixprint.h>
#include <wx/cmndata.h>
#include <wx/gtk/print.h>
#include <wx/math.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/utils.h>

#include "platform/services/messagebox.h"
#include "platform/wxtext.h"

namespace {

struct Lookup {
    std::string wanted; // the printer looked for; empty: the default printer
    std::optional<std::string> name;
    bool done = false;
};

// Lookups GTK still holds: one that timed out stays here until GTK lets it
// go, which it never does while the print service stays silent.
std::list<Lookup>& Pending()
{
    static std::list<Lookup> pending;
    return pending;
}

gboolean OnPrinter(GtkPrinter* printer, gpointer data)
{
    auto* lookup = static_cast<Lookup*>(data);
    // A print without the dialog passes over virtual printers (Print to File)
    // whatever their name, and then waits on every print backend.
    const bool found = lookup->wanted.empty()
                           ? gtk_printer_is_default(printer)
                           : !gtk_printer_is_virtual(printer) && lookup->wanted == gtk_printer_get_name(printer);
    if (!found)
        return FALSE;
    lookup->name = gtk_printer_get_name(printer);
    return TRUE; // no further printers
}

void OnListDone(gpointer data)
{
    auto* lookup = static_cast<Lookup*>(data);
    lookup->done = true;
}

// GTK's print dialog, opened on Print to File with Postscript as the format
// the last print left, reads memory its format buttons have just freed (the
// Postscript button, being turned on, first passes the choice through PDF).
// Such settings go on as PDF instead, and the file's extension follows as the
// dialog itself changes it when the format changes; PDF and SVG go on as they
// are.
void LeavePostscriptFileFormat(wxPrintData& data)
{
    auto* native = wxDynamicCast(data.GetNativeData(), wxGtkPrintNativeData);
    GtkPrintSettings* settings = native ? native->GetPrintConfig() : nullptr;
    if (!settings)
        return;
    const char* format = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
    if (!format || std::string_view(format) != "ps")
        return;
    gtk_print_settings_unset(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
    if (const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI)) {
        std::string file = uri;
        if (file.ends_with(".ps")) {
            file.replace(file.size() - 2, 2, "pdf");
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, file.c_str());
        }
    }
}

// A paper of the user's own (no standard paper) comes back from the
// toolkit's dialogs as a size in tenths of a millimetre, which the toolkit
// hands to the next dialog or print as millimetres: the paper grew tenfold
// at each pass. Such a size is taken again, in millimetres, from the paper
// the settings hold; a standard paper and the unset starting paper keep what
// they have.
void KeepCustomPaperInMillimetres(wxPrintData& data)
{
    if (data.GetPaperId() != wxPAPER_NONE || data.GetPaperSize().x <= 0 || data.GetPaperSize().y <= 0)
        return;
    auto* native = wxDynamicCast(data.GetNativeData(), wxGtkPrintNativeData);
    GtkPrintSettings* settings = native ? native->GetPrintConfig() : nullptr;
    GtkPaperSize* paper = settings ? gtk_print_settings_get_paper_size(settings) : nullptr;
    if (!paper)
        return;
    data.SetPaperSize(wxSize(wxRound(gtk_paper_size_get_width(paper, GTK_UNIT_MM)),
                             wxRound(gtk_paper_size_get_height(paper, GTK_UNIT_MM))));
    gtk_paper_size_free(paper);
}

// Settings that hold no paper yet take the paper of the user's locale
// (LC_PAPER), which the toolkit's print dialog would start from anyway: the
// framework's print preview knows a paper by its id alone and otherwise
// showed an A4 sheet while the print went on letter.
void StartFromLocalePaper(wxPrintData& data)
{
    const wxSize size = data.GetPaperSize();
    if (data.GetPaperId() != wxPAPER_NONE || (size.x > 0 && size.y > 0) || !wxThePrintPaperDatabase)
        return;
    GtkPaperSize* paper = gtk_paper_size_new(gtk_paper_size_get_default());
    if (!paper)
        return;
    // The database's sizes are in tenths of a millimetre.
    const wxSize tenths(wxRound(gtk_paper_size_get_width(paper, GTK_UNIT_MM) * 10),
                        wxRound(gtk_paper_size_get_height(paper, GTK_UNIT_MM) * 10));
    gtk_paper_size_free(paper);
    if (const wxPrintPaperType* type = wxThePrintPaperDatabase->FindPaperType(tenths))
        data.SetPaperId(type->GetId());
}

} // namespace

wxPrintData& ApplicationPrintData()
{
    static wxPrintData data;
    // The prints store what their dialog leaves straight into data, so it is
    // looked over each time it is handed out.
    LeavePostscriptFileFormat(data);
    KeepCustomPaperInMillimetres(data);
    StartFromLocalePaper(data);
    return data;
}

namespace {

// Looks for the printer wanted (empty: the default printer) among those GTK's
// print backends list, for at most wait; the name of the printer found. The
// loop turns meanwhile so GTK can hear from the print service; the windows
// still draw then but take no key, click or close until the look-up ends, as
// under a modal step: a command run there could close the form being printed
// or quit the program under the print.
std::optional<std::string> LookUpPrinter(const std::string& wanted, std::chrono::milliseconds wait)
{
    std::list<Lookup>& pending = Pending();
    std::erase_if(pending, [](const Lookup& l) { return l.done; });
    Lookup& lookup = pending.emplace_back();
    lookup.wanted = wanted;
    wxWindowDisabler disabled;
    wxBusyCursor busy;
    gtk_enumerate_printers(OnPrinter, &lookup, OnListDone, FALSE);
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!lookup.done && !lookup.name && std::chrono::steady_clock::now() < until) {
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The entry itself is dropped once GTK is done with it (next lookup).
    return lookup.name;
}

} // namespace

std::optional<std::string> FindDefaultPrinter(std::chrono::milliseconds wait)
{
    return LookUpPrinter(std::string(), wait);
}

bool ChooseDirectPrinter(wxPrintData& data, std::chrono::milliseconds wait)
{
    if (const wxString named = data.GetPrinterName(); !named.empty()) {
        // GTK's print without the dialog looks for the printer it is given until
        // every print backend has listed its printers, which never ends while the
        // desktop's print service does not answer.
        if (LookUpPrinter(named.utf8_string(), wait))
            return true;
        ShowMessage("The printer \"" + FromWx(named) +
                        "\" cannot be printed on without the print dialog, or the desktop's print service does "
                        "not answer.\nChoose a printer with File > Print.",
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (const std::optional<std::string> name = FindDefaultPrinter(wait)) {
        data.SetPrinterName(wxString::FromUTF8(*name));
        return true;
    }
    ShowMessage("There is no default printer to print on, or the desktop's print service does not answer.\n"
                "Choose a printer with File > Print.",
                MB_OK | MB_ICONEXCLAMATION);
    return false;
}
