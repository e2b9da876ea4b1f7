// The question for the resolution of an opened page image that reports one
// outside 200-600 dpi ("Invalid Scanner Resolution!"): an editable, sorted
// drop-down of 200 to 600 in steps of 50 with 300 chosen; the text chosen or
// typed is read after OK. PageResolutionQuestion asks it for the page road,
// or, in an unattended run, takes 300 dpi without asking.
#pragma once

#include <optional>
#include <string>

#include <wx/dialog.h>

#include "workflow/pageroad.h"

class wxComboBox;

class CResolutionDlg : public wxDialog {
public:
    static constexpr int kComboId = 4541;

    explicit CResolutionDlg(wxWindow* parent);

    wxComboBox* Combo() const noexcept { return m_combo; }
    // The text chosen or typed, after OK.
    const std::string& Chosen() const noexcept { return m_chosen; }

private:
    void OnOK(wxCommandEvent& event);

    wxComboBox* m_combo = nullptr;
    std::string m_chosen;
};

class PageResolutionQuestion final : public workflow::ResolutionQuestion {
public:
    explicit PageResolutionQuestion(wxWindow* parent) : m_parent(parent) {}
    // OK gives the text read as a whole number (as atol reads it); anything
    // else refuses the page.
    std::optional<int> AskResolution(int reportedDpi) override;

private:
    wxWindow* m_parent;
};
