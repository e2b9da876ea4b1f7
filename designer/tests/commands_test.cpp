// The designer's commands: delete, send to back or front and their undo and
// redo keep the stacking order, undo and redo close an open value editor (the
// keys going back to the view) first and never resurrect an item, group boxes,
// groups, and default values edited in place.
#include "designer/tests/designerfixture.h"

#include <algorithm>
#include <functional>

#include <wx/textctrl.h>

#include "designer/undosteps.h"
#include "shell/commandids.h"
#include "testsupport/toolkitinput.h"

namespace {

using Strings = std::vector<std::string>;

void Select(CFormsDoc& doc, std::initializer_list<const char*> names)
{
    doc.DeselectAll();
    for (const char* name : names)
        doc.SelectItem(doc.FindItem(name), TRUE);
}

} // namespace

TEST_F(DesignerTest, DeleteThenUndoRestoresTheStackingOrder)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    for (const char* name : {"A", "B", "C", "D"})
        AddBox(doc, name, 1, 1);
    Select(doc, {"B", "C"});
    Command(view, cmd::DeleteObject);
    EXPECT_EQ(Names(doc), (Strings{"A", "D"}));
    Command(view, cmd::Undo);
    EXPECT_EQ(Names(doc), (Strings{"A", "B", "C", "D"}));
    Command(view, cmd::Redo);
    EXPECT_EQ(Names(doc), (Strings{"A", "D"}));
    Command(view, cmd::Undo);
    Command(view, cmd::Undo); // one record only: nothing more happens
    EXPECT_EQ(Names(doc), (Strings{"A", "B", "C", "D"}));

    // The back-most item comes back at the back.
    Select(doc, {"A", "B"});
    Command(view, cmd::DeleteObject);
    Command(view, cmd::Undo);
    EXPECT_EQ(Names(doc), (Strings{"A", "B", "C", "D"}));
}

