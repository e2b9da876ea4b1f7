// The form document: members and their defaults, page geometry, the queries
// over the item list, field navigation and the form file.
#include "formmodel/formsdoc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "formmodel/formdraw.h"
#include "formmodel/valueface.h"
#include "platform/services/messagebox.h"
#include "common/settings.h"
#include "common/programfolder.h"

namespace {

// Same value as kDefaultDropoutColor; a loaded or configured colour that differs from it sets
// m_customDropout.
constexpr COLORREF kStandardDropout = 0xFFFFCD;
// Two fields whose tops differ by no more than this (inches) share a row.
constexpr double kRowTolerance = 0.2;
// Beyond any position on any form.
constexpr double kFar = std::numeric_limits<double>::max();

COLORREF SettingColor(Setting red, Setting green, Setting blue)
{
    // Each component comes from its own program setting; RGB packs the three into one COLORREF.
    return RGB(GetSettingInt(red), GetSettingInt(green), GetSettingInt(blue));
}

bool IsDataField(const CFormItem* item) noexcept
{
    // The fields Tab moves between are text, check and barcode boxes; unlike IsDataItem, image
    // boxes are left out.
    return dynamic_cast<const CTextBox*>(item) || dynamic_cast<const CCheckBox*>(item) ||
           dynamic_cast<const CBarCodeBox*>(item);
}

// The form-file versions at which fields were added.
constexpr double kV1_0 = 1.0, kV1_2 = 1.2, kV1_3 = 1.3, kV1_5 = 1.5, kV1_6 = 1.6, kV1_7 = 1.7, kV1_8 = 1.8,
                 kV1_9 = 1.9, kV2_0 = 2.0;

} // namespace

// ---- helpers --------------------------------------------------------------

void GetItemPosition(const CFormItem& item, double& x, double& y) noexcept
{
    // Kinds none of these casts match report (0, 0), which puts them before every other item in
    // top-left and tab searches.
    if (auto* t = dynamic_cast<const CText*>(&item)) { x = t->m_x; y = t->m_y; }
    else if (auto* l = dynamic_cast<const CLine*>(&item)) { x = l->m_x1; y = l->m_y1; }
    else if (auto* b = dynamic_cast<const CBox*>(&item)) { x = b->m_x; y = b->m_y; }
    else if (auto* d = dynamic_cast<const CDib*>(&item)) { x = d->m_x; y = d->m_y; }
    else if (auto* c = dynamic_cast<const CCaptureItem*>(&item)) { x = c->m_x; y = c->m_y; }
    else if (auto* r = dynamic_cast<const CRegMark*>(&item)) { x = r->m_x; y = r->m_y; }
    else if (auto* tb = dynamic_cast<const CTextBox*>(&item)) { x = tb->m_x; y = tb->m_y; }
    else if (auto* cb = dynamic_cast<const CCheckBox*>(&item)) { x = cb->m_x; y = cb->m_y; }
    else { x = 0; y = 0; }
}

bool IsDataItem(const CFormItem* item) noexcept
{
    return dynamic_cast<const CCheckBox*>(item) || dynamic_cast<const CTextBox*>(item) ||
           dynamic_cast<const CImageBox*>(item) || dynamic_cast<const CBarCodeBox*>(item);
}

