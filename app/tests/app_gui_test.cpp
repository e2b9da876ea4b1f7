// Start-up and shutdown of the application under a (virtual) display.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/gtk/print.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/printdlg.h>
#include <wx/stattext.h>
#include <wx/prntbase.h>
#include <wx/modalhook.h>
#include <wx/odcombo.h>
#include <wx/weakref.h>

#include "common/settings.h"
#include "database/formdatabase.h"
#include "platform/dc/directprinter.h"
#include "platform/dc/printsink.h"
#include "platform/dc/recorddc.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/wxtext.h"
#include "documents/formdocument.h"
#include "documents/imagedoc.h"
#include "documents/ximagedoc.h"
#include "imaging/library/rasterimage.h"
#include "platform/dc/valuefont.h"
#include "platform/services/messagebox.h"
#include "platform/services/profile.h"
#include "processing/charsets.h"
#include "reports/htmlreport.h"
#include "reports/linkcommands.h"
#include "designer/formsview.h"
#include "shell/calibhelpdlg.h"
#include "shell/commandids.h"
#include "shell/dataexchange.h"
#include "shell/prefsheet.h"
#include "shell/doctemplates.h"
#include "shell/devicehelpers.h"
#include "shell/docmanager.h"
#include "shell/imagefiledialog.h"
#include "app/formsapp.h"
#include "records/dbpassworddlg.h"
#include "records/importdatadlg.h"
#include "app/viewrecordprinter.h"
#include "app/sourcedialog.h"
#include "app/scancommands.h"
#include "imaging/scanner/twainscanner.h"
#include "testsupport/builtlocales.h"
#include "testsupport/displaywait.h"
#include "shell/mainframe.h"
#include "shell/itemsettingsdlgs.h"
#include "shell/menus.h"
#include "shell/splashdlg.h"
#include "testsupport/dialogmonkey.h"
#include "testsupport/modaldriver.h"
#include "testsupport/pagekit.h"
#include "testsupport/pdftools.h"
#include "testsupport/printdialogs.h"
#include "testsupport/saneconfig.h"
#include "testsupport/testfolder.h"
#include "testsupport/toolkitinput.h"
#include "verification/formsvalview.h"

namespace fs = std::filesystem;

namespace {

fs::path g_profileDir;

class WxEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // The application object is created by wx from the program's application class.
        // A failed check inside wx fails the test instead of opening a dialog.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE_AT(file.utf8_string().c_str(), line)
                << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
        });
        static char name[] = "shell_gui_tests";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(ordavo_test::OpenTestDisplay()) << "no display";
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display";
        ASSERT_NE(dynamic_cast<CFormsApp*>(wxTheApp), nullptr);
        // The value font comes from a file that outlives every test: start-up
        // then finds it and adds none from the test's own program folder,
        // which goes at the end of each test.
        InstallValueFont(fs::path(ORDAVO_SOURCE_DIR) / "data" / "fonts" / kValueFontFileName);
    }
    void TearDown() override { wxEntryCleanup(); }
};

[[maybe_unused]] testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new WxEnvironment);

class CountBoxes : public wxModalDialogHook {
public:
    CountBoxes() { Register(); }
    ~CountBoxes() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        ++count;
        lastTitle = dialog->GetTitle();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
    int count = 0;
    wxString lastTitle;
};

// Saves the form as NAME.crf in the Forms folder of the program folder home.
void SaveFormInHome(CFormsDoc& form, const fs::path& home, const std::string& name)
{
    fs::create_directories(home / "Forms");
    form.SaveFile((home / "Forms" / (name + ".crf")).string());
}

// Makes dir/home the program folder of the programs started next, and gives it.
fs::path UseProgramFolderIn(const fs::path& dir)
{
    const fs::path home = dir / "home";
    setenv("ORDAVO_HOME", home.c_str(), 1);
    return home;
}

class AppTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() / (std::string("ordavo_app_") + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        SetProfilePath(m_dir / "Ordavo.conf");
        UseProgramFolderIn(m_dir);
        m_unattended = IsUnattended();
    }
    void TearDown() override
    {
        SetProfilePath({});
        unsetenv("ORDAVO_HOME");
        SetUnattended(m_unattended);
        fs::remove_all(m_dir);
    }

    static CFormsApp& App() { return wxGetApp(); }

    // Runs what the message loop would run, until nothing is left to do.
    static void Drain()
    {
        for (int i = 0; i < 10; ++i) {
            App().ProcessPendingEvents();
            App().ProcessIdle();
        }
    }

    // Runs the steps of a page road table in the running window: "a" is Process
    // All Open Images; any other letter is the page `pageOf` gives for it in
    // lower case, saved as a file of its own in `dir` and opened, then processed
    // with Process Form Image when the letter is lower case (upper case: opened
    // only). In the form window of the page processed last, "<" is First
    // Record, "^" Delete Record, "$" Save Record and "~" types ZORRO into the
    // field Name; "+" and "-" answer the next question Yes and No (through
    // `messages`).
    static void RunPageSteps(CMainFrame& frame, const fs::path& dir, const char* steps,
                             const std::function<std::unique_ptr<CRasterImage>(char)>& pageOf,
                             MessageRecorder* messages = nullptr)
    {
        CXImageDoc* last = nullptr;
        for (const char* step = steps; *step; ++step) {
            const char s = static_cast<char>(std::tolower(static_cast<unsigned char>(*step)));
            if (s == 'a') {
                wxCommandEvent processAll(wxEVT_MENU, cmd::ProcessAllOpenImages);
                frame.ProcessWindowEvent(processAll);
                Drain();
                continue;
            }
            if (s == '+' || s == '-') {
                ASSERT_NE(messages, nullptr);
                messages->Answer(s == '+' ? IDYES : IDNO);
                continue;
            }
            if (!std::isalpha(static_cast<unsigned char>(s))) {
                ASSERT_TRUE(last && last->FormDocument());
                auto* view = dynamic_cast<CFormsValView*>(last->FormDocument()->GetFirstView());
                ASSERT_NE(view, nullptr);
                if (s == '~') {
                    CFormsDoc& model = last->FormDocument()->Model();
                    const CFormItem* name = model.FindItem("Name");
                    ASSERT_NE(name, nullptr);
                    double x = 0, y = 0;
                    GetItemPosition(*name, x, y);
                    const LONG fx = static_cast<LONG>(x * model.m_unitsPerInch) + 40;
                    const LONG fy = static_cast<LONG>(y * model.m_unitsPerInch) + 40;
                    view->LeftDown(view->FormToClient(RECT{fx, fy, fx, fy}).GetPosition());
                    view->Editors().TextEdit().SetText("ZORRO");
                    view->KeyDown(WXK_RETURN, false);
                } else {
                    const int command = s == '<' ? cmd::FirstRecord : s == '^' ? cmd::DeleteRecord : cmd::SaveRecord;
                    wxCommandEvent event(wxEVT_MENU, command);
                    view->ProcessEvent(event);
                }
                Drain();
                continue;
            }
            const auto image = pageOf(s);
            const fs::path file = dir / (std::string(1, s) + ".png");
            ASSERT_TRUE(image && pagekit::SavePage(*image, file, RASTER_FORMAT_PNG));
            auto* page = dynamic_cast<CXImageDoc*>(App().OpenDocumentFile(wxString::FromUTF8(file.string())));
            ASSERT_NE(page, nullptr);
            if (s != *step)
                continue;
            wxCommandEvent process(wxEVT_MENU, cmd::ProcessFormImage);
            page->ProcessEvent(process);
            Drain();
            last = page;
        }
    }

    // A menu command of the window that reaches SANE (a Scan command, the
    // preferences), run to its end.
    static void RunScannerCommand(wxWindow& frame, int command)
    {
#if defined(__SANITIZE_ADDRESS__)
        // A SANE backend keeps a copy of a device name it never frees.
        __lsan::ScopedDisabler saneKeepsItsNames;
#endif
        wxCommandEvent event(wxEVT_MENU, command);
        frame.ProcessWindowEvent(event);
        Drain();
    }

    // Scan > Scan New Image in the window, run to its end.
    static void ScanNewImage(wxWindow& frame) { RunScannerCommand(frame, cmd::ScanNewImage); }

    // The page-road settings of the window tests: the automatic save as
    // given, no automatic close, a scan report as given.
    static void UseRoadSettings(int autoSave, int scanReport = 0)
    {
        WriteSettingInt(Setting::AutoSaveToDB, autoSave);
        WriteSettingInt(Setting::AutoCloseForm, 0);
        WriteSettingInt(Setting::GenScanReport, scanReport);
    }

    // Makes the field Digits1 a line (group) and repeats it `copies` times
    // below it, the field Name moved down out of the lines' way; the items
    // must be laid out (rendered) first.
    static void RepeatDigits1Line(CFormsDoc& form, int copies)
    {
        ASSERT_TRUE(form.FindItem("Name")->Move(&form, 0, 250));
        form.SelectItem(form.FindItem("Digits1"), TRUE);
        ASSERT_TRUE(form.GroupSelected());
        ASSERT_TRUE(form.DuplicateGroup(nullptr, copies, TRUE));
        form.DeselectAll();
        ASSERT_EQ(form.m_groups.size(), static_cast<std::size_t>(copies + 1));
    }

    fs::path m_dir;
    bool m_unattended = false;
};

} // namespace

TEST_F(AppTest, PlainStartShowsTheMainFrameAndClosesCleanly)
{
    SetUnattended(false);
    WriteProfileString("Recent File List", "File1", "/forms/b.crf");
    WriteProfileString("Recent File List", "File2", "/forms/a.crf");

    ASSERT_TRUE(App().StartUp({}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Ordavo");
    EXPECT_FALSE(App().IsOpenedByShell());
    EXPECT_TRUE(App().IsStartUpFinished());
    // A plain start opens no document.
    EXPECT_TRUE(App().DocManager()->GetDocumentsVector().empty());

    // The recent files come back newest first and show above Exit.
    wxFileHistory* history = App().DocManager()->GetFileHistory();
    ASSERT_EQ(history->GetCount(), 2u);
    EXPECT_EQ(history->GetHistoryFile(0), "/forms/b.crf");
    frame->RefreshRecentFiles();
    frame->RefreshRecentFiles(); // a second refresh replaces, not adds
    wxMenu* fileMenu = nullptr;
    ASSERT_TRUE(frame->GetMenuBar()->FindItem(wxID_FILE1, &fileMenu));
    EXPECT_EQ(fileMenu->GetLabelText(wxID_FILE2), "2 /forms/a.crf");
    EXPECT_EQ(fileMenu->FindItem(wxID_FILE3), nullptr);
    const auto& items = fileMenu->GetMenuItems();
    EXPECT_EQ(items.GetLast()->GetData()->GetId(), wxID_EXIT);
    EXPECT_TRUE(items.GetLast()->GetPrevious()->GetData()->IsSeparator());
    // Refreshed between events: an unchanged list leaves the menu as it is
    // (a menu changed while it opens is cut short), a new file comes in.
    Drain();
    const wxMenuItem* first = fileMenu->FindItem(wxID_FILE1);
    const std::size_t itemCount = items.GetCount();
    Drain();
    EXPECT_EQ(fileMenu->FindItem(wxID_FILE1), first);
    history->AddFileToHistory("/forms/n.crf");
    Drain();
    EXPECT_EQ(fileMenu->GetLabelText(wxID_FILE1), "1 /forms/n.crf");
    EXPECT_EQ(items.GetCount(), itemCount + 1);
    history->RemoveFileFromHistory(0);
    Drain();

    // View > Toolbar and View > Status Bar hide and show their bars.
    EXPECT_TRUE(frame->IsToolBarVisible());
    for (int id : {kIdViewToolbar, kIdViewStatusBar}) {
        wxCommandEvent toggle(wxEVT_MENU, id);
        frame->ProcessWindowEvent(toggle);
    }
    EXPECT_FALSE(frame->IsToolBarVisible());
    EXPECT_FALSE(frame->GetStatusBar()->IsShown());
    wxCommandEvent toggle(wxEVT_MENU, kIdViewToolbar);
    frame->ProcessWindowEvent(toggle);
    EXPECT_TRUE(frame->IsToolBarVisible());

    // The status panes show the frame's members.
    frame->m_recordNumber = 12;
    frame->m_cursorInInches = false;
    frame->m_cursorXPixels = 300;
    frame->m_cursorYPixels = 45;
    EXPECT_EQ(frame->RecordNumberText(), "Record Number 12");
    EXPECT_EQ(frame->CursorPosText(), "300, 45");
    EXPECT_EQ(frame->SnapText(), "Snap: 1");

    history->AddFileToHistory("/forms/c.crf");
    frame->Close(true);
    Drain();
    EXPECT_FALSE(frame) << "the main frame was not destroyed";
    EXPECT_EQ(App().ExitCode(), 0);
    App().OnExit();

    // Closing kept the placement and the recent files.
    const auto placement = ParseWindowPlacement(GetProfileString("Application Prefs", "WindowPos"));
    ASSERT_TRUE(placement);
    EXPECT_GT(placement->normal.Width(), 0);
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), "/forms/c.crf");
    std::vector<std::string> kept;
    for (int n = 2; n <= 5; ++n)
        kept.push_back(GetProfileString("Recent File List", "File" + std::to_string(n)));
    EXPECT_NE(std::find(kept.begin(), kept.end(), "/forms/a.crf"), kept.end()) << testing::PrintToString(kept);
}

TEST_F(AppTest, SavedPlacementIsUsedAndAShortOneIgnored)
{
    SetUnattended(false);
    WriteProfileString("Application Prefs", "WindowPos", "2,0,-1,-1,-1,-1,40,60,640,560");
    ASSERT_TRUE(App().StartUp({}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetSize(), wxSize(600, 500));
    WriteProfileString("Application Prefs", "WindowPos", "0,0,-1,-1,-1,-1,40,60,640");
    EXPECT_FALSE(frame->ReadWindowPlacement());
    // A place on a screen that is no longer there would leave the window out of reach.
    WriteProfileString("Application Prefs", "WindowPos", "0,0,-1,-1,-1,-1,40000,60,40600,560");
    EXPECT_FALSE(frame->ReadWindowPlacement());
    EXPECT_EQ(frame->GetSize(), wxSize(600, 500));
    // One saved on a larger screen, or edited by hand, is brought within this one.
    WriteProfileString("Application Prefs", "WindowPos", "0,0,-1,-1,-1,-1,10,10,30010,30010");
    EXPECT_TRUE(frame->ReadWindowPlacement());
    const wxRect area = wxDisplay(frame.get()).GetClientArea();
    EXPECT_TRUE(area.Contains(frame->GetRect())) << frame->GetRect().GetSize().x << " x " << frame->GetRect().GetSize().y;
    frame->Close(true);
    Drain();
    EXPECT_FALSE(frame);
    App().OnExit();
}

TEST_F(AppTest, BatchStartStaysHiddenNeverShowsABoxAndEnds)
{
    SetUnattended(false);
    CountBoxes boxes;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(App().StartUp({"-BatchProcess", "-filelist", (m_dir / "none.tif").string()}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(IsUnattended());
    EXPECT_EQ(ShowMessage("Replace the record?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    wxLogError("The framework could not open a file."); // its own boxes obey too

    // The job runs from the message loop and ends the program.
    Drain();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(frame) << "the batch run did not end";
    EXPECT_EQ(boxes.count, 0);
    EXPECT_NE(err.find("Replace the record?"), std::string::npos);
    EXPECT_NE(err.find("The framework could not open a file."), std::string::npos);
    EXPECT_NE(err.find("Unable to find files " + (m_dir / "none.tif").string()), std::string::npos) << err;
    EXPECT_NE(App().ExitCode(), 0) << "a job that found nothing must not end as a success";
    App().OnExit();
}

TEST_F(AppTest, QuickReferencePageOnlyForAPlainInteractiveStart)
{
    // dialogs: -scan starts Scan New Image, whose calibration help comes
    // first; without a scanner the run then says why no page came.
    struct Case { const char* name; std::vector<std::string> args; int showTutorial; bool posted; int dialogs; };
    const Case cases[] = {
        {"plain start", {}, -1, true, 0},
        {"scan", {"-scan"}, -1, true, 2},
        {"switched off", {}, 0, false, 0},
        {"batch start", {"-exportdata", "Survey"}, 1, false, 0},
    };
    for (const auto& c : cases) {
        SetUnattended(false);
        if (c.showTutorial >= 0)
            WriteProfileInt("App Control Prefs", "ShowTutorialOnStart", c.showTutorial);
        CountBoxes boxes; // the batch job's message must not become a box either
        ASSERT_TRUE(App().StartUp(c.args)) << c.name;
        wxWeakRef<CMainFrame> frame = App().MainFrame();
        ASSERT_TRUE(frame);
        int posted = 0;
        frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++posted; }, cmd::QuickReferenceGuide);
        testing::internal::CaptureStderr();
        Drain();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(posted, c.posted ? 1 : 0) << c.name;
        EXPECT_EQ(boxes.count, c.dialogs) << c.name << ": " << boxes.lastTitle;
        if (frame)
            frame->Close(true);
        Drain();
        EXPECT_FALSE(frame) << c.name;
        App().OnExit();
    }
}

TEST_F(AppTest, FileThatCannotBeOpenedEndsStartUpWithAMessage)
{
    // The arguments come as the command line gives them (UTF-8); the message
    // names the file in program text (cp1252), like every name inside the
    // program. A name in bytes that are not UTF-8 (an old Latin-1 name) can
    // never be a window's file: it is refused by name too.
    const std::string path = (m_dir / "missing").string() + " caf";
    for (const std::string& name : {path + "\xC3\xA9.crf", path + "\xE9.crf"}) {
        SCOPED_TRACE(name);
        MessageRecorder recorder;
        EXPECT_FALSE(App().StartUp({name}));
        EXPECT_TRUE(App().IsOpenedByShell());
        ASSERT_EQ(recorder.Texts().size(), 1u);
        EXPECT_NE(recorder.Texts()[0].find(path + "\xE9.crf"), std::string::npos) << recorder.Texts()[0];
        Drain();
        EXPECT_EQ(App().MainFrame(), nullptr);
        App().OnExit();
    }
}

TEST_F(AppTest, InteractiveStartInstallsTheMessageBox)
{
    SetUnattended(false);
    CountBoxes boxes;
    ASSERT_TRUE(App().StartUp({"-scan"}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(ShowMessage("Select a scanner first.", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(boxes.count, 1);

    // Help > About reaches the application's dialog from the main frame's menu.
    wxCommandEvent about(wxEVT_MENU, wxID_ABOUT);
    frame->ProcessWindowEvent(about);
    EXPECT_EQ(boxes.count, 2);
    EXPECT_EQ(boxes.lastTitle, "About Ordavo");
    frame->Close(true);
    Drain();
    EXPECT_FALSE(frame);
    App().OnExit();
}

namespace {

// The splash window, when one is up and not on its way out.
CSplashDlg* LiveSplash()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* splash = dynamic_cast<CSplashDlg*>(window); splash && !wxPendingDelete.Member(splash))
            return splash;
    return nullptr;
}

bool AnySplash()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<CSplashDlg*>(window))
            return true;
    return false;
}

// Notes, with each message, the splash window's line at that moment, and
// whether the splash was kept above the message box (shown and on top of
// every other window), hiding it from the person who has to answer.
class SplashAtMessage : public MessageRecorder {
public:
    int Show(const MessageRequest& request) override
    {
        CSplashDlg* splash = LiveSplash();
        lines.push_back(splash ? splash->StatusLine().utf8_string() : "(no splash)");
        coveringBox.push_back(splash && splash->IsShown() && splash->HasFlag(wxSTAY_ON_TOP));
        return MessageRecorder::Show(request);
    }
    std::vector<std::string> lines;
    std::vector<bool> coveringBox;
};

} // namespace

TEST_F(AppTest, StartUpShowsItsStepsOnTheSplashAndLoadsTheDictionaries)
{
    SetUnattended(false);
    WriteFile(m_dir / "home" / "Dictionary" / "Names.txt", "John Joan");
    const std::string missing = (m_dir / "missing.crf").string();
    {
        // A file that cannot be opened is reported while the splash shows the last step.
        SplashAtMessage recorder;
        EXPECT_FALSE(App().StartUp({missing}));
        EXPECT_EQ(recorder.lines, (std::vector<std::string>{"Welcome to Ordavo(TM)...Process Command Options"}));
        ASSERT_NE(App().FindDictionary("Names"), nullptr);
        EXPECT_EQ(*App().FindDictionary("Names"), (WordList{"John", "Joan"}));
        Drain();
        EXPECT_FALSE(AnySplash());
        App().OnExit();
        EXPECT_EQ(App().FindDictionary("Names"), nullptr) << "the dictionaries are freed at exit";
    }
    {
        // A batch start shows no splash.
        SplashAtMessage recorder;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(App().StartUp({"-exportdata", "Survey", missing}));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(recorder.lines, (std::vector<std::string>{"(no splash)"}));
        EXPECT_NE(App().FindDictionary("Names"), nullptr);
        Drain();
        App().OnExit();
    }
    // A plain start takes the splash down before the main window shows.
    ASSERT_TRUE(App().StartUp({}));
    EXPECT_EQ(LiveSplash(), nullptr);
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    frame->Close(true);
    Drain();
    EXPECT_FALSE(AnySplash());
    App().OnExit();
}

TEST_F(AppTest, TheShellDialogsAreReachedFromTheirCommands)
{
    using ordavo::testsupport::ModalDriver;
    using ordavo::testsupport::Press;
    SetUnattended(false);
    MessageRecorder messages;
    ASSERT_TRUE(App().StartUp({}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    Drain();

    auto enabled = [&](int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    };
    for (int id : {cmd::CalibrationHelp, cmd::PrintForms, cmd::OpenFormDatabase, cmd::DictionaryEditor,
                   cmd::PrintRecord, cmd::ExportData, cmd::ImportData})
        EXPECT_TRUE(enabled(id)) << id;
    for (int id : {cmd::SelectScanner, cmd::DeselectScanner, cmd::ScanNewImage})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled(cmd::SaveAllScannedImages)) << "no page image is open";

    ModalDriver driver;
    driver.Then([](wxDialog& dialog) {
        dialog.InitDialog();
        EXPECT_FALSE(dynamic_cast<CCalibHelpDlg&>(dialog).DontShowAgain()->IsShown());
        Press(dialog, wxID_OK);
        return wxID_OK;
    });
    for (int i = 0; i < 2; ++i) { // Print Forms, then Open Form Database, each with OK on an empty list
        driver.Then([](wxDialog& dialog) {
            dialog.InitDialog();
            Press(dialog, wxID_OK);
            return wxID_OK;
        });
    }
    for (int id : {cmd::CalibrationHelp, cmd::PrintForms, cmd::OpenFormDatabase, cmd::DictionaryEditor,
                   cmd::PrintRecord, cmd::ExportData, cmd::ImportData}) {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }
    EXPECT_EQ(driver.Titles(), (std::vector<std::string>{"Calibration Help Message", "Print Form",
                                                         "Open Form Database", "Dictionary Editor", "Print Record",
                                                         "Export Data", "Import Data"}));
    EXPECT_FALSE(HasSetting(Setting::HideHelpMsg));
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Unable to find any valid form files",
                                                          "Form name is missing!", "Please select a form!"}));

    // A form that is not in the form folder is not opened with its database.
    messages.Clear();
    EXPECT_FALSE(App().OpenFormDatabase(""));
    EXPECT_FALSE(App().OpenFormDatabase("Invoice.crf"));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("Unable to open the form \"", 0), 0u) << messages.Texts()[0];

    frame->Close(true);
    Drain();
    App().OnExit();
}

