// The printer of a print without the print dialog, with a print service that
// does not answer: the look-up ends with a message instead of waiting, and
// nothing the user does runs while it waits.
#include <chrono>
#include <cstdlib>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/cmndata.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "platform/dc/directprinter.h"
#include "platform/services/messagebox.h"
#include "testsupport/toolkitinput.h"

namespace {

// A print service on this machine that takes connections and never answers,
// as a network print server that is down leaves the toolkit waiting. The
// port is 0 when no socket could be opened.
class SilentPrintService {
public:
    SilentPrintService()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(m_socket, 16) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentPrintService()
    {
        if (m_socket >= 0)
            close(m_socket);
    }
    SilentPrintService(const SilentPrintService&) = delete;
    SilentPrintService& operator=(const SilentPrintService&) = delete;

    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace

TEST(DirectPrinter, WhileTheLookUpWaitsTheWindowsTakeNoKeysAndNoClose)
{
    // The look-up turns the toolkit's loop while it waits; a key or a close
    // taken then would run a command (close a form, quit) under the print
    // that is waiting for it. (The print library reads CUPS_SERVER once per
    // run, so this case comes first in the program.)
    SilentPrintService service;
    ASSERT_NE(service.Port(), 0);
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(service.Port())).c_str(), 1);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Form");
    auto* file = new wxMenu;
    file->Append(wxID_CLOSE, "&Close\tCtrl+W");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    frame->SetMenuBar(bar);
    bool commandRan = false;
    bool closeAsked = false;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { commandRan = true; }, wxID_CLOSE);
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        closeAsked = true;
        event.Veto();
    });
    frame->Show();
    ordavo_test::Settle(frame->GetHandle());

    // Fires inside the wait, the only place the loop turns from here on.
    bool fired = false;
    bool enabledInWait = true;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        fired = true;
        enabledInWait = frame->IsEnabled();
        ordavo_test::PressKey(frame->GetHandle(), 'w', ordavo_test::kControl);
        // The window manager's close button.
        GdkEvent* close = gdk_event_new(GDK_DELETE);
        close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(static_cast<GtkWidget*>(frame->GetHandle()))));
        close->any.send_event = TRUE;
        gtk_main_do_event(close);
        gdk_event_free(close);
    });
    timer.StartOnce(300);

    EXPECT_FALSE(FindDefaultPrinter(std::chrono::seconds(2)));
    timer.Stop();
    unsetenv("CUPS_SERVER");

    ASSERT_TRUE(fired) << "the look-up did not wait for the silent print service";
    EXPECT_FALSE(enabledInWait);
    EXPECT_FALSE(commandRan);
    EXPECT_FALSE(closeAsked);
    EXPECT_TRUE(frame->IsEnabled()); // as before once the look-up ends
    frame->Destroy();
}

TEST(DirectPrinter, APrinterNotListedAndNoPrinterEndMessagesInsteadOfWaiting)
{
    // CUPS at an address where nothing listens: it lists no printer, and no
    // default printer appears.
    setenv("CUPS_SERVER", "/nonexistent/ordavo-cups.sock", 1);
    MessageRecorder messages;

    // GTK's print without the dialog cannot go to either: it looks for one no
    // backend lists until every backend has listed its printers (for ever
    // while the print service is silent), and passes over the virtual one.
    for (const char* printer : {"Office", "Print to File"}) {
        SCOPED_TRACE(printer);
        messages.Clear();
        wxPrintData named;
        named.SetPrinterName(printer);
        EXPECT_FALSE(ChooseDirectPrinter(named, std::chrono::milliseconds(300)));
        EXPECT_EQ(named.GetPrinterName(), printer);
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_NE(messages.Texts()[0].find(std::string("\"") + printer + "\" cannot be printed on"), std::string::npos);
        EXPECT_NE(messages.Texts()[0].find("File > Print"), std::string::npos);
    }

    messages.Clear();
    wxPrintData none;
    EXPECT_FALSE(ChooseDirectPrinter(none, std::chrono::milliseconds(300)));
    EXPECT_TRUE(none.GetPrinterName().empty());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("no default printer"), std::string::npos);
    unsetenv("CUPS_SERVER");
}
