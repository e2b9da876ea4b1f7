// "Select Item(s) Dialog": picks one or several values from a list of
// possible values (the check box dialog's Set Values). Lists travel as texts
// with ";" between the values; the preselection is matched without regard to
// letter case, and the result lists the chosen values in list order.
#pragma once

#include <string>

#include <wx/dialog.h>

class wxListBox;

class CSelItemsDlg : public wxDialog {
public:
    static constexpr int kListId = 5211;
    CSelItemsDlg(std::string possible, std::string preselected, bool multiple, wxWindow* parent);

    wxListBox* List() const noexcept { return m_list; }
    std::string m_result; // after wxID_OK

private:
    void OnOK(wxCommandEvent& event);

    wxListBox* m_list = nullptr;
};
