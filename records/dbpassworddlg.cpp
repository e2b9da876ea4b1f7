/*
 * Builds the password dialog with a masked edit capped at kMaxLength and a standard OK and Cancel
 * row, and wraps it as the prompt the database code calls.
 */
#include "records/dbpassworddlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/wxtext.h"
#include "shell/dataexchange.h"

CDbPasswordDlg::CDbPasswordDlg(bool batch, wxWindow* parent) : wxDialog(parent, wxID_ANY, "Database Password")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                batch ? "Enter Batch Database Password\nOr Press OK If No Password!"
                                      : "Enter Database Password"),
               0, wxALL, 8);
    m_edit = new wxTextCtrl(this, kPasswordEditId, wxString(), wxDefaultPosition, wxSize(220, -1), wxTE_PASSWORD);
    m_edit->SetMaxLength(kMaxLength);
    sizer->Add(m_edit, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(sizer);
    m_edit->SetFocus();
    // Only OK is bound here: DataExchange checks the edit's text and, when it fails, the dialog
    // stays open; Cancel keeps wxDialog's default handling.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        DataExchange dx;
        dx.Password(m_edit, kMaxLength);
        if (dx.Failed())
            return;
        SetReturnCode(wxID_OK);
        EndDialog(wxID_OK);
    }, wxID_OK);
}

std::string CDbPasswordDlg::Password() const
{
    return FromWx(m_edit->GetValue());
}

std::optional<std::string> WxPasswordPrompt::AskPassword(bool batch)
{
    CDbPasswordDlg dlg(batch, m_parent);
    // Anything but OK, such as Cancel or closing the window, yields no password, which callers
    // read as a cancelled prompt.
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    return dlg.Password();
}
