// The picker of one open document of a kind (form, verification, page image,
// HTML report), used when several are open: lists the titles of the kind's
// open documents that have a view. Two documents of one title are listed
// twice and both entries stand for the one opened later. After wxID_OK the
// accessor of the dialog's kind returns the chosen document (null when none
// was selected); the other accessors return null.
#pragma once

#include <map>
#include <string>

#include "shell/formlistdlg.h"

class wxDocument;

class CSelectDocDlg : public CFormListDlg {
public:
    enum Kind { kForm = 0, kFormValidation = 1, kXFormImage = 2, kHtmlReport = 3 };

    CSelectDocDlg(int kind, wxWindow* parent);

    wxDocument* GetSelectedForm() const { return Selected(kForm); }
    wxDocument* GetSelectedValidation() const { return Selected(kFormValidation); }
    wxDocument* GetSelectedImage() const { return Selected(kXFormImage); }
    wxDocument* GetSelectedReport() const { return Selected(kHtmlReport); }

    const std::string& SelectedTitle() const noexcept { return m_selectedTitle; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void Choose(const std::string& entry) override;
    wxDocument* Selected(int kind) const;

    std::string m_selectedTitle;
    int m_kind;
    std::map<std::string, wxDocument*> m_documents; // title -> document
};
