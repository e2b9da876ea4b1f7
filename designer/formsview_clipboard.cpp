// Copy and paste through the clipboard list and its file, template files,
// and the template command of report links.
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/scrolwin.h>

#include "common/files.h"
#include "common/programfolder.h"
#include "database/formtable.h"
#include "designer/addtemplatesdlg.h"
#include "designer/formprint.h"
#include "designer/formsview.h"
#include "designer/itemfile.h"
#include "designer/undosteps.h"
#include "platform/dc/wxdc.h"
#include "platform/services/messagebox.h"

namespace {

// A member of a group: its name, its kind of item and the columns of the
// form's table it gives (name, type and size of each).
struct GroupMember {
    std::string name;
    std::string kind;
    std::vector<std::tuple<std::string, int, long>> columns;
    auto operator<=>(const GroupMember&) const = default;
};

// The members of every group among items, each list sorted.
std::map<std::string, std::vector<GroupMember>> GroupMembers(const ItemList& items)
{
    const db::FieldInfo text = formdb::TextFieldDescription();
    std::map<std::string, std::vector<GroupMember>> groups;
    for (const auto& item : items) {
        if (!item->HasGroup())
            continue;
        std::vector<db::FieldInfo> fields;
        AddItemFields(*item, text, fields);
        GroupMember member{item->m_name, item->GetRuntimeClass()->m_lpszClassName, {}};
        for (const db::FieldInfo& field : fields)
            member.columns.emplace_back(field.name, field.type, field.size);
        groups[item->GetGroupName()].push_back(std::move(member));
    }
    for (auto& [group, members] : groups)
        std::sort(members.begin(), members.end());
    return groups;
}

// Whether a copied group with these members (sorted) may come into the form
// as a group of its own. The groups of a form are copies of one set of
// fields, each a record of the same columns: every group the form has must
// have the same members, each of the same kind giving the same columns, and
// no ungrouped item may carry one of their names.
bool PastesAsGroup(const CFormsDoc& doc, const std::vector<GroupMember>& members)
{
    for (const auto& [group, formMembers] : GroupMembers(doc.m_items))
        if (formMembers != members)
            return false;
    return std::none_of(doc.m_items.begin(), doc.m_items.end(), [&members](const auto& item) {
        return !item->HasGroup() && std::any_of(members.begin(), members.end(), [&item](const GroupMember& m) {
                   return m.name == item->m_name;
               });
    });
}

} // namespace

void CFormsView::Copy()
{
    if (EditorOpen() || !HasSelection())
        return;
    CFormsDoc& doc = Doc();
    MeasureItems();
    ItemList copied;
    for (const std::string& name : doc.GetSelectedGroupNames())
        if (CItemGroup* group = doc.FindGroup(name); group && !group->m_members.empty())
            doc.CopySelection(group->m_members.front(), copied);
    for (const auto& item : doc.m_items)
        if (item->IsSelected() && !item->HasGroup())
            doc.CopySelection(item.get(), copied);
    std::string error;
    if (!designer::DesignerClipboard().Store(std::move(copied), GetSelectionRect(), error))
        ShowMessage(error, MB_OK | MB_ICONEXCLAMATION);
}

void CFormsView::Cut()
{
    if (EditorOpen() || !HasSelection())
        return;
    Copy();
    DeleteSelection();
}

