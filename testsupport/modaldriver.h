// For GUI tests: every modal dialog (and message dialog of wx) that a test
// runs is handed to the next queued step instead of waiting for a person.
// A step gets the dialog before it is shown: it can initialise it
// (InitDialog), set its controls, press its buttons (Press) and returns the
// result ShowModal gives back. Without a queued step the dialog is cancelled.
// Every dialog's title is remembered in order.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace ordavo::testsupport {

class ModalDriver : public wxModalDialogHook {
public:
    using Step = std::function<int(wxDialog&)>;

    ModalDriver() { Register(); }
    ~ModalDriver() override { Unregister(); }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    void Then(Step step) { m_steps.push_back(std::move(step)); }

    const std::vector<std::string>& Titles() const noexcept { return m_titles; }
    bool AllStepsTaken() const noexcept { return m_steps.empty(); }

    int Enter(wxDialog* dialog) override
    {
        m_titles.push_back(dialog->GetTitle().utf8_string());
        if (m_steps.empty())
            return wxID_CANCEL;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        return step(*dialog);
    }
    void Exit(wxDialog*) override {}

private:
    std::deque<Step> m_steps;
    std::vector<std::string> m_titles;
};

// Sends the click of the button (or check box) with that id to the window's
// handlers, as a click on the control would.
inline void Press(wxWindow& window, int id, wxEventType type = wxEVT_BUTTON)
{
    wxCommandEvent click(type, id);
    click.SetEventObject(window.FindWindow(id));
    window.ProcessWindowEvent(click);
}

// A step for a file dialog: chooses path and answers OK. The native dialog
// takes the name in its own time, so this waits (up to ten seconds, however
// loaded the machine) until the dialog gives the name back.
inline int ChooseFile(wxDialog& dialog, const wxString& path)
{
    auto& files = dynamic_cast<wxFileDialog&>(dialog);
    files.SetPath(path);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (files.GetPath().empty() && std::chrono::steady_clock::now() < deadline) {
        wxYield();
        wxMilliSleep(5);
    }
    return wxID_OK;
}

} // namespace ordavo::testsupport
