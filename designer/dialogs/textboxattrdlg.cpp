/*
 * Runs the text box attributes dialog: two columns of controls and a row of radio groups, filled
 * from TextBoxAttributes. The Field Format combo drives a cascade. OnFieldFormatChange resets the
 * dependent controls and then sets box counts, character type, the Individual Boxes lock, line
 * count and dictionary for the chosen format. OnIndividualBoxes switches the box, line and cell
 * width controls between boxed and free entry. The constructor runs both handlers once, then locks
 * Vertical Layout for grouped items. OnOK validates every field before writing any of them back.
 */
#include "designer/dialogs/textboxattrdlg.h"

#include <algorithm>
#include <array>

#include <wx/bitmap.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>

#include "common/files.h"
#include "common/strings.h"
#include "database/validation.h"
#include "formmodel/formsdoc.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"

using namespace formdialogs;

namespace {

// The list position doubles as a CharType value: CharTypeOfMask returns it and OnOK casts it for
// CharMaskFor, so the order must follow that enum.
constexpr const char* kCharTypes[] = {"Alpha Mixedcase", "Alpha Uppercase", "Alpha Lowercase",
                                      "Numeric",         "Alphanumeric",    "Formatted"};

// Character type (index) and Individual Boxes of a character-type mask.
std::pair<int, bool> CharTypeOfMask(int mask) noexcept
{
    // For example, CM_UPPER_BOXED gives (1, true), which shows "Alpha Uppercase" with Individual
    // Boxes ticked. An unknown mask falls back to the first type, boxed. Mixed case has only the
    // free form.
    switch (mask) {
    case CM_MIXED_FREE: return {0, false};
    case CM_UPPER_BOXED: return {1, true};
    case CM_UPPER_FREE: return {1, false};
    case CM_LOWER_BOXED: return {2, true};
    case CM_LOWER_FREE: return {2, false};
    case CM_DIGITS_BOXED: return {3, true};
    case CM_DIGITS_FREE: return {3, false};
    case CM_ALNUM_BOXED: return {4, true};
    case CM_ALNUM_FREE: return {4, false};
    case CM_FORMATTED_BOXED: return {5, true};
    case CM_FORMATTED_FREE: return {5, false};
    default: return {0, true};
    }
}

// The picture of a cell shape: the sides it draws.
wxBitmap ShapePicture(int shape)
{
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(*wxBLACK, 2));
    // Shapes 0 to 5 match the labels TBLR, BLR, BL, BR, B and None. For example, shape 3 draws
    // only right and bottom, and shape 5 draws nothing.
    const bool top = shape == 0, left = shape <= 2, right = shape <= 1 || shape == 3, bottom = shape <= 4;
    if (top)
        dc.DrawLine(2, 2, 14, 2);
    if (bottom)
        dc.DrawLine(2, 13, 14, 13);
    if (left)
        dc.DrawLine(2, 2, 2, 14);
    if (right)
        dc.DrawLine(13, 2, 13, 14);
    // Deselecting releases the bitmap from the memory DC before it is returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

CTextBoxAttrDlg::CTextBoxAttrDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, const CTextBox* item,
                                 TextBoxAttributes& data)
    : CAttribDialog(parent, "Text Box Attributes", ppi),
      m_doc(doc),
      m_item(item),
      m_data(data),
      m_editing(item != nullptr),
      m_metric(doc.m_metricUnits == 1),
      m_totalHeight(FormTotalHeight(doc)),
      m_titleFont(data.m_titleFont)
{
    const TextBoxAttributes& a = data;
    // m_formatCodes maps a combo position to a field format code, since the codes are listed in
    // FieldFormatListPosition order rather than numeric order.
    for (int code = 0; code < kFieldFormatCount; ++code)
        m_formatCodes.push_back(code);
    std::sort(m_formatCodes.begin(), m_formatCodes.end(),
              [](int x, int y) { return FieldFormatListPosition(x) < FieldFormatListPosition(y); });
    std::vector<std::string> formats;
    for (int code : m_formatCodes)
        formats.emplace_back(FieldFormatName(code));
    std::vector<std::string> dictionaries;
    for (const std::string& path : ListDictionaryFiles(false))
        dictionaries.push_back(path == "None" ? path : FileTitleFromPath(path, true));
    // A sorted list's order: letter case aside.
    std::stable_sort(dictionaries.begin(), dictionaries.end(), ListOrderLess);

    auto* body = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    wxFlexGridSizer* left = Grid();
    Edit(left, "Field Name", kFieldName, a.m_fieldName);
    Combo(left, "Field Format", kFieldFormat, formats, false, FieldFormatName(a.m_fieldFormat));
    Combo(left, "Char Type", kCharType, {std::begin(kCharTypes), std::end(kCharTypes)}, false,
          kCharTypes[CharTypeOfMask(a.m_charMask).first]);
    Edit(left, "Custom Format String", kCustomFormat, a.m_customFormat);
    Edit(left, "Title", kTitle, a.m_title);
    Edit(left, "Font", kTitleFontName, a.m_titleFont.lfFaceName, wxTE_READONLY);
    left->AddSpacer(0);
    left->Add(new wxButton(this, kTitleFont, "&Font"));
    Combo(left, "Font Size", kFontSize, FontSizeList(), true, std::to_string(a.m_titleFontSize));
    Swatch(left, "Color", kTitleColor, kTitleColors, "C&olors", a.m_titleColor);
    Combo(left, "Border Width", kBorderWidth, WidthList(), true, std::to_string(a.m_borderWidth));
    Swatch(left, "Border Color", kBorderColor, kBorderColors, "&Colors", a.m_borderColor);
    // The list starts on "None"; OnFieldFormatChange later selects the item's own dictionary.
    Combo(left, "Dictionary", kDictionary, dictionaries, false, "None");
    Edit(left, "Suggested Value", kSuggested, a.m_suggestedValue);
    Edit(left, "Field Value Font", kValueFontName, a.m_valueFontName, wxTE_READONLY);
    left->AddSpacer(0);
    left->Add(new wxButton(this, kValueFont, "&Font"));
    columns->Add(left, 1, wxEXPAND | wxRIGHT, 12);

    wxFlexGridSizer* right = Grid();
    right->AddSpacer(0);
    Check(right, "Individual Boxes", kIndividualBoxes, CharTypeOfMask(a.m_charMask).second);
    right->AddSpacer(0);
    Check(right, "Vertical Layout", kVertical, a.m_vertical != FALSE);
    right->AddSpacer(0);
    Check(right, "Verify Field Value Entry/Correction", kVerify, a.m_verify != FALSE);
    Edit(right, "Boxes", kBoxes, std::to_string(a.m_boxCount));
    Edit(right, "Boxes 1", kBoxes1, std::to_string(a.m_boxCount2));
    Edit(right, "Lines", kLines, std::to_string(a.m_lineCount));
    right->Add(new wxStaticText(this, wxID_ANY, "Box Shape"), 0, wxALIGN_CENTER_VERTICAL);
    // A read-only combo, so the shape can only be picked from the six pictured entries.
    m_shape = new wxBitmapComboBox(this, kBoxShape, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                   wxCB_READONLY);
    for (int shape = 0; shape < 6; ++shape)
        m_shape->Append(std::array{"TBLR", "BLR", "BL", "BR", "B", "None"}[static_cast<std::size_t>(shape)],
                        ShapePicture(shape));
    // A stored shape outside 0 to 5 opens as shape 0.
    m_shape->SetSelection(a.m_boxShape >= 0 && a.m_boxShape < 6 ? a.m_boxShape : 0);
    right->Add(m_shape, 1, wxEXPAND);
    Edit(right, "Starting X", kStartX, FormatNumber(Shown(a.m_x, m_metric)));
    Edit(right, "Starting Y", kStartY, FormatNumber(Shown(a.m_y, m_metric)));
    Combo(right, "Size X", kSizeX, CellSizeList(m_metric), true, FormatTrimmed(Shown(a.m_cellWidth, m_metric)));
    Combo(right, "Size Y", kSizeY, CellSizeList(m_metric), true, FormatTrimmed(Shown(a.m_cellHeight, m_metric)));
    Combo(right, "Line Wdith", kLineWidth, WidthList(5), true, std::to_string(a.m_lineWidth));
    Edit(right, "Spacing", kSpacing, FormatNumber(Shown(a.m_cellGap, m_metric)));
    right->AddSpacer(0);
    Check(right, "Use Extened Character Sets", kExtended, (a.m_charSetFlags & CHARSET_EXTENDED) != 0);
    right->AddSpacer(0);
    Check(right, "Use Standard Fonts Character Sets", kStandardFonts, (a.m_charSetFlags & CHARSET_STANDARD_FONTS) != 0);
    columns->Add(right, 1, wxEXPAND);
    body->Add(columns, 1, wxEXPAND);

    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    // Index 0 is dbText, so OnOK's test for index 0 restores m_storeAsText.
    m_columnKind = Radios(radios, "Database Field", {kDbText, kDbMemo}, {"dbText", "dbMemo"}, a.m_storeAsText ? 0 : 1);
    // EngineMaskFor in OnOK turns the chosen index back into a mask.
    m_engines = EngineRadios(radios, {kAllEngines, kPrimary, kSecondary, kTertiary}, a.m_engineMask);
    body->Add(radios, 0, wxEXPAND);
    Finish(body);

    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnIndividualBoxes(); }, kIndividualBoxes);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnFieldFormatChange(); }, kFieldFormat);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnCustomFormatChange(); }, kCustomFormat);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTitleFont(); }, kTitleFont);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnValueFont(); }, kValueFont);
    // Picking a size from the list sets the title font's height at once; a typed size is applied
    // only through the font chooser.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        if (const std::optional<long long> p = ParseInt(FromWx(e.GetString())))
            m_titleFont.lfHeight = FontHeightForPoints(static_cast<int>(*p), m_ppi);
    }, kFontSize);
    // Each edit of the size text is checked with CheckInteger, and a message box shows as soon as
    // it fails.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        const std::string message = CheckInteger(ControlText(Control(kFontSize)), -1, false);
        if (!message.empty())
            ShowMessage(message, MB_OK | MB_ICONEXCLAMATION);
    }, kFontSize);

    // Opening: the lengths as shown, the cell-count and field-type rules, then the group's lock.
    KeepLengths(m_metric, {{kStartX, a.m_x}, {kStartY, a.m_y}, {kSizeX, a.m_cellWidth}, {kSizeY, a.m_cellHeight},
                           {kSpacing, a.m_cellGap}});
    // OnFieldFormatChange runs second, so its per-format counts and locks override what
    // OnIndividualBoxes just set.
    OnIndividualBoxes();
    OnFieldFormatChange();
    if (item && item->HasGroup())
        EnableControl(kVertical, false);
}

