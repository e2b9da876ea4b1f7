// The application object, the program's composition root: start-up, the
// command-line options, the document manager with its templates, the jobs of
// the command line, and shutdown. Nothing below it reaches up to it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wx/app.h>

#include "processing/programrecognisers.h"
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
    // Menus and toolbars take their state from the commands' update handlers;
    // a control never does: its own update event is dropped here, so an edit
    // field or a list whose number is also a command's (Cut, Copy, Paste...)
    // keeps the state its dialog gave it.
    int FilterEvent(wxEvent& event) override;

    // Start-up over the given arguments (those after the program name, as
    // the command line gives them: UTF-8).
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
    processing::DictionarySource& DictionarySource() noexcept { return m_dictionarySource; }

    // Opens the form of that file name in the form folder with its database
    // (the "FormValidation" document type), or activates it when it is open.
    bool OpenFormDatabase(std::string_view formFileName);

    // The trainable classifiers' character sets, loaded at start-up (those of
    // the secondary classifier first, then the tertiary's; a damaged file is
    // skipped with a message) and unloaded at exit.
    void LoadCharSets();
    processing::CCharSetStore& CharSets() noexcept { return m_recognisers.CharSets(); }
    // What pages are read with: the hand-print engine and the two
    // classifiers over the loaded sets, and the training switch of Training >
    // Start Training and Stop Training.
    const processing::Recognisers& Recognisers() const noexcept { return m_recognisers.Get(); }
    bool IsTraining() const noexcept { return m_recognisers.Get().training; }

    // The close-all commands of one document type: with ask, the question
    // (empty: "Close all forms?") comes first; modified documents are asked
    // about one by one (reports are closed without a question, the
    // quick-reference page stays open). False when the user said No or
    // cancelled a save: then nothing was closed, and a folder move must wait.
    bool CloseAllForms(bool ask, std::string_view question);
    bool CloseAllFormValidations(bool ask, std::string_view question);
    bool CloseAllImageForms(bool ask, std::string_view question);
    bool CloseAllHtmlReports(bool ask, std::string_view question);
    // Window/Close All: every document, after the save questions; false when cancelled.
    bool CloseAllDocuments();

    // File > Save All Scanned Images: asks for a folder, then saves every open
    // page image there (SaveAllScannedImagesTo).
    void SaveAllScannedImages();
    // Saves every open page image into the folder (program text) as .fim: a
    // page linked to its form under the form's image save name, any other as
    // "Image_" and its creation time. Names stay inside the folder and never
    // replace a file ("_2", "_3", ... when taken); a page that cannot be
    // written says so and the others are still saved.
    void SaveAllScannedImagesTo(const std::string& folder);

    // Shows a page of the program folder's Tutorial folder in the report view,
    // or in the desktop's browser while the program has no report view.
    bool ShowHelpPage(const char* name);

    // The program's exit status: 0 unless a job failed.
    void SetExitCode(int code) noexcept { m_exitCode = code; }
    int ExitCode() const noexcept { return m_exitCode; }

private:
    void OnAbout(wxCommandEvent& event);
    void OnCalibrationHelp(wxCommandEvent& event);
    void OnPrintForms(wxCommandEvent& event);
    void OnOpenFormDatabase(wxCommandEvent& event);
    void OnDictionaryEditor(wxCommandEvent& event);
    void OnApplicationPreferences(wxCommandEvent& event);
    void OnStartTraining(wxCommandEvent& event);
    void OnStopTraining(wxCommandEvent& event);
    void OnWriteTrainingSets(wxCommandEvent& event);
    void OnWindowCloseAll(wxCommandEvent& event);
    void OnQuickReferenceGuide(wxCommandEvent& event);
    void OnSupport(wxCommandEvent& event);
    void OnSaveAllScannedImages(wxCommandEvent& event);
    // File > Open and Help > Example Forms: the open dialog in the form
    // folder with the form files preselected; Example Images: in the program
    // folder's Example Images with the .fim files. Several files may be
    // chosen; each opens in its document type.
    void OnFileOpen(wxCommandEvent& event);
    void OnExampleImages(wxCommandEvent& event);
    void OpenFromDialog(std::string fileName, int type);
    // File > Process All Open Images: ProcessOpenImages with the scan report
    // when GenScanReport is set (written, not shown).
    void OnProcessAllOpenImages(wxCommandEvent& event);
    // Enabled while at least one page image ("XFormImage") is open.
    void OnUpdateOpenImages(wxUpdateUIEvent& event);
    // File > Save All Processed Forms and Print All Processed Forms: every
    // open verification document ("FormValidation"), in the order they were
    // opened, has its first view save its record (an entry still in an
    // editor first) or print it without the print dialog. Enabled while at
    // least one is open.
    void OnSaveAllProcessedForms(wxCommandEvent& event);
    void OnPrintAllProcessedForms(wxCommandEvent& event);
    void OnUpdateProcessedForms(wxUpdateUIEvent& event);
    void BindApplicationCommands(CMainFrame& frame);
    bool CloseAllOfType(const char* typeName, bool ask, std::string_view question);
    void OnHtmlTableReport(wxCommandEvent& event);
    void OnHtmlChart(wxCommandEvent& event);
    void OnPrintRecord(wxCommandEvent& event);
    void OnExportData(wxCommandEvent& event);
    void OnImportData(wxCommandEvent& event);
    // /p and /pt: prints the file (a form or a page image) through its view;
    // false when nothing was printed.
    bool PrintFromShell(const ShellCommand& shell);
    // The file named on the command line (its bytes as given) opened as
    // OpenDocumentFile does; a name that is not UTF-8 is refused by name.
    wxDocument* OpenShellFile(const std::string& name);

    std::unique_ptr<CMultiExtDocManager> m_docManager;
    std::unique_ptr<ProgramValueRules> m_valueRules;
    CDictionaries m_dictionaries;
    CDictionarySource m_dictionarySource{[this](std::string_view name) { return LoadDictionary(name); }};
    processing::ProgramRecognisers m_recognisers;
    std::unique_ptr<workflow::PageRoad> m_pageRoad;
    CommandOptions m_options;
    bool m_openedByShell = false;
    bool m_startUpFinished = false;
    int m_exitCode = 0;
};

wxDECLARE_APP(CFormsApp);

// Sets the parts of the process locale the program takes from the
// environment: the date order (LC_TIME) and the paper (LC_PAPER), which the
// toolkit's print settings start from. Every other category stays "C", so
// numbers and texts in files keep one form for every user. Done once at the
// start of the run, before the framework starts any thread.
void TakeLocaleFromEnvironment();

// The program's entry: prints the options for a lone --help (no display
// needed), otherwise runs the application.
int OrdavoMain(int argc, char** argv);
