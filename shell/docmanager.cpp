/*
 * Extends the framework document manager. File history is created at four entries, loaded from and
 * saved to the settings profile, and gains files the framework would leave out. Template choice
 * goes by the confidence of CMultiExtDocTemplate::MatchDocType. Print Setup edits
 * ApplicationPrintData. The free functions close several documents in two passes: first every
 * question, then every close. This means a cancel leaves all of them open. SaveDocumentAs runs a
 * template's save dialog, then saves and renames the document.
 */
#include "shell/docmanager.h"

#include <filesystem>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/printdlg.h>

#include <wx/weakref.h>

#include "platform/dc/directprinter.h"
#include "platform/services/messagebox.h"
#include "platform/services/profile.h"
#include "platform/wxtext.h"
#include "shell/doctemplates.h"
#include "shell/imagefiledialog.h"

namespace {

// One profile section holds every recent-file entry, under the keys given by EntryKey.
constexpr const char* kSection = "Recent File List";

// EntryKey(1) gives "File1", the newest entry.
std::string EntryKey(int n)
{
    return "File" + std::to_string(n);
}

} // namespace

CMultiExtDocManager::CMultiExtDocManager() : wxDocManager(0, false)
{
    // Initialising here, not in the base constructor, lets our file history override take effect.
    Initialize();
    // Bound handlers come before the framework's own, which keeps settings
    // that no print of ours reads.
    Bind(wxEVT_MENU, &CMultiExtDocManager::OnPrintSetup, this, wxID_PRINT_SETUP);
}

// The dialog edits a copy of the run's print data. Only OK writes the result back, so Cancel
// leaves every later print as before.
void CMultiExtDocManager::OnPrintSetup(wxCommandEvent&)
{
    wxPageSetupDialogData data(ApplicationPrintData());
    wxPageSetupDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, &data);
    if (dialog.ShowModal() == wxID_OK)
        ApplicationPrintData() = dialog.GetPageSetupDialogData().GetPrintData();
}

// The framework calls this during Initialize, and the history it returns keeps at most
// kRecentFiles entries.
wxFileHistory* CMultiExtDocManager::OnCreateFileHistory()
{
    return new wxFileHistory(kRecentFiles);
}

// opening is worked out before the base call, because once the call returns the new document is
// found by its path. A path already open, an empty path, or wxDOC_NEW adds nothing to the history.
wxDocument* CMultiExtDocManager::CreateDocument(const wxString& path, long flags)
{
    // A document already open is only brought to the front.
    const bool opening = !(flags & wxDOC_NEW) && !path.empty() && !FindDocumentByPath(path);
    wxDocument* doc = wxDocManager::CreateDocument(path, flags);
    if (doc && opening)
        AddFileToHistory(path);
    return doc;
}

// A template that is not a CMultiExtDocTemplate scores native when its filter matches the path and
// foreign otherwise. Because the test is strictly greater, the earlier template wins a tie.
wxDocTemplate* CMultiExtDocManager::FindTemplateForPath(const wxString& path)
{
    wxDocTemplate* best = nullptr;
    int bestConfidence = 0;
    for (wxDocTemplate* t : GetTemplatesVector()) {
        auto* multi = dynamic_cast<CMultiExtDocTemplate*>(t);
        const int confidence = multi ? multi->MatchDocType(path) : (t->FileMatchesTemplate(path) ? kMatchNative
                                                                                                  : kMatchForeign);
        if (confidence > bestConfidence) {
            best = t;
            bestConfidence = confidence;
        }
    }
    return best;
}

// Plain framework templates are always offered. Only this program's templates need a non-empty
// new-file name.
wxDocTemplate* CMultiExtDocManager::SelectDocumentType(wxDocTemplate** templates, int noTemplates, bool sort)
{
    std::vector<wxDocTemplate*> offered;
    for (int i = 0; i < noTemplates; ++i) {
        auto* multi = dynamic_cast<CMultiExtDocTemplate*>(templates[i]);
        if (!multi || !multi->GetDocString(kFileNewName).empty())
            offered.push_back(templates[i]);
    }
    if (offered.empty())
        return nullptr;
    if (offered.size() == 1)
        return offered.front();
    return wxDocManager::SelectDocumentType(offered.data(), static_cast<int>(offered.size()), sort);
}

