// File > Print Forms: a drop-down list of the forms of the form folder (by
// file title, sorted); OK closes the dialog and opens the chosen form in the
// "Form" document type to preview its blank print. OK without a form says
// "Form name is missing!" and prints nothing.
#pragma once

#include <string>
#include <string_view>

#include <wx/dialog.h>

class wxChoice;

class CPrintFormDlg : public wxDialog {
public:
    static constexpr int kFormListId = 4637;

    explicit CPrintFormDlg(wxWindow* parent);

    wxChoice* FormList() const noexcept { return m_formList; }
    // The form chosen at OK (empty when none).
    const std::string& FormName() const noexcept { return m_formName; }

    // Opens the form file of that title in the form folder through the "Form"
    // document type and has its first view preview the blank print.
    static void PrintForm(std::string_view name);

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnOK(wxCommandEvent& event);

    wxChoice* m_formList = nullptr;
    std::string m_formName;
};