bool CTextBoxAttrDlg::Individual() const
{
    // Reads the check box live; the handlers depend on its current state, not on the stored mask.
    return static_cast<wxCheckBox*>(Control(kIndividualBoxes))->GetValue();
}

void CTextBoxAttrDlg::Show(int id, const std::string& text)
{
    SetControlText(Control(id), text);
}

void CTextBoxAttrDlg::EnableControl(int id, bool enable)
{
    Control(id)->Enable(enable);
}

int CTextBoxAttrDlg::SelectedFieldFormat() const
{
    const int i = static_cast<wxComboBox*>(Control(kFieldFormat))->GetSelection();
    // With nothing selected (-1) the result is format code 0.
    return i >= 0 && i < static_cast<int>(m_formatCodes.size()) ? m_formatCodes[static_cast<std::size_t>(i)] : 0;
}

void CTextBoxAttrDlg::ChooseFieldFormat(int code)
{
    // Selects by name and reruns the cascade; selecting this way raises no combo event.
    static_cast<wxComboBox*>(Control(kFieldFormat))->SetStringSelection(ToWx(FieldFormatName(code)));
    OnFieldFormatChange();
}

void CTextBoxAttrDlg::SelectDictionary(const std::string& wanted, const std::string& fallback)
{
    auto* list = static_cast<wxComboBox*>(Control(kDictionary));
    // With wanted "" and fallback "Email", the fallback is tried and the list falls back to "None"
    // if it has no "Email".
    if (!wanted.empty() && list->SetStringSelection(ToWx(wanted)))
        return;
    // A dictionary the list does not hold leaves "None".
    if (!list->SetStringSelection(ToWx(wanted.empty() ? fallback : std::string("None"))))
        list->SetStringSelection("None");
}

