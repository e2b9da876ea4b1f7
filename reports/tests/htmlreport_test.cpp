// The report window over WebKit: command links run only for a person's click
// on one of the program's own pages; the chart script draws one mark per
// record; the report and chart dialogs write their pages and show them;
// saving a report that cannot be copied fails and says so; File > Print
// prints the page and Print Preview previews it.
#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/print.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uri.h>
#include <wx/webview.h>

#include "common/programfolder.h"
#include "common/settings.h"
#include "database/chartpage.h"
#include "database/reportsource.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/wxtext.h"
#include "records/dbpassworddlg.h"
#include "reports/chartdlg.h"
#include "reports/commandlink.h"
#include "reports/htmldoc.h"
#include "reports/htmlreport.h"
#include "reports/linkcommands.h"
#include "reports/pagesnapshot.h"
#include "reports/reportdlg.h"
#include "shell/commandids.h"
#include "shell/docmanager.h"
#include "shell/doctemplates.h"
#include "shell/mainframe.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/guienv.h"
#include "testsupport/modaldriver.h"
#include "testsupport/printdialogs.h"
#include "testsupport/toolkitinput.h"
#include "testsupport/testfolder.h"

// The web engine's objects pass through the test program's own copy of the
// C++ runtime's shared pointers (see ubsan.supp).
extern "C" const char* __ubsan_default_options()
{
    return "suppressions=" ORDAVO_SOURCE_DIR "/reports/tests/ubsan.supp";
}

namespace {

using namespace std::chrono_literals;

// For databases without a password: nothing is asked.
class NoPassword : public DatabasePasswordPrompt {
public:
    std::optional<std::string> AskPassword(bool) override
    {
        ADD_FAILURE() << "a password was asked for";
        return std::nullopt;
    }
};

// The database the stand-in verification view deletes from.
std::filesystem::path g_database;

// A stand-in for the verification view: Delete Record deletes the first
// record of the test's database.
class StubValidationDoc : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(StubValidationDoc);
};
wxIMPLEMENT_DYNAMIC_CLASS(StubValidationDoc, wxDocument);

class StubValidationView : public wxView {
public:
    StubValidationView()
    {
        Bind(wxEVT_MENU, [](wxCommandEvent&) {
            db::Database database;
            database.Open(g_database, "");
            auto records = database.OpenRecordset("FormDataTable");
            records->MoveFirst();
            records->Delete();
        }, cmd::DeleteRecord);
    }
    bool OnCreate(wxDocument* doc, long flags) override
    {
        if (!wxView::OnCreate(doc, flags))
            return false;
        auto* parent = dynamic_cast<wxDocMDIParentFrame*>(wxTheApp->GetTopWindow());
        SetFrame(new CChildFrame(doc, this, parent, wxID_ANY, "stub"));
        return true;
    }
    void OnDraw(wxDC*) override {}
    wxDECLARE_DYNAMIC_CLASS(StubValidationView);
};
wxIMPLEMENT_DYNAMIC_CLASS(StubValidationView, wxView);

std::size_t RecordCount()
{
    db::Database database;
    database.Open(g_database, "");
    return database.OpenRecordset("FormDataTable")->RecordCount();
}

class ReportWindow : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        m_manager = std::make_unique<CMultiExtDocManager>();
        new CMultiExtDocTemplate(m_manager.get(), kHtmlReportTemplateId, CLASSINFO(CHtmlDoc), CLASSINFO(CHtmlReport));
        new CMultiExtDocTemplate(m_manager.get(), kFormValidationTemplateId, CLASSINFO(StubValidationDoc),
                                 CLASSINFO(StubValidationView));
        m_frame = new CMainFrame(m_manager.get());
        m_frame->SetSize(0, 0, 1000, 800);
        wxTheApp->SetTopWindow(m_frame);
        m_frame->Show();

        g_database = m_tmp / "People.mdb";
        db::Database database;
        database.Create(g_database, "");
        database.CreateTable("FormDataTable", {db::Field("RecordNumber", db::dbLong, 4),
                                               db::Field("Amount", db::dbDouble, 8)});
        auto records = database.OpenRecordset("FormDataTable");
        for (LONG n : {1, 2, 3}) {
            records->AddNew();
            records->SetFieldValue("RecordNumber", n);
            records->SetFieldValue("Amount", n * 1.5);
            records->Update();
        }
    }
    void TearDown() override
    {
        m_manager->CloseDocuments(true);
        Pump(200ms);
        wxTheApp->SetTopWindow(nullptr);
        m_frame->Destroy();
        Pump(100ms);
        m_manager.reset();
    }

    static void Pump(std::chrono::milliseconds time, const std::function<bool()>& done = {})
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
            if (done && done())
                return;
            wxMilliSleep(10);
        }
    }

    // As Pump, but as the program's own loop runs: each of WebKit's answers
    // is handed on as soon as it comes, with no pause in which WebKit could
    // do what it has put off until its next frame.
    static void PumpWithoutPause(std::chrono::milliseconds time, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end && !done()) {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
        }
    }

    // Opens the page in a report window and waits until it has loaded.
    CHtmlReport* Open(const std::filesystem::path& page)
    {
        wxDocTemplate* docTemplate = FindDocTemplate(*m_manager, "HtmlReport");
        wxDocument* doc = OpenDocumentWithTemplate(*docTemplate, page.string());
        if (!doc)
            return nullptr;
        auto* view = dynamic_cast<CHtmlReport*>(doc->GetFirstView());
        WaitLoaded(view, page.filename().string());
        return view;
    }

    // The handlers below are bound and unbound as one object: a handler left
    // bound would write into this frame after it has returned. On a busy
    // machine the load of the window's first, empty page may be answered
    // late, so only the load of the page asked for counts.
    static void WaitLoaded(CHtmlReport* view, const std::string& fileName)
    {
        bool loaded = false;
        const auto onLoaded = [&loaded, &fileName](wxWebViewEvent& e) {
            if (wxURI::Unescape(e.GetURL()).utf8_string().ends_with("/" + fileName))
                loaded = true;
            e.Skip();
        };
        view->WebView()->Bind(wxEVT_WEBVIEW_LOADED, onLoaded);
        Pump(20s, [&] { return loaded && !view->WebView()->IsBusy(); });
        view->WebView()->Unbind(wxEVT_WEBVIEW_LOADED, onLoaded);
        Pump(300ms);
    }

    // The script's answer, or "<no answer>" when the page gives none within
    // 20 s: asked without waiting inside the web view, so a page that never
    // answers fails the test instead of stopping the run.
    static std::string Script(CHtmlReport* view, const char* script)
    {
        bool answered = false;
        wxString out;
        const auto onResult = [&answered, &out](wxWebViewEvent& e) {
            answered = true;
            out = e.IsError() ? wxString("<error>") : e.GetString();
        };
        view->WebView()->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, onResult);
        view->WebView()->RunScriptAsync(script);
        Pump(20s, [&] { return answered; });
        view->WebView()->Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, onResult);
        return answered ? out.utf8_string() : std::string("<no answer>");
    }

    std::unique_ptr<CMultiExtDocManager> m_manager;
    CMainFrame* m_frame = nullptr;
};

