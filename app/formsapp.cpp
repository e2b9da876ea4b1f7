#include "app/formsapp.h"

#include <cstdio>

#include <wx/docview.h>

#include "app/jobs.h"
#include "app/startup.h"
#include "common/programfolder.h"
#include "formmodel/formsdoc.h"
#include "platform/dc/valuefont.h"
#include "platform/services/messagebox.h"
#include "platform/services/profile.h"
#include "platform/services/wxmessagebackend.h"
#include "platform/wxtext.h"
#include "shell/aboutdlg.h"
#include "shell/commandids.h"
#include "shell/docmanager.h"
#include "shell/mainframe.h"

wxIMPLEMENT_APP_NO_MAIN(CFormsApp);

CFormsApp::CFormsApp()
{
    Bind(wxEVT_MENU, &CFormsApp::OnAbout, this, wxID_ABOUT);
}

void CFormsApp::OnAbout(wxCommandEvent&)
{
    CAboutDlg dialog(GetTopWindow());
    dialog.ShowModal();
}

CFormsApp::~CFormsApp() = default;

CMainFrame* CFormsApp::MainFrame() const
{
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

bool CFormsApp::OnInit()
{
    // Our own parser reads the command line; the framework's would reject the job options.
    // Form names, file names and the other values become program text here.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(FromWx(argv[i]));
    return StartUp(args);
}

bool CFormsApp::StartUp(const std::vector<std::string>& args)
{
    m_options = ParseCommandOptions(args);
    m_openedByShell = false;
    m_startUpFinished = false;
    m_exitCode = 0;
    SetAppName("Ordavo");
    SetVendorName("Brenlow");

    // An unattended run never waits for a person: its messages go to standard error.
    if (m_options.IsBatchStart())
        SetUnattended(true);
    InstallWxMessageBackend();
    // The framework's own error boxes take the same road.
    delete wxLog::SetActiveTarget(new MessageServiceLog);

    m_docManager = std::make_unique<CMultiExtDocManager>();
    m_docManager->LoadRecentFiles();

    auto* frame = new CMainFrame(m_docManager.get());
    SetTopWindow(frame);
    BindJobHandlers(*frame, *this);

    // Values are drawn in the value font; the program folder carries it for
    // systems that lack it.
    if (!InstallValueFont(ValueFontFile(ProgramFolderPath())))
        std::fprintf(stderr, "The value font %s is not available; values are drawn in the default font.\n",
                     kValueFontFamily);

    // A plain start opens no document.
    const ShellCommand shell = ParseShellCommand(m_options.shellParams);
    if (shell.kind != ShellCommand::Kind::FileNew) {
        if (!OpenDocumentFile(ToWx(shell.fileName))) {
            frame->Destroy();
            return false;
        }
    }

    if (!m_options.IsBatchStart()) {
        frame->Show();
        frame->Refresh();
    }
    RemoveOldCalibrationForms();
    MigrateEngineMask();
    // The quick-reference page greets a person who started the program
    // themselves: not a batch run, and not a start by a file named on the line.
    if (!m_openedByShell && !m_options.IsBatchStart() &&
        GetProfileInt("App Control Prefs", "ShowTutorialOnStart", 1) != 0)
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
    wxDocument* doc = m_docManager->CreateDocument(path, wxDOC_SILENT);
    if (!doc)
        ShowMessage("Cannot open the file " + FromWx(path) + ".");
    return doc;
}

int CFormsApp::OnRun()
{
    const int result = wxApp::OnRun();
    return m_exitCode != 0 ? m_exitCode : result;
}

int CFormsApp::OnExit()
{
    if (m_docManager) {
        m_docManager->SaveRecentFiles();
        m_docManager.reset();
    }
    SetMessageBackend(nullptr);
    return wxApp::OnExit();
}

int OrdavoMain(int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (ParseCommandOptions(args).help) {
        std::fputs(CommandLineHelp().c_str(), stdout);
        return 0;
    }
    return wxEntry(argc, argv);
}
