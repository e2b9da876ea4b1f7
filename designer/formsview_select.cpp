// The designer view's selection and mouse editing: hit testing, band
// selection, moving with the mouse or by an amount (with the form-ID
// placement rule), stacking order, deleting, and the Edit command.
#include <algorithm>
#include <cstdlib>

#include <wx/scrolwin.h>
#include <wx/utils.h>

#include "designer/formsview.h"
#include "designer/undosteps.h"
#include "platform/services/messagebox.h"
#include "shell/commandids.h"
#include "shell/mainframe.h"

namespace {

// Half-open containment: left and top edges inside, right and bottom outside.
bool Contains(const RECT& r, LONG x, LONG y) noexcept
{
    // A rectangle with no width or height contains no point, so the zero-size band that LeftDown
    // starts with holds nothing until the mouse moves.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT Offset(RECT r, int dx, int dy) noexcept
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Saves the form's snap flag and clears it while items move one by one.
class SnapOff {
public:
    // The destructor puts the saved flag back on every way out of the scope, including the early
    // false return in MoveSelection. Copying is deleted so the flag is restored only once.
    explicit SnapOff(CFormsDoc& doc) : m_doc(doc), m_saved(doc.m_snapToGrid) { doc.m_snapToGrid = FALSE; }
    ~SnapOff() { m_doc.m_snapToGrid = m_saved; }
    SnapOff(const SnapOff&) = delete;
    SnapOff& operator=(const SnapOff&) = delete;

private:
    CFormsDoc& m_doc;
    BOOL m_saved;
};

// Whether an item the commands may change is selected. The form-ID box alone
// is not one: moving it by the Move dialog, deleting it or sending it back or
// front changes nothing, and the last undo step stays.
bool EditableSelected(const CFormsDoc& doc)
{
    return std::any_of(doc.m_items.begin(), doc.m_items.end(),
                       [](const auto& item) { return item->IsSelected() && item->m_editable; });
}

} // namespace

// MeasureItems runs first so that the rectangles are current. The walk goes from the end of
// m_items, so where items overlap, the one later in the list wins. LeftDown tests against the
// document's item bounds, while LeftDoubleClick and RightClick pass ownRect and test the item's
// own m_rect.
CFormItem* CFormsView::HitTestItem(wxPoint client, bool ownRect)
{
    MeasureItems();
    const POINT p = ClientToForm(client);
    const CFormsDoc& doc = Doc();
    for (auto it = doc.m_items.rbegin(); it != doc.m_items.rend(); ++it) {
        const RECT r = NormalizeRect(ownRect ? (*it)->m_rect : doc.GetItemBounds(it->get()));
        if (Contains(r, p.x, p.y))
            return it->get();
    }
    return nullptr;
}

// Returns the union of the normalized rectangles of the selected items; for example {10,10,20,20}
// and {15,5,30,12} give {10,5,30,20}. With nothing selected it returns an all-zero RECT. It does
// not measure, so callers run MeasureItems first.
RECT CFormsView::GetSelectionRect() const
{
    RECT r{};
    bool any = false;
    for (const auto& item : Doc().m_items) {
        if (!item->IsSelected())
            continue;
        const RECT n = NormalizeRect(item->m_rect);
        r = any ? RECT{std::min(r.left, n.left), std::min(r.top, n.top), std::max(r.right, n.right),
                       std::max(r.bottom, n.bottom)}
                : n;
        any = true;
    }
    return r;
}

bool CFormsView::HasSelection() const
{
    return std::any_of(Doc().m_items.begin(), Doc().m_items.end(), [](const auto& i) { return i->IsSelected(); });
}

int CFormsView::CountSelected() const
{
    return static_cast<int>(
        std::count_if(Doc().m_items.begin(), Doc().m_items.end(), [](const auto& i) { return i->IsSelected(); }));
}

void CFormsView::DeleteBand()
{
    m_band.reset();
}

// Form units become inches by dividing by m_unitsPerInch; for example, at 1000 units per inch a
// left edge of 2500 gives x = 2.5. The band lives in m_band, not in the document's item list.
void CFormsView::MakeBand(const char* name, const RECT& formRect)
{
    const double u = Doc().m_unitsPerInch;
    const RECT r = NormalizeRect(formRect);
    auto band = std::make_unique<CBox>(BoxAttributes{.name = name,
                                                     .x = r.left / u,
                                                     .y = r.top / u,
                                                     .width = (r.right - r.left) / u,
                                                     .height = (r.bottom - r.top) / u,
                                                     .penWidth = 10,
                                                     .penStyle = PS_INSIDEFRAME,
                                                     .color = kSelectedColor});
    if (std::string_view(name) == "moveBox")
        band->m_editable = FALSE;
    m_band = std::move(band);
}

void CFormsView::LeftDown(wxPoint client, bool shift, bool ctrl)
{
    // Capturing the mouse keeps the drag going when the cursor leaves the canvas. The capture is
    // released on a refused commit below and in LeftUp.
    if (m_canvas && m_canvas->IsShownOnScreen() && !m_canvas->HasCapture())
        m_canvas->CaptureMouse();
    if (EditorOpen() && !CommitEditorValue()) {
        if (m_canvas && m_canvas->HasCapture())
            m_canvas->ReleaseMouse();
        return;
    }
    CFormsDoc& doc = Doc();
    const POINT p = ClientToForm(client);
    m_anchor = m_current = p;

    CFormItem* hit = HitTestItem(client, false);
    auto toggle = [&] { doc.SelectItem(hit, !hit->IsSelected()); };
    if (shift && hit && hit->m_editable) {
        toggle();
    } else if (ctrl && !hit) {
        // Ctrl with a band adds to the selection, so the selection stays.
    } else if (ctrl && hit->m_editable) {
        toggle();
    } else if (hit && (hit->m_editable || IsFormIdItem(hit))) {
        // Clicking an item that is already part of a multiple selection keeps that selection, so
        // that the whole group can be dragged together. Otherwise the click leaves this item as
        // the only one selected.
        if (CountSelected() == 1 || !hit->IsSelected()) {
            doc.DeselectAll();
            UpdateNow();
        }
        doc.SelectItem(hit, TRUE);
    } else {
        DeselectAll();
    }

    // A press on a selected item starts a move, and the band copies the selection rectangle.
    // m_grabOffset keeps the cursor's place inside the band. Any other press starts a band
    // selection from a zero-size rectangle at the cursor.
    if (hit && hit->IsSelected()) {
        m_drag = Drag::Move;
        MeasureItems();
        const RECT r = NormalizeRect(GetSelectionRect());
        m_grabOffset = POINT{p.x - r.left, p.y - r.top};
        MakeBand("moveBox", r);
    } else {
        m_drag = Drag::Band;
        MakeBand("selBox", RECT{p.x, p.y, p.x, p.y});
    }
    Invalidate();
}

void CFormsView::MouseMove(wxPoint client, bool leftDown)
{
    const POINT p = ClientToForm(client);
    ShowCursorPosition(p);
    auto* band = dynamic_cast<CBox*>(m_band.get());
    if (!band)
        return;
    const double u = Doc().m_unitsPerInch;
    // In a move the band follows the cursor; for example, with a grab offset of (200,100) and the
    // cursor at (1200,900), at 1000 units per inch, the band is drawn at (1.0, 0.8). Only a band
    // selection needs the button held, and only it updates m_current, which LeftUp and
    // SelectItemsInBand read.
    switch (m_drag) {
    case Drag::Move:
        band->m_x = (p.x - m_grabOffset.x) / u;
        band->m_y = (p.y - m_grabOffset.y) / u;
        break;
    case Drag::Band: {
        if (!leftDown)
            return;
        m_current = p;
        const RECT r = NormalizeRect(RECT{m_anchor.x, m_anchor.y, m_current.x, m_current.y});
        band->m_x = r.left / u;
        band->m_y = r.top / u;
        band->m_width = (r.right - r.left) / u;
        band->m_height = (r.bottom - r.top) / u;
        break;
    }
    case Drag::None: return;
    }
    band->m_recalc = TRUE;
    Invalidate();
}

void CFormsView::LeftUp(wxPoint client, bool ctrl)
{
    m_contextItem = nullptr;
    DeleteBand();
    const POINT p = ClientToForm(client);
    const int dx = p.x - m_anchor.x, dy = p.y - m_anchor.y;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    // A move of one unit or less on each axis counts as a plain click and changes nothing.
    if (drag == Drag::Move && HasSelection() && (std::abs(dx) > 1 || std::abs(dy) > 1)) {
        CFormsDoc& doc = Doc();
        MeasureItems();
        // The offset is snapped before the check, so that the check sees the
        // move that is made and no item is refused alone.
        int sdx = dx, sdy = dy;
        SnapDelta(sdx, sdy);
        // The whole selection, shifted by the snapped offset, is checked at once, so the move is
        // either made or refused in full.
        if (doc.ValidateItemRect(nullptr, Offset(GetSelectionRect(), sdx, sdy), FALSE, TRUE)) {
            auto step = designer::NewStep(designer::Step::Edit);
            {
                SnapOff snapOff(doc);
                std::vector<CFormItem*> moving;
                for (auto it = doc.m_items.rbegin(); it != doc.m_items.rend(); ++it)
                    if ((*it)->IsSelected() && ((*it)->m_editable || IsFormIdItem(it->get())))
                        moving.push_back(it->get());
                for (CFormItem* item : moving) {
                    // The form-ID item's state is recorded before the placement check, so the step
                    // holds it whether or not the move goes on. A refusal ends the loop there.
                    designer::RecordState(*step, *item);
                    if (IsFormIdItem(item)) {
                        const bool allowed = FormIdMoveAllowed(item, sdx, sdy);
                        item->SetSelected(FALSE);
                        if (!allowed)
                            break;
                    }
                    item->Move(&doc, sdx, sdy);
                }
            }
            doc.PushUndo(std::move(step));
            // A move changes the form.
            doc.SetModifiedFlag(TRUE);
            doc.UpdateAllViews();
        }
    } else if (drag == Drag::Band) {
        const RECT r = NormalizeRect(RECT{m_anchor.x, m_anchor.y, m_current.x, m_current.y});
        // A band only selects when it is more than 10 units wide or tall, so a click on empty
        // space just clears the selection.
        if (r.right - r.left > 10 || r.bottom - r.top > 10)
            SelectItemsInBand(ctrl);
    }
    Invalidate();
    if (m_canvas && m_canvas->HasCapture())
        m_canvas->ReleaseMouse();
}

bool CFormsView::FormIdMoveAllowed(CFormItem* box, int dx, int dy)
{
    const CFormsDoc& doc = Doc();
    const double u = doc.m_unitsPerInch;
    // The page is the first one the box lies on, and the last page if none matches. top is that
    // page's upper edge in inches, measured down through the pages above it and their gaps. The
    // position is tested against the margins plus fixed inch allowances on each side.
    int page = doc.m_pageCount;
    for (int p = 1; p <= doc.m_pageCount; ++p)
        if (doc.IsItemOnPage(box, p)) {
            page = p;
            break;
        }
    const double top = (page - 1) * (static_cast<double>(doc.m_height) + kPageGap) / u;
    double x = 0, y = 0;
    GetItemPosition(*box, x, y);
    x += dx / u;
    y += dy / u;
    const bool inside = x >= doc.m_leftMargin + 0.045 && x <= doc.m_width / u - (doc.m_rightMargin + 1.07) &&
                        y >= top + doc.m_topMargin + 0.165 &&
                        y <= top + doc.m_height / u - (doc.m_bottomMargin + 0.24);
    if (!inside)
        ShowMessage("Required field form ID must remain inside of the form boundaries", MB_OK | MB_ICONEXCLAMATION);
    return inside;
}

void CFormsView::SnapDelta(int& dx, int& dy) const
{
    const CFormsDoc& doc = Doc();
    const double g = doc.m_gridSize;
    // s is the grid step in units; for example, a grid of 0.1 inch at 1000 units per inch gives s
    // = 100. The delta stays unchanged when snapping is off, when s rounds down to zero, or when
    // no selected top-left corner is found.
    const int s = TruncToInt(doc.m_unitsPerInch * g);
    double x0 = 0, y0 = 0;
    if (!doc.m_snapToGrid || s <= 0 || !doc.GetTopLeftSelected(x0, y0))
        return;
    // Worked through: with the top-left at x0 = 1.23, rx = 0.03, or 30 units. A drag of dx = 140
    // becomes round(1.4)·100 − 30 = 70, which lands the corner on 1.30, a grid line.
    const double rx = x0 - RoundToInt(x0 / g) * g;
    const double ry = y0 - RoundToInt(y0 / g) * g;
    // The correction is rounded, not cut: 1.23 - 1.2 in doubles is 0.0299999...,
    // which cut to units would leave the item one unit off the grid.
    dx = RoundToInt(static_cast<double>(dx) / s) * s - RoundToInt(rx * doc.m_unitsPerInch);
    dy = RoundToInt(static_cast<double>(dy) / s) * s - RoundToInt(ry * doc.m_unitsPerInch);
}

// An item is selected only when both corners of its bounds lie inside the band. Because
// containment is half-open, the right and bottom edges must fall strictly inside the band. keep
// (Ctrl) adds to the current selection instead of replacing it.
void CFormsView::SelectItemsInBand(bool keep)
{
    CFormsDoc& doc = Doc();
    if (!keep)
        doc.DeselectAll();
    const RECT band = NormalizeRect(RECT{m_anchor.x, m_anchor.y, m_current.x, m_current.y});
    MeasureItems();
    for (auto it = doc.m_items.rbegin(); it != doc.m_items.rend(); ++it) {
        const RECT b = NormalizeRect(doc.GetItemBounds(it->get()));
        if ((*it)->m_editable && Contains(band, b.left, b.top) && Contains(band, b.right, b.bottom))
            doc.SelectItem(it->get(), TRUE);
    }
    UpdateNow();
}

void CFormsView::LeftDoubleClick(wxPoint client)
{
    m_contextItem = nullptr;
    DeleteBand();
    CFormItem* hit = HitTestItem(client, true);
    if (!hit)
        return;
    if (hit->HasGroup()) {
        ShowMessage("You cannot modify grouped items.\nPlease remove the grouping to allow editing!", MB_OK);
    } else if (hit->m_editable) {
        if (HasItemDialogs())
            Doc().EditItem(hit);
    } else if (IsFormIdItem(hit)) {
        // The Form Attributes command is queued to the frame rather than called, so it runs after
        // this mouse handler has returned.
        if (wxWindow* frame = GetFrame())
            wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, cmd::FormAttributes));
    }
}