constexpr const char* kDeleteLink =
    "<html><body style=\"margin:0\"><a id=\"del\" href=\"ordcommand:Delete%20Database%20Record\" "
    "style=\"display:block;position:absolute;left:20px;top:20px;width:300px;height:60px;font-size:40px\">"
    "Delete</a></body></html>";

// A page stays the program's own when its address leads to a place on it
// (a click on an in-page anchor, a lesson opened at one of its steps).
using ProgramPages = ProgramFolderTest;

TEST_F(ProgramPages, APageIsTheProgramsOwnWhateverPlaceOnItIsShown)
{
    const std::filesystem::path tutorial = Home("Tutorial");
    WriteFile(tutorial / "a.htm", "a");
    WriteFile(tutorial / "C# x" / "b.htm", "b");
    WriteFile(m_tmp / "elsewhere" / "a.htm", "a");
    const struct {
        std::string address;
        bool own;
    } cases[] = {
        {reports::FileAddress(tutorial / "a.htm"), true},
        {reports::FileAddress(tutorial / "a.htm") + "#part", true},
        {reports::FileAddress(tutorial / "C# x" / "b.htm"), true},
        {reports::FileAddress(tutorial / "C# x" / "b.htm") + "#step3", true},
        {reports::FileAddress(m_tmp / "elsewhere" / "a.htm"), false},
        {reports::FileAddress(m_tmp / "elsewhere" / "a.htm") + "#part", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHtmlReport::IsProgramPage(c.address), c.own) << c.address;
}

// The quick-reference page's link that turns its showing at start-up off
// says so when the settings cannot keep the choice: the page would show again.
TEST_F(ProgramPages, AStartUpChoiceTheSettingsCannotKeepIsSaid)
{
    {
        const FileSizeLimit full(8);
        reports::RunLinkCommand({"Show Tutorial On Startup", "FALSE", "", ""}, nullptr);
    }
    EXPECT_FALSE(HasSetting(Setting::ShowTutorialOnStart));
    ASSERT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
    EXPECT_EQ(m_messages.Texts()[0].rfind("The settings could not be written", 0), 0u) << m_messages.Texts()[0];
}

TEST_F(ReportWindow, OnlyARealClickOnTheProgramsOwnPageRunsACommandLink)
{
    WriteFile(Home("Tutorial/links.htm"), kDeleteLink);
    WriteFile(Home("Tutorial/refresh.htm"),
              "<html><head><meta http-equiv=\"refresh\" content=\"0;url=ordcommand:Delete%20Database%20Record\">"
              "</head><body>refresh</body></html>");
    WriteFile(m_tmp / "elsewhere" / "links.htm", kDeleteLink);
    // The page's own scripts: one navigates to the command, one clicks its link.
    WriteFile(Home("Tutorial/navigate.htm"),
              "<html><body><script>setTimeout(function () { location.href = "
              "'ordcommand:Delete%20Database%20Record'; }, 50);</script></body></html>");
    WriteFile(Home("Tutorial/click.htm"), std::string(kDeleteLink) +
              "<script>setTimeout(function () { document.getElementById('del').click(); }, 50);</script>");
    // The stand-in form with its database is open.
    wxDocTemplate* validation = FindDocTemplate(*m_manager, "FormValidation");
    wxDocument* form = validation->CreateDocument(wxString(), wxDOC_NEW);
    ASSERT_TRUE(form);
    form->SetTitle("People.crf");

    for (const char* page : {"Tutorial/navigate.htm", "Tutorial/click.htm"}) {
        ASSERT_TRUE(Open(Home(page)));
        Pump(1000ms);
        EXPECT_EQ(RecordCount(), 3u) << "the script of " << page << " ran the command";
    }

    CHtmlReport* refresh = Open(Home("Tutorial/refresh.htm"));
    ASSERT_TRUE(refresh);
    Pump(1500ms);
    EXPECT_EQ(RecordCount(), 3u) << "a refresh ran the command";

    // The click takes the toolkit's road into the web view, as a person's
    // does, without the display's real pointer: on a display that parallel
    // tests share, another test's window may lie over this one.
    auto click = [&](CHtmlReport* target) {
        m_manager->ActivateView(target);
        Pump(300ms);
        ordavo_test::Click(target->WebView()->GetHandle(), 120, 50);
    };
    CHtmlReport* outside = Open(m_tmp / "elsewhere" / "links.htm");
    ASSERT_TRUE(outside);
    click(outside);
    Pump(1500ms);
    EXPECT_EQ(RecordCount(), 3u) << "a link of a page outside the program's folders ran";

    CHtmlReport* own = Open(Home("Tutorial/links.htm"));
    ASSERT_TRUE(own);
    // On a loaded machine the web process may not have laid the page out
    // when the first click arrives; a click that hit nothing is made again.
    for (int attempt = 0; attempt < 6 && RecordCount() == 3; ++attempt) {
        click(own);
        Pump(5s, [] { return RecordCount() < 3; });
    }
    EXPECT_EQ(RecordCount(), 2u) << "the click on the program's own link did not run";
}

// Home, Refresh, Back and Forward belong to the report window: enabled there,
// and disabled in any other window and on the main window with none open,
// also once a report window has been open.
TEST_F(ReportWindow, TheNavigationCommandsAreEnabledOnlyInAReportWindow)
{
    const auto enabled = [](wxWindow& window, int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(&window);
        window.ProcessWindowEvent(update);
        return !update.GetSetEnabled() || update.GetEnabled();
    };
    const auto expectAll = [&](wxWindow& window, bool on, const char* where) {
        for (int id : {cmd::HtmlHome, cmd::HtmlRefresh, cmd::HtmlBack, cmd::HtmlForward})
            EXPECT_EQ(enabled(window, id), on) << where << ", command " << id;
    };
    wxDocument* form = FindDocTemplate(*m_manager, "FormValidation")->CreateDocument(wxString(), wxDOC_NEW);
    ASSERT_TRUE(form);
    Pump(300ms);
    WriteFile(m_tmp / "page.htm", "<html><body>report</body></html>");
    CHtmlReport* report = Open(m_tmp / "page.htm");
    ASSERT_TRUE(report);
    expectAll(*report->GetFrame(), true, "the report window");
    expectAll(*m_frame, true, "the main window's toolbar with the report window in front");

    m_manager->ActivateView(form->GetFirstView());
    Pump(300ms);
    expectAll(*form->GetFirstView()->GetFrame(), false, "another window");
    expectAll(*m_frame, false, "the main window's toolbar with another window in front");

    m_manager->CloseDocuments(true);
    Pump(300ms);
    expectAll(*m_frame, false, "the main window with no window open");
}

// Counts the desktop print dialogs (WebKit's own print) that open while it
// lives and cancels each as soon as it shows, so none waits for a person.
class DesktopPrintDialogs {
public:
    DesktopPrintDialogs() : m_source(g_timeout_add(20, &DesktopPrintDialogs::Check, this)) {}
    ~DesktopPrintDialogs() { g_source_remove(m_source); }
    DesktopPrintDialogs(const DesktopPrintDialogs&) = delete;
    DesktopPrintDialogs& operator=(const DesktopPrintDialogs&) = delete;
    int Count() const noexcept { return m_count; }

private:
    static gboolean Check(gpointer data)
    {
        auto* self = static_cast<DesktopPrintDialogs*>(data);
        printdialogs::ForEachShownDialog("GtkPrintUnixDialog", [self](GtkWidget* dialog) {
            ++self->m_count;
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        });
        return G_SOURCE_CONTINUE;
    }
    guint m_source;
    int m_count = 0;
};

// The dark pixels of each sheet of the printout, drawn on white letter-size
// sheets of 100 pixels to the inch.
std::vector<long> InkOnSheets(wxPrintout& printout)
{
    std::vector<long> inks;
    int first = 0, last = 0, from = 0, to = 0;
    for (int sheet = 1; sheet == 1 || sheet <= last; ++sheet) {
        wxBitmap bitmap(850, 1100, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            printout.SetDC(&dc);
            printout.SetPageSizePixels(850, 1100);
            printout.SetPPIPrinter(100, 100);
            printout.SetPPIScreen(96, 96);
            printout.SetPaperRectPixels(wxRect(0, 0, 850, 1100));
            printout.OnPreparePrinting();
            printout.GetPageInfo(&first, &last, &from, &to);
            printout.OnBeginPrinting();
            printout.OnBeginDocument(sheet, sheet);
            printout.OnPrintPage(sheet);
            printout.OnEndDocument();
            printout.OnEndPrinting();
            printout.SetDC(nullptr);
        }
        const wxImage image = bitmap.ConvertToImage();
        long inked = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetRed(x, y) < 128 && image.GetGreen(x, y) < 128 && image.GetBlue(x, y) < 128)
                    ++inked;
        inks.push_back(inked);
    }
    return inks;
}

