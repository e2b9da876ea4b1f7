#include "app/formsapp.h"
#include "app/viewrecordprinter.h"

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <wx/control.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "app/desktopentry.h"
#include "app/headless.h"
#include "app/jobs.h"
#include "app/pagehandover.h"
#include "app/preferences.h"
#include "app/scancommands.h"
#include "app/startup.h"
#include "app/templates.h"
#include "app/valuerules.h"
#include "common/files.h"
#include "common/programfolder.h"
#include "common/settings.h"
#include "designer/celleditors/cellcontrols.h"
#include "designer/formprintout.h"
#include "designer/formsview.h"
#include "designer/itemfile.h"
#include "documents/pageview.h"
#include "documents/ximagedoc.h"
#include "formmodel/formsdoc.h"
#include "platform/cp1252.h"
#include "icrengine/icr.h"
#include "platform/db/database.h"
#include "platform/dc/directprinter.h"
#include "platform/dc/printsink.h"
#include "platform/dc/valuefont.h"
#include "platform/services/messagebox.h"
#include "platform/services/wxmessagebackend.h"
#include "platform/wxtext.h"
#include "reports/chartdlg.h"
#include "reports/reportdlg.h"
#include "shell/aboutdlg.h"
#include "shell/calibhelpdlg.h"
#include "shell/commandids.h"
#include "shell/devicehelpers.h"
#include "shell/dictionarydlg.h"
#include "shell/docmanager.h"
#include "records/dbpassworddlg.h"
#include "records/exportdatadlg.h"
#include "records/importdatadlg.h"
#include "records/printrecorddlg.h"
#include "shell/doctemplates.h"
#include "shell/mainframe.h"
#include "shell/openformdbdlg.h"
#include "shell/printformdlg.h"
#include "shell/splashdlg.h"
#include "shell/writecharsetdlg.h"
#include "verification/formsvalview.h"
#include "workflow/pageroad.h"

wxIMPLEMENT_APP_NO_MAIN(CFormsApp);

namespace {

// The running program's file, as the desktop entry names it.
std::filesystem::path ProgramExecutable()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("ordavo") : self;
}

// The arguments of the run as OrdavoMain received them, for the window's
// start: the framework's own copy went through the locale's conversion,
// which garbles UTF-8 under any other locale.
std::optional<std::vector<std::string>>& ProgramArguments()
{
    static std::optional<std::vector<std::string>> args;
    return args;
}

} // namespace

namespace {

// The commands the application object handles besides About.
constexpr int kAppCommands[] = {cmd::CalibrationHelp,   cmd::PrintForms,       cmd::OpenFormDatabase,
                                cmd::DictionaryEditor,  cmd::StartTraining,    cmd::StopTraining,
                                cmd::WriteTrainingSets, cmd::HtmlTableReport,  cmd::HtmlChart,
                                cmd::ApplicationPreferences, cmd::PrintRecord, cmd::ExportData,
                                cmd::ImportData};

} // namespace

CFormsApp::CFormsApp()
{
    Bind(wxEVT_MENU, &CFormsApp::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &CFormsApp::OnCalibrationHelp, this, cmd::CalibrationHelp);
    Bind(wxEVT_MENU, &CFormsApp::OnPrintForms, this, cmd::PrintForms);
    Bind(wxEVT_MENU, &CFormsApp::OnOpenFormDatabase, this, cmd::OpenFormDatabase);
    Bind(wxEVT_MENU, &CFormsApp::OnDictionaryEditor, this, cmd::DictionaryEditor);
    Bind(wxEVT_MENU, &CFormsApp::OnApplicationPreferences, this, cmd::ApplicationPreferences);
    Bind(wxEVT_MENU, &CFormsApp::OnStartTraining, this, cmd::StartTraining);
    Bind(wxEVT_MENU, &CFormsApp::OnStopTraining, this, cmd::StopTraining);
    Bind(wxEVT_MENU, &CFormsApp::OnWriteTrainingSets, this, cmd::WriteTrainingSets);
    Bind(wxEVT_MENU, &CFormsApp::OnHtmlTableReport, this, cmd::HtmlTableReport);
    Bind(wxEVT_MENU, &CFormsApp::OnHtmlChart, this, cmd::HtmlChart);
    Bind(wxEVT_MENU, &CFormsApp::OnPrintRecord, this, cmd::PrintRecord);
    Bind(wxEVT_MENU, &CFormsApp::OnExportData, this, cmd::ExportData);
    Bind(wxEVT_MENU, &CFormsApp::OnImportData, this, cmd::ImportData);
}

