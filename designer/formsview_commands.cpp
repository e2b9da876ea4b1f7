// The designer's commands: adding items through their dialogs, group boxes,
// grouping, undo and redo, grid and snap, and editing default values in place.
#include <algorithm>

#include <wx/scrolwin.h>

#include "designer/formsview.h"
#include "designer/undosteps.h"
#include "documents/formdocument.h"
#include "platform/services/messagebox.h"
#include "shell/commandids.h"
#include "shell/mainframe.h"

namespace {

constexpr const char* kCannotUndo = "This action cannot be undone!, Continue?";

// The value items the designer edits in place: editable check boxes and text
// boxes, and every barcode box.
bool IsValueItem(const CFormItem* item)
{
    if (dynamic_cast<const CBarCodeBox*>(item))
        return true;
    return item && item->m_editable && (dynamic_cast<const CCheckBox*>(item) || dynamic_cast<const CTextBox*>(item));
}

} // namespace

void CFormsView::AddItem(int command)
{
    if (!HasItemDialogs())
        return;
    CFormsDoc& doc = Doc();
    doc.DeselectAll();
    UpdateNow();
    switch (command) {
    case cmd::AddCheckbox: doc.EditCheckBox(nullptr); break;
    case cmd::AddTextbox: doc.EditTextBox(nullptr); break;
    case cmd::AddText: doc.EditText(nullptr); break;
    case cmd::AddBox: doc.EditBox(nullptr); break;
    case cmd::AddImageBox: doc.EditImageBox(nullptr); break;
    case cmd::AddBarCodeBox: doc.EditBarCodeBox(nullptr); break;
    case cmd::AddLine: doc.EditLine(nullptr); break;
    case cmd::AddBitmap: doc.EditBitmap(nullptr); break;
    default: break;
    }
}

void CFormsView::CreateGroupBox()
{
    if (EditorOpen() || !HasSelection())
        return;
    CFormsDoc& doc = Doc();
    MeasureItems();
    const RECT r = NormalizeRect(GetSelectionRect());
    doc.DeselectAll();
    const double u = doc.m_unitsPerInch;
    auto step = designer::NewStep(designer::Step::Delete);

    const std::string boxName = doc.MakeUniqueItemName("GroupBox");
    const double x = (r.left - 50) / u, y = (r.top - 50) / u;
    CBox* box = doc.AddBox(BoxAttributes{.name = boxName,
                                         .x = x,
                                         .y = y,
                                         .width = (r.right - r.left + 100) / u,
                                         .height = (r.bottom - r.top + 100) / u,
                                         .penWidth = 5,
                                         .penStyle = PS_INSIDEFRAME});
    box->SetSelected(TRUE);
    box->m_recalc = TRUE;
    const CFormItem* behindBox = doc.GetPrevItem(box);
    step->Append(behindBox ? behindBox->GetDisplayName() : std::string(), box, box->GetDisplayName());

    CText* title = doc.AddText(TextAttributes{.name = doc.MakeUniqueItemName("GroupBoxText"),
                                              .text = "Groupbox Title",
                                              .x = x,
                                              .y = y - 0.02,
                                              .alignment = TA_LEFT | TA_BOTTOM,
                                              .pointSize = 12,
                                              .font = TitleTextFont()});
    title->SetSelected(TRUE);
    title->m_recalc = TRUE;
    step->Append(box->GetDisplayName(), title, title->GetDisplayName());
    doc.PushUndo(std::move(step));

    // Behind everything, so the box does not cover what it surrounds.
    doc.SendToBack(nullptr, box);
    doc.SendToBack(nullptr, title);
    doc.UpdateAllViews();
    doc.SetModifiedFlag(TRUE);
}

void CFormsView::GroupSelected()
{
    if (EditorOpen() || !HasSelection())
        return;
    if (ShowMessage(kCannotUndo, MB_YESNO) != IDYES)
        return;
    if (Doc().GroupSelected())
        Doc().ForgetUndoSteps(); // no undo step of its own
    Doc().SetModifiedFlag(TRUE);
    Invalidate();
}

void CFormsView::UngroupSelected()
{
    if (EditorOpen() || !HasSelection())
        return;
    if (ShowMessage(kCannotUndo, MB_YESNO) != IDYES)
        return;
    CFormsDoc& doc = Doc();
    for (const auto& item : doc.m_items) {
        if (!item->IsSelected() || !item->m_editable)
            continue;
        const std::string group = item->GetGroupName();
        // Members of copied groups share names; the group name keeps them apart.
        if (auto* check = dynamic_cast<CCheckBox*>(item.get())) {
            check->m_fieldName += group;
            check->m_name = check->m_fieldName;
        } else if (auto* field = dynamic_cast<CTextBox*>(item.get())) {
            field->m_fieldName += group;
            field->m_name = field->m_fieldName;
        } else {
            item->m_name += group;
        }
        // New field names are new database columns.
        if (!group.empty() && (dynamic_cast<CCheckBox*>(item.get()) || dynamic_cast<CTextBox*>(item.get())))
            doc.SetItemsChanged();
        item->SetGroupName("");
        // A name another item has already (an earlier ungrouping of a group
        // of that name made it) gives way to a new one.
        if (std::any_of(doc.m_items.begin(), doc.m_items.end(),
                        [&](const auto& other) { return other != item && other->m_name == item->m_name; }))
            doc.GiveUniqueItemName(*item);
    }
    doc.RebuildGroupList();
    doc.ForgetUndoSteps(); // no undo step of its own
    doc.SetModifiedFlag(TRUE);
    Invalidate();
}

