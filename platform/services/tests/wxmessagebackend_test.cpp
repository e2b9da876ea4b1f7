/*
 * Tests the wx message backend from two sides: the plain mappings between message-box types, wx
 * styles and answers, and whole calls through ShowMessage with the backend installed. Modal hooks
 * stand in for the user. DialogWatcher answers a box before it is shown, while Person lets it show
 * and then drives it with GTK key presses, clicks and close requests. Each test that installs the
 * backend makes a BackendGuard first, which puts the backend and unattended mode back when the
 * test ends. The GTK calls rely on the wxGTK port, where a dialog's handle is its GtkWidget.
 */
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "platform/services/longmessagedialog.h"
#include "platform/services/messagebox.h"
#include "platform/services/wxmessagebackend.h"
#include "testsupport/guienv.h"
#include "testsupport/toolkitinput.h"

#include <gtk/gtk.h>

namespace {

// Stands in for the person in front of the screen: records each box and
// presses a given button, without the box ever appearing.
class DialogWatcher : public wxModalDialogHook {
public:
    // Registering in the constructor and unregistering in the destructor ties the hook to the
    // scope of the test that makes it.
    explicit DialogWatcher(int press) : m_press(press) { Register(); }
    ~DialogWatcher() override { Unregister(); }

    // Returning anything but wxID_NONE makes wx skip showing the dialog and return this value from
    // ShowModal, so the box never reaches the display.
    int Enter(wxDialog* dialog) override
    {
        ++count;
        // Only a wxMessageDialog has its text, title and style recorded; any other dialog, such as
        // the scrolling one, is only counted.
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            message = box->GetMessage();
            caption = box->GetTitle();
            style = box->GetMessageDialogStyle();
        }
        return m_press;
    }
    void Exit(wxDialog*) override {}

    int count = 0;
    wxString message, caption;
    long style = 0;

private:
    int m_press;
};

// Restores the backend and the unattended mode a test changed.
class BackendGuard {
public:
    // The mode is read at construction, so the guard must be made before the test changes it.
    BackendGuard() : m_unattended(IsUnattended()) {}
    ~BackendGuard()
    {
        SetMessageBackend(nullptr);
        SetUnattended(m_unattended);
    }

private:
    bool m_unattended;
};

// What a person does to a box on the display.
using Act = std::function<void(wxDialog&)>;

GtkWidget* Widget(wxDialog& box)
{
    return static_cast<GtkWidget*>(box.GetHandle());
}

void PressEscape(wxDialog& box)
{
    ordavo_test::PressKey(box.GetHandle(), ordavo_test::kKeyEscape);
}

// The close button of the title bar, as the window manager reports it.
void CloseFromTitleBar(wxDialog& box)
{
    gtk_window_close(GTK_WINDOW(Widget(box)));
}

Act Click(int id)
{
    return [id](wxDialog& box) {
        GtkWidget* button = nullptr;
        // On GTK a wxMessageDialog is a native GtkDialog whose buttons are not wx windows, so its
        // button is found by GTK response. Any id other than Yes, No or OK maps to Cancel. Other
        // dialogs have wx buttons, found by id.
        if (dynamic_cast<wxMessageDialog*>(&box)) {
            const int response = id == wxID_YES ? GTK_RESPONSE_YES : id == wxID_NO ? GTK_RESPONSE_NO
                                                : id == wxID_OK ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL;
            button = gtk_dialog_get_widget_for_response(GTK_DIALOG(Widget(box)), response);
        } else if (wxWindow* window = box.FindWindow(id)) {
            button = static_cast<GtkWidget*>(window->GetHandle());
        }
        // When no button is found the act does nothing, and the box is left for Person's timeout
        // to answer.
        if (button)
            ordavo_test::Click(button, gtk_widget_get_allocated_width(button) / 2,
                               gtk_widget_get_allocated_height(button) / 2);
    };
}

// Stands in for the person in front of a box that really shows: once it is on
// the display, does each act in turn, a moment apart. A box still open three
// seconds after the last act is answered Yes, so that a test fails rather
// than waits.
class Person : public wxModalDialogHook {
public:
    explicit Person(std::vector<Act> acts) : m_acts(acts.begin(), acts.end())
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        Register();
    }
    ~Person() override
    {
        m_timer.Stop();
        Unregister();
    }

    // Returning wxID_NONE lets the box really show; the timer then ticks every 50 ms until the box
    // is on screen.
    int Enter(wxDialog* dialog) override
    {
        m_box = dialog;
        m_timer.Start(50);
        return wxID_NONE;
    }
    // The backend may show the same box again, and Enter then restarts the timer with the acts
    // still queued.
    void Exit(wxDialog*) override
    {
        m_box = nullptr;
        m_timer.Stop();
    }

    bool gaveUp = false;