wxPreviewFrame* OpenPreviewFrame()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* preview = dynamic_cast<wxPreviewFrame*>(window); preview && !preview->IsBeingDeleted())
            return preview;
    return nullptr;
}

// A page longer than a sheet, dark from top to bottom.
std::string LongDarkPage(int height)
{
    const std::string div = "<div style=\"height:" + std::to_string(height) + "px\">REPORT TEXT</div>";
    return "<html><body style=\"margin:0;background:black;color:white;font-size:80px\">" + div + "</body></html>";
}

// File > Print prints the page through WebKit's print dialog; the document
// manager's print, which would print the view's empty drawing, is never
// reached.
TEST_F(ReportWindow, FilePrintPrintsTheLoadedPage)
{
    WriteFile(m_tmp / "page.htm", LongDarkPage(6000));
    CHtmlReport* report = Open(m_tmp / "page.htm");
    ASSERT_TRUE(report);
    wxWindow* frame = report->GetFrame();
    wxUpdateUIEvent update(wxID_PRINT);
    update.SetEventObject(frame);
    frame->ProcessWindowEvent(update);
    EXPECT_TRUE(update.GetSetEnabled() && update.GetEnabled());

    DesktopPrintDialogs dialogs;
    bool reachedManager = false;
    const auto managerPrint = [&reachedManager](wxCommandEvent&) { reachedManager = true; };
    m_manager->Bind(wxEVT_MENU, managerPrint, wxID_PRINT);
    wxCommandEvent print(wxEVT_MENU, wxID_PRINT);
    print.SetEventObject(frame);
    frame->ProcessWindowEvent(print);
    Pump(5s, [&] { return dialogs.Count() > 0; });
    m_manager->Unbind(wxEVT_MENU, managerPrint, wxID_PRINT);
    EXPECT_FALSE(reachedManager);
    EXPECT_EQ(dialogs.Count(), 1);
}

// File > Print Preview shows the page in a print preview window, with no
// print dialog, on as many sheets as its length needs, each with the page on
// it; also a page taller than one image of the screen can be (32,767 pixels).
TEST_F(ReportWindow, PrintPreviewShowsThePageOnAsManySheetsAsItNeeds)
{
    // Inside its margins a letter sheet holds 960 pixels of the page at 96
    // to the inch, or up to 1,333 when a page as wide as the window (less
    // than 1000 pixels) is made narrower to fit; the printer's own paper, at
    // most A4, up to 1,470.
    for (const int height : {6000, 40000}) {
        SCOPED_TRACE(std::to_string(height) + " pixels");
        WriteFile(m_tmp / "page.htm", LongDarkPage(height));
        CHtmlReport* report = Open(m_tmp / "page.htm");
        ASSERT_TRUE(report);
        DesktopPrintDialogs dialogs;
        wxCommandEvent preview(wxEVT_MENU, wxID_PREVIEW);
        preview.SetEventObject(report->GetFrame());
        report->GetFrame()->ProcessWindowEvent(preview);
        wxPreviewFrame* frame = nullptr;
        Pump(60s, [&] { return (frame = OpenPreviewFrame()) != nullptr || dialogs.Count() > 0; });
        EXPECT_EQ(dialogs.Count(), 0);
        ASSERT_TRUE(frame) << "no print preview window";
        wxPrintPreviewBase* shown = frame->GetControlBar()->GetPrintPreview();
        ASSERT_TRUE(shown && shown->GetPrintout());
        EXPECT_GE(shown->GetMaxPage(), (height + 1469) / 1470);
        const std::vector<long> inks = InkOnSheets(*shown->GetPrintout());
        EXPECT_GE(inks.size(), static_cast<std::size_t>((height + 1332) / 1333));
        EXPECT_LE(inks.size(), static_cast<std::size_t>((height + 959) / 960));
        for (std::size_t sheet = 0; sheet < inks.size(); ++sheet)
            EXPECT_GT(inks[sheet], sheet + 1 < inks.size() ? 100000 : 0) << "sheet " << sheet + 1;
        frame->Close(true);
        m_manager->CloseDocuments(true);
        Pump(200ms);
    }
}