// With File1 = a and File2 = b, the loop adds b and then a, which leaves a first as it was saved.
// Empty values are skipped.
void CMultiExtDocManager::LoadRecentFiles()
{
    wxFileHistory* history = GetFileHistory();
    if (!history)
        return;
    // The newest entry is File1; adding puts an entry first, so add the oldest first.
    for (int n = kRecentFiles; n >= 1; --n) {
        const std::string path = GetProfileString(kSection, EntryKey(n));
        if (!path.empty())
            history->AddFileToHistory(ToWx(path));
    }
}

// Entries are renumbered from File1 as they are written, so a skipped entry leaves no gap. Keys
// left over are blanked only where a value already exists. For example, three entries with one
// unkeepable name write File1 and File2, then clear File3 and File4 if they are present.
void CMultiExtDocManager::SaveRecentFiles() const
{
    const wxFileHistory* history = GetFileHistory();
    if (!history)
        return;
    int n = 1;
    for (size_t i = 0; i < history->GetCount() && n <= kRecentFiles; ++i) {
        const wxString path = history->GetHistoryFile(i);
        const std::string stored = FromWx(path);
        // A name the profile cannot hold exactly is left out rather than kept mangled.
        if (ToWx(stored) != path)
            continue;
        WriteProfileString(kSection, EntryKey(n++), stored);
    }
    for (; n <= kRecentFiles; ++n)
        if (ProfileHasValue(kSection, EntryKey(n)))
            WriteProfileString(kSection, EntryKey(n), "");
}

// No gives true and leaves the document modified. Yes gives the result of Save.
bool AskToSaveChanges(wxDocument& doc)
{
    if (!doc.IsModified())
        return true;
    const int answer = ShowMessage("Do you want to save changes to " + FromWx(doc.GetUserReadableName()) + "?",
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    return answer != IDYES || doc.Save();
}

// The loop stops at the first false, so documents after that one are never asked.
bool SaveAllModified(const std::vector<wxDocument*>& docs)
{
    for (wxDocument* doc : docs)
        if (!doc->OnSaveModified())
            return false;
    return true;
}

// Closing a form can delete pages that come later in docs. The weak references turn null then, and
// those pages are skipped.
void CloseWithoutQuestions(wxDocManager& manager, const std::vector<wxDocument*>& docs)
{
    // Each is looked at only while it is still there.
    std::vector<wxWeakRef<wxDocument>> left(docs.begin(), docs.end());
    for (wxWeakRef<wxDocument>& doc : left) {
        if (!doc)
            continue;
        doc->Modify(false);
        manager.CloseDocument(doc.get(), true);
    }
}

// docs is fixed before anything closes, because closing changes the manager's own list.
bool SaveAndCloseAll(wxDocManager& manager)
{
    const wxDocVector open = manager.GetDocumentsVector();
    const std::vector<wxDocument*> docs(open.begin(), open.end());
    if (!SaveAllModified(docs))
        return false;
    CloseWithoutQuestions(manager, docs);
    return true;
}

// The folder is the template's own, else the folder of the document's file, else the manager's
// last folder.
bool SaveDocumentAs(wxDocument& doc)
{
    wxDocTemplate* docTemplate = doc.GetDocumentTemplate();
    if (!docTemplate)
        return false;
    wxDocManager* manager = doc.GetDocumentManager();
    wxString folder = docTemplate->GetDirectory();
    if (folder.empty())
        folder = wxPathOnly(doc.GetFilename());
    if (folder.empty() && manager)
        folder = manager->GetLastDirectory();
    // For a description "Form Files" and filter "*.crf", this gives "Form Files (*.crf)|*.crf".
    const wxString filter =
        docTemplate->GetDescription() + " (" + docTemplate->GetFileFilter() + ")|" + docTemplate->GetFileFilter();
    wxFileDialog dialog(doc.GetDocumentWindow(), "Save As", folder, wxFileNameFromPath(doc.GetFilename()), filter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The name as the file system spells it, which program text may not hold.
    const std::optional<std::filesystem::path> path =
        SaveDialogPath(dialog, docTemplate->GetDefaultExtension().utf8_string());
    if (!path)
        return false;
    // name is the UTF-8 form of the file-system path, so it is not narrowed to program text.
    const wxString name = wxString::FromUTF8(path->string());
    if (!doc.OnSaveDocument(name))
        return false;
    doc.SetTitle(wxFileNameFromPath(name));
    // The true argument lets the views know about the new file name.
    doc.SetFilename(name, true);
    // Only a name the template's filter matches joins the history.
    if (manager && docTemplate->FileMatchesTemplate(name))
        manager->AddFileToHistory(name);
    return true;
}
