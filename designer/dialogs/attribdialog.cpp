/*
 * Provides helpers and a base dialog for editing form attributes. Free functions format numbers,
 * convert between font point sizes and LOGFONT heights, translate engine bit masks to radio
 * indices, and build the choice lists for combos. CAttribDialog adds labelled rows to a sizer and
 * remembers the text each length control showed, so an unedited length returns its original
 * inches. Finish wraps the body above OK and Cancel buttons, and OK closes the dialog only when
 * OnOK accepts. Set lengths with KeepLengths after the controls hold their text, and read them
 * back through StoredLength.
 */
#include "designer/dialogs/attribdialog.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <wx/button.h>
#include <wx/fontdlg.h>
#include <wx/stattext.h>

#include "formmodel/formsdoc.h"
#include "platform/numtext.h"
#include "platform/services/dialogfocus.h"
#include "platform/wxtext.h"

namespace formdialogs {

// Formats with six decimals, then drops trailing zeros, so 0.25 becomes "0.250000" and then
// "0.25". The loop stops at the first non-zero character, so a decimal point is never removed.
std::string FormatTrimmed(double value)
{
    std::string text = FormatFixed(value, 6);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    return text;
}

std::string FormatNumber(double value)
{
    char buf[64];
    // Gives up to 15 significant digits in the shortest general form, and falls back to
    // FormatDouble if to_chars reports an error.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : FormatDouble(value);
}

double FormTotalHeight(const CFormsDoc& doc)
{
    // A non-positive units-per-inch falls back to 1000, which keeps the division defined.
    const int upi = doc.m_unitsPerInch > 0 ? doc.m_unitsPerInch : 1000;
    // Each page adds its height plus kPageGap, and the sum is converted to inches.
    return (static_cast<double>(doc.m_height) + kPageGap) * doc.m_pageCount / upi;
}

LONG FontHeightForPoints(int points, double ppi)
{
    // The negative result follows the LOGFONT convention for a character height. For example, 12
    // points at 96 ppi gives 12*96/72 = 16, so the height is -16.
    return -static_cast<LONG>(std::lround(points * ppi / 72.0));
}

int PointsForFontHeight(LONG height, double ppi)
{
    // This is the inverse and ignores the sign, so -16 at 96 ppi gives 12. A ppi of zero or less
    // returns 0.
    return ppi > 0 ? static_cast<int>(std::lround(std::labs(height) * 72.0 / ppi)) : 0;
}

bool ChooseFont(wxWindow* parent, LOGFONT& font, int& points, COLORREF& color, double ppi)
{
    // An unset or non-positive point size opens the dialog at 12 points.
    wxFontInfo info(points > 0 ? points : 12);
    info.FaceName(ToWx(font.lfFaceName))
        .Bold(font.lfWeight >= FW_BOLD)
        .Italic(font.lfItalic != 0)
        .Underlined(font.lfUnderline != 0)
        .Strikethrough(font.lfStrikeOut != 0);
    wxFontData data;
    data.EnableEffects(true);
    data.SetAllowSymbols(false);
    data.SetInitialFont(wxFont(info));
    data.SetChosenFont(wxFont(info));
    data.SetColour(ToWxColour(color));
    wxFontDialog dialog(parent, data);
    // On cancel, or when the chosen font is invalid, font, points and color are left untouched and
    // false is returned.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const wxFontData& chosen = dialog.GetFontData();
    const wxFont f = chosen.GetChosenFont();
    if (!f.IsOk())
        return false;
    points = f.GetPointSize();
    SetFaceName(font, FromWx(f.GetFaceName()).c_str());
    // The height is recomputed from the chosen point size at this dialog's ppi rather than taken
    // from the wx font.
    font.lfHeight = FontHeightForPoints(points, ppi);
    font.lfWeight = f.GetNumericWeight();
    // Any style other than normal, italic or slanted, sets lfItalic.
    font.lfItalic = f.GetStyle() != wxFONTSTYLE_NORMAL;
    font.lfUnderline = f.GetUnderlined();
    font.lfStrikeOut = f.GetStrikethrough();
    color = FromWxColour(chosen.GetColour());
    return true;
}

int EngineRadioFor(int mask) noexcept
{
    // Only the single-bit masks 1, 2 and 4 map to their own radio. Every other mask, including
    // combinations such as 3, maps to radio 0, "All engines".
    switch (mask) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return 0;
    }
}

