/*
 * Builds the resolution dialog from the offered resolutions and checks the typed or chosen text on
 * OK. PageResolutionQuestion shows the dialog, or answers without it in an unattended run.
 */
#include "documents/resolutiondlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "imaging/page/offeredresolution.h"
#include "platform/services/dialogfocus.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"

CResolutionDlg::CResolutionDlg(wxWindow* parent) : wxDialog(parent, 4540, "Invalid Scanner Resolution!")
{
    wxArrayString choices;
    for (const int dpi : OfferedResolutions())
        choices.Add(wxString::Format("%d", dpi));
    m_combo = new wxComboBox(this, kComboId, "", wxDefaultPosition, wxDefaultSize, choices, wxCB_DROPDOWN | wxCB_SORT);
    const int preselected = m_combo->FindString("300");
    // 300 is chosen when it is offered; otherwise the first entry is.
    m_combo->SetSelection(preselected != wxNOT_FOUND ? preselected : 0);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Enter Correct Image Resolution!"), 0, wxALL, 8);
    sizer->Add(m_combo, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    sizer->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &CResolutionDlg::OnOK, this, wxID_OK);
}

void CResolutionDlg::OnOK(wxCommandEvent& event)
{
    const std::string text = FromWx(m_combo->GetValue());
    const std::optional<int> dpi = ChosenResolution(text);
    // Returning without Skip keeps the dialog open, because the default OK handling that closes it
    // never runs.
    if (!dpi) {
        // No page is read outside that range.
        ShowMessage(kRefusedText, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_chosen = text;
    m_dpi = *dpi;
    // Skip lets the default handling end the dialog with wxID_OK once the value is stored.
    event.Skip();
}

std::optional<int> PageResolutionQuestion::AskResolution(int reportedDpi)
{
    // Nobody is there to answer: the preselected answer.
    if (IsUnattended())
        return workflow::PreselectedResolution().AskResolution(reportedDpi);
    CResolutionDlg dialog(m_parent);
    // Cancel, or closing the dialog, refuses the page.
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.ChosenDpi();
}
