#include "reports/htmlreport.h"

#include <filesystem>

#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/print.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include "common/files.h"
#include "common/programfolder.h"
#include "common/settings.h"
#include "documents/viewprint.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "reports/commandlink.h"
#include "reports/htmldoc.h"
#include "reports/linkcommands.h"
#include "reports/pageprintout.h"
#include "reports/pagesnapshot.h"
#include "shell/commandids.h"
#include "shell/mainframe.h"
#include "shell/menus.h"

wxIMPLEMENT_DYNAMIC_CLASS(CHtmlReport, wxView);

namespace {

// The maker's home page (Analyze > Home).
constexpr const char* kHomeAddress = "https://www.brenlow.com/";

CMainFrame* MainFrame()
{
    return wxTheApp ? dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow()) : nullptr;
}

// The file an address shows, whatever place on the page it leads to (a '#'
// of the file's own name is written %23).
std::filesystem::path PathOfAddress(const std::string& address)
{
    const std::string document = address.substr(0, address.find('#'));
    gchar* file = g_filename_from_uri(document.c_str(), nullptr, nullptr);
    if (!file)
        return {};
    std::filesystem::path path(file);
    g_free(file);
    return path;
}

// WebKit asks the view before every navigation. An address that would run a
// command is never followed by the browser; its commands run only for a
// person's click on a link of one of the program's own pages. A script, a
// refresh, a form submission or an address given to the view runs nothing.
gboolean OnDecidePolicy(WebKitWebView* web, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* navigation = reinterpret_cast<WebKitNavigationPolicyDecision*>(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = uri ? uri : "";
    if (!reports::AddressRunsCommands(address))
        return FALSE;
    webkit_policy_decision_ignore(decision);
    const bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                         webkit_navigation_action_is_user_gesture(action);
    const char* page = webkit_web_view_get_uri(web);
    if (clicked && CHtmlReport::IsProgramPage(page ? page : "")) {
        // The commands may open dialogs and windows: they run once WebKit's
        // decision is over.
        auto* view = static_cast<CHtmlReport*>(data);
        view->CallAfter([view, address] { view->FollowCommandLink(address); });
    }
    return TRUE;
}

} // namespace

bool CHtmlReport::IsProgramPage(const std::string& pageAddress)
{
    const std::filesystem::path page = PathOfAddress(pageAddress);
    if (page.empty())
        return false;
    const std::filesystem::path folders[] = {
        PathFromText(GetSettingText(Setting::ResultsDirectory)),
        PathFromText(GetSettingText(Setting::ReportDirectory)),
        ResolveNoCase(ProgramFolderPath(), "Tutorial"),
    };
    for (const auto& folder : folders)
        if (IsInsideFolder(folder, page))
            return true;
    return false;
}

CHtmlDoc& CHtmlReport::Doc() const
{
    return *static_cast<CHtmlDoc*>(GetDocument());
}

bool CHtmlReport::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    auto* parent = dynamic_cast<wxDocMDIParentFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (!parent)
        return false;
    auto* frame = new CChildFrame(doc, this, parent, wxID_ANY, doc->GetUserReadableName());
    frame->UseMenus(MenuKind::HtmlReport);
    m_web = wxWebView::New(frame, wxID_ANY, wxASCII_STR(wxWebViewDefaultURLStr), wxDefaultPosition,
                           wxDefaultSize, wxASCII_STR(wxWebViewBackendWebKit));
    if (!m_web) {
        frame->Destroy();
        return false;
    }
    m_web->EnableContextMenu(false);
    m_policyHandler = g_signal_connect(static_cast<WebKitWebView*>(m_web->GetNativeBackend()), "decide-policy",
                                       reinterpret_cast<GCallback>(+OnDecidePolicy), this);
    SetFrame(frame);
    Bind(wxEVT_MENU, &CHtmlReport::OnBack, this, cmd::HtmlBack);
    Bind(wxEVT_MENU, &CHtmlReport::OnForward, this, cmd::HtmlForward);
    Bind(wxEVT_MENU, &CHtmlReport::OnRefresh, this, cmd::HtmlRefresh);
    Bind(wxEVT_MENU, &CHtmlReport::OnHome, this, cmd::HtmlHome);
    Bind(wxEVT_MENU, &CHtmlReport::OnPrint, this, wxID_PRINT);
    Bind(wxEVT_MENU, &CHtmlReport::OnPrintPreview, this, wxID_PREVIEW);
    // The page commands are this view's alone: enabled in its window and on
    // the toolbar while it is in front; elsewhere the frame shows them disabled.
    for (int id : {cmd::HtmlBack, cmd::HtmlForward, cmd::HtmlRefresh, cmd::HtmlHome, int(wxID_PRINT),
                   int(wxID_PREVIEW)})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, id);
    if (CMainFrame* main = MainFrame())
        FitFrameToView(*main, frame);
    frame->Show();
    return true;
}

