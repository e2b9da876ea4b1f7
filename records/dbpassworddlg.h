// The "Database Password" dialog: one masked edit of at most 16 characters,
// whose OK refuses a password with a letter the program's text cannot hold
// (no password can have one). With the batch flag it asks for the password of
// a whole scanning run. The
// password is never written anywhere; it lives in the dialog until it is
// destroyed.
#pragma once

#include <optional>
#include <string>

#include <wx/dialog.h>

#include "database/dbpassword.h"

class wxTextCtrl;

class CDbPasswordDlg : public wxDialog {
public:
    static constexpr int kMaxLength = 16;
    static constexpr int kPasswordEditId = 4960;

    CDbPasswordDlg(bool batch, wxWindow* parent);
    // What was typed (program text).
    std::string Password() const;

private:
    wxTextCtrl* m_edit = nullptr;
};

// The prompt the database code asks through: the dialog above, modally.
class WxPasswordPrompt : public DatabasePasswordPrompt {
public:
    explicit WxPasswordPrompt(wxWindow* parent = nullptr) : m_parent(parent) {}
    std::optional<std::string> AskPassword(bool batch) override;

private:
    wxWindow* m_parent;
};
