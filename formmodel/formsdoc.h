// The document of one form: its items in drawing order, page geometry, grid,
// margins, colours and fonts, database settings, value-set names, groups, one
// undo and one redo record. The model needs no window: the document type of
// the program wraps it (documents/formdocument.h) and the designer talks to it through
// an ItemEditor and a DocumentViews.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formmodel/checkbox.h"
#include "formmodel/formcatalogue.h"
#include "formmodel/formdraw.h"
#include "formmodel/pagerender.h"
#include "formmodel/itemio.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"

class ItemEditor;

// Group record: mirrors the items' group names.
struct CItemGroup {
    std::string m_groupName;
    std::vector<CFormItem*> m_members; // item-list order; not owning
    BYTE m_groupSelected = 0;
    BYTE m_empty = 0;
};

// What undoing a record does.
enum class UndoKind {
    Add,    // put back items that were deleted
    Delete, // remove items that were added
    Edit,   // restore the previous state of changed items
    SendTo, // restore the stacking order
    Form,   // restore the whole form: its settings and every item
};

// The form-wide settings that the form's dialogs change (page geometry,
// margins, grid, border, title, database name and password, value font,
// colours, image-name pattern, value-set names).
struct FormSettings {
    int width = 0, height = 0, pageCount = 1;
    std::vector<BYTE> pageProcessed;
    double leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    double gridSize = 0;
    int gridShowEvery = 0;
    BOOL showGrid = FALSE, snapToGrid = FALSE, plainFormIdBoxes = FALSE, metricUnits = FALSE, createGuids = FALSE;
    int borderWidth = 0;
    COLORREF borderColor = 0;
    std::string title, databaseName, password, imageNamePattern;
    LOGFONT valueFont{};
    COLORREF dropoutColor = 0, regMarkColor = 0;
    BYTE customDropout = 0;
    std::vector<std::string> valueSetNames;
};

// One item pointer of an undo record. While the item is out of the form (a
// deleted item, the clone made before an edit) the pointer owns it; while the
// form holds the item the pointer only points at it.
class UndoItemPtr {
public:
    UndoItemPtr() = default;
    explicit UndoItemPtr(CFormItem* inForm) noexcept : m_item(inForm) {}
    explicit UndoItemPtr(std::unique_ptr<CFormItem> outOfForm) noexcept
        : m_item(outOfForm.get()), m_owned(std::move(outOfForm))
    {
    }
    CFormItem* get() const noexcept { return m_item; }
    bool Owns() const noexcept { return m_owned != nullptr; }
    // Hands the owned item over (to the form); the pointer keeps pointing at it.
    std::unique_ptr<CFormItem> Release() noexcept { return std::move(m_owned); }

private:
    CFormItem* m_item = nullptr;
    std::unique_ptr<CFormItem> m_owned;
};

// One-step undo or redo record: records of kinds Add and Edit own their items,
// Delete and SendTo records point at items of the form. A null pointer marks
// an entry that no longer names anything.
class CUndoRecord {
public:
    explicit CUndoRecord(UndoKind kind) noexcept : m_kind(kind) {}

    // An item the form holds.
    void Append(std::string neighbour, CFormItem* inForm, std::string name);
    // An item taken out of the form, or a clone; the record owns it.
    void Append(std::string neighbour, std::unique_ptr<CFormItem> outOfForm, std::string name);

    UndoKind m_kind;
    std::vector<std::string> m_itemNames;
    std::vector<UndoItemPtr> m_itemPtrs;
    std::vector<std::string> m_neighbourNames;
    // Kind Form: the form's settings and its whole item list (owned) as they
    // were; executing the record swaps both with the form's.
    FormSettings m_formSettings;
    ItemList m_formItems;
};

// What the document tells the windows that show it.
class DocumentViews {
public:
    virtual ~DocumentViews() = default;
    virtual void SetModified(bool modified) = 0;
    virtual void UpdateAllViews() = 0;
    // Sets the current record number shown by the main frame.
    virtual void ShowRecordNumber(int) {}
};

// Checks that text is a valid identifier: a letter A-Z or a-z first, then
// letters, digits and '_', at most maxLength characters (-1: no limit).
BOOL CheckIdentifier(std::string_view text, BOOL showMessage, int maxLength = -1);

// The top-left position of an item in inches as its class holds it (a line:
// its first end point; a registration mark: its centre).
void GetItemPosition(const CFormItem& item, double& x, double& y) noexcept;

// Does the item carry a database column (check box, text box, image box, barcode box)?
bool IsDataItem(const CFormItem* item) noexcept;