// The table report dialog opens its window empty and gives it the page once
// written: a report taller than one image of the screen can be is previewed
// on as many sheets as it needs too, each with its part of the table.
TEST_F(ReportWindow, ATallReportFromTheDialogIsPreviewedWhole)
{
    std::filesystem::create_directories(Home("Databases"));
    {
        db::Database database;
        database.Create(Home("Databases/Tall.mdb"), "");
        database.CreateTable("FormDataTable",
                             {db::Field("RecordNumber", db::dbLong, 4), db::Field("Amount", db::dbDouble, 8)});
        database.BeginTrans();
        auto records = database.OpenRecordset("FormDataTable");
        for (LONG n = 1; n <= 2000; ++n) {
            records->AddNew();
            records->SetFieldValue("RecordNumber", n);
            records->SetFieldValue("Amount", n * 1.5);
            records->Update();
        }
        database.CommitTrans();
    }
    // As large as a full-screen window: the larger the page's screen, the
    // later WebKit's next frame, before which it lays out no change to a
    // page it draws through its compositor.
    m_frame->SetSize(0, 0, 1600, 1200);
    ordavo::testsupport::ModalDriver driver;
    NoPassword prompt;
    CReportDlg dialog(m_frame, prompt);
    auto* columns = dynamic_cast<wxListBox*>(dialog.FindWindow(CReportDlg::kColumns));
    ASSERT_TRUE(columns);
    columns->SetSelection(0);
    columns->SetSelection(1);
    ordavo::testsupport::Press(dialog, wxID_OK);
    ASSERT_FALSE(dialog.PagePath().empty());
    CHtmlReport* report = nullptr;
    for (wxDocument* doc : m_manager->GetDocumentsVector())
        if (auto* html = dynamic_cast<CHtmlDoc*>(doc); html && html->PagePath() == dialog.PagePath())
            report = dynamic_cast<CHtmlReport*>(html->GetFirstView());
    ASSERT_TRUE(report);
    WaitLoaded(report, "report.htm");
    const int height = std::stoi(Script(report, "String(document.scrollingElement.scrollHeight)"));
    ASSERT_GT(height, 32767);

    // Each strip's image is asked for as soon as WebKit has answered the
    // step before, so whether WebKit has drawn it by then depends on the
    // moment: the image is asked for several times over.
    reports::PageSnapshot page;
    for (int time = 1; time <= 5; ++time) {
        bool done = false;
        reports::SnapshotWholePage(*report->WebView(), [&](reports::PageSnapshot taken) {
            page = std::move(taken);
            done = true;
        });
        PumpWithoutPause(60s, [&] { return done; });
        ASSERT_TRUE(page.image.IsOk()) << "time " << time;
        EXPECT_EQ(page.image.GetHeight(), height * static_cast<int>(page.pixelsPerInch / 96)) << "time " << time;
    }

    // A letter sheet's 7.5 by 10 inches inside its margins hold 960 rows
    // of the page at 96 to the inch, more where the page is made narrower.
    const double rowsPerSheet = std::max(960.0, page.image.GetWidth() * 96 / page.pixelsPerInch * 4.0 / 3.0);
    wxCommandEvent preview(wxEVT_MENU, wxID_PREVIEW);
    preview.SetEventObject(report->GetFrame());
    report->GetFrame()->ProcessWindowEvent(preview);
    wxPreviewFrame* frame = nullptr;
    PumpWithoutPause(60s, [&] { return (frame = OpenPreviewFrame()) != nullptr || !m_messages.Texts().empty(); });
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{});
    ASSERT_TRUE(frame) << "no print preview window";
    wxPrintPreviewBase* shown = frame->GetControlBar()->GetPrintPreview();
    ASSERT_TRUE(shown && shown->GetPrintout());
    const std::vector<long> inks = InkOnSheets(*shown->GetPrintout());
    EXPECT_GE(inks.size(), static_cast<std::size_t>(height / rowsPerSheet));
    for (std::size_t sheet = 0; sheet < inks.size(); ++sheet)
        EXPECT_GT(inks[sheet], 0) << "sheet " << sheet + 1;
    frame->Close(true);
}

// The image of a page taller than one image of the screen can be is put
// together from parts: every row of the page is in it once, in its place,
// and the page is left as it was.
// 400 blocks of 100 pixels, each of its own colour: a page of 40,000 pixels.
wxColour BlockColour(int block)
{
    return wxColour(block % 256, block / 256 * 100, 77);
}

void WriteBlocksPage(const std::filesystem::path& file)
{
    std::string page = "<html><body style=\"margin:0\">";
    for (int block = 0; block < 400; ++block)
        page += "<div style=\"height:100px;background:" +
                BlockColour(block).GetAsString(wxC2S_HTML_SYNTAX).utf8_string() + "\"></div>";
    WriteFile(file, page + "</body></html>");
}

constexpr const char* kPageStyleAndHeight = "String(document.documentElement.getAttribute('style')) + '|' + "
                                            "document.body.getAttribute('style') + '|' + "
                                            "document.scrollingElement.scrollHeight";

TEST_F(ReportWindow, TheImageOfAVeryTallPageHoldsEveryRowOnce)
{
    const auto colour = BlockColour;
    WriteBlocksPage(m_tmp / "blocks.htm");
    CHtmlReport* report = Open(m_tmp / "blocks.htm");
    ASSERT_TRUE(report);
    Script(report, "window.scrollTo(0, 12345); 'scrolled'");
    // Asked twice, as by a second click on Print Preview, it is drawn once.
    int got = 0;
    reports::PageSnapshot snapshot, again;
    reports::SnapshotWholePage(*report->WebView(), [&](reports::PageSnapshot taken) {
        snapshot = std::move(taken);
        ++got;
    });
    reports::SnapshotWholePage(*report->WebView(), [&](reports::PageSnapshot taken) {
        again = std::move(taken);
        ++got;
    });
    Pump(60s, [&] { return got == 2; });
    ASSERT_EQ(got, 2);
    ASSERT_TRUE(snapshot.image.IsOk());
    EXPECT_TRUE(again.image.IsSameAs(snapshot.image));
    const int scale = static_cast<int>(snapshot.pixelsPerInch / 96);
    ASSERT_EQ(snapshot.image.GetHeight(), 40000 * scale);
    int wrong = 0;
    for (int y = 0; y < snapshot.image.GetHeight() && wrong < 5; ++y) {
        const wxColour expected = colour(y / scale / 100);
        const wxImage& image = snapshot.image;
        if (wxColour(image.GetRed(10, y), image.GetGreen(10, y), image.GetBlue(10, y)) != expected) {
            ADD_FAILURE() << "row " << y << " is not of block " << y / scale / 100;
            ++wrong;
        }
    }
    EXPECT_EQ(Script(report, (std::string(kPageStyleAndHeight) + " + '|' + window.scrollY").c_str()),
              "null|margin:0|40000|12345");
}

