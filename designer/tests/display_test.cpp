// The designer view's display: the default form a new view builds, zoom
// steps and their limits, the mapping between the window and the form, and
// the Form toolbar shown once per run.
#include "designer/tests/designerfixture.h"
#include "testsupport/guienv.h"

#include "common/programfolder.h"
#include "shell/commandids.h"
#include "shell/menus.h"
#include "platform/dc/printsink.h"
#include "testsupport/pdftools.h"
#include "testsupport/toolkitinput.h"
#include "testsupport/widgetpixels.h"

#include <gtk/gtk.h>
#include <wx/dcprint.h>
#include <wx/gtk/print.h>
#include <wx/print.h>

#include "designer/formprintout.h"

TEST_F(DesignerTest, NewFormIsBuiltAsTheDefaultFormNamedAfterItsTitle)
{
    CFormsView* view = NewForm();
    ASSERT_NE(view, nullptr);
    const CFormsDoc& doc = view->Doc();
    for (const char* name : {"TopLeft1", "TopRight1", "BottomLeft1", "FormTitle1", "FormIDNumber1"})
        EXPECT_NE(doc.FindItem(name), nullptr) << name;
    EXPECT_EQ(doc.GetFormIDNumber().find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(doc.GetFormIDNumber().size(), 4u);
    const std::string path = JoinPath(FormFolder(), "Form Title.crf");
    EXPECT_EQ(doc.m_pathName, path);
    EXPECT_EQ(view->GetDocument()->GetFilename().utf8_string(), path);
    EXPECT_EQ(m_manager->GetFileHistory()->GetHistoryFile(0).utf8_string(), path);
    EXPECT_FALSE(std::filesystem::exists(path)); // nothing is written yet
}

TEST_F(DesignerTest, OlderFormWithItsTopLeftMarkOpensUnchanged)
{
    CFormsDoc older;
    older.AddRegMark(RegMarkAttributes{.name = "TopLeft", .x = 0.375, .y = 0.375});
    const auto file = m_tmp / "older.crf";
    older.SaveFile(file.string());
    CFormsView* view = Open(file);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Names(view->Doc()), std::vector<std::string>{"TopLeft"});
}

// The form is paper: the page shows white under any desktop theme (ctest
// runs this case under a dark theme too).
TEST_F(DesignerTest, TheFormIsDrawnOnWhitePaperWhateverTheTheme)
{
    CFormsView* view = NewForm();
    ASSERT_NE(view, nullptr);
    view->Doc().m_showGrid = FALSE; // its dots lie everywhere on the page
    Pump();
    const int inch = view->Doc().m_unitsPerInch;
    const wxPoint blank = view->FormToClient(POINT{inch * 17 / 4, inch * 4}); // no item there
    ASSERT_TRUE(wxRect(view->Canvas()->GetClientSize()).Contains(blank));
    EXPECT_EQ(ordavo_test::DrawnPixel(view->Canvas()->m_wxwindow, blank.x, blank.y),
              (ordavo_test::Rgb{255, 255, 255}));
}

TEST_F(DesignerTest, ZoomStepsStopAtTheirLimits)
{
    CFormsView* view = EmptyForm();
    view->ZoomAll(); // only the form's origin to fit
    EXPECT_EQ(view->Zoom(), CFormsView::kMaxZoom);
    view->Zoom100();
    for (int i = 0; i < 12; ++i)
        view->ZoomIn();
    EXPECT_EQ(view->Zoom(), 32.0);
    for (int i = 0; i < 25; ++i)
        view->ZoomOut();
    EXPECT_EQ(view->Zoom(), 1.0 / 32);
    view->Zoom100();
    EXPECT_EQ(view->Zoom(), 1.0);
}

TEST_F(DesignerTest, WindowPointsMapToFormUnitsAtEveryZoom)
{
    CFormsView* view = EmptyForm();
    for (double zoom : {1.0, 2.0, 0.5}) {
        while (view->Zoom() < zoom)
            view->ZoomIn();
        if (zoom == 0.5)
            view->ZoomOut(), view->ZoomOut();
        const double unit = 1000.0 / view->DevicePerThousand(); // form units per pixel
        const POINT p{3000, 4000};
        const POINT back = view->ClientToForm(view->FormToClient(p));
        EXPECT_NEAR(back.x, p.x, unit) << zoom;
        EXPECT_NEAR(back.y, p.y, unit) << zoom;
        view->Zoom100();
    }
    const wxPoint a = view->FormToClient(POINT{1000, 1000}), b = view->FormToClient(POINT{2000, 1000});
    EXPECT_NEAR(b.x - a.x, view->ScreenPPI(), 1.0); // an inch is the screen's inch at 100%
}

