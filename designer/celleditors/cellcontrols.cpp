#include "designer/celleditors/cellcontrols.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <locale.h>

#include <wx/odcombo.h>
#include <wx/combo.h>
#include <wx/intl.h>
#include <wx/datectrl.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

#include "platform/oledate.h"
#include "platform/cp1252.h"
#include "platform/services/listcursor.h"
#include "platform/wxtext.h"

namespace {

bool IsForwardedKey(int key) noexcept
{
    return key == WXK_TAB || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE;
}

// Up (+1) or Down (-1) without Alt (Alt+Down opens a picker's calendar); 0
// for any other key.
int UpOrDown(const wxKeyEvent& event) noexcept
{
    if (event.AltDown())
        return 0;
    switch (event.GetKeyCode()) {
    case WXK_UP: case WXK_NUMPAD_UP: return 1;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return -1;
    default: return 0;
    }
}

// A date value as wx's date, or an invalid one.
wxDateTime ToWxDate(const COleDateTime& value)
{
    const std::optional<COleDateTime::Parts> p = value.GetParts();
    if (!p)
        return wxDateTime();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(p->day), static_cast<wxDateTime::Month>(p->month - 1),
                      p->year, static_cast<wxDateTime::wxDateTime_t>(p->hour),
                      static_cast<wxDateTime::wxDateTime_t>(p->minute), static_cast<wxDateTime::wxDateTime_t>(p->second));
}

// For its life the calling thread reads characters in the code set of the
// time settings (their LC_CTYPE), the rest of its locale unchanged. GTK's
// calendar turns the names of the months and days into UTF-8 from that code
// set, once, with the first calendar of the run; the process's own ("C")
// has no letter beyond ASCII, so "März" would come out as no name at all.
class TimeSettingsCharacters {
public:
    TimeSettingsCharacters()
    {
        const locale_t base = duplocale(LC_GLOBAL_LOCALE);
        if (!base)
            return;
        m_locale = newlocale(LC_CTYPE_MASK, std::setlocale(LC_TIME, nullptr), base);
        if (!m_locale) {
            freelocale(base);
            return;
        }
        m_previous = uselocale(m_locale);
    }
    ~TimeSettingsCharacters()
    {
        if (!m_locale)
            return;
        uselocale(m_previous);
        freelocale(m_locale);
    }
    TimeSettingsCharacters(const TimeSettingsCharacters&) = delete;
    TimeSettingsCharacters& operator=(const TimeSettingsCharacters&) = delete;

private:
    locale_t m_locale{};
    locale_t m_previous{};
};

} // namespace

bool CellConfidenceColour(int level, wxColour& colour)
{
    switch (level) {
    case 1: colour = wxColour(180, 0, 0); return true;
    case 2: colour = wxColour(180, 90, 0); return true;
    case 3: colour = wxColour(0, 0, 0); return true;
    default: return false;
    }
}

CCellControl::~CCellControl()
{
    Destroy();
}

void CCellControl::Destroy()
{
    if (!m_window)
        return;
    wxControl* window = m_window;
    m_window = nullptr;
    // A combo box takes its dropped-down list down from its own destructor,
    // and the list, losing the focus, then asks the half-destroyed box to
    // measure its entries. Taken down first, it asks a whole one.
    if (auto* combo = dynamic_cast<wxComboCtrl*>(window); combo && combo->IsPopupShown())
        combo->Dismiss();
    window->Destroy();
}

void CCellControl::SetFocus()
{
    if (m_window)
        m_window->SetFocus();
}

void CCellControl::Adopt(wxControl* window, const CellKeyForward& keys)
{
    Destroy();
    m_window = window;
    // The confidence colours are meant for light paper: on a field the
    // desktop's theme makes dark the value keeps the theme's own colour.
    wxColour colour;
    if (CellConfidenceColour(m_confidence, colour) && window->GetBackgroundColour().GetLuminance() >= 0.5)
        window->SetForegroundColour(colour);
    // Key events reach the control's own children (a combo box's edit field,
    // a picker's text) first; the hook sees them on their way up.
    window->Bind(wxEVT_CHAR_HOOK, [keys](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (!IsForwardedKey(key)) {
            event.Skip();
            return;
        }
        keys(key == WXK_NUMPAD_ENTER ? int(WXK_RETURN) : key, event.ShiftDown());
    });
}

