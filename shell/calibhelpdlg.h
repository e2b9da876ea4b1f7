// The calibration help: how to calibrate scanner, printer and pen with the
// calibration form, with three example images of scanned fields. Opened from
// Scan > Calibration Help with its check box hidden, and before a scan with
// "Don't show this message again!" shown; OK with that box ticked writes
// "Calibration" / HideHelpMsg = 1 (a write that fails is said). Cancel writes
// nothing.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;

class CCalibHelpDlg : public wxDialog {
public:
    static constexpr int kDontShowAgainId = 4683;

    CCalibHelpDlg(wxWindow* parent, bool hideCheckBox);

    wxCheckBox* DontShowAgain() const noexcept { return m_dontShowAgainBox; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnOK(wxCommandEvent& event);

    bool m_hideCheckBox;
    bool m_dontShowAgain = false;
    wxCheckBox* m_dontShowAgainBox = nullptr;
};
