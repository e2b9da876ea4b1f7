#include "designer/celleditors/celleditors.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <wx/control.h>
#include <wx/textentry.h>
#include <wx/window.h>

#include "designer/celleditors/cellvaluerules.h"
#include "formmodel/checkbox.h"
#include "formmodel/formsdoc.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"
#include "platform/numtext.h"
#include "platform/services/keyfocus.h"
#include "platform/services/messagebox.h"

namespace {

// At most this many dictionary words go into a combo box, so a large
// dictionary does not make opening slow.
constexpr std::size_t kMaxDictionaryWords = 5000;

// An entry with a letter the program's text has no byte for.
constexpr const char* kNotWestern = "The value can hold only the letters and signs of Western European languages.";

int Units(double inches, int unitsPerInch) noexcept
{
    return TruncToInt(inches * unitsPerInch);
}

RECT MakeRect(long long left, long long top, long long right, long long bottom) noexcept
{
    return RECT{ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom)};
}

std::string Trimmed(std::string s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "%W.Wg" for a field of W cells, cut to its first W characters.
std::string FloatingPointText(double value, int cells)
{
    if (cells <= 0)
        return {};
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                         std::min(cells, 100));
    if (ec != std::errc())
        return {};
    std::string text(buffer, end);
    if (text.size() < static_cast<std::size_t>(cells))
        text.insert(0, static_cast<std::size_t>(cells) - text.size(), ' ');
    return Trimmed(text.substr(0, static_cast<std::size_t>(cells)));
}

int LowestConfidence(const CTextBox& box) noexcept
{
    return std::min({box.m_confidence1, box.m_confidence2, box.m_confidence3});
}

bool IsDateType(int type) noexcept
{
    return type == FF_DATE_US || type == FF_DATE_EURO || type == FF_DATE_US_LONG || type == FF_DATE_EURO_LONG;
}

// The field types whose editor starts with the stored number formatted for
// the type, which may round it (12.6 in a Dollars US field opens as 13).
bool StartsFromNumber(int type) noexcept
{
    switch (type) {
    case FF_NUMBER: case FF_FLOAT_1: case FF_FLOAT_2: case FF_DOLLARS_CENTS_US: case FF_DOLLARS_CENTS_EURO:
    case FF_DOLLARS_US: case FF_DOLLARS_EURO: case FF_FLOAT:
        return true;
    default: return false;
    }
}

} // namespace

CCellEditors::CCellEditors(CellEditorHost& host) : m_host(host) {}

CCellEditors::~CCellEditors()
{
    Close();
}

CellKeyForward CCellEditors::Forward()
{
    // Posted through this handler: when the view (and this set) is gone
    // before the call runs, the call is dropped with it.
    return [this](int key, bool shift) { CallAfter([this, key, shift] { m_host.OnEditorKey(key, shift); }); };
}

bool CCellEditors::IsOpen() const noexcept
{
    const auto controls = Controls();
    return std::any_of(controls.begin(), controls.end(), [](const CCellControl* c) { return c->IsOpen(); });
}

bool CCellEditors::BlocksZoom() const noexcept
{
    return m_combo.IsOpen() || m_list.IsOpen() || m_edit.IsOpen() || m_dateTime.IsOpen();
}

CFormItem* CCellEditors::Item() const noexcept
{
    for (const CCellControl* c : {static_cast<const CCellControl*>(&m_combo), static_cast<const CCellControl*>(&m_edit),
                                  static_cast<const CCellControl*>(&m_barcodeText),
                                  static_cast<const CCellControl*>(&m_dateTime),
                                  static_cast<const CCellControl*>(&m_list)})
        if (c->IsOpen())
            return c->m_item;
    return nullptr;
}

void CCellEditors::Close()
{
    for (CCellControl* c : Controls())
        c->Destroy();
}

void CCellEditors::GiveFocusToView()
{
    // Otherwise the keys would go to the window that is gone, and Tab, Enter
    // and Esc would reach nothing until a click. A view out of sight (the
    // window behind, saved by Save All Processed Forms) is left as it is.
    wxWindow* parent = m_host.EditorParent();
    if (parent && parent->IsShownOnScreen())
        parent->SetFocus();
}

void CCellEditors::Dismiss()
{
    Close();
    GiveFocusToView();
}

void CCellEditors::CloseForCommand()
{
    const auto controls = Controls();
    const bool hadKeys = std::any_of(controls.begin(), controls.end(),
                                     [](const CCellControl* c) { return c->IsOpen() && HasWindowKeys(*c->Window()); });
    Close();
    if (hadKeys)
        GiveFocusToView();
}

bool CCellEditors::Open(CFormItem* item, CFormsDoc& doc)
{
    m_host.PrepareForEditor();
    if (auto* check = dynamic_cast<CCheckBox*>(item))
        OpenCheckBox(*check, doc);
    else if (auto* code = dynamic_cast<CBarCodeBox*>(item))
        OpenBarCodeBox(*code, doc);
    else if (auto* text = dynamic_cast<CTextBox*>(item))
        OpenTextBox(*text, doc);
    else
        return false;
    return true;
}