void CFormsApp::OnHtmlTableReport(wxCommandEvent&)
{
    WxPasswordPrompt prompt(GetTopWindow());
    CReportDlg dialog(GetTopWindow(), prompt);
    dialog.ShowModal(); // OK writes and shows the report
}

void CFormsApp::OnHtmlChart(wxCommandEvent&)
{
    WxPasswordPrompt prompt(GetTopWindow());
    CChartDlg dialog(GetTopWindow(), prompt);
    dialog.ShowModal(); // OK writes and shows the charts
}

void CFormsApp::OnAbout(wxCommandEvent&)
{
    CAboutDlg dialog(GetTopWindow());
    dialog.ShowModal();
}

void CFormsApp::OnCalibrationHelp(wxCommandEvent&)
{
    CCalibHelpDlg dialog(GetTopWindow(), true);
    dialog.ShowModal();
}

void CFormsApp::OnPrintForms(wxCommandEvent&)
{
    CPrintFormDlg dialog(GetTopWindow());
    dialog.ShowModal(); // the dialog prints from its OK
}

void CFormsApp::OnPrintRecord(wxCommandEvent&)
{
    WxPasswordPrompt prompt(GetTopWindow());
    CCustPrintForms dialog(GetTopWindow(), prompt, [] { return std::make_unique<ViewRecordFormPrinter>(); });
    dialog.ShowModal(); // the dialog prints from its Print button
}

void CFormsApp::OnExportData(wxCommandEvent&)
{
    WxPasswordPrompt prompt(GetTopWindow());
    CExportData dialog(GetTopWindow(), prompt);
    dialog.ShowModal(); // the dialog exports from its Export button
}

void CFormsApp::OnImportData(wxCommandEvent&)
{
    WxPasswordPrompt prompt(GetTopWindow());
    CImportData dialog(GetTopWindow(), prompt);
    // The dialog imports from its OK; a window open on the records then reads
    // them again, as after a saved record, so that it reaches the new ones.
    if (dialog.ShowModal() == wxID_OK)
        CFormsValView::NotifyRecordSaved();
}

void CFormsApp::OnOpenFormDatabase(wxCommandEvent&)
{
    COpenFormDbDlg dialog(true, GetTopWindow());
    // OK without a choice has already said "Please select a form!".
    if (dialog.ShowModal() == wxID_OK && !dialog.SelectedForm().empty())
        OpenFormDatabase(FormFileName(dialog.SelectedForm()));
}

void CFormsApp::OnDictionaryEditor(wxCommandEvent&)
{
    CDictionaryDlg dialog(GetTopWindow());
    dialog.ShowModal();
}

void CFormsApp::OnApplicationPreferences(wxCommandEvent&)
{
    PreferencesHost host;
    host.closeDocuments = [this](PrefsDocuments kind, const std::string& question) {
        return CloseDocumentsOfKind(*m_docManager, kind, question);
    };
    host.reloadClassifierSets = [this] {
        m_recognisers.CharSets().Unload(-1, "");
        LoadCharSets();
    };
    if (wxWindow* top = GetTopWindow())
        ConnectScannerPreferences(host, *top);
    CPrefsPropSht sheet("Application Preferences", GetTopWindow(), host);
    sheet.ShowModal();
}

void CFormsApp::OnStartTraining(wxCommandEvent&)
{
    m_recognisers.Get().training = true;
}

void CFormsApp::OnStopTraining(wxCommandEvent&)
{
    m_recognisers.Get().training = false;
}