// ---- controls with a text field --------------------------------------------

void CCellTextControl::AdoptText(wxControl* window, wxTextEntry* entry, const CellKeyForward& keys)
{
    Adopt(window, keys);
    m_entry = entry;
    m_modified = false;
    // Typing into the field and choosing an entry of a list both come as
    // this event; SetText changes the text without it.
    window->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        m_modified = true;
        event.Skip();
    });
}

std::optional<std::string> CCellTextControl::GetText() const
{
    return Entry() ? FromWxExact(Entry()->GetValue()) : std::string();
}

void CCellTextControl::SetText(const std::string& text)
{
    if (Entry())
        Entry()->ChangeValue(ToWx(text));
    m_modified = false;
}

// ---- text edit ------------------------------------------------------------

void CCellEdit::Create(wxWindow* parent, int id, const wxRect& rect, bool multiLine, const CellKeyForward& keys)
{
    long style = wxBORDER_SUNKEN | wxWANTS_CHARS;
    if (multiLine)
        style |= wxTE_MULTILINE;
    auto* edit = new wxTextCtrl(parent, id, wxString(), rect.GetPosition(), rect.GetSize(), style);
    AdoptText(edit, edit, keys);
    if (multiLine)
        return;
    // A field of one line has no use for Up and Down; passed on, the toolkit
    // would move the keys out of the editor, and Tab, Enter and Esc with them.
    edit->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
        if (!UpOrDown(event))
            event.Skip();
    });
}

wxTextCtrl* CCellEdit::Edit() const
{
    return static_cast<wxTextCtrl*>(Window());
}

void CCellEdit::SelectAll()
{
    if (!IsOpen())
        return;
    Edit()->SelectAll();
    Edit()->ShowPosition(Edit()->GetLastPosition());
}

// ---- combo box ------------------------------------------------------------

void CCellComboBox::Create(wxWindow* parent, const wxRect& rect, const CellKeyForward& keys)
{
    // The drop-down list takes the room below the field itself.
    auto* combo = new wxOwnerDrawnComboBox(parent, kCellEditId, wxString(), rect.GetPosition(), wxSize(rect.width, -1),
                                           0, nullptr, wxCB_DROPDOWN | wxWANTS_CHARS);
    AdoptText(combo, combo, keys);
}

wxOwnerDrawnComboBox* CCellComboBox::Combo() const
{
    return static_cast<wxOwnerDrawnComboBox*>(Window());
}

void CCellComboBox::Add(const std::vector<std::string>& entries)
{
    if (!IsOpen() || entries.empty())
        return;
    // Sorted here and added at once: a list that sorts each entry as it
    // arrives takes far too long for thousands of words.
    std::vector<std::string> sorted;
    sorted.reserve(entries.size() + Combo()->GetCount());
    for (unsigned i = 0; i < Combo()->GetCount(); ++i)
        sorted.push_back(FromWx(Combo()->GetString(i)));
    sorted.insert(sorted.end(), entries.begin(), entries.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::string& a, const std::string& b) { return Cp1252CompareNoCase(a, b) < 0; });
    wxArrayString items;
    items.reserve(sorted.size());
    for (const std::string& e : sorted)
        items.push_back(ToWx(e));
    // Filling the list empties the field on the way: the text and whether
    // the user changed it stay as they were.
    const wxString text = Combo()->GetValue();
    const bool modified = m_modified;
    Combo()->Freeze();
    Combo()->Set(items);
    Combo()->ChangeValue(text);
    Combo()->Thaw();
    m_modified = modified;
}

