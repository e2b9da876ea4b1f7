// The program's printouts printed through the framework's printer and GTK's
// print dialog, answered by the test with a page range and "Print to File",
// into a PDF read back with poppler-utils: the pages asked for are printed;
// and what the dialogs leave, kept as the run's settings, opens them again.
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <gtest/gtest.h>
#include <wx/cmndata.h>
#include <wx/dc.h>
#include <wx/gtk/print.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include "platform/dc/directprinter.h"
#include "platform/dc/printout.h"
#include "testsupport/builtlocales.h"
#include "testsupport/guienv.h"
#include "testsupport/pdftools.h"
#include "testsupport/printdialogs.h"
#include "testsupport/testfolder.h"

namespace {

using printdialogs::ForEachShownDialog;
using printdialogs::PageSetupAnswer;
using printdialogs::PrintDialogAnswer;
using printdialogs::PrintToFileInto;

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

// The width and height of setup's paper in millimetres.
std::pair<double, double> PaperMM(GtkPageSetup* setup)
{
    return {gtk_page_setup_get_paper_width(setup, GTK_UNIT_MM), gtk_page_setup_get_paper_height(setup, GTK_UNIT_MM)};
}

// Prints printout through the print dialog, answered with ranges (pages
// from 0), on GTK's file printer into pdf.
bool PrintToPdf(SheetsPrintout& printout, const std::vector<GtkPageRange>& ranges, const std::filesystem::path& pdf)
{
    wxPrintData data;
    PrintToFileInto(data, pdf);
    wxPrintDialogData dialogData(data);
    wxPrinter printer(&dialogData);
    PrintDialogAnswer answer(ranges);
    return printer.Print(nullptr, &printout, true);
}

// The radio button of the dialog labelled label, or null.
GtkToggleButton* FindRadio(GtkWidget* widget, std::string_view label)
{
    if (GTK_IS_RADIO_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) &&
        label == gtk_button_get_label(GTK_BUTTON(widget)))
        return GTK_TOGGLE_BUTTON(widget);
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GtkToggleButton* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c && !found; c = c->next)
        found = FindRadio(GTK_WIDGET(c->data), label);
    g_list_free(children);
    return found;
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

