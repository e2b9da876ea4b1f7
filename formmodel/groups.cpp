// Groups, stacking order, copy of the selection, and the one-step undo and
// redo records with their executor.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "formmodel/formsdoc.h"
#include "formmodel/itemio.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"

namespace {

std::string PrevName(const CFormItem* prev)
{
    return prev ? prev->GetDisplayName() : std::string();
}

// Empty for a date that is not valid or lies outside the years 100 to 9999.
std::string FormatDate(const COleDateTime& d, char order)
{
    const std::optional<COleDateTime::Parts> p = d.GetParts();
    if (!p)
        return {};
    char buf[64];
    if (order == 'm')
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p->month, p->day, p->year);
    else if (order == 'd')
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p->day, p->month, p->year);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p->hour, p->minute, p->second);
    return buf;
}

// What the database's columns are made of: each data item's class, name and
// kind of value, in list order.
std::vector<std::string> DataItemsSignature(const ItemList& items)
{
    std::vector<std::string> signature;
    for (const auto& item : items) {
        if (!IsDataItem(item.get()))
            continue;
        std::string entry = std::string(item->GetRuntimeClass()->m_lpszClassName) + ":" + item->GetDisplayName();
        if (const auto* box = dynamic_cast<const CTextBox*>(item.get()))
            entry += ":" + box->m_fieldName + ":" + std::to_string(box->m_fieldFormat);
        else if (const auto* check = dynamic_cast<const CCheckBox*>(item.get()))
            entry += ":" + check->m_fieldName + ":" + std::to_string(check->m_multipleSelection);
        signature.push_back(std::move(entry));
    }
    return signature;
}

} // namespace

// ---- undo and redo records ------------------------------------------------

FormSettings CFormsDoc::GetFormSettings() const
{
    FormSettings s;
    s.width = m_width;
    s.height = m_height;
    s.pageCount = m_pageCount;
    s.pageProcessed = m_pageProcessed;
    s.leftMargin = m_leftMargin;
    s.topMargin = m_topMargin;
    s.rightMargin = m_rightMargin;
    s.bottomMargin = m_bottomMargin;
    s.gridSize = m_gridSize;
    s.gridShowEvery = m_gridShowEvery;
    s.showGrid = m_showGrid;
    s.snapToGrid = m_snapToGrid;
    s.plainFormIdBoxes = m_plainFormIdBoxes;
    s.metricUnits = m_metricUnits;
    s.createGuids = m_createGuids;
    s.borderWidth = m_formBorderWidth;
    s.borderColor = m_formBorderColor;
    s.title = m_formTitle;
    s.databaseName = m_databaseName;
    s.password = m_password;
    s.imageNamePattern = m_imageNamePattern;
    s.valueFont = m_valueFont;
    s.dropoutColor = m_dropoutColor;
    s.regMarkColor = m_regMarkColor;
    s.customDropout = m_customDropout;
    s.valueSetNames = m_valueSetNames;
    return s;
}

void CFormsDoc::SetFormSettings(const FormSettings& s)
{
    m_width = s.width;
    m_height = s.height;
    m_pageCount = s.pageCount;
    m_pageProcessed = s.pageProcessed;
    m_leftMargin = s.leftMargin;
    m_topMargin = s.topMargin;
    m_rightMargin = s.rightMargin;
    m_bottomMargin = s.bottomMargin;
    m_gridSize = s.gridSize;
    m_gridShowEvery = s.gridShowEvery;
    m_showGrid = s.showGrid;
    m_snapToGrid = s.snapToGrid;
    m_plainFormIdBoxes = s.plainFormIdBoxes;
    m_metricUnits = s.metricUnits;
    m_createGuids = s.createGuids;
    m_formBorderWidth = s.borderWidth;
    m_formBorderColor = s.borderColor;
    m_formTitle = s.title;
    m_databaseName = s.databaseName;
    m_password = s.password;
    m_imageNamePattern = s.imageNamePattern;
    m_valueFont = s.valueFont;
    m_dropoutColor = s.dropoutColor;
    m_regMarkColor = s.regMarkColor;
    m_customDropout = s.customDropout;
    m_valueSetNames = s.valueSetNames;
}