private:
    void Tick()
    {
        // Ticks are skipped until the GTK window is mapped, so key presses and clicks reach a
        // visible window.
        if (!m_box || !Widget(*m_box) || !gtk_widget_get_mapped(Widget(*m_box)))
            return;
        if (!m_acts.empty()) {
            // The act is moved out before pop_front, since popping destroys the front element.
            const Act act = std::move(m_acts.front());
            m_acts.pop_front();
            act(*m_box);
            m_waited = 0;
        } else if (++m_waited == 60) {
            gaveUp = true;
            // A native message dialog is ended through its GTK response and any other through
            // EndModal, both with Yes, so ShowModal returns.
            if (dynamic_cast<wxMessageDialog*>(m_box))
                gtk_dialog_response(GTK_DIALOG(Widget(*m_box)), GTK_RESPONSE_YES);
            else
                m_box->EndModal(wxID_YES);
        }
    }

    std::deque<Act> m_acts;
    wxDialog* m_box = nullptr;
    wxTimer m_timer;
    int m_waited = 0;
};

} // namespace

// wxOK_DEFAULT and wxYES_DEFAULT are zero in wx, so rows whose first button is the default list no
// default flag. A type without an icon expects wxICON_NONE.
TEST(WxMessageBox, StyleFollowsButtonsDefaultAndIcon)
{
    struct Case { unsigned type; long style; };
    const Case cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, wxOK | wxICON_EXCLAMATION},
        {MB_OK, wxOK | wxICON_NONE},
        {MB_YESNO | MB_ICONQUESTION, wxYES_NO | wxICON_QUESTION},
        {MB_YESNO | MB_DEFBUTTON2, wxYES_NO | wxNO_DEFAULT | wxICON_NONE},
        {MB_OKCANCEL | MB_ICONINFORMATION, wxOK | wxCANCEL | wxICON_INFORMATION},
        {MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONSTOP, wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_ERROR},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_NONE},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WxMessageStyle(c.type), c.style) << std::hex << c.type;
}