TEST(Printout, AfterPrintingToAPostscriptFileThePrintDialogOpensAgain)
{
    // Opened on Postscript, the toolkit's dialog reads memory its format
    // buttons have just freed; the run's settings carry such a print on as
    // one to a PDF of the same name, as the dialog renames the file when the
    // format changes.
    TempFolder folder;
    const wxPrintData before = ApplicationPrintData();
    ApplicationPrintData() = wxPrintData();
    PrintToFileInto(ApplicationPrintData(), folder / "sheets.pdf");

    // Each print as the program's: from the run's settings, which keep what
    // the dialog leaves.
    const auto print = [](const PrintDialogAnswer::Choice& choose) {
        SheetsPrintout printout(1);
        wxPrintDialogData dialogData(ApplicationPrintData());
        wxPrinter printer(&dialogData);
        PrintDialogAnswer answer({}, choose);
        const bool printed = printer.Print(nullptr, &printout, true);
        if (printed)
            ApplicationPrintData() = printer.GetPrintDialogData().GetPrintData();
        return printed;
    };
    ASSERT_TRUE(print([](GtkPrintUnixDialog* dialog) {
        GtkToggleButton* postscript = FindRadio(GTK_WIDGET(dialog), "Postscript");
        ASSERT_NE(postscript, nullptr);
        gtk_toggle_button_set_active(postscript, TRUE);
    }));
    std::string head(4, '\0');
    std::ifstream(folder / "sheets.ps", std::ios::binary).read(head.data(), 4);
    EXPECT_EQ(head, "%!PS");

    std::string format;
    std::string file;
    ASSERT_TRUE(print([&](GtkPrintUnixDialog* dialog) {
        GtkPrintSettings* shown = gtk_print_unix_dialog_get_settings(dialog);
        const char* f = gtk_print_settings_get(shown, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
        format = f ? f : "";
        gchar* path =
            g_filename_from_uri(gtk_print_settings_get(shown, GTK_PRINT_SETTINGS_OUTPUT_URI), nullptr, nullptr);
        file = path ? path : "";
        g_free(path);
        g_object_unref(shown);
    }));
    EXPECT_EQ(format, "pdf");
    EXPECT_EQ(file, (folder / "sheets.pdf").string());
    EXPECT_EQ(pdftools::PageCount(folder / "sheets.pdf"), 1);
    ApplicationPrintData() = before;
}

TEST(Printout, ThePaperKeepsItsSizeThroughPrintSetupThePrintDialogAndThePrint)
{
    // Read back from the settings, the toolkit keeps a paper of the user's own
    // in tenths of a millimetre but put it into the next dialog as
    // millimetres: each pass through a dialog made it ten times larger. The
    // standard papers must come through as they are.
    struct Case {
        const char* paper;
        const char* name; // the toolkit's name; null: the user's own paper
        GtkPageOrientation orientation;
        double width; // of the page as printed, in millimetres
        double height;
    };
    const Case cases[] = {
        {"user's own", nullptr, GTK_PAGE_ORIENTATION_PORTRAIT, 100, 120},
        {"user's own, landscape", nullptr, GTK_PAGE_ORIENTATION_LANDSCAPE, 120, 100},
        {"A4", GTK_PAPER_NAME_A4, GTK_PAGE_ORIENTATION_PORTRAIT, 210, 297},
        {"Letter", GTK_PAPER_NAME_LETTER, GTK_PAGE_ORIENTATION_PORTRAIT, 215.9, 279.4},
        {"Legal", GTK_PAPER_NAME_LEGAL, GTK_PAGE_ORIENTATION_PORTRAIT, 215.9, 355.6},
        {"A3, landscape", GTK_PAPER_NAME_A3, GTK_PAGE_ORIENTATION_LANDSCAPE, 420, 297},
    };
    const wxPrintData before = ApplicationPrintData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        TempFolder folder;
        ApplicationPrintData() = wxPrintData();
        GtkPrintSettings* settings = PrintToFileInto(ApplicationPrintData(), folder / "sheets.pdf");
        // As Print Setup leaves the paper picked there.
        GtkPaperSize* paper =
            c.name ? gtk_paper_size_new(c.name) : gtk_paper_size_new_custom("Tiny", "Tiny", 100, 120, GTK_UNIT_MM);
        gtk_print_settings_set_paper_size(settings, paper);
        gtk_paper_size_free(paper);
        gtk_print_settings_set_orientation(settings, c.orientation);
        ApplicationPrintData().ConvertFromNative();

        // Print Setup opened twice more and applied, as File > Print Setup does.
        for (int pass = 1; pass <= 2; ++pass) {
            SCOPED_TRACE(testing::Message() << "Print Setup " << pass);
            std::pair<double, double> shown;
            wxPageSetupDialogData data(ApplicationPrintData());
            wxPageSetupDialog dialog(nullptr, &data);
            PageSetupAnswer answer([&](GtkPageSetupUnixDialog* d) {
                GtkPageSetup* setup = gtk_page_setup_unix_dialog_get_page_setup(d);
                shown = PaperMM(setup);
                g_object_unref(setup);
            });
            ASSERT_EQ(dialog.ShowModal(), wxID_OK);
            ApplicationPrintData() = dialog.GetPageSetupDialogData().GetPrintData();
            EXPECT_NEAR(shown.first, c.width, 0.5);
            EXPECT_NEAR(shown.second, c.height, 0.5);
        }

        std::pair<double, double> shown;
        SheetsPrintout printout(1);
        wxPrintDialogData dialogData(ApplicationPrintData());
        wxPrinter printer(&dialogData);
        PrintDialogAnswer answer(
            {}, [&](GtkPrintUnixDialog* d) { shown = PaperMM(gtk_print_unix_dialog_get_page_setup(d)); });
        ASSERT_TRUE(printer.Print(nullptr, &printout, true));
        ApplicationPrintData() = printer.GetPrintDialogData().GetPrintData();
        EXPECT_NEAR(shown.first, c.width, 0.5);
        EXPECT_NEAR(shown.second, c.height, 0.5);
        const std::string info = pdftools::Capture("pdfinfo " + pdftools::Quote((folder / "sheets.pdf").string()));
        const auto at = info.find("Page size:");
        ASSERT_NE(at, std::string::npos) << info;
        double width = 0;
        double height = 0;
        ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
        EXPECT_NEAR(width, c.width * 72 / 25.4, 0.1);
        EXPECT_NEAR(height, c.height * 72 / 25.4, 0.1);
    }
    ApplicationPrintData() = before;
}

TEST(Printout, TheRunsSettingsStartFromThePaperOfTheUsersLocale)
{
    // The print dialog starts from the locale's paper; so must the settings
    // themselves, which the preview and a print without the dialog go by.
    struct Case {
        const char* locale; // the source built; null: "C"
        wxPaperSize paper;
        double heightByWidth;
    };
    const Case cases[] = {
        {nullptr, wxPAPER_A4, 297 / 210.0},
        {"en_US", wxPAPER_LETTER, 11 / 8.5},
    };
    const BuiltLocales locales;
    const std::string before = std::setlocale(LC_PAPER, nullptr);
    const wxPrintData settings = ApplicationPrintData();
    std::string missing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale ? c.locale : "C");
        std::optional<std::string> name = "C";
        if (c.locale)
            name = locales.Build(c.locale);
        if (!name) {
            missing += std::string(missing.empty() ? "" : ", ") + c.locale;
            continue;
        }
        // A failed check ends the case only: the locale and the settings are
        // put back after the loop.
        [&] {
            ASSERT_NE(std::setlocale(LC_PAPER, name->c_str()), nullptr);
            ApplicationPrintData() = wxPrintData();
            EXPECT_EQ(ApplicationPrintData().GetPaperId(), c.paper);

            wxPrintDialogData data(ApplicationPrintData());
            wxPrintPreview preview(new SheetsPrintout(1), nullptr, &data);
            ASSERT_TRUE(preview.IsOk());
            int width = 0, height = 0;
            preview.GetPrintout()->GetPageSizeMM(&width, &height);
            ASSERT_GT(width, 0);
            EXPECT_NEAR(static_cast<double>(height) / width, c.heightByWidth, 0.01) << width << " x " << height;
        }();
    }
    std::setlocale(LC_PAPER, before.c_str());
    ApplicationPrintData() = settings;
    if (!missing.empty())
        GTEST_SKIP() << "the " << missing << " locale cannot be built here (localedef or the locale sources are missing)";
}
