// The document of the "HtmlReport" type: nothing but the path of the page it
// shows (the view navigates there). It reads nothing, is never modified, and
// saving it copies the page file to the new name (Save As gives a name typed
// without an extension ".html", the first of its type), as long as the file
// is still the one the window was given.
#pragma once

#include <string>

#include <wx/docview.h>

class CHtmlDoc : public wxDocument {
public:
    CHtmlDoc() = default;

    bool OnNewDocument() override;
    // Keeps the path; the page itself is read by the view.
    bool OnOpenDocument(const wxString& path) override;
    // Copies the shown page to path, replacing a file there. A copy that
    // fails is reported and the save fails.
    bool DoSaveDocument(const wxString& path) override;
    // File > Save As: the report's save dialog, a name chosen without an
    // extension saved with ".html", the first extension of the report type.
    bool SaveAs() override;
    bool IsModified() const override { return false; }
    bool OnSaveModified() override { return true; }

    // The document's page as a file path (program text); empty for a new one.
    std::string PagePath() const;
    // Gives the document the page file its window now shows. A later report
    // writes a new file under the same name: Save As then refuses, with a
    // message, to save the later report in place of the one shown.
    void TakePage(const std::string& path);

    ~CHtmlDoc() override;

private:
    // Holds the page file the window was given open, so that the file system
    // cannot give its number to a later file while the window shows it.
    void HoldShownPage(const std::string& path);
    bool ShownPageReplaced() const;

    int m_shownFd = -1;
    wxDECLARE_DYNAMIC_CLASS(CHtmlDoc);
};

namespace reports {
// Copies the page file from to the file to, replacing it; false with the
// reason in error when it cannot, the file there then as it was. A copy onto
// itself succeeds. A chart page takes the chart script it names along into
// the new folder.
bool CopyPageFile(const std::string& from, const std::string& to, std::string& error);
} // namespace reports
