/*
 * Builds three dialogs on CAttribDialog: Form Attributes edits a caller's FormAttributes, Form
 * Colors edits two colours, and the engine dialog edits a mask, two options and a face name. In
 * Form Attributes the constructor fills the controls from the values, and OnPageSize and OnMetric
 * keep the width, height, margin and grid fields in step with the page-size list and the unit box.
 * OnOK checks every field, converts lengths back to inches, and only then writes the caller's
 * values. m_shownMetric is the unit the length fields show now; KeepLengths records exact inch
 * values that OnMetric and OnOK read back through KeptInches and StoredLength. The other two
 * dialogs copy their controls into public members on OK.
 */
#include "designer/dialogs/formattribdlg.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <wx/button.h>
#include <wx/stattext.h>

#include "common/settings.h"
#include "database/databasefile.h"
#include "database/formdatabase.h"
#include "database/validation.h"
#include "formmodel/formsdoc.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"

using namespace formdialogs;

namespace {

// Grid-size presets in inches; each entry of kGridCm is the matching entry here times 2.54, so
// FillGridList can swap whole lists when the unit changes.
const std::vector<std::string> kGridInches{"0.01", "0.02", "0.05", "0.1", "0.125", "0.175", "0.2", "0.225", "0.25"};
const std::vector<std::string> kGridCm{"0.0254", "0.0508", "0.127", "0.254", "0.3175",
                                       "0.4445", "0.508", "0.5715", "0.635"};
// The constructor picks the shown entry by text prefix, so order matters: 5 matches "5" before
// "50" or "500".
const std::vector<std::string> kShowEveryList{"1", "2", "4", "5", "10", "20", "40", "50", "100", "200", "400", "500",
                                          "1000"};
// The length fields OnMetric converts one by one; the grid size is handled apart because it sits
// in a combo whose list also changes with the unit.
constexpr std::array<int, 6> kLengthIds{CFormAttribDlg::kLeft, CFormAttribDlg::kTop, CFormAttribDlg::kRight,
                                        CFormAttribDlg::kBottom, CFormAttribDlg::kWidth, CFormAttribDlg::kHeight};

// Returns the value unchanged when the table's unit matches the unit shown, else converts it: A4's
// 21 cm shown in inches is 21 * kToInch, and Letter's 8.5 in shown in centimetres is 8.5 * kToCm.
double ShownPreset(const PageSize& size, bool metric, double value)
{
    if (size.shownInCm == metric)
        return value;
    return metric ? value * kToCm : value * kToInch;
}

} // namespace