TEST_F(DesignerTest, SendToBackOrFrontUndoesAndRedoesExactly)
{
    struct Case {
        const char* what;
        Strings items;   // in list order; those named in grouped form the one group
        Strings grouped;
        Strings selected;
        bool toFront;
        Strings after;
    };
    const Case cases[] = {
        {"a group to the back", {"X", "M1", "Y", "M2", "Z"}, {"M1", "M2"}, {"M1:0"}, false,
         {"M2:0", "M1:0", "X", "Y", "Z"}},
        {"a group to the front", {"X", "M1", "Y", "M2", "Z"}, {"M1", "M2"}, {"M1:0"}, true,
         {"X", "Y", "Z", "M1:0", "M2:0"}},
        {"a group and two items to the back", {"X", "M1", "Y", "M2", "Z", "A"}, {"M1", "M2"}, {"M1:0", "A", "X"},
         false, {"A", "X", "M2:0", "M1:0", "Y", "Z"}},
        {"two items to the back", {"X", "A", "Y", "B", "Z"}, {}, {"A", "B"}, false, {"B", "A", "X", "Y", "Z"}},
        {"two items to the front", {"X", "A", "Y", "B", "Z"}, {}, {"A", "B"}, true, {"X", "Y", "Z", "A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFormsView* view = EmptyForm();
        CFormsDoc& doc = view->Doc();
        for (const std::string& name : c.items)
            AddBox(doc, name.c_str(), 1, 1);
        for (const std::string& name : c.grouped)
            doc.SelectItem(doc.FindItem(name), TRUE);
        if (!c.grouped.empty()) {
            ASSERT_TRUE(doc.GroupSelected());
        }
        doc.DeselectAll();
        for (const std::string& name : c.selected)
            doc.SelectItem(doc.FindItem(name), TRUE);
        const Strings before = Names(doc);

        Command(view, c.toFront ? cmd::SendToFront : cmd::SendToBack);
        EXPECT_EQ(Names(doc), c.after);
        Command(view, cmd::Undo);
        EXPECT_EQ(Names(doc), before);
        Command(view, cmd::Redo);
        EXPECT_EQ(Names(doc), c.after);
        Command(view, cmd::Undo);
        EXPECT_EQ(Names(doc), before);
    }
}

TEST_F(DesignerTest, UndoWithAValueEditorOpenClosesTheEditorBeforeItsItemGoes)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    // A text box just added: undoing removes it.
    CTextBox* field = AddField(doc, "Name", 1, 1);
    auto step = designer::NewStep(designer::Step::Delete);
    step->Append("", field, field->GetDisplayName());
    doc.PushUndo(std::move(step));
    doc.SelectItem(field, TRUE);
    Command(view, cmd::EditValue);
    ASSERT_TRUE(view->EditorOpen());
    view->Editors().TextEdit().SetText("SMITH");

    Command(view, cmd::Undo);
    EXPECT_FALSE(view->EditorOpen());
    EXPECT_EQ(doc.FindItem("Name"), nullptr);
    // A new step drops the redo step and deletes the item it held.
    AddBox(doc, "Box", 3, 3);
    doc.SelectItem(doc.FindItem("Box"), TRUE);
    Command(view, cmd::DeleteObject);
    Command(view, cmd::Undo);
    Command(view, cmd::Undo);
    Key(view, WXK_RETURN); // no editor to commit into the deleted item
    EXPECT_NE(doc.FindItem("Box"), nullptr);
}

TEST_F(DesignerTest, RedoOfADeletionWhoseItemsAreGoneDropsThem)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    AddBox(doc, "X", 1, 1);
    AddBox(doc, "Y", 3, 1);
    Select(doc, {"X"});
    Command(view, cmd::DeleteObject);
    Command(view, cmd::Undo); // X back; the redo step deletes it again
    Select(doc, {"X"});
    Command(view, cmd::DeleteObject); // X deleted by a later action
    Command(view, cmd::Redo);         // finds no X: drops it
    Command(view, cmd::Undo);         // puts back nothing that is gone
    EXPECT_EQ(Names(doc), (Strings{"Y"}));
    Command(view, cmd::Redo);
    EXPECT_EQ(Names(doc), (Strings{"Y"}));
}