TEST_F(DesignerTest, NewItemsGoToTheMiddleOfWhatShowsOfTheForm)
{
    CFormsView* view = EmptyForm();
    const CFormsDoc& doc = view->Doc();
    const wxSize client = view->Canvas()->GetClientSize();
    // At 100% the form is taller than the window: the middle of the window.
    const POINT shown = view->ClientToForm(wxPoint(client.x / 2, client.y / 2));
    ASSERT_LT(shown.y, doc.m_height);
    EXPECT_NEAR(view->ViewCentre().y, shown.y, 1000.0 / view->DevicePerThousand()); // within a pixel
    // Zoomed out the window is wider and taller than the form: the middle of the form,
    // not of the window beside the paper.
    for (int i = 0; i < 3; ++i)
        view->ZoomOut();
    ASSERT_GT(view->ClientToForm(wxPoint(client.x, client.y)).x, doc.m_width);
    const POINT c = view->ViewCentre();
    EXPECT_NEAR(c.x, doc.m_width / 2, 1);
    EXPECT_NEAR(c.y, doc.m_height / 2, 1);
}

TEST_F(DesignerTest, ZoomIsDisabledWhileAValueEditorIsOpen)
{
    CFormsView* view = EmptyForm();
    CTextBox* field = AddField(view->Doc(), "Name", 1, 1);
    view->ZoomIn();
    EXPECT_TRUE(Enabled(view, cmd::ZoomIn));
    view->OpenItemEditor(field);
    EXPECT_EQ(view->Zoom(), 1.0); // editors are laid out at 100%
    EXPECT_FALSE(Enabled(view, cmd::ZoomIn));
    EXPECT_FALSE(Enabled(view, cmd::ZoomAll));
    view->CloseItemEditors();
    EXPECT_TRUE(Enabled(view, cmd::Zoom100));
}

// The view scrolls by its page commands and the scroll bars; the arrow keys,
// Home and End are not the view's, and they leave it the keys.
TEST_F(DesignerTest, ArrowHomeAndEndKeysLeaveTheViewWhereItIs)
{
    CFormsView* view = NewForm();
    AddField(view->Doc(), "Name", 1, 2);
    view->ZoomIn();
    view->ZoomIn();
    wxScrolledWindow* canvas = view->Canvas();
    canvas->SetFocus();
    Pump();
    const auto start = [canvas] { return canvas->GetViewStart(); };
    // The keys of the X keyboard: Down, Right, End, Home.
    for (const unsigned key : {0xff54u, 0xff53u, 0xff57u, 0xff50u}) {
        const wxPoint before = start();
        ordavo_test::PressKey(canvas->GetHandle(), key);
        Pump();
        EXPECT_EQ(start(), before) << std::hex << key;
    }
    EXPECT_TRUE(ordavo_test::HoldsFocus(canvas->GetHandle()));
    ordavo_test::PressKey(canvas->GetHandle(), ordavo_test::kKeyTab);
    Pump();
    EXPECT_TRUE(view->EditorOpen()) << "Tab still starts editing at the first field";
    view->CloseItemEditors();
    const wxPoint before = start();
    Command(view, cmd::PageDown);
    Pump();
    EXPECT_GT(start().y, before.y) << "Page Down still pages";
}

TEST_F(DesignerTest, FirstActivatedFormViewShowsTheFormToolbarOnce)
{
    m_frame->ShowBar(ToolBarKind::Form, false); // hidden by the user before any form opened
    CFormsView* view = NewForm();
    view->OnActivateView(true, view, nullptr);
    Pump();
    EXPECT_TRUE(m_frame->IsFormBarVisible());
    m_frame->ShowBar(ToolBarKind::Form, false);
    view->OnActivateView(true, view, nullptr);
    Pump();
    EXPECT_FALSE(m_frame->IsFormBarVisible());
    EXPECT_TRUE(m_frame->m_cursorInInches);
}

