/*
 * Turns a message request into a wx box, and the box's result back into a message-box answer. Show
 * sends tall text to the scrolling dialog and everything else to wxMessageDialog, building the
 * style with WxMessageStyle and mapping the result with AnswerFromWx. For a Yes/No-only question
 * it shows the same dialog again until Yes or No comes back, using a fresh ShownWatch each pass to
 * tell a real close from a hook's answer. The display checks read the environment or open a
 * connection, and the log target forwards framework messages into ShowMessage.
 */
#include "platform/services/wxmessagebackend.h"

#include <cstdlib>

#include <cstdio>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "platform/services/longmessagedialog.h"
#include "platform/wxtext.h"

// Last: Xlib's macros (Status, None, ...) would change the headers above.
#include <X11/Xlib.h>
#include <wayland-client.h>

namespace {

// The low four bits of a type pick its buttons and the next four its icon; default-button flags
// lie outside both masks.
constexpr unsigned kButtonMask = 0xF;
constexpr unsigned kIconMask = 0xF0;

bool HasCancel(unsigned buttons) noexcept
{
    return buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL;
}

// A question of Yes and No alone: the toolkit's box closes on Escape or its
// title bar, yet such a question is answered only by Yes or No.
bool YesOrNoOnly(unsigned buttons) noexcept
{
    return buttons == MB_YESNO;
}

// Notes whether a box really came on the display: a modal hook (a test's
// stand-in for the person) may answer it before it shows, and is then the
// only one told of it.
class ShownWatch : public wxModalDialogHook {
public:
    ShownWatch() { Register(); }
    ~ShownWatch() override { Unregister(); }
    ShownWatch(const ShownWatch&) = delete;
    ShownWatch& operator=(const ShownWatch&) = delete;

    int Enter(wxDialog*) override { return wxID_NONE; }
    // wx calls Exit only for a dialog that was actually shown, so shown stays false when a hook
    // answered in Enter.
    void Exit(wxDialog*) override { shown = true; }

    bool shown = false;
};

bool EnvSet(const char* name) noexcept
{
    // An empty variable counts the same as an unset one.
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

long WxMessageStyle(unsigned type) noexcept
{
    long style = 0;
    const unsigned buttons = type & kButtonMask;
    // third is looked at only for Yes/No/Cancel, where it wins over second. Example: MB_OKCANCEL |
    // MB_DEFBUTTON2 gives wxOK | wxCANCEL | wxCANCEL_DEFAULT.
    const bool second = (type & MB_DEFBUTTON2) != 0;
    const bool third = (type & MB_DEFBUTTON3) != 0;
    switch (buttons) {
    case MB_OKCANCEL:
        style = wxOK | wxCANCEL | (second ? wxCANCEL_DEFAULT : wxOK_DEFAULT);
        break;
    case MB_YESNO:
        style = wxYES_NO | (second ? wxNO_DEFAULT : wxYES_DEFAULT);
        break;
    case MB_YESNOCANCEL:
        style = wxYES_NO | wxCANCEL | (third ? wxCANCEL_DEFAULT : second ? wxNO_DEFAULT : wxYES_DEFAULT);
        break;
    default:
        style = wxOK;
        break;
    }
    switch (type & kIconMask) {
    case MB_ICONSTOP: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONEXCLAMATION: style |= wxICON_EXCLAMATION; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    // An explicit wxICON_NONE keeps wx from choosing an icon of its own for a box that asks for
    // none.
    default: style |= wxICON_NONE; break;
    }
    return style;
}

int AnswerFromWx(int wxResult, unsigned type) noexcept
{
    const unsigned buttons = type & kButtonMask;
    // OK, Yes and No map straight across. Any other result, such as wxID_CANCEL from Escape or
    // wxID_NONE, becomes Cancel where the box has one, else the type's default answer.
    switch (wxResult) {
    case wxID_OK: return IDOK;
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    default: break;
    }
    if (HasCancel(buttons))
        return IDCANCEL;
    return DefaultAnswer(type);
}

int WxMessageBackend::Show(const MessageRequest& request)
{
    // A hidden top window is not used as parent; the box then has none.
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (parent && !parent->IsShown())
        parent = nullptr;
    const wxString caption = request.caption.empty() ? wxString("Ordavo") : ToWx(request.caption);
    const wxString text = ToWx(request.text);
    const long style = WxMessageStyle(request.type);
    // The scrolling dialog is shown once; this branch does not repeat the question.
    if (TextTooTallForMessageBox(text, parent)) {
        LongMessageDialog dialog(parent, text, caption, style);
        return AnswerFromWx(dialog.ShowModal(), request.type);
    }
    wxMessageDialog dialog(parent, text, caption, style);
    for (;;) {
        // The watch is made inside the loop so that each showing starts with shown false.
        ShownWatch watch;
        const int result = dialog.ShowModal();
        // Example: Escape on MB_YESNO returns wxID_CANCEL with shown true, so the same dialog
        // comes back. The same Cancel given by a hook leaves shown false and maps to the default
        // answer.
        if (result == wxID_YES || result == wxID_NO || !YesOrNoOnly(request.type & kButtonMask) || !watch.shown)
            return AnswerFromWx(result, request.type);
        // Closed by Escape or the title bar: the question comes back.
    }
}

bool DisplayAvailable() noexcept
{
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

bool DisplayReachable() noexcept
{
    // Given nullptr, each library takes the display name from its environment variable. Wayland is
    // tried first, and a failed connection falls through to X.
    if (EnvSet("WAYLAND_DISPLAY")) {
        if (wl_display* display = wl_display_connect(nullptr)) {
            wl_display_disconnect(display);
            return true;
        }
    }
    if (EnvSet("DISPLAY")) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XCloseDisplay(display);
            return true;
        }
    }
    return false;
}

bool InstallWxMessageBackend()
{
    // Only a named display is required here, not a reachable one.
    if (IsUnattended() || !DisplayAvailable())
        return false;
    SetMessageBackend(std::make_unique<WxMessageBackend>());
    return true;
}

void MessageServiceLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    // Fatal errors, errors and warnings become exclamation notices and plain messages information
    // notices, all through ShowMessage. Levels not listed, such as wxLOG_Info, are written to
    // standard error.
    switch (level) {
    case wxLOG_FatalError:
    case wxLOG_Error:
    case wxLOG_Warning:
        ShowMessage(FromWx(msg), MB_OK | MB_ICONEXCLAMATION);
        break;
    case wxLOG_Message:
        ShowMessage(FromWx(msg), MB_OK | MB_ICONINFORMATION);
        break;
    case wxLOG_Status:
        // The status text is dropped when the top window is not a frame or has no status bar.
        if (auto* frame = dynamic_cast<wxFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
            frame && frame->GetStatusBar())
            frame->SetStatusText(msg);
        break;
    default:
        std::fprintf(stderr, "%s\n", msg.utf8_string().c_str());
        break;
    }
}