void CFormsApp::OnWriteTrainingSets(wxCommandEvent&)
{
    // Without a parent, as designed; the result is not needed.
    CWriteCharSetDlg dialog(nullptr, m_recognisers.CharSets());
    dialog.ShowModal();
}

void CFormsApp::LoadCharSets()
{
    wxBusyCursor busy;
    m_recognisers.LoadStartupSets();
}

const WordList* CFormsApp::LoadDictionary(std::string_view nameOrPath)
{
    wxBusyCursor busy;
    return m_dictionaries.LoadDictionary(nameOrPath);
}

const WordList* CFormsApp::FindDictionary(std::string_view name) const
{
    return m_dictionaries.FindDictionary(name);
}

void CFormsApp::LoadDictionaries()
{
    wxBusyCursor busy;
    m_dictionaries.LoadDictionaries();
}

bool CFormsApp::OpenFormDatabase(std::string_view formFileName)
{
    if (formFileName.empty())
        return false;
    std::string folder = FormFolder();
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    const std::string path = JoinPath(folder, formFileName);

    wxDocTemplate* validation = FindDocTemplate("FormValidation");
    if (!validation) {
        ShowMessage("ERROR: Unable to locate form database document template!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // A form already open with its database is brought to the front.
    for (wxDocument* doc : m_docManager->GetDocumentsVector()) {
        if (doc->GetDocumentTemplate() != validation || FromWx(doc->GetUserReadableName()) != formFileName)
            continue;
        wxView* view = doc->GetFirstView();
        if (!view)
            return false;
        ShowOpenView(*view);
        return true;
    }
    wxDocument* form = OpenDocumentWithTemplate(*validation, ToWx(path));
    if (!form)
        return false;
    if (!OpenValidationDatabase(*form)) {
        form->DeleteAllViews(); // closes the form again
        return false;
    }
    return true;
}

CFormsApp::~CFormsApp()
{
    SetCellValueRules(nullptr);
}

CMainFrame* CFormsApp::MainFrame() const
{
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

bool CFormsApp::OnInit()
{
    // Our own parser reads the command line; the framework's would reject the job options.
    if (const auto& given = ProgramArguments())
        return StartUp(*given);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i].utf8_string());
    return StartUp(args);
}

bool CFormsApp::StartUp(const std::vector<std::string>& args)
{
    m_options = ParseCommandOptions(args);
    m_openedByShell = false;
    m_startUpFinished = false;
    m_exitCode = 0;
    m_dictionaries.Clear();
    m_recognisers.CharSets().Unload(-1, "");
    m_recognisers.Get().training = false;
    SetAppName("Ordavo");
    SetVendorName("Brenlow");

    // An unattended run never waits for a person: its messages go to standard error.
    if (m_options.IsBatchStart())
        SetUnattended(true);
    InstallWxMessageBackend();
    // The framework's own error boxes take the same road.
    delete wxLog::SetActiveTarget(new MessageServiceLog);
    // A program folder the program cannot name ends the start after its
    // message: every default folder would be one of another name.
    if (!ProgramFolderUsable())
        return false;

    // A person starting the program sees each step of start-up on the splash window.
    CSplashDlg* splash = m_options.IsBatchStart() ? nullptr : new CSplashDlg(nullptr);
    auto splashLine = [splash](std::string_view step) {
        if (splash)
            splash->SetStatusLine("Welcome to Ordavo(TM)..." + std::string(step));
    };
    auto endSplash = [splash] {
        if (splash) {
            splash->Hide();
            splash->Destroy();
        }
    };
    splashLine("");

    splashLine("Loading Profile Settings");
    m_docManager = std::make_unique<CMultiExtDocManager>();
    m_docManager->LoadRecentFiles();
    splashLine("Register Document Types");
    RegisterDocTemplates(*m_docManager);
    m_pageRoad = std::make_unique<workflow::PageRoad>(&m_recognisers.Get(), &m_dictionarySource);
    CXImageDoc::SetPageRoad(m_pageRoad.get());
    // Values typed into the designer's and the verification view's editors are
    // checked as the form database checks them.
    m_valueRules = std::make_unique<ProgramValueRules>([this](std::string_view name) { return LoadDictionary(name); });
    SetCellValueRules(m_valueRules.get());
    // The orientation question before printing works on the forms' printer settings.
    SetPrinterSettings(MakeFormPrinterSettings());

    auto* frame = new CMainFrame(m_docManager.get());
    SetTopWindow(frame);
    BindJobHandlers(*frame, *this);
    BindPageHandOver(*frame);
    splashLine("Initialize Twain Settings");
    StartScanner(*frame);
    for (int id : kAppCommands)
        frame->SetCommandAvailable(id);
    BindApplicationCommands(*frame);

    // Form databases need a recent enough database engine; without one the
    // program still starts, and every database open says why it cannot.
    if (const std::string problem = db::CheckEngineVersion(); !problem.empty())
        ShowMessage(problem, MB_OK | MB_ICONEXCLAMATION);

    splashLine("Loading Dictionaries");
    LoadDictionaries();

    splashLine("Loading ICR Engines");
    LoadCharSets();

    // Values are drawn in the value font; the program folder carries it for
    // systems that lack it.
    splashLine("Loading Fonts");
    if (InstallValueFont(ValueFontFile(ProgramFolderPath())))
        splashLine("Fonts Installed");
    else
        std::fprintf(stderr, "The value font %s is not available; values are drawn in the default font.\n",
                     kValueFontFamily);

    // A plain start opens no document.
    splashLine("Process Command Options");
    const ShellCommand shell = ParseShellCommand(m_options.shellParams);
    if (shell.kind == ShellCommand::Kind::FilePrint || shell.kind == ShellCommand::Kind::FilePrintTo) {
        // /p and /pt print the file and end the run; the main window stays
        // hidden, and batch jobs named beside them are not run.
        endSplash();
        const bool printed = PrintFromShell(shell);
        SetExitCode(ReportJobsBesidePrint(m_options) || !printed ? 1 : 0);
        m_startUpFinished = true;
        wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
        return true;
    }
    if (shell.kind != ShellCommand::Kind::FileNew) {
        if (!OpenShellFile(shell.fileName)) {
            endSplash();
            frame->Destroy();
            return false;
        }
    }
    endSplash();

    if (!m_options.IsBatchStart()) {
        // File managers open forms and form images with this program.
        if (std::string error; !desktop::InstallDesktopEntry(ProgramExecutable(), &error))
            std::fprintf(stderr, "%s\n", error.c_str());
        frame->Show();
        frame->Refresh();
    }
    RemoveOldCalibrationForms();
    MigrateEngineMask();
    // The quick-reference page greets a person who started the program
    // themselves: not a batch run, and not a start by a file named on the line.
    if (!m_openedByShell && !m_options.IsBatchStart() &&
        GetSettingInt(Setting::ShowTutorialOnStart) != 0)
        wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, cmd::QuickReferenceGuide));
    m_startUpFinished = true;
    PostCommandLineJobs(*frame, m_options);
    return true;
}

