// The start-up splash window: a picture, a line about the program and the
// status line (control 4631, "Loading ..." at first) that start-up sets to
// the name of each step. Modeless and without a caption; it shows itself
// when created and lives until start-up destroys it. It is an ordinary
// window, not kept above others: a message box or dialog of start-up (the
// questions of a file named on the command line) comes in front of it.
#pragma once

#include <string_view>

#include <wx/dialog.h>

class wxStaticText;

class CSplashDlg : public wxDialog {
public:
    static constexpr int kStatusLineId = 4631;

    explicit CSplashDlg(wxWindow* parent);

    // Sets the status line and repaints it at once.
    void SetStatusLine(std::string_view text);
    wxString StatusLine() const;

private:
    wxStaticText* m_statusLine = nullptr;
};