// values is only read here and is written back solely by a successful OnOK, so a cancelled or
// refused dialog leaves the caller's attributes as they were.
CFormAttribDlg::CFormAttribDlg(wxWindow* parent, double ppi, CFormsDoc& doc, FormAttributes& values)
    : CAttribDialog(parent, "Form Attributes Dialog", ppi),
      m_doc(doc),
      m_values(values),
      m_font(values.valueFont),
      m_shownMetric(values.metric)
{
    const bool metric = values.metric;
    // Lengths arrive in inches; this shows them in the unit the Metric Units box starts in, with
    // trailing zeros trimmed.
    auto shown = [&](double inches) { return FormatTrimmed(Shown(inches, metric)); };
    std::vector<std::string> sizes;
    for (const PageSize& s : PageSizes())
        sizes.emplace_back(s.text);

    wxFlexGridSizer* grid = Grid(4);
    Edit(grid, "Form Title", kTitle, values.title);
    Edit(grid, "Form ID Number", kFormId, values.formId);
    // The list's starting text is the entry at values.pageSize, so that index must lie within the
    // table, Custom Size included.
    Combo(grid, "Form Size", kFormSize, sizes, false, sizes[static_cast<std::size_t>(values.pageSize)]);
    Edit(grid, "Pages", kPages, std::to_string(values.pages));
    Edit(grid, "Width", kWidth, shown(values.width));
    Edit(grid, "Height", kHeight, shown(values.height));
    Edit(grid, "Left Margin", kLeft, shown(values.left));
    Edit(grid, "Top Margin", kTop, shown(values.top));
    Edit(grid, "Right Margin", kRight, shown(values.right));
    Edit(grid, "Bottom Margin", kBottom, shown(values.bottom));
    Edit(grid, "Database Name", kDatabaseName, values.databaseName);
    Edit(grid, "Database Password", kPassword, values.password, wxTE_PASSWORD);
    Combo(grid, "Border Width", kBorderWidth, WidthList(), true, std::to_string(values.borderWidth));
    Swatch(grid, "Border Color", kBorderColor, kBorderColors, "&Colors", values.borderColor);
    // Created empty because its entries depend on the unit; FillGridList fills it below.
    Combo(grid, "Grid Size", kGridSize, {}, true);
    Combo(grid, "Show Every", kShowEvery, kShowEveryList, true);
    Edit(grid, "Default Value Display Font", kFontName, m_font.lfFaceName, wxTE_READONLY);
    grid->Add(new wxButton(this, kFont, "&Font"));
    grid->AddSpacer(0);
    Check(grid, "Form ID Border", kFormIdBorder, values.formIdBorder);
    grid->AddSpacer(0);
    Check(grid, "Create GUID's For Database Records", kGuids, values.guids);
    grid->AddSpacer(0);
    Check(grid, "Snap To Grid", kSnap, values.snap);
    grid->AddSpacer(0);
    Check(grid, "Show Grid", kShowGrid, values.showGrid);
    grid->AddSpacer(0);
    Check(grid, "Metric Units", kMetric, metric);
    Finish(grid);

    FillGridList(metric, FormatTrimmed(Shown(values.gridSize, metric)));
    // Records each length's exact inches under the unit now shown, so a later unit switch or OK
    // can use those instead of reparsing rounded text.
    KeepLengths(metric, {{kWidth, values.width}, {kHeight, values.height}, {kLeft, values.left}, {kTop, values.top},
                         {kRight, values.right}, {kBottom, values.bottom}, {kGridSize, values.gridSize}});
    // The first Show Every entry that starts with the current value, else the first.
    auto* every = static_cast<wxComboBox*>(Control(kShowEvery));
    const std::string current = std::to_string(values.showEvery);
    int pick = 0;
    // For example, a showEvery of 50 picks "50" at index 7, while 3 matches nothing and leaves "1"
    // selected.
    for (std::size_t i = 0; i < kShowEveryList.size(); ++i)
        if (kShowEveryList[i].starts_with(current)) {
            pick = static_cast<int>(i);
            break;
        }
    every->SetSelection(pick);

    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnPageSize(); }, kFormSize);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnMetric(); }, kMetric);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFont(); }, kFont);
    // Run last so that, unless Custom Size is selected, width and height are disabled and
    // overwritten with the preset's size.
    OnPageSize();
}

bool CFormAttribDlg::Metric() const
{
    // The box's live state, which differs from m_shownMetric between a click and the end of
    // OnMetric.
    return static_cast<wxCheckBox*>(Control(kMetric))->GetValue();
}

void CFormAttribDlg::FillGridList(bool metric, const std::string& shown)
{
    auto* combo = static_cast<wxComboBox*>(Control(kGridSize));
    // Cleared first because every unit change calls this again.
    combo->Clear();
    const std::vector<std::string>& list = metric ? kGridCm : kGridInches;
    for (const std::string& entry : list)
        combo->Append(ToWx(entry));
    // Compared by value, not text, so "0.10" selects the "0.1" entry; the two different fallbacks
    // keep an unparseable value from matching an unparseable entry.
    int found = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (ParseDouble(list[i]).value_or(-1) == ParseDouble(shown).value_or(-2))
            found = static_cast<int>(i);
    // A value off the list, such as 0.3 in inches, stays as text in the combo's edit field.
    if (found >= 0)
        combo->SetSelection(found);
    else
        combo->SetValue(ToWx(shown));
}

void CFormAttribDlg::OnPageSize()
{
    const int index = static_cast<wxComboBox*>(Control(kFormSize))->GetSelection();
    // A negative index means nothing is selected and counts as Custom Size; only then may the user
    // type a width and height.
    const bool custom = index < 0 || index == kCustomSize;
    Control(kWidth)->Enable(custom);
    Control(kHeight)->Enable(custom);
    if (custom)
        return;
    const PageSize& size = PageSizes()[static_cast<std::size_t>(index)];
    // Uses m_shownMetric rather than the box, so the size lands in the unit the other fields show;
    // Legal with centimetres shown puts 14 * kToCm in Height.
    SetControlText(Control(kWidth), FormatTrimmed(ShownPreset(size, m_shownMetric, size.shownWidth)));
    SetControlText(Control(kHeight), FormatTrimmed(ShownPreset(size, m_shownMetric, size.shownHeight)));
}