// Gap between stacked pages in form units.
constexpr int kPageGap = 250;

class CFormsDoc : public CItemHost {
public:
    CFormsDoc();
    ~CFormsDoc() override;
    CFormsDoc(const CFormsDoc&) = delete;
    CFormsDoc& operator=(const CFormsDoc&) = delete;

    // ---- item host ----
    int UnitsPerInch() const override { return m_unitsPerInch; }
    bool SnapToGrid() const override { return m_snapToGrid != 0; }
    double GridSize() const override { return m_gridSize; }
    BOOL ValidateItemRect(CFormItem* item, const RECT& rect, BOOL checkOutside, BOOL interactive) override;
    void SetModifiedFlag(BOOL modified = TRUE) override;
    void SetItemsChanged() override { m_itemsChanged = TRUE; }
    void UpdateAllViews() override;
    bool IsModified() const noexcept { return m_modified; }
    // Where the form's database lies: the setting DatabaseDirectory of "Form
    // Control Prefs", read when first asked for and again whenever the
    // database is opened or the form saved with it.
    const std::string& GetDatabaseFolder();

    void SetViews(DocumentViews* views) noexcept { m_views = views; }
    void SetEditor(ItemEditor* editor) noexcept { m_editor = editor; }
    void SetCatalogue(FormIdCatalogue* catalogue) noexcept { m_catalogue = catalogue; }

    // ---- life cycle ----
    // A new form: title, database name and password when the title is empty.
    void OnNewDocument();
    // The form file. Files of every version read by the thresholds at which
    // fields were added (later versions as the newest); saving writes 2.0.
    // Reading throws ArchiveError on a file it cannot read; the document then
    // keeps what was read before the fault (header fields, items read whole).
    void Serialize(CArchive& ar);
    std::vector<BYTE> SaveToBytes();
    void LoadFromBytes(std::span<const BYTE> bytes);
    // The save step outside database mode: warns about items outside the form
    // and writes the file.
    void SaveFile(const std::string& path);
    void LoadFile(const std::string& path);
    // The form file as the file system spells its name, which program text
    // may not hold; the path name keeps the name as program text. A file
    // larger than kLargestFormFile is refused unread.
    void SaveFile(const std::filesystem::path& file);
    void LoadFile(const std::filesystem::path& file);
    // Writes the form file as SaveFile does, without the warnings: for a
    // caller that has shown them before changing what the file must match.
    void WriteFile(const std::filesystem::path& file);

    // ---- item list ----
    CFormItem* FindItem(std::string_view displayName) const;
    int DeleteItem(CFormItem* item);
    CFormItem* GetPrevItem(const CFormItem* item) const;
    RECT GetItemsRect() const;
    RECT GetItemBounds(const CFormItem* item) const;
    BOOL IsItemOnPage(const CFormItem* item, int page) const;
    int GetItemPage(const CFormItem* item) const;
    BOOL IsPrimarySelection(const CFormItem* item) const;
    BOOL GetTopLeftSelected(double& x, double& y) const;
    void ShowSelectedValues(BOOL show);
    void ClearTextBoxValues();
    void ShowRecordNumber(int n);
    void WarnItemsOutsideForm();
    CFormItem* FindNextDataField(double x, double y, BOOL wrapped) const;
    CFormItem* FindPrevDataField(double x, double y, BOOL wrapped) const;
    // Index of the item in the list; -1 when it is not there.
    int IndexOf(const CFormItem* item) const noexcept;
    // Takes an item out of the list without deleting it.
    std::unique_ptr<CFormItem> Detach(const CFormItem* item);
    // Top of page n (1-based) in inches.
    double PageTop(int page) const noexcept;
    // What the drawing of this form's items reads of it: its units, colours,
    // modes and its own value font.
    FormDrawContext MakeDrawContext() const;
    PageGeometry Geometry() const noexcept;