wxDocument* CFormsApp::OpenDocumentFile(const wxString& path)
{
    if (!m_startUpFinished)
        m_openedByShell = true;
    if (!m_docManager)
        return nullptr;
    // A name relative to the folder the program was started in (the command
    // line) is made whole, so that the window, its saves and the recent files
    // still find the file from anywhere.
    wxFileName whole(path);
    if (!path.empty() && whole.IsRelative())
        whole.MakeAbsolute();
    wxDocument* doc = m_docManager->CreateDocument(whole.GetFullPath(), wxDOC_SILENT);
    // A document that could not read its file has said why.
    if (!doc && !m_docManager->FindTemplateForPath(path))
        ShowMessage("Cannot open the file " + FromWx(path) + ".");
    return doc;
}

wxDocument* CFormsApp::OpenShellFile(const std::string& name)
{
    // A name in bytes that are not UTF-8 (an old Latin-1 name) has no path
    // the window's documents could take; it is refused by name.
    const wxString path = wxString::FromUTF8(name);
    if (path.empty() && !name.empty()) {
        m_openedByShell = true;
        ShowMessage("Cannot open the file " + name + ".");
        return nullptr;
    }
    return OpenDocumentFile(path);
}

bool CFormsApp::PrintFromShell(const ShellCommand& shell)
{
    wxDocument* doc = OpenShellFile(shell.fileName);
    if (!doc)
        return false;
    wxView* first = doc->GetFirstView();
    bool printed = false;
    if (auto* form = dynamic_cast<CFormsView*>(first)) {
        form->InitialUpdate();
        printed = form->PrintForm(false, shell.printerName);
    } else if (auto* page = dynamic_cast<CPageView*>(first)) {
        // /pt names the printer as it does for a form.
        if (!shell.printerName.empty())
            ApplicationPrintData().SetPrinterName(ToWx(shell.printerName));
        printed = page->Print(false);
    } else {
        ShowMessage("Cannot print the file " + Utf8ToCp1252(shell.fileName) + ".");
    }
    doc->Modify(false);
    doc->DeleteAllViews();
    return printed;
}