namespace {

// A set file without classes, and the same cut short or with bytes after it.
std::string SetFile(const char* name, int engine, int cut, const std::string& extra = {})
{
    std::vector<BYTE> bytes =
        engine == 2 ? processing::CharSetFileBytes<processing::CSecondaryCharClass>(name, 0, {})
                    : processing::CharSetFileBytes<processing::CTertiaryCharClass>(name, 0, {});
    bytes.resize(bytes.size() - static_cast<std::size_t>(cut));
    return std::string(bytes.begin(), bytes.end()) + extra;
}

// A filled-in page of the road form (form ID 0042), scanned slightly turned.
// The digits go into the field given, else into the page's "Digits" field.
std::unique_ptr<CRasterImage> RoadPage(const CFormsDoc& form, int page, const std::string& digits,
                                       const CFormItem* digitsField = nullptr)
{
    auto printed = pagekit::SyntheticPage::Render(form, page, 300, 192);
    if (!printed)
        return nullptr;
    const std::string suffix = form.m_pageCount == 1 ? "" : std::to_string(page);
    if (!digitsField)
        digitsField = form.FindItem("Digits" + suffix);
    if (auto* field = dynamic_cast<const CTextBox*>(digitsField))
        for (std::size_t i = 0; i < digits.size(); ++i)
            printed->WriteCharacter(*field, static_cast<int>(i), pagekit::GlyphImage::Digit(digits[i] - '0'));
    if (page == 1) {
        if (auto* answer = dynamic_cast<const CCheckBox*>(form.FindItem("Answer")))
            printed->TickCheckBox(*answer, 2);
        if (auto* code = dynamic_cast<const CBarCodeBox*>(form.FindItem("Code")))
            printed->PlaceBarcode({code->m_x + 0.2, code->m_y + 0.1, code->m_x + 2.8, code->m_y + 0.7}, 20, "ORD-7");
    }
    pagekit::ScanSettings scan;
    scan.angleDegrees = 1.5;
    scan.noise = 0.002;
    return printed->Scan(scan);
}

// The road form (database "road") saved as road.crf in the form folder of the
// program folder home, and its first page filled in with the digits 40213.
std::unique_ptr<CRasterImage> SavedRoadFormPage(const fs::path& home)
{
    auto form = pagekit::MakeRoadForm("0042");
    form->m_databaseName = "road";
    SaveFormInHome(*form, home, "road");
    return RoadPage(*form, 1, "40213");
}

// SANE's pnm device is the scanner and reads this page, saved in the folder;
// no calibration help comes before a scan.
void ScanThisPage(const fs::path& folder, const CRasterImage& page)
{
    WriteFile(folder / "page.pbm", PbmBytes(page));
    WriteSettingText(Setting::Source, "pnm:0");
    WriteSettingText(Setting::ScannerOptions, "filename=" + (folder / "page.pbm").string());
    WriteSettingInt(Setting::HideHelpMsg, 1);
}

// The road form saved in the form folder under dir/home, and its filled-in
// page (digits 40213) ready on the scanner.
bool ScanTheRoadFormPage(const fs::path& dir)
{
    const auto image = SavedRoadFormPage(dir / "home");
    if (!image)
        return false;
    ScanThisPage(dir, *image);
    return true;
}

std::vector<CFormsWxDocument*> ValidationDocuments()
{
    std::vector<CFormsWxDocument*> forms;
    for (wxDocument* doc : wxGetApp().DocManager()->GetDocumentsVector())
        if (auto* form = dynamic_cast<CFormsWxDocument*>(doc);
            form && doc->GetDocumentTemplate() && doc->GetDocumentTemplate()->GetDocumentName() == "FormValidation")
            forms.push_back(form);
    return forms;
}

// Starts the program with these arguments; closes the main frame, with what
// the test left unsaved dropped, and shuts the application down at the end of
// a test, also when a check ends it early.
struct RunningApp {
    explicit RunningApp(const std::vector<std::string>& args = {})
    {
        ok = wxGetApp().StartUp(args);
        frame = wxGetApp().MainFrame();
    }
    ~RunningApp()
    {
        if (wxDocManager* manager = wxGetApp().DocManager())
            for (wxDocument* doc : manager->GetDocumentsVector())
                doc->Modify(false);
        if (frame)
            frame->Close(true);
        for (int i = 0; i < 10; ++i) {
            wxGetApp().ProcessPendingEvents();
            wxGetApp().ProcessIdle();
        }
        wxGetApp().OnExit();
    }
    bool ok = false;
    wxWeakRef<CMainFrame> frame;
};

std::string TextValue(CFormsDoc& form, const std::string& name)
{
    auto* box = dynamic_cast<CTextBox*>(form.FindItem(name));
    return box ? box->m_textValue : "<no such field>";
}

// The window of a document, with the menu bar of its type.
wxFrame* FrameOf(wxDocument& doc)
{
    wxView* view = doc.GetFirstView();
    auto* frame = view ? dynamic_cast<wxFrame*>(view->GetFrame()) : nullptr;
    return frame && frame->GetMenuBar() ? frame : nullptr;
}

bool HasItem(wxFrame& frame, int id)
{
    return frame.GetMenuBar()->FindItem(id) != nullptr;
}

// Whether a command of the window's menus is enabled, as the menu would show it.
bool Enabled(wxWindow& window, int id)
{
    wxUpdateUIEvent update(id);
    update.SetEventObject(&window);
    window.ProcessWindowEvent(update);
    return !update.GetSetEnabled() || update.GetEnabled();
}

} // namespace

// A dialog larger than the screen (large fonts on a small one) is fitted to
// the screen and scrolls, rather than being squeezed by the window manager
// into rows drawn over each other (ctest runs this case with fonts three
// times their size too).
TEST_F(AppTest, ADialogLargerThanTheScreenIsFittedToItAndScrolls)
{
    using ordavo::testsupport::ModalDriver;
    using ordavo::testsupport::Press;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    wxCommandEvent fileNew(wxEVT_MENU, wxID_NEW);
    app.frame->ProcessWindowEvent(fileNew);
    Drain();
    wxRect shown, area;
    wxSize room, needed;
    ModalDriver driver;
    driver.Then([&](wxDialog& dialog) {
        // The driver answers before the dialog shows; it lays itself out to
        // the screen as it shows.
        dialog.Show();
        shown = dialog.GetRect();
        area = wxDisplay(&dialog).GetClientArea();
        room = dialog.GetClientSize();
        needed = dialog.GetSizer()->GetMinSize();
        dialog.Hide();
        Press(dialog, wxID_CANCEL);
        return dialog.GetReturnCode();
    });
    wxCommandEvent attributes(wxEVT_MENU, cmd::FormAttributes);
    app.frame->ProcessWindowEvent(attributes);
    Drain();
    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_LE(shown.width, area.width);
    EXPECT_LE(shown.height, area.height);
    // Its rows have the room they need: none is drawn over another.
    EXPECT_GE(room.x, needed.x);
    EXPECT_GE(room.y, needed.y);
}

TEST_F(AppTest, StartUpLoadsTheClassifierSetsAndSaysWhichDamagedOneItSkipped)
{
    SetUnattended(false);
    const fs::path sets = m_dir / "home" / "charSets";
    WriteFile(sets / "Secondary" / "Digits.icr", SetFile("Digits", 2, 0));
    WriteFile(sets / "Tertiary" / "Digits.icd", SetFile("Digits", 4, 3));                       // truncated
    WriteFile(sets / "Secondary" / "Punctuation.icr", SetFile("Punctuation", 2, 0, "extra")); // oversized
    {
        SplashAtMessage recorder;
        ASSERT_TRUE(App().StartUp({}));
        ASSERT_EQ(recorder.Texts().size(), 2u);
        EXPECT_NE(recorder.Texts()[0].find("\"Punctuation\" of the secondary classifier was skipped"),
                  std::string::npos)
            << recorder.Texts()[0];
        EXPECT_NE(recorder.Texts()[0].find((sets / "Secondary" / "Punctuation.icr").string()), std::string::npos);
        EXPECT_NE(recorder.Texts()[1].find("\"Digits\" of the tertiary classifier"), std::string::npos)
            << recorder.Texts()[1];
        EXPECT_EQ(recorder.lines, std::vector<std::string>(2, "Welcome to Ordavo(TM)...Loading ICR Engines"));
    }
    ASSERT_NE(App().CharSets().Find("Digits", 2), nullptr);
    EXPECT_EQ(App().CharSets().Find("Digits", 4), nullptr);
    EXPECT_EQ(App().Recognisers().secondary != nullptr, true);
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);

    // Training > Start Training and Stop Training switch training; Write
    // Training Sets opens its dialog.
    auto command = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    };
    EXPECT_FALSE(App().IsTraining());
    command(cmd::StartTraining);
    command(cmd::StartTraining);
    EXPECT_TRUE(App().IsTraining());
    EXPECT_TRUE(App().Recognisers().training);
    command(cmd::StopTraining);
    EXPECT_FALSE(App().IsTraining());
    ordavo::testsupport::ModalDriver driver;
    command(cmd::WriteTrainingSets);
    EXPECT_EQ(driver.Titles(), std::vector<std::string>{"Write Character Set"});

    frame->Close(true);
    Drain();
    App().OnExit();
    EXPECT_TRUE(App().CharSets().Sets().empty()) << "the sets are unloaded at exit";
}

TEST_F(AppTest, AnUnattendedStartReportsASkippedSetOnStandardError)
{
    WriteFile(m_dir / "home" / "charSets" / "Secondary" / "Uppercase Letters.icr",
              SetFile("Uppercase Letters", 2, 1));
    CountBoxes boxes;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(App().StartUp({"-exportdata", "Survey"}));
    Drain();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.count, 0);
    EXPECT_NE(err.find("\"Uppercase Letters\" of the secondary classifier was skipped"), std::string::npos) << err;
    App().OnExit();
}

TEST_F(AppTest, AnOpenedPageImageIsProcessedIntoItsFormInTheVerificationDocumentType)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const auto image = SavedRoadFormPage(m_dir / "home");
    ASSERT_TRUE(image);
    const fs::path file = m_dir / "page.png";
    ASSERT_TRUE(pagekit::SavePage(*image, file, RASTER_FORMAT_PNG));
    messages.Clear();

    // File Open: the page is registered and identified.
    auto* page = dynamic_cast<CXImageDoc*>(App().OpenDocumentFile(wxString::FromUTF8(file.string())));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetDocumentTemplate()->GetDocumentName(), "XFormImage");
    EXPECT_TRUE(page->Processor().m_identified);
    EXPECT_EQ(page->Processor().m_formId, "0042");
    EXPECT_TRUE(ValidationDocuments().empty());
    // The page's window has the page-image menus: Process Form Image, and
    // an Undo that stays disabled.
    wxFrame* pageFrame = FrameOf(*page);
    ASSERT_TRUE(pageFrame);
    EXPECT_TRUE(HasItem(*pageFrame, cmd::ProcessFormImage));
    EXPECT_TRUE(HasItem(*pageFrame, cmd::StandardUndo));
    EXPECT_FALSE(Enabled(*pageFrame, cmd::StandardUndo));
    EXPECT_TRUE(pageFrame->GetAcceleratorTable()->IsOk());

    // File > Process Form Image hands it to its form.
    wxCommandEvent process(wxEVT_MENU, cmd::ProcessFormImage);
    page->ProcessEvent(process);
    const std::vector<CFormsWxDocument*> forms = ValidationDocuments();
    ASSERT_EQ(forms.size(), 1u);
    CFormsWxDocument& validation = *forms[0];
    EXPECT_EQ(page->FormDocument(), &validation);
    EXPECT_NE(dynamic_cast<CFormsValView*>(validation.GetFirstView()), nullptr);
    wxFrame* validationFrame = FrameOf(validation);
    ASSERT_TRUE(validationFrame);
    EXPECT_TRUE(HasItem(*validationFrame, cmd::FirstRecord)) << "the verification menus hold the record commands";
    EXPECT_FALSE(HasItem(*validationFrame, cmd::ProcessFormImage));
    EXPECT_FALSE(HasItem(*validationFrame, wxID_SAVEAS));
    CFormsDoc& model = validation.Model();
    EXPECT_TRUE(model.m_databaseMode);
    EXPECT_TRUE(model.m_fromScannedPage);
    EXPECT_TRUE(validation.Form().Database().IsOpen());
    EXPECT_EQ(model.m_recordNumber, 0);
    EXPECT_TRUE(model.m_newRecord);
    EXPECT_EQ(TextValue(model, "Digits"), "40213");
    auto* answer = dynamic_cast<CCheckBox*>(model.FindItem("Answer"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->m_selectedValues, std::vector<std::string>{"Maybe"});
    auto* code = dynamic_cast<CBarCodeBox*>(model.FindItem("Code"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->m_decodedText, "ORD-7");
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();

    // Closing the form closes the page it took; its record, not stored yet, is offered first.
    messages.Answer(IDNO);
    validation.DeleteAllViews();
    Drain();
    EXPECT_TRUE(App().DocManager()->GetDocumentsVector().empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Save changes to current record?"});
    messages.Clear();

    // A scan report's "Open Database" link opens the form with its database.
    reports::RunLinkCommand({"Open Database", "road.crf", "", ""}, nullptr);
    Drain();
    const std::vector<CFormsWxDocument*> reopened = ValidationDocuments();
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_TRUE(reopened[0]->Form().Database().IsOpen());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

TEST_F(AppTest, AProcessedPageIsCheckedCorrectedAndSavedInTheVerificationView)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    auto form = pagekit::MakeRoadForm("0042");
    form->m_databaseName = "checked";
    TextBoxAttributes date = TextBoxAttributes::NewField();
    date.m_fieldName = "Born";
    date.m_fieldFormat = FF_DATE_US;
    date.m_charMask = CM_DIGITS_BOXED;
    date.m_engineMask = 1;
    date.m_x = 0.8;
    date.m_y = 4.3;
    date.m_cellWidth = 0.25;
    date.m_cellHeight = 0.35;
    date.m_cellGap = 0.05;
    date.m_boxCount = 6;
    form->AddTextBox(date, 1);
    fs::create_directories(m_dir / "home" / "Forms");
    form->SaveFile((m_dir / "home" / "Forms" / "checked.crf").string());
    auto image = RoadPage(*form, 1, "40213");
    ASSERT_TRUE(image);
    const fs::path file = m_dir / "page.png";
    ASSERT_TRUE(pagekit::SavePage(*image, file, RASTER_FORMAT_PNG));
    auto* page = dynamic_cast<CXImageDoc*>(App().OpenDocumentFile(wxString::FromUTF8(file.string())));
    ASSERT_NE(page, nullptr);
    wxCommandEvent process(wxEVT_MENU, cmd::ProcessFormImage);
    page->ProcessEvent(process);
    const std::vector<CFormsWxDocument*> forms = ValidationDocuments();
    ASSERT_EQ(forms.size(), 1u);
    auto* view = dynamic_cast<CFormsValView*>(forms[0]->GetFirstView());
    ASSERT_NE(view, nullptr);
    Drain();
    CFormsDoc& model = view->Doc();
    auto* digits = dynamic_cast<CTextBox*>(model.FindItem("Digits"));
    auto* born = dynamic_cast<CTextBox*>(model.FindItem("Born"));
    ASSERT_TRUE(digits && born);
    ASSERT_EQ(digits->m_textValue, "40213");
    messages.Clear();

    // The values are drawn in the colour of their confidence.
    auto drawnIn = [&](COLORREF colour) {
        CRecordingDC dc;
        view->Draw(dc);
        std::string drawn;
        for (const DrawCall& call : dc.CallsOf(DrawCall::Text))
            if (call.textColor == colour)
                drawn += call.text;
        return drawn;
    };
    EXPECT_NE(drawnIn(ConfidenceColor(digits->m_confidence1)).find("40213"), std::string::npos);
    digits->m_confidence1 = 1;
    EXPECT_NE(drawnIn(RGB(180, 0, 0)).find("40213"), std::string::npos);

    // A right click shows the five cells of the page the digits came from.
    auto centre = [&](const CFormItem* item) {
        double x = 0, y = 0;
        GetItemPosition(*item, x, y);
        const LONG fx = static_cast<LONG>(x * model.m_unitsPerInch) + 40;
        const LONG fy = static_cast<LONG>(y * model.m_unitsPerInch) + 40;
        return view->FormToClient(RECT{fx, fy, fx, fy}).GetPosition();
    };
    view->RightDown(centre(digits));
    EXPECT_EQ(view->FieldImages().size(), 5u);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();

    // A wrong date is refused with its message and the editor stays.
    view->LeftDown(centre(born));
    EXPECT_TRUE(view->FieldImages().empty());
    ASSERT_TRUE(view->Editors().DateTime().IsOpen());
    wxTextEntry* entry = view->Editors().DateTime().TypedEntry();
    ASSERT_NE(entry, nullptr);
    entry->ChangeValue("13/45/2020");
    view->KeyDown(WXK_TAB, false);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Invalid US Date entered!"});
    EXPECT_EQ(view->Editors().Item(), born);
    messages.Clear();
    wxString shown = wxLocale::GetInfo(wxLOCALE_SHORT_DATE_FMT);
    shown.Replace("%y", "%Y");
    entry->ChangeValue(wxDateTime(4, wxDateTime::Jul, 2005).Format(shown));
    view->KeyDown(WXK_RETURN, false);

    // The digits corrected, then the record saved: both are in the database.
    view->LeftDown(centre(digits));
    view->Editors().TextEdit().SetText("40214");
    view->KeyDown(WXK_TAB, false);
    wxCommandEvent save(wxEVT_MENU, cmd::SaveRecord);
    view->ProcessEvent(save);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_FALSE(model.m_recordChanged);
    db::Database database;
    database.Open(*view->Database().DatabasePath(), "");
    auto rows = database.OpenRecordset("FormDataTable", "RecordNumber");
    ASSERT_EQ(rows->RecordCount(), 1u);
    rows->MoveFirst();
    EXPECT_EQ(std::get<LONG>(rows->GetFieldValue("Digits")), 40214);
    EXPECT_EQ(db::DateToStoredText(std::get<COleDateTime>(rows->GetFieldValue("Born"))).substr(0, 10), "2005-07-04");
}

// The three-page road form (database "three") saved in the form folder of
// dir/home, and its pages filled in with 11111, 22222 and 33333 saved as one
// file, dir/scan.tif; an empty path when a page could not be made.
fs::path SavedThreePageScan(const fs::path& dir)
{
    auto form = pagekit::MakeRoadForm("0042", 3);
    form->m_databaseName = "three";
    fs::create_directories(dir / "home" / "Forms");
    form->SaveFile((dir / "home" / "Forms" / "three.crf").string());
    const char* digits[] = {"11111", "22222", "33333"};
    std::vector<std::unique_ptr<CRasterImage>> images;
    std::vector<CRasterImage*> pages;
    for (int p = 1; p <= 3; ++p) {
        images.push_back(RoadPage(*form, p, digits[p - 1]));
        if (!images.back())
            return {};
        pages.push_back(images.back().get());
    }
    const fs::path file = dir / "scan.tif";
    return pagekit::SavePages(pages, file) ? file : fs::path();
}

TEST_F(AppTest, ThePagesOfAMultiPageFileAreOpenedAndProcessedIntoOneCopyOfTheirForm)
{
    MessageRecorder messages; // answers the question for the further pages with OK
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path file = SavedThreePageScan(m_dir);
    ASSERT_FALSE(file.empty());
    messages.Clear();

    ASSERT_NE(App().OpenDocumentFile(wxString::FromUTF8(file.string())), nullptr);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"File with 3 images. Read all?"});
    std::vector<CXImageDoc*> opened;
    for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
        if (auto* page = dynamic_cast<CXImageDoc*>(doc))
            opened.push_back(page);
    ASSERT_EQ(opened.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(opened[i]->Processor().m_identified) << "page " << i + 1;
        EXPECT_EQ(opened[i]->Processor().m_page, std::to_string(i + 1));
    }
    EXPECT_EQ(opened[2]->GetTitle(), "scan.tif (3)");
    EXPECT_EQ(opened[2]->GetFirstView()->GetFrame()->GetLabel(), "scan.tif (3)"); // its tab

    wxCommandEvent all(wxEVT_MENU, cmd::ProcessAllOpenImages);
    app.frame->ProcessWindowEvent(all);
    const std::vector<CFormsWxDocument*> forms = ValidationDocuments();
    ASSERT_EQ(forms.size(), 1u) << "the later pages join the first page's copy of the form";
    CFormsDoc& model = forms[0]->Model();
    EXPECT_EQ(model.m_pageProcessed, (std::vector<BYTE>{1, 1, 1}));
    EXPECT_EQ(TextValue(model, "Digits1"), "11111");
    EXPECT_EQ(TextValue(model, "Digits2"), "22222");
    EXPECT_EQ(TextValue(model, "Digits3"), "33333");
}