    // ---- groups, stacking order, copy, undo ----
    // The record becomes the only one of its array; the one it displaces goes
    // with the items it owns. A new undo step leaves the redo record, unless
    // either of them is a whole-form record.
    void PushUndo(std::unique_ptr<CUndoRecord> record);
    void PushRedo(std::unique_ptr<CUndoRecord> record);
    // The designer's Undo and Redo commands.
    void Undo();
    void Redo();
    // For a change that takes no undo step of its own: the undo and redo
    // records put back exact states of items (or of the whole form) taken
    // before it, so they are dropped, and undoing an earlier step cannot take
    // the change away again.
    void ForgetUndoSteps() noexcept;
    FormSettings GetFormSettings() const;
    void SetFormSettings(const FormSettings& settings);
    // A record of kind Form holding copies of the form's settings and of
    // every item as they are now; pushed after a change of the whole form
    // (page count, size, colours...) it undoes that change.
    std::unique_ptr<CUndoRecord> SnapshotForm() const;
    void SelectItem(CFormItem* item, BOOL select);
    void DeselectAll();
    std::vector<std::string> GetSelectedGroupNames() const;
    CItemGroup* FindGroup(std::string_view name) const;
    BOOL IsGroupNameFree(std::string_view name) const;
    std::string MakeGroupName() const;
    BOOL GroupSelected();
    void DeleteItemOrGroup(CUndoRecord* record, CFormItem* item);
    // Adds copies of the bottom group, each below the one before, selected;
    // a copy any member of which the form refuses its place is not added,
    // and stops the copying. TRUE when a copy was added.
    BOOL DuplicateGroup(CUndoRecord* record, int copies, BOOL deselectFirst);
    void RebuildGroupList();
    // Each group record counts as selected when any of its members is, so
    // that a click can take the group out of the selection again.
    void MarkSelectedGroups();
    void SendToBack(CUndoRecord* record, CFormItem* item);
    void SendToFront(CUndoRecord* record, CFormItem* item);
    void CopySelection(CFormItem* item, ItemList& copied) const;
    std::string GetTopGroupName() const;
    std::string GetBottomGroupName() const;

    // ---- adding and editing ----
    // Each builds an item from a complete attribute set and appends it at the
    // front of the z-order (the tail of m_items); the document is modified.
    CText* AddText(const TextAttributes& attributes);
    CTextBox* AddTextBox(const TextBoxAttributes& attributes, int recognitionFlag);
    CCheckBox* AddCheckBox(const CheckBoxAttributes& attributes, int recognitionFlag);
    CLine* AddLine(const LineAttributes& attributes);
    CBox* AddBox(const BoxAttributes& attributes);
    CImageBox* AddImageBox(const CaptureAttributes& attributes);
    CBarCodeBox* AddBarCodeBox(const CaptureAttributes& attributes);
    // Reads the picture from the .bmp file at attributes.path; null, after a
    // message, when it cannot be read.
    CDib* AddBitmapItem(const BitmapAttributes& attributes);
    CRegMark* AddRegMark(const RegMarkAttributes& attributes);

    // Each creates an item (item null) or edits one through the editor; true
    // when something changed.
    bool EditText(CText* item);
    bool EditTextBox(CTextBox* item);
    bool EditCheckBox(CCheckBox* item);
    bool EditLine(CLine* item);
    bool EditBox(CBox* item);
    bool EditImageBox(CImageBox* item);
    bool EditBarCodeBox(CBarCodeBox* item);
    bool EditBitmap(CDib* item);
    bool EditRegMark(CRegMark* item);
    // An item's Properties: the Edit operation of its class.
    bool EditItem(CFormItem* item);

    BOOL CheckItemName(const CFormItem* item, std::string_view name, BOOL showMessage) const;
    std::string MakeUniqueItemName(std::string_view base) const;
    // Gives an item that joins the form a name no item of the form has, as a
    // pasted item whose name cannot stay gets one: boxes, lines, texts,
    // bitmaps and marks from their kind ("Box", ...), the others from their
    // own name; a check box or text box takes the new name as its field name.
    void GiveUniqueItemName(CFormItem& item) const;

    // ---- value sets ----
    // Snapshots of the editable items' values under a name; the entries travel
    // inside the items, the names in m_valueSetNames.
    void SaveValueSet(const std::string& name);
    void LoadValueSet(const std::string& name);
    void DeleteValueSet(const std::string& name);
    // The set's values become the expected answers that scoring compares with.
    void LoadExpectedValues(const std::string& name);

    // ---- registration marks and form-ID fields ----
    void CreateRegMarks();
    void RemoveRegMarks();
    void SetRegMarkColor(COLORREF color);
    BOOL GetRegMarkSpan(double* dx, double* dy) const;
    BOOL GetRegMarkPos(std::string_view name, double* x, double* y) const;
    void AddFormTitle(const std::string& title, int page);
    void RemoveFormNameText();
    void AddFormIDNumberBoxes(const std::string& formId);
    void UpdateFormIDNumberBoxes(const std::string& formId, BOOL recreate);
    void RemoveFormIDNumberBoxes();
    std::string GetFormIDNumber() const;
    // What the form-ID box of page p holds after the four ID digits: the page
    // number, with a leading zero on a form of ten pages ("01" to "10"), so
    // that every box of a form has as many cells and no page reads as another.
    std::string FormIdPageText(int page) const;
    std::string GetFreeFormId();
    BOOL CheckFormIdUnique(const std::string& formId, const std::string& formPath);
    // What the designer does when a blank form is first shown.
    void PrepareBlankForm();

