// The four in-place editor controls: a text edit, a combo box with its edit
// field (drawn by wx itself, so that thousands of words fill it at once), a
// list box and a date or time picker. Each object lives as long as
// the view that owns it; its window exists only while the editor is open.
// Each remembers the item it edits (not owned) and a confidence level whose
// colour its text takes (-1: none).
//
// Up and Down never take the keys out of an editor: a field of one line
// ignores them, a date picker steps its date by a day.
//
// Tab, Enter and Esc pressed in an editor are not handled by the control:
// they go to the forward function given at creation, which posts them to the
// owning view (CCellEditors), so the view handles them after the control's
// own handling has returned and may destroy the control then.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/gdicmn.h>

class CFormItem;
class wxOwnerDrawnComboBox;
class wxComboCtrl;
class wxControl;
class wxDatePickerCtrl;
class wxListBox;
class wxTextCtrl;
class wxTextEntry;
class wxTimePickerCtrl;
class wxWindow;
struct COleDateTime;

// Child-window ids of the editors.
constexpr int kCellListBoxId = 4901;
constexpr int kCellEditId = 4902;
constexpr int kCellSymbologyEditId = 4903;
constexpr int kCellDateTimeId = 4904;

// Where an editor's Tab, Enter and Esc go: key is WXK_TAB, WXK_RETURN or
// WXK_ESCAPE, shift whether Shift was held.
using CellKeyForward = std::function<void(int key, bool shift)>;

// Text colour of a confidence level: 1 dark red, 2 brown, 3 black; any
// other level keeps the control's colour (false).
bool CellConfidenceColour(int level, wxColour& colour);

// What the four controls share.
class CCellControl {
public:
    virtual ~CCellControl();
    CCellControl(const CCellControl&) = delete;
    CCellControl& operator=(const CCellControl&) = delete;

    bool IsOpen() const noexcept { return m_window != nullptr; }
    // Destroys the window (nothing when closed). The item stays remembered.
    void Destroy();
    wxControl* Window() const noexcept { return m_window; }
    void SetFocus();

    CFormItem* m_item = nullptr;
    int m_confidence = -1;

protected:
    CCellControl() = default;
    // Takes the new window, colours it and forwards its keys to keys.
    void Adopt(wxControl* window, const CellKeyForward& keys);

private:
    wxControl* m_window = nullptr;
};

// What the two controls with a text field share: the text, and whether the
// user changed it (typed, or chose an entry of a list) since it was last set.
class CCellTextControl : public CCellControl {
public:
    // The text, or nothing when a character of it has no cp1252 byte.
    std::optional<std::string> GetText() const;
    void SetText(const std::string& text);
    bool IsModified() const noexcept { return IsOpen() && m_modified; }

protected:
    // Adopts the window, whose text field is entry, and notes each change
    // of its text that SetText did not make.
    void AdoptText(wxControl* window, wxTextEntry* entry, const CellKeyForward& keys);
    wxTextEntry* Entry() const noexcept { return IsOpen() ? m_entry : nullptr; }

    bool m_modified = false;

private:
    wxTextEntry* m_entry = nullptr;
};

class CCellEdit : public CCellTextControl {
public:
    void Create(wxWindow* parent, int id, const wxRect& rect, bool multiLine, const CellKeyForward& keys);
    wxTextCtrl* Edit() const;
    // Selects all text and brings the caret into view.
    void SelectAll();
};

class CCellComboBox : public CCellTextControl {
public:
    void Create(wxWindow* parent, const wxRect& rect, const CellKeyForward& keys);
    wxOwnerDrawnComboBox* Combo() const;
    // Adds entries; the list shows all its entries sorted (without regard to case).
    void Add(const std::vector<std::string>& entries);
};

class CCellListBox : public CCellControl {
public:
    void Create(wxWindow* parent, const wxRect& rect, bool multipleSelection, const CellKeyForward& keys);
    wxListBox* List() const;
    void SetLabels(const std::vector<std::string>& labels);
    // Marks the label of exactly this text (the selection, or the current
    // entry of a single-selection list).
    void Select(const std::string& label);
    // Unmarks every label.
    void ClearSelection();
    // The selected labels in list order.
    std::vector<std::string> Chosen() const;
};

class CCellDateTimeCtrl : public CCellControl {
public:
    // A date picker (short date), or a time picker when time is set.
    void Create(wxWindow* parent, const wxRect& rect, bool time, const CellKeyForward& keys);
    bool IsTime() const noexcept { return m_time; }
    void SetValue(const COleDateTime& value);
    // The text field of a date picker that has one (the picker of GTK does),
    // into which a date can be typed; null for a time picker or a picker
    // without one.
    wxTextEntry* TypedEntry() const;
    // The date as year-month-day ("2005-07-04") or the time as "13:45:30",
    // which read back in any locale. A text typed into the date field that
    // is not the date the picker shows is given as it was typed, so that the
    // commit checks what the user sees.
    std::string GetText() const;

private:
    // The field of a date picker that drops its calendar down (the picker
    // of GTK is one); null for a time picker or another picker.
    wxComboCtrl* Calendar() const;

    bool m_time = false;
};

// A date picker shows and reads a date in the order of the framework's
// locale, which starts as "C". This gives that locale the time settings the
// process has (LC_TIME), which every date text of the program follows, and
// leaves the process locale as it was. The program calls it once before the
// framework starts; a test that changes LC_TIME calls it again.
void MatchDatePickersToTimeLocale();
