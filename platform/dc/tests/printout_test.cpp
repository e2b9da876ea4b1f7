// The program's printouts printed through the framework's printer and GTK's
// print dialog, answered by the test with a page range and "Print to File",
// into a PDF read back with poppler-utils: the pages asked for are printed.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <gtest/gtest.h>
#include <wx/cmndata.h>
#include <wx/dc.h>
#include <wx/gtk/print.h>
#include <wx/print.h>

#include "platform/dc/printout.h"
#include "testsupport/guienv.h"
#include "testsupport/pdftools.h"
#include "testsupport/testfolder.h"

namespace {

// A document of `pages` sheets, each saying which it is.
class SheetsPrintout : public CPrintout {
public:
    explicit SheetsPrintout(int pages) : CPrintout("Sheets"), m_pages(pages) {}

    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override
    {
        *minPage = *pageFrom = 1;
        *maxPage = *pageTo = m_pages;
    }
    bool HasPage(int page) override { return page >= 1 && page <= m_pages; }
    bool OnPrintPage(int page) override
    {
        m_printed.push_back(page);
        wxDC* dc = GetDC();
        if (!dc)
            return false;
        dc->SetFont(wxFontInfo(24));
        dc->DrawText(wxString::Format("Sheet%d", page), 200, 200);
        return true;
    }
    const std::vector<int>& Printed() const { return m_printed; }

private:
    int m_pages;
    std::vector<int> m_printed;
};

// Answers the print dialog while it lives as a person would: the page
// ranges typed in (none: all pages), then Print once the file printer the
// settings name is chosen.
class PrintDialogAnswer {
public:
    explicit PrintDialogAnswer(std::vector<GtkPageRange> ranges)
        : m_ranges(std::move(ranges)), m_source(g_timeout_add(20, &PrintDialogAnswer::Check, this))
    {
    }
    ~PrintDialogAnswer() { g_source_remove(m_source); }
    PrintDialogAnswer(const PrintDialogAnswer&) = delete;
    PrintDialogAnswer& operator=(const PrintDialogAnswer&) = delete;

private:
    static gboolean Check(gpointer data)
    {
        auto* self = static_cast<PrintDialogAnswer*>(data);
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            if (std::string_view(G_OBJECT_TYPE_NAME(w->data)) != "GtkPrintUnixDialog" ||
                !gtk_widget_get_visible(GTK_WIDGET(w->data)))
                continue;
            auto* dialog = GTK_PRINT_UNIX_DIALOG(w->data);
            GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
            if (!printer || std::string_view(gtk_printer_get_name(printer)) != "Print to File")
                continue;
            if (!self->m_ranges.empty()) {
                GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
                gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_RANGES);
                gtk_print_settings_set_page_ranges(settings, self->m_ranges.data(),
                                                   static_cast<int>(self->m_ranges.size()));
                gtk_print_unix_dialog_set_settings(dialog, settings);
                g_object_unref(settings);
            }
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        }
        g_list_free(windows);
        return G_SOURCE_CONTINUE;
    }

    std::vector<GtkPageRange> m_ranges;
    guint m_source;
};

// Prints printout through the print dialog, answered with ranges (pages
// from 0), on GTK's file printer into pdf.
bool PrintToPdf(SheetsPrintout& printout, const std::vector<GtkPageRange>& ranges, const std::filesystem::path& pdf)
{
    wxPrintData data;
    data.SetPrinterName("Print to File");
    data.ConvertToNative();
    GtkPrintSettings* settings = static_cast<wxGtkPrintNativeData*>(data.GetNativeData())->GetPrintConfig();
    gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    g_free(uri);
    wxPrintDialogData dialogData(data);
    wxPrinter printer(&dialogData);
    PrintDialogAnswer answer(ranges);
    return printer.Print(nullptr, &printout, true);
}

// The sheet numbers on the PDF's pages, in order.
std::vector<int> SheetsIn(const std::filesystem::path& pdf)
{
    std::vector<int> sheets;
    const int pages = pdftools::PageCount(pdf);
    for (int page = 1; page <= pages; ++page) {
        const std::string text = pdftools::Capture("pdftotext -f " + std::to_string(page) + " -l " +
                                                   std::to_string(page) + " " + pdftools::Quote(pdf.string()) +
                                                   " - 2>/dev/null");
        const auto at = text.find("Sheet");
        sheets.push_back(at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 5));
    }
    return sheets;
}

} // namespace

TEST(Printout, ThePagesOfTheRangeChosenInThePrintDialogAreThePagesPrinted)
{
    struct Case {
        const char* typed;
        int pages;
        std::vector<GtkPageRange> ranges;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"all pages", 3, {}, {1, 2, 3}},
        {"1-2", 3, {{0, 1}}, {1, 2}},
        {"2-3", 3, {{1, 2}}, {2, 3}},
        {"3", 3, {{2, 2}}, {3}},
        {"1,3", 3, {{0, 0}, {2, 2}}, {1, 3}},
        {"2-4", 7, {{1, 3}}, {2, 3, 4}},
        {"2,5-6", 7, {{1, 1}, {4, 5}}, {2, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " of " << c.pages);
        TempFolder folder;
        const std::filesystem::path pdf = folder / "sheets.pdf";
        SheetsPrintout printout(c.pages);
        ASSERT_TRUE(PrintToPdf(printout, c.ranges, pdf));
        EXPECT_EQ(printout.Printed(), c.expected);
        ASSERT_TRUE(std::filesystem::exists(pdf));
        EXPECT_EQ(SheetsIn(pdf), c.expected);
    }
}
