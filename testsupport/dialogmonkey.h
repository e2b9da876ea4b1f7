// For GUI tests: a dialog of ours handled as a careless user would, with
// values picked at random. FillAtRandom sets each control (left as it stands
// one time in three): texts from a pool of numbers in and out of range, empty,
// long and odd texts; any entry of a list; check boxes and radio buttons at
// random. PressAnyButton clicks one of the dialog's own enabled buttons other
// than OK, Cancel and those left out (Add, Remove, Move Up, Browse...).
// AcceptEveryDialog answers every dialog with OK, as it stands or after such
// random work; the desktop's own choosers are not ours to fill.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/ctrlsub.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/textentry.h>

#include "testsupport/modaldriver.h"

namespace ordavo::testsupport {

// Whether the dialog is one of the desktop's file, folder, colour or font
// choosers, which a user cannot accept with nothing chosen.
inline bool IsDesktopChooser(wxDialog& dialog)
{
    return dynamic_cast<wxFileDialog*>(&dialog) || dynamic_cast<wxDirDialog*>(&dialog) ||
           dynamic_cast<wxColourDialog*>(&dialog) || dynamic_cast<wxFontDialog*>(&dialog);
}

inline int AnyBelow(std::mt19937& random, int below)
{
    return static_cast<int>(random() % static_cast<unsigned>(below));
}

inline void FillAtRandom(wxWindow& window, std::mt19937& random)
{
    static const char* const texts[] = {"", "0", "1", "2", "5", "12", "0.5", "-1", "14", "99", "100000",
                                        "2147483648", "1e309", "abc", "A;B", "x y", "%s%n", "'\"",
                                        "\xc3\x84\xc3\xb6", "Name", "NONE"};
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel())
            continue;
        if (AnyBelow(random, 3) == 0) {
            // Left as it stands.
        } else if (auto* check = dynamic_cast<wxCheckBox*>(child); check && check->IsEnabled()) {
            check->SetValue(AnyBelow(random, 2) == 0);
        } else if (auto* radio = dynamic_cast<wxRadioButton*>(child); radio && radio->IsEnabled()) {
            radio->SetValue(true);
        } else if (auto* list = dynamic_cast<wxItemContainer*>(child);
                   list && child->IsEnabled() && list->GetCount() > 0 && AnyBelow(random, 2) == 0) {
            list->SetSelection(AnyBelow(random, static_cast<int>(list->GetCount())));
        } else if (auto* entry = dynamic_cast<wxTextEntry*>(child); entry && entry->IsEditable()) {
            const int pick = AnyBelow(random, static_cast<int>(std::size(texts)) + 1);
            entry->ChangeValue(pick < static_cast<int>(std::size(texts)) ? wxString::FromUTF8(texts[pick])
                                                                        : wxString(300, 'W'));
        }
        FillAtRandom(*child, random);
    }
}

inline void CollectButtons(wxWindow& window, const std::vector<int>& leftOut, std::vector<wxButton*>& buttons)
{
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel())
            continue;
        if (auto* button = dynamic_cast<wxButton*>(child);
            button && button->IsEnabled() && button->GetId() != wxID_OK && button->GetId() != wxID_CANCEL &&
            std::find(leftOut.begin(), leftOut.end(), button->GetId()) == leftOut.end())
            buttons.push_back(button);
        CollectButtons(*child, leftOut, buttons);
    }
}

inline void PressAnyButton(wxDialog& dialog, std::mt19937& random, const std::vector<int>& leftOut = {})
{
    std::vector<wxButton*> buttons;
    CollectButtons(dialog, leftOut, buttons);
    if (buttons.empty())
        return;
    wxButton* button = buttons[static_cast<std::size_t>(AnyBelow(random, static_cast<int>(buttons.size())))];
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// A few rounds of values and button clicks, then values once more: the state
// in which the caller presses OK.
inline void WorkAtRandom(wxDialog& dialog, std::mt19937& random, const std::vector<int>& leftOut = {})
{
    for (int round = AnyBelow(random, 4); round > 0; --round) {
        FillAtRandom(dialog, random);
        PressAnyButton(dialog, random, leftOut);
    }
    FillAtRandom(dialog, random);
}

// Answers each dialog of ours with OK once it is set up: as it stands, as a
// user who reads and accepts every dialog would, or, while random points at a
// generator, after WorkAtRandom (never clicking the buttons left out);
// prepare, when set, then puts in what a test asks for. A dialog that refuses
// its values, one without OK and the desktop's choosers are cancelled. A
// dialog opened from within an accepted one is answered the same way, up to a
// depth of three. Every dialog's title is remembered in order.
class AcceptEveryDialog : public wxModalDialogHook {
public:
    AcceptEveryDialog() { Register(); }
    ~AcceptEveryDialog() override { Unregister(); }
    AcceptEveryDialog(const AcceptEveryDialog&) = delete;
    AcceptEveryDialog& operator=(const AcceptEveryDialog&) = delete;

    std::mt19937* random = nullptr;
    std::vector<int> leftOutButtons;
    std::function<void(wxDialog&)> prepare;
    std::vector<std::string> titles;

    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle().utf8_string());
        if (m_depth >= 3 || IsDesktopChooser(*dialog) || !dialog->FindWindow(wxID_OK))
            return wxID_CANCEL;
        ++m_depth;
        dialog->InitDialog();
        if (random)
            WorkAtRandom(*dialog, *random, leftOutButtons);
        if (prepare)
            prepare(*dialog);
        dialog->SetReturnCode(0);
        Press(*dialog, wxID_OK);
        --m_depth;
        return dialog->GetReturnCode() == wxID_OK ? wxID_OK : wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    int m_depth = 0;
};

} // namespace ordavo::testsupport
