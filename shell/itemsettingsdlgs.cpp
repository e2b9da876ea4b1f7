/*
 * Four dialogs that edit a form document's settings: choosing or naming a value set, character
 * names, points per item, and the six parts of an image's auto-save name. Each constructor builds
 * its controls, fills them from the document or from the values passed in, and binds OK to a
 * handler. The handler checks the input, stores the answer in members (or, for points, writes it
 * into the items), and closes through EndWithOK.
 */
#include "shell/itemsettingsdlgs.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "formmodel/formsdoc.h"
#include "platform/cp1252.h"
#include "platform/services/dialogfocus.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/dataexchange.h"

namespace {

// List entries with special meaning. Picking kNew lets a new set name be typed; picking kExpected
// fills the name field.
constexpr const char* kNew = "<NEW>";
constexpr const char* kExpected = "<Expected Values>";

// Works for a dialog shown modally or modelessly: the modeless one is hidden with its return code
// set, so callers can read wxID_OK either way.
void EndWithOK(wxDialog& dialog)
{
    if (dialog.IsModal()) {
        dialog.EndModal(wxID_OK);
    } else {
        dialog.SetReturnCode(wxID_OK);
        dialog.Hide();
    }
}

} // namespace

// ---- Save Default Value Set -----------------------------------------------------

CSaveValueSetDlg::CSaveValueSetDlg(const CFormsDoc& doc, bool saveMode, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, saveMode ? "Save Default Value Set" : "Select value set to load"),
      m_doc(doc),
      m_saveMode(saveMode)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, "Default Value Set"), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    m_sets = new wxComboBox(this, kSetsId, wxString(), wxDefaultPosition, wxSize(260, -1), 0, nullptr, wxCB_READONLY);
    column->Add(m_sets, 0, wxEXPAND | wxALL, 8);
    m_nameLabel = new wxStaticText(this, kNameLabelId, "New Set Name");
    column->Add(m_nameLabel, 0, wxLEFT | wxRIGHT, 8);
    m_name = new wxTextCtrl(this, kNameId);
    column->Add(m_name, 0, wxEXPAND | wxALL, 8);
    column->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);

    // In save mode only the two special entries are listed. In load mode the document's set names
    // are listed and the name field is hidden.
    if (saveMode) {
        m_sets->Append(kNew);
        m_sets->Append(kExpected);
    } else {
        m_name->Disable();
        m_nameLabel->Disable();
        m_name->Hide();
        m_nameLabel->Hide();
        for (const std::string& name : doc.m_valueSetNames)
            m_sets->Append(ToWx(name));
    }
    // In save mode this selects "<NEW>". SetSelection sends no combo event, and the name field
    // starts enabled, which matches that entry.
    if (m_sets->GetCount() > 0)
        m_sets->SetSelection(0);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelEndOkValueSet(); }, kSetsId);
    Bind(wxEVT_BUTTON, &CSaveValueSetDlg::OnOK, this, wxID_OK);
}

void CSaveValueSetDlg::OnSelEndOkValueSet()
{
    const wxString entry = m_sets->GetStringSelection();
    const bool isNew = entry == kNew;
    // Selecting "<Expected Values>" disables the name field but fills it. ChangeValue writes the
    // text without raising a text event.
    m_name->Enable(isNew);
    m_nameLabel->Enable(isNew);
    if (entry == kExpected)
        m_name->ChangeValue("Expected Values");
}

void CSaveValueSetDlg::OnOK(wxCommandEvent&)
{
    const std::string entry = FromWx(m_sets->GetStringSelection());
    // Any entry other than "<NEW>" is returned as it is, so in save mode "<Expected Values>" comes
    // back as that list entry, not as the text in the name field.
    if (entry != kNew || !m_saveMode) {
        m_chosenName = entry;
        EndWithOK(*this);
        return;
    }
    DataExchange dx;
    // When DataExchange rejects the field (64 is passed as its limit), the dialog stays open.
    const std::string name = dx.Text(m_name, 64);
    if (dx.Failed())
        return;
    // A name in use is refused, and so is the list's own "<NEW>" entry while
    // the form has sets beside it.
    const auto& sets = m_doc.m_valueSetNames;
    // The comparison is case-sensitive. With sets {"A"}, both "A" and "<NEW>" are refused; with no
    // sets, "<NEW>" is accepted as a name.
    if (std::ranges::find(sets, name) != sets.end() || (name == kNew && !sets.empty())) {
        ShowMessage("The value set name already exists, please choose a new name!", MB_OK | MB_ICONEXCLAMATION);
        m_name->SetFocus();
        return;
    }
    m_chosenName = name;
    EndWithOK(*this);
}