// Home, Back or a link may leave the page while its strips are drawn; WebKit
// then keeps the page for Back as it is when it is left (after "pagehide"),
// so it must have its own style again by then, and its next image is whole.
TEST_F(ReportWindow, APageLeftWhileItsStripsAreDrawnKeepsNoStripsStyle)
{
    WriteBlocksPage(m_tmp / "blocks.htm");
    CHtmlReport* report = Open(m_tmp / "blocks.htm");
    ASSERT_TRUE(report);
    bool done = false;
    reports::SnapshotWholePage(*report->WebView(), [&](reports::PageSnapshot) { done = true; });
    Pump(60s, [&] { return done || Script(report, "String(document.documentElement.getAttribute('style'))") != "null"; });
    ASSERT_FALSE(done) << "the page was drawn in one piece";
    EXPECT_EQ(Script(report, "window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: true})); "
                             "String(document.documentElement.getAttribute('style'))"),
              "null");
    Pump(60s, [&] { return done; });
    ASSERT_TRUE(done);
    EXPECT_EQ(Script(report, kPageStyleAndHeight), "null|margin:0|40000");
    reports::PageSnapshot again;
    done = false;
    reports::SnapshotWholePage(*report->WebView(), [&](reports::PageSnapshot taken) {
        again = std::move(taken);
        done = true;
    });
    Pump(60s, [&] { return done; });
    ASSERT_TRUE(again.image.IsOk());
    EXPECT_EQ(again.image.GetHeight(), 40000 * static_cast<int>(again.pixelsPerInch / 96));
}

// A command of a link may close the window the link was on (moving the
// results folder in the preferences closes every report window); the page
// after the command is then shown nowhere.
TEST_F(ReportWindow, ALinkWhoseCommandClosesItsWindowShowsNoNextPage)
{
    m_frame->Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        for (wxDocument* doc : m_manager->GetDocumentsVector())
            m_manager->CloseDocument(doc);
    }, cmd::ApplicationPreferences);
    WriteFile(Home("Tutorial/lesson1.htm"), "<html><body>one</body></html>");
    WriteFile(Home("Tutorial/lesson2.htm"), "<html><body>two</body></html>");
    CHtmlReport* view = Open(Home("Tutorial/lesson1.htm"));
    ASSERT_TRUE(view);
    view->FollowCommandLink("ordcommand:Application%20Preferences;lesson2.htm");
    Pump(300ms);
    EXPECT_TRUE(m_manager->GetDocumentsVector().empty());
}

TEST_F(ReportWindow, TheChartScriptDrawsOneMarkPerRecordWithAValue)
{
    std::filesystem::create_directories(Home("Plotlet"));
    std::filesystem::copy_file(std::filesystem::path(ORDAVO_SOURCE_DIR) / "data/Plotlet/ordavo-chart.js",
                               Home("Plotlet/ordavo-chart.js"));
    const std::filesystem::path folder = PathFromText(GetSettingText(Setting::ResultsDirectory));
    std::filesystem::create_directories(folder);
    // The three records and one whose amount was left empty: no mark, not a zero.
    const std::filesystem::path gaps = folder / "Gaps.mdb";
    std::filesystem::copy_file(g_database, gaps);
    {
        db::Database database;
        database.Open(gaps, "");
        auto records = database.OpenRecordset("FormDataTable");
        records->AddNew();
        records->SetFieldValue("RecordNumber", LONG{4});
        records->Update();
    }
    // A single record whose X number was left empty: its page holds an empty
    // X list, which is that one empty value, not a chart without X values.
    const std::filesystem::path lone = folder / "Lone.mdb";
    {
        db::Database database;
        database.Create(lone, "");
        database.CreateTable("FormDataTable", {db::Field("RecordNumber", db::dbLong, 4),
                                               db::Field("Amount", db::dbDouble, 8)});
        auto records = database.OpenRecordset("FormDataTable");
        records->AddNew();
        records->SetFieldValue("RecordNumber", LONG{5});
        records->Update();
    }
    struct Case {
        std::filesystem::path database;
        std::string x, y;
        int kind;
        const char* marks;
    };
    const Case cases[] = {
        {gaps, "RecordNumber", "Amount", formdb::kChartLine, "3"},
        {gaps, "RecordNumber", "Amount", formdb::kChartBar, "3"},
        {gaps, "RecordNumber", "Amount", formdb::kChartArea, "3"},
        {gaps, "RecordNumber", "Amount", formdb::kChartPie, "3"},
        {lone, "Amount", "RecordNumber", formdb::kChartLine, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database.filename().string() + " kind " + std::to_string(c.kind));
        formdb::ChartSettings settings;
        settings.kind = c.kind;
        formdb::ReportSource source(c.database.string(), "");
        auto records = source.OpenRecords();
        formdb::WriteChartFile((folder / "Chart.htm").string(), *records, {c.x}, {c.y}, settings);
        std::string error;
        ASSERT_TRUE(formdb::PlaceChartScript(folder.string(), error)) << error;
        CHtmlReport* view = Open(folder / "Chart.htm");
        ASSERT_TRUE(view);
        EXPECT_EQ(Script(view, "String(document.querySelectorAll('svg.ordavo-chart').length)"), "1");
        EXPECT_EQ(Script(view, "String(document.querySelectorAll('svg.ordavo-chart .ordavo-mark').length)"),
                  c.marks);
        view->GetDocument()->Close();
        view->GetDocument()->DeleteAllViews();
        Pump(100ms);
    }
}