bool CHtmlReport::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    if (m_web && m_policyHandler) {
        g_signal_handler_disconnect(static_cast<WebKitWebView*>(m_web->GetNativeBackend()), m_policyHandler);
        m_policyHandler = 0;
    }
    Activate(false);
    if (deleteWindow && GetFrame()) {
        m_web = nullptr;
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    return true;
}

void CHtmlReport::OnUpdate(wxView*, wxObject*)
{
    if (!m_shown)
        ShowDocumentPage();
}

void CHtmlReport::ShowDocumentPage()
{
    const std::string path = Doc().PagePath();
    if (path.empty() || !m_web)
        return; // a new report shows nothing until its writer navigates
    Navigate(reports::FileAddress(PathFromText(path)));
}

void CHtmlReport::Navigate(const std::string& address)
{
    m_shown = true;
    if (m_web)
        m_web->LoadURL(wxString::FromUTF8(address));
}

void CHtmlReport::FollowCommandLink(const std::string& address)
{
    // A command may close this window (moving the results folder in the
    // preferences closes every report window): the page after it is then
    // shown nowhere.
    const wxWeakRef<CHtmlReport> self(this);
    const std::filesystem::path tutorial = ResolveNoCase(ProgramFolderPath(), "Tutorial");
    const reports::LinkDispatch result = reports::DispatchLinkAddress(
        address, tutorial, [&self](const reports::LinkCommand& command) { reports::RunLinkCommand(command, self); });
    if (result.navigate && self)
        self->Navigate(*result.navigate);
}

void CHtmlReport::OnActivateView(bool activate, wxView* activeView, wxView* deactiveView)
{
    wxView::OnActivateView(activate, activeView, deactiveView);
    if (!activate)
        return;
    if (CMainFrame* main = MainFrame()) {
        main->m_cursorInInches = true;
        main->ShowBarOnFirstActivation(ToolBarKind::Html);
    }
}

void CHtmlReport::OnBack(wxCommandEvent&)
{
    if (m_web && m_web->CanGoBack())
        m_web->GoBack();
}

void CHtmlReport::OnForward(wxCommandEvent&)
{
    if (m_web && m_web->CanGoForward())
        m_web->GoForward();
}

void CHtmlReport::OnRefresh(wxCommandEvent&)
{
    if (!m_web)
        return;
    // The window shows the file it reloads as it is now, a later report's
    // too: that file is the document's page from here on, whichever name
    // Save As last gave the document, so that Save As saves what is shown.
    const std::filesystem::path shown = PathOfAddress(m_web->GetCurrentURL().utf8_string());
    m_web->Reload();
    if (auto* doc = dynamic_cast<CHtmlDoc*>(GetDocument()); doc && !shown.empty())
        doc->TakePage(TextFromPath(shown));
}

void CHtmlReport::OnHome(wxCommandEvent&)
{
    Navigate(kHomeAddress);
}

void CHtmlReport::OnPrint(wxCommandEvent&)
{
    // WebKit lays the page out for paper itself and prints through the
    // desktop's print dialog, over the program's window.
    if (!m_web)
        return;
    auto* native = static_cast<WebKitWebView*>(m_web->GetNativeBackend());
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(native));
    WebKitPrintOperation* operation = webkit_print_operation_new(native);
    webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    g_object_unref(operation);
}

void CHtmlReport::OnPrintPreview(wxCommandEvent&)
{
    // WebKit's print has no preview: the preview shows an image of the whole
    // page on the printer's sheets, once WebKit has drawn it.
    if (!m_web)
        return;
    const wxWeakRef<CHtmlReport> self(this);
    const wxString title = GetDocument() ? GetDocument()->GetUserReadableName() : wxString();
    reports::SnapshotWholePage(*m_web, [self, title](reports::PageSnapshot page) {
        if (!self)
            return; // the window closed meanwhile
        if (!page.image.IsOk()) {
            ShowMessage("The page could not be drawn for the print preview.", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        ShowPrintPreview([&page, &title](wxPrintDialogData& data) {
            return new wxPrintPreview(new reports::CPageImagePrintout(page.image, page.pixelsPerInch, title),
                                      new reports::CPageImagePrintout(page.image, page.pixelsPerInch, title), &data);
        });
    });
}
