// The document manager of the program: the framework's, with a recent-file
// list of four entries kept in the settings profile. Its File > Print Setup
// works on the run's printer settings (ApplicationPrintData), which every
// print starts from.
#pragma once

#include <wx/docview.h>

class CMultiExtDocManager : public wxDocManager {
public:
    static constexpr int kRecentFiles = 4;

    CMultiExtDocManager();

    wxFileHistory* OnCreateFileHistory() override;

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