TEST_F(AppTest, AQuestionAskedAsTheFileNamedAtStartUpOpensComesInFrontOfTheSplash)
{
    // As a file manager starts the program: the file is opened while the
    // splash still shows, and its question must be seen to be answered.
    SetUnattended(false);
    const fs::path file = SavedThreePageScan(m_dir);
    ASSERT_FALSE(file.empty());
    SplashAtMessage messages; // answers OK: all pages are read
    RunningApp app({file.string()});
    ASSERT_TRUE(app.ok && app.frame);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"File with 3 images. Read all?"});
    EXPECT_EQ(messages.lines, std::vector<std::string>{"Welcome to Ordavo(TM)...Process Command Options"});
    EXPECT_EQ(messages.coveringBox, std::vector<bool>{false}) << "the splash hides the question";
    EXPECT_EQ(App().DocManager()->GetDocumentsVector().size(), 3u);
    EXPECT_EQ(LiveSplash(), nullptr);
}

namespace {

// A one-page road form of that ID saved in the form folder as NAME.crf, with
// the database NAME.
std::unique_ptr<CFormsDoc> SaveRoadForm(const fs::path& home, const std::string& id, const std::string& name)
{
    auto form = pagekit::MakeRoadForm(id);
    form->m_databaseName = name;
    fs::create_directories(home / "Forms");
    form->SaveFile((home / "Forms" / (name + ".crf")).string());
    return form;
}

bool SaveRoadPage(const CFormsDoc& form, const std::string& digits, const fs::path& file)
{
    auto image = RoadPage(form, 1, digits);
    return image && pagekit::SavePage(*image, file, RASTER_FORMAT_PNG);
}

// The forms "alpha" (ID 0042) and "beta" (0107) in the form folder of
// dir/home, with a filled page of each: dir/a.png (alpha, 11111) and dir/b.png
// (beta, 22222). Returns alpha; null when a page could not be written.
std::unique_ptr<CFormsDoc> SaveAlphaAndBetaPages(const fs::path& dir)
{
    auto alpha = SaveRoadForm(dir / "home", "0042", "alpha");
    auto beta = SaveRoadForm(dir / "home", "0107", "beta");
    if (!SaveRoadPage(*alpha, "11111", dir / "a.png") || !SaveRoadPage(*beta, "22222", dir / "b.png"))
        return nullptr;
    return alpha;
}

// The two-page form "two" (ID 0042) and the one-page form "single" (0107) in
// the form folder of dir/home, with pages made (and so ordered) page 1 of two
// (dir/p1.png, 11111), the page of single (dir/q.png, 33333) and page 2 of two
// (dir/p2.png, 22222). False when a file could not be written.
bool SaveTwoAndSinglePages(const fs::path& dir)
{
    const fs::path home = dir / "home";
    auto twoPages = pagekit::MakeRoadForm("0042", 2);
    twoPages->m_databaseName = "two";
    SaveFormInHome(*twoPages, home, "two");
    auto single = SaveRoadForm(home, "0107", "single");
    auto first = RoadPage(*twoPages, 1, "11111");
    if (!first || !pagekit::SavePage(*first, dir / "p1.png", RASTER_FORMAT_PNG))
        return false;
    if (!SaveRoadPage(*single, "33333", dir / "q.png"))
        return false;
    auto second = RoadPage(*twoPages, 2, "22222");
    return second && pagekit::SavePage(*second, dir / "p2.png", RASTER_FORMAT_PNG);
}

// The "Digits" (or another field) of every record of the database, in record
// order.
std::vector<std::string> StoredDigits(const fs::path& home, const std::string& database,
                                      const std::string& field = "Digits")
{
    std::vector<std::string> digits;
    db::Database file;
    file.Open(home / "Databases" / (database + ".mdb"), "");
    auto rows = file.OpenRecordset("FormDataTable", "RecordNumber");
    for (; !rows->IsEOF(); rows->MoveNext()) {
        const db::Value value = rows->GetFieldValue(field);
        if (const auto* number = std::get_if<LONG>(&value))
            digits.push_back(std::to_string(*number));
        else if (const auto* text = std::get_if<std::string>(&value))
            digits.push_back(*text);
        else
            digits.push_back("?");
    }
    return digits;
}

bool CommandEnabled(wxWindow& frame, int id)
{
    wxUpdateUIEvent update(id);
    update.SetEventObject(&frame);
    frame.ProcessWindowEvent(update);
    return update.GetSetEnabled() && update.GetEnabled();
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Several jobs in one run: the run fails when any of them failed, whatever
// the jobs after it did.
TEST_F(AppTest, AJobThatFailedIsNotMadeGoodByALaterOneOfTheSameRun)
{
    ASSERT_TRUE(SaveAlphaAndBetaPages(m_dir));
    testing::internal::CaptureStderr();
    // No scanner source is chosen: the scan fails; the page is then read.
    ASSERT_TRUE(App().StartUp({"-batchscan", "-batchprocess", "-filelist", (m_dir / "a.png").string()}));
    Drain();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no scanner source"), std::string::npos) << err;
    EXPECT_EQ(App().ExitCode(), 1) << err;
    App().OnExit();
}

TEST_F(AppTest, AFormOpensInItsFrameAndProcessAllOpenImagesFinishesEachFormCopy)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path home = m_dir / "home";
    auto alpha = SaveAlphaAndBetaPages(m_dir);
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(SaveRoadPage(*alpha, "33333", m_dir / "c.png"));
    messages.Clear();

    // File Open of a form shows it in the designer, in a frame of its own.
    wxDocument* formDoc = App().OpenDocumentFile(wxString::FromUTF8((home / "Forms" / "alpha.crf").string()));
    ASSERT_NE(formDoc, nullptr);
    EXPECT_EQ(formDoc->GetDocumentTemplate()->GetDocumentName(), "Form");
    auto* designer = dynamic_cast<CFormsView*>(formDoc->GetFirstView());
    ASSERT_NE(designer, nullptr);
    ASSERT_NE(designer->GetFrame(), nullptr);
    EXPECT_NE(designer->GetFrame(), app.frame.get());
    EXPECT_TRUE(designer->GetFrame()->IsShown());
    formDoc->DeleteAllViews();
    Drain();

    // Without a page image the page commands are off.
    for (int id : {cmd::ProcessAllOpenImages, cmd::SaveAllScannedImages})
        EXPECT_FALSE(CommandEnabled(*app.frame, id)) << id;

    // Saved, reported and closed, one record per page of each form.
    WriteSettingInt(Setting::AutoSaveToDB, 1);
    WriteSettingInt(Setting::GenScanReport, 1);
    WriteSettingInt(Setting::AutoCloseForm, 1);
    for (const char* name : {"a.png", "b.png"})
        ASSERT_NE(App().OpenDocumentFile(wxString::FromUTF8((m_dir / name).string())), nullptr) << name;
    for (int id : {cmd::ProcessAllOpenImages, cmd::SaveAllScannedImages})
        EXPECT_TRUE(CommandEnabled(*app.frame, id)) << id;
    wxCommandEvent processAll(wxEVT_MENU, cmd::ProcessAllOpenImages);
    app.frame->ProcessWindowEvent(processAll);
    Drain();
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(StoredDigits(home, "alpha"), std::vector<std::string>{"11111"});
    EXPECT_EQ(StoredDigits(home, "beta"), std::vector<std::string>{"22222"});
    EXPECT_TRUE(App().DocManager()->GetDocumentsVector().empty()) << "each form closed with its page";
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(home / "Reports"))
        reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].filename().string().rfind("BatchScanDateTime_", 0), 0u);
    const std::string report = ReadText(reports[0]);
    EXPECT_NE(report.find("Ordavo form scanning report"), std::string::npos);
    EXPECT_NE(report.find((m_dir / "a.png").string()), std::string::npos) << report;
    EXPECT_NE(report.find((m_dir / "b.png").string()), std::string::npos) << report;
    fs::remove(reports[0]);

    // Without AutoSaveToDB, GenScanReport and AutoCloseForm the form stays
    // open with the page's values, unsaved, and no report is written.
    for (Setting setting : {Setting::AutoSaveToDB, Setting::GenScanReport, Setting::AutoCloseForm})
        WriteSettingInt(setting, 0);
    ASSERT_NE(App().OpenDocumentFile(wxString::FromUTF8((m_dir / "c.png").string())), nullptr);
    app.frame->ProcessWindowEvent(processAll);
    Drain();
    const std::vector<CFormsWxDocument*> forms = ValidationDocuments();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(TextValue(forms[0]->Model(), "Digits"), "33333");
    EXPECT_TRUE(forms[0]->Model().m_recordChanged);
    EXPECT_EQ(StoredDigits(home, "alpha"), std::vector<std::string>{"11111"});
    EXPECT_TRUE(fs::is_empty(home / "Reports"));
    forms[0]->Modify(false);
    forms[0]->DeleteAllViews();
    Drain();
}

TEST_F(AppTest, SaveAndPrintAllProcessedFormsReachEveryVerificationWindow)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path home = m_dir / "home";
    ASSERT_TRUE(SaveAlphaAndBetaPages(m_dir));
    for (Setting setting : {Setting::AutoSaveToDB, Setting::GenScanReport, Setting::AutoCloseForm})
        WriteSettingInt(setting, 0);
    for (int id : {cmd::SaveAllProcessedForms, cmd::PrintAllProcessedForms})
        EXPECT_FALSE(CommandEnabled(*app.frame, id)) << "no verification window is open";
    for (const char* name : {"a.png", "b.png"})
        ASSERT_NE(App().OpenDocumentFile(wxString::FromUTF8((m_dir / name).string())), nullptr) << name;
    wxCommandEvent processAll(wxEVT_MENU, cmd::ProcessAllOpenImages);
    app.frame->ProcessWindowEvent(processAll);
    Drain();
    const std::vector<CFormsWxDocument*> forms = ValidationDocuments();
    ASSERT_EQ(forms.size(), 2u);
    for (int id : {cmd::SaveAllProcessedForms, cmd::PrintAllProcessedForms})
        EXPECT_TRUE(CommandEnabled(*app.frame, id)) << id;
    messages.Clear();

    // An entry still in an editor is saved with its record.
    auto* view = dynamic_cast<CFormsValView*>(forms[1]->GetFirstView());
    ASSERT_NE(view, nullptr);
    view->OpenItemEditor(view->Doc().FindItem("Digits"));
    ASSERT_TRUE(view->Editors().IsOpen());
    view->Editors().TextEdit().SetText("22223");
    wxCommandEvent saveAll(wxEVT_MENU, cmd::SaveAllProcessedForms);
    app.frame->ProcessWindowEvent(saveAll);
    Drain();
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(StoredDigits(home, "alpha"), std::vector<std::string>{"11111"});
    EXPECT_EQ(StoredDigits(home, "beta"), std::vector<std::string>{"22223"});
    for (CFormsWxDocument* form : forms)
        EXPECT_FALSE(form->Model().m_recordChanged);

    // Printed without a dialog, each record on its form, into the run's file.
    const fs::path pdf = m_dir / "records.pdf";
    setenv("ORDAVO_PRINT_TO_FILE", pdf.c_str(), 1);
    wxCommandEvent printAll(wxEVT_MENU, cmd::PrintAllProcessedForms);
    app.frame->ProcessWindowEvent(printAll);
    std::string error;
    EXPECT_TRUE(FinishPrintToFile(&error)) << error;
    unsetenv("ORDAVO_PRINT_TO_FILE");
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(pdftools::PageCount(pdf), 2);
    std::string text = pdftools::Text(pdf);
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    EXPECT_NE(text.find("11111"), std::string::npos) << text;
    EXPECT_NE(text.find("22223"), std::string::npos) << text;
    for (CFormsWxDocument* form : forms) {
        form->Modify(false);
        form->DeleteAllViews();
    }
    Drain();
}

TEST_F(AppTest, AFormClosedByProcessAllOpenImagesTakesItsLaterPagesOutOfTheRun)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path home = m_dir / "home";
    // Both pages of the two-page form already went to one copy of it.
    ASSERT_TRUE(SaveTwoAndSinglePages(m_dir));
    std::vector<CXImageDoc*> opened;
    for (const char* name : {"p1.png", "q.png", "p2.png"}) {
        opened.push_back(dynamic_cast<CXImageDoc*>(App().OpenDocumentFile(wxString::FromUTF8((m_dir / name).string()))));
        ASSERT_NE(opened.back(), nullptr) << name;
    }
    for (CXImageDoc* page : {opened[0], opened[2]}) {
        wxCommandEvent process(wxEVT_MENU, cmd::ProcessFormImage);
        page->ProcessEvent(process);
    }
    ASSERT_NE(opened[0]->FormDocument(), nullptr);
    ASSERT_EQ(opened[0]->FormDocument(), opened[2]->FormDocument());
    messages.Clear();

    // The other form's page finishes the copy, which closes both its pages;
    // the second page is not touched after that.
    WriteSettingInt(Setting::AutoSaveToDB, 1);
    WriteSettingInt(Setting::AutoCloseForm, 1);
    wxCommandEvent processAll(wxEVT_MENU, cmd::ProcessAllOpenImages);
    app.frame->ProcessWindowEvent(processAll);
    Drain();
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_TRUE(App().DocManager()->GetDocumentsVector().empty());
    EXPECT_EQ(StoredDigits(home, "single"), std::vector<std::string>{"33333"});
}

TEST_F(AppTest, SaveAllScannedImagesKeepsEveryNameInTheFolderAndReplacesNoFile)
{
    using ordavo::testsupport::ModalDriver;
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path home = m_dir / "home";
    auto alpha = pagekit::MakeRoadForm("0042");
    alpha->m_databaseName = "alpha";
    alpha->m_imageNamePattern = "[Form Name];[None];Digits";
    fs::create_directories(home / "Forms");
    alpha->SaveFile((home / "Forms" / "Intake Form.crf").string());
    ASSERT_TRUE(SaveRoadPage(*alpha, "40213", m_dir / "linked.png"));
    ASSERT_TRUE(SaveRoadPage(*alpha, "11111", m_dir / "loose.png"));
    auto* linked = dynamic_cast<CXImageDoc*>(App().OpenDocumentFile(wxString::FromUTF8((m_dir / "linked.png").string())));
    auto* loose = dynamic_cast<CXImageDoc*>(App().OpenDocumentFile(wxString::FromUTF8((m_dir / "loose.png").string())));
    ASSERT_TRUE(linked && loose);
    wxCommandEvent process(wxEVT_MENU, cmd::ProcessFormImage);
    linked->ProcessEvent(process);
    ASSERT_NE(linked->FormDocument(), nullptr);
    messages.Clear();

    // The folder is asked first; cancelling it saves nothing.
    const fs::path out = m_dir / "out";
    fs::create_directories(out);
    {
        ModalDriver driver;
        wxCommandEvent saveAll(wxEVT_MENU, cmd::SaveAllScannedImages);
        app.frame->ProcessWindowEvent(saveAll);
        EXPECT_EQ(driver.Titles().size(), 1u);
        EXPECT_TRUE(fs::is_empty(out));
    }

    // Files of the same names already there are kept beside the new ones.
    const std::string linkedName = "Intake Form_40213";
    const std::string looseName = "Image_" + loose->CreationTime();
    std::ofstream(out / (linkedName + ".fim")) << "mine";
    std::ofstream(out / (looseName + ".fim")) << "mine too";
    App().SaveAllScannedImagesTo(out.string());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(ReadText(out / (linkedName + ".fim")), "mine");
    EXPECT_EQ(ReadText(out / (looseName + ".fim")), "mine too");
    for (const std::string& name : {linkedName, looseName}) {
        const fs::path saved = out / (name + "_2.fim");
        ASSERT_TRUE(fs::exists(saved)) << saved;
        CRasterImage image;
        EXPECT_TRUE(image.LoadFromFile(saved, RASTER_FORMAT_BMP)) << saved;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4);

    // The copies leave each page on its own file: opening that file again
    // brings the open page forward instead of a second one.
    for (const auto& [page, name] : {std::pair{linked, "linked.png"}, std::pair{loose, "loose.png"}}) {
        const wxString own = wxString::FromUTF8((m_dir / name).string());
        EXPECT_EQ(page->GetFilename().utf8_string(), own.utf8_string());
        EXPECT_EQ(App().OpenDocumentFile(own), page) << name;
    }

    for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
        doc->Modify(false);
}

