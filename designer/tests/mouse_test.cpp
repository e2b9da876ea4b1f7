// Selecting and moving with the mouse, with input sent to the designer view's
// window: band selection, Shift or Ctrl toggling a group, moves snapped to the
// grid and refused as a whole, and the form-ID box kept in its place.
#include "designer/tests/designerfixture.h"

#include <cmath>

#include "shell/commandids.h"

namespace {

std::vector<std::string> Selected(const CFormsDoc& doc)
{
    std::vector<std::string> names;
    for (const auto& item : doc.m_items)
        if (item->IsSelected())
            names.push_back(item->GetDisplayName());
    return names;
}

using Strings = std::vector<std::string>;

} // namespace

TEST_F(DesignerTest, BandSelectsTheItemsWhollyInsideIt)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    AddBox(doc, "Left", 1.0, 1.0);
    AddBox(doc, "Right", 3.0, 1.0);
    AddBox(doc, "Low", 1.0, 3.0);
    view->MeasureItems();

    Drag(view, POINT{800, 800}, POINT{4200, 1700}); // both boxes of the top row
    EXPECT_EQ(Selected(doc), (Strings{"Left", "Right"}));
    Drag(view, POINT{800, 800}, POINT{2500, 4000}); // Left and Low, the selection replaced
    EXPECT_EQ(Selected(doc), (Strings{"Left", "Low"}));
    Drag(view, POINT{2800, 800}, POINT{4500, 1800}, false, true); // Ctrl adds Right
    EXPECT_EQ(Selected(doc), (Strings{"Left", "Right", "Low"}));
    Drag(view, POINT{1500, 2800}, POINT{2500, 3300}); // covers only part of Low: nothing
    EXPECT_TRUE(Selected(doc).empty());
    EXPECT_EQ(view->DragMode(), CFormsView::Drag::None);
    EXPECT_EQ(view->BandItem(), nullptr);
}

TEST_F(DesignerTest, DragMovesTheSelectionByWholeGridStepsOntoTheGrid)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    doc.m_gridSize = 0.1;
    doc.m_snapToGrid = TRUE;
    CBox* box = AddBox(doc, "Box", 1.23, 2.0);
    view->MeasureItems();
    doc.SetModifiedFlag(FALSE);

    const POINT grab = Centre(box);
    Drag(view, grab, POINT{grab.x + 140, grab.y}); // 1.4 grid steps: one step, corrected onto the grid
    EXPECT_NEAR(box->m_x, 1.3, 1e-9);
    EXPECT_NEAR(box->m_y, 2.0, 1e-9);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.m_snapToGrid); // the snap setting survives the move

    view->MeasureItems();
    const POINT again = Centre(box);
    Drag(view, again, POINT{again.x + 1, again.y + 1}); // a click, not a move
    EXPECT_NEAR(box->m_x, 1.3, 1e-9);
    EXPECT_TRUE(box->IsSelected());

    view->Undo();
    auto* restored = dynamic_cast<CBox*>(doc.FindItem("Box"));
    ASSERT_NE(restored, nullptr);
    EXPECT_NEAR(restored->m_x, 1.23, 1e-9);
}

TEST_F(DesignerTest, FormIdBoxIsRefusedOutsideItsPlace)
{
    CFormsView* view = NewForm();
    CFormsDoc& doc = view->Doc();
    auto* formId = dynamic_cast<CTextBox*>(doc.FindItem("FormIDNumber1"));
    ASSERT_NE(formId, nullptr);
    view->MeasureItems();
    const double x = formId->m_x, y = formId->m_y;
    const BOOL snap = doc.m_snapToGrid;

    // Its lowest allowed place is 0.24 inch above the bottom margin; drag it below that.
    const POINT grab = Centre(formId);
    const int travel = static_cast<int>((doc.m_height / 1000.0 - doc.m_bottomMargin - 0.24 + 0.2 - y) * 1000);
    Drag(view, grab, POINT{grab.x, grab.y + travel});
    EXPECT_EQ(m_messages.Texts().back(), "Required field form ID must remain inside of the form boundaries");
    EXPECT_DOUBLE_EQ(formId->m_x, x);
    EXPECT_DOUBLE_EQ(formId->m_y, y);
    EXPECT_FALSE(formId->IsSelected());
    EXPECT_EQ(doc.m_snapToGrid, snap);

    // Inside its place it moves.
    m_messages.Clear();
    view->MeasureItems();
    Drag(view, Centre(formId), POINT{Centre(formId).x - 500, Centre(formId).y + 300});
    EXPECT_TRUE(m_messages.Texts().empty());
    EXPECT_LT(formId->m_x, x);
    EXPECT_GT(formId->m_y, y);
}

