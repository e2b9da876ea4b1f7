// Groups, stacking order, copy, and the one-step undo and redo records.
#include <gtest/gtest.h>

#include "platform/services/messagebox.h"
#include "scripteditor.h"
#include "testsupport/itemhost.h"

namespace {

using Strings = std::vector<std::string>;

class GroupTest : public testing::Test {
protected:
    // A box 1 in wide and high at (x, y) inches, with its rectangle as drawn.
    CBox* Box(const char* name, double x, double y)
    {
        CBox* b = doc.AddBox(
            {.name = name, .x = x, .y = y, .width = 1, .height = 1, .penWidth = 10, .fill = FALSE, .fillColor = 0});
        b->m_rect = RECT{static_cast<LONG>(x * 1000), static_cast<LONG>(y * 1000), static_cast<LONG>(x * 1000 + 1000),
                         static_cast<LONG>(y * 1000 + 1000)};
        b->m_recalc = FALSE;
        return b;
    }
    void Group(std::initializer_list<const char*> names)
    {
        doc.DeselectAll();
        for (const char* n : names)
            doc.FindItem(n)->SetSelected(TRUE);
        ASSERT_TRUE(doc.GroupSelected());
        doc.DeselectAll();
    }
    ProfileSandbox profile;
    MessageRecorder messages;
    TestDoc doc;
};

} // namespace

TEST_F(GroupTest, DeletingAGroupRecordsItsEditableMembersInGroupOrder)
{
    Box("Back", 1, 1);
    Box("A", 1, 3);
    Box("B", 2, 3);
    CBox* fixed = Box("Fixed", 4, 3);
    Box("C", 3, 3);
    Group({"A", "B", "C"});
    doc.FindItem("Fixed")->SetGroupName("0"); // a member the user cannot edit
    fixed->m_editable = FALSE;
    doc.RebuildGroupList();

    doc.SelectItem(doc.FindItem("A:0"), TRUE);
    DeleteSelection(doc);
    ASSERT_EQ(doc.m_undoRecords.size(), 1u);
    const CUndoRecord& r = *doc.m_undoRecords[0];
    EXPECT_EQ(r.m_itemNames, (Strings{"A:0", "B:0", "C:0"}));
    EXPECT_EQ(r.m_neighbourNames, (Strings{"Back", "A:0", "B:0"}));
    EXPECT_EQ(Names(doc), (Strings{"Back", "Fixed:0"}));
    EXPECT_EQ(doc.FindGroup("0"), nullptr);

    // Undo puts the whole group back where it stood, in its order.
    doc.Undo();
    EXPECT_EQ(Names(doc), (Strings{"Back", "A:0", "B:0", "C:0", "Fixed:0"}));
    EXPECT_TRUE(doc.FindItem("B:0")->IsSelected());
    ASSERT_TRUE(doc.FindGroup("0"));
    EXPECT_EQ(doc.FindGroup("0")->m_members.size(), 4u);
    doc.Redo();
    EXPECT_EQ(Names(doc), (Strings{"Back", "Fixed:0"}));
}