TEST_F(DesignerTest, PrintCommandsGoIntoTheRunsFileWhenThereIsOne)
{
    const auto pdf = m_tmp / "run.pdf";
    ScopedEnv sink("ORDAVO_PRINT_TO_FILE", pdf.string());
    CFormsView* view = NewForm();
    view->Doc().m_height = 4500; // small enough for several copies on a letter sheet
    view->Doc().PrepareBlankForm();
    view->SelectAll();
    // The preview asks about several forms per sheet; its Print button prints as it shows.
    m_messages.Answer(IDYES);
    view->PreviewFormPrint();
    EXPECT_FALSE(view->OneFormPerSheet());
    auto closePreviews = [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxPreviewFrame*>(window))
                window->Close(true); // closing gives the other windows back
    };
    closePreviews();
    wxPrintPreview* preview = view->ShowPrintPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->RenderPage(1));
    EXPECT_TRUE(preview->Print(false));
    closePreviews();
    Command(view, wxID_PRINT); // and File > Print, with no dialog
    EXPECT_FALSE(view->HasSelection());
    std::string error;
    ASSERT_TRUE(FinishPrintToFile(&error)) << error;
    EXPECT_EQ(pdftools::PageCount(pdf), 2);
    EXPECT_GE(pdftools::Count(pdftools::Text(pdf), "Form Title"), 4);
}

namespace {

// Draws the printout's first page as the framework's GTK printer does: the
// printer context over GTK's, the page started, the printout set up from it.
void DrawPrintoutPage(GtkPrintOperation*, GtkPrintContext* context, gint, gpointer data)
{
    auto& printout = *static_cast<wxPrintout*>(data);
    wxPrintData printData;
    static_cast<wxGtkPrintNativeData*>(printData.GetNativeData())->SetPrintContext(context);
    wxPrinterDC printer(printData);
    printout.SetUp(printer);
    printer.StartPage();
    printout.OnPrintPage(1);
    printer.EndPage();
    printout.SetDC(nullptr);
}

// The printout's first page on US Letter, GTK's default margins, exported
// by GTK's print operation into the PDF file pdf.
bool PrintOnLetter(wxPrintout& printout, GtkPageOrientation orientation, const std::filesystem::path& pdf)
{
    GtkPaperSize* letter = gtk_paper_size_new(GTK_PAPER_NAME_LETTER);
    GtkPageSetup* setup = gtk_page_setup_new();
    gtk_page_setup_set_paper_size_and_default_margins(setup, letter);
    gtk_page_setup_set_orientation(setup, orientation);
    GtkPrintOperation* operation = gtk_print_operation_new();
    gtk_print_operation_set_default_page_setup(operation, setup);
    gtk_print_operation_set_n_pages(operation, 1);
    gtk_print_operation_set_export_filename(operation, pdf.c_str());
    g_signal_connect(operation, "draw-page", G_CALLBACK(DrawPrintoutPage), &printout);
    const GtkPrintOperationResult result =
        gtk_print_operation_run(operation, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, nullptr);
    g_object_unref(operation);
    g_object_unref(setup);
    gtk_paper_size_free(letter);
    return result == GTK_PRINT_OPERATION_RESULT_APPLY;
}

} // namespace

TEST_F(DesignerTest, PrinterPutsTheMarksAtTheirDistanceFromThePapersEdgeInEitherOrientation)
{
    // GTK's default Letter margins are wider at the bottom, which is the left
    // of a landscape sheet. Mark centres at 300 dpi, each looked for within
    // 0.1 in: the whole mark and not the form's border 0.25 in from the edge.
    struct Case {
        int width, height;
        GtkPageOrientation orientation;
        double topRightX;
    };
    for (const Case& c : {Case{8500, 11000, GTK_PAGE_ORIENTATION_PORTRAIT, 2437.5},
                          Case{11000, 8500, GTK_PAGE_ORIENTATION_LANDSCAPE, 3187.5}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CFormsView* view = NewForm();
        ASSERT_NE(view, nullptr);
        view->Doc().m_width = c.width;
        view->Doc().m_height = c.height;
        view->Doc().PrepareBlankForm();
        view->MeasureItems();
        CFormPrintout printout(*view);
        const auto pdf = m_tmp / "printer.pdf";
        std::filesystem::remove(pdf);
        ASSERT_TRUE(PrintOnLetter(printout, c.orientation, pdf));
        const pdftools::GreyPage page = pdftools::Rasterise(pdf, 1, 300);
        ASSERT_GT(page.width, 0);
        const auto topLeft = pdftools::InkCentre(page, 112, 112, 30);
        const auto topRight = pdftools::InkCentre(page, static_cast<int>(c.topRightX), 112, 30);
        EXPECT_NEAR(topLeft.first, 112.5, 2);
        EXPECT_NEAR(topLeft.second, 112.5, 2);
        EXPECT_NEAR(topRight.first, c.topRightX, 2);
        EXPECT_NEAR(topRight.second, 112.5, 2);
    }
}