// ---- Set Character Name(s) ------------------------------------------------------

CSetCharNameDlg::CSetCharNameDlg(std::string names, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Set Character Name(s)"), m_names(std::move(names))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, "Character Name(s)"), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    m_edit = new wxTextCtrl(this, kNamesId, ToWx(m_names), wxDefaultPosition, wxSize(260, -1));
    column->Add(m_edit, 0, wxEXPAND | wxALL, 8);
    column->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The edited text is taken as it stands, with no check.
        m_names = FromWx(m_edit->GetValue());
        EndWithOK(*this);
    }, wxID_OK);
}

// ---- Set Form Item Points ---------------------------------------------------------

CItemPointsDlg::CItemPointsDlg(CFormsDoc& doc, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Set Form Item Points"), m_doc(doc)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* numbers = new wxFlexGridSizer(2, 4, 8);
    numbers->Add(new wxStaticText(this, wxID_ANY, "Item(s) Points"));
    numbers->Add(new wxStaticText(this, wxID_ANY, "Total Points"));
    m_itemPoints = new wxTextCtrl(this, kItemPointsId, "0");
    m_total = new wxTextCtrl(this, kTotalId, "0");
    numbers->Add(m_itemPoints);
    numbers->Add(m_total);
    column->Add(numbers, 0, wxALL, 8);
    column->Add(new wxButton(this, kApplyId, "Apply"), 0, wxLEFT, 8);
    column->Add(new wxStaticText(this, wxID_ANY, "Fields"), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    // Sorted and multi-select. Each row carries its item pointer as client data, so sorting does
    // not break the link from row to item.
    m_fields = new wxListBox(this, kFieldsId, wxDefaultPosition, wxSize(280, 200), 0, nullptr,
                             wxLB_SORT | wxLB_EXTENDED | wxLB_ALWAYS_SB);
    column->Add(m_fields, 1, wxEXPAND | wxALL, 8);
    column->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);

    const std::string top = doc.GetTopGroupName();
    // Only check boxes, and text boxes that are not form-id items and are ungrouped or in the top
    // group, are listed. m_points holds the edited values, which reach the items only on OK.
    for (const auto& item : doc.m_items) {
        int points = 0;
        if (auto* check = dynamic_cast<CCheckBox*>(item.get()))
            points = check->m_points;
        else if (auto* box = dynamic_cast<CTextBox*>(item.get());
                 box && !IsFormIdItem(box) && (!box->HasGroup() || box->GetGroupName() == top))
            points = box->m_points;
        else
            continue;
        m_fields->Append(ToWx(item->m_name), static_cast<void*>(item.get()));
        m_points[item.get()] = points;
    }
    ShowTotal();
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelChangeFields(); }, kFieldsId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, kApplyId);
    Bind(wxEVT_BUTTON, &CItemPointsDlg::OnOK, this, wxID_OK);
}

void CItemPointsDlg::ShowTotal()
{
    // Summed in long long, so many items at up to 100 points each cannot overflow.
    long long sum = 0;
    for (const auto& [item, points] : m_points)
        sum += points;
    m_total->ChangeValue(std::to_string(sum));
}

void CItemPointsDlg::OnSelChangeFields()
{
    // Shows the largest points among the selected rows. With nothing selected it shows 0.
    int largest = 0;
    for (unsigned i = 0; i < m_fields->GetCount(); ++i)
        if (m_fields->IsSelected(static_cast<int>(i)))
            largest = std::max(largest, m_points[static_cast<CFormItem*>(m_fields->GetClientData(i))]);
    m_itemPoints->ChangeValue(std::to_string(largest));
}

bool CItemPointsDlg::ReadNumbers(int& points)
{
    DataExchange dx;
    // Item points must lie in 0 to 100. The total is only range-checked against 0 to 30000; its
    // value is discarded.
    points = dx.Int(m_itemPoints, 0, 100);
    dx.Int(m_total, 0, 30000);
    return !dx.Failed();
}

bool CItemPointsDlg::OnApply()
{
    int points = 0;
    if (!ReadNumbers(points))
        return false;
    // Only selected rows change. For example, two selected items holding 2 and 5 both become 3
    // after Apply with 3, and the total is recomputed.
    for (unsigned i = 0; i < m_fields->GetCount(); ++i)
        if (m_fields->IsSelected(static_cast<int>(i)))
            m_points[static_cast<CFormItem*>(m_fields->GetClientData(i))] = points;
    ShowTotal();
    return true;
}