TEST_F(AppTest, FileOpenAndTheExamplesOfferFormsPagesAndReportsAndAllowSeveralFiles)
{
    using ordavo::testsupport::ModalDriver;
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    for (const char* folder : {"Forms", "Example Images"})
        fs::create_directories(m_dir / "home" / folder);
    struct Seen {
        std::string title;
        std::string folder;
        std::string wildcard;
        int filter = -1;
        bool several = false;
    };
    std::vector<Seen> seen;
    ModalDriver driver;
    for (int i = 0; i < 3; ++i)
        driver.Then([&seen](wxDialog& dialog) {
            auto& files = dynamic_cast<wxFileDialog&>(dialog);
            seen.push_back({files.GetMessage().utf8_string(), files.GetDirectory().utf8_string(), files.GetWildcard().utf8_string(),
                            files.GetFilterIndex(), files.HasFlag(wxFD_MULTIPLE)});
            return wxID_CANCEL;
        });
    for (int id : {int(wxID_OPEN), cmd::ExampleForms, cmd::ExampleImages}) {
        EXPECT_TRUE(CommandEnabled(*app.frame, id)) << id;
        wxCommandEvent command(wxEVT_MENU, id);
        app.frame->ProcessWindowEvent(command);
    }
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.title, "Open image file");
        EXPECT_EQ(s.wildcard, AnyCaseWildcard(BuildImageFileFilter(true, false)));
        EXPECT_TRUE(s.several);
    }
    EXPECT_EQ(seen[0].folder, (m_dir / "home" / "Forms").string());
    EXPECT_EQ(seen[0].filter, 1) << "Form files (*.crf)";
    EXPECT_EQ(seen[1].filter, 1);
    EXPECT_EQ(seen[2].folder, (m_dir / "home" / "Example Images").string());
    EXPECT_EQ(seen[2].filter, 4) << "Form image files (*.fim)";
    EXPECT_TRUE(App().DocManager()->GetDocumentsVector().empty());
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(AppTest, FileNewOpensAFormInTheDesignerWithTheFormMenus)
{
    MessageRecorder recorder;
    ASSERT_TRUE(App().StartUp({}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    EXPECT_NE(FindDocTemplate("Form"), nullptr);
    wxCommandEvent fileNew(wxEVT_MENU, wxID_NEW);
    frame->ProcessWindowEvent(fileNew);
    Drain();
    ASSERT_EQ(App().DocManager()->GetDocumentsVector().size(), 1u);
    wxDocument* doc = App().DocManager()->GetDocumentsVector()[0];
    auto* view = dynamic_cast<CFormsView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->Doc().FindItem("TopLeft1"), nullptr);
    auto* child = dynamic_cast<wxFrame*>(view->GetFrame());
    ASSERT_TRUE(child && child->GetMenuBar());
    EXPECT_NE(child->GetMenuBar()->FindMenu("Form"), wxNOT_FOUND);
    EXPECT_NE(child->GetMenuBar()->FindItem(cmd::CreateGroupBox), nullptr);

    doc->Modify(false);
    frame->Close(true);
    Drain();
    EXPECT_FALSE(frame);
    App().OnExit();
}

TEST_F(AppTest, CloseAllReportsACancelledSaveAsNotClosed)
{
    MessageRecorder recorder;
    ASSERT_TRUE(App().StartUp({}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    auto newForm = [&] {
        wxCommandEvent fileNew(wxEVT_MENU, wxID_NEW);
        frame->ProcessWindowEvent(fileNew);
        Drain();
    };
    newForm();
    newForm();
    ASSERT_EQ(App().DocManager()->GetDocumentsVector().size(), 2u);
    App().DocManager()->GetDocumentsVector()[0]->Modify(false);
    App().DocManager()->GetDocumentsVector()[1]->Modify(true);
    recorder.Clear();

    // The question first: No keeps everything open.
    recorder.Answer(IDNO);
    EXPECT_FALSE(App().CloseAllForms(true, ""));
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"Close all forms?"});
    EXPECT_EQ(App().DocManager()->GetDocumentsVector().size(), 2u);

    // A cancelled save closes nothing and says so.
    recorder.Clear();
    recorder.Answer(IDCANCEL);
    EXPECT_FALSE(App().CloseAllForms(false, ""));
    ASSERT_EQ(recorder.Texts().size(), 1u);
    EXPECT_EQ(recorder.Texts()[0].rfind("Do you want to save changes to ", 0), 0u);
    EXPECT_EQ(App().DocManager()->GetDocumentsVector().size(), 2u);

    // A form answered No before another's save was cancelled keeps its
    // changes: nothing closed, and a later close asks about it again.
    App().DocManager()->GetDocumentsVector()[0]->Modify(true);
    recorder.Clear();
    recorder.Answer(IDNO);
    recorder.Answer(IDCANCEL);
    EXPECT_FALSE(App().CloseAllForms(false, ""));
    EXPECT_EQ(recorder.Texts().size(), 2u);
    for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
        EXPECT_TRUE(doc->IsModified()) << doc->GetUserReadableName();

    // Discarding the changes closes them all.
    recorder.Answer(IDNO);
    recorder.Answer(IDNO);
    EXPECT_TRUE(App().CloseAllForms(false, ""));
    EXPECT_TRUE(App().DocManager()->GetDocumentsVector().empty());

    frame->Close(true);
    Drain();
    App().OnExit();
}

// Quitting asks about every modified form before any window closes, as
// Close All does: a Cancel after a No leaves both forms open with their
// changes, whether File > Exit or the main window's own close asked.
TEST_F(AppTest, QuittingWithACancelledSaveClosesNoWindow)
{
    MessageRecorder recorder;
    CountBoxes toolkitBoxes; // every question comes through the message service
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    for (int i = 0; i < 2; ++i) {
        wxCommandEvent fileNew(wxEVT_MENU, wxID_NEW);
        app.frame->ProcessWindowEvent(fileNew);
        Drain();
    }
    auto openDocuments = [] {
        const wxDocVector docs = App().DocManager()->GetDocumentsVector();
        return std::vector<wxDocument*>(docs.begin(), docs.end());
    };
    const std::vector<wxDocument*> forms = openDocuments();
    ASSERT_EQ(forms.size(), 2u);
    const std::vector<std::function<void()>> quits = {
        [&] {
            wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
            app.frame->ProcessWindowEvent(exit);
        },
        [&] { app.frame->Close(); },
    };
    for (std::size_t q = 0; q < quits.size(); ++q) {
        for (wxDocument* doc : forms)
            doc->Modify(true);
        recorder.Clear();
        recorder.Answer(IDNO);
        recorder.Answer(IDCANCEL);
        quits[q]();
        Drain();
        ASSERT_TRUE(app.frame) << q;
        ASSERT_EQ(recorder.Texts().size(), 2u) << q;
        for (const std::string& text : recorder.Texts())
            EXPECT_EQ(text.rfind("Do you want to save changes to ", 0), 0u) << text;
        EXPECT_EQ(openDocuments(), forms) << q;
        for (wxDocument* doc : forms)
            EXPECT_TRUE(doc->IsModified()) << q << " " << doc->GetUserReadableName();
    }
    EXPECT_EQ(toolkitBoxes.count, 0) << toolkitBoxes.lastTitle;

    // Discarding both changes ends the program.
    recorder.Answer(IDNO);
    recorder.Answer(IDNO);
    app.frame->Close();
    Drain();
    EXPECT_FALSE(app.frame);
    EXPECT_TRUE(App().DocManager()->GetDocumentsVector().empty());
}

// The main window's caption names the document in front, and only the
// program once none is open.
TEST_F(AppTest, TheMainWindowsCaptionNamesTheActiveDocument)
{
    MessageRecorder recorder;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    SaveRoadForm(m_dir / "home", "0207", "caption");
    wxDocument* doc = App().OpenDocumentFile(wxString::FromUTF8((m_dir / "home" / "Forms" / "caption.crf").string()));
    ASSERT_TRUE(doc);
    Drain();
    EXPECT_EQ(app.frame->GetTitle().utf8_string(), "Ordavo - caption.crf");
    App().DocManager()->CloseDocument(doc, true);
    Drain();
    EXPECT_EQ(app.frame->GetTitle().utf8_string(), "Ordavo");
}

TEST_F(AppTest, TheReportDialogsAndReportPagesAreReachedFromTheProgram)
{
    using ordavo::testsupport::ModalDriver;
    SetUnattended(false);
    MessageRecorder messages;
    ASSERT_TRUE(App().StartUp({}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    Drain();

    ModalDriver driver; // both dialogs are cancelled
    for (int id : {cmd::HtmlTableReport, cmd::HtmlChart}) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        EXPECT_TRUE(update.GetSetEnabled() && update.GetEnabled()) << id;
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }
    EXPECT_EQ(driver.Titles(), (std::vector<std::string>{"Database Report", "Chart Dialog"}));

    // An HTML file opens in the report window.
    const fs::path page = m_dir / "page.htm";
    { std::ofstream(page) << "<html><body>report</body></html>"; }
    wxDocument* doc = App().OpenDocumentFile(page.string());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetDocumentTemplate(), FindDocTemplate("HtmlReport"));
    EXPECT_TRUE(doc->GetFirstView());
    // Its window has the HTML menus and no keys of its own.
    wxFrame* reportFrame = FrameOf(*doc);
    ASSERT_TRUE(reportFrame);
    EXPECT_TRUE(HasItem(*reportFrame, cmd::HtmlHome));
    EXPECT_FALSE(HasItem(*reportFrame, cmd::ProcessFormImage));
    EXPECT_FALSE(HasItem(*reportFrame, cmd::ZoomIn));
    EXPECT_FALSE(Enabled(*reportFrame, cmd::StandardUndo));
    EXPECT_FALSE(reportFrame->GetAcceleratorTable()->IsOk());

    frame->Close(true);
    Drain();
    App().OnExit();
}

TEST_F(AppTest, PreferencesSelectTheScannerAmongTheInstalledSources)
{
    using ordavo::testsupport::ModalDriver;
    using ordavo::testsupport::Press;
    SaneConfig sane; // SANE's "test" and "pnm" devices only
    SetUnattended(false); // the chooser waits for a person
    ASSERT_TRUE(App().StartUp({}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);

    // The chooser opens on the scanner in use, shown by its product with its
    // whole device name in view.
    WriteSettingText(Setting::Source, "pnm:1");
    std::string shown;
    ModalDriver driver;
    driver.Then([&](wxDialog& sheet) -> int {
        wxWindow* page = sheet.FindWindow(CPrefsScanCtrlPage::kSelect);
        while (page && !dynamic_cast<CPrefsScanCtrlPage*>(page))
            page = page->GetParent();
        if (!page) {
            ADD_FAILURE() << "no scan page";
            return wxID_CANCEL;
        }
        Press(*page, CPrefsScanCtrlPage::kSelect);
        shown = ControlText(sheet.FindWindow(CPrefsScanCtrlPage::kSource));
        Press(sheet, wxID_OK);
        return sheet.GetReturnCode();
    });
    driver.Then([](wxDialog& chooser) -> int { // the installed sources
        auto* choice = dynamic_cast<wxSingleChoiceDialog*>(&chooser);
        EXPECT_TRUE(choice);
        if (!choice)
            return wxID_CANCEL;
        wxListBox* list = nullptr;
        for (wxWindow* child : choice->GetChildren())
            if (!list)
                list = dynamic_cast<wxListBox*>(child);
        const wxString inUse = "Noname PNM file reader (pnm:1)";
        EXPECT_TRUE(list && list->GetStringSelection() == inUse);
        EXPECT_TRUE(list && list->GetSize().x > list->GetTextExtent(inUse).x + 20 && list->GetSize().y >= 150);
        choice->SetSelection(0);
        return wxID_OK;
    });
    RunScannerCommand(*frame, cmd::ApplicationPreferences);

    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_TRUE(shown.starts_with("Noname ")) << shown; // the chosen product, not its device name
    EXPECT_EQ(GetSettingText(Setting::Source), shown);
    frame->Close(true);
    Drain();
    App().OnExit();
}

// The scan page asks the chosen scanner what it offers: a user who scans at
// 600 dpi and comes to change something else keeps 600 on OK.
TEST_F(AppTest, PreferencesOfferTheChosenScannersResolutionsAndKeepItsOwn)
{
    using ordavo::testsupport::ModalDriver;
    using ordavo::testsupport::Press;
    SaneConfig sane; // SANE's "test" device: 1 to 1200 dpi
    ASSERT_TRUE(App().StartUp({}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    Drain();
    WriteSettingText(Setting::Source, "test:0");
    WriteSettingInt(Setting::ScannerResolution, 600);

    std::vector<std::string> offered;
    std::string shown;
    ModalDriver driver;
    driver.Then([&](wxDialog& sheet) -> int {
        auto* resolution = dynamic_cast<wxComboBox*>(sheet.FindWindow(CPrefsScanCtrlPage::kResolution));
        if (!resolution) {
            ADD_FAILURE() << "no resolution list";
            return wxID_CANCEL;
        }
        for (const wxString& item : resolution->GetStrings())
            offered.push_back(FromWx(item));
        shown = ControlText(resolution);
        Press(sheet, wxID_OK);
        return sheet.GetReturnCode();
    });
    RunScannerCommand(*frame, cmd::ApplicationPreferences);

    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_EQ(offered, (std::vector<std::string>{"300", "350", "400", "450", "500", "550", "600"}));
    EXPECT_EQ(shown, "600");
    EXPECT_EQ(GetSettingInt(Setting::ScannerResolution), 600);
    EXPECT_FALSE(Scanner() && Scanner()->IsSourceOpen()) << "OK closes the source again";
    frame->Close(true);
    Drain();
    App().OnExit();
}

// The sheet opened the source with the stored resolution; after Apply it is
// closed, so Cancel leaves no source whose old values the next scan would use.
TEST_F(AppTest, PreferencesAppliedThenCancelledLeaveTheNextScanToOpenTheSourceWithTheNewValues)
{
    using ordavo::testsupport::ModalDriver;
    using ordavo::testsupport::Press;
    SaneConfig sane;
    ASSERT_TRUE(App().StartUp({}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    Drain();
    WriteSettingText(Setting::Source, "test:0");
    WriteSettingInt(Setting::ScannerResolution, 300);

    ModalDriver driver;
    driver.Then([&](wxDialog& sheet) -> int {
        EXPECT_TRUE(Scanner() && Scanner()->IsSourceOpen());
        SetControlText(sheet.FindWindow(CPrefsScanCtrlPage::kResolution), "600");
        Press(sheet, wxID_APPLY);
        return wxID_CANCEL;
    });
    RunScannerCommand(*frame, cmd::ApplicationPreferences);

    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_EQ(GetSettingInt(Setting::ScannerResolution), 600);
    EXPECT_FALSE(Scanner() && Scanner()->IsSourceOpen());
    frame->Close(true);
    Drain();
    App().OnExit();
}

TEST_F(AppTest, AFormsFolderMoveWithAFormWhoseSaveIsCancelledMovesNothing)
{
    using ordavo::testsupport::ModalDriver;
    using ordavo::testsupport::Press;
    SetUnattended(false);
    MessageRecorder messages;
    ASSERT_TRUE(App().StartUp({}));
    wxWeakRef<CMainFrame> frame = App().MainFrame();
    ASSERT_TRUE(frame);
    const fs::path from = m_dir / "forms", to = m_dir / "forms2";
    fs::create_directories(from);
    fs::create_directories(to);
    WriteSettingText(Setting::FormDirectory, from.string());
    wxCommandEvent fileNew(wxEVT_MENU, wxID_NEW);
    frame->ProcessWindowEvent(fileNew);
    Drain();
    WriteFile(from / "Invoice.crf", "form");
    // A start with a window may show the quick-reference page beside the form.
    const auto forms = [] {
        std::vector<wxDocument*> found;
        for (wxDocument* open : App().DocManager()->GetDocumentsVector())
            if (open->GetDocumentTemplate() == FindDocTemplate("Form"))
                found.push_back(open);
        return found;
    };
    ASSERT_EQ(forms().size(), 1u);
    wxDocument* doc = forms()[0];
    doc->Modify(true);

    messages.Answer(IDYES);    // close the open forms
    messages.Answer(IDCANCEL); // the form's save question
    ModalDriver driver;
    driver.Then([&](wxDialog& sheet) {
        SetControlText(sheet.FindWindow(CPrefsFormPage::kFormDirectory), to.string());
        Press(sheet, wxID_OK);
        return sheet.GetReturnCode();
    });
    wxCommandEvent preferences(wxEVT_MENU, cmd::ApplicationPreferences);
    frame->ProcessWindowEvent(preferences);
    Drain();

    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_EQ(forms().size(), 1u);
    EXPECT_TRUE(fs::exists(from / "Invoice.crf"));
    EXPECT_EQ(GetSettingText(Setting::FormDirectory), from.string());
    ASSERT_EQ(messages.Texts().size(), 3u) << testing::PrintToString(messages.Texts());
    EXPECT_EQ(messages.Texts()[1].rfind("Do you want to save changes to ", 0), 0u) << messages.Texts()[1];
    EXPECT_NE(messages.Texts()[2].find("no file was moved"), std::string::npos) << messages.Texts()[2];

    doc->Modify(false);
    frame->Close(true);
    Drain();
    App().OnExit();
}

TEST_F(AppTest, TheOlderPageDocumentRegistersItsPageWhichReachesItsForm)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const auto image = SavedRoadFormPage(m_dir / "home");
    ASSERT_TRUE(image);
    const fs::path file = m_dir / "page.fim";
    ASSERT_TRUE(pagekit::SavePage(*image, file, RASTER_FORMAT_BMP));
    messages.Clear();

    // By extension a .fim is a page of the live type; only code opens the
    // older one.
    wxDocTemplate* older = FindDocTemplate("FormImage");
    ASSERT_NE(older, nullptr);
    EXPECT_TRUE(older->IsVisible());
    EXPECT_EQ(older->GetDescription(), "Form Image Files"); // wx's dialogs add the pattern
    EXPECT_TRUE(older->FileMatchesTemplate(wxString::FromUTF8(file.string())));
    EXPECT_EQ(App().DocManager()->FindTemplateForPath(wxString::FromUTF8(file.string())),
              FindDocTemplate("XFormImage"));

    // Registered and identified as it opens.
    auto* page = dynamic_cast<CImageDoc*>(OpenDocumentWithTemplate(*older, wxString::FromUTF8(file.string())));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Resolution(), 300);
    EXPECT_TRUE(page->Processor().m_identified);
    EXPECT_EQ(page->Processor().m_formId, "0042");

    // File > Process Form Image hands it to its form like a live page.
    wxCommandEvent process(wxEVT_MENU, cmd::ProcessFormImage);
    page->ProcessEvent(process);
    const std::vector<CFormsWxDocument*> forms = ValidationDocuments();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(page->FormDocument(), forms[0]);
    EXPECT_EQ(TextValue(forms[0]->Model(), "Digits"), "40213");
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

TEST_F(AppTest, AScannedPageOpensInAPageWindowAndIsProcessedIntoItsForm)
{
    SaneConfig sane; // SANE's "test" and "pnm" devices only
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    ASSERT_TRUE(ScanTheRoadFormPage(m_dir));
    WriteSettingInt(Setting::ShowImage, 1);
    messages.Clear();

    ScanNewImage(*app.frame);

    std::vector<CXImageDoc*> pages;
    for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
        if (auto* page = dynamic_cast<CXImageDoc*>(doc))
            pages.push_back(page);
    ASSERT_EQ(pages.size(), 1u) << testing::PrintToString(messages.Texts());
    CXImageDoc& page = *pages[0];
    EXPECT_EQ(page.GetDocumentTemplate(), FindDocTemplate("XFormImage"));
    EXPECT_NE(page.GetFirstView(), nullptr) << "shown, as ShowImage asks";
    ASSERT_TRUE(page.HasPage());
    EXPECT_EQ(page.Image()->BitsPerPixel(), 1);
    EXPECT_EQ(page.Image()->XDpi(), 300);
    EXPECT_EQ(page.GetTitle(), "road");
    const std::vector<CFormsWxDocument*> forms = ValidationDocuments();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(page.FormDocument(), forms[0]);
    EXPECT_EQ(TextValue(forms[0]->Model(), "Digits"), "40213");

    // Without ShowImage the page's document has no window and is closed
    // once its form has the page; a one-page form opens anew.
    WriteSettingInt(Setting::ShowImage, 0);
    ScanNewImage(*app.frame);
    std::size_t pageDocuments = 0;
    for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
        pageDocuments += dynamic_cast<CXImageDoc*>(doc) != nullptr;
    EXPECT_EQ(pageDocuments, 1u);
    const std::vector<CFormsWxDocument*> both = ValidationDocuments();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(TextValue(both[1]->Model(), "Digits"), "40213");
    EXPECT_TRUE(both[1]->LinkedPages().empty()) << "the closed page left its form";
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();

    // A scan that brings no page says why instead of doing nothing.
    std::filesystem::remove(m_dir / "page.pbm");
    ScanNewImage(*app.frame);
    EXPECT_EQ(ValidationDocuments().size(), 2u);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("Scanning stopped: ", 0), 0u) << messages.Texts()[0];
}

TEST_F(AppTest, AScanWhoseSourceChooserIsCancelledEndsWithoutAMessage)
{
    using ordavo::testsupport::ModalDriver;
    SaneConfig sane; // SANE's "test" and "pnm" devices only
    MessageRecorder messages;
    WriteSettingText(Setting::Source, "");
    WriteSettingInt(Setting::HideHelpMsg, 1);
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    SetUnattended(false); // the chooser waits for a person
    messages.Clear();

    ModalDriver driver;
    driver.Then([](wxDialog& chooser) {
        EXPECT_NE(dynamic_cast<wxSingleChoiceDialog*>(&chooser), nullptr) << chooser.GetTitle();
        return int(wxID_CANCEL);
    });
    ScanNewImage(*app.frame);
    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

// With no scanner installed, choosing one says so rather than doing nothing,
// and a scan without a chosen source says it once.
TEST_F(AppTest, WithNoScannerInstalledSelectScannerAndAScanSaySo)
{
    NoSaneSources noScanner;
    MessageRecorder messages;
    WriteSettingText(Setting::Source, "");
    WriteSettingInt(Setting::HideHelpMsg, 1);
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    SetUnattended(false); // a chooser would wait for a person
    for (const int command : {cmd::SelectScanner, cmd::ScanNewImage}) {
        SCOPED_TRACE(command == cmd::SelectScanner ? "Select Scanner" : "Scan New Image");
        messages.Clear();
        CountBoxes dialogs;
        RunScannerCommand(*app.frame, command);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unable to find any sources\nPlease install a scanner!"});
        EXPECT_EQ(dialogs.count, 0) << dialogs.lastTitle;
    }
    EXPECT_EQ(GetSettingText(Setting::Source), "");
}

TEST_F(AppTest, TheQuickReferenceAlreadyOpenComesToTheFrontAndTakesTheCommands)
{
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    SetUnattended(false); // the page is for a person at the program
    auto quickReference = [&] {
        wxCommandEvent command(wxEVT_MENU, cmd::QuickReferenceGuide);
        app.frame->ProcessWindowEvent(command);
        Drain();
    };
    quickReference();
    wxView* page = App().DocManager()->GetCurrentView();
    ASSERT_NE(dynamic_cast<CHtmlReport*>(page), nullptr);
    wxCommandEvent fileNew(wxEVT_MENU, wxID_NEW);
    app.frame->ProcessWindowEvent(fileNew);
    Drain();
    ASSERT_NE(App().DocManager()->GetCurrentView(), page);

    // Asked for again, the open page is shown, not a second one, and the
    // window shown is the one the commands go to.
    quickReference();
    EXPECT_EQ(App().DocManager()->GetCurrentView(), page);
    EXPECT_EQ(app.frame->GetActiveChild(), page->GetFrame());
    std::size_t pages = 0;
    for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
        pages += dynamic_cast<CHtmlReport*>(doc->GetFirstView()) != nullptr;
    EXPECT_EQ(pages, 1u);
}

TEST_F(AppTest, AScannedPageIsSavedUnderTheValueOfTheFieldItsFormNames)
{
    SaneConfig sane; // SANE's "test" and "pnm" devices only
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    WriteSettingText(Setting::ImageDirectory, (m_dir / "images").string());
    WriteSettingInt(Setting::AutoSaveImage, 1);
    // The field on its own, and as the first line of a table (its group
    // duplicated below it), named as Set Image Name offers it.
    for (const bool table : {false, true}) {
        auto form = pagekit::MakeRoadForm("0042");
        form->m_databaseName = "road";
        CFormItem* digits = form->FindItem("Digits");
        ASSERT_TRUE(digits);
        if (table) {
            ASSERT_TRUE(pagekit::SyntheticPage::Render(*form, 1, 100)); // lays the items out
            form->SelectItem(digits, TRUE);
            ASSERT_TRUE(form->GroupSelected());
            ASSERT_TRUE(form->DuplicateGroup(nullptr, 1, TRUE));
            form->DeselectAll();
        }
        std::array<std::string, 6> parts{"[Form Name]", "", "", "", "", ""};
        {
            CSetImageSaveName dialog(*form, parts, nullptr);
            auto* second = dynamic_cast<wxComboBox*>(dialog.FindWindow(CSetImageSaveName::kPartIds[1]));
            ASSERT_TRUE(second);
            ASSERT_NE(second->FindString(ToWx(digits->GetDisplayName())), wxNOT_FOUND) << table;
            second->SetStringSelection(ToWx(digits->GetDisplayName()));
            ordavo::testsupport::Press(dialog, wxID_OK);
            parts = dialog.m_parts;
        }
        form->m_imageNamePattern = parts[0] + ";" + parts[1];
        fs::create_directories(m_dir / "home" / "Forms");
        form->SaveFile((m_dir / "home" / "Forms" / "road.crf").string());
        const auto image = RoadPage(*form, 1, "40213", digits);
        ASSERT_TRUE(image);
        ScanThisPage(m_dir, *image);
        fs::remove_all(m_dir / "images");
        messages.Clear();

        ScanNewImage(*app.frame);
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_TRUE(fs::exists(m_dir / "images" / "road_40213.fim")) << "table " << table;
        for (CFormsWxDocument* open : ValidationDocuments())
            open->DeleteAllViews();
        Drain();
    }
}

TEST_F(AppTest, AScannedPageSavedAndClosedAtOnceLeavesTheWindowInFrontWithItsMenus)
{
    SaneConfig sane; // SANE's "test" and "pnm" devices only
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    ASSERT_TRUE(ScanTheRoadFormPage(m_dir));
    WriteSettingInt(Setting::AutoSaveToDB, 1);
    WriteSettingInt(Setting::AutoCloseForm, 1);
    wxCommandEvent fileNew(wxEVT_MENU, wxID_NEW);
    app.frame->ProcessWindowEvent(fileNew);
    Drain();
    wxDocument* designer = App().DocManager()->GetCurrentDocument();
    ASSERT_NE(designer, nullptr);
    auto* front = dynamic_cast<wxFrame*>(designer->GetFirstView()->GetFrame());
    ASSERT_TRUE(front && front->GetMenuBar() && front->GetMenuBar()->IsAttached());
    messages.Clear();

    // The page's form opens in a window of its own, takes the record and
    // closes again within the scan: the designer's window is in front again,
    // its menus already in place (a failed check of the toolkit fails here).
    ScanNewImage(*app.frame);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_TRUE(ValidationDocuments().empty());
    EXPECT_EQ(App().DocManager()->GetCurrentDocument(), designer);
    db::Database database;
    database.Open((m_dir / "home" / "Databases" / "road.mdb").string(), "");
    EXPECT_EQ(database.OpenRecordset("FormDataTable", "RecordNumber")->RecordCount(), 1u);
}

// A record that cannot be written (another run holds the database) keeps its
// form open with its scanned page, also with Auto close processed forms: the
// page is not lost, and the record is saved once the database is free. The
// next page of the form opens a form window of its own.
TEST_F(AppTest, AScannedFormWhoseRecordCouldNotBeSavedStaysOpenWithItsPageToBeSavedLater)
{
    SaneConfig sane; // SANE's "test" and "pnm" devices only
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    ASSERT_TRUE(ScanTheRoadFormPage(m_dir));
    WriteSettingInt(Setting::ShowImage, 1);
    WriteSettingInt(Setting::AutoSaveToDB, 1);
    WriteSettingInt(Setting::AutoCloseForm, 1);
    const fs::path home = m_dir / "home";
    auto stored = [&] { return StoredDigits(home, "road").size(); };
    ScanNewImage(*app.frame); // makes the database, with one record
    ASSERT_TRUE(ValidationDocuments().empty());
    ASSERT_EQ(stored(), 1u);
    messages.Clear();

    {
        db::Database other;
        other.Open(home / "Databases" / "road.mdb", "");
        other.BeginTrans(); // holds the database for writing until the commit
        ScanNewImage(*app.frame);
        ScanNewImage(*app.frame);
        other.CommitTrans();
    }
    ASSERT_EQ(messages.Texts().size(), 2u) << testing::PrintToString(messages.Texts());
    for (const std::string& text : messages.Texts())
        EXPECT_EQ(text.rfind("Problem committing record to the database.", 0), 0u) << text;
    const std::vector<CFormsWxDocument*> forms = ValidationDocuments();
    ASSERT_EQ(forms.size(), 2u);
    for (CFormsWxDocument* form : forms)
        EXPECT_EQ(form->LinkedPages().size(), 1u);
    EXPECT_EQ(stored(), 1u);

    messages.Clear();
    wxCommandEvent saveAll(wxEVT_MENU, cmd::SaveAllProcessedForms);
    app.frame->ProcessWindowEvent(saveAll);
    Drain();
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(stored(), 3u);
}

TEST_F(AppTest, AScanningRunAsksItsBatchPasswordOnceAndItsFormsOpenWithIt)
{
    using ordavo::testsupport::ModalDriver;
    SaneConfig sane; // SANE's "test" and "pnm" devices only
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    SetUnattended(false); // the passwords are asked of a person
    auto form = pagekit::MakeRoadForm("0042");
    form->m_databaseName = "road";
    form->m_password = "Kestrel7";
    fs::create_directories(m_dir / "home" / "Forms");
    form->SaveFile((m_dir / "home" / "Forms" / "road.crf").string());
    const auto page = RoadPage(*form, 1, "40213");
    ASSERT_TRUE(page);
    ScanThisPage(m_dir, *page);
    WriteSettingInt(Setting::ShowImage, 0);
    WriteSettingInt(Setting::AutoSaveToDB, 1);
    WriteSettingInt(Setting::AutoCloseForm, 1);
    messages.Clear();

    // Each password dialog: what it asked, answered with the text given.
    std::vector<std::string> asked;
    ModalDriver driver;
    auto answer = [&](std::string typed) {
        driver.Then([&asked, typed](wxDialog& dialog) {
            for (wxWindow* child : dialog.GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child))
                    asked.push_back(label->GetLabel().utf8_string());
            auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDbPasswordDlg::kPasswordEditId));
            if (!edit)
                return wxID_CANCEL;
            edit->ChangeValue(typed);
            return wxID_OK;
        });
    };
    const std::string batch = "Enter Batch Database Password\nOr Press OK If No Password!";
    const std::string single = "Enter Database Password";
    auto stored = [&] {
        db::Database database;
        database.Open(m_dir / "home" / "Databases" / "road.mdb", "Kestrel7");
        return database.OpenRecordset("FormDataTable", "RecordNumber")->RecordCount();
    };

    // Each run asks once, for the whole run, and its form opens its database
    // with that password: no further question.
    for (int run = 1; run <= 2; ++run) {
        answer("Kestrel7");
        ScanNewImage(*app.frame);
        EXPECT_TRUE(driver.AllStepsTaken());
        EXPECT_EQ(asked, std::vector<std::string>{batch}) << run;
        EXPECT_EQ(stored(), static_cast<std::size_t>(run));
        asked.clear();
    }
    // A wrong batch password leaves the form to ask for its own.
    answer("Falcon");
    answer("Kestrel7");
    ScanNewImage(*app.frame);
    EXPECT_EQ(asked, (std::vector<std::string>{batch, single}));
    EXPECT_EQ(stored(), 3u);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}


namespace {

void CollectCommands(wxMenu& menu, std::vector<int>& ids)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu())
            CollectCommands(*item->GetSubMenu(), ids);
        else if (!item->IsSeparator())
            ids.push_back(item->GetId());
    }
}


