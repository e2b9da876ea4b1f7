/*
 * Builds and runs the check box attribute dialog. The constructor fills two columns of controls
 * from the data, notes the shown lengths and binds each button, list, combo and check box to its
 * handler. The list box is the working copy of the labels: add, remove, replace and move edit it.
 * Adding, removing or replacing a label, a change of label font or size, and a change of position
 * or layout call ComputeLabelLayout, which rewrites Spacing and Line Spacing. Font changes go to
 * the dialog's own LOGFONT copies. Only OnOK writes them and every other value into the data, and
 * only after all its checks pass.
 */
#include "designer/dialogs/checkboxattrdlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include "database/validation.h"
#include "designer/dialogs/labellayout.h"
#include "formmodel/formsdoc.h"
#include "platform/cp1252.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/selitemsdlg.h"

using namespace formdialogs;

namespace {

// Label position names indexed by the stored position; the constructor shows "Right" (index 2) for
// a stored index outside 0 to 3.
constexpr const char* kPositions[] = {"Top", "Bottom", "Right", "Left"};

// Puts ';' between parts and nothing at the ends: {"A", "B"} gives "A;B", {"A"} gives "A", an
// empty vector gives "".
std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i ? ";" : "") + parts[i];
    return text;
}

} // namespace

// The two LOGFONTs are copies, so the font dialog and the size combos change them without touching
// data until OnOK copies them back.
CCheckBoxAttributesDlg::CCheckBoxAttributesDlg(wxWindow* parent, double ppi, const CFormsDoc& doc,
                                               const CCheckBox* item, CheckBoxAttributes& data)
    : CAttribDialog(parent, "Check Box Attributes", ppi),
      m_doc(doc),
      m_item(item),
      m_data(data),
      m_metric(doc.m_metricUnits == 1),
      m_totalHeight(FormTotalHeight(doc)),
      m_titleFont(data.m_titleFont),
      m_labelFont(data.m_labelFont)
{
    const CheckBoxAttributes& a = data;
    auto* body = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    wxFlexGridSizer* left = Grid();
    Edit(left, "Field Name", kFieldName, a.m_fieldName);
    Edit(left, "Title", kTitle, a.m_title);
    Edit(left, "Title Font", kTitleFontName, a.m_titleFont.lfFaceName, wxTE_READONLY);
    left->AddSpacer(0);
    left->Add(new wxButton(this, kTitleFont, "&Font"));
    // Font sizes, border width and line width show as plain integers in their editable combos.
    Combo(left, "Title Font Size", kTitleFontSize, FontSizeList(), true, std::to_string(a.m_titleFontSize));
    Swatch(left, "Title Color", kTitleColor, kTitleColors, "C&olors", a.m_titleColor);
    Combo(left, "Border Width", kBorderWidth, WidthList(), true, std::to_string(a.m_borderWidth));
    Swatch(left, "Border Color", kBorderColor, kBorderColors, "&Colors", a.m_borderColor);
    Combo(left, "Line Width", kLineWidth, WidthList(5), true, std::to_string(a.m_lineWidth));
    // Lengths are stored in inches and shown in the form's unit, so 1 inch shows as "2.54" in a
    // metric form.
    Edit(left, "Starting X", kStartX, FormatNumber(Shown(a.m_x, m_metric)));
    Edit(left, "Starting Y", kStartY, FormatNumber(Shown(a.m_y, m_metric)));
    // The Size combos use FormatTrimmed, so 0.25 inch shows as "0.25" in inches, in the same
    // trimmed style as the list entries.
    Combo(left, "Size X", kSizeX, CellSizeList(m_metric), true, FormatTrimmed(Shown(a.m_boxWidth, m_metric)));
    Combo(left, "Size Y", kSizeY, CellSizeList(m_metric), true, FormatTrimmed(Shown(a.m_boxHeight, m_metric)));
    Edit(left, "Spacing", kSpacing, FormatNumber(Shown(a.m_spacing, m_metric)));
    Edit(left, "Line Spacing", kLineSpacing, FormatNumber(Shown(a.m_lineSpacing, m_metric)));
    Edit(left, "Boxes/Line", kBoxesPerLine, std::to_string(a.m_boxesPerLine));
    columns->Add(left, 1, wxEXPAND | wxRIGHT, 12);

    auto* right = new wxBoxSizer(wxVERTICAL);
    wxFlexGridSizer* labelGrid = Grid();
    // Starts empty; it holds the text that Add Box and Replace Box take.
    Edit(labelGrid, "Checkbox Label", kLabel);
    right->Add(labelGrid, 0, wxEXPAND);
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    // wxLB_EXTENDED allows several selected labels, which Remove, Move Up and Move Down work on
    // together.
    m_list = new wxListBox(this, kLabels, wxDefaultPosition, wxSize(180, 140), 0, nullptr, wxLB_EXTENDED);
    // The stored labels are one ';'-joined string; each piece becomes one list entry.
    for (const std::string& label : SplitTokens(a.m_labels, ";"))
        m_list->Append(ToWx(label));
    listRow->Add(m_list, 1, wxEXPAND | wxRIGHT, 4);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (auto [id, text] : {std::pair{kAddLabel, "Add Box"}, {kRemoveLabel, "Remove Box"},
                            {kReplaceLabel, "Replace Box"}, {kMoveUp, "Move Up"}, {kMoveDown, "Move Down"}})
        buttons->Add(new wxButton(this, id, text), 0, wxEXPAND | wxBOTTOM, 2);
    listRow->Add(buttons);
    right->Add(listRow, 1, wxEXPAND | wxTOP, 4);
    wxFlexGridSizer* labelAttributes = Grid();
    // Not editable, so the selection index is the position that OnOK stores.
    Combo(labelAttributes, "Label Position", kLabelPosition, {std::begin(kPositions), std::end(kPositions)}, false,
          kPositions[a.m_labelPosition >= 0 && a.m_labelPosition < 4 ? a.m_labelPosition : 2]);
    Edit(labelAttributes, "Label Font", kLabelFontName, a.m_labelFont.lfFaceName, wxTE_READONLY);
    labelAttributes->AddSpacer(0);
    labelAttributes->Add(new wxButton(this, kLabelFont, "Fo&nt"));
    Combo(labelAttributes, "Label Font Size", kLabelFontSize, FontSizeList(), true, std::to_string(a.m_labelFontSize));
    Swatch(labelAttributes, "Label Color", kLabelColor, kLabelColors, "Color&s", a.m_labelColor);
    Edit(labelAttributes, "Suggested Values", kSuggested, a.m_suggestedValues);
    labelAttributes->Add(new wxButton(this, kSetValues, "Set &Values"));
    labelAttributes->Add(new wxButton(this, kClearValues, "Clear Valu&es"));
    labelAttributes->AddSpacer(0);
    Check(labelAttributes, "Multiple Selection", kMultiple, a.m_multipleSelection != FALSE);
    labelAttributes->AddSpacer(0);
    Check(labelAttributes, "Square Shape", kSquare, a.m_squareShape != FALSE);
    labelAttributes->AddSpacer(0);
    Check(labelAttributes, "Vertical Layout", kVertical, a.m_vertical != FALSE);
    right->Add(labelAttributes, 0, wxEXPAND | wxTOP, 4);
    columns->Add(right, 1, wxEXPAND);
    body->Add(columns, 1, wxEXPAND);

    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    // Radio 0 (dbText) is selected when the field is stored as text, radio 1 (dbMemo) otherwise.
    m_columnKind = Radios(radios, "Database Field", {kDbText, kDbMemo}, {"dbText", "dbMemo"}, a.m_storeAsText ? 0 : 1);
    m_engines = EngineRadios(radios, {kAllEngines, kPrimary, kSecondary, kTertiary}, a.m_engineMask);
    body->Add(radios, 0, wxEXPAND);
    Finish(body);
    // Notes the six length controls with the inches they came from, so that in OnOK StoredLength
    // returns those exact inches for any of them whose text is left as shown.
    KeepLengths(m_metric, {{kStartX, a.m_x}, {kStartY, a.m_y}, {kSizeX, a.m_boxWidth}, {kSizeY, a.m_boxHeight},
                           {kSpacing, a.m_spacing}, {kLineSpacing, a.m_lineSpacing}});
    // An existing field's suggested values change only through Set Values and Clear Values.
    if (item)
        Control(kSuggested)->Disable();

    // Ticking or unticking Multiple Selection sets Square Shape to the same state. Square Shape
    // can still be changed on its own afterwards.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        static_cast<wxCheckBox*>(Control(kSquare))->SetValue(static_cast<wxCheckBox*>(Control(kMultiple))->GetValue());
    }, kMultiple);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddLabel(); }, kAddLabel);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveLabel(); }, kRemoveLabel);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReplaceLabel(); }, kReplaceLabel);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(true); }, kMoveUp);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(false); }, kMoveDown);
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnLabelSelected(); }, kLabels);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ComputeLabelLayout(); }, kLabelPosition);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ComputeLabelLayout(); }, kVertical);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFont(false); }, kTitleFont);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFont(true); }, kLabelFont);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetValues(); }, kSetValues);
    // Clear Values empties Suggested Values even for an existing item, whose edit is disabled for
    // typing.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetControlText(Control(kSuggested), ""); }, kClearValues);
    // Each font size combo gets two handlers: picking an entry passes the event's string, typing
    // passes the control's current text. The captured label flag selects which LOGFONT OnFontSize
    // changes.
    for (auto [id, label] : {std::pair{int(kTitleFontSize), false}, {int(kLabelFontSize), true}}) {
        Bind(wxEVT_COMBOBOX, [this, label](wxCommandEvent& e) { OnFontSize(label, FromWx(e.GetString())); }, id);
        Bind(wxEVT_TEXT, [this, label, id](wxCommandEvent&) { OnFontSize(label, ControlText(Control(id))); }, id);
    }
}