void CFormsView::Paste()
{
    if (EditorOpen())
        return;
    Doc().DeselectAll();
    UpdateNow();
    designer::ItemClipboard& clipboard = designer::DesignerClipboard();
    RECT r{};
    bool first = true;
    for (const auto& item : clipboard.Items()) {
        if (!item->m_editable)
            continue;
        const RECT n = NormalizeRect(item->m_rect);
        r = first ? n : UnionRect(r, n);
        first = false;
    }
    std::string error;
    if (!clipboard.LoadIfEmpty(r, error)) {
        ShowMessage(error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (clipboard.Items().empty())
        return; // nothing copied yet: the form stays as it is
    InsertItems(clipboard.Items(), r, true);
}

void CFormsView::InsertItems(const ItemList& items, const RECT& r, bool keepGroups)
{
    CFormsDoc& doc = Doc();
    const POINT c = ViewCentre();
    int dx = c.x - (r.left + r.right) / 2, dy = c.y - (r.top + r.bottom) / 2;
    if (r.left + dx < 500)
        dx = 500 - r.left;
    if (r.top + dy < 750)
        dy = 750 - r.top;
    if (items.empty())
        return;
    // Items read from a file were never drawn: their places are measured first.
    if (m_canvas) {
        for (const auto& item : items)
            item->m_recalc = item->m_recalc || (item->m_rect.right == 0 && item->m_rect.bottom == 0);
        wxBitmap bitmap(1, 1);
        wxMemoryDC mem(bitmap);
        CWxDC dc(mem, DevicePerThousand(), DevicePerThousand(), false);
        formprint::MeasureItems(dc, doc, items);
    }

    const BOOL snap = doc.m_snapToGrid;
    doc.m_snapToGrid = FALSE;
    auto step = designer::NewStep(designer::Step::Delete);
    const std::map<std::string, std::vector<GroupMember>> copiedGroups = GroupMembers(items);
    // The group each copied group becomes; empty for one whose members come ungrouped.
    std::map<std::string, std::string> newGroups;
    bool grouped = false;
    for (const auto& source : items) {
        std::unique_ptr<CFormItem> clone = source->Clone();
        if (keepGroups && clone->HasGroup()) {
            // Each copied group becomes a new group of the form, its members
            // keeping their names, when the form's groups have the same members.
            auto [it, added] = newGroups.try_emplace(clone->GetGroupName());
            if (added && PastesAsGroup(doc, copiedGroups.at(clone->GetGroupName())))
                it->second = doc.MakeGroupName();
            clone->SetGroupName(it->second);
        } else {
            clone->SetGroupName("");
        }
        if (clone->HasGroup()) {
            grouped = true;
        } else {
            const std::string name = clone->GetDisplayName();
            if (!doc.CheckItemName(nullptr, name, FALSE))
                doc.GiveUniqueItemName(*clone);
        }
        clone->SetSelected(TRUE);
        clone->Move(&doc, dx, dy);
        clone->m_recalc = TRUE;
        designer::RecordNewItem(*step, doc, *clone);
        if (IsDataItem(clone.get()))
            doc.SetItemsChanged();
        doc.m_items.push_back(std::move(clone));
    }
    if (grouped)
        doc.RebuildGroupList();
    doc.m_snapToGrid = snap;
    doc.PushUndo(std::move(step));
    doc.SetModifiedFlag(TRUE);
    doc.UpdateAllViews();
}

bool CFormsView::SaveTemplate(const std::filesystem::path& path)
{
    if (EditorOpen() || !HasSelection())
        return false;
    MeasureItems();
    ItemList saved;
    for (const auto& item : Doc().m_items)
        if (item->IsSelected() && item->m_editable)
            saved.push_back(item->Clone());
    std::string error;
    if (!designer::WriteItemFile(path, saved, GetSelectionRect(), error)) {
        ShowMessage(error, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CFormsView::InsertTemplate(const std::filesystem::path& path)
{
    if (path.empty())
        return;
    std::string error;
    std::optional<designer::ItemFile> file = designer::ReadItemFile(path, error);
    if (!file) {
        ShowMessage(error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    Doc().DeselectAll();
    UpdateNow();
    // Template items arrive ungrouped.
    InsertItems(file->items, file->rect, false);
}

void CFormsView::AddCustomTemplate()
{
    if (m_templatesDlg) {
        m_templatesDlg->Destroy();
        m_templatesDlg = nullptr;
    }
    m_templatesDlg = new CAddTemplatesDlg(GetFrame(), *this);
    m_templatesDlg->Show();
}

void CFormsView::OnReportCommand(const std::string& command, const std::string& argument)
{
    if (command != "Add Custom Template")
        return;
    const std::filesystem::path folder = PathFromText(TemplateFolder());
    const auto path = PathInFolder(folder, argument);
    if (!path) {
        ShowMessage("The template \"" + argument + "\" is not in the template folder.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    InsertTemplate(*path);
}