// Any result other than OK, Yes or No becomes Cancel where the box has one. Otherwise it becomes
// the default button: Yes for plain MB_YESNO, No with MB_DEFBUTTON2.
TEST(WxMessageBox, AnswersMapBackIncludingABoxClosedWithoutAButton)
{
    struct Case { int wxResult; unsigned type; int answer; };
    const Case cases[] = {
        {wxID_OK, MB_OK, IDOK},
        {wxID_YES, MB_YESNO, IDYES},
        {wxID_NO, MB_YESNO, IDNO},
        {wxID_CANCEL, MB_OKCANCEL, IDCANCEL},
        {wxID_CANCEL, MB_YESNOCANCEL, IDCANCEL},
        // Closed through the title bar: Cancel where there is one, else the default button.
        {wxID_CANCEL, MB_YESNO | MB_DEFBUTTON2, IDNO},
        {wxID_CANCEL, MB_YESNO, IDYES},
        {wxID_NONE, MB_OK, IDOK},
        {wxID_NONE, MB_OKCANCEL, IDCANCEL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnswerFromWx(c.wxResult, c.type), c.answer) << c.wxResult << " " << c.type;
}

TEST(WxMessageBox, InteractiveRunShowsTheBoxAndReturnsThePressedButton)
{
    BackendGuard guard;
    SetUnattended(false);
    ASSERT_TRUE(InstallWxMessageBackend());
    // The watcher answers No without showing the box, so the call returns at once.
    DialogWatcher watcher(wxID_NO);
    // The text is converted before the box gets it: the watcher sees the expected UTF-8 string,
    // not the input bytes.
    EXPECT_EQ(ShowMessage("Replace the \x80 form?", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(watcher.count, 1);
    EXPECT_EQ(watcher.message, wxString::FromUTF8("Replace the \u20ac form?"));
    // With no caption given, the box gets the backend's default title.
    EXPECT_EQ(watcher.caption, "Ordavo");
    // Only the button and icon bits are compared, because the style also carries default-button
    // bits.
    EXPECT_EQ(watcher.style & (wxYES_NO | wxICON_MASK), wxYES_NO | wxICON_QUESTION);

    ShowMessage("Saved.", MB_OK | MB_ICONEXCLAMATION, "Export");
    EXPECT_EQ(watcher.caption, "Export");
    EXPECT_TRUE(watcher.style & wxICON_EXCLAMATION);
}

TEST(WxMessageBox, ATextTallerThanHalfTheScreenIsOneThatScrolls)
{
    struct Case { const char* what; wxString text; bool tooTall; };
    wxString manyLines, longLine(wxT('x'), 60 * 60);
    for (int i = 0; i < 60; ++i)
        manyLines += wxString::Format("GroupBox:%d\n", i);
    // Under these arguments the first 25 lines fit and all 60 do not. The single 3600-character
    // line has no line break, yet still counts as too tall.
    const Case cases[] = {
        {"a short message", "The form was not saved.", false},
        {"25 lines", manyLines.Left(manyLines.find("GroupBox:25")), false},
        {"60 lines", manyLines, true},
        {"one line that wraps to 60 rows", longLine, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextTooTallForMessageBox(c.text, 20, 1200), c.tooTall) << c.what;
}

TEST(WxMessageBox, AHugeListKeepsItsButtonsOnTheScreenAndItsWholeText)
{
    BackendGuard guard;
    SetUnattended(false);
    ASSERT_TRUE(InstallWxMessageBackend());
    // 400 lines make a text far taller than the screen, which sends it to the scrolling dialog.
    std::string text = "Warning: Items extend outside of the form!\n\nItems:\n";
    for (int i = 0; i < 400; ++i)
        text += "\tGroupBox:" + std::to_string(i) + "\n";

    // isToolkitBox starts true, so the check below also catches a hook that never ran.
    struct Seen { wxString value; int height = 0, defaultId = 0; bool isToolkitBox = true; } seen;
    class Watcher : public wxModalDialogHook {
    public:
        explicit Watcher(Seen& seen) : m_seen(seen) { Register(); }
        ~Watcher() override { Unregister(); }
        // The dialog is inspected as built, before it would show, and is answered No so it never
        // appears.
        int Enter(wxDialog* dialog) override
        {
            m_seen.isToolkitBox = dynamic_cast<wxMessageDialog*>(dialog) != nullptr;
            m_seen.height = dialog->GetSize().GetHeight();
            for (wxWindow* child : dialog->GetChildren())
                if (auto* field = dynamic_cast<wxTextCtrl*>(child))
                    m_seen.value = field->GetValue();
            if (auto* button = dynamic_cast<wxButton*>(dialog->GetDefaultItem()))
                m_seen.defaultId = button->GetId();
            return wxID_NO;
        }
        void Exit(wxDialog*) override {}

    private:
        Seen& m_seen;
    } watcher(seen);

    EXPECT_EQ(ShowMessage(text, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION), IDNO);
    EXPECT_FALSE(seen.isToolkitBox);
    // The size was taken before showing, so this checks the height the dialog was given against
    // the primary display's client area.
    EXPECT_LE(seen.height, wxDisplay(0u).GetClientArea().GetHeight());
    EXPECT_EQ(seen.value, wxString::FromUTF8(text));
    EXPECT_EQ(seen.defaultId, wxID_NO);
}

TEST(WxMessageBox, UnattendedRunNeverShowsABox)
{
    BackendGuard guard;
    SetUnattended(false);
    ASSERT_TRUE(InstallWxMessageBackend());
    // Unattended mode is switched on only after install, which refuses in that mode. This way the
    // wx backend is in place while the mode still keeps boxes off the display.
    SetUnattended(true);
    DialogWatcher watcher(wxID_YES);
    testing::internal::CaptureStderr();
    // With no box, each answer is the type's default (No for MB_DEFBUTTON2, OK for the notice),
    // and the texts go to standard error instead.
    EXPECT_EQ(ShowMessage("Delete the record?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(ShowMessage("Cannot open the form."), IDOK);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(watcher.count, 0);
    EXPECT_NE(err.find("Delete the record?"), std::string::npos);
    EXPECT_NE(err.find("Cannot open the form."), std::string::npos);
}

TEST(WxMessageBox, NotInstalledWhenUnattendedOrWithoutDisplay)
{
    BackendGuard guard;
    SetUnattended(true);
    EXPECT_FALSE(InstallWxMessageBackend());

    SetUnattended(false);
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::string saved[2];
    bool had[2] = {};
    // Each variable is saved and unset; an empty value would already count as unset.
    for (int i = 0; i < 2; ++i) {
        if (const char* v = std::getenv(names[i])) {
            had[i] = true;
            saved[i] = v;
        }
        unsetenv(names[i]);
    }
    // EXPECT rather than ASSERT keeps the restoring loop below running whatever the outcome.
    EXPECT_FALSE(DisplayAvailable());
    EXPECT_FALSE(InstallWxMessageBackend());
    for (int i = 0; i < 2; ++i)
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
}

TEST(WxMessageBox, FrameworkLogBoxesGoThroughTheService)
{
    MessageRecorder recorder;
    // SetActiveTarget returns the target it replaces, so restoring the previous one hands back
    // ours for deletion.
    wxLog* previous = wxLog::SetActiveTarget(new MessageServiceLog);
    wxLogError("The file '%s' couldn't be opened.", "a.crf");
    wxLogWarning("Low on disk space.");
    wxLogMessage("Saved.");
    // A status text does not go through ShowMessage, so the recorder gets only three texts, in
    // order.
    wxLogStatus("Ready");
    delete wxLog::SetActiveTarget(previous);

    ASSERT_EQ(recorder.Texts(),
              (std::vector<std::string>{"The file 'a.crf' couldn't be opened.", "Low on disk space.", "Saved."}));
    EXPECT_EQ(recorder.Messages()[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(recorder.Messages()[2].type, MB_OK | MB_ICONINFORMATION);
}

TEST(WxMessageBox, EscOrTheCloseButtonLeavesAYesNoQuestionOpenAndCancelsOrClosesTheOthers)
{
    BackendGuard guard;
    SetUnattended(false);
    ASSERT_TRUE(InstallWxMessageBackend());
    std::string tall;
    for (int i = 0; i < 400; ++i)
        tall += "\tGroupBox:" + std::to_string(i) + "\n";
    struct Case { const char* what; std::string text; unsigned type; std::vector<Act> acts; int answer; };
    // For Yes/No, the first act closes the box, the backend shows it again, and the second act
    // clicks No. Were the box not asked again, the click would never run and the answer would be
    // Yes. Boxes with Cancel end at IDCANCEL, and a notice at OK. The tall texts run the same acts
    // against the scrolling dialog.
    const Case cases[] = {
        {"Esc on Yes/No", "Update the database?", MB_YESNO, {PressEscape, Click(wxID_NO)}, IDNO},
        {"close button on Yes/No", "Update the database?", MB_YESNO, {CloseFromTitleBar, Click(wxID_NO)}, IDNO},
        {"Esc on a tall Yes/No", tall, MB_YESNO, {PressEscape, Click(wxID_NO)}, IDNO},
        {"close button on a tall Yes/No", tall, MB_YESNO, {CloseFromTitleBar, Click(wxID_NO)}, IDNO},
        {"Esc on Yes/No/Cancel", "Save changes?", MB_YESNOCANCEL, {PressEscape}, IDCANCEL},
        {"Esc on a tall Yes/No/Cancel", tall, MB_YESNOCANCEL, {PressEscape}, IDCANCEL},
        {"close button on OK/Cancel", "Continue?", MB_OKCANCEL, {CloseFromTitleBar}, IDCANCEL},
        {"Esc on a notice", "Saved.", MB_OK, {PressEscape}, IDOK},
        {"Esc on a tall notice", tall, MB_OK, {PressEscape}, IDOK},
    };
    for (const auto& c : cases) {
        // A new Person for each case starts with that case's acts and no wait carried over.
        Person person(c.acts);
        EXPECT_EQ(ShowMessage(c.text, c.type | MB_ICONQUESTION), c.answer) << c.what;
        // gaveUp means a box stayed open after its last act and was answered Yes by the timeout.
        EXPECT_FALSE(person.gaveUp) << c.what;
    }
}

TEST(WxMessageBox, AYesNoQuestionThatAHookAnswersCancelEndsAtItsDefault)
{
    // A test's stand-in may answer a box before it shows; such a box is not
    // asked again.
    BackendGuard guard;
    SetUnattended(false);
    ASSERT_TRUE(InstallWxMessageBackend());
    // The backend's own watch is registered after this hook. The box never shows, so the watch
    // sees no Exit, and the Cancel is mapped once, to the default No, without asking again.
    DialogWatcher watcher(wxID_CANCEL);
    EXPECT_EQ(ShowMessage("Update the database?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(watcher.count, 1);
}
