// The interactive face of the message service: a modal wx message box, or,
// for a text too tall for the screen, a box whose text scrolls
// (longmessagedialog.h). A question of Yes and No alone is answered only by
// Yes or No: Escape and the title bar's close button leave it open.
// Kept apart from the core service so that nothing below the user interface
// links the GUI toolkit.
#pragma once

#include <wx/log.h>

#include "platform/services/messagebox.h"

class WxMessageBackend : public MessageBackend {
public:
    int Show(const MessageRequest& request) override;
};

// wxMessageDialog style bits for a box type (buttons, default button, icon).
long WxMessageStyle(unsigned type) noexcept;

// The answer (IDOK, IDYES, ...) for what a wx message dialog returned. A box
// closed without a button answers as Cancel where it has one, else as its
// default button (as a modal hook may answer a question of Yes and No alone).
int AnswerFromWx(int wxResult, unsigned type) noexcept;

// True when a graphical display is named (X11 or Wayland).
bool DisplayAvailable() noexcept;

// True when a named display also answers: a connection to it opens (and is
// closed again at once). A display named but gone, as a stale DISPLAY in a
// cron job or a remote shell, is not reachable.
bool DisplayReachable() noexcept;

// Installs the wx box as the message backend when the run is interactive and a
// display exists; returns whether it did. Call after the GUI is initialised.
bool InstallWxMessageBackend();

// A log target that sends the framework's own error, warning and message
// boxes through the message service, so they obey unattended mode too.
// Status texts go to the status bar of the top frame; the rest to standard
// error.
class MessageServiceLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;
};
