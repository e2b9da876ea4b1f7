// The application object, the program's composition root: start-up, the
// command-line options, the document manager with its templates, the jobs of
// the command line, and shutdown. Nothing below it reaches up to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

#include "shell/commandline.h"

class CMainFrame;
class CMultiExtDocManager;
class wxDocument;

class CFormsApp : public wxApp {
public:
    CFormsApp();
    ~CFormsApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // Start-up over the given arguments (those after the program name, as
    // program text).
    bool StartUp(const std::vector<std::string>& args);

    // Opens a file in its document type; a file opened before start-up has
    // finished counts as opened by the shell.
    wxDocument* OpenDocumentFile(const wxString& path);

    const CommandOptions& Options() const noexcept { return m_options; }
    CMultiExtDocManager* DocManager() const noexcept { return m_docManager.get(); }
    CMainFrame* MainFrame() const;

    bool IsOpenedByShell() const noexcept { return m_openedByShell; }
    bool IsStartUpFinished() const noexcept { return m_startUpFinished; }

    // Set by the recognition training commands.
    bool m_training = false;

    // The program's exit status: 0 unless a job failed.
    void SetExitCode(int code) noexcept { m_exitCode = code; }
    int ExitCode() const noexcept { return m_exitCode; }

private:
    void OnAbout(wxCommandEvent& event);

    std::unique_ptr<CMultiExtDocManager> m_docManager;
    CommandOptions m_options;
    bool m_openedByShell = false;
    bool m_startUpFinished = false;
    int m_exitCode = 0;
};

wxDECLARE_APP(CFormsApp);

// The program's entry: prints the options for --help (no display needed),
// otherwise runs the application.
int OrdavoMain(int argc, char** argv);