TEST_F(DesignerTest, ItemsPutBackUnderNamesTakenMeanwhileGetNewOnes)
{
    auto sorted = [](Strings names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    AddField(doc, "Field", 1, 2);
    AddBox(doc, "Box", 1, 4);
    view->MeasureItems();

    // A group copy taken out by Undo comes back by Redo after a later copy
    // took its group's name.
    Select(doc, {"Field"});
    Command(view, cmd::GroupSelectedItems);
    Command(view, cmd::DuplicateGroup);
    Command(view, cmd::Undo);
    Command(view, cmd::DuplicateGroup);
    Command(view, cmd::Redo);
    EXPECT_EQ(sorted(Names(doc)), (Strings{"Box", "Field:0", "Field:1", "Field:2"}));
    EXPECT_EQ(doc.m_groups.size(), 3u);

    // A deleted box comes back by Undo after another item took its name;
    // Redo deletes it again by its new name.
    Command(view, cmd::DeselectAll);
    Select(doc, {"Box"});
    Command(view, cmd::DeleteObject);
    AddBox(doc, "Box", 3, 4);
    Command(view, cmd::Undo);
    EXPECT_EQ(sorted(Names(doc)), (Strings{"Box", "Box0", "Field:0", "Field:1", "Field:2"}));
    Command(view, cmd::Redo);
    EXPECT_EQ(sorted(Names(doc)), (Strings{"Box", "Field:0", "Field:1", "Field:2"}));
}

// A plain click selects the form-ID box, which none of these commands
// changes: the form stays unmodified and the last undo step stays.
TEST_F(DesignerTest, CommandsOnTheFormIdBoxAloneKeepTheLastUndoStep)
{
    struct Case { int command; const char* name; };
    for (const Case c : {Case{cmd::DeleteObject, "Delete"}, Case{cmd::SendToBack, "Send To Back"},
                         Case{cmd::SendToFront, "Send To Front"}, Case{wxID_CUT, "Cut"}}) {
        SCOPED_TRACE(c.name);
        CFormsView* view = FormIdBoxAloneSelectedAfterADrag();
        CFormsDoc& doc = view->Doc();
        const Strings before = Names(doc);
        Command(view, c.command);
        EXPECT_EQ(Names(doc), before);
        EXPECT_FALSE(doc.IsModified());

        Command(view, cmd::Undo); // still the drag's step
        EXPECT_NEAR(dynamic_cast<CBox*>(doc.FindItem("Mine"))->m_x, 2.0, 1e-9);
    }
}

TEST_F(DesignerTest, UndoingAMoveBringsTheItemsBackAsTheyWere)
{
    CFormsView* view = NewForm(); // with its form-ID box
    CFormsDoc& doc = view->Doc();
    CTextBox* field = AddField(doc, "Name", 1, 3);
    field->m_textValue = "DEFAULT";
    field->m_showValue = TRUE;
    view->MeasureItems();
    const std::string id = doc.GetFormIDNumber();
    ASSERT_FALSE(id.empty());
    auto formIdY = [&] {
        double x = 0, y = 0;
        GetItemPosition(*doc.FindItem("FormIDNumber1"), x, y);
        return y;
    };
    const double idY = formIdY();
    doc.SelectItem(doc.FindItem("FormIDNumber1"), TRUE);
    doc.SelectItem(field, TRUE);
    const POINT grab = Centre(field);
    Drag(view, grab, POINT{grab.x, grab.y + 250}); // the field and the form-ID box
    ASSERT_NE(field->m_y, 3);
    ASSERT_NE(formIdY(), idY);
    ASSERT_TRUE(Enabled(view, cmd::Undo));
    Command(view, cmd::Undo);
    EXPECT_EQ(doc.GetFormIDNumber(), id);
    EXPECT_FALSE(doc.FindItem("FormIDNumber1")->m_editable);
    EXPECT_DOUBLE_EQ(formIdY(), idY);
    auto* name = dynamic_cast<CTextBox*>(doc.FindItem("Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->m_textValue, "DEFAULT");
    EXPECT_DOUBLE_EQ(name->m_y, 3);
}

TEST_F(DesignerTest, GroupBoxSurroundsTheSelectionBehindEverythingAndUndoesAsOne)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    AddBox(doc, "Inner", 1.0, 2.0, 2.0, 0.5);
    view->MeasureItems();
    Select(doc, {"Inner"});
    const RECT r = doc.FindItem("Inner")->m_rect;
    ASSERT_EQ(r.left, 1000);
    ASSERT_EQ(r.bottom, 2500);
    Command(view, cmd::CreateGroupBox);
    EXPECT_EQ(Names(doc), (Strings{"GroupBoxText", "GroupBox", "Inner"}));
    auto* box = dynamic_cast<CBox*>(doc.FindItem("GroupBox"));
    auto* title = dynamic_cast<CText*>(doc.FindItem("GroupBoxText"));
    ASSERT_TRUE(box && title);
    EXPECT_DOUBLE_EQ(box->m_x, 0.95);
    EXPECT_DOUBLE_EQ(box->m_y, 1.95);
    EXPECT_DOUBLE_EQ(box->m_width, 2.1);
    EXPECT_DOUBLE_EQ(box->m_height, 0.6);
    EXPECT_DOUBLE_EQ(title->m_y, 1.93);
    EXPECT_EQ(title->m_text, "Groupbox Title");
    Command(view, cmd::Undo);
    EXPECT_EQ(Names(doc), (Strings{"Inner"}));
}

TEST_F(DesignerTest, GroupsAreMadeOnceCopiedBelowAndUngroupedUnderNamesOfTheirOwn)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    AddField(doc, "Field", 1, 2);
    view->MeasureItems();
    Select(doc, {"Field"});
    Command(view, cmd::GroupSelectedItems);
    ASSERT_EQ(doc.m_groups.size(), 1u);
    Command(view, cmd::GroupSelectedItems);
    EXPECT_EQ(m_messages.Texts().back(), "A grouping already exists, use group copy to duplicate");

    Command(view, cmd::DuplicateGroup);
    ASSERT_EQ(doc.m_groups.size(), 2u);
    auto* copy = dynamic_cast<CTextBox*>(doc.FindItem("Field:1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_GT(copy->m_y, 2.0);
    doc.m_itemsChanged = FALSE;
    Select(doc, {"Field:1"});
    Command(view, cmd::UngroupSelectedItems);
    EXPECT_EQ(copy->m_name, "Field1");
    EXPECT_EQ(copy->m_fieldName, "Field1");
    EXPECT_FALSE(copy->HasGroup());
    EXPECT_TRUE(doc.m_itemsChanged);

    // A second copy, group 1 again, ungrouped: "Field1" is taken.
    Command(view, cmd::DuplicateGroup);
    auto* again = dynamic_cast<CTextBox*>(doc.FindItem("Field:1"));
    ASSERT_NE(again, nullptr);
    Select(doc, {"Field:1"});
    Command(view, cmd::UngroupSelectedItems);
    EXPECT_EQ(again->m_name, "Field2");
    EXPECT_EQ(again->m_fieldName, "Field2");
}

// A copy the form-ID box stands in the way of is not added: the form stays
// as it was, unmodified, and the step before it can still be undone.
TEST_F(DesignerTest, AGroupCopyRefusedByTheFormIdBoxAddsNothing)
{
    CFormsView* view = NewForm();
    CFormsDoc& doc = view->Doc();
    // The form-ID box moved down, a field just above it.
    view->MeasureItems();
    ASSERT_TRUE(doc.FindItem("FormIDNumber1")->Move(&doc, 0, 3000));
    view->MeasureItems();
    const RECT id = doc.FindItem("FormIDNumber1")->m_rect;
    const double u = doc.UnitsPerInch();
    AddField(doc, "Field", id.left / u - 1, id.top / u - 0.45);
    view->MeasureItems();
    Select(doc, {"Field"});
    Command(view, cmd::GroupSelectedItems);
    auto* field = dynamic_cast<CTextBox*>(doc.FindItem("Field:0"));
    ASSERT_NE(field, nullptr);
    ASSERT_LT(field->m_rect.bottom, id.top);
    const double x = field->m_x;
    ASSERT_TRUE(view->MoveSelection(-100, 0)); // a step to undo afterwards
    view->MeasureItems();
    const Strings before = Names(doc);
    doc.SetModifiedFlag(FALSE);
    m_messages.Clear();

    Command(view, cmd::DuplicateGroup);
    EXPECT_EQ(m_messages.Texts(), Strings{"Items can not overlap the form identification number!"});
    EXPECT_EQ(Names(doc), before);
    EXPECT_EQ(doc.m_groups.size(), 1u);
    EXPECT_FALSE(doc.IsModified());
    Command(view, cmd::Undo);
    field = dynamic_cast<CTextBox*>(doc.FindItem("Field:0"));
    ASSERT_NE(field, nullptr);
    EXPECT_DOUBLE_EQ(field->m_x, x) << "the move before it is still the step to undo";
}

// Grouping and ungrouping take no undo step: an earlier step undone after
// them would merge groups or take the grouping away, so they drop it.
TEST_F(DesignerTest, GroupingAndUngroupingLeaveNothingToUndo)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    for (const char* name : {"Qty", "Price", "Name", "Date"})
        AddBox(doc, name, 1, 1);
    Select(doc, {"Qty", "Price"});
    Command(view, cmd::GroupSelectedItems);
    Select(doc, {"Qty:0"});
    Command(view, cmd::DeleteObject); // its undo step holds Qty:0 and Price:0
    Select(doc, {"Name", "Date"});
    Command(view, cmd::GroupSelectedItems); // the name "0" is free again
    EXPECT_FALSE(Enabled(view, cmd::Undo));
    Command(view, cmd::Undo);
    ASSERT_EQ(Names(doc), (Strings{"Name:0", "Date:0"}));
    ASSERT_EQ(doc.m_groups.size(), 1u);
    EXPECT_EQ(doc.m_groups[0]->m_members.size(), 2u);

    // A whole-form step (as Form Attributes takes) before the ungrouping.
    doc.PushUndo(doc.SnapshotForm());
    doc.m_formTitle = "Orders";
    Select(doc, {"Name:0"});
    Command(view, cmd::UngroupSelectedItems);
    EXPECT_FALSE(Enabled(view, cmd::Undo));
    Command(view, cmd::Undo);
    ASSERT_EQ(Names(doc), (Strings{"Name0", "Date0"}));

    // And before the grouping.
    doc.PushUndo(doc.SnapshotForm());
    doc.m_formTitle = "Invoices";
    Select(doc, {"Name0", "Date0"});
    Command(view, cmd::GroupSelectedItems);
    EXPECT_FALSE(Enabled(view, cmd::Undo));
    Command(view, cmd::Undo);
    EXPECT_EQ(doc.m_groups.size(), 1u);
    EXPECT_EQ(doc.m_formTitle, "Invoices");
}

// A value left in the editor is one of the changes closing the window asks
// about: committed first, so that a form with no other change asks too.
TEST_F(DesignerTest, ClosingCommitsTheValueLeftInTheEditorBeforeItAsks)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    CTextBox* first = AddField(doc, "First", 1, 2);
    view->GetDocument()->Modify(false);
    Select(doc, {"First"});
    Command(view, cmd::EditValue);
    ASSERT_TRUE(view->EditorOpen());
    view->Editors().TextEdit().SetText("JOHN");
    MessageRecorder messages;
    messages.Answer(IDCANCEL);
    EXPECT_FALSE(view->GetDocument()->OnSaveModified());
    EXPECT_EQ(messages.Messages().size(), 1u) << "the question about saving the changes";
    EXPECT_EQ(first->m_textValue, "JOHN");
    EXPECT_TRUE(first->m_showValue);
    EXPECT_FALSE(view->EditorOpen());
}

TEST_F(DesignerTest, EditValueWithNoValueItemSelectedLeavesTheFormUnchanged)
{
    CFormsView* view = NewForm();
    CFormsDoc& doc = view->Doc();
    view->GetDocument()->Modify(false);
    Select(doc, {"FormTitle1"}); // a text of the form, which holds no value
    Command(view, cmd::EditValue);
    EXPECT_FALSE(view->EditorOpen());
    EXPECT_FALSE(view->GetDocument()->IsModified());
}

TEST_F(DesignerTest, EditedValueBecomesTheShownDefaultAndTabMovesOn)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    CTextBox* first = AddField(doc, "First", 1, 2);
    CTextBox* second = AddField(doc, "Second", 3, 2);
    auto viewHasKeys = [&] { return ordavo_test::HoldsFocus(view->Canvas()->GetHandle()); };
    EXPECT_TRUE(viewHasKeys()) << "a window that opens takes the keys";
    Select(doc, {"First"});
    ASSERT_TRUE(view->MoveSelection(250, 0)); // a step to undo
    ASSERT_TRUE(Enabled(view, cmd::Undo));
    Command(view, cmd::EditValue);
    ASSERT_TRUE(view->EditorOpen());
    EXPECT_EQ(view->Editors().Item(), first);
    // Blocked while the editor is open; the Delete key is the editor's then.
    Command(view, cmd::DeleteObject);
    EXPECT_NE(doc.FindItem("First"), nullptr);
    EXPECT_FALSE(KeyCommand(view, cmd::DeleteObject));
    EXPECT_NE(doc.FindItem("First"), nullptr);

    view->Editors().TextEdit().SetText("JOHN");
    Key(view, WXK_TAB);
    EXPECT_EQ(first->m_textValue, "JOHN");
    EXPECT_TRUE(first->m_showValue);
    // The value takes no undo step, and an undo of the move would put it back.
    EXPECT_FALSE(Enabled(view, cmd::Undo));
    ASSERT_TRUE(view->EditorOpen());
    EXPECT_EQ(view->Editors().Item(), second);

    view->Editors().TextEdit().SetText("never");
    Key(view, WXK_ESCAPE);
    EXPECT_FALSE(view->EditorOpen());
    EXPECT_TRUE(viewHasKeys()) << "Esc left the keys with the editor that went";
    EXPECT_EQ(second->m_textValue, "");
    EXPECT_FALSE(second->m_showValue);

    // Hide and show work on the selection.
    Select(doc, {"First"});
    Command(view, cmd::HideSelectedValues);
    EXPECT_FALSE(first->m_showValue);
    Command(view, cmd::ShowSelectedValues);
    EXPECT_TRUE(first->m_showValue);
}