BOOL CheckIdentifier(std::string_view text, BOOL showMessage, int maxLength)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // An empty text fails at once. The loop then requires every character, the first included, to
    // be a letter, digit or '_': "a_1" passes, "1a" fails on the first letter test.
    bool valid = !text.empty() && letter(text.front());
    for (char c : text)
        valid = valid && (letter(c) || (c >= '0' && c <= '9') || c == '_');
    if (!valid) {
        if (showMessage)
            ShowMessage("Please enter a valid string [a-Z][0-9][a-Z] and _!", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Length is checked only once the characters pass; a negative maxLength means no limit.
    if (maxLength >= 0 && text.size() > static_cast<std::size_t>(maxLength)) {
        if (showMessage)
            ShowMessage("String contains more then " + std::to_string(maxLength) + " characters!",
                        MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// ---- life cycle -----------------------------------------------------------

CFormsDoc::CFormsDoc()
{
    // A new document takes its drop-out and registration-mark colours from the program settings,
    // not from the member defaults.
    m_dropoutColor = SettingColor(Setting::DropoutColorRed, Setting::DropoutColorGreen, Setting::DropoutColorBlue);
    m_regMarkColor = SettingColor(Setting::RegmarkColorRed, Setting::RegmarkColorGreen, Setting::RegmarkColorBlue);
    m_customDropout = m_dropoutColor != kStandardDropout;
    SetRegMarkColor(m_regMarkColor);
    m_valueFont = DefaultValueFont();
    m_formIdFont = DefaultValueFont();
    m_showProcessWarnings = GetSettingInt(Setting::ShowProcessWarnings, 1);
    m_catalogue = &FolderFormIdCatalogue();
}

CFormsDoc::~CFormsDoc() = default;

void CUndoRecord::Append(std::string neighbour, CFormItem* inForm, std::string name)
{
    m_neighbourNames.push_back(std::move(neighbour));
    m_itemPtrs.emplace_back(inForm);
    m_itemNames.push_back(std::move(name));
}

void CUndoRecord::Append(std::string neighbour, std::unique_ptr<CFormItem> outOfForm, std::string name)
{
    m_neighbourNames.push_back(std::move(neighbour));
    m_itemPtrs.emplace_back(std::move(outOfForm));
    m_itemNames.push_back(std::move(name));
}

void CFormsDoc::SetModifiedFlag(BOOL modified)
{
    // Any nonzero BOOL becomes true before the views are told.
    m_modified = modified != 0;
    if (m_views)
        m_views->SetModified(m_modified);
}

void CFormsDoc::UpdateAllViews()
{
    if (m_views)
        m_views->UpdateAllViews();
}

const std::string& CFormsDoc::GetDatabaseFolder()
{
    // Read on first use and cached; an empty result is read again on the next call.
    if (m_databaseFolder.empty())
        m_databaseFolder = DatabaseFolder();
    return m_databaseFolder;
}

void CFormsDoc::OnNewDocument()
{
    // Only a form without a title gets the defaults, so a loaded form keeps its title, database
    // name and password.
    if (m_formTitle.empty()) {
        m_formTitle = "New Form";
        m_databaseName = "New Database";
        m_password.clear();
    }
}

// ---- the form file --------------------------------------------------------

void CFormsDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Saving always stamps 2.0, whatever version was read, and writes every field in the order
        // the reading branch below expects for 2.0.
        m_version = kV2_0;
        ar.WriteDouble(m_version);
        ar.WriteInt(m_width);
        ar.WriteInt(m_height);
        ar.WriteInt(m_unitsPerInch);
        ar.WriteDouble(m_gridSize);
        ar.WriteInt(m_gridShowEvery);
        ar.WriteDouble(m_leftMargin);
        ar.WriteDouble(m_topMargin);
        ar.WriteDouble(m_rightMargin);
        ar.WriteDouble(m_bottomMargin);
        ar.WriteInt(m_showGrid);
        ar.WriteDword(m_dropoutColor);
        ar.WriteInt(m_snapToGrid);
        ar.WriteString(m_formTitle);
        ar.WriteInt(m_formBorderWidth);
        ar.WriteDword(m_formBorderColor);
        ar.WriteString(m_password);
        ar.WriteString(m_databaseName);
        ar.WriteInt(m_pageCount);
        ar.WriteDword(m_regMarkColor);
        ar.WriteInt(m_plainFormIdBoxes);
        ar.WriteString(m_imageNamePattern);
        ar.WriteInt(m_metricUnits);
        ar.WriteLogFont(m_valueFont);
        ar.WriteInt(m_createGuids);
        ar.WriteStringList(m_valueSetNames);
        // The per-page processed flags are reset on every save: one zero per page, at least one.
        m_pageProcessed.assign(static_cast<std::size_t>(std::max(m_pageCount, 1)), 0);
        WriteItemList(ar, m_items);
        return;
    }

    // Every version reads by the thresholds at which fields were added, later
    // ones as the newest; only a version that compares with none cannot be read.
    const double version = ar.ReadDouble();
    if (std::isnan(version))
        throw ArchiveError(ArchiveError::Kind::Malformed, "the form file version is not a number");
    // Items go before the header is read, so a failed read never mixes the old form's items with
    // the new one's.
    m_items.clear();
    // Group records hold raw pointers to items, so they are rebuilt at once to drop the ones just
    // deleted.
    RebuildGroupList(); // no group record may keep an item that is gone
    m_version = version;
    m_width = ar.ReadInt();
    m_height = ar.ReadInt();
    m_unitsPerInch = ar.ReadInt();
    // Every conversion between form units and inches divides by it.
    if (m_unitsPerInch < 1)
        throw ArchiveError(ArchiveError::Kind::Malformed,
                           "impossible units per inch " + std::to_string(m_unitsPerInch));
    m_gridSize = ar.ReadDouble();
    // Files before 1.9 leave the grid spacing and margins at whatever the document already held.
    if (version >= kV1_9) {
        m_gridShowEvery = ar.ReadInt();
        m_leftMargin = ar.ReadDouble();
        m_topMargin = ar.ReadDouble();
        m_rightMargin = ar.ReadDouble();
        m_bottomMargin = ar.ReadDouble();
    }
    m_showGrid = ar.ReadInt();
    m_dropoutColor = ar.ReadDword();
    m_snapToGrid = ar.ReadInt();
    m_formTitle = ar.ReadString();
    m_formBorderWidth = ar.ReadInt();
    m_formBorderColor = ar.ReadDword();
    m_password = ar.ReadString();
    // Files up to 1.3 hold one more string here; it is read and dropped so the fields after it
    // line up.
    if (version <= kV1_3)
        ar.ReadString();
    m_databaseName = ar.ReadString();
    // Only exactly 1.0 lacks the page count; every other version reads it.
    if (version != kV1_0) {
        m_pageCount = ar.ReadInt();
        // One flag per page is kept, and the pages stack in the form's int
        // units: the top of the last page must be one of them.
        if (m_pageCount < 1 ||
            (m_pageCount - 1LL) * (std::max(m_height, 0) + static_cast<long long>(kPageGap)) > INT32_MAX)
            throw ArchiveError(ArchiveError::Kind::Malformed, "impossible page count " + std::to_string(m_pageCount));
    } else {
        m_pageCount = 1;
    }
    if (version >= kV1_2)
        m_regMarkColor = ar.ReadDword();
    // Unlike the other optional fields, files before 1.5 set this flag to FALSE instead of keeping
    // the previous value.
    m_plainFormIdBoxes = version >= kV1_5 ? ar.ReadInt() : FALSE;
    if (version >= kV1_6)
        m_imageNamePattern = ar.ReadString();
    if (version >= kV1_7)
        m_metricUnits = ar.ReadInt();
    // The whole stored font is the form's, so that saving the form keeps it.
    std::optional<std::string> valueFace;
    if (version >= kV1_8) {
        // The face name is kept apart so the scope below can hand it to text boxes while the items
        // are read.
        m_valueFont = ar.ReadLogFont();
        valueFace = std::string(m_valueFont.lfFaceName);
    }
    if (version >= kV2_0)
        m_createGuids = ar.ReadInt();
    if (version >= kV1_3)
        m_valueSetNames = ar.ReadStringList();
    // The custom flag is derived from the loaded colour, not stored.
    m_customDropout = m_dropoutColor != kStandardDropout;
    // m_pageCount is at least 1 here, so there is always at least one flag.
    m_pageProcessed.assign(static_cast<std::size_t>(m_pageCount), 0);

    // Text boxes that stored no face of their own take the form's.
    std::optional<ValueFontFaceScope> scope;
    // The optional keeps the scope alive until the function returns, across ReadItemList; files
    // before 1.8 read their items without it.
    if (valueFace)
        scope.emplace(*valueFace);
    // Items are kept as they are read: a file that breaks off still shows
    // what stood before the break.
    try {
        ReadItemList(ar, m_items);
    } catch (...) {
        // The groups are matched to the items read so far before the error goes on to the caller.
        RebuildGroupList();
        throw;
    }
    RebuildGroupList();
}

std::vector<BYTE> CFormsDoc::SaveToBytes()
{
    // Serialize writes into the archive made without bytes; TakeBytes then hands back what was
    // written.
    CArchive ar;
    Serialize(ar);
    return ar.TakeBytes();
}

void CFormsDoc::LoadFromBytes(std::span<const BYTE> bytes)
{
    CArchive ar(bytes);
    Serialize(ar);
}

void CFormsDoc::SaveFile(const std::string& path)
{
    // m_pathName is set again afterwards so it keeps the caller's own text rather than what
    // TextFromPath gives back.
    SaveFile(PathFromText(path));
    m_pathName = path;
}

void CFormsDoc::SaveFile(const std::filesystem::path& file)
{
    // Only a warning: the file is written whatever it finds.
    WarnItemsOutsideForm();
    WriteFile(file);
}

void CFormsDoc::WriteFile(const std::filesystem::path& file)
{
    WriteArchiveFile(file, SaveToBytes());
    // The path name and the modified flag change only once the write has returned; if it throws,
    // both stay as they were.
    m_pathName = TextFromPath(file);
    SetModifiedFlag(FALSE);
}

void CFormsDoc::LoadFile(const std::string& path)
{
    LoadFile(PathFromText(path));
    m_pathName = path;
}

void CFormsDoc::LoadFile(const std::filesystem::path& file)
{
    const std::vector<BYTE> bytes = ReadArchiveFile(file, kLargestFormFile);
    LoadFromBytes(bytes);
    m_pathName = TextFromPath(file);
    // When reading throws, the path name and the flag stay as before even though the items have
    // already changed.
    SetModifiedFlag(FALSE);
}

// ---- item list ------------------------------------------------------------

int CFormsDoc::IndexOf(const CFormItem* item) const noexcept
{
    // A null item never matches any slot.
    if (!item)
        return -1;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

std::unique_ptr<CFormItem> CFormsDoc::Detach(const CFormItem* item)
{
    const int i = IndexOf(item);
    if (i < 0)
        return nullptr;
    // Ownership is moved out before the slot is erased, so the item outlives its removal from the
    // list.
    std::unique_ptr<CFormItem> owned = std::move(m_items[static_cast<std::size_t>(i)]);
    m_items.erase(m_items.begin() + i);
    return owned;
}

CFormItem* CFormsDoc::FindItem(std::string_view displayName) const
{
    for (const auto& item : m_items)
        if (item->GetDisplayName() == displayName)
            return item.get();
    return nullptr;
}

int CFormsDoc::DeleteItem(CFormItem* item)
{
    // An item that is not in the list is ignored and 0 returned; 1 means it was deleted.
    if (IndexOf(item) < 0)
        return 0;
    // Removing a field that carries a database column marks the items as changed.
    if (IsDataItem(item))
        m_itemsChanged = TRUE;
    // A group record must not keep a member that is gone.
    for (const auto& g : m_groups)
        std::erase(g->m_members, item);
    // The returned owner is dropped here, so the item is destroyed and the caller's pointer no
    // longer valid.
    Detach(item);
    return 1;
}

CFormItem* CFormsDoc::GetPrevItem(const CFormItem* item) const
{
    const int i = IndexOf(item);
    return i > 0 ? m_items[static_cast<std::size_t>(i - 1)].get() : nullptr;
}

RECT CFormsDoc::GetItemsRect() const
{
    // The starting rectangle always includes the origin and is at least one unit across, even with
    // no items.
    RECT r{0, 0, 1, 1};
    for (const auto& item : m_items) {
        const RECT n = NormalizeRect(item->m_rect);
        r = RECT{std::min(r.left, n.left), std::min(r.top, n.top), std::max(r.right, n.right),
                 std::max(r.bottom, n.bottom)};
    }
    return r;
}

RECT CFormsDoc::GetItemBounds(const CFormItem* item) const
{
    // An ungrouped item's rectangle is returned as stored, without the normalising the group path
    // applies.
    if (!item->HasGroup())
        return item->m_rect;
    const CItemGroup* group = FindGroup(item->m_groupName);
    // A group name with no record gives an empty rectangle, as does a record with no members.
    if (!group)
        return RECT{};
    RECT r{};
    bool first = true;
    for (const CFormItem* m : group->m_members) {
        const RECT n = NormalizeRect(m->m_rect);
        r = first ? n
                  : RECT{std::min(r.left, n.left), std::min(r.top, n.top), std::max(r.right, n.right),
                         std::max(r.bottom, n.bottom)};
        first = false;
    }
    return r;
}

double CFormsDoc::PageTop(int page) const noexcept
{
    // Page 3 of an 11000-unit form at 1000 units per inch starts at 2 × 11250 / 1000 = 22.5
    // inches.
    return (page - 1) * (static_cast<double>(m_height) + kPageGap) / m_unitsPerInch;
}

// A page covers its own height; the gap below it belongs to no page.
BOOL CFormsDoc::IsItemOnPage(const CFormItem* item, int page) const
{
    // Computed in long long so large page numbers cannot overflow. Page 2 of an 11000-unit form
    // covers tops 11250 to 22249; tops 11000 to 11249 lie in the gap.
    const long long top = static_cast<long long>(page - 1) * (static_cast<long long>(m_height) + kPageGap);
    const long long x = item->m_rect.left, y = item->m_rect.top;
    // Only the left and top edges are tested, so an item may reach past the page's right or
    // bottom.
    return x >= 0 && x < m_width && y >= top && y < top + m_height;
}

int CFormsDoc::GetItemPage(const CFormItem* item) const
{
    // The first page that holds the item's top-left corner; -1 when that corner lies in a gap or
    // off the form.
    for (int p = 1; p <= m_pageCount; ++p)
        if (IsItemOnPage(item, p))
            return p;
    return -1;
}

BOOL CFormsDoc::IsPrimarySelection(const CFormItem* item) const
{
    // The first selected item in list order is the primary one; the loop stops at it, matching or
    // not.
    for (const auto& i : m_items)
        if (i->IsSelected())
            return i.get() == item;
    return FALSE;
}

BOOL CFormsDoc::GetTopLeftSelected(double& x, double& y) const
{
    bool any = false;
    for (const auto& item : m_items) {
        if (!item->IsSelected() || !item->m_editable)
            continue;
        double ix, iy;
        GetItemPosition(*item, ix, iy);
        // The first selected editable item seeds x and y; a later one replaces them only when it
        // is both no further right and strictly higher. From (1, 2), an item at (0.5, 3) is not
        // taken. With no match x and y are left untouched.
        if (!any || (ix <= x && iy < y)) {
            x = ix;
            y = iy;
        }
        any = true;
    }
    return any;
}

void CFormsDoc::ShowSelectedValues(BOOL show)
{
    for (const auto& item : m_items) {
        if (!item->IsSelected() || !item->m_editable)
            continue;
        // Only text and check boxes carry m_showValue; other selected kinds are skipped.
        if (auto* t = dynamic_cast<CTextBox*>(item.get()))
            t->m_showValue = show;
        else if (auto* c = dynamic_cast<CCheckBox*>(item.get()))
            c->m_showValue = show;
    }
}

void CFormsDoc::ClearTextBoxValues()
{
    for (const auto& item : m_items)
        if (auto* t = dynamic_cast<CTextBox*>(item.get()); t && t->m_editable) {
            t->m_recognizedText.clear();
            t->m_recognizedList.clear();
        }
}

void CFormsDoc::ShowRecordNumber(int n)
{
    if (m_views)
        m_views->ShowRecordNumber(n);
}

void CFormsDoc::WarnItemsOutsideForm()
{
    std::string list;
    for (const auto& item : m_items)
        if (!ValidateItemRect(item.get(), item->m_rect, TRUE, FALSE))
            list += "\t" + item->GetDisplayName() + "\n";
    if (!list.empty())
        ShowMessage("Warning: Items extend outside of the form!\n\nItems:\n" + list, MB_OK | MB_ICONEXCLAMATION);
}

// Tab order runs along rows, top to bottom over all pages. Fields are looked
// for without any bound of page or width, so every field on every page is
// reachable.
namespace {

struct TabStop {
    CFormItem* item;
    double x, y;
};

// The fields Tab and Shift+Tab move between, with their positions: every data
// field but the form-ID boxes; while records are edited by hand, only the
// first group's fields and the ungrouped ones.
std::vector<TabStop> TabStops(const CFormsDoc& doc)
{
    // Database mode on a record not taken from a scanned page means records are being edited by
    // hand.
    const bool oneGroup = doc.m_databaseMode && !doc.m_fromScannedPage;
    const std::string topGroup = oneGroup ? doc.GetTopGroupName() : std::string();
    std::vector<TabStop> stops;
    for (const auto& owned : doc.m_items) {
        CFormItem* item = owned.get();
        // The form-ID boxes never take part in tab order.
        if (!IsDataField(item) || IsFormIdItem(item))
            continue;
        if (oneGroup && item->HasGroup() && item->m_groupName != topGroup)
            continue;
        TabStop stop{item, 0, 0};
        GetItemPosition(*item, stop.x, stop.y);
        stops.push_back(stop);
    }
    return stops;
}

} // namespace

CFormItem* CFormsDoc::FindNextDataField(double x, double y, BOOL wrapped) const
{
    // kFar stands for "no candidate yet" in both the same-row and next-row searches.
    double bestX = kFar, nextRowY = kFar;
    CFormItem* sameRow = nullptr;
    std::vector<CFormItem*> nextRow;
    for (const TabStop& stop : TabStops(*this)) {
        CFormItem* item = stop.item;
        const double fx = stop.x, fy = stop.y;
        const double dy = std::fabs(fy - y);
        // A same-row field lies right of x and within 0.2 inch vertically; the nearest to the
        // right wins. From (1.0, 2.0), fields at (3.0, 2.1) and (2.0, 1.9) both qualify and (2.0,
        // 1.9) is kept.
        if (fx > x && fx < bestX && dy <= kRowTolerance) {
            sameRow = item;
            bestX = fx;
        } else if (fy > y && (fy <= nextRowY || std::fabs(fy - nextRowY) <= kRowTolerance) && dy >= kRowTolerance) {
            nextRow.push_back(item);
            nextRowY = fy;
        }
    }
    if (sameRow)
        return sameRow;
    if (!nextRow.empty()) {
        double bx = kFar, by = kFar;
        CFormItem* answer = nullptr;
        // The second pass walks the candidates from the last collected back and keeps the leftmost
        // one that is not lower than the kept one by more than the tolerance. The first one looked
        // at is always taken.
        for (auto it = nextRow.rbegin(); it != nextRow.rend(); ++it) {
            double fx, fy;
            GetItemPosition(**it, fx, fy);
            if (fx < bx && (fy < by || std::fabs(fy - by) <= kRowTolerance)) {
                answer = *it;
                bx = fx;
                by = fy;
            }
        }
        return answer;
    }
    if (wrapped)
        return nullptr;
    // With nothing further on, the search starts once more from the origin. The wrapped flag stops
    // a second wrap, so a form without tab stops returns null.
    return FindNextDataField(0, 0, TRUE);
}

CFormItem* CFormsDoc::FindPrevDataField(double x, double y, BOOL wrapped) const
{
    // Here 0 is the "no candidate yet" bound, mirroring kFar in FindNextDataField.
    double bestX = 0, prevRowY = 0;
    CFormItem* sameRow = nullptr;
    std::vector<CFormItem*> prevRow;
    for (const TabStop& stop : TabStops(*this)) {
        CFormItem* item = stop.item;
        const double fx = stop.x, fy = stop.y;
        const double dy = std::fabs(fy - y);
        if (fx < x && fx > bestX && dy <= kRowTolerance) {
            sameRow = item;
            bestX = fx;
        } else if (fy < y && (fy >= prevRowY || std::fabs(fy - prevRowY) <= kRowTolerance) && dy > kRowTolerance) {
            prevRow.push_back(item);
            prevRowY = fy;
        }
    }
    if (sameRow)
        return sameRow;
    if (!prevRow.empty()) {
        double bx = 0, by = 0;
        CFormItem* answer = nullptr;
        for (auto it = prevRow.rbegin(); it != prevRow.rend(); ++it) {
            double fx, fy;
            GetItemPosition(**it, fx, fy);
            if (fx > bx && (fy > by || std::fabs(fy - by) <= kRowTolerance)) {
                answer = *it;
                bx = fx;
                by = fy;
            }
        }
        return answer;
    }
    if (wrapped)
        return nullptr;
    // Wraps by searching back from beyond every field, which finds the last one in tab order.
    return FindPrevDataField(kFar, kFar, TRUE);
}

FormDrawContext CFormsDoc::MakeDrawContext() const
{
    // Starts from a default context, so scoreErrors is 0; SetDropoutColor derives the custom flag
    // from the colour instead of copying m_customDropout.
    FormDrawContext ctx;
    ctx.unitsPerInch = m_unitsPerInch;
    ctx.SetDropoutColor(m_dropoutColor);
    ctx.databaseMode = m_databaseMode;
    ctx.scoreMode = m_scoreMode;
    ctx.valueFont = m_valueFont;
    ctx.formIdFont = m_formIdFont;
    return ctx;
}

PageGeometry CFormsDoc::Geometry() const noexcept
{
    return PageGeometry{m_unitsPerInch, m_width, m_height, m_pageCount};
}