// Reads the labels in the order the list shows them, which is the order OnOK stores.
std::vector<std::string> CCheckBoxAttributesDlg::Labels() const
{
    std::vector<std::string> labels;
    for (unsigned i = 0; i < m_list->GetCount(); ++i)
        labels.push_back(FromWx(m_list->GetString(i)));
    return labels;
}

// Compares case-insensitively under code page 1252 against every label now in the list, so "Yes"
// and "YES" count as the same.
bool CCheckBoxAttributesDlg::IsDuplicate(const std::string& label) const
{
    for (const std::string& existing : Labels())
        if (Cp1252EqualNoCase(existing, label))
            return true;
    return false;
}

void CCheckBoxAttributesDlg::ComputeLabelLayout()
{
    // MeasureLabels fills the widest and tallest extents of the current labels in the label font
    // at the screen's pixels per inch.
    double widest = 0, tallest = 0;
    MeasureLabels(Labels(), m_labelFont, m_ppi, widest, tallest);
    // A Size Y text that does not parse counts as 0. No selection (-1) in the position combo
    // counts as position 0.
    const double boxHeight = ParseDouble(ControlText(Control(kSizeY))).value_or(0.0);
    const int position = std::max(0, static_cast<wxComboBox*>(Control(kLabelPosition))->GetSelection());
    const bool vertical = static_cast<wxCheckBox*>(Control(kVertical))->GetValue();
    const LabelLayout layout =
        formdialogs::ComputeLabelLayout(widest, tallest, boxHeight, position, vertical, m_metric);
    // The proposed values overwrite whatever was typed in Spacing and Line Spacing.
    SetControlText(Control(kSpacing), layout.spacing);
    SetControlText(Control(kLineSpacing), layout.lineSpacing);
}