TEST_F(ReportWindow, TheChartKeepsItsLabelsInsideItsFrame)
{
    // The last date under a line chart and a long amount beside the Y axis
    // ran over the edges of the chart and were cut.
    const std::filesystem::path folder = m_tmp / "charts";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(ORDAVO_SOURCE_DIR) / "data/Plotlet/ordavo-chart.js",
                               folder / "ordavo-chart.js");
    WriteFile(folder / "dates.htm",
              "<html><body><applet code=plotlet.applet.lineApp width=400 height=300>\n"
              "<param name=titleString value=\"Sales\">\n"
              "<param name=xAxisLabels value=\"03/07/2025,12/23/2026\">\n"
              "<param name=dataset0yValues value=\"-123456789.25,99.95\">\n"
              "<param name=legendOn value=true>\n<param name=dataset0Name value=When>\n"
              "</applet>\n<script src=\"ordavo-chart.js\"></script></body></html>");
    CHtmlReport* view = Open(folder / "dates.htm");
    ASSERT_TRUE(view);
    EXPECT_EQ(Script(view, "String(document.querySelectorAll('svg.ordavo-chart text').length)"), "8");
    EXPECT_EQ(Script(view,
                     "var out = [];"
                     "document.querySelectorAll('svg.ordavo-chart text').forEach(function (t) {"
                     "  var b = t.getBBox();"
                     "  if (b.x < 0 || b.x + b.width > 400) out.push(t.textContent); });"
                     "out.join('|')"),
              "");
}

// A pie's slice is as large as its value's size, and its label shows the
// value as the record holds it, with its sign.
TEST_F(ReportWindow, APieSliceIsLabelledWithItsRecordsValue)
{
    const std::filesystem::path folder = m_tmp / "charts";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(ORDAVO_SOURCE_DIR) / "data/Plotlet/ordavo-chart.js",
                               folder / "ordavo-chart.js");
    WriteFile(folder / "pie.htm", "<html><body><applet code=plotlet.applet.pieApp width=400 height=300>\n"
                                  "<param name=dwellLabelsOn value=true>\n"
                                  "<param name=dataset0yValues value=\"-1.00,-2.50,3.50\">\n"
                                  "</applet>\n<script src=\"ordavo-chart.js\"></script></body></html>");
    CHtmlReport* view = Open(folder / "pie.htm");
    ASSERT_TRUE(view);
    EXPECT_EQ(Script(view, "Array.prototype.map.call(document.querySelectorAll('svg.ordavo-chart .ordavo-mark title'),"
                           "  function (t) { return t.textContent; }).join('|')"),
              "-1|-2.5|3.5");
}

// The point image lies in the chart script's folder, which may be named with
// any letter and with the characters an address reserves.
TEST_F(ReportWindow, TheChartsPointImageIsTheFileInItsFolder)
{
    const std::filesystem::path folder = m_tmp / "Plotlet \xC3\xA9 #2?%41";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(ORDAVO_SOURCE_DIR) / "data/Plotlet/ordavo-chart.js",
                               m_tmp / "ordavo-chart.js");
    WriteFile(m_tmp / "points.htm",
              "<html><body><applet code=plotlet.applet.lineApp codebase=\"" + (m_tmp / "Plotlet &#233; #2?%41").string() +
                  "\" width=400 height=300>\n"
                  "<param name=dataset0Image value=\"PlotletImages\\Circle.gif\">\n"
                  "<param name=xAxisLabels value=\"A,B\">\n<param name=dataset0yValues value=\"1,2\">\n"
                  "</applet>\n<script src=\"ordavo-chart.js\"></script></body></html>");
    CHtmlReport* view = Open(m_tmp / "points.htm");
    ASSERT_TRUE(view);
    const std::string address = Script(view, "document.querySelector('svg.ordavo-chart image').getAttribute('href')");
    gchar* file = g_filename_from_uri(address.c_str(), nullptr, nullptr);
    EXPECT_EQ(std::filesystem::path(file ? file : ""), folder / "PlotletImages" / "Circle.gif") << address;
    g_free(file);
}

TEST_F(ReportWindow, TheDialogsWriteTheirPagesAndShowThem)
{
    std::filesystem::create_directories(Home("Databases"));
    std::filesystem::copy_file(g_database, Home("Databases/People.mdb"));
    ordavo::testsupport::ModalDriver driver;

    NoPassword prompt;
    CReportDlg report(m_frame, prompt);
    auto* columns = dynamic_cast<wxListBox*>(report.FindWindow(CReportDlg::kColumns));
    ASSERT_TRUE(columns);
    ASSERT_EQ(columns->GetCount(), 2u);
    columns->SetSelection(0);
    columns->SetSelection(1);
    ordavo::testsupport::Press(report, wxID_OK);
    const std::filesystem::path results = PathFromText(GetSettingText(Setting::ResultsDirectory));
    EXPECT_EQ(report.PagePath(), (results / "report.htm").string());
    EXPECT_NE(ReadFile(results / "report.htm").find("<td>4.50</td>"), std::string::npos);

    CChartDlg chart(m_frame, prompt);
    auto* x = dynamic_cast<wxListBox*>(chart.FindWindow(CChartDlg::kXAxis));
    auto* image = dynamic_cast<wxChoice*>(chart.FindWindow(CChartDlg::kImage));
    ASSERT_TRUE(x && image);
    EXPECT_EQ(image->GetStringSelection(), "No Image");
    EXPECT_EQ(x->GetCount(), 2u);
    auto* pie = dynamic_cast<wxRadioButton*>(chart.FindWindow(CChartDlg::kPie));
    pie->SetValue(true);
    ordavo::testsupport::Press(chart, CChartDlg::kPie, wxEVT_RADIOBUTTON);
    EXPECT_EQ(x->GetCount(), 1u); // only RecordNumber
    ordavo::testsupport::Press(chart, wxID_OK);
    EXPECT_EQ(chart.PagePath(), (results / "Chart.htm").string());
    EXPECT_NE(ReadFile(results / "Chart.htm").find("pieApp"), std::string::npos);

    // Both pages are shown in report windows whose documents are the pages.
    std::vector<std::string> shown, windows;
    for (wxDocument* doc : m_manager->GetDocumentsVector())
        if (auto* html = dynamic_cast<CHtmlDoc*>(doc)) {
            shown.push_back(html->PagePath());
            windows.push_back(html->GetFirstView()->GetFrame()->GetLabel().utf8_string());
        }
    EXPECT_EQ(shown, (std::vector<std::string>{report.PagePath(), chart.PagePath()}));
    EXPECT_EQ(windows, (std::vector<std::string>{"Report", "Chart"}));

    // A point image is offered by its title and the page names its file as
    // the folder spells it.
    WriteFile(Home("Plotlet/PlotletImages/Star.GIF"), "GIF89a");
    CChartDlg line(m_frame, prompt);
    auto* lineImage = dynamic_cast<wxChoice*>(line.FindWindow(CChartDlg::kImage));
    ASSERT_TRUE(lineImage);
    ASSERT_TRUE(lineImage->SetStringSelection("Star"));
    ordavo::testsupport::Press(line, wxID_OK);
    EXPECT_NE(ReadFile(results / "Chart.htm").find("<param name=dataset0Image value=\"PlotletImages\\Star.GIF\">"),
              std::string::npos);
}

