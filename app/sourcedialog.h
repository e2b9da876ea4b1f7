// The scanner's own dialog, which SANE sources do not bring with them: the
// opened source's options as controls (a check box for a switch, a choice of
// the allowed values, else a text field; the option's explanation as its
// tip), "Scan" to set what the user changed and start the scan, or Cancel.
// A value the source refuses is reported through the message service and the
// dialog stays open on that control. Shown by the scanning run when
// ShowScannerUI is set.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "imaging/scanner/sanedevice.h"

class CSourceDialog : public wxDialog {
public:
    CSourceDialog(wxWindow* parent, scan::Device& source);

    // The control of a source option (null when the dialog has none for it).
    wxWindow* ControlOf(const std::string& option) const;

private:
    struct Field {
        scan::OptionInfo option;
        wxWindow* control;
    };
    static std::string ValueText(const Field& field);
    void OnScan(wxCommandEvent& event);

    scan::Device& m_source;
    std::vector<Field> m_fields;
};