// Runs every enabled command in the menus of each kind of window (the main
// window, the designer with nothing, one field and everything selected and
// with a three-page form, a page window, a verification window with a record,
// over an empty database and of a three-page form, and a report window) in
// menu order, whatever the dialogs it opens answer. Each window must stay
// usable for the next command.
void RunEveryMenuCommandOfEachWindow(const fs::path& dir, const MessageRecorder& messages)
{
    CFormsApp& app = wxGetApp();
    auto drain = [&app] {
        for (int i = 0; i < 10; ++i) {
            app.ProcessPendingEvents();
            app.ProcessIdle();
        }
    };
    const fs::path home = dir / "home";
    ASSERT_TRUE(SaveAlphaAndBetaPages(dir));
    {
        std::ofstream page(dir / "page.htm");
        page << "<html><body><p>Report</p></body></html>\n";
    }
    const fs::path pdf = dir / "walk.pdf";
    setenv("ORDAVO_PRINT_TO_FILE", pdf.c_str(), 1);
    // Left out: what ends the window or the program, what reaches a scanner
    // or the network, and the desktop's own print dialogs.
    std::vector<int> skipped = {wxID_EXIT,          wxID_CLOSE,          cmd::CloseAll,     cmd::SelectScanner,
                                cmd::DeselectScanner, cmd::ScanNewImage, cmd::Support,      cmd::HtmlHome,
                                wxID_PRINT_SETUP,   wxID_PREVIEW};
    for (int id = wxID_FILE1; id <= wxID_FILE9; ++id)
        skipped.push_back(id);

    auto walk = [&](wxFrame& window, const std::string& name, std::vector<int> also) {
        wxWeakRef<wxFrame> frame(&window);
        std::vector<int> ids;
        for (std::size_t i = 0; i < window.GetMenuBar()->GetMenuCount(); ++i)
            CollectCommands(*window.GetMenuBar()->GetMenu(i), ids);
        EXPECT_GT(ids.size(), 10u) << name;
        for (int id : ids) {
            if (!frame)
                break;
            if (std::find(skipped.begin(), skipped.end(), id) != skipped.end() ||
                std::find(also.begin(), also.end(), id) != also.end() || !Enabled(*frame, id))
                continue;
            SCOPED_TRACE(name + ", command " + std::to_string(id));
            wxCommandEvent command(wxEVT_MENU, id);
            command.SetEventObject(frame.get());
            frame->ProcessWindowEvent(command);
            drain();
            // A preview is closed before the next command, as it keeps the
            // other windows from the user while it stands.
            for (wxWindow* top : wxTopLevelWindows)
                if (dynamic_cast<wxPreviewFrame*>(top))
                    top->Close(true);
            drain();
        }
    };

    // What the main window's commands opened is closed first, so that each
    // file below opens in the window asked for. The documents are looked up
    // again after each walk, as commands may have closed them.
    walk(*app.MainFrame(), "main window", {});
    for (wxDocument* doc : app.DocManager()->GetDocumentsVector())
        doc->Modify(false);
    app.DocManager()->CloseDocuments(true);
    drain();
    auto designerOf = [&](const fs::path& file) -> CFormsView* {
        wxDocument* doc = app.OpenDocumentFile(wxString::FromUTF8(file.string()));
        auto* view = doc ? dynamic_cast<CFormsView*>(doc->GetFirstView()) : nullptr;
        return view && FrameOf(*doc) ? view : nullptr;
    };
    auto verificationOf = [](const std::string& formId) -> CFormsWxDocument* {
        for (CFormsWxDocument* doc : ValidationDocuments())
            if (doc->Model().GetFormIDNumber() == formId && FrameOf(*doc))
                return doc;
        return nullptr;
    };
    const fs::path alpha = home / "Forms" / "alpha.crf";
    CFormsView* designer = designerOf(alpha);
    ASSERT_NE(designer, nullptr);
    walk(*FrameOf(*designer->GetDocument()), "designer", {});
    // Again with one field selected, then with every item selected.
    designer = designerOf(alpha);
    ASSERT_NE(designer, nullptr);
    CFormItem* field = designer->Doc().FindItem("Digits");
    ASSERT_NE(field, nullptr);
    designer->Doc().SelectItem(field, TRUE);
    walk(*FrameOf(*designer->GetDocument()), "designer, one field selected", {});
    designer = designerOf(alpha);
    ASSERT_NE(designer, nullptr);
    designer->SelectAll();
    walk(*FrameOf(*designer->GetDocument()), "designer, every item selected", {});
    // A form of three pages, everything selected.
    auto three = pagekit::MakeRoadForm("0303", 3);
    three->m_databaseName = "three";
    three->SaveFile((home / "Forms" / "three.crf").string());
    CFormsView* pages = designerOf(home / "Forms" / "three.crf");
    ASSERT_NE(pages, nullptr);
    pages->SelectAll();
    walk(*FrameOf(*pages->GetDocument()), "designer, three pages", {});

    auto* page = dynamic_cast<CXImageDoc*>(app.OpenDocumentFile(wxString::FromUTF8((dir / "b.png").string())));
    ASSERT_NE(page, nullptr);
    wxWeakRef<wxDocument> pageRef(page);
    ASSERT_NE(FrameOf(*page), nullptr);
    walk(*FrameOf(*page), "page image", {});
    if (!pageRef) // a page window hands its page on and may close with its form: open it again
        page = dynamic_cast<CXImageDoc*>(app.OpenDocumentFile(wxString::FromUTF8((dir / "b.png").string())));
    ASSERT_NE(page, nullptr);
    wxCommandEvent process(wxEVT_MENU, cmd::ProcessFormImage);
    page->ProcessEvent(process);
    drain();
    CFormsWxDocument* beta = verificationOf("0107");
    ASSERT_NE(beta, nullptr);
    walk(*FrameOf(*beta), "verification", {});
    // A form's database without records, opened from the Database menu.
    SaveRoadForm(home, "0203", "gamma");
    ASSERT_TRUE(app.OpenFormDatabase("gamma.crf")) << testing::PrintToString(messages.Texts());
    drain();
    CFormsWxDocument* gamma = verificationOf("0203");
    ASSERT_NE(gamma, nullptr);
    walk(*FrameOf(*gamma), "verification, no records", {});
    ASSERT_TRUE(app.OpenFormDatabase("three.crf")) << testing::PrintToString(messages.Texts());
    drain();
    CFormsWxDocument* threeRecords = verificationOf("0303");
    ASSERT_NE(threeRecords, nullptr);
    ASSERT_EQ(threeRecords->Model().m_pageCount, 3);
    walk(*FrameOf(*threeRecords), "verification, three pages", {});

    wxDocument* report = app.OpenDocumentFile(wxString::FromUTF8((dir / "page.htm").string()));
    ASSERT_NE(report, nullptr);
    ASSERT_NE(FrameOf(*report), nullptr);
    walk(*FrameOf(*report), "report", {wxID_PRINT}); // the page prints through the desktop's dialog

    std::string error;
    EXPECT_TRUE(FinishPrintToFile(&error)) << error;
    unsetenv("ORDAVO_PRINT_TO_FILE");
    for (wxDocument* doc : app.DocManager()->GetDocumentsVector())
        doc->Modify(false);
}

} // namespace

// With every dialog cancelled and every question given its default answer,
// none of the commands reports a missing piece of the program or a file it
// cannot open (the questions and notices of commands with nothing to do are
// expected).
TEST_F(AppTest, EveryEnabledMenuCommandOfEachWindowRunsWithItsDialogsCancelled)
{
    MessageRecorder messages;
    ordavo::testsupport::ModalDriver driver; // no steps: every dialog is cancelled
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    RunEveryMenuCommandOfEachWindow(m_dir, messages);
    for (const std::string& text : messages.Texts()) {
        EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
        EXPECT_EQ(text.find("Unable to open"), std::string::npos) << text;
    }
}

// With every dialog accepted as it stands, each command does its work with
// the values its dialog offers: no dialog refuses a number it proposed itself
// (a dialog still waiting for a name, a file or a choice may say so).
TEST_F(AppTest, EveryEnabledMenuCommandOfEachWindowRunsWithItsDialogsAccepted)
{
    MessageRecorder messages;
    ordavo::testsupport::AcceptEveryDialog dialogs;
    // The idle updates of a shown dialog leave each control as the dialog set
    // it: a control never takes the state of a menu command that happens to
    // share its number (Cut, Copy, Paste, Delete...), which an edit field or
    // a list would otherwise take from its own handlers for its context menu.
    std::vector<std::string> changedByUpdate;
    dialogs.prepare = [&](wxDialog& dialog) {
        std::function<void(wxWindow&)> update = [&](wxWindow& window) {
            for (wxWindow* child : window.GetChildren()) {
                if (child->IsTopLevel())
                    continue;
                wxUpdateUIEvent event(child->GetId());
                event.SetEventObject(child);
                if (child->GetEventHandler()->ProcessEvent(event) &&
                    (event.GetSetEnabled() || event.GetSetShown() || event.GetSetText() || event.GetSetChecked()))
                    changedByUpdate.push_back(dialog.GetTitle().utf8_string() + ": control " +
                                              std::to_string(child->GetId()));
                update(*child);
            }
        };
        update(dialog);
    };
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    RunEveryMenuCommandOfEachWindow(m_dir, messages);
    EXPECT_GT(dialogs.titles.size(), 20u);
    EXPECT_TRUE(changedByUpdate.empty()) << testing::PrintToString(changedByUpdate);
    for (const std::string& text : messages.Texts()) {
        EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
        EXPECT_EQ(text.find("Unable to open"), std::string::npos) << text;
        EXPECT_EQ(text.find("Please enter a number"), std::string::npos) << text;
    }
}