// Keys typed as a person types them, into whatever holds the keys of the
// window: the editor that goes must leave them to the view, else Tab, Enter
// and Page Down reach nothing until a click.
TEST_F(DesignerTest, EscInTheValueEditorAndCommandsThatCloseItGiveTheKeysBackToTheView)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    AddField(doc, "First", 1, 2);
    void* canvas = view->Canvas()->GetHandle();
    Select(doc, {"First"});
    ASSERT_TRUE(view->MoveSelection(250, 0)); // a step to undo and redo
    const struct Case {
        const char* what;
        std::function<void()> close;
    } cases[] = {
        {"Esc typed in the editor",
         [&] { ordavo_test::PressKey(view->Editors().TextEdit().Edit()->GetHandle(), ordavo_test::kKeyEscape); }},
        {"Undo", [&] { Command(view, cmd::Undo); }},
        {"Redo", [&] { Command(view, cmd::Redo); }},
        {"Duplicate Group", [&] { Command(view, cmd::DuplicateGroup); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->Canvas()->SetFocus();
        ordavo_test::PressKey(canvas, ordavo_test::kKeyTab);
        Pump();
        ASSERT_TRUE(view->EditorOpen());
        ASSERT_TRUE(ordavo_test::HoldsFocus(view->Editors().TextEdit().Edit()->GetHandle()));
        c.close();
        Pump();
        EXPECT_FALSE(view->EditorOpen());
        EXPECT_TRUE(ordavo_test::HoldsFocus(canvas));
        ordavo_test::PressKey(canvas, ordavo_test::kKeyTab);
        Pump();
        EXPECT_TRUE(view->EditorOpen()) << "Tab reached nothing";
        view->CloseItemEditors();
    }
}

TEST_F(DesignerTest, CommandsWithoutTheirDialogsStayDisabled)
{
    CFormsView* view = EmptyForm();
    for (int id : {cmd::AddBox, cmd::AddTextbox, cmd::EditObject})
        EXPECT_FALSE(Enabled(view, id)) << id;
    for (int id : {cmd::Undo, cmd::Redo, cmd::CreateGroupBox, int(wxID_COPY)})
        EXPECT_FALSE(Enabled(view, id)) << id;
    for (int id : {cmd::DuplicateGroup, cmd::ShowGrid, cmd::AddCustomTemplate, int(wxID_PASTE), int(wxID_PRINT)})
        EXPECT_TRUE(Enabled(view, id)) << id;
}