std::unique_ptr<CUndoRecord> CFormsDoc::SnapshotForm() const
{
    auto record = std::make_unique<CUndoRecord>(UndoKind::Form);
    record->m_formSettings = GetFormSettings();
    // Exact copies: a clone would come back editable and without its values,
    // and the form-ID boxes would lose the form's ID.
    record->m_formItems.reserve(m_items.size());
    for (const auto& item : m_items)
        record->m_formItems.push_back(CopyItemExactly(*item));
    return record;
}

namespace {
void PushInto(std::vector<std::unique_ptr<CUndoRecord>>& records, std::unique_ptr<CUndoRecord> record)
{
    records.clear();
    records.push_back(std::move(record));
}
} // namespace

void CFormsDoc::PushUndo(std::unique_ptr<CUndoRecord> record)
{
    // A redo finds its items by name and touches only those, so it may still
    // run after later steps; a whole-form redo would put back every item as
    // it was and lose the later work, so a new step drops it. So does a
    // whole-form step: it brings the items the user cannot edit (form-ID
    // boxes, titles, marks) in line with the form's settings and takes
    // pages away, and a redo from before it would put back their old states.
    if (!m_redoRecords.empty() &&
        (record->m_kind == UndoKind::Form || m_redoRecords.back()->m_kind == UndoKind::Form))
        m_redoRecords.clear();
    PushInto(m_undoRecords, std::move(record));
}

void CFormsDoc::PushRedo(std::unique_ptr<CUndoRecord> record)
{
    PushInto(m_redoRecords, std::move(record));
}

void CFormsDoc::ForgetUndoSteps() noexcept
{
    m_undoRecords.clear();
    m_redoRecords.clear();
}

void CFormsDoc::Undo()
{
    ExecuteRecord(m_undoRecords, true);
}

void CFormsDoc::Redo()
{
    ExecuteRecord(m_redoRecords, false);
}

void CFormsDoc::InsertAfter(std::unique_ptr<CFormItem> item, std::string_view neighbour, bool headWhenMissing)
{
    if (neighbour.empty()) {
        m_items.insert(m_items.begin(), std::move(item));
        return;
    }
    if (CFormItem* n = FindItem(neighbour)) {
        m_items.insert(m_items.begin() + IndexOf(n) + 1, std::move(item));
        return;
    }
    if (headWhenMissing)
        m_items.insert(m_items.begin(), std::move(item));
    else
        m_items.push_back(std::move(item));
}

// Whether an item of the list other than item carries item's display name.
static bool NameTakenByAnother(const ItemList& items, const CFormItem& item)
{
    return std::any_of(items.begin(), items.end(), [&item](const auto& other) {
        return other.get() != &item && other->GetDisplayName() == item.GetDisplayName();
    });
}

// The order in which the active entries of a record that puts items in place
// run: from the last to the first, except that an entry placed behind another
// entry of the same record (the next member of a group) waits until that one
// is in place, so that groups come back in their order.
static std::vector<std::size_t> RunOrder(const CUndoRecord& r, const std::vector<bool>& active)
{
    const std::size_t n = r.m_itemNames.size();
    std::vector<bool> pending = active;
    std::vector<std::size_t> order;
    auto waits = [&](std::size_t i) {
        const std::string& neighbour = r.m_neighbourNames[i];
        if (neighbour.empty())
            return false;
        for (std::size_t j = 0; j < n; ++j)
            if (j != i && pending[j] && r.m_itemNames[j] == neighbour)
                return true;
        return false;
    };
    for (bool progress = true; progress;) {
        progress = false;
        for (std::size_t i = n; i-- > 0;)
            if (pending[i] && !waits(i)) {
                order.push_back(i);
                pending[i] = false;
                progress = true;
            }
    }
    for (std::size_t i = n; i-- > 0;) // entries that wait on each other
        if (pending[i])
            order.push_back(i);
    return order;
}

