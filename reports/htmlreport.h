// The view of the "HtmlReport" type: the page of its document in a web view
// (WebKit), with Back, Forward, Refresh, Home, Print (WebKit's own, through
// the desktop's print dialog) and Print Preview (an image of the whole page
// on the printer's sheets, in the program's preview window). Refresh makes
// the file it reloads the document's page, so that Save As saves the page
// the window shows. Links whose address begins with "ordcommand:" run
// program commands (linkcommands.h) instead of navigating, and only when a
// person clicked such a link on one of the program's own pages (the results,
// scan report and tutorial folders): WebKit's own navigation decision tells
// a real click from a script, a refresh or a typed address, which the web
// view's navigation event cannot.
#pragma once

#include <string>

#include <wx/docview.h>

class wxWebView;
class CHtmlDoc;

class CHtmlReport : public wxView {
public:
    CHtmlReport() = default;

    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;

    // Shows the page or address (a "file://" address for a file).
    void Navigate(const std::string& address);
    wxWebView* WebView() const noexcept { return m_web; }

    // Whether a page at this address is one of the program's own pages,
    // whose command links may run.
    static bool IsProgramPage(const std::string& pageAddress);

    // Runs the commands of a link address a person clicked (the link gate
    // has let it through) and then shows the page it names, if any.
    void FollowCommandLink(const std::string& address);

private:
    CHtmlDoc& Doc() const;
    void ShowDocumentPage();
    void OnBack(wxCommandEvent&);
    void OnForward(wxCommandEvent&);
    void OnRefresh(wxCommandEvent&);
    void OnHome(wxCommandEvent&);
    void OnPrint(wxCommandEvent&);
    void OnPrintPreview(wxCommandEvent&);

    wxWebView* m_web = nullptr;
    unsigned long m_policyHandler = 0;
    bool m_shown = false;

    wxDECLARE_DYNAMIC_CLASS(CHtmlReport);
};
