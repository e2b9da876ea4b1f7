// The "Field Delimiter" group of the export and import dialogs: the radio
// buttons "Comma", "Tab" and " Space" (ids first, first + 1, first + 2),
// Comma checked.
#pragma once

class wxRadioButton;
class wxStaticBoxSizer;
class wxWindow;

namespace records {

wxStaticBoxSizer* MakeDelimiterRadios(wxWindow* parent, int firstId, wxRadioButton* (&radios)[3]);

} // namespace records