// Runs the last record of from and hands its inverse to the other array.
// An entry whose item cannot be found is skipped and, for records that take
// items out of the form, left without a pointer, so that no item is ever held
// by the form and a record at once.
void CFormsDoc::ExecuteRecord(std::vector<std::unique_ptr<CUndoRecord>>& from, bool undo)
{
    if (from.empty())
        return;
    std::unique_ptr<CUndoRecord> record = std::move(from.back());
    from.pop_back();
    const UndoKind kind = record->m_kind;
    const std::size_t n = record->m_itemPtrs.size();
    switch (kind) {
    case UndoKind::Delete:
        // Each entry's neighbour is read from the whole list before any item
        // leaves it: entries need not follow the list's order, and a neighbour
        // that leaves too is waited for when the items come back.
        for (std::size_t i = 0; i < n; ++i)
            if (const CFormItem* item = FindItem(record->m_itemNames[i]))
                record->m_neighbourNames[i] = PrevName(GetPrevItem(item));
        for (std::size_t i = n; i-- > 0;) {
            CFormItem* item = FindItem(record->m_itemNames[i]);
            if (!item) {
                record->m_itemPtrs[i] = UndoItemPtr();
                continue;
            }
            if (IsDataItem(item))
                m_itemsChanged = TRUE;
            item->SetSelected(FALSE);
            record->m_itemPtrs[i] = UndoItemPtr(Detach(item));
        }
        record->m_kind = UndoKind::Add;
        break;
    case UndoKind::Add: {
        std::vector<bool> active(n);
        for (std::size_t i = 0; i < n; ++i)
            active[i] = record->m_itemPtrs[i].Owns();
        // The form may have changed since the items left it (a redo comes
        // after any later action): a group whose name another copy of the
        // group took meanwhile (its members' names are taken) comes back
        // under a new name, and an item whose name was taken gets a new one,
        // so that no two items share a name. Members of the group that stayed
        // in the form (those the user cannot edit) take theirs back as before.
        std::set<std::string> ownGroups, takenGroups, given;
        for (std::size_t i = 0; i < n; ++i) {
            if (!active[i] || !record->m_itemPtrs[i].get()->HasGroup())
                continue;
            const CFormItem& item = *record->m_itemPtrs[i].get();
            ownGroups.insert(item.GetGroupName());
            if (NameTakenByAnother(m_items, item))
                takenGroups.insert(item.GetGroupName());
        }
        std::map<std::string, std::string> newGroup, newName;
        for (const std::string& group : takenGroups) {
            std::string fresh;
            for (long long k = 0;; ++k) {
                fresh = std::to_string(k);
                if (IsGroupNameFree(fresh) && !ownGroups.count(fresh) && !given.count(fresh))
                    break;
            }
            given.insert(fresh);
            newGroup[group] = fresh;
        }
        for (std::size_t i : RunOrder(*record, active)) {
            std::unique_ptr<CFormItem> item = record->m_itemPtrs[i].Release();
            if (const auto group = newGroup.find(item->GetGroupName()); group != newGroup.end())
                item->SetGroupName(group->second);
            else if (!item->HasGroup() && NameTakenByAnother(m_items, *item))
                GiveUniqueItemName(*item);
            if (item->GetDisplayName() != record->m_itemNames[i]) {
                newName[record->m_itemNames[i]] = item->GetDisplayName();
                record->m_itemNames[i] = item->GetDisplayName();
            }
            // A neighbour of the same record is found under its new name.
            std::string neighbour = record->m_neighbourNames[i];
            if (const auto moved = newName.find(neighbour); moved != newName.end())
                neighbour = moved->second;
            item->SetSelected(TRUE);
            if (IsDataItem(item.get()))
                m_itemsChanged = TRUE;
            InsertAfter(std::move(item), neighbour, false);
        }
        record->m_kind = UndoKind::Delete;
        break;
    }
    case UndoKind::Edit:
        for (std::size_t i = n; i-- > 0;) {
            CFormItem* current = FindItem(record->m_itemNames[i]);
            if (!current || !record->m_itemPtrs[i].Owns())
                continue;
            const auto at = static_cast<std::size_t>(IndexOf(current));
            std::unique_ptr<CFormItem> replacement = record->m_itemPtrs[i].Release();
            replacement->SetSelected(TRUE);
            if (IsDataItem(current) || IsDataItem(replacement.get()))
                m_itemsChanged = TRUE;
            std::swap(m_items[at], replacement);
            // The state coming back may carry a name another item took
            // meanwhile (one made without an undo step, by ungrouping): it
            // gets a name of its own, as an item put back does.
            CFormItem& restored = *m_items[at];
            if (!restored.HasGroup() && NameTakenByAnother(m_items, restored))
                GiveUniqueItemName(restored);
            record->m_itemNames[i] = restored.GetDisplayName();
            record->m_itemPtrs[i] = UndoItemPtr(std::move(replacement));
        }
        break;
    case UndoKind::Form: {
        // A change of field names or types is a change of the database's columns.
        if (DataItemsSignature(m_items) != DataItemsSignature(record->m_formItems))
            m_itemsChanged = TRUE;
        std::swap(m_items, record->m_formItems);
        const FormSettings now = GetFormSettings();
        if (now.databaseName != record->m_formSettings.databaseName ||
            now.createGuids != record->m_formSettings.createGuids)
            m_itemsChanged = TRUE;
        SetFormSettings(record->m_formSettings);
        record->m_formSettings = now;
        break;
    }
    case UndoKind::SendTo: {
        // Each entry undoes one move, so the moves are taken back strictly
        // from the last to the first; the inverse record replays them in the
        // order they were made, so its entries are turned round.
        for (std::size_t i = n; i-- > 0;) {
            CFormItem* item = FindItem(record->m_itemNames[i]);
            if (!item)
                continue;
            if (IsDataItem(item))
                m_itemsChanged = TRUE;
            const std::string oldNeighbour = record->m_neighbourNames[i];
            record->m_neighbourNames[i] = PrevName(GetPrevItem(item));
            record->m_itemPtrs[i] = UndoItemPtr(item);
            InsertAfter(Detach(item), oldNeighbour, true);
        }
        std::reverse(record->m_itemNames.begin(), record->m_itemNames.end());
        std::reverse(record->m_itemPtrs.begin(), record->m_itemPtrs.end());
        std::reverse(record->m_neighbourNames.begin(), record->m_neighbourNames.end());
        break;
    }
    }
    if (undo)
        PushRedo(std::move(record));
    else
        PushUndo(std::move(record));
    if (kind != UndoKind::SendTo)
        RebuildGroupList();
    UpdateAllViews();
    SetModifiedFlag(TRUE);
}

