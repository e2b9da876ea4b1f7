/*
 * Builds the list dialog shared by the form choosers and hands its OK to the derived dialog. The
 * derived dialog fills the list through ClearEntries, AddEntry and SelectFirst, then OnOK passes
 * the selected text to its Choose.
 */
#include "shell/formlistdlg.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/services/dialogfocus.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/sortedlist.h"

CFormListDlg::CFormListDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Open Form Database")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, "Select Form Name"), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    m_list = new wxListBox(this, kListId, wxDefaultPosition, wxDLG_UNIT(this, wxSize(237, 180)), 0, nullptr,
                           wxLB_SINGLE | wxLB_ALWAYS_SB);
    column->Add(m_list, 1, wxEXPAND | wxALL, 10);
    column->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);
    CentreOnParent();

    Bind(wxEVT_BUTTON, &CFormListDlg::OnOK, this, wxID_OK);
}

void CFormListDlg::ClearEntries()
{
    m_list->Clear();
}

void CFormListDlg::AddEntry(std::string_view text)
{
    // The list box has no wxLB_SORT style, so InsertInListOrder decides where each entry goes.
    InsertInListOrder(*m_list, text);
}

void CFormListDlg::SelectFirst()
{
    if (m_list->GetCount() > 0)
        m_list->SetSelection(0);
}

void CFormListDlg::OnOK(wxCommandEvent&)
{
    const int selected = m_list->GetSelection();
    // The dialog ends with wxID_OK before the selection is checked. With no selection the message
    // appears after the dialog has closed, and Choose is not called.
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
    if (selected == wxNOT_FOUND) {
        ShowMessage("Please select a form!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    Choose(FromWx(m_list->GetString(static_cast<unsigned>(selected))));
}