void CFormAttribDlg::OnMetric()
{
    const bool metric = Metric();
    // Returns when the box matches what is shown, because running again would apply the factor a
    // second time.
    if (metric == m_shownMetric)
        return;
    // A length left as shown is shown anew from its inches and stays exact;
    // one typed is converted from its text.
    const double factor = metric ? kToCm : kToInch;
    for (int id : kLengthIds)
        if (const std::optional<double> inches = KeptInches(id, m_shownMetric)) {
            SetControlText(Control(id), FormatTrimmed(Shown(*inches, metric)));
            KeepLengths(metric, {{id, *inches}});
        } else if (const std::optional<double> v = ParseDouble(ControlText(Control(id)))) {
            SetControlText(Control(id), FormatTrimmed(*v * factor));
        }
    // A grid size that is no number stays as typed, for OK to refuse.
    const std::optional<double> keptGrid = KeptInches(kGridSize, m_shownMetric);
    const std::string typed = ControlText(Control(kGridSize));
    const std::optional<double> grid = ParseDouble(typed);
    m_shownMetric = metric;
    if (keptGrid) {
        // Refilled with the new unit's presets; a kept 0.1 in, shown in centimetres, selects
        // "0.254".
        FillGridList(metric, FormatTrimmed(Shown(*keptGrid, metric)));
        KeepLengths(metric, {{kGridSize, *keptGrid}});
    } else {
        FillGridList(metric, grid ? FormatTrimmed(*grid * factor) : typed);
    }
}

void CFormAttribDlg::OnFont()
{
    // Works on a copy so a cancelled chooser leaves m_font alone; the height forced here to 16
    // points at m_ppi is what m_font keeps on success.
    LOGFONT font = m_font;
    font.lfHeight = FontHeightForPoints(16, m_ppi);
    // The chooser fills points and color, but they are not used afterwards.
    int points = 16;
    COLORREF color = 0;
    if (!ChooseFont(this, font, points, color, m_ppi))
        return;
    m_font = font;
    // Only the face name is shown; the whole LOGFONT goes into the attributes at OK.
    SetControlText(Control(kFontName), m_font.lfFaceName);
}