// ---- selection and groups -------------------------------------------------

void CFormsDoc::SelectItem(CFormItem* item, BOOL select)
{
    if (!item->HasGroup()) {
        if (!item->m_editable && !IsFormIdItem(item))
            return;
        item->SetSelected(select);
        return;
    }
    CItemGroup* group = FindGroup(item->m_groupName);
    if (!group || (group->m_groupSelected != 0) == (select != 0))
        return;
    for (CFormItem* m : group->m_members)
        if (m->m_editable)
            m->SetSelected(select);
    group->m_groupSelected = select ? 1 : 0;
}

void CFormsDoc::DeselectAll()
{
    for (const auto& item : m_items)
        item->SetSelected(FALSE);
    for (const auto& g : m_groups)
        g->m_groupSelected = 0;
}

std::vector<std::string> CFormsDoc::GetSelectedGroupNames() const
{
    std::vector<std::string> names;
    for (const auto& item : m_items)
        if (item->IsSelected() && item->HasGroup() &&
            std::find(names.begin(), names.end(), item->m_groupName) == names.end())
            names.push_back(item->m_groupName);
    return names;
}

CItemGroup* CFormsDoc::FindGroup(std::string_view name) const
{
    for (const auto& g : m_groups)
        if (g->m_groupName == name)
            return g.get();
    return nullptr;
}

CItemGroup* CFormsDoc::AddGroup(std::string name)
{
    auto group = std::make_unique<CItemGroup>();
    group->m_groupName = std::move(name);
    m_groups.push_back(std::move(group));
    return m_groups.back().get();
}

BOOL CFormsDoc::IsGroupNameFree(std::string_view name) const
{
    for (const auto& item : m_items)
        if (item->m_groupName == name)
            return FALSE;
    return TRUE;
}

std::string CFormsDoc::MakeGroupName() const
{
    for (long long n = 0;; ++n) {
        std::string name = std::to_string(n);
        if (IsGroupNameFree(name))
            return name;
    }
}