void CTextBoxAttrDlg::OnIndividualBoxes()
{
    // Ticked: Vertical and Boxes come on. A new item gets 4 and 0 boxes and a 0.225 in cell width
    // (0.5715 cm, the same width). An edited item gets its saved count back. Boxes 1 is live only
    // for FF_EMAIL_FIXED, and Lines is enabled only for FF_TEXT.
    const int code = SelectedFieldFormat();
    auto* vertical = static_cast<wxCheckBox*>(Control(kVertical));
    if (Individual()) {
        EnableControl(kVertical, true);
        EnableControl(kBoxes, true);
        if (!m_editing) {
            Show(kBoxes, "4");
            Show(kBoxes1, "0");
        } else {
            Show(kBoxes, std::to_string(m_data.m_boxCount));
        }
        EnableControl(kBoxes1, code == FF_EMAIL_FIXED);
        if (m_editing && code == FF_EMAIL_FIXED)
            Show(kBoxes1, std::to_string(m_data.m_boxCount2));
        if (code == FF_TEXT)
            EnableControl(kLines, true);
        if (!m_editing)
            Show(kSizeX, m_metric ? "0.5715" : "0.225");
    } else {
        // Unticked: a single free field, so Vertical is cleared and the counts fall to 1 box, 0
        // second boxes and 1 line.
        vertical->SetValue(false);
        EnableControl(kVertical, false);
        EnableControl(kBoxes, false);
        EnableControl(kBoxes1, false);
        Show(kBoxes, "1");
        Show(kBoxes1, "0");
        EnableControl(kLines, false);
        Show(kLines, "1");
        if (m_editing) {
            // The saved width is reformatted, so it is registered again with KeepLengths to stay
            // paired with StoredLength in OnOK.
            Show(kSizeX, FormatFixed(Shown(m_data.m_cellWidth, m_metric), 3));
            KeepLengths(m_metric, {{kSizeX, m_data.m_cellWidth}});
        } else {
            // 1.0 in and 2.54 cm are the same width.
            Show(kSizeX, m_metric ? "2.54" : "1.0");
        }
    }
}