int CFormsApp::OnRun()
{
    const int result = wxApp::OnRun();
    // The run's print-to-file PDF is complete only once its end is written.
    std::string error;
    if (!FinishPrintToFile(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return m_exitCode != 0 ? m_exitCode : result;
}

int CFormsApp::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_UPDATE_UI) {
        // A toolbar is a control too, but its tools' events carry the tools'
        // numbers, not its own.
        const auto* control = dynamic_cast<wxControl*>(event.GetEventObject());
        if (control && control->GetId() == event.GetId())
            return false; // handled: nothing to change
    }
    return wxApp::FilterEvent(event);
}

int CFormsApp::OnExit()
{
    // What the program holds goes in this order: the hand-print engine's
    // sets, the designer's copied items, the scanner, the dictionaries, the
    // classifiers' sets; then the framework's own end (recent files).
    icrUnloadCharSets();
    designer::DesignerClipboard().Items().clear();
    StopScanner();
    SetCellValueRules(nullptr);
    m_valueRules.reset();
    CXImageDoc::SetPageRoad(nullptr);
    m_dictionaries.Clear();
    m_recognisers.CharSets().Unload(-1, "");
    if (m_docManager) {
        m_docManager->SaveRecentFiles();
        m_docManager.reset();
    }
    SetMessageBackend(nullptr);
    return wxApp::OnExit();
}

void TakeLocaleFromEnvironment()
{
    // Dates are shown, written and read in the user's order: the time
    // settings (LC_TIME) come from the environment. So does the paper
    // (LC_PAPER, read by nothing but the toolkit's default paper), so prints
    // start from the user's paper, letter or A4. Every other category stays
    // "C", so numbers in files keep one form for every user.
    std::setlocale(LC_TIME, "");
    std::setlocale(LC_PAPER, "");
}

int OrdavoMain(int argc, char** argv)
{
    TakeLocaleFromEnvironment();
    // The arguments as the window's start reads them.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const CommandOptions options = ParseCommandOptions(args);
    if (options.help) {
        std::fputs(CommandLineHelp().c_str(), stdout);
        return 0;
    }
    if (options.installDesktop) {
        std::string error;
        if (!desktop::InstallDesktopEntry(ProgramExecutable(), &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // The GUI cannot start without a display it reaches; the jobs that need
    // none run without it, and a batch job that needs one says so there. A
    // display that is named but does not answer counts as none for them.
    if ((RunsWithoutDisplay(options) || options.IsBatchStart()) && !DisplayReachable())
        return RunWithoutDisplay(options);
    // A job ends with status 1 on a program folder it cannot name, with a
    // display as without one (its message goes to standard error).
    if (options.IsBatchStart()) {
        SetUnattended(true);
        if (!ProgramFolderUsable())
            return 1;
    }
    ProgramArguments() = std::move(args);
    // Before the framework starts its threads: this sets the environment
    // for a moment.
    MatchDatePickersToTimeLocale();
    return wxEntry(argc, argv);
}