BOOL CFormsDoc::GroupSelected()
{
    if (!m_groups.empty()) {
        ShowMessage("A grouping already exists, use group copy to duplicate", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const std::string name = MakeGroupName();
    CItemGroup* group = nullptr;
    for (const auto& item : m_items) {
        if (!item->IsSelected() || !item->m_editable)
            continue;
        if (!group)
            group = AddGroup(name);
        item->SetGroupName(name);
        group->m_members.push_back(item.get());
    }
    MarkSelectedGroups();
    return TRUE;
}

void CFormsDoc::DeleteItemOrGroup(CUndoRecord* record, CFormItem* item)
{
    if (!item->HasGroup()) {
        if (IndexOf(item) < 0)
            return;
        if (IsDataItem(item))
            m_itemsChanged = TRUE;
        if (!record) {
            DeleteItem(item);
            return;
        }
        std::string neighbour = PrevName(GetPrevItem(item));
        std::string name = item->GetDisplayName();
        record->Append(std::move(neighbour), Detach(item), std::move(name));
        return;
    }
    CItemGroup* group = FindGroup(item->m_groupName);
    if (!group)
        return;
    const CFormItem* recordedBefore = nullptr;
    const std::vector<CFormItem*> members = group->m_members;
    for (CFormItem* m : members) {
        if (!m->m_editable || IndexOf(m) < 0)
            continue;
        if (IsDataItem(m))
            m_itemsChanged = TRUE;
        if (!record) {
            DeleteItem(m);
            continue;
        }
        std::string neighbour = recordedBefore ? recordedBefore->GetDisplayName() : PrevName(GetPrevItem(m));
        std::string name = m->GetDisplayName();
        record->Append(std::move(neighbour), Detach(m), std::move(name));
        recordedBefore = m;
    }
    std::erase_if(m_groups, [group](const auto& g) { return g.get() == group; });
}

BOOL CFormsDoc::DuplicateGroup(CUndoRecord* record, int copies, BOOL deselectFirst)
{
    if (m_groups.empty()) {
        ShowMessage("No groups exist, first creat a grouping!", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (deselectFirst)
        DeselectAll();
    BOOL added = FALSE;
    for (int c = 0; c < copies; ++c) {
        CItemGroup* source = FindGroup(GetBottomGroupName());
        if (!source || source->m_members.empty())
            break;
        const RECT bounds = GetItemBounds(source->m_members.front());
        // A group taller than any offset (rectangles as a damaged file stored
        // them) is not duplicated.
        const long long height = static_cast<long long>(bounds.bottom) - bounds.top;
        if (height < INT_MIN || height > INT_MAX)
            break;
        const int h = static_cast<int>(height);
        const std::string name = MakeGroupName();
        // The whole copy is placed before any of it is added: a member the
        // form refuses its place (the message says why) drops the copy, and
        // the next copies would find the same place.
        ItemList clones;
        bool refused = false;
        for (const CFormItem* m : source->m_members) {
            std::unique_ptr<CFormItem> clone = m->Clone();
            clone->SetGroupName(name);
            clone->SetSelected(TRUE);
            clone->m_recalc = TRUE;
            if (!clone->Move(this, 0, h)) {
                refused = true;
                break;
            }
            clones.push_back(std::move(clone));
        }
        if (refused)
            break;
        CItemGroup* group = AddGroup(name);
        const CFormItem* handledBefore = nullptr;
        for (auto& clone : clones) {
            CFormItem* item = clone.get();
            const std::string neighbour =
                handledBefore ? handledBefore->GetDisplayName() : PrevName(m_items.empty() ? nullptr : m_items.back().get());
            m_items.push_back(std::move(clone));
            group->m_members.push_back(item);
            if (record)
                record->Append(neighbour, item, item->GetDisplayName());
            handledBefore = item;
        }
        added = TRUE;
    }
    MarkSelectedGroups();
    UpdateAllViews();
    return added;
}

void CFormsDoc::RebuildGroupList()
{
    m_groups.clear();
    m_scoreTotal = 0;
    // Points come from the file; their sum is held within the int range.
    long long total = 0;
    for (const auto& item : m_items) {
        if (auto* c = dynamic_cast<CCheckBox*>(item.get()))
            total += c->m_points;
        if (auto* t = dynamic_cast<CTextBox*>(item.get())) {
            total += t->m_points;
            if (t->m_textValue.empty()) {
                switch (t->m_fieldFormat) {
                case 2: case 22: t->m_textValue = FormatDate(t->m_dateValue, 'm'); break;
                case 3: case 23: t->m_textValue = FormatDate(t->m_dateValue, 'd'); break;
                case 4: t->m_textValue = FormatDate(t->m_dateValue, 't'); break;
                // A number of 0 with no text is no value at all: none was
                // typed, or the user cleared it.
                case 1:
                    if (t->m_longValue != 0)
                        t->m_textValue = std::to_string(t->m_longValue);
                    break;
                case 5: case 6: case 12: case 13: case 14: case 15: case 21:
                    if (t->m_numberValue != 0)
                        t->m_textValue = FormatFixed(t->m_numberValue, 6);
                    break;
                default: break;
                }
            }
        }
        if (!item->HasGroup())
            continue;
        CItemGroup* group = FindGroup(item->m_groupName);
        if (!group)
            group = AddGroup(item->m_groupName);
        group->m_members.push_back(item.get());
    }
    m_scoreTotal = ClampToInt(total);
    MarkSelectedGroups();
}

void CFormsDoc::MarkSelectedGroups()
{
    for (const auto& group : m_groups)
        group->m_groupSelected = std::any_of(group->m_members.begin(), group->m_members.end(),
                                             [](const CFormItem* m) { return m->IsSelected() != FALSE; });
}

// ---- stacking order -------------------------------------------------------

// Moves an ungrouped item, or every editable member of its group in group
// order, to the head (back) or the tail (front) of the item list. A record
// gets per move the item's predecessor just before that move, so that the
// moves taken back from the last to the first restore the order exactly.
void CFormsDoc::SendToEnd(CUndoRecord* record, CFormItem* item, bool toFront)
{
    std::vector<CFormItem*> moving;
    if (!item->HasGroup()) {
        moving.push_back(item);
    } else if (const CItemGroup* group = FindGroup(item->m_groupName)) {
        for (CFormItem* m : group->m_members)
            if (m->m_editable)
                moving.push_back(m);
    }
    for (CFormItem* m : moving) {
        if (IndexOf(m) < 0)
            continue;
        if (record)
            record->Append(PrevName(GetPrevItem(m)), m, m->GetDisplayName());
        std::unique_ptr<CFormItem> owned = Detach(m);
        if (toFront)
            m_items.push_back(std::move(owned));
        else
            m_items.insert(m_items.begin(), std::move(owned));
    }
}

void CFormsDoc::SendToBack(CUndoRecord* record, CFormItem* item)
{
    SendToEnd(record, item, false);
}

void CFormsDoc::SendToFront(CUndoRecord* record, CFormItem* item)
{
    SendToEnd(record, item, true);
}

void CFormsDoc::CopySelection(CFormItem* item, ItemList& copied) const
{
    if (!item->HasGroup()) {
        if (item->m_editable)
            copied.push_back(item->Clone());
        return;
    }
    if (const CItemGroup* group = FindGroup(item->m_groupName))
        for (const CFormItem* m : group->m_members)
            if (m->m_editable)
                copied.push_back(m->Clone());
}

std::string CFormsDoc::GetTopGroupName() const
{
    const CFormItem* best = nullptr;
    double bestY = 0;
    for (const auto& item : m_items) {
        if (!item->HasGroup())
            continue;
        double x, y;
        GetItemPosition(*item, x, y);
        if (!best || y < bestY) {
            best = item.get();
            bestY = y;
        }
    }
    return best ? best->m_groupName : std::string();
}

std::string CFormsDoc::GetBottomGroupName() const
{
    const CFormItem* best = nullptr;
    double bestY = 0;
    for (const auto& item : m_items) {
        if (!item->HasGroup())
            continue;
        double x, y;
        GetItemPosition(*item, x, y);
        if (!best || y > bestY) {
            best = item.get();
            bestY = y;
        }
    }
    return best ? best->m_groupName : std::string();
}