void CTextBoxAttrDlg::OnCustomFormatChange()
{
    // The box count follows the custom format's length; e.g. "MMMMMMMM" gives 8. This applies only
    // while boxed.
    if (Individual())
        Show(kBoxes, std::to_string(ControlText(Control(kCustomFormat)).size()));
}

void CTextBoxAttrDlg::OnFieldFormatChange()
{
    const int code = SelectedFieldFormat();
    const bool isNew = !m_editing;
    auto* individual = static_cast<wxCheckBox*>(Control(kIndividualBoxes));
    auto* charType = static_cast<wxComboBox*>(Control(kCharType));
    // Every format starts from the same base: counts and layout enabled, lines, char type, custom
    // format and dictionary disabled, dictionary on "None". Formats that never call the dictionary
    // helper leave it that way.
    for (int id : {int(kIndividualBoxes), int(kVertical), int(kBoxes), int(kBoxes1)})
        EnableControl(id, true);
    for (int id : {int(kLines), int(kCharType), int(kCustomFormat), int(kDictionary)})
        EnableControl(id, false);
    SelectDictionary("None", "None");
    // An edited item's last dictionary is preferred. An empty string makes SelectDictionary use
    // the format's fallback.
    const std::string itemDictionary =
        m_editing && !m_data.m_dictionaries.empty() ? m_data.m_dictionaries.back() : std::string();

    // With onlyNew set, an edited item keeps its typed count and only new items get the default.
    auto boxes = [&](const char* count, bool enabled, bool onlyNew) {
        if (!onlyNew || isNew)
            Show(kBoxes, count);
        EnableControl(kBoxes, enabled);
    };
    auto noLines = [&] {
        Show(kLines, "1");
        EnableControl(kLines, false);
        EnableControl(kBoxes1, false);
    };
    // SetValue sends no wxEVT_CHECKBOX, so forcing the box here does not run OnIndividualBoxes.
    auto lockBoxes = [&] {
        individual->SetValue(true);
        EnableControl(kIndividualBoxes, false);
    };
    // Text-like formats allow several lines only when boxed; free entry stays on one line with a
    // fixed count.
    auto linesAsText = [&] {
        if (Individual()) {
            EnableControl(kLines, true);
        } else {
            EnableControl(kVertical, false);
            EnableControl(kBoxes, false);
            Show(kLines, "1");
        }
    };
    auto dictionary = [&](const char* fallback, bool enabled) {
        EnableControl(kDictionary, enabled);
        SelectDictionary(itemDictionary, fallback);
    };
    auto chars = [&](int index) { charType->SetSelection(index); };

    switch (code) {
    case FF_TEXT:
        boxes("4", true, true);
        EnableControl(kCharType, true);
        if (isNew || charType->GetSelection() < 0)
            chars(0);
        if (isNew)
            individual->SetValue(true);
        linesAsText();
        dictionary("Standard Words", true);
        EnableControl(kBoxes1, false);
        break;
    case FF_NUMBER:
        boxes("4", true, true);
        chars(3);
        if (isNew)
            individual->SetValue(true);
        if (!Individual())
            EnableControl(kVertical, false);
        dictionary("None", true);
        noLines();
        break;
    case FF_DATE_US: case FF_DATE_EURO: case FF_TIME: case FF_DATE_US_LONG: case FF_DATE_EURO_LONG: {
        // Long dates get 10 boxes and the other date and time formats 8, none of them editable.
        // The ternary chain gives US short dates, time and US long dates their own patterns; every
        // remaining code gets the last one.
        boxes(code == FF_DATE_US_LONG || code == FF_DATE_EURO_LONG ? "10" : "8", false, false);
        chars(3);
        lockBoxes();
        noLines();
        const char* suggestion = code == FF_DATE_US ? "MM-DD-YY" : code == FF_TIME ? "HH-MM-SS"
                               : code == FF_DATE_US_LONG ? "MM-DD-YYYY" : "DD-MM-YYYY";
        // An edited item keeps its saved suggestion instead of the pattern.
        Show(kSuggested, m_editing ? m_data.m_suggestedValue : std::string(suggestion));
        break;
    }
    case FF_FLOAT_1: case FF_FLOAT_2: case FF_FRACTION_1: case FF_FRACTION_2: case FF_FLOAT:
        // Fractions and floats default to 2 boxes that stay editable, with boxed entry forced.
        boxes("2", true, true);
        chars(3);
        lockBoxes();
        noLines();
        break;
    // Phone, ZIP and ZIP+4 get fixed, locked counts of 12, 5 and 10.
    case FF_PHONE_US: boxes("12", false, false); chars(3); lockBoxes(); noLines(); break;
    case FF_ZIP_US: boxes("5", false, false); chars(3); lockBoxes(); noLines(); break;
    case FF_ZIP4_US: boxes("10", false, false); chars(3); lockBoxes(); noLines(); break;
    case FF_DOLLARS_US: case FF_DOLLARS_CENTS_US: case FF_DOLLARS_EURO: case FF_DOLLARS_CENTS_EURO:
        boxes("4", true, true);
        chars(3);
        lockBoxes();
        noLines();
        break;
    case FF_SOCIAL_SECURITY: boxes("11", false, false); chars(3); lockBoxes(); noLines(); break;
    case FF_EMAIL_FIXED:
        // Fixed email uses both counts: 12 boxes, and for a new item 12 in Boxes 1 too, which
        // stays editable.
        boxes("12", true, true);
        chars(4);
        lockBoxes();
        EnableControl(kBoxes1, true);
        if (isNew)
            Show(kBoxes1, "12");
        Show(kLines, "1");
        EnableControl(kLines, false);
        dictionary("Email", true);
        break;
    case FF_EMAIL:
        boxes("4", true, true);
        chars(4);
        if (isNew)
            individual->SetValue(true);
        linesAsText();
        dictionary("Email", true);
        EnableControl(kBoxes1, false);
        break;
    case FF_PHONE:
        boxes("12", true, true);
        chars(3);
        if (isNew)
            individual->SetValue(true);
        // Free-form phone entry locks the layout and count; the dictionary is selected but left
        // disabled.
        if (!Individual()) {
            EnableControl(kVertical, false);
            EnableControl(kBoxes, false);
        }
        noLines();
        dictionary("None", false);
        break;
    case FF_SPECIFIED:
        // A new item starts with eight boxes and an eight-character custom format. The count stays
        // locked and then follows the format text.
        if (isNew) {
            Show(kBoxes, "8");
            Show(kCustomFormat, "MMMMMMMM");
            individual->SetValue(true);
        }
        EnableControl(kBoxes, false);
        chars(5);
        EnableControl(kCustomFormat, true);
        if (Individual())
            Show(kBoxes, std::to_string(ControlText(Control(kCustomFormat)).size()));
        linesAsText();
        dictionary("Standard Words", true);
        EnableControl(kBoxes1, false);
        break;
    default: break;
    }
    // Repeated after the switch because the reset at the top re-enabled Vertical.
    if (m_item && m_item->HasGroup())
        EnableControl(kVertical, false);
}