void CCellEditors::OpenCheckBox(CCheckBox& box, CFormsDoc& doc)
{
    Close();
    const int u = doc.m_unitsPerInch;
    const std::vector<std::string> labels = box.Labels();
    const long long X = Units(box.m_x, u), Y = Units(box.m_y, u);
    const long long E = Units(box.m_boxWidth, u), F = Units(box.m_boxHeight, u);
    const long long A = Units(box.m_spacing, u), G = Units(box.m_lineSpacing, u);
    const long long K = std::max(1, box.m_boxesPerLine);
    const long long L = static_cast<long long>(labels.size());
    const long long R = (L + K - 1) / K;
    const long long width = std::max(E + (K - 1) * (A + E), A + E + 160);
    const long long height = std::max(F + (R - 1) * (G + F), 1000LL);
    m_list.m_item = &box;
    m_list.m_confidence = box.m_confidence;
    m_list.Create(m_host.EditorParent(), m_host.EditorRect(MakeRect(X, Y, X + width, Y + height)),
                  box.m_multipleSelection != FALSE, Forward());
    m_list.SetLabels(labels);
    // The focus first: a single-choice list that takes it with nothing chosen
    // would choose its first label by itself, and an operator passing through
    // an empty box would store it. Then exactly the box's own values.
    m_list.SetFocus();
    m_list.ClearSelection();
    for (const std::string& value : box.m_selectedValues)
        m_list.Select(value);
}

void CCellEditors::OpenBarCodeBox(CBarCodeBox& box, CFormsDoc& doc)
{
    Close();
    const int u = doc.m_unitsPerInch;
    const long long x = Units(box.m_x, u), y = Units(box.m_y, u);
    const long long w = Units(box.m_width, u), h = std::min<long long>(Units(box.m_height, u), 250);
    m_barcodeText.m_item = &box;
    m_barcodeText.Create(m_host.EditorParent(), kCellEditId, m_host.EditorRect(MakeRect(x, y, x + w, y + h)), false,
                         Forward());
    m_barcodeText.SetText(box.m_decodedText);
    m_barcodeSymbology.m_item = &box;
    m_barcodeSymbology.Create(m_host.EditorParent(), kCellSymbologyEditId,
                              m_host.EditorRect(MakeRect(x, y + h + 20, x + w, y + 2 * h + 20)), false, Forward());
    m_barcodeSymbology.SetText(box.m_symbology);
    m_barcodeText.SelectAll();
    m_barcodeText.SetFocus();
}

std::string CCellEditors::InitialText(const CTextBox& box)
{
    if (box.m_textValue.empty())
        return {};
    switch (box.m_fieldFormat) {
    case FF_TEXT: case FF_FRACTION_1: case FF_FRACTION_2: case FF_PHONE_US: case FF_ZIP_US: case FF_ZIP4_US:
    case FF_SOCIAL_SECURITY: case FF_EMAIL_FIXED: case FF_EMAIL: case FF_PHONE: case FF_SPECIFIED:
        return box.m_textValue;
    case FF_NUMBER: return FormatInt(box.m_longValue);
    case FF_FLOAT_1: return FormatFixed(box.m_numberValue, 1);
    case FF_FLOAT_2: case FF_DOLLARS_CENTS_US: case FF_DOLLARS_CENTS_EURO: return FormatFixed(box.m_numberValue, 2);
    case FF_DOLLARS_US: case FF_DOLLARS_EURO: return FormatFixed(box.m_numberValue, 0);
    case FF_FLOAT: return FloatingPointText(box.m_numberValue, box.m_boxCount);
    default: return {};
    }
}