// A record whose entries do not follow the list's order: an item behind a
// group deleted with it, or a new box and its title (recorded in the order
// they were made) sent to the back. Taking the items out again and putting
// them back leaves every item where it stood.
TEST_F(GroupTest, ItemsTakenOutAgainComeBackInTheirStackingOrder)
{
    struct Case {
        const char* what;
        Strings items; // in list order; those named in grouped form the one group
        Strings grouped;
        Strings deleted; // deleted and the deletion undone; else the record:
        Strings added;   // the last items, each recorded after the one before, sent to the back
        Strings start;
        Strings out;
    };
    const Case cases[] = {
        {"an item behind a group", {"Panel", "Qty", "Price", "Note"}, {"Qty", "Price"}, {"Panel", "Qty:0"}, {},
         {"Panel", "Qty:0", "Price:0", "Note"}, {"Note"}},
        {"a box and its title", {"Inner", "Box", "Title"}, {}, {}, {"Box", "Title"}, {"Title", "Box", "Inner"},
         {"Inner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDoc form;
        for (const std::string& name : c.items)
            form.AddBox({.name = name, .x = 1, .y = 1, .width = 1, .height = 1});
        for (const std::string& name : c.grouped)
            form.FindItem(name)->SetSelected(TRUE);
        if (!c.grouped.empty()) {
            ASSERT_TRUE(form.GroupSelected());
        }
        form.DeselectAll();
        void (CFormsDoc::*takeOut)() = &CFormsDoc::Undo;
        void (CFormsDoc::*putBack)() = &CFormsDoc::Redo;
        if (!c.deleted.empty()) {
            for (const std::string& name : c.deleted)
                form.SelectItem(form.FindItem(name), TRUE);
            DeleteSelection(form);
            form.Undo();
            std::swap(takeOut, putBack);
        } else {
            auto record = std::make_unique<CUndoRecord>(UndoKind::Delete);
            for (const std::string& name : c.added)
                record->Append(form.GetPrevItem(form.FindItem(name))->GetDisplayName(), form.FindItem(name), name);
            form.PushUndo(std::move(record));
            for (const std::string& name : c.added)
                form.SendToBack(nullptr, form.FindItem(name));
        }
        EXPECT_EQ(Names(form), c.start);
        for (int round = 0; round < 2; ++round) {
            (form.*takeOut)();
            EXPECT_EQ(Names(form), c.out);
            (form.*putBack)();
            EXPECT_EQ(Names(form), c.start);
        }
    }
}

TEST_F(GroupTest, UndoingTheDeletionOfTheBackMostItemPutsItBackAtTheBack)
{
    Box("Back", 1, 1);
    Box("Middle", 2, 2);
    Box("Front", 3, 3);
    doc.SelectItem(doc.FindItem("Back"), TRUE);
    DeleteSelection(doc);
    EXPECT_EQ(Names(doc), (Strings{"Middle", "Front"}));
    doc.Undo();
    EXPECT_EQ(Names(doc), (Strings{"Back", "Middle", "Front"}));
    // And a group at the very back comes back at the back too.
    Group({"Back", "Middle"});
    doc.SelectItem(doc.FindItem("Back:0"), TRUE);
    DeleteSelection(doc);
    doc.Undo();
    EXPECT_EQ(Names(doc), (Strings{"Back:0", "Middle:0", "Front"}));
}

// A new box is grouped before its addition is undone: its record no longer
// finds it by name. The box stays in the form, owned once, through undo,
// redo and the end of the document.
TEST_F(GroupTest, AnEntryWhoseItemIsNotFoundLeavesTheItemWithTheForm)
{
    doc.editor.box = [](BoxDialogData& d) {
        d.width = d.height = 1;
        return true;
    };
    ASSERT_TRUE(doc.EditBox(nullptr));
    Group({"Box"});
    doc.Undo();
    EXPECT_EQ(Names(doc), (Strings{"Box:0"}));
    doc.Redo();
    doc.Undo();
    doc.Redo();
    EXPECT_EQ(Names(doc), (Strings{"Box:0"}));
    // Records that end now must not delete the box the form still holds.
    doc.PushUndo(std::make_unique<CUndoRecord>(UndoKind::Edit));
    doc.PushRedo(std::make_unique<CUndoRecord>(UndoKind::Edit));
    EXPECT_EQ(doc.m_items.size(), 1u);
}

TEST_F(GroupTest, OneRecordEachWayAndEditUndoRedo)
{
    CBox* box = Box("Box", 1, 1);
    int step = 0;
    doc.editor.box = [&](BoxDialogData& d) {
        d.x = 2 + step++;
        return true;
    };
    ASSERT_TRUE(doc.EditBox(box));
    ASSERT_TRUE(doc.EditBox(box)); // the first record and its clone go
    EXPECT_EQ(doc.m_undoRecords.size(), 1u);
    EXPECT_EQ(box->m_x, 3);

    doc.Undo();
    const auto* restored = dynamic_cast<CBox*>(doc.FindItem("Box"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->m_x, 2);
    EXPECT_TRUE(restored->IsSelected());
    EXPECT_TRUE(doc.m_undoRecords.empty());
    doc.Undo(); // nothing left to undo
    EXPECT_EQ(dynamic_cast<CBox*>(doc.FindItem("Box"))->m_x, 2);

    // A new edit leaves the redo record in place.
    ASSERT_TRUE(doc.EditBox(dynamic_cast<CBox*>(doc.FindItem("Box"))));
    EXPECT_EQ(doc.m_redoRecords.size(), 1u);
    doc.Redo();
    EXPECT_EQ(dynamic_cast<CBox*>(doc.FindItem("Box"))->m_x, 3);
}

TEST_F(GroupTest, SendToBackAndFrontAndTheirUndo)
{
    Box("A", 1, 1);
    Box("B", 2, 1);
    Box("C", 3, 1);
    Box("D", 4, 1);
    auto record = std::make_unique<CUndoRecord>(UndoKind::SendTo);
    doc.SendToBack(record.get(), doc.FindItem("C"));
    EXPECT_EQ(Names(doc), (Strings{"C", "A", "B", "D"}));
    EXPECT_EQ(record->m_neighbourNames, Strings{"B"});
    doc.PushUndo(std::move(record));
    doc.Undo();
    EXPECT_EQ(Names(doc), (Strings{"A", "B", "C", "D"}));
    doc.Redo();
    EXPECT_EQ(Names(doc), (Strings{"C", "A", "B", "D"}));

    Group({"A", "B"});
    doc.SendToFront(nullptr, doc.FindItem("A:0"));
    EXPECT_EQ(Names(doc), (Strings{"C", "D", "A:0", "B:0"}));

    // A group goes back to where it stood, in its order, and comes back again.
    doc.SendToBack(nullptr, doc.FindItem("C"));
    doc.SendToFront(nullptr, doc.FindItem("C"));
    const Strings before = {"D", "A:0", "B:0", "C"};
    ASSERT_EQ(Names(doc), before);
    record = std::make_unique<CUndoRecord>(UndoKind::SendTo);
    doc.SendToBack(record.get(), doc.FindItem("B:0"));
    const Strings after = {"B:0", "A:0", "D", "C"};
    EXPECT_EQ(Names(doc), after);
    doc.PushUndo(std::move(record));
    doc.Undo();
    EXPECT_EQ(Names(doc), before);
    doc.Redo();
    EXPECT_EQ(Names(doc), after);
    doc.Undo();
    EXPECT_EQ(Names(doc), before);
}

TEST_F(GroupTest, DuplicatingTheBottomGroupTwice)
{
    Box("Top", 1, 1);
    Box("Qty", 1, 2);
    Box("Price", 3, 2);
    Group({"Qty", "Price"});
    auto record = std::make_unique<CUndoRecord>(UndoKind::Delete);
    ASSERT_TRUE(doc.DuplicateGroup(record.get(), 2, TRUE));
    EXPECT_EQ(Names(doc), (Strings{"Top", "Qty:0", "Price:0", "Qty:1", "Price:1", "Qty:2", "Price:2"}));
    for (const char* n : {"Qty:1", "Price:1", "Qty:2", "Price:2"})
        EXPECT_TRUE(doc.FindItem(n)->IsSelected()) << n;
    EXPECT_FALSE(doc.FindItem("Qty:0")->IsSelected());
    // Each copy lies 1 in below the one before.
    EXPECT_EQ(dynamic_cast<CBox*>(doc.FindItem("Qty:1"))->m_y, 3);
    EXPECT_EQ(dynamic_cast<CBox*>(doc.FindItem("Qty:2"))->m_y, 4);
    EXPECT_EQ(record->m_neighbourNames, (Strings{"Price:0", "Qty:1", "Price:1", "Qty:2"}));
    doc.PushUndo(std::move(record));
    doc.Undo();
    EXPECT_EQ(Names(doc), (Strings{"Top", "Qty:0", "Price:0"}));
    EXPECT_EQ(doc.m_groups.size(), 1u);
}

// A copy that would stand on the form-ID box is refused whole: none of its
// members is added, not even those moved before the refused one, and it
// leaves nothing to undo; copies made before it in the same call stay.
TEST_F(GroupTest, ACopyRefusedItsPlaceIsNotAdded)
{
    // Static texts carry their rectangles along as they move, so each copy
    // is checked at its own place.
    const auto text = [&](const char* name, double x, double y) {
        CText* t = doc.AddText({.name = name, .text = "x", .x = x, .y = y});
        t->m_rect = RECT{static_cast<LONG>(x * 1000), static_cast<LONG>(y * 1000), static_cast<LONG>(x * 1000 + 1000),
                         static_cast<LONG>(y * 1000 + 1000)};
        t->m_recalc = FALSE;
    };
    text("Qty", 1, 2);
    text("Price", 3, 2);
    Group({"Qty", "Price"});
    CBox* id = Box("FormIDNumber1", 3.2, 4.2); // in the way of Price's second copy only
    id->m_editable = FALSE;
    const Strings before = Names(doc);

    auto record = std::make_unique<CUndoRecord>(UndoKind::Delete);
    messages.Clear();
    EXPECT_TRUE(doc.DuplicateGroup(record.get(), 2, TRUE));
    Strings once = before;
    once.insert(once.end(), {"Qty:1", "Price:1"});
    EXPECT_EQ(Names(doc), once);
    EXPECT_EQ(doc.m_groups.size(), 2u);
    EXPECT_EQ(record->m_itemNames, (Strings{"Qty:1", "Price:1"}));
    EXPECT_EQ(messages.Texts(), Strings{"Items can not overlap the form identification number!"});

    // The next copy finds the box in its way at once: nothing is added.
    auto refused = std::make_unique<CUndoRecord>(UndoKind::Delete);
    EXPECT_FALSE(doc.DuplicateGroup(refused.get(), 1, TRUE));
    EXPECT_EQ(Names(doc), once);
    EXPECT_EQ(doc.m_groups.size(), 2u);
    EXPECT_TRUE(refused->m_itemNames.empty());
    EXPECT_EQ(doc.MakeGroupName(), "2");

    doc.PushUndo(std::move(record));
    doc.Undo();
    EXPECT_EQ(Names(doc), before);
}

TEST_F(GroupTest, GroupingRefusalsAndSelection)
{
    Box("A", 1, 1);
    CBox* fixed = Box("Fixed", 2, 1);
    fixed->m_editable = FALSE;
    fixed->SetSelected(TRUE);
    EXPECT_TRUE(doc.GroupSelected()); // only a non-editable item: no group
    EXPECT_TRUE(doc.m_groups.empty());
    EXPECT_FALSE(doc.DuplicateGroup(nullptr, 1, TRUE));
    EXPECT_EQ(messages.Texts().back(), "No groups exist, first creat a grouping!");

    Box("B", 3, 1);
    Group({"A", "B"});
    doc.FindItem("Fixed")->SetSelected(FALSE);
    EXPECT_FALSE(doc.GroupSelected());
    EXPECT_EQ(messages.Texts().back(), "A grouping already exists, use group copy to duplicate");
    EXPECT_EQ(doc.MakeGroupName(), "1");

    doc.SelectItem(doc.FindItem("A:0"), TRUE);
    EXPECT_TRUE(doc.FindItem("B:0")->IsSelected());
    EXPECT_EQ(doc.GetSelectedGroupNames(), Strings{"0"});
    doc.SelectItem(fixed, TRUE); // not editable: ignored
    EXPECT_FALSE(fixed->IsSelected());

    ItemList copied;
    doc.CopySelection(doc.FindItem("A:0"), copied);
    doc.CopySelection(fixed, copied);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[1]->GetDisplayName(), "B:0");
}

TEST_F(GroupTest, RebuildingCountsScorePointsAndFillsValueTexts)
{
    // An empty value text is filled from the typed value an older file
    // stored; a number of 0 with an empty text is a value nobody typed or
    // one the user cleared, and stays empty.
    const struct {
        const char* name;
        int fieldFormat;
        const char* text;
        int number;
        const char* filled;
    } rows[] = {
        {"Long", 1, "", 42, "42"},       {"Month", 2, "", 42, "03/15/2024"}, {"Day", 3, "", 42, "15/03/2024"},
        {"Time", 4, "", 42, "13:45:30"}, {"Fixed", 5, "", 42, "42.000000"},  {"Money", 21, "", 42, "42.000000"},
        {"Plain", 0, "", 42, ""},        {"LongCleared", 1, "", 0, ""},      {"FixedCleared", 5, "", 0, ""},
        {"MoneyCleared", 21, "", 0, ""}, {"LongTypedZero", 1, "0", 0, "0"},  {"FixedTypedZero", 6, "0", 0, "0"},
    };
    for (const auto& r : rows) {
        TextBoxAttributes a;
        a.m_fieldName = r.name;
        a.m_fieldFormat = r.fieldFormat;
        CTextBox* box = doc.AddTextBox(a, 1);
        box->m_points = 2;
        box->m_textValue = r.text;
        box->m_longValue = r.number;
        box->m_numberValue = r.number;
        box->m_dateValue = COleDateTime::FromParts(2024, 3, 15, 13, 45, 30);
    }
    CheckBoxAttributes c;
    c.m_fieldName = "C";
    doc.AddCheckBox(c, 1)->m_points = 5;
    doc.RebuildGroupList();
    EXPECT_TRUE(doc.m_groups.empty());
    EXPECT_EQ(doc.m_scoreTotal, static_cast<int>(2 * std::size(rows) + 5));
    for (const auto& r : rows)
        EXPECT_EQ(dynamic_cast<CTextBox*>(doc.FindItem(r.name))->m_textValue, r.filled) << r.name;
}

TEST_F(GroupTest, AnEditUndoneUnderANameTakenMeanwhileGetsANameOfItsOwn)
{
    CBox* box = Box("Frame", 1, 1);
    auto record = std::make_unique<CUndoRecord>(UndoKind::Edit);
    record->Append(std::string(), CopyItemExactly(*box), "Frame");
    box->m_name = "Renamed"; // the edit
    record->m_itemNames[0] = "Renamed";
    doc.PushUndo(std::move(record));
    Box("Frame", 3, 1); // the old name taken by another item, without an undo step
    doc.Undo();
    const Strings names = Names(doc);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(names[1], "Frame");
    doc.Redo(); // finds the restored box under its new name
    EXPECT_EQ(Names(doc), (Strings{"Renamed", "Frame"}));
}

TEST_F(GroupTest, AWholeFormRecordBringsItemsBackExactlyWithTheFormsId)
{
    doc.AddFormIDNumberBoxes("0042");
    ASSERT_EQ(doc.GetFormIDNumber(), "0042");
    doc.PushUndo(doc.SnapshotForm());
    doc.RemoveFormIDNumberBoxes();
    doc.Undo();
    EXPECT_EQ(doc.GetFormIDNumber(), "0042");
    ASSERT_NE(doc.FindItem("FormIDNumber1"), nullptr);
    EXPECT_FALSE(doc.FindItem("FormIDNumber1")->m_editable) << "still out of the user's reach";
}

// A whole-form redo puts every item back as it was; after a later step it
// would take that step's work away, so the later step drops it.
TEST_F(GroupTest, AWholeFormRedoIsDroppedByTheNextStepSoItTakesNoLaterWorkAway)
{
    Box("Keep", 1, 1);
    auto record = doc.SnapshotForm();
    doc.m_pageCount = 2;
    doc.PushUndo(std::move(record));
    doc.Undo();
    ASSERT_EQ(doc.m_redoRecords.size(), 1u);

    Box("Later", 1, 4);
    doc.PushUndo(std::make_unique<CUndoRecord>(UndoKind::Edit));
    EXPECT_TRUE(doc.m_redoRecords.empty());
    doc.Redo();
    EXPECT_EQ(Names(doc), (Strings{"Keep", "Later"}));
    EXPECT_EQ(doc.m_pageCount, 1);
}

// A whole-form step (Form Attributes) rewrites items the user cannot edit,
// the form-ID boxes of every page among them: a redo kept from before it
// would swap in a box of the old form ID on one page only.
TEST_F(GroupTest, AWholeFormStepDropsTheRedoSoEveryPageKeepsTheNewFormId)
{
    doc.m_pageCount = 2;
    doc.AddFormIDNumberBoxes("0001");
    // A drag of page 1's box, undone: the redo record holds the moved box.
    auto* box = dynamic_cast<CTextBox*>(doc.FindItem("FormIDNumber1"));
    ASSERT_NE(box, nullptr);
    auto drag = std::make_unique<CUndoRecord>(UndoKind::Edit);
    drag->Append(std::string(), CopyItemExactly(*box), box->GetDisplayName());
    box->m_y += 0.2;
    doc.PushUndo(std::move(drag));
    doc.Undo();
    ASSERT_EQ(doc.m_redoRecords.size(), 1u);

    auto before = doc.SnapshotForm();
    doc.RemoveFormIDNumberBoxes();
    doc.AddFormIDNumberBoxes("4242");
    doc.PushUndo(std::move(before));
    EXPECT_TRUE(doc.m_redoRecords.empty());
    doc.Redo();
    EXPECT_EQ(doc.GetFormIDNumber(), "4242");
    for (const char* name : {"FormIDNumber1", "FormIDNumber2"})
        EXPECT_TRUE(dynamic_cast<CTextBox*>(doc.FindItem(name))->m_textValue.starts_with("4242")) << name;
}

TEST_F(GroupTest, AWholeFormRecordUndoesAndRedoesSettingsAndItemsTogether)
{
    Box("Keep", 1, 1);
    Box("Gone", 1, 12);
    doc.m_pageCount = 2;
    doc.m_databaseName = "Old";
    doc.m_itemsChanged = FALSE;

    auto record = doc.SnapshotForm();
    doc.DeleteItemOrGroup(nullptr, doc.FindItem("Gone"));
    doc.m_pageCount = 1;
    doc.m_databaseName = "New";
    doc.PushUndo(std::move(record));

    doc.Undo();
    EXPECT_EQ(Names(doc), (Strings{"Keep", "Gone"}));
    EXPECT_EQ(doc.m_pageCount, 2);
    EXPECT_EQ(doc.m_databaseName, "Old");
    EXPECT_TRUE(doc.m_itemsChanged); // the database's name and columns differ again
    ASSERT_EQ(doc.m_redoRecords.size(), 1u);

    doc.Redo();
    EXPECT_EQ(Names(doc), (Strings{"Keep"}));
    EXPECT_EQ(doc.m_pageCount, 1);
    EXPECT_EQ(doc.m_databaseName, "New");
}
