// The device context over the toolkit's own printer context: pages printed
// through GTK's print operation into a PDF file and read back as pixels.
#include <filesystem>
#include <functional>
#include <string>

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/cmndata.h>
#include <wx/dcprint.h>
#include <wx/gtk/print.h>

#include "platform/dc/wxdc.h"
#include "testsupport/guienv.h"
#include "testsupport/pdftools.h"

namespace {

using Draw = std::function<void(CDC&)>;

void DrawPage(GtkPrintOperation*, GtkPrintContext* context, gint, gpointer data)
{
    wxPrintData printData;
    static_cast<wxGtkPrintNativeData*>(printData.GetNativeData())->SetPrintContext(context);
    wxPrinterDC printer(printData);
    printer.StartPage();
    const wxSize ppi = printer.GetPPI();
    {
        CWxDC dc(printer, ppi.x, ppi.y, true);
        (*static_cast<const Draw*>(data))(dc);
    }
    printer.EndPage();
}

// One page drawn by draw through GTK's printer context into the PDF file pdf.
bool PrintPage(const std::filesystem::path& pdf, const Draw& draw)
{
    GtkPrintOperation* operation = gtk_print_operation_new();
    gtk_print_operation_set_n_pages(operation, 1);
    gtk_print_operation_set_export_filename(operation, pdf.c_str());
    g_signal_connect(operation, "draw-page", G_CALLBACK(DrawPage), const_cast<Draw*>(&draw));
    const GtkPrintOperationResult result =
        gtk_print_operation_run(operation, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, nullptr);
    g_object_unref(operation);
    return result == GTK_PRINT_OPERATION_RESULT_APPLY;
}

} // namespace

TEST(WxPrinterContext, TextAndLinesAfterAnEllipseKeepTheirOwnColour)
{
    // A registration mark's rings (white inside, black ring) and then black text
    // and a black line, as a form prints its marks before its title and form ID.
    const std::filesystem::path pdf = std::filesystem::temp_directory_path() / "ordavo_printer_ellipse.pdf";
    std::filesystem::remove(pdf);
    ASSERT_TRUE(PrintPage(pdf, [](CDC& dc) {
        CPen teal, black;
        teal.CreatePen(PS_INSIDEFRAME, 20, RGB(64, 128, 128));
        black.CreatePen(PS_SOLID, 10, 0);
        CBrush white;
        white.CreateSolidBrush(RGB(255, 255, 255));
        dc.SelectObject(white);
        dc.SelectObject(teal);
        dc.Rectangle(250, 250, 8000, 10000);
        dc.SelectObject(black);
        dc.Ellipse(500, 500, 700, 700);
        dc.Ellipse(550, 550, 650, 650);
        CFont font;
        LOGFONT lf;
        lf.lfHeight = -400;
        lf.lfWeight = FW_BOLD;
        SetFaceName(lf, "Arial");
        font.CreateFontIndirect(lf);
        dc.SelectObject(font);
        dc.SetTextColor(0);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(1000, 1000, "IIIIIIII");
        dc.Ellipse(500, 2000, 700, 2200);
        dc.MoveTo(1000, 2100);
        dc.LineTo(4000, 2100);
    }));
    const pdftools::GreyPage page = pdftools::Rasterise(pdf, 1, 100);
    ASSERT_GT(page.width, 0);
    int textInk = 0, lineInk = 0;
    for (int y = 100; y < 150; ++y)
        for (int x = 100; x < 300; ++x)
            textInk += page.Ink(x, y);
    for (int y = 205; y < 216; ++y)
        for (int x = 150; x < 350; ++x)
            lineInk += page.Ink(x, y);
    EXPECT_GT(textInk, 200) << "the text is black, not the ellipse's white";
    EXPECT_GT(lineInk, 150) << "the line is black";
    std::filesystem::remove(pdf);
}
