// The application commands that act on all documents of a type (close all,
// process and save all open page images, save and print all processed
// forms), the training switch and the program's help pages.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "app/formsapp.h"
#include "app/pagehandover.h"
#include "common/programfolder.h"
#include "common/scanreport.h"
#include "common/settings.h"
#include "common/strings.h"
#include "documents/formdocument.h"
#include "documents/ximagedoc.h"
#include "imaging/scanner/twainscanner.h"
#include "platform/cp1252.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/commandids.h"
#include "shell/docmanager.h"
#include "shell/doctemplates.h"
#include "shell/folderbrowser.h"
#include "shell/imagefiledialog.h"
#include "shell/mainframe.h"

namespace {

constexpr const char kQuickReferencePage[] = "Quick Reference Guide.htm";
constexpr const char kSupportPage[] = "support.htm";

std::vector<wxDocument*> DocumentsOf(wxDocManager& manager, const wxDocTemplate* docTemplate)
{
    std::vector<wxDocument*> docs;
    for (wxDocument* doc : manager.GetDocumentsVector())
        if (!docTemplate || doc->GetDocumentTemplate() == docTemplate)
            docs.push_back(doc);
    return docs;
}

// The program's own page of the Tutorial folder (program text), empty after
// a message when it is missing.
std::string HelpPage(const char* name)
{
    const std::string path = JoinPath(DefaultFolder("Tutorial"), name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(PathFromText(path), ec)) {
        ShowMessage("The help page " + path + " is missing.", MB_OK | MB_ICONEXCLAMATION);
        return {};
    }
    return path;
}

// Whether a document of that type is open.
bool AnyOpen(wxDocManager* manager, const char* typeName)
{
    wxDocTemplate* docTemplate = manager ? FindDocTemplate(*manager, typeName) : nullptr;
    return docTemplate && !DocumentsOf(*manager, docTemplate).empty();
}

// Sends a command to the first view of every open verification document, in
// the order they were opened.
void SendToValidationViews(wxDocManager* manager, int command)
{
    wxDocTemplate* validations = manager ? FindDocTemplate(*manager, "FormValidation") : nullptr;
    if (!validations) {
        ShowMessage("ERROR: Unable to locate document template!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    for (wxDocument* doc : DocumentsOf(*manager, validations)) {
        if (wxView* view = doc->GetFirstView()) {
            wxCommandEvent event(wxEVT_MENU, command);
            view->ProcessEvent(event);
        }
    }
}

} // namespace

bool CFormsApp::CloseAllOfType(const char* typeName, bool ask, std::string_view question)
{
    wxDocTemplate* docTemplate = m_docManager ? FindDocTemplate(*m_docManager, typeName) : nullptr;
    if (!docTemplate) {
        ShowMessage("ERROR: Unable to locate document template!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::string text = question.empty() ? std::string("Close all forms?") : std::string(question);
    if (ask && ShowMessage(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    std::vector<wxDocument*> docs = DocumentsOf(*m_docManager, docTemplate);
    if (std::string_view(typeName) == "HtmlReport") {
        // Reports are closed without a question; the quick-reference page stays.
        std::erase_if(docs, [](wxDocument* doc) { return FromWx(doc->GetUserReadableName()) == kQuickReferencePage; });
    } else if (!SaveAllModified(docs)) {
        // A cancelled save closes nothing, and the caller learns that the
        // documents are still open (a folder move must not go ahead).
        return false;
    }
    CloseWithoutQuestions(*m_docManager, docs);
    return true;
}

bool CFormsApp::CloseAllForms(bool ask, std::string_view question)
{
    return CloseAllOfType("Form", ask, question);
}

bool CFormsApp::CloseAllFormValidations(bool ask, std::string_view question)
{
    return CloseAllOfType("FormValidation", ask, question);
}

bool CFormsApp::CloseAllImageForms(bool ask, std::string_view question)
{
    return CloseAllOfType("XFormImage", ask, question);
}

bool CFormsApp::CloseAllHtmlReports(bool ask, std::string_view question)
{
    return CloseAllOfType("HtmlReport", ask, question);
}

bool CFormsApp::CloseAllDocuments()
{
    return !m_docManager || SaveAndCloseAll(*m_docManager);
}

void CFormsApp::OnWindowCloseAll(wxCommandEvent&)
{
    CloseAllDocuments();
}

bool CFormsApp::ShowHelpPage(const char* name)
{
    // Nobody would read it in an unattended run.
    if (IsUnattended())
        return false;
    wxBusyCursor busy;
    const std::string path = HelpPage(name);
    if (path.empty())
        return false;
    // In the report view when the program has one, else in the desktop's browser.
    if (wxDocTemplate* report = m_docManager ? FindDocTemplate(*m_docManager, "HtmlReport") : nullptr) {
        if (wxDocument* doc = FindOpenDocument(*report, ToWx(path))) {
            if (wxView* view = doc->GetFirstView())
                ShowOpenView(*view);
            return true;
        }
        if (wxDocument* doc = OpenDocumentWithTemplate(*report, ToWx(path))) {
            if (wxView* view = doc->GetFirstView())
                if (wxWindow* frame = view->GetFrame())
                    if (auto* top = dynamic_cast<wxTopLevelWindow*>(frame))
                        top->Maximize();
            return true;
        }
        return false;
    }
    // A desktop without a browser is said on standard error: no box stands
    // between the user and the program over a help page.
    wxLogNull quiet;
    if (!wxLaunchDefaultBrowser(wxFileName(ToWx(path)).GetFullPath().Prepend("file://"))) {
        std::fprintf(stderr, "Unable to show the help page %s: the desktop has no web browser.\n",
                     Cp1252ToUtf8(path).c_str());
        return false;
    }
    return true;
}

void CFormsApp::OnQuickReferenceGuide(wxCommandEvent&)
{
    ShowHelpPage(kQuickReferencePage);
}

void CFormsApp::OnSupport(wxCommandEvent&)
{
    ShowHelpPage(kSupportPage);
}

void CFormsApp::SaveAllScannedImages()
{
    if (!m_docManager || !FindDocTemplate(*m_docManager, "XFormImage")) {
        ShowMessage("ERROR: Unable to locate document template!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CFolderBrowser browser("");
    if (browser.Browse() != 1)
        return;
    SaveAllScannedImagesTo(browser.m_selectedPath);
}

void CFormsApp::SaveAllScannedImagesTo(const std::string& folder)
{
    wxDocTemplate* images = m_docManager ? FindDocTemplate(*m_docManager, "XFormImage") : nullptr;
    if (!images)
        return;
    for (wxDocument* doc : DocumentsOf(*m_docManager, images)) {
        auto* page = dynamic_cast<CXImageDoc*>(doc);
        if (!page)
            continue;
        // The names are those of the scanner's automatic saves: they stay in
        // the folder whatever a field holds, and a name that is taken gets
        // "_2", "_3", ... instead of replacing the file.
        std::string path;
        if (CFormsWxDocument* form = page->FormDocument()) {
            const CFormDatabase& database = form->Form().Database();
            path = AutoSaveImageName(folder, FileTitleFromPath(page->Processor().GetFormPath(), true),
                                     form->Model().m_imageNamePattern, page->CreationTime(),
                                     [&database](const std::string& field) -> std::optional<std::string> {
                                         std::string text;
                                         if (!database.GetFieldValueText(field, text))
                                             return std::nullopt;
                                         return text;
                                     });
        } else {
            path = UniqueImageFileName(folder, "Image_" + page->CreationTime());
        }
        // A copy: the page stays on its own file. A page that cannot be
        // written says so, and gives back the name it took; the others are
        // still saved.
        if (!page->WriteCopy(PathFromText(path))) {
            std::error_code ec;
            std::filesystem::remove(PathFromText(path), ec);
        }
    }
}

void CFormsApp::OnSaveAllScannedImages(wxCommandEvent&)
{
    SaveAllScannedImages();
}

void CFormsApp::OnProcessAllOpenImages(wxCommandEvent&)
{
    ScanReport report;
    if (GetSettingInt(Setting::GenScanReport) != 0)
        report.Open(); // a report that cannot be written has said so; the pages are still processed
    ProcessOpenImages(report.IsOpen() ? &report : nullptr);
    if (report.IsOpen())
        report.Close();
}

void CFormsApp::OnUpdateOpenImages(wxUpdateUIEvent& event)
{
    event.Enable(AnyOpen(m_docManager.get(), "XFormImage"));
}

void CFormsApp::OnSaveAllProcessedForms(wxCommandEvent&)
{
    SendToValidationViews(m_docManager.get(), cmd::SaveRecord);
}

void CFormsApp::OnPrintAllProcessedForms(wxCommandEvent&)
{
    SendToValidationViews(m_docManager.get(), cmd::PrintDirect);
}

void CFormsApp::OnUpdateProcessedForms(wxUpdateUIEvent& event)
{
    event.Enable(AnyOpen(m_docManager.get(), "FormValidation"));
}

void CFormsApp::OpenFromDialog(std::string fileName, int type)
{
    std::vector<std::string> chosen;
    if (!PromptImageFileName(fileName, wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, &type, &chosen, GetTopWindow()))
        return;
    // Each in its own document type, by its extension; one that cannot be
    // opened says so and the others still open.
    for (const std::string& path : chosen)
        OpenDocumentFile(ToWx(path));
}

void CFormsApp::OnFileOpen(wxCommandEvent&)
{
    OpenFromDialog(JoinPath(FormFolder(), "*.crf"), kTypeForm);
}

void CFormsApp::OnExampleImages(wxCommandEvent&)
{
    OpenFromDialog(JoinPath(DefaultFolder("Example Images"), "*.fim"), 0);
}

void CFormsApp::BindApplicationCommands(CMainFrame& frame)
{
    // File > Open replaces the document manager's own, which takes one file
    // and knows nothing of forms and page images together; the manager sees
    // the command first, so it is bound there.
    if (m_docManager)
        m_docManager->Bind(wxEVT_MENU, &CFormsApp::OnFileOpen, this, wxID_OPEN);

    const std::pair<int, void (CFormsApp::*)(wxCommandEvent&)> commands[] = {
        {cmd::CloseAll, &CFormsApp::OnWindowCloseAll},
        {cmd::QuickReferenceGuide, &CFormsApp::OnQuickReferenceGuide},
        {cmd::Support, &CFormsApp::OnSupport},
        {cmd::SaveAllScannedImages, &CFormsApp::OnSaveAllScannedImages},
        {cmd::ProcessAllOpenImages, &CFormsApp::OnProcessAllOpenImages},
        {cmd::SaveAllProcessedForms, &CFormsApp::OnSaveAllProcessedForms},
        {cmd::PrintAllProcessedForms, &CFormsApp::OnPrintAllProcessedForms},
        {cmd::ExampleForms, &CFormsApp::OnFileOpen},
        {cmd::ExampleImages, &CFormsApp::OnExampleImages},
    };
    for (const auto& [id, handler] : commands) {
        Bind(wxEVT_MENU, handler, this, id);
        frame.SetCommandAvailable(id);
    }
    // Enabled while a page image is open; bound on the frame, whose own
    // handler of the program's commands would answer first otherwise.
    for (int id : {cmd::SaveAllScannedImages, cmd::ProcessAllOpenImages})
        frame.Bind(wxEVT_UPDATE_UI, &CFormsApp::OnUpdateOpenImages, this, id);
    for (int id : {cmd::SaveAllProcessedForms, cmd::PrintAllProcessedForms})
        frame.Bind(wxEVT_UPDATE_UI, &CFormsApp::OnUpdateProcessedForms, this, id);
    // Help Topics and F1 open the program's own pages.
    Bind(wxEVT_MENU, &CFormsApp::OnQuickReferenceGuide, this, wxID_HELP_CONTENTS);
    Bind(wxEVT_MENU, &CFormsApp::OnQuickReferenceGuide, this, wxID_HELP);
    frame.SetCommandAvailable(wxID_HELP_CONTENTS);
}
