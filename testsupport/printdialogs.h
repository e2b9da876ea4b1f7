// GTK's print and page setup dialogs answered by a test instead of a
// person, and print settings that send a print into a PDF through GTK's
// file printer. Everything here runs on the GUI thread, inside the
// toolkit's loop that the dialog under test spins; each answerer polls
// every 20 ms while it lives and stops when it is destroyed.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <wx/cmndata.h>
#include <wx/gtk/print.h>

namespace printdialogs {

// Calls answer with each shown top-level window of GTK type typeName.
inline void ForEachShownDialog(std::string_view typeName, const std::function<void(GtkWidget*)>& answer)
{
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (std::string_view(G_OBJECT_TYPE_NAME(w->data)) == typeName && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            answer(GTK_WIDGET(w->data));
    g_list_free(windows);
}

// Sets data to print on GTK's file printer into a PDF at pdf; gives the
// toolkit's settings it holds (owned by data).
inline GtkPrintSettings* PrintToFileInto(wxPrintData& data, const std::filesystem::path& pdf)
{
    data.SetPrinterName("Print to File");
    data.ConvertToNative();
    GtkPrintSettings* settings = static_cast<wxGtkPrintNativeData*>(data.GetNativeData())->GetPrintConfig();
    gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    g_free(uri);
    return settings;
}

// Answers the print dialog while it lives as a person would: the page
// ranges typed in (none: all pages), or what choose does in it, then Print
// once the file printer the settings name is chosen.
class PrintDialogAnswer {
public:
    using Choice = std::function<void(GtkPrintUnixDialog*)>;

    explicit PrintDialogAnswer(std::vector<GtkPageRange> ranges = {}, Choice choose = {})
        : m_ranges(std::move(ranges)), m_choose(std::move(choose)),
          m_source(g_timeout_add(20, &PrintDialogAnswer::Check, this))
    {
    }
    ~PrintDialogAnswer() { g_source_remove(m_source); }
    PrintDialogAnswer(const PrintDialogAnswer&) = delete;
    PrintDialogAnswer& operator=(const PrintDialogAnswer&) = delete;

private:
    static gboolean Check(gpointer data)
    {
        auto* self = static_cast<PrintDialogAnswer*>(data);
        ForEachShownDialog("GtkPrintUnixDialog", [self](GtkWidget* widget) {
            auto* dialog = GTK_PRINT_UNIX_DIALOG(widget);
            GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
            if (!printer || std::string_view(gtk_printer_get_name(printer)) != "Print to File")
                return;
            if (!self->m_ranges.empty()) {
                GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
                gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_RANGES);
                gtk_print_settings_set_page_ranges(settings, self->m_ranges.data(),
                                                   static_cast<int>(self->m_ranges.size()));
                gtk_print_unix_dialog_set_settings(dialog, settings);
                g_object_unref(settings);
            }
            if (self->m_choose)
                self->m_choose(dialog);
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        });
        return G_SOURCE_CONTINUE;
    }

    std::vector<GtkPageRange> m_ranges;
    Choice m_choose;
    guint m_source;
};

// Closes the page setup dialog with Apply once it shows, after look has
// seen it.
class PageSetupAnswer {
public:
    using Look = std::function<void(GtkPageSetupUnixDialog*)>;

    explicit PageSetupAnswer(Look look)
        : m_look(std::move(look)), m_source(g_timeout_add(20, &PageSetupAnswer::Check, this))
    {
    }
    ~PageSetupAnswer() { g_source_remove(m_source); }
    PageSetupAnswer(const PageSetupAnswer&) = delete;
    PageSetupAnswer& operator=(const PageSetupAnswer&) = delete;

private:
    static gboolean Check(gpointer data)
    {
        auto* self = static_cast<PageSetupAnswer*>(data);
        ForEachShownDialog("GtkPageSetupUnixDialog", [self](GtkWidget* dialog) {
            self->m_look(GTK_PAGE_SETUP_UNIX_DIALOG(dialog));
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        });
        return G_SOURCE_CONTINUE;
    }

    Look m_look;
    guint m_source;
};

} // namespace printdialogs