// A page that cannot be written is said so, and no empty window is left for
// it; the window of an earlier page stays.
TEST_F(ReportWindow, APageThatCannotBeWrittenLeavesNoEmptyWindow)
{
    std::filesystem::create_directories(Home("Databases"));
    std::filesystem::copy_file(g_database, Home("Databases/People.mdb"));
    ordavo::testsupport::ModalDriver driver;
    NoPassword prompt;
    CReportDlg report(m_frame, prompt);
    auto* columns = dynamic_cast<wxListBox*>(report.FindWindow(CReportDlg::kColumns));
    ASSERT_TRUE(columns);
    columns->SetSelection(0);
    ordavo::testsupport::Press(report, wxID_OK);
    ASSERT_EQ(m_manager->GetDocumentsVector().size(), 1u);

    // A folder in the page's place: the page cannot be written.
    const std::filesystem::path results = PathFromText(GetSettingText(Setting::ResultsDirectory));
    std::filesystem::remove(results / "report.htm");
    std::filesystem::create_directory(results / "report.htm");
    ordavo::testsupport::Press(report, wxID_OK);
    Pump(200ms);
    EXPECT_TRUE(report.PagePath().empty());
    ASSERT_FALSE(m_messages.Texts().empty());
    EXPECT_NE(m_messages.Texts().back().find("Unable to write the page " + (results / "report.htm").string()),
              std::string::npos)
        << m_messages.Texts().back();
    std::vector<std::string> shown;
    for (wxDocument* doc : m_manager->GetDocumentsVector())
        shown.push_back(FromWx(doc->GetFilename()));
    EXPECT_EQ(shown, (std::vector<std::string>{(results / "report.htm").string()}));
    int windows = 0;
    for (const wxWindow* child : m_frame->GetClientWindow()->GetChildren())
        windows += dynamic_cast<const wxMDIChildFrame*>(child) != nullptr;
    EXPECT_EQ(windows, 1);
}

// Table reports write one page file: a report window whose page file a later
// report replaced refuses Save As with a message, as the file holds the later
// report, also when the file system gives a third report's file the number the
// first one had; the last window saves.
TEST_F(ReportWindow, AReportReplacedByALaterOneIsNotSavedInItsPlace)
{
    std::filesystem::create_directories(Home("Databases"));
    std::filesystem::copy_file(g_database, Home("Databases/People.mdb"));
    ordavo::testsupport::ModalDriver driver;
    NoPassword prompt;
    std::vector<CHtmlDoc*> docs;
    for (int column : {0, 1, 0}) {
        CReportDlg report(m_frame, prompt);
        auto* columns = dynamic_cast<wxListBox*>(report.FindWindow(CReportDlg::kColumns));
        ASSERT_TRUE(columns);
        columns->SetSelection(column);
        ordavo::testsupport::Press(report, wxID_OK);
        ASSERT_FALSE(report.PagePath().empty());
        docs.push_back(dynamic_cast<CHtmlDoc*>(m_manager->GetDocumentsVector().back()));
        ASSERT_TRUE(docs.back());
    }
    const std::string last = ReadFile(docs[2]->PagePath());
    for (int earlier : {0, 1}) {
        const std::filesystem::path copy = m_tmp / ("earlier" + std::to_string(earlier) + ".htm");
        EXPECT_FALSE(docs[earlier]->OnSaveDocument(copy.string())) << earlier;
        EXPECT_FALSE(std::filesystem::exists(copy));
    }
    ASSERT_EQ(m_messages.Texts().size(), 2u);
    EXPECT_NE(m_messages.Texts()[0].find("replaced by a later report"), std::string::npos);
    EXPECT_TRUE(docs[2]->OnSaveDocument((m_tmp / "last.htm").string()));
    EXPECT_EQ(ReadFile(m_tmp / "last.htm"), last);
}

// Save As leaves the window on the page it shows. Refresh shows that page as
// it is now, a later report's too, and Save As then saves what is shown; a
// page replaced once more after the Refresh is refused until the next one.
TEST_F(ReportWindow, AfterSaveAsRefreshAndSaveAsConcernThePageShown)
{
    const std::filesystem::path page = m_tmp / "results" / "report.htm";
    const auto laterReport = [&](const std::string& text) { // a new file in the page's place
        WriteFile(m_tmp / "results" / "new.htm", "<html><body>" + text + "</body></html>");
        std::filesystem::rename(m_tmp / "results" / "new.htm", page);
    };
    const auto refresh = [&](CHtmlReport* view) {
        wxCommandEvent event(wxEVT_MENU, cmd::HtmlRefresh);
        view->ProcessEvent(event);
        WaitLoaded(view, "report.htm");
        return Script(view, "document.body.innerText");
    };
    WriteFile(page, "<html><body>first</body></html>");
    CHtmlReport* view = Open(page);
    ASSERT_TRUE(view);
    wxDocument* doc = view->GetDocument();
    ASSERT_TRUE(doc->OnSaveDocument((m_tmp / "copy1.htm").string()));

    laterReport("second");
    ASSERT_EQ(refresh(view), "second");
    laterReport("third");
    const std::filesystem::path copy = m_tmp / "copy2.htm";
    EXPECT_FALSE(doc->OnSaveDocument(copy.string()));
    EXPECT_FALSE(std::filesystem::exists(copy));
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_NE(m_messages.Texts()[0].find("replaced by a later report"), std::string::npos);

    ASSERT_EQ(refresh(view), "third");
    EXPECT_TRUE(doc->OnSaveDocument(copy.string()));
    EXPECT_EQ(ReadFile(copy), "<html><body>third</body></html>");
}

