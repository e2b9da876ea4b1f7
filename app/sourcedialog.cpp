/*
 * Shows an opened SANE source's options as a grid of controls and writes the user's changes back
 * to that source before a scan. The constructor reads the options once and keeps each one, with
 * its control, in m_fields. OnScan compares each control's text with the value read then, and
 * sends only the settable values that changed. The first value the source refuses stops the loop
 * and keeps the dialog open on that control. ControlOf finds a control by option name.
 */
#include "app/sourcedialog.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/services/dialogfocus.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"

namespace {

using scan::NumberText;

// The values a choice offers: the source's list, when it has one.
std::vector<std::string> Choices(const scan::OptionInfo& o)
{
    // A list of texts is returned as it is, and a numeric list is turned into text. A range, or no
    // constraint, gives an empty list, so the constructor falls back to a text field.
    if (o.constraint.kind == scan::OptionConstraint::Kind::Texts)
        return o.constraint.texts;
    std::vector<std::string> values;
    if (o.constraint.kind == scan::OptionConstraint::Kind::List)
        for (const double v : o.constraint.values)
            values.push_back(NumberText(v));
    return values;
}

std::string Tip(const scan::OptionInfo& o)
{
    std::string tip = o.description;
    // The range goes on a line of its own below the description; with no description, the range
    // line is the whole tip.
    if (o.constraint.kind == scan::OptionConstraint::Kind::Range)
        tip += (tip.empty() ? "" : "\n") + NumberText(o.constraint.min) + " to " + NumberText(o.constraint.max) +
               (o.unit.empty() ? "" : " " + o.unit);
    return tip;
}

} // namespace

CSourceDialog::CSourceDialog(wxWindow* parent, scan::Device& source)
    : wxDialog(parent, wxID_ANY, ToWx(source.Name()), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_source(source)
{
    auto* area = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 4));
    grid->AddGrowableCol(1);
    for (scan::OptionInfo& o : source.Options()) {
        // Button options have no value to show or set, so they get no row.
        if (o.type == scan::OptionInfo::Type::Button)
            continue;
        wxWindow* control = nullptr;
        const std::vector<std::string> choices = Choices(o);
        if (o.type == scan::OptionInfo::Type::Bool) {
            auto* check = new wxCheckBox(area, wxID_ANY, wxString());
            // A switch is read as "yes"; ValueText writes "yes" or "no" back, so an untouched box
            // compares equal to the stored value.
            check->SetValue(o.value == "yes");
            control = check;
        } else if (!choices.empty()) {
            auto* choice = new wxChoice(area, wxID_ANY);
            for (const std::string& c : choices)
                choice->Append(ToWx(c));
            // A current value missing from the list leaves nothing selected. ValueText then
            // returns the stored value, so the option does not count as changed.
            choice->SetStringSelection(ToWx(o.value));
            control = choice;
        } else {
            control = new wxTextCtrl(area, wxID_ANY, ToWx(o.value), wxDefaultPosition, wxSize(240, -1));
        }
        const std::string label = o.title + (o.unit.empty() ? "" : " (" + o.unit + ")");
        grid->Add(new wxStaticText(area, wxID_ANY, ToWx(label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
        control->SetToolTip(ToWx(Tip(o)));
        // Unsettable options are shown but disabled, and OnScan skips them as well.
        control->Enable(o.settable);
        // The option is moved into m_fields only after its control is built, so o is not read
        // after this line.
        m_fields.push_back({std::move(o), control});
    }
    area->SetSizer(grid);
    area->SetScrollRate(0, 10);
    area->FitInside();
    // As tall as the options need, up to 560 pixels; more of them scroll.
    const wxSize need = grid->GetMinSize();
    area->SetMinSize(wxSize(need.x + 24, std::min(need.y + 8, 560)));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(area, 1, wxEXPAND | wxALL, 8);
    column->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    // Only the label changes; the id stays wxID_OK, so the binding below and the dialog's return
    // code still apply.
    if (wxWindow* scan = FindWindow(wxID_OK))
        scan->SetLabel("Scan");
    Bind(wxEVT_BUTTON, &CSourceDialog::OnScan, this, wxID_OK);
}

wxWindow* CSourceDialog::ControlOf(const std::string& option) const
{
    for (const Field& f : m_fields)
        if (f.option.name == option)
            return f.control;
    return nullptr;
}

std::string CSourceDialog::ValueText(const Field& field)
{
    if (auto* check = dynamic_cast<wxCheckBox*>(field.control))
        return check->GetValue() ? "yes" : "no";
    if (auto* choice = dynamic_cast<wxChoice*>(field.control)) // none chosen: a value outside the list, kept
        return choice->GetSelection() == wxNOT_FOUND ? field.option.value : FromWx(choice->GetStringSelection());
    if (auto* text = dynamic_cast<wxTextCtrl*>(field.control))
        return FromWx(text->GetValue());
    // A control of none of these kinds gives back the stored value, which counts as no change.
    return field.option.value;
}

void CSourceDialog::OnScan(wxCommandEvent& event)
{
    for (const Field& f : m_fields) {
        const std::string value = ValueText(f);
        // Options are sent in the source's order. Unchanged values are not sent again.
        if (!f.option.settable || value == f.option.value)
            continue;
        // A refusal returns without Skip, so the dialog stays open; values accepted earlier in
        // this loop remain set on the source.
        if (!m_source.SetFromText(f.option.name, value)) {
            ShowMessage("The scanner does not take " + f.option.title + " \"" + value + "\": " + m_source.Error(),
                        MB_OK | MB_ICONEXCLAMATION);
            f.control->SetFocus();
            return;
        }
    }
    SetReturnCode(wxID_OK);
    event.Skip(); // the dialog's own OK ends it
}