bool CFormAttribDlg::OnOK()
{
    const bool metric = Metric();
    // The limits below are in inches and are scaled when metric, e.g. the 2-inch margin cap
    // becomes 2 * kToCm.
    const double unit = metric ? kToCm : 1.0;
    // dx collects failures over all the reads below, and Failed() is checked once after them.
    DataExchange dx;
    FormAttributes a = m_values;
    a.title = dx.Text(Control(kTitle), 32);
    std::string formId = dx.Text(Control(kFormId), 4);
    // Checked only when nothing has failed yet; an empty ID passes, since all_of holds on an empty
    // range, and is padded to 0000 below.
    if (!dx.Failed() && !std::all_of(formId.begin(), formId.end(), [](char c) { return c >= '0' && c <= '9'; }))
        dx.Check(Control(kFormId), "Please enter only digits.");
    // No selection is stored as index 0.
    a.pageSize = std::max(0, static_cast<wxComboBox*>(Control(kFormSize))->GetSelection());
    a.left = dx.Double(Control(kLeft), 0, 2.0 * unit);
    a.top = dx.Double(Control(kTop), 0, 2.0 * unit);
    a.right = dx.Double(Control(kRight), 0, 2.0 * unit);
    a.bottom = dx.Double(Control(kBottom), 0, 2.0 * unit);
    a.width = dx.Double(Control(kWidth), 0, 14.0 * unit);
    a.height = dx.Double(Control(kHeight), 0, 14.0 * unit);
    a.pages = dx.Int(Control(kPages), 1, 10);
    a.databaseName = dx.Text(Control(kDatabaseName), 32);
    a.password = dx.Password(Control(kPassword), 16);
    a.borderWidth = dx.Int(Control(kBorderWidth), 0, 1000);
    // From 0.0001 to 1 in inches; in centimetres both ends are times kToCm.
    a.gridSize = dx.Double(Control(kGridSize), 0.0001 * unit, 1.0 * unit);
    a.showEvery = dx.Int(Control(kShowEvery), 1, 10000);
    if (dx.Failed())
        return false;

    // 21.59 is 8.5 times 2.54, the same bound in centimetres.
    const double limit = metric ? 21.59 : 8.5;
    // Only both sides over the limit is refused: Landscape Legal at 14 by 8.5 passes, because its
    // height equals the limit.
    if (a.width > limit && a.height > limit) {
        dx.Check(Control(kWidth), "Form width and height cannot both be greater than 8.5 inches.");
        return false;
    }
    // A non-empty result from CheckAlphaNumeric counts as a refusal.
    if (!CheckAlphaNumeric(a.databaseName, true, 32).empty()) {
        dx.Check(Control(kDatabaseName),
                 "Database name can only contain alpha characters, numbers and spaces [a-Z][0-9]!");
        return false;
    }
    // The name is that of the database file: without one there is no file to open.
    if (!formdb::IsPlainDatabaseName(a.databaseName)) {
        dx.Check(Control(kDatabaseName), "Please enter a database name.");
        return false;
    }
    // Left-pads to four digits, so "42" becomes "0042"; dx.Text capped the ID at four characters,
    // and min keeps the count from wrapping if it were longer.
    formId.insert(0, 4 - std::min<std::size_t>(4, formId.size()), '0');
    a.formId = formId;
    // Checked against the other forms by this document's path; on a clash, focus moves to the
    // field and the dialog stays open.
    if (!m_doc.CheckFormIdUnique(a.formId, m_doc.m_pathName)) {
        Control(kFormId)->SetFocus();
        return false;
    }
    if (!CFormDatabase(m_doc).CheckDatabaseNameUnique(a.databaseName, m_doc.m_pathName)) {
        Control(kDatabaseName)->SetFocus();
        return false;
    }
    // Only a lower page count can delete items; keeping or raising it asks nothing.
    if (a.pages < m_doc.m_pageCount) {
        // The same list ApplyFormAttributes deletes, so the count the user sees matches what is
        // removed.
        const ItemsOfRemovedPages doomed = ItemsDeletedWithPages(m_doc, a.pages);
        const std::string count = std::to_string(doomed.items.size()) + " item(s)";
        // A group goes whole: its members on the kept pages are said too.
        const std::string what = doomed.onKeptPages == 0
                                     ? "the " + count + " on the removed pages"
                                     : count + ": those on the removed pages and " +
                                           std::to_string(doomed.onKeptPages) +
                                           " item(s) of their groups on the kept pages";
        // Skipped when no item would go; any answer but Yes refuses.
        if (!doomed.items.empty() &&
            ShowMessage("Reducing the number of pages deletes " + what + " (Undo brings them back). Continue?",
                        MB_YESNO | MB_ICONQUESTION) != IDYES) {
            Control(kPages)->SetFocus();
            return false;
        }
    }

    a.formIdBorder = static_cast<wxCheckBox*>(Control(kFormIdBorder))->GetValue();
    a.guids = static_cast<wxCheckBox*>(Control(kGuids))->GetValue();
    a.snap = static_cast<wxCheckBox*>(Control(kSnap))->GetValue();
    a.showGrid = static_cast<wxCheckBox*>(Control(kShowGrid))->GetValue();
    a.metric = metric;
    a.borderColor = static_cast<CColorSwatch*>(Control(kBorderColor))->Color();
    a.valueFont = m_font;
    // StoredLength gets each field's id and its parsed value in the shown unit, and its inch
    // result replaces that length in a.
    for (auto [id, length] : {std::pair{kLeft, &a.left}, {kTop, &a.top}, {kRight, &a.right}, {kBottom, &a.bottom},
                              {kWidth, &a.width}, {kHeight, &a.height}, {kGridSize, &a.gridSize}})
        *length = StoredLength(id, *length, metric);
    // The only write to the caller's values, reached after every check has passed.
    m_values = a;
    return true;
}

// ---- Form Colors ------------------------------------------------------------------

CFormColorsDlg::CFormColorsDlg(wxWindow* parent, COLORREF dropout, COLORREF regMark)
    : CAttribDialog(parent, "Form Colors Dialog", 96), m_dropout(dropout), m_regMark(regMark)
{
    wxFlexGridSizer* grid = Grid();
    // Made by hand: the dropout colour's dialog offers pale tints next to the no-dropout value.
    grid->Add(new wxStaticText(this, wxID_ANY, "Dropout Color"), 0, wxALIGN_CENTER_VERTICAL);
    // Swatch and button share one grid cell, built by hand so the button can open a chooser with
    // its own custom colours.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_dropoutSwatch = new CColorSwatch(this, kDropout, dropout);
    row->Add(m_dropoutSwatch, 1, wxEXPAND | wxRIGHT, 4);
    row->Add(new wxButton(this, kDropoutColors, "Color&s"));
    grid->Add(row, 1, wxEXPAND);
    m_regMarkSwatch = Swatch(grid, "Registration Mark Color", kRegMark, kRegMarkColors, "Color&s", regMark);
    grid->AddSpacer(0);
    grid->Add(new wxButton(this, kDefault, "Default"));
    Finish(grid);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Sixteen custom colours, each 5 above the one before, starting at 0xFFFFA5; a cancelled
        // chooser returns nothing and the swatch keeps its colour.
        std::array<COLORREF, 16> tints{};
        for (std::size_t i = 0; i < tints.size(); ++i)
            tints[i] = 0xFFFFA5 + 5 * static_cast<COLORREF>(i);
        if (const std::optional<COLORREF> c = ChooseColor(this, m_dropoutSwatch->Color(), tints))
            m_dropoutSwatch->SetColor(*c);
    }, kDropoutColors);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Resets only the swatches; m_dropout and m_regMark change at OK.
        m_regMarkSwatch->SetColor(0);
        m_dropoutSwatch->SetColor(kNoDropout);
    }, kDefault);
}