TEST_F(ReportWindow, SavingAReportCopiesItsPageAndTheChartScriptOrFails)
{
    WriteFile(m_tmp / "page.htm", "<html></html>");
    std::string error;
    EXPECT_TRUE(reports::CopyPageFile((m_tmp / "page.htm").string(), (m_tmp / "copy.htm").string(), error));
    EXPECT_EQ(ReadFile(m_tmp / "copy.htm"), "<html></html>");
    EXPECT_FALSE(reports::CopyPageFile((m_tmp / "page.htm").string(), (m_tmp / "no/such/copy.htm").string(), error));
    EXPECT_FALSE(reports::CopyPageFile((m_tmp / "gone.htm").string(), (m_tmp / "copy2.htm").string(), error));

    // A chart page saved into another folder takes the script that draws its
    // charts along; a page without charts brings nothing.
    std::filesystem::create_directories(Home("Plotlet"));
    WriteFile(Home("Plotlet/ordavo-chart.js"), "// draws the charts");
    WriteFile(m_tmp / "chart.htm", "<html><applet></applet>\n<script src=\"ordavo-chart.js\"></script></html>");
    std::filesystem::create_directories(m_tmp / "saved");
    EXPECT_TRUE(reports::CopyPageFile((m_tmp / "page.htm").string(), (m_tmp / "saved/page.htm").string(), error));
    EXPECT_FALSE(std::filesystem::exists(m_tmp / "saved/ordavo-chart.js"));
    EXPECT_TRUE(reports::CopyPageFile((m_tmp / "chart.htm").string(), (m_tmp / "saved/chart.htm").string(), error));
    EXPECT_EQ(ReadFile(m_tmp / "saved/ordavo-chart.js"), "// draws the charts");

    CHtmlReport* view = Open(m_tmp / "page.htm");
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->GetDocument()->OnSaveDocument((m_tmp / "no/such/copy.htm").string()));
    ASSERT_FALSE(m_messages.Texts().empty());
    EXPECT_NE(m_messages.Texts().back().find("Unable to save the report"), std::string::npos);
    EXPECT_EQ(FromWx(view->GetDocument()->GetFilename()), (m_tmp / "page.htm").string());
}

TEST_F(ReportWindow, SaveAsGivesANameTypedWithoutExtensionTheReportExtension)
{
    WriteFile(m_tmp / "page.htm", "<html></html>");
    CHtmlReport* view = Open(m_tmp / "page.htm");
    ASSERT_TRUE(view);
    ordavo::testsupport::ModalDriver driver;
    driver.Then([&](wxDialog& dialog) {
        return ordavo::testsupport::ChooseFile(dialog, (m_tmp / "QRcopy").string());
    });
    EXPECT_TRUE(view->GetDocument()->SaveAs());
    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_EQ(ReadFile(m_tmp / "QRcopy.html"), "<html></html>");
    EXPECT_FALSE(std::filesystem::exists(m_tmp / "QRcopy"));
    EXPECT_EQ(FromWx(view->GetDocument()->GetFilename()), (m_tmp / "QRcopy.html").string());
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
}

// Saving over a file whose new content cannot be written whole (a full disk)
// fails and leaves the file that was there, page or chart script, as it was.
TEST_F(ProgramPages, ASaveThatCannotBeWrittenWholeKeepsTheFileItWouldReplace)
{
    constexpr rlim_t kRoom = 100;
    const std::string big(10 * kRoom, 'x');
    const auto savedUnderLimit = [](const std::filesystem::path& from, const std::filesystem::path& to) {
        const std::string source = from.string(), target = to.string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const FileSizeLimit full(kRoom);
            std::string error;
            ::_exit(reports::CopyPageFile(source, target, error) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };

    WriteFile(m_tmp / "big.htm", "<html>" + big + "</html>");
    WriteFile(m_tmp / "kept.htm", "<html>kept</html>");
    EXPECT_FALSE(savedUnderLimit(m_tmp / "big.htm", m_tmp / "kept.htm"));
    EXPECT_EQ(ReadFile(m_tmp / "kept.htm"), "<html>kept</html>");

    std::filesystem::create_directories(Home("Plotlet"));
    WriteFile(Home("Plotlet/ordavo-chart.js"), "// " + big);
    WriteFile(m_tmp / "chart.htm", "<html><script src=\"ordavo-chart.js\"></script></html>");
    std::filesystem::create_directories(m_tmp / "saved");
    WriteFile(m_tmp / "saved/ordavo-chart.js", "// the old script");
    EXPECT_FALSE(savedUnderLimit(m_tmp / "chart.htm", m_tmp / "saved/chart.htm"));
    EXPECT_EQ(ReadFile(m_tmp / "saved/ordavo-chart.js"), "// the old script");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_tmp / "saved"), {}), 2); // no temporary left
}

} // namespace

namespace {

TEST_F(ReportWindow, APasswordIsAskedOnceAndARefusedOneEmptiesTheColumns)
{
    std::filesystem::create_directories(Home("Databases"));
    std::filesystem::copy_file(g_database, Home("Databases/Secret.mdb"));
    db::ChangeDatabasePassword(Home("Databases/Secret.mdb"), "", "opensesame");
    std::filesystem::copy_file(g_database, Home("Databases/Zplain.mdb"));
    ordavo::testsupport::ModalDriver driver;
    auto answer = [&](const char* password) {
        driver.Then([password](wxDialog& dialog) {
            // The program's own password dialog, as everywhere else.
            EXPECT_TRUE(dynamic_cast<CDbPasswordDlg*>(&dialog));
            auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDbPasswordDlg::kPasswordEditId));
            if (edit)
                edit->SetValue(password);
            return edit ? wxID_OK : wxID_CANCEL;
        });
    };
    answer("wrong");
    WxPasswordPrompt prompt(m_frame);
    CReportDlg report(m_frame, prompt);
    auto* columns = dynamic_cast<wxListBox*>(report.FindWindow(CReportDlg::kColumns));
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->GetCount(), 0u);
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Invalid database password was entered!"}));

    answer("opensesame");
    ordavo::testsupport::Press(report, CReportDlg::kDatabase, wxEVT_CHOICE);
    ASSERT_EQ(columns->GetCount(), 2u);
    columns->SetSelection(1);
    ordavo::testsupport::Press(report, wxID_OK); // written with the password entered
    EXPECT_FALSE(report.PagePath().empty());
    EXPECT_EQ(driver.Titles(), (std::vector<std::string>{"Database Password", "Database Password"}));

    // Cancelling the question leaves the columns as they were.
    ordavo::testsupport::Press(report, CReportDlg::kDatabase, wxEVT_CHOICE);
    EXPECT_EQ(columns->GetCount(), 2u);

    // A database without a password, chosen after the protected one, is
    // opened without the password typed for the other.
    auto* databases = dynamic_cast<wxChoice*>(report.FindWindow(CReportDlg::kDatabase));
    ASSERT_TRUE(databases);
    const int plain = databases->FindString("Zplain");
    ASSERT_NE(plain, wxNOT_FOUND);
    databases->SetSelection(plain);
    ordavo::testsupport::Press(report, CReportDlg::kDatabase, wxEVT_CHOICE);
    ASSERT_EQ(columns->GetCount(), 2u);
    columns->SetSelection(1);
    m_messages.Clear();
    std::filesystem::remove(report.PagePath()); // the page of the protected database
    ordavo::testsupport::Press(report, wxID_OK);
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
    EXPECT_TRUE(std::filesystem::exists(report.PagePath())) << report.PagePath();
}

} // namespace