void CTextBoxAttrDlg::OnTitleFont()
{
    int points = static_cast<int>(ParseInt(ControlText(Control(kFontSize))).value_or(12));
    auto* swatch = static_cast<CColorSwatch*>(Control(kTitleColor));
    COLORREF color = swatch->Color();
    if (!ChooseFont(this, m_titleFont, points, color, m_ppi))
        return;
    swatch->SetColor(color);
    Show(kFontSize, std::to_string(points));
    Show(kTitleFontName, m_titleFont.lfFaceName);
}

void CTextBoxAttrDlg::OnValueFont()
{
    // Starts from a zeroed font named after the current value face. Only the chosen face name is
    // kept; the size and colour the chooser returns are dropped.
    LOGFONT font{};
    SetFaceName(font, ControlText(Control(kValueFontName)).c_str());
    int points = 16;
    COLORREF color = 0;
    if (ChooseFont(this, font, points, color, m_ppi))
        Show(kValueFontName, font.lfFaceName);
}

bool CTextBoxAttrDlg::OnOK()
{
    const std::string name = ControlText(Control(kFieldName));
    // The name is checked against the document before any field reads, so a duplicate is reported
    // first and focuses the name edit.
    if (!m_doc.CheckItemName(m_item, name, TRUE)) {
        Control(kFieldName)->SetFocus();
        return false;
    }
    // In a metric form, every length bound below is multiplied by kToCm, because the edits hold
    // centimetres.
    const double k = m_metric ? kToCm : 1.0;
    const bool individual = Individual();
    DataExchange dx;
    // Only the 56-character limit is checked here; the name was read above.
    dx.Text(Control(kFieldName), 56);
    const std::string fontSize = dx.Text(Control(kFontSize), 3);
    dx.Check(Control(kFontSize), DDV_IntRangeOrNone(fontSize, 6, 24));
    const std::string border = dx.Text(Control(kBorderWidth), 3);
    dx.Check(Control(kBorderWidth), DDV_IntRangeOrNone(border, 0, 50));
    const int boxes = dx.Int(Control(kBoxes), 1, 100);
    const int boxes1 = dx.Int(Control(kBoxes1), 0, 100);
    const int lines = dx.Int(Control(kLines), 1, 100);
    const double x = dx.Double(Control(kStartX), 0.25 * k, 14 * k);
    const double y = dx.Double(Control(kStartY), 0.25 * k, m_totalHeight * k);
    const std::string sizeX = dx.Text(Control(kSizeX));
    // A boxed cell may be at most 0.5 wide, a free field up to 14; the height is always 0.125 to
    // 0.5 (times k).
    dx.Check(Control(kSizeX), DDV_FloatRange(sizeX, 0.125 * k, (individual ? 0.5 : 14) * k));
    const std::string sizeY = dx.Text(Control(kSizeY));
    dx.Check(Control(kSizeY), DDV_FloatRange(sizeY, 0.125 * k, 0.5 * k));
    const std::string lineWidth = dx.Text(Control(kLineWidth), 3);
    dx.Check(Control(kLineWidth), DDV_IntRangeOrNone(lineWidth, 5, 50));
    const double spacing = dx.Double(Control(kSpacing), 0, 14 * k);
    const std::string suggested = dx.Text(Control(kSuggested));
    const std::string title = dx.Text(Control(kTitle));
    if (dx.Failed())
        return false;

    TextBoxAttributes& a = m_data;
    // No shape selected (-1) is stored as 0.
    a.m_boxShape = std::max(0, m_shape->GetSelection());
    // The list is replaced by at most one entry, and choosing "None" empties it.
    a.m_dictionaries.clear();
    const wxString dictionary = static_cast<wxComboBox*>(Control(kDictionary))->GetStringSelection();
    if (!dictionary.empty() && dictionary != "None")
        a.m_dictionaries.push_back(FromWx(dictionary));
    // Sizes and widths that are empty or not a number are stored as 0.
    a.m_borderWidth = static_cast<int>(ParseInt(border).value_or(0));
    a.m_titleFontSize = static_cast<int>(ParseInt(fontSize).value_or(0));
    a.m_suggestedValue = suggested;
    a.m_title = title;
    a.m_fieldName = name;
    a.m_valueFontName = ControlText(Control(kValueFontName));
    a.m_customFormat = ControlText(Control(kCustomFormat));
    a.m_vertical = static_cast<wxCheckBox*>(Control(kVertical))->GetValue();
    a.m_lineCount = lines;
    a.m_verify = static_cast<wxCheckBox*>(Control(kVerify))->GetValue();
    a.m_engineMask = EngineMaskFor(RadioIndex(m_engines));
    a.m_charSetFlags = (static_cast<wxCheckBox*>(Control(kExtended))->GetValue() ? CHARSET_EXTENDED : 0) |
                       (static_cast<wxCheckBox*>(Control(kStandardFonts))->GetValue() ? CHARSET_STANDARD_FONTS : 0);
    a.m_storeAsText = RadioIndex(m_columnKind) == 0;
    a.m_fieldFormat = SelectedFieldFormat();
    // No char type selected (-1) is stored as the first type.
    const int charType = std::max(0, static_cast<wxComboBox*>(Control(kCharType))->GetSelection());
    a.m_charMask = CharMaskFor(static_cast<CharType>(charType), individual);
    // The cell sizes are parsed again from the text that passed DDV_FloatRange; the 0.0 default is
    // used only if that parse fails.
    a.m_cellWidth = StoredLength(kSizeX, ParseDouble(sizeX).value_or(0.0), m_metric);
    a.m_cellHeight = StoredLength(kSizeY, ParseDouble(sizeY).value_or(0.0), m_metric);
    a.m_x = StoredLength(kStartX, x, m_metric);
    a.m_y = StoredLength(kStartY, y, m_metric);
    a.m_cellGap = StoredLength(kSpacing, spacing, m_metric);
    a.m_lineWidth = static_cast<int>(ParseInt(lineWidth).value_or(0));
    a.m_boxCount = boxes;
    a.m_boxCount2 = boxes1;
    a.m_titleFont = m_titleFont;
    a.m_titleColor = static_cast<CColorSwatch*>(Control(kTitleColor))->Color();
    a.m_borderColor = static_cast<CColorSwatch*>(Control(kBorderColor))->Color();
    return true;
}
