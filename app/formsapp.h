// The application object, the program's composition root: start-up, the
// command-line options, the document manager with its templates, the jobs of
// the command line, and shutdown. Nothing below it reaches up to it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wx/app.h>

#include "processing/recognisers.h"
#include "shell/commandline.h"
#include "shell/dictionary.h"

class CMainFrame;
class CMultiExtDocManager;
class ProgramValueRules;
class wxDocument;

namespace workflow {
class PageRoad;
}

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
    // finished counts as opened by the shell. A file its document type
    // cannot read is reported by that document.
    wxDocument* OpenDocumentFile(const wxString& path);

    const CommandOptions& Options() const noexcept { return m_options; }
    CMultiExtDocManager* DocManager() const noexcept { return m_docManager.get(); }
    CMainFrame* MainFrame() const;

    bool IsOpenedByShell() const noexcept { return m_openedByShell; }
    bool IsStartUpFinished() const noexcept { return m_startUpFinished; }

    // The dictionaries, loaded at start-up and kept until exit; reading a word
    // file shows the wait cursor.
    const WordList* LoadDictionary(std::string_view nameOrPath);
    const WordList* FindDictionary(std::string_view name) const;
    void LoadDictionaries();
    const CDictionaries& Dictionaries() const noexcept { return m_dictionaries; }

    // The road every page takes: registration, identification, the hand-over
    // to its form and the reading of its items, with the program's
    // recognisers and dictionaries.
    workflow::PageRoad& PageRoad() noexcept { return *m_pageRoad; }

    // Opens the form of that file name in the form folder with its database
    // (the "FormValidation" document type), or activates it when it is open.
    bool OpenFormDatabase(std::string_view formFileName);

    // Set by the recognition training commands.
    bool m_training = false;

    // The program's exit status: 0 unless a job failed.
    void SetExitCode(int code) noexcept { m_exitCode = code; }
    int ExitCode() const noexcept { return m_exitCode; }

private:
    void OnAbout(wxCommandEvent& event);
    void OnCalibrationHelp(wxCommandEvent& event);
    void OnPrintForms(wxCommandEvent& event);
    void OnOpenFormDatabase(wxCommandEvent& event);
    void OnDictionaryEditor(wxCommandEvent& event);
    // /p and /pt: prints the file through its view; false when nothing was printed.
    bool PrintFromShell(const ShellCommand& shell);

    std::unique_ptr<CMultiExtDocManager> m_docManager;
    std::unique_ptr<ProgramValueRules> m_valueRules;
    CDictionaries m_dictionaries;
    CDictionarySource m_dictionarySource{[this](std::string_view name) { return LoadDictionary(name); }};
    processing::Recognisers m_recognisers;
    std::unique_ptr<workflow::PageRoad> m_pageRoad;
    CommandOptions m_options;
    bool m_openedByShell = false;
    bool m_startUpFinished = false;
    int m_exitCode = 0;
};

wxDECLARE_APP(CFormsApp);

// The program's entry: prints the options for --help (no display needed),
// otherwise runs the application.
int OrdavoMain(int argc, char** argv);