bool CFormColorsDlg::OnOK()
{
    // The public members keep the constructor's colours until this runs.
    m_dropout = m_dropoutSwatch->Color();
    m_regMark = m_regMarkSwatch->Color();
    return true;
}

// ---- Change Processing Engine Settings ----------------------------------------------

CChangeFormEngine::CChangeFormEngine(wxWindow* parent, double ppi)
    : CAttribDialog(parent, "Change Processing Engine Settings For All Fields", ppi),
      m_engineMask(GetSettingInt(Setting::UseEngine, 7)),
      m_extended(GetSettingInt(Setting::UseExtendedCharSet) != 0),
      m_standardFonts(GetSettingInt(Setting::UseStdrdFontsCharSet) != 0)
{
    auto* body = new wxBoxSizer(wxVERTICAL);
    // EngineRadios builds the four radio buttons in this order and returns them; Show below checks
    // the one for the mask.
    m_radios = EngineRadios(body, {kAllEngines, kPrimary, kSecondary, kTertiary}, m_engineMask);
    wxFlexGridSizer* grid = Grid(3);
    Edit(grid, "Field Value Font", kFontName, m_faceName, wxTE_READONLY);
    grid->Add(new wxButton(this, kFont, "&Font"));
    body->Add(grid, 0, wxEXPAND | wxTOP, 8);
    auto* extended = new wxCheckBox(this, kExtended, "Use Extened Character Sets");
    auto* standard = new wxCheckBox(this, kStandardFonts, "Use Standard Fonts Character Sets");
    body->Add(extended, 0, wxTOP, 8);
    body->Add(standard, 0, wxTOP, 4);
    body->Add(new wxStaticText(this, wxID_ANY,
                               "NOTE: Changes will be applied to all selected fields, or all fields if no selction "
                               "is present."),
              0, wxTOP, 8);
    Finish(body);
    // A fresh LOGFONT with only the face name and a 16-point height; only the chosen face name is
    // kept, and size and style are dropped.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        LOGFONT font{};
        SetFaceName(font, m_faceName.c_str());
        font.lfHeight = FontHeightForPoints(16, m_ppi);
        int points = 16;
        COLORREF color = 0;
        if (ChooseFont(this, font, points, color, m_ppi)) {
            m_faceName = font.lfFaceName;
            SetControlText(Control(kFontName), m_faceName);
        }
    }, kFont);
    // Puts the members loaded from the settings into the controls; Preload may replace them later.
    Show();
}

void CChangeFormEngine::Preload(int engineMask, bool extended, bool standardFonts, const std::string& faceName)
{
    m_engineMask = engineMask;
    m_extended = extended;
    m_standardFonts = standardFonts;
    m_faceName = faceName;
    // Needed because the constructor's Show has already put the settings into the controls.
    Show();
}

void CChangeFormEngine::Show()
{
    // EngineRadioFor maps the mask to an index into m_radios, which must be one of the four
    // buttons.
    m_radios[static_cast<std::size_t>(EngineRadioFor(m_engineMask))]->SetValue(true);
    SetControlText(Control(kFontName), m_faceName);
    static_cast<wxCheckBox*>(Control(kExtended))->SetValue(m_extended);
    static_cast<wxCheckBox*>(Control(kStandardFonts))->SetValue(m_standardFonts);
}

bool CChangeFormEngine::OnOK()
{
    // The checked radio is mapped back to a mask with EngineMaskFor, the reverse of the lookup in
    // Show.
    m_engineMask = EngineMaskFor(RadioIndex(m_radios));
    m_extended = static_cast<wxCheckBox*>(Control(kExtended))->GetValue();
    m_standardFonts = static_cast<wxCheckBox*>(Control(kStandardFonts))->GetValue();
    // The field is read-only, so this is the face Show put there or the one the font button chose.
    m_faceName = ControlText(Control(kFontName));
    return true;
}
