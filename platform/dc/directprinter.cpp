#include "platform/dc/directprinter.h"

#include <list>
#include <thread>

#include <gtk/gtkunixprint.h>
#include <wx/cmndata.h>
#include <wx/utils.h>

#include "platform/services/messagebox.h"

namespace {

struct Lookup {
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
    if (!gtk_printer_is_default(printer))
        return FALSE;
    static_cast<Lookup*>(data)->name = gtk_printer_get_name(printer);
    return TRUE; // no further printers
}

void OnListDone(gpointer data)
{
    auto* lookup = static_cast<Lookup*>(data);
    lookup->done = true;
}

} // namespace

wxPrintData& ApplicationPrintData()
{
    static wxPrintData data;
    return data;
}

std::optional<std::string> FindDefaultPrinter(std::chrono::milliseconds wait)
{
    std::list<Lookup>& pending = Pending();
    std::erase_if(pending, [](const Lookup& l) { return l.done; });
    Lookup& lookup = pending.emplace_back();
    // The loop turns below so GTK can hear from the print service; the
    // windows still draw then but take no key, click or close until the
    // look-up ends, as under a modal step: a command run there could close
    // the form being printed or quit the program under the print.
    wxWindowDisabler disabled;
    wxBusyCursor busy;
    gtk_enumerate_printers(OnPrinter, &lookup, OnListDone, FALSE);
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!lookup.done && !lookup.name && std::chrono::steady_clock::now() < until) {
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::optional<std::string> name = lookup.name;
    // The entry itself is dropped once GTK is done with it (next lookup).
    return name;
}

bool ChooseDirectPrinter(wxPrintData& data, std::chrono::milliseconds wait)
{
    if (!data.GetPrinterName().empty())
        return true;
    if (const std::optional<std::string> name = FindDefaultPrinter(wait)) {
        data.SetPrinterName(wxString::FromUTF8(*name));
        return true;
    }
    ShowMessage("There is no default printer to print on, or the desktop's print service does not answer.\n"
                "Choose a printer with File > Print.",
                MB_OK | MB_ICONEXCLAMATION);
    return false;
}
