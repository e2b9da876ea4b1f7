// The set of six in-place value editors of one view and how they are opened
// over a data item, preloaded, committed and closed: a combo box (text boxes
// with a word list), a list box (check boxes), a text edit (other text
// boxes), a barcode text edit and a barcode symbology edit (barcode boxes),
// and a date/time picker (date and time text boxes). At most one editor is
// open, except the barcode pair. The designer view and the verification view
// each own one set and tell it, through CellEditorHost, where form units lie
// on the screen and what to do with the keys that leave an editor.
//
// Sizes are form units; a position or size in inches becomes form units by
// the form's units per inch, truncated.
#pragma once

#include <array>
#include <string>

#include <wx/event.h>

#include "designer/celleditors/cellcontrols.h"
#include "platform/win32types.h"

class CBarCodeBox;
class CCheckBox;
class CFormItem;
class CFormsDoc;
class CTextBox;

class CellEditorHost {
public:
    virtual ~CellEditorHost() = default;
    // The window the editors are children of.
    virtual wxWindow* EditorParent() = 0;
    // Called before an editor opens: editors are laid out at zoom 1.0.
    virtual void PrepareForEditor() = 0;
    // The client rectangle, in pixels, that a rectangle in form units covers.
    virtual wxRect EditorRect(const RECT& formRect) = 0;
    // Tab, Enter (key WXK_RETURN) or Esc pressed in an editor; called after
    // the editor's own handling returned.
    virtual void OnEditorKey(int key, bool shift) = 0;
};

class CCellEditors : public wxEvtHandler {
public:
    explicit CCellEditors(CellEditorHost& host);
    ~CCellEditors() override;
    CCellEditors(const CCellEditors&) = delete;
    CCellEditors& operator=(const CCellEditors&) = delete;

    // Opens the editor of a check box, barcode box or text box of doc over the
    // item, preloaded with its value; other items get none (false). Any open
    // editor is closed first, without committing.
    bool Open(CFormItem* item, CFormsDoc& doc);

    // Commits the open editor's entry into its item through the value rules.
    // An entry with a letter that program text cannot hold (outside the
    // Western European code page) is refused like one the rules refuse.
    // A refused entry shows its message, stays in the editor as it was typed
    // (a date picker would put its own date back over it), gives the focus
    // back to the editor and returns false; a stored one closes the editors,
    // gives the focus to their parent (the view) and returns true. True when
    // no editor is open.
    // A number field's entry left as the editor opened with it, untyped, is
    // not stored: the item keeps the number it holds, which the opening text
    // may show rounded. Typed, the same text is checked and stored.
    bool Commit();

    // Destroys every editor window without committing.
    void Close();
    // Closes them for the user (Esc): the view takes the keys again.
    void Dismiss();
    // Closes them for a command of the view (Undo, Redo): the view takes the
    // keys again when an editor had them, and keys elsewhere stay there.
    void CloseForCommand();

    bool IsOpen() const noexcept;
    // The combo box, list box, text edit or date/time picker is open (the
    // views disable zooming then).
    bool BlocksZoom() const noexcept;
    // The item of the open editor; null when none is open.
    CFormItem* Item() const noexcept;

    CCellComboBox& ComboBox() noexcept { return m_combo; }
    CCellListBox& ListBox() noexcept { return m_list; }
    CCellEdit& TextEdit() noexcept { return m_edit; }
    CCellEdit& BarcodeText() noexcept { return m_barcodeText; }
    CCellEdit& BarcodeSymbology() noexcept { return m_barcodeSymbology; }
    CCellDateTimeCtrl& DateTime() noexcept { return m_dateTime; }

    // The text an editor of this text box starts with, by field type (empty
    // for the date and time types, whose picker takes the date value).
    static std::string InitialText(const CTextBox& box);

private:
    void OpenCheckBox(CCheckBox& box, CFormsDoc& doc);
    void OpenBarCodeBox(CBarCodeBox& box, CFormsDoc& doc);
    void OpenTextBox(CTextBox& box, CFormsDoc& doc);
    CellKeyForward Forward();
    void GiveFocusToView();
    // Every editor, for what is done to all of them alike.
    std::array<CCellControl*, 6> Controls() noexcept
    {
        return {&m_combo, &m_list, &m_edit, &m_dateTime, &m_barcodeText, &m_barcodeSymbology};
    }
    std::array<const CCellControl*, 6> Controls() const noexcept
    {
        return {&m_combo, &m_list, &m_edit, &m_dateTime, &m_barcodeText, &m_barcodeSymbology};
    }

    CellEditorHost& m_host;
    // Declared in the order of construction; destroyed in reverse.
    CCellComboBox m_combo;
    CCellListBox m_list;
    CCellEdit m_edit;
    CCellEdit m_barcodeText;
    CCellEdit m_barcodeSymbology;
    CCellDateTimeCtrl m_dateTime;
    // The text the text box's edit or combo box opened with.
    std::string m_openedWith;
};
