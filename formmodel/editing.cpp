// Adding items from complete attribute sets, creating and editing them
// through the attribute dialogs, and the item-name rules.
#include <algorithm>
#include <fstream>

#include "formmodel/formsdoc.h"
#include "formmodel/itemeditor.h"
#include "platform/dib.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"
#include "common/programfolder.h"

namespace {

// Maps the low three bits of an alignment to the dialog's horizontal choice: 6 gives 1, 2 gives 2,
// anything else gives 0. AlignmentFromChoices reverses it, so choice 1 turns back into 6.
int HorizontalChoice(int alignment) noexcept
{
    switch (alignment & 7) {
    case 6: return 1;
    case 2: return 2;
    default: return 0;
    }
}

// Works like HorizontalChoice on bits 0x18: 0x18 gives 1, 8 gives 2, others 0. For example,
// alignment 0x1E yields horizontal 1 (0x1E & 7 = 6) and vertical 1 (0x1E & 0x18 = 0x18).
int VerticalChoice(int alignment) noexcept
{
    switch (alignment & 0x18) {
    case 0x18: return 1;
    case 8: return 2;
    default: return 0;
    }
}

int AlignmentFromChoices(int horizontal, int vertical) noexcept
{
    static constexpr int h[] = {0, 6, 2};
    static constexpr int v[] = {0, 0x18, 8};
    // An out-of-range choice falls back to index 0, so a stray dialog value gives no bits rather
    // than reading past the tables. Choices 1 and 2 give 6 | 8 = 14.
    return h[horizontal >= 0 && horizontal < 3 ? horizontal : 0] | v[vertical >= 0 && vertical < 3 ? vertical : 0];
}

int NumberOr(const std::string& text, int fallback)
{
    const std::optional<long long> v = ParseInt(text);
    // Falls back when the text is not an integer or does not fit in an int. A typed size such as
    // 99999999999 therefore keeps the previous or default value instead of wrapping.
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int>(*v) : fallback;
}

// The recognition flag that every field built or changed through its dialog
// carries (stored in the file, whatever an older file held).
constexpr int kDialogRecognitionFlag = 1;

bool IsAsciiLetter(char c) noexcept
{
    // Plain ASCII ranges, independent of locale.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsIdentifierChar(char c) noexcept
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// ---- the Add family -------------------------------------------------------

namespace {
// Hands ownership to the item list and marks the document modified. The returned pointer stays
// with the owned item, and callers pass it on to CommitNewItem.
template <class T>
T* Append(CFormsDoc& doc, std::unique_ptr<T> item)
{
    T* raw = item.get();
    doc.m_items.push_back(std::move(item));
    doc.SetModifiedFlag(TRUE);
    return raw;
}
} // namespace

CText* CFormsDoc::AddText(const TextAttributes& attributes)
{
    return Append(*this, std::make_unique<CText>(attributes));
}

CTextBox* CFormsDoc::AddTextBox(const TextBoxAttributes& attributes, int recognitionFlag)
{
    return Append(*this, std::make_unique<CTextBox>(attributes, recognitionFlag));
}

CCheckBox* CFormsDoc::AddCheckBox(const CheckBoxAttributes& attributes, int recognitionFlag)
{
    return Append(*this, std::make_unique<CCheckBox>(attributes, recognitionFlag));
}

CLine* CFormsDoc::AddLine(const LineAttributes& attributes)
{
    return Append(*this, std::make_unique<CLine>(attributes));
}

CBox* CFormsDoc::AddBox(const BoxAttributes& attributes)
{
    return Append(*this, std::make_unique<CBox>(attributes));
}

CImageBox* CFormsDoc::AddImageBox(const CaptureAttributes& attributes)
{
    return Append(*this, std::make_unique<CImageBox>(attributes));
}

CBarCodeBox* CFormsDoc::AddBarCodeBox(const CaptureAttributes& attributes)
{
    return Append(*this, std::make_unique<CBarCodeBox>(attributes));
}

CDib* CFormsDoc::AddBitmapItem(const BitmapAttributes& attributes)
{
    // A file that cannot be opened or parsed gives nullptr with a message and leaves the list
    // unmodified; CommitNewItem then returns false.
    std::ifstream in(PathFromText(attributes.path), std::ios::binary);
    if (!in) {
        ShowMessage("Failed to open bitmap file", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    HGLOBAL picture = nullptr;
    // A reading exception is treated like a null result, so both end in the same message.
    try {
        picture = ReadDibFile(in);
    } catch (const std::exception&) {
        picture = nullptr;
    }
    if (!picture) {
        ShowMessage("Unable to open document " + attributes.path, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    return Append(*this, std::make_unique<CDib>(attributes, picture));
}

CRegMark* CFormsDoc::AddRegMark(const RegMarkAttributes& attributes)
{
    return Append(*this, std::make_unique<CRegMark>(attributes));
}

// ---- names ----------------------------------------------------------------

namespace {

// The names of a group's members, sorted: two groups with the same names are
// copies of one another, as Duplicate Group makes them.
std::vector<std::string> MemberNames(const std::vector<std::unique_ptr<CFormItem>>& items, const std::string& group)
{
    std::vector<std::string> names;
    for (const auto& item : items)
        if (item->m_groupName == group)
            names.push_back(item->m_name);
    // Sorting makes the comparison independent of where the members stand in the item list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// No other item may carry the name, except that the copies of a grouped item
// in the copies of its group share its name: the group tells them apart.
BOOL CFormsDoc::CheckItemName(const CFormItem* item, std::string_view name, BOOL showMessage) const
{
    // For a null item (as MakeUniqueItemName passes) or an ungrouped one, no member list is built
    // and copyOfItem is always false, so any equal name elsewhere fails.
    const bool grouped = item && item->HasGroup();
    const std::vector<std::string> members = grouped ? MemberNames(m_items, item->m_groupName) : std::vector<std::string>();
    auto copyOfItem = [&](const CFormItem& other) {
        // The other item counts as a copy only when it sits in a different group, carries the
        // item's current name, and that group's sorted member names equal those of the item's
        // group.
        return grouped && other.HasGroup() && other.m_groupName != item->m_groupName && other.m_name == item->m_name &&
               MemberNames(m_items, other.m_groupName) == members;
    };
    for (const auto& other : m_items)
        if (other.get() != item && other->m_name == name && !copyOfItem(*other)) {
            if (showMessage)
                ShowMessage("Field ID/Name must be unique, please change the name!", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    // Only a name that is unique is then checked against the identifier rules.
    return CheckIdentifier(name, showMessage, -1);
}

void CFormsDoc::GiveUniqueItemName(CFormItem& item) const
{
    // Kinds not listed keep their display name as the base.
    std::string base = item.GetDisplayName();
    if (dynamic_cast<const CRegMark*>(&item))
        base = "RegMark";
    else if (dynamic_cast<const CDib*>(&item))
        base = "Bitmap";
    else if (dynamic_cast<const CText*>(&item))
        base = "Text";
    else if (dynamic_cast<const CBox*>(&item))
        base = "Box";
    else if (dynamic_cast<const CLine*>(&item))
        base = "Line";
    item.m_name = MakeUniqueItemName(base);
    // Fields keep their field name equal to the item name, so the new name is written to both.
    if (auto* check = dynamic_cast<CCheckBox*>(&item))
        check->m_fieldName = item.m_name;
    else if (auto* field = dynamic_cast<CTextBox*>(&item))
        field->m_fieldName = item.m_name;
}

// A base that can never become an identifier (a character other than letters,
// digits and '_', or no letter in front) is first made into one: the other
// characters are dropped and "Item" is put before a stem that does not start
// with a letter. The search then always ends, as the form has finitely many names.
std::string CFormsDoc::MakeUniqueItemName(std::string_view base) const
{
    // Blanks are removed, then any trailing digits are split off to seed the counter. Base "Box12"
    // gives stem "Box" and tries "Box" first, then "Box13", "Box14" and so on.
    std::string name = WithoutBlanks(base);
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    unsigned long long counter = 0;
    if (digits < name.size()) {
        // The trailing number, held below the largest count a name can show.
        const std::string number = name.substr(digits);
        // A run of more than 18 digits could overflow stoull, so the counter then starts at 10^18
        // without parsing.
        counter = number.size() > 18 ? 1000000000000000000ULL : std::stoull(number) + 1;
    }
    std::string stem = name.substr(0, digits);
    std::string clean;
    for (char c : stem)
        if (IsIdentifierChar(c))
            clean += c;
    // A stem such as "3D" does not start with a letter and becomes "Item3D"; an empty stem becomes
    // "Item".
    if (clean.empty() || !IsAsciiLetter(clean.front()))
        clean = "Item" + clean;
    stem = clean;

    std::string candidate = stem;
    // With a null item every existing name is a clash. The loop therefore stops at the first
    // candidate no item carries that also passes the identifier check.
    while (!CheckItemName(nullptr, candidate, FALSE))
        candidate = stem + std::to_string(counter++);
    return candidate;
}

// ---- the Edit family ------------------------------------------------------

POINT CFormsDoc::ViewCentre() const
{
    // Without an editor the centre is the origin.
    return m_editor ? m_editor->ViewCentre() : POINT{};
}

void CFormsDoc::ViewCentreInches(double& x, double& y) const
{
    const POINT c = ViewCentre();
    // View coordinates are in form units; dividing by m_unitsPerInch gives inches, e.g. 300 units
    // at 100 per inch is 3.0 in.
    x = static_cast<double>(c.x) / m_unitsPerInch;
    y = static_cast<double>(c.y) / m_unitsPerInch;
}

namespace {
double Snapped(const CFormsDoc& doc, double v)
{
    // No snapping when the grid is off or its size is not positive; the negated test also leaves
    // values unsnapped for a NaN size.
    if (!doc.m_snapToGrid || !(doc.m_gridSize > 0))
        return v;
    // Rounds to the nearest grid line: with a 0.25 in grid, 1.1 becomes 1.0 and 1.2 becomes 1.25.
    return RoundToInt(v / doc.m_gridSize) * doc.m_gridSize;
}
} // namespace

// Records a new item for undo as a Delete record, stored with the display name of the item before
// it (empty when none precedes).
bool CFormsDoc::CommitNewItem(CFormItem* item)
{
    // A failed add, such as an unreadable bitmap, ends here with false and no undo record.
    if (!item)
        return false;
    item->SetSelected(TRUE);
    auto record = std::make_unique<CUndoRecord>(UndoKind::Delete);
    const CFormItem* prev = GetPrevItem(item);
    record->Append(prev ? prev->GetDisplayName() : std::string(), item, item->GetDisplayName());
    PushUndo(std::move(record));
    UpdateAllViews();
    return true;
}

void CFormsDoc::PushEdit(std::unique_ptr<CFormItem> before, const CFormItem* item)
{
    // The record holds the item as it was before the change.
    auto record = std::make_unique<CUndoRecord>(UndoKind::Edit);
    record->Append(std::string(), std::move(before), item->GetDisplayName());
    PushUndo(std::move(record));
    UpdateAllViews();
}

bool CFormsDoc::EditText(CText* item)
{
    // Every Edit method needs the dialog host; without one nothing is created or changed.
    if (!m_editor)
        return false;
    TextDialogData d;
    // An existing item fills the dialog from its fields; a null item means a new text at the view
    // centre with default contents.
    if (item) {
        d.name = item->m_name;
        d.text = item->m_text;
        d.x = item->m_x;
        d.y = item->m_y;
        d.font = item->m_font;
        d.pointSize = std::to_string(item->m_pointSize);
        d.color = item->m_color;
        d.horizontal = HorizontalChoice(item->m_alignment);
        d.vertical = VerticalChoice(item->m_alignment);
    } else {
        d.name = MakeUniqueItemName("Text");
        ViewCentreInches(d.x, d.y);
        d.text = "NewString";
        d.font = DefaultTextFont();
        d.pointSize = "12";
        d.horizontal = 1; // centre
        d.vertical = 2;   // bottom
    }
    // A cancelled dialog leaves the document untouched.
    if (!m_editor->EditText(*this, d))
        return false;
    // Only the position is snapped to the grid.
    d.x = Snapped(*this, d.x);
    d.y = Snapped(*this, d.y);
    const TextAttributes a{.name = d.name,
                           .text = d.text,
                           .x = d.x,
                           .y = d.y,
                           .alignment = AlignmentFromChoices(d.horizontal, d.vertical),
                           .pointSize = NumberOr(d.pointSize, item ? item->m_pointSize : 12),
                           .color = d.color,
                           .font = d.font};
    if (item) {
        return ApplyEdit(*item, [&] {
            item->Set(this, a);
            return true;
        });
    }
    return CommitNewItem(AddText(a));
}

bool CFormsDoc::EditTextBox(CTextBox* item)
{
    if (!m_editor)
        return false;
    TextBoxAttributes d;
    if (item) {
        // The dialog edits a copy of the field's attribute part; the item itself changes only
        // through Set.
        d = static_cast<const TextBoxAttributes&>(*item);
    } else {
        d = TextBoxAttributes::NewField();
        d.m_fieldName = MakeUniqueItemName("Textbox");
        ViewCentreInches(d.m_x, d.m_y);
    }
    if (!m_editor->EditTextBox(*this, item, d))
        return false;
    d.m_x = Snapped(*this, d.m_x);
    d.m_y = Snapped(*this, d.m_y);
    if (item) {
        // A grouped field is changed like any other; it keeps its group.
        if (d.m_fieldFormat != item->m_fieldFormat || d.m_fieldName != item->m_fieldName)
            m_itemsChanged = TRUE;
        return ApplyEdit(*item, [&] {
            item->Set(this, d, kDialogRecognitionFlag);
            return true;
        });
    }
    // Adding a field always sets m_itemsChanged.
    m_itemsChanged = TRUE;
    return CommitNewItem(AddTextBox(d, kDialogRecognitionFlag));
}

bool CFormsDoc::EditCheckBox(CCheckBox* item)
{
    if (!m_editor)
        return false;
    CheckBoxAttributes d;
    if (item) {
        d = static_cast<const CheckBoxAttributes&>(*item);
    } else {
        d = CheckBoxAttributes::NewField();
        d.m_fieldName = MakeUniqueItemName("Checkbox");
        ViewCentreInches(d.m_x, d.m_y);
    }
    if (!m_editor->EditCheckBox(*this, item, d))
        return false;
    d.m_x = Snapped(*this, d.m_x);
    d.m_y = Snapped(*this, d.m_y);
    if (item) {
        // For check boxes, the single or multiple choice stands where the text box tests its
        // format.
        if (d.m_multipleSelection != item->m_multipleSelection || d.m_fieldName != item->m_fieldName)
            m_itemsChanged = TRUE;
        return ApplyEdit(*item, [&] {
            item->Set(this, d, kDialogRecognitionFlag);
            return true;
        });
    }
    m_itemsChanged = TRUE;
    return CommitNewItem(AddCheckBox(d, kDialogRecognitionFlag));
}

bool CFormsDoc::EditLine(CLine* item)
{
    if (!m_editor)
        return false;
    LineDialogData d;
    if (item) {
        d.name = item->m_name;
        d.x = item->m_x1;
        d.y = item->m_y1;
        // Ends with equal x count as vertical, so the dialog edits one length along that axis:
        // (1,1)-(1,3) gives a vertical line of length 2.
        d.vertical = item->m_x1 == item->m_x2;
        d.length = d.vertical ? item->m_y2 - item->m_y1 : item->m_x2 - item->m_x1;
        d.penWidth = item->m_penWidth;
        d.color = item->m_color;
    } else {
        d.name = MakeUniqueItemName("Line");
        ViewCentreInches(d.x, d.y);
        d.length = 1.0;
        d.penWidth = 20;
    }
    if (!m_editor->EditLine(*this, d))
        return false;
    d.x = Snapped(*this, d.x);
    d.y = Snapped(*this, d.y);
    // The length is snapped as well, so when the start lands on the grid the end does too.
    d.length = Snapped(*this, d.length);
    const LineAttributes a{.name = d.name,
                           .x1 = d.x,
                           .y1 = d.y,
                           .x2 = d.vertical ? d.x : d.x + d.length,
                           .y2 = d.vertical ? d.y + d.length : d.y,
                           .penWidth = d.penWidth,
                           .penStyle = PS_INSIDEFRAME,
                           .color = d.color};
    if (item) {
        return ApplyEdit(*item, [&] {
            item->Set(this, a);
            return true;
        });
    }
    return CommitNewItem(AddLine(a));
}

bool CFormsDoc::EditBox(CBox* item)
{
    if (!m_editor)
        return false;
    BoxDialogData d;
    if (item) {
        d.name = item->m_name;
        d.x = item->m_x;
        d.y = item->m_y;
        d.width = item->m_width;
        d.height = item->m_height;
        d.penWidth = item->m_penWidth;
        d.color = item->m_color;
        d.fill = item->m_fill;
        d.fillColor = item->m_fillColor;
    } else {
        d.name = MakeUniqueItemName("Box");
        ViewCentreInches(d.x, d.y);
        d.width = d.height = 1.0;
        d.penWidth = 20;
        d.fill = TRUE;
        // A new box starts filled, with fill colour 0xFFFFFF.
        d.fillColor = 0xFFFFFF;
    }
    if (!m_editor->EditBox(*this, d))
        return false;
    d.x = Snapped(*this, d.x);
    d.y = Snapped(*this, d.y);
    // Through its dialog a box is always a single box.
    const BoxAttributes a{.name = d.name,
                          .x = d.x,
                          .y = d.y,
                          .width = d.width,
                          .height = d.height,
                          .gap = 0,
                          .count = 1,
                          .vertical = FALSE,
                          .penWidth = d.penWidth,
                          .penStyle = PS_INSIDEFRAME,
                          .color = d.color,
                          .fill = d.fill,
                          .fillColor = d.fillColor};
    if (item) {
        return ApplyEdit(*item, [&] {
            item->Set(this, a);
            return true;
        });
    }
    return CommitNewItem(AddBox(a));
}

namespace {
// Copies the dialog fields of an existing capture item; the sizes shown as text are parsed back
// through NumberOr.
void FillCapture(CaptureDialogData& d, const CCaptureItem& c)
{
    d.name = c.m_name;
    d.x = c.m_x;
    d.y = c.m_y;
    d.width = c.m_width;
    d.height = c.m_height;
    d.penWidth = c.m_penWidth;
    d.color = c.m_color;
    d.title = c.m_title;
    d.titleFont = c.m_titleFont;
    d.titlePointSize = std::to_string(c.m_titlePointSize);
    d.titleColor = c.m_titleColor;
    d.borderWidth = std::to_string(c.m_borderWidth);
    d.borderColor = c.m_borderColor;
}
} // namespace

// Shared by image and bar code boxes: ask shows the kind's own dialog on d, add creates the item,
// and the rest follows the other Edit methods.
template <class Item, class Ask, class Add>
bool CFormsDoc::EditCapture(Item* item, const char* baseName, Ask ask, Add add)
{
    if (!m_editor)
        return false;
    CaptureDialogData d;
    if (item) {
        FillCapture(d, *item);
    } else {
        d.name = MakeUniqueItemName(baseName);
        ViewCentreInches(d.x, d.y);
        d.width = d.height = 1.0;
        d.penWidth = 20;
        // A new capture box starts in the document's dropout colour.
        d.color = m_dropoutColor;
        d.title = "Title";
        d.titleFont = DefaultTextFont();
        d.titlePointSize = "12";
        d.borderWidth = "10";
    }
    if (!ask(d))
        return false;
    d.x = Snapped(*this, d.x);
    d.y = Snapped(*this, d.y);
    // Title point size and border width come back as text; an unparsable one falls back to 12 or
    // 0.
    const CaptureAttributes a{.name = d.name,
                              .x = d.x,
                              .y = d.y,
                              .width = d.width,
                              .height = d.height,
                              .penWidth = d.penWidth,
                              .penStyle = PS_INSIDEFRAME,
                              .color = d.color,
                              .title = d.title,
                              .titlePointSize = NumberOr(d.titlePointSize, 12),
                              .titleFont = d.titleFont,
                              .titleColor = d.titleColor,
                              .borderWidth = NumberOr(d.borderWidth, 0),
                              .borderColor = d.borderColor};
    if (item) {
        return ApplyEdit(*item, [&] {
            item->Set(this, a);
            return true;
        });
    }
    return CommitNewItem(add(a));
}

bool CFormsDoc::EditImageBox(CImageBox* item)
{
    return EditCapture(
        item, "ImageBox", [&](CaptureDialogData& d) { return m_editor->EditImageBox(*this, item, d); },
        [&](const CaptureAttributes& a) { return AddImageBox(a); });
}

bool CFormsDoc::EditBarCodeBox(CBarCodeBox* item)
{
    return EditCapture(
        item, "BarCodeBox", [&](CaptureDialogData& d) { return m_editor->EditBarCodeBox(*this, item, d); },
        [&](const CaptureAttributes& a) { return AddBarCodeBox(a); });
}

bool CFormsDoc::EditBitmap(CDib* item)
{
    if (!m_editor)
        return false;
    BitmapAttributes d;
    if (item) {
        // A bitmap's attributes are taken whole from the item, path included.
        d = item->Attributes();
    } else {
        d.name = MakeUniqueItemName("Bitmap");
        ViewCentreInches(d.x, d.y);
        d.width = d.height = 1.0;
    }
    if (!m_editor->EditBitmap(*this, d))
        return false;
    d.x = Snapped(*this, d.x);
    d.y = Snapped(*this, d.y);
    if (item) {
        // Here Set's own result decides success; the other kinds always report a change as done.
        return ApplyEdit(*item, [&] { return item->Set(this, d); });
    }
    // A new bitmap is read from the chosen path; a failed read returns false through
    // CommitNewItem.
    return CommitNewItem(AddBitmapItem(d));
}

// A null item, or one of no listed kind, gives false. Null never reaches the per-kind editors,
// which would take null as a request for a new item.
bool CFormsDoc::EditItem(CFormItem* item)
{
    if (auto* t = dynamic_cast<CText*>(item)) return EditText(t);
    if (auto* tb = dynamic_cast<CTextBox*>(item)) return EditTextBox(tb);
    if (auto* cb = dynamic_cast<CCheckBox*>(item)) return EditCheckBox(cb);
    if (auto* l = dynamic_cast<CLine*>(item)) return EditLine(l);
    if (auto* b = dynamic_cast<CBox*>(item)) return EditBox(b);
    if (auto* i = dynamic_cast<CImageBox*>(item)) return EditImageBox(i);
    if (auto* bc = dynamic_cast<CBarCodeBox*>(item)) return EditBarCodeBox(bc);
    if (auto* d = dynamic_cast<CDib*>(item)) return EditBitmap(d);
    if (auto* r = dynamic_cast<CRegMark*>(item)) return EditRegMark(r);
    return false;
}