void CItemPointsDlg::OnOK(wxCommandEvent&)
{
    int points = 0;
    // Both fields are validated, but a value typed in Item(s) Points reaches the items only
    // through Apply. OK writes the values held in m_points.
    if (!ReadNumbers(points))
        return;
    for (const auto& [item, value] : m_points) {
        if (auto* check = dynamic_cast<CCheckBox*>(item))
            check->m_points = value;
        else if (auto* box = dynamic_cast<CTextBox*>(item))
            box->m_points = value;
    }
    EndWithOK(*this);
}

// ---- Set Image Auto Save Name --------------------------------------------------------

CSetImageSaveName::CSetImageSaveName(const CFormsDoc& doc, const std::array<std::string, 6>& parts, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Set Image Auto Save Name"), m_parts(parts)
{
    // The three fixed entries always come first, before the form's fields.
    std::vector<std::string> entries{"[Form Name]", "[Current Date Time]", "[None]"};
    const std::string top = doc.GetTopGroupName();
    for (const auto& item : doc.m_items) {
        const CFormItem* i = item.get();
        const bool inTopOrNone = !i->HasGroup() || i->GetGroupName() == top;
        bool offered = false;
        // Check boxes are offered unless they allow multiple selection, whatever their group. Text
        // boxes are offered except form-id items, and only when ungrouped or in the top group;
        // bar-code boxes follow the same group rule.
        if (const auto* check = dynamic_cast<const CCheckBox*>(i))
            offered = !check->m_multipleSelection;
        else if (dynamic_cast<const CTextBox*>(i))
            offered = !IsFormIdItem(i) && inTopOrNone;
        else if (dynamic_cast<const CBarCodeBox*>(i))
            offered = inTopOrNone;
        // The name the field is looked up by when the page is saved: a
        // grouped item's carries its group, so each line of a table is
        // offered apart.
        if (offered)
            entries.push_back(i->GetDisplayName());
    }
    wxArrayString choices;
    for (const std::string& e : entries)
        choices.Add(ToWx(e));

    // Parts 1, 2, 3 in the top row, 4, 5, 6 below; the combos' ids follow the resource.
    constexpr std::array<const char*, 6> labels{"Field/Text 1", "Field/Text 2", "Field/Text 3",
                                                "Field/Text 4", "Field/Text 5", "Field/Text 6"};
    // Each combo as wide as its longest entry with the drop-down button beside it.
    int widest = 0;
    for (const wxString& choice : choices)
        widest = std::max(widest, GetTextExtent(choice).GetWidth());
    // The width is never below 160; FromDIP(60) leaves room beside the widest entry for the
    // drop-down button.
    const int comboWidth = std::max(160, widest + FromDIP(60));
    auto* grid = new wxFlexGridSizer(3, 4, 8);
    for (std::size_t row = 0; row < 2; ++row) {
        for (std::size_t col = 0; col < 3; ++col)
            grid->Add(new wxStaticText(this, wxID_ANY, labels[row * 3 + col]));
        for (std::size_t col = 0; col < 3; ++col) {
            const std::size_t part = row * 3 + col;
            // wxCB_SORT reorders the entries, so matching later is done by text, not by position.
            auto* combo = new wxComboBox(this, kPartIds[part], wxString(), wxDefaultPosition, wxSize(comboWidth, -1),
                                         choices, wxCB_READONLY | wxCB_SORT);
            m_combos[part] = combo;
            grid->Add(combo, 1, wxEXPAND);
        }
    }
    for (std::size_t part = 0; part < 6; ++part) {
        // An empty part takes a default: part 1 shows [Form Name], part 2 [Current Date Time], and
        // parts 3 to 6 [None].
        std::string wanted = m_parts[part];
        if (wanted.empty())
            wanted = part == 0 ? "[Form Name]" : part == 1 ? "[Current Date Time]" : "[None]";
        wxComboBox* combo = m_combos[part];
        // The match ignores case through cp1252. A stored name that is no longer on the form
        // leaves the combo with no selection.
        combo->SetSelection(wxNOT_FOUND);
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            if (Cp1252EqualNoCase(FromWx(combo->GetString(i)), wanted)) {
                combo->SetSelection(static_cast<int>(i));
                break;
            }
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND | wxALL, 8);
    column->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, &CSetImageSaveName::OnOK, this, wxID_OK);
}

void CSetImageSaveName::OnOK(wxCommandEvent&)
{
    for (std::size_t part = 0; part < 6; ++part) {
        const int selected = m_combos[part]->GetSelection();
        // A combo with no selection is stored as an empty string, which the constructor turns back
        // into that part's default the next time the dialog opens.
        m_parts[part] = selected == wxNOT_FOUND ? std::string() : FromWx(m_combos[part]->GetString(
                                                                      static_cast<unsigned>(selected)));
    }
    EndWithOK(*this);
}