int EngineMaskFor(int radio) noexcept
{
    // Radio 0 and any index outside the range give 7, all three bits. So mask 3 reads back as
    // radio 0 and is saved as 7.
    static constexpr int masks[] = {7, 1, 2, 4};
    return radio >= 0 && radio < 4 ? masks[radio] : 7;
}

std::vector<std::string> WidthList(int from)
{
    std::vector<std::string> list;
    // Steps by 5 up to 50, so from 10 gives 10, 15, ..., 50. A start above 50 gives an empty list.
    for (int w = from; w <= 50; w += 5)
        list.push_back(std::to_string(w));
    return list;
}

std::vector<std::string> FontSizeList()
{
    return {"6", "8", "10", "12", "14", "16", "18", "20", "24"};
}

std::vector<std::string> CellSizeList(bool metric)
{
    std::vector<std::string> list;
    // Gives fifteen sizes from 0.15 to 0.5 inch in steps of 0.025, scaled by kToCm when metric.
    for (int i = 0; i <= 14; ++i) {
        const double inches = 0.15 + 0.025 * i;
        list.push_back(FormatTrimmed(metric ? inches * kToCm : inches));
    }
    return list;
}

std::string ShownSize(const std::string& inches, bool metric)
{
    if (!metric)
        return inches;
    // Text that does not parse is shown as 0.
    return FormatTrimmed(ParseDouble(inches).value_or(0.0) * kToCm);
}

CAttribDialog::CAttribDialog(wxWindow* parent, const wxString& title, double screenPPI)
    : wxDialog(parent, wxID_ANY, title), m_ppi(screenPPI > 0 ? screenPPI : 96)
{
    // OK goes through OnOkButton so that OnOK can keep the dialog open.
    Bind(wxEVT_BUTTON, &CAttribDialog::OnOkButton, this, wxID_OK);
}

void CAttribDialog::KeepLengths(bool metric, std::initializer_list<std::pair<int, double>> lengths)
{
    for (const auto& [id, inches] : lengths)
        m_keptLengths[id] = KeptLength{ControlText(Control(id)), inches, metric};
}

std::optional<double> CAttribDialog::KeptInches(int id, bool metric) const
{
    const auto kept = m_keptLengths.find(id);
    // The kept inches are used only while the unit mode matches and the control still shows the
    // recorded text. An unedited length therefore keeps its full precision instead of being
    // re-read from rounded display text.
    if (kept == m_keptLengths.end() || kept->second.metric != metric ||
        ControlText(Control(id)) != kept->second.text)
        return std::nullopt;
    return kept->second.inches;
}

double CAttribDialog::StoredLength(int id, double shown, bool metric) const
{
    // Once the text has been edited, or the units differ, the shown value is converted through
    // Stored.
    return KeptInches(id, metric).value_or(Stored(shown, metric));
}

void CAttribDialog::OnOkButton(wxCommandEvent&)
{
    if (!OnOK())
        return;
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}

wxFlexGridSizer* CAttribDialog::Grid(int columns)
{
    // The gaps are 4 between rows and 8 between columns. The odd columns grow, which are the
    // control cells of label and control pairs.
    auto* grid = new wxFlexGridSizer(columns, 4, 8);
    for (int c = 1; c < columns; c += 2)
        grid->AddGrowableCol(c);
    return grid;
}

namespace {
void Label(wxWindow* parent, wxSizer* sizer, std::string_view label)
{
    sizer->Add(new wxStaticText(parent, wxID_ANY, ToWx(label)), 0, wxALIGN_CENTER_VERTICAL);
}
} // namespace

wxTextCtrl* CAttribDialog::Edit(wxSizer* sizer, std::string_view label, int id, std::string_view text, long style)
{
    Label(this, sizer, label);
    auto* edit = new wxTextCtrl(this, id, ToWx(text), wxDefaultPosition, wxDefaultSize, style);
    sizer->Add(edit, 1, wxEXPAND);
    return edit;
}