TEST_F(DesignerTest, ClickOnARegistrationMarkStartsABandInstead)
{
    CFormsView* view = NewForm();
    CFormsDoc& doc = view->Doc();
    CBox* box = AddBox(doc, "Box", 2.0, 2.0);
    view->MeasureItems();
    Click(view, Centre(box));
    ASSERT_TRUE(box->IsSelected());
    const CFormItem* mark = doc.FindItem("TopLeft1");
    const wxPoint at = view->FormToClient(Centre(mark));
    Mouse(view, wxEVT_LEFT_DOWN, at, true, false, true);
    EXPECT_FALSE(box->IsSelected());
    EXPECT_FALSE(mark->IsSelected());
    EXPECT_EQ(view->DragMode(), CFormsView::Drag::Band);
    Mouse(view, wxEVT_LEFT_UP, at, true);
}

TEST_F(DesignerTest, ShiftOrCtrlClickDeselectsAGroupHoweverItCameToBeSelected)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    AddBox(doc, "A", 1.0, 1.0);
    AddBox(doc, "B", 3.0, 1.0);
    view->MeasureItems();
    auto toggleOff = [&](const char* member) {
        view->MeasureItems();
        Click(view, Centre(doc.FindItem(member)), true);
        EXPECT_TRUE(Selected(doc).empty());
    };

    // Grouping leaves the new group selected.
    Click(view, Centre(doc.FindItem("A")));
    Click(view, Centre(doc.FindItem("B")), true);
    Command(view, cmd::GroupSelectedItems);
    ASSERT_EQ(Selected(doc), (Strings{"A:0", "B:0"}));
    toggleOff("A:0");
    Click(view, Centre(doc.FindItem("B:0")), false, true); // Ctrl toggles as Shift does
    EXPECT_EQ(Selected(doc), (Strings{"A:0", "B:0"}));
    Click(view, Centre(doc.FindItem("B:0")), false, true);
    EXPECT_TRUE(Selected(doc).empty());

    // Undoing a drag of the group puts it back selected.
    view->MeasureItems();
    Click(view, Centre(doc.FindItem("A:0")));
    const POINT grab = Centre(doc.FindItem("A:0"));
    Drag(view, grab, POINT{grab.x + 500, grab.y + 500});
    Command(view, cmd::Undo);
    ASSERT_EQ(Selected(doc), (Strings{"A:0", "B:0"}));
    toggleOff("A:0");

    // A copy of the group arrives selected.
    Command(view, cmd::DuplicateGroup);
    ASSERT_EQ(Selected(doc), (Strings{"A:1", "B:1"}));
    toggleOff("B:1");
}

TEST_F(DesignerTest, SnappedDragPastTheMarginMovesNoItem)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    doc.m_leftMargin = 0.3;
    doc.m_gridSize = 0.25;
    doc.m_snapToGrid = TRUE;
    CBox* a = AddBox(doc, "A", 0.5, 2.0);
    CBox* b = AddBox(doc, "B", 3.0, 2.0);
    view->MeasureItems();
    doc.SelectItem(a, TRUE);
    doc.SelectItem(b, TRUE);

    // 130 units left stays inside the margin, but snaps to a whole step of 250, which does not.
    const POINT grab = Centre(b);
    Drag(view, grab, POINT{grab.x - 130, grab.y});
    EXPECT_EQ(m_messages.Texts(), Strings{"Error: Items can  not be moved above or to\n!the left of the form boundries!"});
    EXPECT_DOUBLE_EQ(a->m_x, 0.5);
    EXPECT_DOUBLE_EQ(b->m_x, 3.0);
    EXPECT_TRUE(doc.m_undoRecords.empty());
}