// ---- list box -------------------------------------------------------------

void CCellListBox::Create(wxWindow* parent, const wxRect& rect, bool multipleSelection, const CellKeyForward& keys)
{
    auto* list = new wxListBox(parent, kCellListBoxId, rect.GetPosition(), rect.GetSize(), 0, nullptr,
                               (multipleSelection ? wxLB_EXTENDED : wxLB_SINGLE) | wxLB_ALWAYS_SB | wxWANTS_CHARS);
    Adopt(list, keys);
    // wx on GTK turns Enter on a chosen label into a double click of the
    // list, and the key never reaches the hook. A double click of the mouse
    // comes while its button is down, and the toolkit makes one of the space
    // bar too (it chooses the label under the cursor): those stay a choice.
    auto buttonDown = std::make_shared<bool>(false);
    auto spaceDown = std::make_shared<bool>(false);
    list->Bind(wxEVT_LEFT_DOWN, [buttonDown](wxMouseEvent& event) {
        *buttonDown = true;
        event.Skip();
    });
    list->Bind(wxEVT_LEFT_UP, [buttonDown](wxMouseEvent& event) {
        *buttonDown = false;
        event.Skip();
    });
    const auto isSpace = [](const wxKeyEvent& event) {
        return event.GetKeyCode() == WXK_SPACE || event.GetKeyCode() == WXK_NUMPAD_SPACE;
    };
    list->Bind(wxEVT_KEY_DOWN, [spaceDown, isSpace](wxKeyEvent& event) {
        *spaceDown = isSpace(event);
        event.Skip();
    });
    list->Bind(wxEVT_KEY_UP, [spaceDown, isSpace](wxKeyEvent& event) {
        if (isSpace(event))
            *spaceDown = false;
        event.Skip();
    });
    list->Bind(wxEVT_LISTBOX_DCLICK, [keys, buttonDown, spaceDown](wxCommandEvent&) {
        if (!*buttonDown && !*spaceDown)
            keys(WXK_RETURN, wxGetKeyState(WXK_SHIFT));
    });
}

wxListBox* CCellListBox::List() const
{
    return static_cast<wxListBox*>(Window());
}

void CCellListBox::SetLabels(const std::vector<std::string>& labels)
{
    if (!IsOpen())
        return;
    List()->Clear();
    for (const std::string& label : labels)
        List()->Append(ToWx(label));
}

void CCellListBox::Select(const std::string& label)
{
    if (!IsOpen())
        return;
    const wxString wanted = ToWx(label);
    for (unsigned i = 0; i < List()->GetCount(); ++i)
        if (List()->GetString(i) == wanted) {
            // The arrow keys go on from the chosen label.
            SelectWithCursor(*List(), static_cast<int>(i));
            return;
        }
}

void CCellListBox::ClearSelection()
{
    if (IsOpen())
        List()->DeselectAll();
}

std::vector<std::string> CCellListBox::Chosen() const
{
    std::vector<std::string> chosen;
    if (!IsOpen())
        return chosen;
    wxArrayInt selections;
    List()->GetSelections(selections);
    selections.Sort([](int* a, int* b) { return *a - *b; });
    for (int i : selections)
        chosen.push_back(FromWx(List()->GetString(static_cast<unsigned>(i))));
    return chosen;
}

// ---- date and time --------------------------------------------------------

