// The question for the resolution of an opened page image that reports one
// outside 200-600 dpi ("Invalid Scanner Resolution!"): an editable, sorted
// drop-down of the offered resolutions (200 to 600 dpi in steps of 50) with
// 300 chosen. OK takes the value chosen, or any whole number from 200 to 600
// typed; anything else keeps the dialog open after saying what it takes. PageResolutionQuestion
// asks it for the page road, or, in an unattended run, takes 300 dpi without
// asking.
#pragma once

#include <optional>
#include <string>

#include <wx/dialog.h>

#include "workflow/pageroad.h"

class wxComboBox;

class CResolutionDlg : public wxDialog {
public:
    static constexpr int kComboId = 4541;
    // Said when OK is pressed on a text that is no whole number from 200 to 600.
    static constexpr const char* kRefusedText = "Enter a resolution from 200 to 600 dpi as a whole number.";

    explicit CResolutionDlg(wxWindow* parent);

    wxComboBox* Combo() const noexcept { return m_combo; }
    // The text chosen or typed, after OK.
    const std::string& Chosen() const noexcept { return m_chosen; }
    // The resolution chosen or typed, after OK (always from 200 to 600).
    int ChosenDpi() const noexcept { return m_dpi; }

private:
    void OnOK(wxCommandEvent& event);

    wxComboBox* m_combo = nullptr;
    std::string m_chosen;
    int m_dpi = 0;
};

class PageResolutionQuestion final : public workflow::ResolutionQuestion {
public:
    explicit PageResolutionQuestion(wxWindow* parent) : m_parent(parent) {}
    // OK gives the resolution chosen or typed; anything else refuses the page.
    std::optional<int> AskResolution(int reportedDpi) override;

private:
    wxWindow* m_parent;
};