// With values picked at random in every dialog, nothing breaks: each command
// refuses what it cannot take with a message, and its window stays usable.
TEST_F(AppTest, EveryEnabledMenuCommandOfEachWindowRunsWithRandomValuesInItsDialogs)
{
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const fs::path dir = m_dir / std::to_string(seed);
        fs::create_directories(dir);
        SetProfilePath(dir / "Ordavo.conf");
        UseProgramFolderIn(dir);
        MessageRecorder messages;
        std::mt19937 random(seed);
        ordavo::testsupport::AcceptEveryDialog dialogs;
        dialogs.random = &random;
        // The preferences' Select reaches the scanners, which the walk leaves out.
        dialogs.leftOutButtons = {CPrefsScanCtrlPage::kSelect};
        {
            RunningApp app;
            ASSERT_TRUE(app.ok && app.frame);
            RunEveryMenuCommandOfEachWindow(dir, messages);
        }
        EXPECT_GT(dialogs.titles.size(), 20u);
        for (const std::string& text : messages.Texts())
            EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    }
}

// The main frame's notebook settles its own focus after it has shown a new
// window's page: the keys must still end in the new window, not on the tabs.
TEST_F(AppTest, AWindowOpenedOverAnotherTakesTheKeysFromIt)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok);
    const fs::path home = m_dir / "home";
    SaveRoadForm(home, "0203", "gamma");
    SaveRoadForm(home, "0204", "delta");
    // The window on the display, then what the views left for after the notebook.
    auto settle = [](wxWindow* canvas) {
        ordavo_test::Settle(canvas->GetHandle());
        Drain();
    };
    auto designer = [&](const char* name) -> wxWindow* {
        wxDocument* doc = App().OpenDocumentFile(wxString::FromUTF8((home / "Forms" / name).string()));
        auto* view = doc ? dynamic_cast<CFormsView*>(doc->GetFirstView()) : nullptr;
        if (!view)
            return nullptr;
        settle(view->Canvas());
        return view->Canvas();
    };
    wxWindow* gammaDesigner = designer("gamma.crf");
    ASSERT_NE(gammaDesigner, nullptr);
    EXPECT_TRUE(ordavo_test::HoldsFocus(gammaDesigner->GetHandle()));

    ASSERT_TRUE(App().OpenFormDatabase("gamma.crf")) << testing::PrintToString(messages.Texts());
    ASSERT_EQ(ValidationDocuments().size(), 1u);
    auto* records = dynamic_cast<CFormsValView*>(ValidationDocuments()[0]->GetFirstView());
    ASSERT_NE(records, nullptr);
    settle(records->Canvas());
    EXPECT_TRUE(ordavo_test::HoldsFocus(records->Canvas()->GetHandle())) << "the records opened from the designer";

    wxWindow* deltaDesigner = designer("delta.crf");
    ASSERT_NE(deltaDesigner, nullptr);
    EXPECT_TRUE(ordavo_test::HoldsFocus(deltaDesigner->GetHandle())) << "a form opened over the records";

}

// Tab pressed while a field's word list is dropped down takes the word and
// goes on to the next field, as it does with the list up; nothing inside the
// toolkit fails on the way as the list and its box go.
TEST_F(AppTest, TabWithAFieldsWordListDroppedDownStoresTheWordAndOpensTheNextField)
{
    MessageRecorder messages;
    WriteFile(m_dir / "home" / "Dictionary" / "Cities.txt", "Oslo Bergen Tromso");
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    auto form = pagekit::MakeRoadForm("0311");
    form->m_databaseName = "cities";
    dynamic_cast<CTextBox&>(*form->FindItem("Name")).m_dictionaries = {"Cities"};
    fs::create_directories(m_dir / "home" / "Forms");
    form->SaveFile((m_dir / "home" / "Forms" / "cities.crf").string());
    ASSERT_TRUE(App().OpenFormDatabase("cities.crf")) << testing::PrintToString(messages.Texts());
    ASSERT_EQ(ValidationDocuments().size(), 1u);
    auto* view = dynamic_cast<CFormsValView*>(ValidationDocuments()[0]->GetFirstView());
    ASSERT_NE(view, nullptr);
    ordavo_test::Settle(view->Canvas()->GetHandle());
    Drain();
    messages.Clear();

    CFormsDoc& model = view->Doc();
    view->OpenItemEditor(model.FindItem("Name"));
    ASSERT_TRUE(view->Editors().ComboBox().IsOpen());
    wxOwnerDrawnComboBox* combo = view->Editors().ComboBox().Combo();
    ordavo_test::Settle(combo->GetHandle());
    combo->Popup();
    ordavo_test::Settle(combo->GetPopupWindow()->GetHandle());
    Drain();
    ASSERT_TRUE(combo->IsPopupShown());
    combo->SetSelection(combo->FindString("Oslo"));
    wxWindow* focus = wxWindow::FindFocus();
    ordavo_test::PressKey((focus ? focus : combo)->GetHandle(), ordavo_test::kKeyTab);
    Drain();
    EXPECT_EQ(TextValue(model, "Name"), "OSLO");
    EXPECT_EQ(view->Editors().Item(), model.FindItem("Answer"));
    EXPECT_TRUE(messages.Texts().empty()) << testing::PrintToString(messages.Texts());
    view->CloseEditors(); // the check box's list, whose empty choice closing the program would refuse
}

// A form copied from a system that ignores case keeps its ".CRF"; Open Form
// Database lists it and opens that file with its database.
TEST_F(AppTest, OpenFormDatabaseOpensAListedFormWhateverTheCaseOfItsExtension)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path forms = m_dir / "home" / "Forms";
    SaveRoadForm(m_dir / "home", "0203", "Survey");
    fs::rename(forms / "Survey.crf", forms / "Survey.CRF");
    messages.Clear(); // the road form's own warning

    ordavo::testsupport::ModalDriver driver;
    driver.Then([](wxDialog& dialog) {
        dialog.InitDialog(); // selects the one form listed
        ordavo::testsupport::Press(dialog, wxID_OK);
        return wxID_OK;
    });
    wxCommandEvent command(wxEVT_MENU, cmd::OpenFormDatabase);
    app.frame->ProcessWindowEvent(command);
    Drain();
    EXPECT_EQ(driver.Titles(), (std::vector<std::string>{"Open Form Database"}));
    EXPECT_TRUE(messages.Texts().empty()) << testing::PrintToString(messages.Texts());
    ASSERT_EQ(ValidationDocuments().size(), 1u);
    EXPECT_EQ(ValidationDocuments()[0]->GetFilename().utf8_string(), (forms / "Survey.CRF").string());
}

TEST_F(AppTest, AFileNamedRelativeOnTheCommandLineIsOpenedAndRememberedByItsWholePath)
{
    MessageRecorder recorder;
    SaveRoadForm(m_dir / "home", "0203", "gamma");
    const fs::path started = fs::current_path();
    fs::current_path(m_dir);
    RunningApp app({"home/Forms/gamma.crf"});
    fs::current_path(started); // the recent files must not depend on where the program was started
    ASSERT_TRUE(app.ok) << testing::PrintToString(recorder.Texts());
    const wxString whole = wxString::FromUTF8((m_dir / "home" / "Forms" / "gamma.crf").string());
    ASSERT_EQ(App().DocManager()->GetDocumentsVector().size(), 1u);
    EXPECT_EQ(App().DocManager()->GetDocumentsVector()[0]->GetFilename(), whole);
    wxFileHistory* history = App().DocManager()->GetFileHistory();
    ASSERT_TRUE(history && history->GetCount() > 0);
    EXPECT_EQ(history->GetHistoryFile(0), whole);
}

// A form file named without the form extension opens in the form window all
// the same, and is remembered: its recent-file entry opens it there again.
TEST_F(AppTest, AFormFileNamedWithoutItsExtensionIsRememberedAndReopensAsAForm)
{
    MessageRecorder recorder;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    wxDocTemplate* formType = FindDocTemplate("Form");
    wxFileHistory* history = App().DocManager()->GetFileHistory();
    const std::pair<const char*, const char*> cases[] = {{"0205", "gamma"}, {"0206", "x.form"}};
    for (const auto& [id, name] : cases) {
        SaveRoadForm(m_dir / "home", id, "saved");
        const fs::path file = m_dir / "home" / "Forms" / name;
        fs::rename(m_dir / "home" / "Forms" / "saved.crf", file);
        recorder.Clear();
        const wxString path = wxString::FromUTF8(file.string());
        wxDocument* doc = App().OpenDocumentFile(path);
        ASSERT_TRUE(doc) << name;
        EXPECT_EQ(doc->GetDocumentTemplate(), formType) << name;
        ASSERT_GT(history->GetCount(), 0u);
        EXPECT_EQ(history->GetHistoryFile(0), path) << name;

        App().DocManager()->CloseDocument(doc, true);
        Drain();
        wxCommandEvent recent(wxEVT_MENU, wxID_FILE1);
        app.frame->ProcessWindowEvent(recent);
        Drain();
        ASSERT_EQ(App().DocManager()->GetDocumentsVector().size(), 1u) << name;
        wxDocument* reopened = App().DocManager()->GetDocumentsVector()[0];
        EXPECT_EQ(reopened->GetFilename(), path);
        EXPECT_EQ(reopened->GetDocumentTemplate(), formType) << name;
        App().DocManager()->CloseDocument(reopened, true);
        Drain();
    }
    EXPECT_EQ(history->GetHistoryFile(1), wxString::FromUTF8((m_dir / "home" / "Forms" / "gamma").string()));
    EXPECT_TRUE(recorder.Texts().empty()) << recorder.Texts().front();
}

TEST_F(AppTest, PrintingRecordsOfAFormOpenInTheDesignerLeavesItsWindowAndItsChanges)
{
    MessageRecorder recorder;
    SaveRoadForm(m_dir / "home", "0204", "delta");
    const std::string path = (m_dir / "home" / "Forms" / "delta.crf").string();
    RunningApp app({path});
    ASSERT_TRUE(app.ok) << testing::PrintToString(recorder.Texts());
    ASSERT_EQ(App().DocManager()->GetDocumentsVector().size(), 1u);
    wxWeakRef<wxDocument> open(App().DocManager()->GetDocumentsVector()[0]);
    open->Modify(true); // an unsaved change in the designer
    Drain();
    {
        ViewRecordFormPrinter printer;
        CFormsDoc* printed = printer.OpenForm(path);
        ASSERT_NE(printed, nullptr);
        EXPECT_NE(printed, &static_cast<CFormsWxDocument*>(open.get())->Model());
        Drain(); // a print job runs the event loop while the hidden form is open
        EXPECT_TRUE(open->GetFirstView()->GetFrame()->IsShown());
    }
    Drain();
    ASSERT_TRUE(open) << "the designer's document was closed";
    EXPECT_TRUE(open->IsModified());
    EXPECT_TRUE(open->GetFirstView()->GetFrame()->IsShown());
    EXPECT_EQ(App().DocManager()->GetDocumentsVector().size(), 1u);
}

TEST_F(AppTest, WithTheScannerUiTheSourcesOptionsAreSetInItsDialogBeforeTheScan)
{
    using ordavo::testsupport::ModalDriver;
    using ordavo::testsupport::Press;
    SaneConfig sane; // SANE's "test" and "pnm" devices only
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    SetUnattended(false); // the dialog is for a person at the program
    const auto image = SavedRoadFormPage(m_dir / "home");
    ASSERT_TRUE(image);
    WriteFile(m_dir / "page.pbm", PbmBytes(*image));
    WriteSettingText(Setting::Source, "pnm:0");
    WriteSettingText(Setting::ScannerOptions, "filename=/nonexistent/page.pbm");
    WriteSettingInt(Setting::ShowImage, 1);
    WriteSettingInt(Setting::HideHelpMsg, 1);
    WriteSettingInt(Setting::ShowScannerUI, 1);
    if (CTwainScanner* scanner = Scanner())
        scanner->SetShowUI(1);
    messages.Clear();
    auto pageDocuments = [] {
        std::size_t n = 0;
        for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
            n += dynamic_cast<CXImageDoc*>(doc) != nullptr;
        return n;
    };

    // Cancelled: no page and no message.
    ModalDriver driver;
    driver.Then([](wxDialog& d) {
        EXPECT_NE(dynamic_cast<CSourceDialog*>(&d), nullptr) << d.GetTitle();
        return int(wxID_CANCEL);
    });
    ScanNewImage(*app.frame);
    EXPECT_EQ(pageDocuments(), 0u);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();

    // A refused value keeps the dialog open; the file typed in scans the page.
    driver.Then([&](wxDialog& d) {
        auto* source = dynamic_cast<CSourceDialog*>(&d);
        if (!source)
            return int(wxID_CANCEL);
        auto* file = dynamic_cast<wxTextCtrl*>(source->ControlOf("filename"));
        auto* resolution = dynamic_cast<wxChoice*>(source->ControlOf("resolution"));
        EXPECT_TRUE(file && resolution);
        if (!file || !resolution)
            return int(wxID_CANCEL);
        EXPECT_EQ(file->GetValue(), "/nonexistent/page.pbm");
        file->SetValue(wxString(5000, 'x')); // longer than the source takes
        Press(d, wxID_OK);
        EXPECT_NE(d.GetReturnCode(), wxID_OK) << "stays open";
        EXPECT_EQ(messages.Texts().size(), 1u);
        file->SetValue(wxString::FromUTF8((m_dir / "page.pbm").string()));
        Press(d, wxID_OK);
        return d.GetReturnCode();
    });
    messages.Clear();
    ScanNewImage(*app.frame);
    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_EQ(pageDocuments(), 1u) << testing::PrintToString(messages.Texts());
    const std::vector<CFormsWxDocument*> forms = ValidationDocuments();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(TextValue(forms[0]->Model(), "Digits"), "40213");

    // The source stays open with what was set in its dialog until the
    // scanner is deselected.
    EXPECT_TRUE(Scanner() && Scanner()->IsSourceOpen());
    RunScannerCommand(*app.frame, cmd::DeselectScanner);
    EXPECT_FALSE(Scanner() && Scanner()->IsSourceOpen());
}

TEST_F(AppTest, RecordsImportedWhileTheFormsDatabaseWindowIsOpenAreReachedThere)
{
    using ordavo::testsupport::ModalDriver;
    using ordavo::testsupport::Press;
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    SaveRoadForm(m_dir / "home", "0305", "imported");
    ASSERT_TRUE(App().OpenFormDatabase("imported.crf")) << testing::PrintToString(messages.Texts());
    ASSERT_EQ(ValidationDocuments().size(), 1u);
    auto* view = dynamic_cast<CFormsValView*>(ValidationDocuments()[0]->GetFirstView());
    ASSERT_NE(view, nullptr);
    Drain();
    messages.Clear();

    const fs::path file = m_dir / "records.txt";
    std::ofstream(file) << "DatabaseName,imported\nRecordNumber,1\nDigits,11111\nRecordNumber,2\nDigits,22222\n";
    ModalDriver driver;
    driver.Then([&](wxDialog& dialog) {
        auto& import = dynamic_cast<CImportData&>(dialog);
        import.FileNameEdit()->SetValue(wxString::FromUTF8(file.string()));
        Press(dialog, wxID_OK); // imports; its end gives a code only inside a real modal loop
        return int(messages.Texts().empty() ? wxID_OK : wxID_CANCEL);
    });
    wxCommandEvent command(wxEVT_MENU, cmd::ImportData);
    app.frame->ProcessWindowEvent(command);
    ASSERT_TRUE(driver.AllStepsTaken());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();

    wxCommandEvent last(wxEVT_MENU, cmd::LastRecord);
    view->ProcessEvent(last);
    EXPECT_EQ(view->Doc().m_recordNumber, 2);
    EXPECT_EQ(TextValue(view->Doc(), "Digits"), "22222");
}

TEST_F(AppTest, PrintSetupChoosesThePrinterSettingsLaterPrintsStartFrom)
{
    using ordavo::testsupport::ModalDriver;
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    ApplicationPrintData() = wxPrintData();
    wxUpdateUIEvent update(wxID_PRINT_SETUP);
    update.SetEventObject(app.frame);
    app.frame->ProcessWindowEvent(update);
    EXPECT_FALSE(update.GetSetEnabled() && !update.GetEnabled()) << "the menu entry is greyed";

    auto chooseLandscape = [](int answer) {
        return [answer](wxDialog& dialog) {
            auto* setup = dynamic_cast<wxPageSetupDialogBase*>(&dialog);
            EXPECT_NE(setup, nullptr) << dialog.GetTitle();
            if (setup) { // as the user's choice shows in the dialog's controls
                setup->GetPageSetupDialogData().GetPrintData().SetOrientation(wxLANDSCAPE);
                setup->TransferDataToWindow();
            }
            return answer;
        };
    };
    ModalDriver driver;
    driver.Then(chooseLandscape(wxID_CANCEL));
    driver.Then(chooseLandscape(wxID_OK));
    wxCommandEvent setup(wxEVT_MENU, wxID_PRINT_SETUP);
    app.frame->ProcessWindowEvent(setup);
    EXPECT_EQ(ApplicationPrintData().GetOrientation(), wxPORTRAIT) << "cancelled";
    app.frame->ProcessWindowEvent(setup);
    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_EQ(ApplicationPrintData().GetOrientation(), wxLANDSCAPE);

    // A letter-wide form about to print asks to turn the printer chosen there.
    messages.Clear();
    messages.Answer(IDNO);
    AskPageOrientation(DMORIENT_PORTRAIT, true);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Set printer page orientation to Portrait?"});
    EXPECT_EQ(ApplicationPrintData().GetOrientation(), wxLANDSCAPE) << "answered No";
    ApplicationPrintData() = wxPrintData();
}

TEST_F(AppTest, UnderALetterLocaleTheDesignersPrintDialogPrintsALetterFormOnLetter)
{
    // The print settings start from the paper of the user's locale; numbers
    // and texts keep the "C" forms.
    BuiltLocales locales;
    const std::optional<std::string> us = locales.Build("en_US");
    if (!us)
        GTEST_SKIP() << "the en_US locale cannot be built here (localedef or the locale sources are missing)";
    const std::string before = std::setlocale(LC_ALL, nullptr);
    {
        ScopedEnv all("LC_ALL", std::nullopt);
        ScopedEnv paper("LC_PAPER", *us);
        TakeLocaleFromEnvironment();
    }
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");

    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    wxCommandEvent fileNew(wxEVT_MENU, wxID_NEW);
    app.frame->ProcessWindowEvent(fileNew);
    Drain();
    ASSERT_EQ(App().DocManager()->GetDocumentsVector().size(), 1u);
    auto* view = dynamic_cast<CFormsView*>(App().DocManager()->GetDocumentsVector()[0]->GetFirstView());
    ASSERT_NE(view, nullptr);

    // Print to File, as the print dialog offers it, with the paper untouched.
    const fs::path pdf = m_dir / "letter.pdf";
    ApplicationPrintData() = wxPrintData();
    printdialogs::PrintToFileInto(ApplicationPrintData(), pdf);
    bool printed = false;
    {
        printdialogs::PrintDialogAnswer answer;
        printed = view->PrintForm(true);
    }
    ApplicationPrintData() = wxPrintData();
    std::setlocale(LC_ALL, before.c_str());
    ASSERT_TRUE(printed);
    const std::string info = pdftools::Capture("pdfinfo " + pdftools::Quote(pdf.string()) + " 2>/dev/null");
    EXPECT_NE(info.find(" 612 x 792 pts"), std::string::npos) << info;
}

// A scan report names each page by its full path, wherever the page was
// read from; its "Open Image" link opens that page.
TEST_F(AppTest, TheOpenImageLinkOfAScanReportOpensThePageByItsFullPath)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const auto image = SavedRoadFormPage(m_dir / "home");
    ASSERT_TRUE(image);
    fs::create_directories(m_dir / "scans");
    const fs::path file = m_dir / "scans" / "page 1.png"; // outside the program folder
    ASSERT_TRUE(pagekit::SavePage(*image, file, RASTER_FORMAT_PNG));
    messages.Clear();
    reports::RunLinkCommand({"Open Image", file.string(), "", ""}, nullptr);
    Drain();
    std::vector<CXImageDoc*> pages;
    for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
        if (auto* page = dynamic_cast<CXImageDoc*>(doc))
            pages.push_back(page);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(FromWx(pages[0]->GetFilename()), file.string());
    // A full path that is no page image opens nothing.
    reports::RunLinkCommand({"Open Image", (m_dir / "home" / "Forms").string(), "", ""}, nullptr);
    Drain();
    EXPECT_EQ(App().DocManager()->GetDocumentsVector().size(), 1u);
}