bool CFormsView::RightClick(wxPoint client)
{
    // Returns false only when an open editor refuses its value. m_contextItem is then set even to
    // null or to an item that cannot be edited, and ShowValues and EditValue check it with
    // IsInForm.
    if (EditorOpen() && !CommitEditorValue())
        return false;
    CFormItem* hit = HitTestItem(client, true);
    m_contextItem = hit;
    if (hit && hit->m_editable && !hit->IsSelected()) {
        Doc().DeselectAll();
        Doc().SelectItem(hit, TRUE);
        Invalidate();
    }
    return true;
}

void CFormsView::KeyDown(int key, bool shift)
{
    // Tab and Enter commit the open editor and move to the next data field; with Shift they move
    // to the previous one.
    if (key == WXK_TAB || key == WXK_RETURN)
        EditNextField(shift);
    else if (key == WXK_ESCAPE && m_editors)
        m_editors->Dismiss();
}

// The form-ID item never moves here, only editable items. SnapOff is created before the check, so
// the flag is back in place on the false return as well. Returns true only when a move was made,
// which is when OnMoveDialog marks the form modified.
bool CFormsView::MoveSelection(int dx, int dy)
{
    CFormsDoc& doc = Doc();
    if (EditorOpen() || !EditableSelected(doc))
        return false;
    // Only editable items move here.
    std::vector<CFormItem*> moving;
    for (const auto& item : doc.m_items)
        if (item->IsSelected() && item->m_editable)
            moving.push_back(item.get());
    MeasureItems();
    SnapDelta(dx, dy);
    SnapOff snapOff(doc);
    if (!doc.ValidateItemRect(nullptr, Offset(GetSelectionRect(), dx, dy), FALSE, TRUE))
        return false;
    auto step = designer::NewStep(designer::Step::Edit);
    for (CFormItem* item : moving) {
        designer::RecordState(*step, *item);
        item->Move(&doc, dx, dy);
    }
    doc.PushUndo(std::move(step));
    doc.SetModifiedFlag(TRUE);
    doc.UpdateAllViews();
    return true;
}

