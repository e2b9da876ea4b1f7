// The document manager of the program: the framework's, with a recent-file
// list of four entries kept in the settings profile. Its File > Print Setup
// works on the run's printer settings (ApplicationPrintData), which every
// print starts from. Closing several documents at once (Window > Close All,
// quitting) asks about all of them before any closes. A document's Save As
// gives a name typed without an extension its type's own.
#pragma once

#include <vector>

#include <wx/docview.h>

class CMultiExtDocManager : public wxDocManager {
public:
    static constexpr int kRecentFiles = 4;

    CMultiExtDocManager();

    wxFileHistory* OnCreateFileHistory() override;

    // Every file opened as a new document joins the recent files, also one
    // whose name its template's filter does not match (the framework leaves
    // those out): its entry opens it in the same template again.
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;

    // The template that opens a path: the most confident one, the first on a
    // tie, so a file no template claims opens in the first template ("Form").
    wxDocTemplate* FindTemplateForPath(const wxString& path) override;

    // File New offers only the templates with a new-file name (a page image
    // or a form's records are never made new); with one such template it is
    // taken without asking.
    wxDocTemplate* SelectDocumentType(wxDocTemplate** templates, int noTemplates, bool sort = false) override;

    // The recent-file list in section "Recent File List", values "File1" to "File4".
    void LoadRecentFiles();
    void SaveRecentFiles() const;

private:
    void OnPrintSetup(wxCommandEvent& event);
};

// The question of a modified document before it closes, through the message
// service: Yes saves it, No leaves its changes to be dropped when it closes
// (the document stays modified until then), Cancel stops. False when
// cancelled or the save failed; true at once for a document not modified.
bool AskToSaveChanges(wxDocument& doc);

// The first step of closing several documents: each is asked its question
// before it closes (its OnSaveModified). False when one was cancelled or its
// save failed; the documents asked before it keep their changes then, since
// nothing closes.
bool SaveAllModified(const std::vector<wxDocument*>& docs);

// The second step: closes the documents, their changes dropped, without
// further questions. A form closes the pages it took, which may come later
// in the list.
void CloseWithoutQuestions(wxDocManager& manager, const std::vector<wxDocument*>& docs);

// Both steps over every open document (Window > Close All, quitting): false,
// with nothing closed, when a question was cancelled or a save failed.
bool SaveAndCloseAll(wxDocManager& manager);

// File > Save As of a document: the save dialog of its template (its filter,
// in its template's folder, else the document's own or the manager's last;
// the document's file name proposed), asking before it replaces a file. A
// name chosen without an extension gets the template's default extension, the
// first of its type (AddSaveExtension, which asks when that names an existing
// file). The document is saved under the
// name and takes it as its file name and title; a name its template's filter
// matches joins the recent files. False when cancelled, kept or not saved.
bool SaveDocumentAs(wxDocument& doc);