void CCellEditors::OpenTextBox(CTextBox& box, CFormsDoc& doc)
{
    Close();
    const int u = doc.m_unitsPerInch;
    const long long x = Units(box.m_x, u), y = Units(box.m_y, u), s = Units(box.m_cellGap, u);
    int cw = 0, ch = 0;
    box.GetCellExtent(&doc, cw, ch, FALSE);
    const long long w = cw, h = ch;
    std::string dictionaries;
    for (const std::string& name : box.m_dictionaries)
        dictionaries += name;
    const int confidence = LowestConfidence(box);
    const int type = box.m_fieldFormat;
    const std::string initial = InitialText(box);
    m_openedWith = initial;

    if (IsDateType(type) || type == FF_TIME) {
        m_dateTime.m_item = &box;
        m_dateTime.m_confidence = confidence;
        m_dateTime.Create(m_host.EditorParent(), m_host.EditorRect(MakeRect(x, y, x + w, y + std::max(h, 250LL))),
                          type == FF_TIME, Forward());
        if (!box.m_textValue.empty())
            m_dateTime.SetValue(box.m_dateValue);
        m_dateTime.SetFocus();
        return;
    }
    if (!dictionaries.empty() && dictionaries != "None" && box.m_lineCount <= 1) {
        m_combo.m_item = &box;
        m_combo.m_confidence = confidence;
        m_combo.Create(m_host.EditorParent(),
                       m_host.EditorRect(MakeRect(x, y, x + std::max(w, w + s + 160), y + h + 2000)), Forward());
        m_combo.SetText(initial);
        std::vector<std::string> entries;
        if (!box.m_suggestedValue.empty())
            entries.push_back(box.m_suggestedValue);
        if (!box.m_recognizedList.empty()) {
            entries.insert(entries.end(), box.m_recognizedList.begin(), box.m_recognizedList.end());
        } else {
            std::size_t words = 0;
            for (const std::string& name : box.m_dictionaries) {
                const std::vector<std::string>* list =
                    name == "None" ? nullptr : GetCellValueRules().DictionaryWords(name);
                if (!list)
                    continue;
                for (const std::string& word : *list) {
                    if (words >= kMaxDictionaryWords)
                        break;
                    if (!box.m_suggestedValue.empty() && word.size() != box.m_suggestedValue.size())
                        continue;
                    entries.push_back(word);
                    ++words;
                }
            }
        }
        m_combo.Add(entries);
        m_combo.SetFocus();
        return;
    }
    m_edit.m_item = &box;
    m_edit.m_confidence = confidence;
    m_edit.Create(m_host.EditorParent(), kCellEditId,
                  m_host.EditorRect(MakeRect(x, y, x + w, y + std::max(h, 250LL))), box.m_lineCount > 1, Forward());
    m_edit.SetText(initial);
    m_edit.SelectAll();
    m_edit.SetFocus();
}

bool CCellEditors::Commit()
{
    CellValueRules& rules = GetCellValueRules();
    std::string refused;
    CCellControl* focus = nullptr;
    unsigned icon = MB_ICONEXCLAMATION;
    if (m_list.IsOpen()) {
        if (auto* box = dynamic_cast<CCheckBox*>(m_list.m_item))
            refused = rules.CommitCheckBox(*box, m_list.Chosen());
        focus = &m_list;
    } else if (m_combo.IsOpen() || m_edit.IsOpen() || m_dateTime.IsOpen()) {
        CCellControl* open = m_combo.IsOpen() ? static_cast<CCellControl*>(&m_combo)
                             : m_edit.IsOpen() ? static_cast<CCellControl*>(&m_edit)
                                               : static_cast<CCellControl*>(&m_dateTime);
        const std::optional<std::string> entry = m_combo.IsOpen() ? m_combo.GetText()
                                                  : m_edit.IsOpen() ? m_edit.GetText()
                                                                    : m_dateTime.GetText();
        auto* box = dynamic_cast<CTextBox*>(open->m_item);
        // A number passed over as it was shown keeps the number stored: the
        // text it was shown as may be rounded. The same text typed over it
        // is the number the user means.
        const bool typed = m_combo.IsOpen() ? m_combo.IsModified() : m_edit.IsModified();
        const bool untouched = box && open != &m_dateTime && StartsFromNumber(box->m_fieldFormat) &&
                               !m_openedWith.empty() && entry == m_openedWith && !typed;
        if (!entry) {
            refused = kNotWestern;
        } else if (box && !untouched) {
            refused = rules.CommitTextBox(*box, *entry);
            if (box->m_fieldFormat == FF_TIME)
                icon = 0; // the time check's message comes without an icon
        }
        focus = open;
    } else if (m_barcodeText.IsOpen()) {
        const std::optional<std::string> text = m_barcodeText.GetText();
        const std::optional<std::string> symbology = m_barcodeSymbology.GetText();
        if (!text || !symbology) {
            refused = kNotWestern;
            focus = text ? &m_barcodeSymbology : &m_barcodeText;
        } else if (auto* box = dynamic_cast<CBarCodeBox*>(m_barcodeText.m_item)) {
            box->m_decodedText = *text;
            box->m_symbology = *symbology;
        }
    } else {
        return true;
    }
    if (!refused.empty()) {
        // The box of the message takes the keyboard from the editor, and a
        // date picker then puts its own date back over a typed one it cannot
        // read. The user gets back what they typed, which stays refused.
        const wxTextEntry* dateEntry = m_dateTime.TypedEntry();
        const wxString typedDate = dateEntry ? dateEntry->GetValue() : wxString();
        ShowMessage(refused, MB_OK | icon);
        wxTextEntry* entry = m_dateTime.TypedEntry();
        if (entry && entry == dateEntry && entry->GetValue() != typedDate)
            entry->ChangeValue(typedDate);
        if (focus)
            focus->SetFocus();
        return false;
    }
    Close();
    GiveFocusToView();
    return true;
}