// A link names an image or a page below the program folder from the
// folder's top, "//" standing for the backslash before the name; a name that
// leads out of the program folder opens nothing.
TEST_F(AppTest, ALinkOpensAnImageOrAPageByItsNameInTheProgramFolder)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path home = m_dir / "home";
    const auto image = SavedRoadFormPage(home);
    ASSERT_TRUE(image);
    fs::create_directories(home / "Images");
    ASSERT_TRUE(pagekit::SavePage(*image, home / "Images" / "page.png", RASTER_FORMAT_PNG));
    ASSERT_TRUE(pagekit::SavePage(*image, m_dir / "x.png", RASTER_FORMAT_PNG)); // beside the program folder
    WriteFile(home / "Tutorial" / "linked.htm", "<html><body>linked</body></html>");
    messages.Clear();
    const struct {
        const char* link;
        fs::path opened; // the file of the window it opens, or none
    } cases[] = {
        {"Open Image,//Images//page.png", home / "Images" / "page.png"},
        {"Open Image,Images//page.png", home / "Images" / "page.png"},
        {"Open Image,//..//x.png", {}},
        {"Html Refresh,//Tutorial//linked.htm", home / "Tutorial" / "linked.htm"},
        {"Html Refresh,//..//home//Tutorial//linked.htm", {}},
    };
    for (const auto& c : cases) {
        reports::RunLinkCommand(reports::ParseLinkCommand(c.link), nullptr);
        Drain();
        std::vector<std::string> files;
        for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
            files.push_back(FromWx(doc->GetFilename()));
        EXPECT_EQ(files, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened.string()})
            << c.link;
        App().DocManager()->CloseDocuments(true);
        Drain();
    }
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

// The quick-reference page opens at every start until the user turns it off;
// its own links are the only road to that setting.
TEST_F(AppTest, TheQuickReferencePagesLinksTurnItsStartUpShowingOffAndOn)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    std::ifstream in(m_dir / "home" / "Tutorial" / "Quick Reference Guide.htm");
    ASSERT_TRUE(in) << "the program folder has no quick-reference page";
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int> written;
    const std::string prefix = "HREF=\"ordcommand:";
    for (size_t at = page.find(prefix); at != std::string::npos; at = page.find(prefix, at + 1)) {
        const size_t start = at + prefix.size();
        const reports::LinkCommand command = reports::ParseLinkCommand(page.substr(start, page.find('"', start) - start));
        if (command.name != "Show Tutorial On Startup")
            continue;
        WriteProfileInt("App Control Prefs", "ShowTutorialOnStart", 7);
        reports::RunLinkCommand(command, nullptr);
        Drain();
        written.push_back(GetProfileInt("App Control Prefs", "ShowTutorialOnStart", 7));
    }
    EXPECT_EQ(written, (std::vector<int>{0, 1}));
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

TEST_F(AppTest, AFormALinkCreatesKeepsTheNameLaterLinksFindItBy)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const auto formTitles = [] {
        std::vector<std::string> titles;
        for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
            if (auto* view = dynamic_cast<CFormsView*>(doc->GetFirstView())) {
                titles.push_back(FromWx(doc->GetTitle()));
                // The window shows the name the links use.
                const wxString shown = view->GetFrame()->GetLabel();
                EXPECT_TRUE(shown.StartsWith(doc->GetTitle())) << shown;
            }
        return titles;
    };
    // A designer command with no form open makes the tutorial's form; a later
    // link that names it works on that form rather than making another.
    reports::RunLinkCommand({"Zoom In", "", "", ""}, nullptr);
    Drain();
    EXPECT_EQ(formTitles(), std::vector<std::string>{"Tutorial.crf"});
    reports::RunLinkCommand({"Toggle Grid", "Tutorial.crf", "", ""}, nullptr);
    Drain();
    EXPECT_EQ(formTitles(), std::vector<std::string>{"Tutorial.crf"});
    // File New counts the forms it makes in this run.
    reports::RunLinkCommand({"File New", "", "", ""}, nullptr);
    reports::RunLinkCommand({"File New", "", "", ""}, nullptr);
    Drain();
    EXPECT_EQ(formTitles(), (std::vector<std::string>{"Tutorial.crf", "New Form0.crf", "New Form1.crf"}));
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

namespace {

// p1 and p2 of the two-page form "two" processed one after the other with
// Process Form Image, as a scan of both pages does: p1, its form, p2.
std::vector<CXImageDoc*> TwoPagesIntoOneCopy(const fs::path& dir)
{
    const fs::path home = dir / "home";
    auto twoPages = pagekit::MakeRoadForm("0042", 2);
    twoPages->m_databaseName = "two";
    SaveFormInHome(*twoPages, home, "two");
    std::vector<CXImageDoc*> opened;
    for (int p = 1; p <= 2; ++p) {
        auto image = RoadPage(*twoPages, p, p == 1 ? "11111" : "22222");
        const fs::path file = dir / ("p" + std::to_string(p) + ".png");
        if (!image || !pagekit::SavePage(*image, file, RASTER_FORMAT_PNG))
            return {};
        auto* page = dynamic_cast<CXImageDoc*>(wxGetApp().OpenDocumentFile(wxString::FromUTF8(file.string())));
        if (!page)
            return {};
        wxCommandEvent process(wxEVT_MENU, cmd::ProcessFormImage);
        page->ProcessEvent(process);
        opened.push_back(page);
    }
    return opened;
}
} // namespace

// The list holds page 1, its form, page 2: closing the form takes page 2
// along, before the loops that close everything reach it.
TEST_F(AppTest, CloseAllAndQuittingCloseAFormWhosePagesComeAfterIt)
{
    MessageRecorder messages;
    messages.Answer(IDNO);
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    for (int run = 0; run < 2; ++run) {
        const auto pages = TwoPagesIntoOneCopy(m_dir);
        ASSERT_EQ(pages.size(), 2u);
        ASSERT_NE(pages[0]->FormDocument(), nullptr);
        ASSERT_EQ(pages[0]->FormDocument(), pages[1]->FormDocument());
        if (run == 0) {
            App().CloseAllDocuments(); // Window > Close All
            Drain();
            EXPECT_TRUE(App().DocManager()->GetDocumentsVector().empty());
        }
        // The second time the end of the run closes the main window, and
        // with it every document.
    }
}

// With the automatic close and without the automatic save, each finished
// form closes as it stands, its record dropped, and nobody is asked.
TEST_F(AppTest, ProcessAllWithAutoCloseAndNoAutoSaveClosesTheFormsWithoutAQuestion)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    ASSERT_TRUE(SaveAlphaAndBetaPages(m_dir));
    WriteSettingInt(Setting::AutoSaveToDB, 0);
    WriteSettingInt(Setting::GenScanReport, 0);
    WriteSettingInt(Setting::AutoCloseForm, 1);
    for (const char* name : {"a.png", "b.png"})
        ASSERT_NE(App().OpenDocumentFile(wxString::FromUTF8((m_dir / name).string())), nullptr) << name;
    messages.Clear();
    wxCommandEvent processAll(wxEVT_MENU, cmd::ProcessAllOpenImages);
    app.frame->ProcessWindowEvent(processAll);
    Drain();
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_TRUE(App().DocManager()->GetDocumentsVector().empty());
}

// With the automatic close, a copy whose record was to be saved and could
// not be stays open with its page, to be saved once the database is free.
TEST_F(AppTest, ProcessAllWithAutoCloseKeepsACopyWhoseRecordCouldNotBeSavedOpen)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    ASSERT_TRUE(SaveAlphaAndBetaPages(m_dir));
    WriteSettingInt(Setting::AutoSaveToDB, 1);
    WriteSettingInt(Setting::GenScanReport, 0);
    WriteSettingInt(Setting::AutoCloseForm, 1);
    const fs::path page = m_dir / "a.png";
    wxCommandEvent processAll(wxEVT_MENU, cmd::ProcessAllOpenImages);
    ASSERT_NE(App().OpenDocumentFile(wxString::FromUTF8(page.string())), nullptr);
    app.frame->ProcessWindowEvent(processAll); // makes the database, with one record
    Drain();
    ASSERT_TRUE(App().DocManager()->GetDocumentsVector().empty());
    const fs::path home = m_dir / "home";
    ASSERT_EQ(StoredDigits(home, "alpha").size(), 1u);
    messages.Clear();

    ASSERT_NE(App().OpenDocumentFile(wxString::FromUTF8(page.string())), nullptr);
    {
        db::Database other;
        other.Open(home / "Databases" / "alpha.mdb", "");
        other.BeginTrans(); // holds the database for writing until the commit
        app.frame->ProcessWindowEvent(processAll);
        Drain();
        other.CommitTrans();
    }
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().front().rfind("Problem committing record to the database.", 0), 0u)
        << messages.Texts().front();
    const std::vector<CFormsWxDocument*> forms = ValidationDocuments();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]->LinkedPages().size(), 1u);
    EXPECT_EQ(StoredDigits(home, "alpha").size(), 1u);

    messages.Clear();
    wxCommandEvent saveAll(wxEVT_MENU, cmd::SaveAllProcessedForms);
    app.frame->ProcessWindowEvent(saveAll);
    Drain();
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(StoredDigits(home, "alpha").size(), 2u);
}

// Two copies of a three-page form fed as a feeder gives them, fronts first
// and backs after, in one file: with the automatic save and close each copy
// is stored with its own pages, one record per paper copy, and closed.
TEST_F(AppTest, ProcessAllStoresCopiesFedFrontsFirstAndBacksAfterOneRecordEach)
{
    MessageRecorder messages; // answers the question for the further pages with OK
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path home = m_dir / "home";
    auto form = pagekit::MakeRoadForm("0042", 3);
    form->m_databaseName = "three";
    SaveFormInHome(*form, home, "three");
    std::vector<std::unique_ptr<CRasterImage>> images;
    std::vector<CRasterImage*> pages;
    for (const auto& [p, digits] : std::vector<std::pair<int, std::string>>{
             {1, "11111"}, {1, "21212"}, {2, "12121"}, {2, "22222"}, {3, "13131"}, {3, "23232"}}) {
        images.push_back(RoadPage(*form, p, digits));
        ASSERT_TRUE(images.back());
        pages.push_back(images.back().get());
    }
    const fs::path file = m_dir / "fed.tif";
    ASSERT_TRUE(pagekit::SavePages(pages, file));
    WriteSettingInt(Setting::AutoSaveToDB, 1);
    WriteSettingInt(Setting::GenScanReport, 0);
    WriteSettingInt(Setting::AutoCloseForm, 1);
    ASSERT_NE(App().OpenDocumentFile(wxString::FromUTF8(file.string())), nullptr);
    messages.Clear();

    wxCommandEvent processAll(wxEVT_MENU, cmd::ProcessAllOpenImages);
    app.frame->ProcessWindowEvent(processAll);
    Drain();
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(StoredDigits(home, "three", "Digits1"), (std::vector<std::string>{"11111", "21212"}));
    EXPECT_EQ(StoredDigits(home, "three", "Digits2"), (std::vector<std::string>{"12121", "22222"}));
    EXPECT_EQ(StoredDigits(home, "three", "Digits3"), (std::vector<std::string>{"13131", "23232"}));
    EXPECT_TRUE(App().DocManager()->GetDocumentsVector().empty());
}

// A copy whose pages were read before the run (the automatic save off, the
// window left open) is finished once, with all its pages, by a later Process
// All Open Images, not at its first page and again at its second.
TEST_F(AppTest, ProcessAllAgainListsACopyReadBeforeOnceWithAllItsPages)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path home = m_dir / "home";
    auto form = pagekit::MakeRoadForm("0042", 2);
    form->m_databaseName = "two";
    SaveFormInHome(*form, home, "two");
    auto front = RoadPage(*form, 1, "11111"), back = RoadPage(*form, 2, "12121");
    ASSERT_TRUE(front && back);
    const fs::path file = m_dir / "copy.tif";
    ASSERT_TRUE(pagekit::SavePages({front.get(), back.get()}, file));
    UseRoadSettings(0, 1);
    ASSERT_NE(App().OpenDocumentFile(wxString::FromUTF8(file.string())), nullptr);
    const fs::path reports = home / "Reports";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // Reports are named by the second they start in.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        fs::remove_all(reports);
        messages.Clear();
        wxCommandEvent processAll(wxEVT_MENU, cmd::ProcessAllOpenImages);
        app.frame->ProcessWindowEvent(processAll);
        Drain();
        std::vector<std::string> listed;
        for (const auto& entry : fs::directory_iterator(reports))
            listed.push_back(ReadFile(entry.path()));
        ASSERT_EQ(listed.size(), 1u);
        std::size_t copies = 0;
        for (std::size_t at = listed[0].find("Not Saved Yet"); at != std::string::npos;
             at = listed[0].find("Not Saved Yet", at + 1))
            ++copies;
        EXPECT_EQ(copies, 1u) << listed[0];
        EXPECT_NE(listed[0].find("11111"), std::string::npos);
        EXPECT_NE(listed[0].find("12121"), std::string::npos);
    }
}

// A scanning run closes a finished form the same way: nobody is asked in the
// middle of the run, nothing is stored, and no form window is left.
TEST_F(AppTest, AScanWithAutoCloseAndNoAutoSaveClosesTheFormWithoutAQuestion)
{
    SaneConfig sane; // SANE's "test" and "pnm" devices only
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    ASSERT_TRUE(ScanTheRoadFormPage(m_dir));
    WriteSettingInt(Setting::AutoSaveToDB, 0);
    WriteSettingInt(Setting::AutoCloseForm, 1);
    WriteSettingInt(Setting::ShowImage, 0);
    messages.Clear();
    ScanNewImage(*app.frame);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_TRUE(ValidationDocuments().empty());
    EXPECT_TRUE(StoredDigits(m_dir / "home", "road").empty());
}

namespace {
std::vector<std::string> StoredColumn(const fs::path& home, const std::string& database, const std::string& column)
{
    std::vector<std::string> out;
    db::Database file;
    file.Open(home / "Databases" / (database + ".mdb"), "");
    auto rows = file.OpenRecordset("FormDataTable", "RecordNumber");
    for (; !rows->IsEOF(); rows->MoveNext()) {
        const db::Value value = rows->GetFieldValue(column);
        if (const auto* number = std::get_if<LONG>(&value))
            out.push_back(std::to_string(*number));
        else if (const auto* text = std::get_if<std::string>(&value))
            out.push_back(*text);
        else
            out.push_back(db::IsNull(value) ? "<null>" : "?");
    }
    return out;
}
} // namespace

// A page of a new copy may join a database window that shows a stored
// record; the copy's other page then holds nothing of that record.
TEST_F(AppTest, APageJoiningADatabaseWindowStartsItsCopyWithoutTheShownRecordsValues)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path home = m_dir / "home";
    UseRoadSettings(1);
    const auto pages = TwoPagesIntoOneCopy(m_dir); // stores 11111 / 22222
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_TRUE(App().CloseAllFormValidations(false, ""));
    Drain();
    // The user opens the form's database to look at its records.
    reports::RunLinkCommand({"Open Database", "two.crf", "", ""}, nullptr);
    Drain();
    ASSERT_EQ(ValidationDocuments().size(), 1u);
    {
        wxCommandEvent last(wxEVT_MENU, cmd::LastRecord);
        ValidationDocuments()[0]->GetFirstView()->ProcessEvent(last);
        Drain();
    }
    // A new copy's first page arrives (its second page is not scanned yet).
    auto form = std::make_unique<CFormsDoc>();
    form->LoadFile((home / "Forms" / "two.crf").string());
    auto image = RoadPage(*form, 1, "33333");
    ASSERT_TRUE(image && pagekit::SavePage(*image, m_dir / "n1.png", RASTER_FORMAT_PNG));
    auto* page = dynamic_cast<CXImageDoc*>(App().OpenDocumentFile(wxString::FromUTF8((m_dir / "n1.png").string())));
    ASSERT_NE(page, nullptr);
    messages.Clear();
    wxCommandEvent process(wxEVT_MENU, cmd::ProcessFormImage);
    page->ProcessEvent(process);
    const auto d1 = StoredColumn(home, "two", "Digits1");
    const auto d2 = StoredColumn(home, "two", "Digits2");
    ASSERT_FALSE(d1.empty());
    EXPECT_EQ(d1.back(), "33333");
    EXPECT_EQ(d2.back(), "<null>") << "the new copy's record holds page 2 of another record";
    for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
        doc->Modify(false);
    App().CloseAllFormValidations(false, "");
    Drain();
}