void CFormsView::DuplicateGroup()
{
    // The editor could hold an item the dropped undo step deletes.
    CloseItemEditors();
    CFormsDoc& doc = Doc();
    auto step = designer::NewStep(designer::Step::Delete);
    // Nothing added (no group, or no room for the copy): the form and its
    // step to undo stay as they were.
    if (!doc.DuplicateGroup(step.get(), 1, TRUE))
        return;
    doc.PushUndo(std::move(step));
    doc.SetModifiedFlag(TRUE);
    doc.UpdateAllViews();
}

void CFormsView::Undo()
{
    CloseItemEditors();
    RunUndoStep(&CFormsDoc::Undo);
}

void CFormsView::Redo()
{
    CloseItemEditors();
    RunUndoStep(&CFormsDoc::Redo);
}

void CFormsView::RunUndoStep(void (CFormsDoc::*step)())
{
    CFormsDoc& doc = Doc();
    std::string name = doc.m_databaseName, password = doc.m_password;
    (doc.*step)();
    // Undoing or redoing Form Attributes may change the page size or count:
    // the scroll area follows.
    UpdateScrollSizes();
    CFormsWxDocument* document = WxDoc();
    if (!document || (doc.m_databaseName == name && doc.m_password == password))
        return;
    // The database part takes the settings the step brought back as it takes
    // those of Form Attributes: from the ones the form had before the step.
    std::swap(doc.m_databaseName, name);
    std::swap(doc.m_password, password);
    document->Form().Database().ChangeDatabaseSettings(name, password);
}

void CFormsView::ToggleGrid()
{
    Doc().m_showGrid = !Doc().m_showGrid;
    Invalidate();
}

void CFormsView::ToggleSnap()
{
    CFormsDoc& doc = Doc();
    doc.m_snapToGrid = !doc.m_snapToGrid;
    for (wxWindow* w = m_canvas; w; w = w->GetParent())
        if (auto* main = dynamic_cast<CMainFrame*>(w))
            main->m_snap = doc.m_snapToGrid;
}

void CFormsView::ShowValues(bool show)
{
    if (EditorOpen() || !HasSelection())
        return;
    CFormsDoc& doc = Doc();
    if (m_contextItem && IsInForm(m_contextItem)) {
        if (auto* check = dynamic_cast<CCheckBox*>(m_contextItem))
            check->m_showValue = show;
        else if (auto* field = dynamic_cast<CTextBox*>(m_contextItem))
            field->m_showValue = show;
    } else {
        doc.ShowSelectedValues(show);
    }
    doc.ForgetUndoSteps(); // no undo step of its own
    Invalidate();
    doc.SetModifiedFlag(TRUE);
}

// ---- in-place value editors ---------------------------------------------------

bool CFormsView::EditorOpen() const noexcept
{
    return m_editors && m_editors->IsOpen();
}

void CFormsView::EditValue()
{
    if (EditorOpen() || !HasSelection())
        return;
    CFormsDoc& doc = Doc();
    CFormItem* item = m_contextItem && IsInForm(m_contextItem) ? m_contextItem : nullptr;
    if (!item)
        for (auto it = doc.m_items.rbegin(); it != doc.m_items.rend() && !item; ++it)
            if ((*it)->IsSelected() && IsValueItem(it->get()))
                item = it->get();
    if (!item)
        return;
    if (IsValueItem(item))
        OpenItemEditor(item);
    Invalidate();
    doc.SetModifiedFlag(TRUE);
}

void CFormsView::OpenItemEditor(CFormItem* item)
{
    if (item && IsInForm(item))
        m_editors->Open(item, Doc());
}

bool CFormsView::CommitEditorValue()
{
    CFormItem* item = m_editors->Item();
    if (!item)
        return true;
    if (!IsInForm(item)) {
        CloseItemEditors();
        return true;
    }
    if (!m_editors->Commit())
        return false;
    // The value becomes the item's default, drawn on the form.
    if (auto* check = dynamic_cast<CCheckBox*>(item))
        check->m_showValue = TRUE;
    else if (auto* field = dynamic_cast<CTextBox*>(item))
        field->m_showValue = TRUE;
    Doc().ForgetUndoSteps(); // no undo step of its own
    Doc().SetModifiedFlag(TRUE);
    Invalidate();
    return true;
}

void CFormsView::CloseItemEditors()
{
    // An editor that had the keys leaves them to the canvas, else Tab, Enter
    // and Page Down would reach nothing until a click.
    if (m_editors)
        m_editors->CloseForCommand();
}

void CFormsView::EditNextField(bool previous)
{
    double x = 0, y = 0;
    if (EditorOpen()) {
        if (CFormItem* item = m_editors->Item(); item && IsInForm(item))
            GetItemPosition(*item, x, y);
        if (!CommitEditorValue())
            return;
    }
    const CFormsDoc& doc = Doc();
    if (CFormItem* next = previous ? doc.FindPrevDataField(x, y, FALSE) : doc.FindNextDataField(x, y, FALSE))
        OpenItemEditor(next);
}

void CFormsView::OnEditorKey(int key, bool shift)
{
    KeyDown(key, shift);
}