bool CCheckBoxAttributesDlg::IsNewLabel(const std::string& label) const
{
    // The item keeps its labels joined by ';', so a label holding one would come back as several.
    if (label.empty() || label.find(';') != std::string::npos) {
        // Reached for an empty label or one holding ';'. Each refusal shows its message and
        // returns false, so callers just return.
        ShowMessage("Please provide a valid name!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (IsDuplicate(label)) {
        ShowMessage("Duplicate check button names are not allowed!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// A label that fails the text exchange or IsNewLabel adds nothing. A valid one is appended at the
// end of the list.
void CCheckBoxAttributesDlg::OnAddLabel()
{
    DataExchange dx;
    const std::string label = dx.Text(Control(kLabel));
    if (dx.Failed() || !IsNewLabel(label))
        return;
    const int before = static_cast<int>(m_list->GetCount());
    m_list->Append(ToWx(label));
    ComputeLabelLayout();
    const std::optional<long long> perLine = ParseInt(ControlText(Control(kBoxesPerLine)));
    if (perLine && *perLine == before)
        SetControlText(Control(kBoxesPerLine), std::to_string(before + 1));
}

void CCheckBoxAttributesDlg::OnRemoveLabel()
{
    const int before = static_cast<int>(m_list->GetCount());
    wxArrayInt selected;
    m_list->GetSelections(selected);
    if (selected.empty())
        return;
    // Deletes from the highest index down, so each deletion leaves the lower indices still to
    // delete in place: a selection {1, 3} deletes 3, then 1.
    std::sort(selected.begin(), selected.end());
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        m_list->Delete(static_cast<unsigned>(*it));
    const std::optional<long long> perLine = ParseInt(ControlText(Control(kBoxesPerLine)));
    // As in OnAddLabel, Boxes/Line changes only when it equalled the old count, and then it drops
    // by one.
    if (perLine && *perLine == before)
        SetControlText(Control(kBoxesPerLine), std::to_string(before - 1));
    ComputeLabelLayout();
}

// The selected label is among those IsNewLabel compares, so a replacement that only changes its
// letter case is refused as a duplicate.
void CCheckBoxAttributesDlg::OnReplaceLabel()
{
    DataExchange dx;
    const std::string label = dx.Text(Control(kLabel));
    if (dx.Failed() || !IsNewLabel(label))
        return;
    wxArrayInt selected;
    m_list->GetSelections(selected);
    // More than one selected label gives a message. No selection does nothing, without a message.
    if (selected.size() > 1) {
        ShowMessage("Please select a checkbox to replace!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (selected.empty())
        return;
    m_list->SetString(static_cast<unsigned>(selected[0]), ToWx(label));
    ComputeLabelLayout();
}

// Moves each selected label one place up or down. They are handled from the leading edge
// (ascending for up, descending for down), so each moves into a slot the one before it has just
// left. With A B C D and B, C selected, Up gives B A C D, then B C A D.
void CCheckBoxAttributesDlg::OnMove(bool up)
{
    wxArrayInt selected;
    m_list->GetSelections(selected);
    std::sort(selected.begin(), selected.end());
    if (!up)
        std::reverse(selected.begin(), selected.end());
    const int last = static_cast<int>(m_list->GetCount()) - 1;
    for (int index : selected) {
        const int target = up ? index - 1 : index + 1;
        // A label already at the end or with a selected neighbour stays, so a selected block
        // against the top or bottom does not move.
        if (target < 0 || target > last || m_list->IsSelected(target))
            continue;
        // The text is copied before Delete, then inserted at the target and selected again, since
        // the reinserted entry starts unselected.
        const wxString text = m_list->GetString(static_cast<unsigned>(index));
        m_list->Delete(static_cast<unsigned>(index));
        m_list->Insert(text, static_cast<unsigned>(target));
        m_list->SetSelection(target);
    }
}

// Shows the lowest selected label in the label edit, so it can be changed and put back with
// Replace Box.
void CCheckBoxAttributesDlg::OnLabelSelected()
{
    wxArrayInt selected;
    m_list->GetSelections(selected);
    if (!selected.empty())
        SetControlText(Control(kLabel), FromWx(m_list->GetString(static_cast<unsigned>(
                                            *std::min_element(selected.begin(), selected.end())))));
}

void CCheckBoxAttributesDlg::OnSetValues()
{
    // The chooser gets the labels joined by ';', the current suggested text and whether several
    // values may be chosen. Its result replaces the text only on OK.
    CSelItemsDlg dialog(Joined(Labels()), ControlText(Control(kSuggested)),
                        static_cast<wxCheckBox*>(Control(kMultiple))->GetValue(), this);
    if (dialog.ShowModal() == wxID_OK)
        SetControlText(Control(kSuggested), dialog.m_result);
}

void CCheckBoxAttributesDlg::OnFontSize(bool label, const std::string& size)
{
    // Only whole sizes from 1 to 1000 change the font. Anything else, such as a half-typed or
    // empty entry, leaves the height as it was.
    const std::optional<long long> points = ParseInt(size);
    if (!points || *points <= 0 || *points > 1000)
        return;
    (label ? m_labelFont : m_titleFont).lfHeight = FontHeightForPoints(static_cast<int>(*points), m_ppi);
    // Only the label font is measured for the layout, so a title size change does not recompute
    // spacing.
    if (label)
        ComputeLabelLayout();
}

void CCheckBoxAttributesDlg::OnFont(bool label)
{
    const int sizeId = label ? kLabelFontSize : kTitleFontSize;
    auto* swatch = static_cast<CColorSwatch*>(Control(label ? kLabelColor : kTitleColor));
    LOGFONT& font = label ? m_labelFont : m_titleFont;
    // The dialog starts from the size field's number, or 12 points if it does not parse, and from
    // the swatch's colour. A cancel changes nothing.
    int points = static_cast<int>(ParseInt(ControlText(Control(sizeId))).value_or(12));
    COLORREF color = swatch->Color();
    if (!ChooseFont(this, font, points, color, m_ppi))
        return;
    swatch->SetColor(color);
    SetControlText(Control(sizeId), std::to_string(points));
    SetControlText(Control(label ? kLabelFontName : kTitleFontName), font.lfFaceName);
    if (label)
        ComputeLabelLayout();
}

bool CCheckBoxAttributesDlg::OnOK()
{
    // k turns the inch limits into the shown unit. In a metric form, Starting X must lie between
    // 0.635 and 35.56 (0.25 and 14 inches).
    const double k = m_metric ? kToCm : 1.0;
    DataExchange dx;
    const std::string name = dx.Text(Control(kFieldName), 56);
    const std::string lineWidth = dx.Text(Control(kLineWidth), 3);
    // The integer fields are checked as text against their ranges: line width 5 to 50, border 0 to
    // 50, font sizes 6 to 24. Text that gives no integer stores 0 below.
    dx.Check(Control(kLineWidth), DDV_IntRangeOrNone(lineWidth, 5, 50));
    // The limits let Spacing take nearly any value, negative ones included.
    const double spacing = dx.Double(Control(kSpacing), -1e9, 1e9);
    const double x = dx.Double(Control(kStartX), 0.25 * k, 14 * k);
    // Starting Y may reach the height of all pages with their gaps.
    const double y = dx.Double(Control(kStartY), 0.25 * k, m_totalHeight * k);
    const std::string sizeX = dx.Text(Control(kSizeX));
    dx.Check(Control(kSizeX), DDV_FloatRange(sizeX, 0.125 * k, 0.5 * k));
    const std::string sizeY = dx.Text(Control(kSizeY));
    dx.Check(Control(kSizeY), DDV_FloatRange(sizeY, 0.125 * k, 0.5 * k));
    const std::string border = dx.Text(Control(kBorderWidth), 3);
    dx.Check(Control(kBorderWidth), DDV_IntRangeOrNone(border, 0, 50));
    const std::string titleSize = dx.Text(Control(kTitleFontSize), 3);
    dx.Check(Control(kTitleFontSize), DDV_IntRangeOrNone(titleSize, 6, 24));
    dx.Text(Control(kLabel), 255);
    const int perLine = dx.Int(Control(kBoxesPerLine), 1, 100);
    const double lineSpacing = dx.Double(Control(kLineSpacing), 0, m_totalHeight * k);
    const std::string labelSize = dx.Text(Control(kLabelFontSize), 3);
    dx.Check(Control(kLabelFontSize), DDV_IntRangeOrNone(labelSize, 6, 24));
    const std::string title = dx.Text(Control(kTitle));
    const std::string suggested = dx.Text(Control(kSuggested));
    // Any failed check keeps the dialog open before anything is written to the data.
    if (dx.Failed())
        return false;
    // A refused name moves focus back to the field and keeps the dialog open.
    if (!m_doc.CheckItemName(m_item, name, TRUE)) {
        Control(kFieldName)->SetFocus();
        return false;
    }
    if (m_list->GetCount() == 0) {
        ShowMessage("No checkbox labels are defined, must have at least one.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Reached only when every check has passed, so a refusal above leaves the data as it was.
    CheckBoxAttributes& a = m_data;
    a.m_borderWidth = static_cast<int>(ParseInt(border).value_or(0));
    a.m_labels = Joined(Labels());
    a.m_labelFontSize = static_cast<int>(ParseInt(labelSize).value_or(0));
    // No selection (-1) stores position 0.
    a.m_labelPosition = std::max(0, static_cast<wxComboBox*>(Control(kLabelPosition))->GetSelection());
    a.m_suggestedValues = suggested;
    a.m_engineMask = EngineMaskFor(RadioIndex(m_engines));
    a.m_storeAsText = RadioIndex(m_columnKind) == 0;
    a.m_title = title;
    a.m_titleFontSize = static_cast<int>(ParseInt(titleSize).value_or(0));
    a.m_fieldName = name;
    a.m_vertical = static_cast<wxCheckBox*>(Control(kVertical))->GetValue();
    a.m_multipleSelection = static_cast<wxCheckBox*>(Control(kMultiple))->GetValue();
    a.m_squareShape = static_cast<wxCheckBox*>(Control(kSquare))->GetValue();
    a.m_lineWidth = static_cast<int>(ParseInt(lineWidth).value_or(0));
    a.m_boxesPerLine = perLine;
    // StoredLength returns the noted inches for a control whose text is unchanged; otherwise it
    // converts the shown value, so 1 cm stores as about 0.3937 inches.
    a.m_boxWidth = StoredLength(kSizeX, ParseDouble(sizeX).value_or(0.0), m_metric);
    a.m_boxHeight = StoredLength(kSizeY, ParseDouble(sizeY).value_or(0.0), m_metric);
    a.m_spacing = StoredLength(kSpacing, spacing, m_metric);
    a.m_x = StoredLength(kStartX, x, m_metric);
    a.m_y = StoredLength(kStartY, y, m_metric);
    a.m_lineSpacing = StoredLength(kLineSpacing, lineSpacing, m_metric);
    // The fonts carry the heights set by the last font size change or font dialog.
    a.m_titleFont = m_titleFont;
    a.m_labelFont = m_labelFont;
    a.m_titleColor = static_cast<CColorSwatch*>(Control(kTitleColor))->Color();
    a.m_labelColor = static_cast<CColorSwatch*>(Control(kLabelColor))->Color();
    a.m_borderColor = static_cast<CColorSwatch*>(Control(kBorderColor))->Color();
    return true;
}