// Process Form Image with the automatic save stores a copy of a form of
// several pages page by page: each later page of the copy goes into the
// record its earlier pages were stored as, so one paper copy gives one
// record. A record the operator went to in the meantime is never
// overwritten: the next page goes back to its copy's record.
TEST_F(AppTest, ProcessFormImageWithAutoSaveStoresACopyPageByPageAsOneRecord)
{
    struct Case {
        const char* name;
        // a1..a3, b1..b3, c1: that page of copy a, b or c (c written as b)
        // opened and processed;
        // f, l: the window of the page before goes to the first or last record
        std::vector<std::string> steps;
        std::vector<std::string> rows; // Digits1|Digits2|Digits3 of each stored record
    };
    const Case cases[] = {
        {"one copy", {"a1", "a2", "a3"}, {"11111|22222|33333"}},
        {"two copies", {"a1", "a2", "a3", "b1", "b2", "b3"}, {"11111|22222|33333", "44444|55555|77777"}},
        {"another record shown and left again",
         {"a1", "a2", "a3", "b1", "f", "l", "b2", "b3"},
         {"11111|22222|33333", "44444|55555|77777"}},
        {"another record shown",
         {"a1", "a2", "a3", "b1", "f", "b2", "b3"},
         {"11111|22222|33333", "44444|55555|77777"}},
        {"another record shown, then a further copy",
         {"a1", "a2", "a3", "b1", "f", "b2", "b3", "c1"},
         {"11111|22222|33333", "44444|55555|77777", "44444|<null>|<null>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case in a program folder of its own.
        const fs::path dir = m_dir / std::to_string(&c - cases);
        const fs::path home = UseProgramFolderIn(dir);
        MessageRecorder messages;
        RunningApp app;
        ASSERT_TRUE(app.ok && app.frame);
        auto three = pagekit::MakeRoadForm("0042", 3);
        three->m_databaseName = "three";
        SaveFormInHome(*three, home, "three");
        UseRoadSettings(1);
        messages.Clear();
        CXImageDoc* page = nullptr;
        for (const std::string& step : c.steps) {
            SCOPED_TRACE(step);
            if (step == "f" || step == "l") {
                ASSERT_NE(page->FormDocument(), nullptr);
                wxCommandEvent move(wxEVT_MENU, step == "f" ? cmd::FirstRecord : cmd::LastRecord);
                page->FormDocument()->GetFirstView()->ProcessEvent(move);
                Drain();
                continue;
            }
            const int p = step[1] - '0';
            // copy a has 11111, 22222, 33333 on its pages, copy b 44444, 55555, 77777
            const std::string digits(5, step[0] == 'a' ? static_cast<char>('0' + p) : "0457"[p]);
            const auto image = RoadPage(*three, p, digits);
            const fs::path file = dir / (step + ".png");
            ASSERT_TRUE(image && pagekit::SavePage(*image, file, RASTER_FORMAT_PNG));
            page = dynamic_cast<CXImageDoc*>(App().OpenDocumentFile(wxString::FromUTF8(file.string())));
            ASSERT_NE(page, nullptr);
            wxCommandEvent process(wxEVT_MENU, cmd::ProcessFormImage);
            page->ProcessEvent(process);
            Drain();
        }
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        const auto d1 = StoredColumn(home, "three", "Digits1");
        const auto d2 = StoredColumn(home, "three", "Digits2");
        const auto d3 = StoredColumn(home, "three", "Digits3");
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < d1.size(); ++i)
            rows.push_back(d1[i] + "|" + d2[i] + "|" + d3[i]);
        EXPECT_EQ(rows, c.rows);
    }
}

namespace {

// Digits1|Digits2 of each row stored in the database, none when it is not
// there.
std::vector<std::string> StoredLines(const fs::path& home, const std::string& database)
{
    std::vector<std::string> rows;
    if (!fs::exists(home / "Databases" / (database + ".mdb")))
        return rows;
    const auto d1 = StoredColumn(home, database, "Digits1");
    const auto d2 = StoredColumn(home, database, "Digits2");
    for (std::size_t i = 0; i < d1.size(); ++i)
        rows.push_back(d1[i] + "|" + d2[i]);
    return rows;
}

} // namespace

// A form whose lines (groups) are on page 2: a copy gives a row per written
// line, each with the values of page 1, or, with no line written, one row of
// page 1's values; a blank back on its own stores nothing. Process All Open
// Images, and Process Form Image with the automatic save, which stores page 1
// at once and replaces that row once the back is in.
TEST_F(AppTest, AGroupedFormsLinesKeepPageOneAndABlankBackAloneStoresNothing)
{
    struct Case {
        const char* name;
        // f: page 1 (11111), b: a blank page 2, g: page 2 with 22222 on its
        // first line, opened and processed with Process Form Image; F, B, G:
        // opened only; a: Process All Open Images
        const char* steps;
        std::vector<std::string> rows; // Digits1|Digits2 of each stored row
    };
    const Case cases[] = {
        {"Process All, blank back", "FBa", {"11111|<null>"}},
        {"blank back alone", "b", {}},
        {"Process All, blank back alone", "Ba", {}},
        {"Process All, written back", "FGa", {"11111|22222"}},
        {"page by page, written back", "fg", {"11111|22222"}},
        {"page by page, blank back", "fb", {"11111|<null>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = m_dir / c.steps;
        const fs::path home = UseProgramFolderIn(dir);
        MessageRecorder messages;
        RunningApp app;
        ASSERT_TRUE(app.ok && app.frame);
        auto form = pagekit::MakeRoadForm("0042", 2);
        form->m_databaseName = "lines";
        ASSERT_TRUE(pagekit::SyntheticPage::Render(*form, 2, 100)); // lays the items out
        form->SelectItem(form->FindItem("Digits2"), TRUE);
        ASSERT_TRUE(form->GroupSelected());
        ASSERT_TRUE(form->DuplicateGroup(nullptr, 1, TRUE));
        form->DeselectAll();
        SaveFormInHome(*form, home, "lines");
        UseRoadSettings(1);
        messages.Clear();
        RunPageSteps(*app.frame, dir, c.steps, [&](char s) {
            return s == 'f' ? RoadPage(*form, 1, "11111")
                            : RoadPage(*form, 2, s == 'g' ? "22222" : "", form->m_groups[0]->m_members.front());
        });
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_EQ(StoredLines(home, "lines"), c.rows);
    }
}

// A form with lines on both pages (Digits1 twice on page 1 and once on page
// 2, beside the ungrouped Digits2): saved page by page, the copy's rows come
// out as Process All Open Images stores them, no line lost, none doubled,
// none with another line's value, each with the values of both pages.
TEST_F(AppTest, AGroupedCopySavedPageByPageStoresTheRowsOfAWholeCopy)
{
    struct Case {
        const char* name;
        // f: page 1 with 11111 and 33333 on its lines; e: a blank page 1;
        // g: page 2 with 22222 on its line and 44444 in Digits2; b: a blank
        // page 2; h, i: f and g of a further copy; lower case:
        // Process Form Image, upper case: opened only; a: Process All Open
        // Images
        const char* steps;
        std::vector<std::string> rows; // Digits1|Digits2 of each stored row
    };
    const std::vector<std::string> whole{"11111|44444", "33333|44444", "22222|44444"};
    const Case cases[] = {
        {"Process All", "FGa", whole},
        {"page by page", "fg", whole},
        {"page by page, blank back", "fb", {"11111|<null>", "33333|<null>"}},
        // The blank front stores nothing: the back's line is a row of its own.
        {"page by page, blank front", "eg", {"22222|44444"}},
        // The blank front, stored as no row, takes no front of the next copy.
        {"page by page, blank front, then a whole copy", "eghi",
         {"22222|44444", "11111|44444", "33333|44444", "22222|44444"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = m_dir / (std::string("both") + c.steps);
        const fs::path home = UseProgramFolderIn(dir);
        MessageRecorder messages;
        RunningApp app;
        ASSERT_TRUE(app.ok && app.frame);
        auto form = pagekit::MakeRoadForm("0042", 2);
        form->m_databaseName = "both";
        for (int p = 1; p <= 2; ++p)
            ASSERT_TRUE(pagekit::SyntheticPage::Render(*form, p, 100)); // lays the items out
        // Page 1's second line goes above Name, the third line onto page 2.
        RepeatDigits1Line(*form, 2);
        CFormItem* third = form->m_groups[2]->m_members.front();
        const double y = dynamic_cast<CTextBox&>(*third).m_y;
        ASSERT_TRUE(third->Move(form.get(), 0, static_cast<int>(std::lround((form->PageTop(2) + 2.0 - y) * 1000))));
        SaveFormInHome(*form, home, "both");
        UseRoadSettings(1);
        const auto lineOf = [&](std::size_t line) {
            return dynamic_cast<const CTextBox*>(form->m_groups[line]->m_members.front());
        };
        messages.Clear();
        RunPageSteps(*app.frame, dir, c.steps, [&](char s) -> std::unique_ptr<CRasterImage> {
            auto printed = pagekit::SyntheticPage::Render(*form, s == 'f' || s == 'e' || s == 'h' ? 1 : 2, 300, 192);
            if (!printed)
                return nullptr;
            const auto write = [&](const CTextBox* field, const std::string& digits) {
                ASSERT_NE(field, nullptr);
                for (std::size_t i = 0; i < digits.size(); ++i)
                    printed->WriteCharacter(*field, static_cast<int>(i), pagekit::GlyphImage::Digit(digits[i] - '0'));
            };
            if (s == 'f' || s == 'h') {
                write(lineOf(0), "11111");
                write(lineOf(1), "33333");
                if (auto* answer = dynamic_cast<const CCheckBox*>(form->FindItem("Answer")))
                    printed->TickCheckBox(*answer, 2);
                if (auto* code = dynamic_cast<const CBarCodeBox*>(form->FindItem("Code")))
                    printed->PlaceBarcode({code->m_x + 0.2, code->m_y + 0.1, code->m_x + 2.8, code->m_y + 0.7}, 20,
                                          "ORD-7");
            } else if (s == 'g' || s == 'i') {
                write(lineOf(2), "22222");
                write(dynamic_cast<const CTextBox*>(form->FindItem("Digits2")), "44444");
            }
            pagekit::ScanSettings scan;
            scan.angleDegrees = 1.5;
            scan.noise = 0.002;
            return printed->Scan(scan);
        });
        // A blank front says that its check box and barcode are blank;
        // nothing else is said.
        std::vector<std::string> said = messages.Texts();
        std::erase_if(said, [](const std::string& t) {
            return t == "Warning no radio buttons checked for Answer!" || t == "Invalid barcode image for barcode Code";
        });
        EXPECT_TRUE(said.empty()) << said.front();
        EXPECT_EQ(StoredLines(home, "both"), c.rows);
    }
}

// Pages of copies processed one at a time with the operator working in the
// window between them: one record (on a form with lines: one set of rows)
// per paper copy, each with every page's values and the operator's
// corrections. A record the operator went to is not changed or doubled
// without a save of the operator's own, and changes typed into it are asked
// about before the next page goes back to its copy's record.
TEST_F(AppTest, PagesProcessedOneAtATimeGoIntoTheirCopysRecordWhateverTheOperatorDidBetween)
{
    struct Case {
        const char* name;
        bool lines;    // Digits1 on two lines (groups) of page 1
        bool autoSave; // AutoSaveToDB
        // f, g: pages 1 and 2 of copy A (11111, on lines 11111 and 33333;
        // 22222); j, k: of copy B (44444; 55555); the other steps as
        // RunPageSteps runs them
        const char* steps;
        std::vector<std::string> rows; // Digits1|Name|Digits2 of each stored row
    };
    const Case cases[] = {
        {"another record corrected and saved on the question", false, true, "fgj<~+k",
         {"11111|ZORRO|22222", "44444||55555"}},
        {"another record corrected and dropped on the question", false, true, "fgj<~-k",
         {"11111||22222", "44444||55555"}},
        {"another record only looked at", false, true, "fgj<k", {"11111||22222", "44444||55555"}},
        {"the copy's record deleted meanwhile", false, true, "fgj^k", {"11111||22222", "<null>||55555"}},
        {"saved by the operator page by page", false, false, "j$k$", {"44444||55555"}},
        {"dropped on the question", false, false, "fg$j-<k$", {"11111||22222", "<null>||55555"}},
        {"saved on the question", false, false, "fg$j+<k$", {"11111||22222", "44444||55555"}},
        {"lines, another record corrected and saved on the question", true, true, "fgj<~+k",
         {"11111|ZORRO|22222", "33333||22222", "44444||55555"}},
        {"lines, another record only looked at", true, true, "fgj<k",
         {"11111||22222", "33333||22222", "44444||55555"}},
        {"lines, saved by the operator page by page", true, false, "f$g$",
         {"11111||22222", "33333||22222"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = m_dir / std::to_string(&c - cases);
        const fs::path home = UseProgramFolderIn(dir);
        MessageRecorder messages;
        RunningApp app;
        ASSERT_TRUE(app.ok && app.frame);
        auto form = pagekit::MakeRoadForm("0042", 2);
        form->m_databaseName = "copies";
        if (c.lines) {
            ASSERT_TRUE(pagekit::SyntheticPage::Render(*form, 1, 100)); // lays the items out
            // The second line goes above Name.
            RepeatDigits1Line(*form, 1);
        }
        SaveFormInHome(*form, home, "copies");
        UseRoadSettings(c.autoSave ? 1 : 0);
        messages.Clear();
        RunPageSteps(
            *app.frame, dir, c.steps,
            [&](char s) -> std::unique_ptr<CRasterImage> {
                const bool copyA = s == 'f' || s == 'g';
                if (s == 'g' || s == 'k')
                    return RoadPage(*form, 2, copyA ? "22222" : "55555");
                if (!c.lines)
                    return RoadPage(*form, 1, copyA ? "11111" : "44444");
                auto printed = pagekit::SyntheticPage::Render(*form, 1, 300, 192);
                if (!printed)
                    return nullptr;
                const auto write = [&](std::size_t line, const std::string& digits) {
                    const auto* field = dynamic_cast<const CTextBox*>(form->m_groups[line]->m_members.front());
                    for (std::size_t i = 0; field && i < digits.size(); ++i)
                        printed->WriteCharacter(*field, static_cast<int>(i), pagekit::GlyphImage::Digit(digits[i] - '0'));
                };
                write(0, copyA ? "11111" : "44444");
                if (copyA)
                    write(1, "33333");
                if (auto* answer = dynamic_cast<const CCheckBox*>(form->FindItem("Answer")))
                    printed->TickCheckBox(*answer, 2);
                if (auto* code = dynamic_cast<const CBarCodeBox*>(form->FindItem("Code")))
                    printed->PlaceBarcode({code->m_x + 0.2, code->m_y + 0.1, code->m_x + 2.8, code->m_y + 0.7}, 20,
                                          "ORD-7");
                pagekit::ScanSettings scan;
                scan.angleDegrees = 1.5;
                scan.noise = 0.002;
                return printed->Scan(scan);
            },
            &messages);
        // The one question is the one a move to another record asks.
        std::vector<std::string> said = messages.Texts();
        std::erase(said, std::string("Save changes to current record?"));
        EXPECT_TRUE(said.empty()) << said.front();
        std::vector<std::string> rows;
        if (fs::exists(home / "Databases" / "copies.mdb")) {
            const auto d1 = StoredColumn(home, "copies", "Digits1");
            const auto name = StoredColumn(home, "copies", "Name");
            const auto d2 = StoredColumn(home, "copies", "Digits2");
            for (std::size_t i = 0; i < d1.size(); ++i)
                rows.push_back(d1[i] + "|" + name[i] + "|" + d2[i]);
        }
        EXPECT_EQ(rows, c.rows);
        for (wxDocument* doc : App().DocManager()->GetDocumentsVector())
            doc->Modify(false);
    }
}

// A page already read into its form is not read again by a later Process All
// Open Images or Process Form Image: its copy is not stored a second time,
// and a correction made in the verification view stays.
TEST_F(AppTest, APageAlreadyInItsFormIsNotReadAgain)
{
    struct Case {
        const char* name;
        int autoSave;
        // a: Process All Open Images, p: Process Form Image of a.png,
        // f: its Digits corrected to 99999, b or c: b.png or c.png opened
        const char* steps;
        std::vector<std::string> stored; // alpha's records
        const char* shown;               // the Digits of the copy a.png went to
    };
    const Case cases[] = {
        {"a later run after another page of its form", 1, "aca", {"11111", "33333"}, "11111"},
        {"Process Form Image twice", 1, "pp", {"11111"}, "11111"},
        {"a later run after a correction", 0, "afba", {}, "99999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case in a program folder and with pages of its own.
        const fs::path dir = m_dir / c.steps;
        const fs::path home = UseProgramFolderIn(dir);
        MessageRecorder messages;
        RunningApp app;
        ASSERT_TRUE(app.ok && app.frame);
        auto alpha = SaveAlphaAndBetaPages(dir);
        ASSERT_TRUE(alpha && SaveRoadPage(*alpha, "33333", dir / "c.png"));
        UseRoadSettings(c.autoSave);
        const auto open = [&](const std::string& name) {
            return dynamic_cast<CXImageDoc*>(App().OpenDocumentFile(wxString::FromUTF8((dir / name).string())));
        };
        CXImageDoc* page = open("a.png");
        ASSERT_NE(page, nullptr);
        messages.Clear();
        for (const char* step = c.steps; *step; ++step) {
            if (*step == 'a') {
                wxCommandEvent all(wxEVT_MENU, cmd::ProcessAllOpenImages);
                app.frame->ProcessWindowEvent(all);
            } else if (*step == 'p') {
                wxCommandEvent process(wxEVT_MENU, cmd::ProcessFormImage);
                page->ProcessEvent(process);
            } else if (*step == 'f') {
                ASSERT_NE(page->FormDocument(), nullptr);
                auto* view = dynamic_cast<CFormsValView*>(page->FormDocument()->GetFirstView());
                ASSERT_NE(view, nullptr);
                view->OpenItemEditor(view->Doc().FindItem("Digits"));
                ASSERT_TRUE(view->Editors().IsOpen());
                view->Editors().TextEdit().SetText("99999");
                view->KeyDown(WXK_TAB, false);
            } else {
                ASSERT_NE(open(std::string(1, *step) + ".png"), nullptr);
            }
            Drain();
        }
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        ASSERT_NE(page->FormDocument(), nullptr);
        EXPECT_EQ(TextValue(page->FormDocument()->Model(), "Digits"), c.shown);
        EXPECT_EQ(StoredDigits(home, "alpha"), c.stored);
    }
}

// A copy stored by Process All Open Images and left open takes no later page
// of its form: that page starts a copy of its own, and nothing is stored twice.
TEST_F(AppTest, ACopyStoredAndLeftOpenTakesNoLaterPageOfItsForm)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path home = m_dir / "home";
    ASSERT_TRUE(SaveTwoAndSinglePages(m_dir));
    for (const char* name : {"p1.png", "q.png", "p2.png"})
        ASSERT_NE(App().OpenDocumentFile(wxString::FromUTF8((m_dir / name).string())), nullptr) << name;
    UseRoadSettings(1);
    messages.Clear();
    wxCommandEvent processAll(wxEVT_MENU, cmd::ProcessAllOpenImages);
    app.frame->ProcessWindowEvent(processAll);
    Drain();
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(StoredColumn(home, "two", "Digits1"), (std::vector<std::string>{"11111", "<null>"}));
    EXPECT_EQ(StoredColumn(home, "two", "Digits2"), (std::vector<std::string>{"<null>", "22222"}));
    EXPECT_EQ(StoredDigits(home, "single"), std::vector<std::string>{"33333"});
}

// Nor does it take a page of a later run: a flatbed scans one page per run,
// and page 2 of the next one starts a copy of its own, as it does when each
// page is opened and processed with Process All Open Images on its own.
TEST_F(AppTest, ACopyStoredAndLeftOpenTakesNoPageOfALaterRun)
{
    SaneConfig sane; // SANE's "test" and "pnm" devices only
    for (const bool scanned : {true, false}) {
        SCOPED_TRACE(scanned ? "a scanning run per page" : "Process All Open Images per page");
        const fs::path dir = m_dir / (scanned ? "scanned" : "opened");
        const fs::path home = UseProgramFolderIn(dir);
        MessageRecorder messages;
        RunningApp app;
        ASSERT_TRUE(app.ok && app.frame);
        auto two = pagekit::MakeRoadForm("0042", 2);
        two->m_databaseName = "two";
        SaveFormInHome(*two, home, "two");
        UseRoadSettings(1);
        WriteSettingInt(Setting::ShowImage, 0);
        messages.Clear();
        for (int p = 1; p <= 2; ++p) {
            const auto image = RoadPage(*two, p, p == 1 ? "11111" : "22222");
            ASSERT_TRUE(image);
            if (scanned) {
                ScanThisPage(dir, *image);
                ScanNewImage(*app.frame);
                continue;
            }
            const fs::path file = dir / ("p" + std::to_string(p) + ".png");
            ASSERT_TRUE(pagekit::SavePage(*image, file, RASTER_FORMAT_PNG));
            ASSERT_NE(App().OpenDocumentFile(wxString::FromUTF8(file.string())), nullptr);
            wxCommandEvent processAll(wxEVT_MENU, cmd::ProcessAllOpenImages);
            app.frame->ProcessWindowEvent(processAll);
            Drain();
        }
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_EQ(StoredColumn(home, "two", "Digits1"), (std::vector<std::string>{"11111", "<null>"}));
        EXPECT_EQ(StoredColumn(home, "two", "Digits2"), (std::vector<std::string>{"<null>", "22222"}));
    }
}

// A page its form does not have (the form was changed to fewer pages since
// the page was opened) is said and left out: it stays open without a form,
// no form is left open for it, and the scan report holds no record of it.
TEST_F(AppTest, APageItsFormRefusesStaysOpenWithoutAFormAndOutOfTheReport)
{
    MessageRecorder messages;
    RunningApp app;
    ASSERT_TRUE(app.ok && app.frame);
    const fs::path home = m_dir / "home";
    const fs::path formFile = home / "Forms" / "two.crf";
    auto two = pagekit::MakeRoadForm("0042", 2);
    two->m_databaseName = "two";
    fs::create_directories(home / "Forms");
    two->SaveFile(formFile.string());
    auto image = RoadPage(*two, 2, "22222");
    ASSERT_TRUE(image && pagekit::SavePage(*image, m_dir / "p2.png", RASTER_FORMAT_PNG));
    wxWeakRef<CXImageDoc> page =
        dynamic_cast<CXImageDoc*>(App().OpenDocumentFile(wxString::FromUTF8((m_dir / "p2.png").string())));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->Processor().m_identified);
    auto one = pagekit::MakeRoadForm("0042", 1);
    one->m_databaseName = "two";
    one->SaveFile(formFile.string());
    WriteSettingInt(Setting::AutoSaveToDB, 1);
    WriteSettingInt(Setting::AutoCloseForm, 1);
    WriteSettingInt(Setting::GenScanReport, 1);
    for (int command : {cmd::ProcessAllOpenImages, cmd::ProcessFormImage}) {
        SCOPED_TRACE(command == cmd::ProcessAllOpenImages ? "Process All Open Images" : "Process Form Image");
        messages.Clear();
        wxCommandEvent event(wxEVT_MENU, command);
        if (command == cmd::ProcessAllOpenImages)
            app.frame->ProcessWindowEvent(event);
        else
            page->ProcessEvent(event);
        Drain();
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"Page 2 is not a page of the form " + formFile.string() + "."});
        ASSERT_TRUE(page) << "the page stays open";
        EXPECT_EQ(page->FormDocument(), nullptr);
        EXPECT_TRUE(ValidationDocuments().empty());
        std::vector<fs::path> reports;
        std::error_code error;
        for (fs::directory_iterator it(home / "Reports", error), end; !error && it != end; it.increment(error))
            reports.push_back(it->path());
        for (const fs::path& report : reports) {
            const std::string text = ReadText(report);
            EXPECT_EQ(text.find("Find Record"), std::string::npos) << text;
            fs::remove(report);
        }
    }
    EXPECT_TRUE(StoredColumn(home, "two", "Digits1").empty());
}