    // ---- members ----
    ItemList m_items;                         // z-order: front of the vector is the back
    std::vector<CFormItem*> m_templateItems;  // not owning
    std::vector<std::unique_ptr<CUndoRecord>> m_undoRecords;
    std::vector<std::unique_ptr<CUndoRecord>> m_redoRecords;
    std::vector<std::unique_ptr<CItemGroup>> m_groups;
    std::vector<BYTE> m_pageProcessed{0};
    BYTE m_itemsChanged = 0;
    COLORREF m_dropoutColor = 0xFFFFCD;
    COLORREF m_regMarkColor = 0;
    BYTE m_customDropout = 0;
    std::string m_formTitle;
    BOOL m_metricUnits = FALSE;
    BOOL m_createGuids = FALSE;
    std::string m_imageNamePattern = "[Form Name];[Current Date Time]";
    int m_width = 8500, m_height = 11000;
    double m_gridSize = 0.01;
    int m_gridShowEvery = 10;
    double m_leftMargin = 0.25, m_topMargin = 0.25, m_rightMargin = 0.25, m_bottomMargin = 0.5;
    BOOL m_showGrid = TRUE;
    BOOL m_plainFormIdBoxes = TRUE;
    BOOL m_snapToGrid = TRUE;
    int m_formBorderWidth = 15;
    COLORREF m_formBorderColor = 0x808040;
    BOOL m_databaseMode = FALSE;
    BOOL m_fromScannedPage = FALSE;
    std::string m_password;
    std::string m_databaseFolder; // from the settings (GetDatabaseFolder)
    std::string m_databaseName;
    double m_version = 2.0;
    LOGFONT m_valueFont{};
    LOGFONT m_formIdFont{};
    int m_pageCount = 1;
    BOOL m_showProcessWarnings = TRUE;
    std::vector<std::string> m_valueSetNames;
    BYTE m_scoreMode = 0;
    int m_scoreTotal = 0, m_scoreErrors = 0;
    int m_unitsPerInch = 1000;
    // The record the items hold (set by page processing and the record
    // commands): its number (0: not stored yet), whether its values changed
    // since it was read or saved, and whether they form a new record.
    int m_recordNumber = 0;
    BYTE m_recordChanged = 0;
    BYTE m_newRecord = 0;
    std::string m_pathName; // where the form file lies

private:
    void ExecuteRecord(std::vector<std::unique_ptr<CUndoRecord>>& from, bool undo);
    // Appends a new, empty group record.
    CItemGroup* AddGroup(std::string name);
    void SendToEnd(CUndoRecord* record, CFormItem* item, bool toFront);
    void InsertAfter(std::unique_ptr<CFormItem> item, std::string_view neighbour, bool headWhenMissing);
    POINT ViewCentre() const;
    // Where a new item starts: the centre of the view, in inches.
    void ViewCentreInches(double& x, double& y) const;
    bool CommitNewItem(CFormItem* item);
    // Changes an existing item through apply() with an Edit undo step holding
    // an exact copy of the item as it was; nothing is recorded when apply()
    // returns false.
    template <class Apply>
    bool ApplyEdit(CFormItem& item, Apply apply)
    {
        std::unique_ptr<CFormItem> before = CopyItemExactly(item);
        if (!apply())
            return false;
        PushEdit(std::move(before), &item);
        return true;
    }
    void PushEdit(std::unique_ptr<CFormItem> before, const CFormItem* item);
    // The shared Edit operation of the image and barcode boxes: ask runs the
    // class's dialog, add creates a new item from the answers.
    template <class Item, class Ask, class Add>
    bool EditCapture(Item* item, const char* baseName, Ask ask, Add add);
    TextBoxAttributes FormIdBoxAttributes(int page, bool keepName) const;
    CTextBox* AddFormIdBox(int page, const std::string& formId, bool keepName);

    DocumentViews* m_views = nullptr;
    ItemEditor* m_editor = nullptr;
    FormIdCatalogue* m_catalogue = nullptr;
    bool m_modified = false;
};