void CFormsView::EditSelected()
{
    wxBusyCursor wait;
    // The same message covers no selection, an open editor and several selected items.
    if (!HasSelection() || EditorOpen() || CountSelected() > 1) {
        ShowMessage("You can only edit one item at a time.\nPlease change the selection to the item you want to edit.",
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CFormsDoc& doc = Doc();
    CFormItem* item = nullptr;
    for (auto it = doc.m_items.rbegin(); it != doc.m_items.rend() && !item; ++it)
        if ((*it)->IsSelected())
            item = it->get();
    if (item->HasGroup()) {
        ShowMessage("Group items cannot be edited. Ungroup the grouped items to edit them individually",
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (item->m_editable) {
        if (HasItemDialogs())
            doc.EditItem(item);
    } else if (IsFormIdItem(item)) {
        if (wxWindow* frame = GetFrame())
            wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, cmd::FormAttributes));
    }
    doc.SetModifiedFlag(TRUE);
}

void CFormsView::DeleteSelection()
{
    CFormsDoc& doc = Doc();
    if (EditorOpen() || !EditableSelected(doc))
        return;
    auto step = designer::NewStep(designer::Step::Add);
    // Selected groups are deleted first, each through its first member. The editable items still
    // selected are then collected and deleted into the same undo step.
    for (const std::string& name : doc.GetSelectedGroupNames())
        if (CItemGroup* group = doc.FindGroup(name); group && !group->m_members.empty())
            doc.DeleteItemOrGroup(step.get(), group->m_members.front());
    std::vector<CFormItem*> doomed;
    for (const auto& item : doc.m_items)
        if (item->IsSelected() && item->m_editable)
            doomed.push_back(item.get());
    for (CFormItem* item : doomed)
        doc.DeleteItemOrGroup(step.get(), item);
    // The item from the last right-click may have just been deleted, so it is dropped rather than
    // left pointing at a removed item.
    if (m_contextItem && !IsInForm(m_contextItem))
        m_contextItem = nullptr;
    doc.PushUndo(std::move(step));
    doc.UpdateAllViews();
    doc.SetModifiedFlag(TRUE);
}

void CFormsView::SendSelection(bool toFront)
{
    CFormsDoc& doc = Doc();
    if (EditorOpen() || !EditableSelected(doc))
        return;
    auto step = designer::NewStep(designer::Step::SendTo);
    // Groups are sent first, each through its first member, then each selected editable item, all
    // recorded in one undo step.
    for (const std::string& name : doc.GetSelectedGroupNames())
        if (CItemGroup* group = doc.FindGroup(name); group && !group->m_members.empty()) {
            CFormItem* first = group->m_members.front();
            toFront ? doc.SendToFront(step.get(), first) : doc.SendToBack(step.get(), first);
        }
    std::vector<CFormItem*> moving;
    for (const auto& item : doc.m_items)
        if (item->IsSelected() && item->m_editable)
            moving.push_back(item.get());
    for (CFormItem* item : moving)
        toFront ? doc.SendToFront(step.get(), item) : doc.SendToBack(step.get(), item);
    doc.PushUndo(std::move(step));
    doc.UpdateAllViews();
    doc.SetModifiedFlag(TRUE);
}

void CFormsView::SelectAll()
{
    CFormsDoc& doc = Doc();
    // Items that cannot be edited, such as the form-ID box, end up deselected. MarkSelectedGroups
    // then brings the group selection in line with the items.
    for (const auto& item : doc.m_items)
        item->SetSelected(item->m_editable);
    doc.MarkSelectedGroups();
    UpdateNow();
}

void CFormsView::DeselectAll()
{
    Doc().DeselectAll();
    UpdateNow();
}
