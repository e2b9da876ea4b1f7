/*
 * Builds the three delimiter radio buttons inside a labelled box and hands them back through
 * radios for the caller to read.
 */
#include "records/delimiterradios.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace records {

wxStaticBoxSizer* MakeDelimiterRadios(wxWindow* parent, int firstId, wxRadioButton* (&radios)[3])
{
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, parent, "Field Delimiter");
    const char* labels[] = {"Comma", "Tab", " Space"};
    for (int i = 0; i < 3; ++i) {
        radios[i] = new wxRadioButton(group->GetStaticBox(), firstId + i, labels[i], wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        group->Add(radios[i], 0, wxALL, 4);
    }
    radios[0]->SetValue(true);
    return group;
}

} // namespace records
