// Database > Open Form Database: lists the forms of the form folder by file
// title, with the database name when it differs from the title and
// showDatabase is set ("Invoice [Database: Sales2003]"). After wxID_OK the
// selected form is the chosen form's file title, or empty when none was
// selected ("Please select a form!" said so).
#pragma once

#include <map>
#include <string>

#include "shell/formlistdlg.h"

class COpenFormDbDlg : public CFormListDlg {
public:
    COpenFormDbDlg(bool showDatabase, wxWindow* parent);

    const std::string& SelectedForm() const noexcept { return m_selectedForm; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void Choose(const std::string& entry) override;

    std::string m_selectedForm;
    bool m_showDatabase;
    std::map<std::string, std::string> m_titles; // list label -> form file title
};