wxComboBox* CAttribDialog::Combo(wxSizer* sizer, std::string_view label, int id,
                                 const std::vector<std::string>& entries, bool editable, std::string_view text)
{
    Label(this, sizer, label);
    wxArrayString choices;
    for (const std::string& e : entries)
        choices.Add(ToWx(e));
    // An editable combo shows the text directly. A read-only combo starts empty and selects the
    // text only if it matches an entry.
    auto* combo = new wxComboBox(this, id, editable ? ToWx(text) : wxString(), wxDefaultPosition, wxDefaultSize,
                                 choices, editable ? 0 : wxCB_READONLY);
    if (!editable && !text.empty())
        combo->SetStringSelection(ToWx(text));
    sizer->Add(combo, 1, wxEXPAND);
    return combo;
}

wxCheckBox* CAttribDialog::Check(wxSizer* sizer, std::string_view label, int id, bool checked)
{
    auto* box = new wxCheckBox(this, id, ToWx(label));
    box->SetValue(checked);
    sizer->Add(box, 0, wxALIGN_CENTER_VERTICAL);
    return box;
}

CColorSwatch* CAttribDialog::Swatch(wxSizer* sizer, std::string_view label, int swatchId, int buttonId,
                                    std::string_view buttonText, COLORREF color)
{
    Label(this, sizer, label);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* swatch = new CColorSwatch(this, swatchId, color);
    row->Add(swatch, 1, wxEXPAND | wxRIGHT, 4);
    row->Add(new wxButton(this, buttonId, ToWx(buttonText)));
    sizer->Add(row, 1, wxEXPAND);
    // The button opens a color picker seeded with the swatch's current color. Cancelling leaves
    // the swatch unchanged.
    Bind(wxEVT_BUTTON, [this, swatch](wxCommandEvent&) {
        if (const std::optional<COLORREF> c = ChooseColor(this, swatch->Color()))
            swatch->SetColor(*c);
    }, buttonId);
    return swatch;
}

std::vector<wxRadioButton*> CAttribDialog::Radios(wxSizer* sizer, std::string_view title,
                                                  std::initializer_list<int> ids,
                                                  std::initializer_list<const char*> labels, int selected)
{
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, ToWx(title));
    std::vector<wxRadioButton*> radios;
    auto id = ids.begin();
    // The labels set the count, so ids needs at least as many entries. The first radio carries
    // wxRB_GROUP, which starts a new group so that separate Radios calls do not interact.
    for (const char* label : labels) {
        auto* radio = new wxRadioButton(box->GetStaticBox(), *id++, wxString(label), wxDefaultPosition, wxDefaultSize,
                                        radios.empty() ? long{wxRB_GROUP} : 0L);
        box->Add(radio, 0, wxRIGHT, 8);
        radios.push_back(radio);
    }
    // A selection outside the range leaves the toolkit's default checked state.
    if (selected >= 0 && selected < static_cast<int>(radios.size()))
        radios[static_cast<std::size_t>(selected)]->SetValue(true);
    sizer->Add(box, 0, wxEXPAND | wxTOP, 4);
    return radios;
}

std::vector<wxRadioButton*> CAttribDialog::EngineRadios(wxSizer* sizer, std::initializer_list<int> ids, int mask)
{
    return Radios(sizer, "Processing Engine", ids,
                  {"All engines", "Primary engine", "Secondary engine", "Tertiary engine"}, EngineRadioFor(mask));
}

int CAttribDialog::RadioIndex(const std::vector<wxRadioButton*>& radios)
{
    for (std::size_t i = 0; i < radios.size(); ++i)
        if (radios[i]->GetValue())
            return static_cast<int>(i);
    // If no radio is checked, 0 is returned.
    return 0;
}

void CAttribDialog::Finish(wxSizer* body)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(body, 1, wxEXPAND | wxALL, 10);
    column->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    // Larger than the screen (large fonts on a small one), the rows scroll
    // above the buttons rather than being squeezed over each other.
    SetLayoutAdaptationMode(wxDIALOG_ADAPTATION_MODE_ENABLED);
    SetSizerAndFit(column);
    CentreOnParent();
}

} // namespace formdialogs