void CCellDateTimeCtrl::Create(wxWindow* parent, const wxRect& rect, bool time, const CellKeyForward& keys)
{
    m_time = time;
    if (time) {
        // Made at its own size first: the picker of GTK lays out its text
        // field and step buttons only when its size changes, so one given
        // its size at creation leaves the buttons over the text. Then never
        // smaller than that size, or the buttons leave the time no room.
        auto* picker = new wxTimePickerCtrl(parent, kCellDateTimeId, wxDefaultDateTime, rect.GetPosition());
        const wxSize best = picker->GetBestSize();
        picker->SetSize(std::max(rect.width, best.x), std::max(rect.height, best.y));
        Adopt(picker, keys);
    } else {
        wxDatePickerCtrl* picker = nullptr;
        {
            const TimeSettingsCharacters names;
            picker = new wxDatePickerCtrl(parent, kCellDateTimeId, wxDefaultDateTime, rect.GetPosition(),
                                          rect.GetSize(), wxDP_DROPDOWN | wxDP_SHOWCENTURY);
        }
        Adopt(picker, keys);
    }
    if (time)
        return; // the time picker steps the part under its caret itself
    // Up and Down step the date by a day. The picker of GTK has no use for
    // them in its text field and would let the keys leave the editor; its
    // open calendar keeps its own.
    auto* picker = static_cast<wxDatePickerCtrl*>(Window());
    picker->Bind(wxEVT_CHAR_HOOK, [this, picker](wxKeyEvent& event) {
        const int step = UpOrDown(event);
        const wxComboCtrl* calendar = Calendar();
        if (!step || (calendar && calendar->IsPopupShown())) {
            event.Skip();
            return;
        }
        wxDateTime date = picker->GetValue();
        if (!date.IsValid())
            date = wxDateTime::Today();
        picker->SetValue(date.Add(wxDateSpan::Days(step)));
    });
}

wxComboCtrl* CCellDateTimeCtrl::Calendar() const
{
    if (!IsOpen() || m_time)
        return nullptr;
    for (wxWindow* child : Window()->GetChildren())
        if (auto* combo = dynamic_cast<wxComboCtrl*>(child))
            return combo;
    return nullptr;
}

void CCellDateTimeCtrl::SetValue(const COleDateTime& value)
{
    const wxDateTime when = ToWxDate(value);
    if (!IsOpen() || !when.IsValid())
        return;
    if (m_time)
        static_cast<wxTimePickerCtrl*>(Window())->SetValue(when);
    else
        static_cast<wxDatePickerCtrl*>(Window())->SetValue(when);
}

wxTextEntry* CCellDateTimeCtrl::TypedEntry() const
{
    wxComboCtrl* combo = Calendar();
    return combo ? combo->GetTextCtrl() : nullptr;
}

std::string CCellDateTimeCtrl::GetText() const
{
    if (!IsOpen())
        return {};
    const wxDateTime when = m_time ? static_cast<wxTimePickerCtrl*>(Window())->GetValue()
                                   : static_cast<wxDatePickerCtrl*>(Window())->GetValue();
    if (const wxTextEntry* entry = TypedEntry()) {
        // The picker shows its date in the locale's short form, the year
        // with its century.
        wxString format = wxLocale::GetInfo(wxLOCALE_SHORT_DATE_FMT);
        format.Replace("%y", "%Y");
        const wxString typed = entry->GetValue().Strip(wxString::both);
        if (!when.IsValid() || typed != when.Format(format))
            return FromWx(typed);
    }
    if (!when.IsValid())
        return {};
    char text[32];
    if (m_time)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", when.GetHour(), when.GetMinute(), when.GetSecond());
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", when.GetYear(), static_cast<int>(when.GetMonth()) + 1,
                      when.GetDay());
    return text;
}

void MatchDatePickersToTimeLocale()
{
    // The framework takes its locale from the environment only, and sets
    // every category of the process locale with it. For that moment the
    // environment names the process's time settings alone; then the
    // environment and the process locale go back to what they were.
    const std::string processLocale = std::setlocale(LC_ALL, nullptr);
    const std::string timeLocale = std::setlocale(LC_TIME, nullptr);
    std::optional<std::string> all;
    if (const char* value = std::getenv("LC_ALL"))
        all = value;
    setenv("LC_ALL", timeLocale.c_str(), 1);
    wxUILocale::UseDefault();
    if (all)
        setenv("LC_ALL", all->c_str(), 1);
    else
        unsetenv("LC_ALL");
    std::setlocale(LC_ALL, processLocale.c_str());
}
