// The "Open Form Database" dialog frame shared by the form-database chooser
// and the open-document picker: the label "Select Form Name", a sorted
// single-choice list (control 4639), OK and Cancel. OK always ends the dialog
// with wxID_OK; without a selection it then says "Please select a form!" and
// chooses nothing, else the derived dialog takes the selected entry.
#pragma once

#include <string>
#include <string_view>

#include <wx/dialog.h>

class wxListBox;

class CFormListDlg : public wxDialog {
public:
    static constexpr int kListId = 4639;

    explicit CFormListDlg(wxWindow* parent);

    wxListBox* List() const noexcept { return m_list; }

protected:
    // Empties the list; entries are then kept in list order (ListOrderLess).
    void ClearEntries();
    void AddEntry(std::string_view text);
    // Selects the first entry, when there is one.
    void SelectFirst();

    // Called by OK with the selected entry's text.
    virtual void Choose(const std::string& entry) = 0;

private:
    void OnOK(wxCommandEvent& event);

    wxListBox* m_list = nullptr;
};
