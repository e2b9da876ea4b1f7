// Creating and editing items through the attribute dialogs, and item names.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/messagebox.h"
#include "testsupport/sampleitems.h"
#include "scripteditor.h"
#include "testsupport/itemhost.h"

namespace {

using Strings = std::vector<std::string>;

// Fixture for the editing tests. The members are built in declaration order, so the profile
// sandbox and message recorder exist before the document. Tests read the texts gathered by the
// recorder through Texts().
class EditTest : public testing::Test {
protected:
    // Adds one box as a user would. A dialog stub accepts with a 0.5 by 0.5 size, and
    // EditBox(nullptr) means a new item. The selection is cleared first, so the first test's
    // selection checks see only what EditBox selects.
    bool AddBox()
    {
        doc.editor.box = [](BoxDialogData& d) {
            d.width = d.height = 0.5;
            return true;
        };
        doc.DeselectAll();
        return doc.EditBox(nullptr);
    }

    ProfileSandbox profile;
    MessageRecorder messages;
    TestDoc doc;
};

} // namespace

TEST_F(EditTest, NewBoxesTakeFreeNamesAndTheViewCentreOnTheGrid)
{
    // The centre is given in thousandths and lands on the grid: 4004 gives 4.0 and 5016 gives
    // 5.02.
    doc.editor.centre = POINT{4004, 5016};
    ASSERT_TRUE(AddBox());
    ASSERT_TRUE(AddBox());
    ASSERT_TRUE(AddBox());
    // The first box takes the bare base name, and each later one takes the next free numbered
    // name.
    EXPECT_EQ(Names(doc), (Strings{"Box", "Box0", "Box1"}));
    const auto& first = dynamic_cast<const CBox&>(*doc.m_items[0]);
    EXPECT_DOUBLE_EQ(first.m_x, 4.0);
    EXPECT_DOUBLE_EQ(first.m_y, 5.02);
    EXPECT_TRUE(doc.m_items[2]->IsSelected());
    EXPECT_FALSE(doc.m_items[1]->IsSelected());
    EXPECT_TRUE(doc.IsModified());

    // Deleting Box0 frees that name. The next new box reuses it but is appended after Box1, so
    // list order and name order differ.
    doc.DeleteItem(doc.FindItem("Box0"));
    ASSERT_TRUE(AddBox());
    EXPECT_EQ(Names(doc), (Strings{"Box", "Box1", "Box0"}));
    // Undo removes only the last added box; the earlier deletion stays.
    doc.Undo();
    EXPECT_EQ(Names(doc), (Strings{"Box", "Box1"}));

    // Cancel changes nothing and records nothing.
    doc.editor.box = nullptr;
    // The undo list is empty here, so any record after this point could only come from the
    // cancelled calls.
    ASSERT_TRUE(doc.m_undoRecords.empty());
    // A null dialog stub counts as Cancel, both for a new box and for an existing one.
    EXPECT_FALSE(doc.EditBox(nullptr));
    EXPECT_FALSE(doc.EditBox(dynamic_cast<CBox*>(doc.FindItem("Box"))));
    EXPECT_EQ(doc.m_items.size(), 2u);
    EXPECT_TRUE(doc.m_undoRecords.empty());
}

TEST_F(EditTest, MakeUniqueItemNameEndsForEveryBase)
{
    // Qty, Qty8, Item and Box are taken so that several rows below must move past a clash.
    doc.AddBox({.name = "Qty", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    doc.AddBox({.name = "Qty8", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    doc.AddBox({.name = "Item", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    doc.AddBox({.name = "Box", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    // Traced rows: "Qty7" skips the taken Qty8 and ends at Qty9. Characters that can't appear in
    // an identifier are dropped ("Image Box" gives ImageBox, "Fläche" gives Flche). A base that
    // starts with a digit is prefixed with Item. A base with nothing usable left falls back to
    // Item, which is taken, so it gives Item0.
    const struct {
        const char* base;
        const char* name;
    } rows[] = {
        {"Image Box", "ImageBox"},
        {"Qty7", "Qty9"},         // Qty and Qty8 are taken
        {"Line", "Line"},
        {"Qty-Total", "QtyTotal"}, // could never be an identifier as it stands
        {"7up", "Item7up"},
        {"-", "Item0"},
        {"", "Item0"},
        {"123", "Item124"},
        {"Box99999999999999999999", "Box1000000000000000000"},
        {"Fläche", "Flche"},
    };
    for (const auto& r : rows) {
        const std::string name = doc.MakeUniqueItemName(r.base);
        EXPECT_EQ(name, r.name) << r.base;
        // The check runs without a message (FALSE), so any rejected result would fail here without
        // adding to the recorder.
        EXPECT_TRUE(doc.CheckItemName(nullptr, name, FALSE)) << r.base;
    }
}

TEST_F(EditTest, CheckItemName)
{
    CBox* box = doc.AddBox(
        {.name = "Total", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    // An item may keep its own name, and letters, digits and underscores after a leading letter
    // pass.
    EXPECT_TRUE(doc.CheckItemName(box, "Total", TRUE));
    EXPECT_TRUE(doc.CheckItemName(nullptr, "Sub_total2", TRUE));
    EXPECT_TRUE(messages.Texts().empty());
    // Only these two checks, made with TRUE, leave messages. The FALSE check on "Two words" fails
    // silently, as the list below shows.
    EXPECT_FALSE(doc.CheckItemName(nullptr, "Total", TRUE));
    EXPECT_FALSE(doc.CheckItemName(nullptr, "2nd", TRUE));
    EXPECT_FALSE(doc.CheckItemName(nullptr, "Two words", FALSE));
    EXPECT_EQ(messages.Texts(), (Strings{"Field ID/Name must be unique, please change the name!",
                                         "Please enter a valid string [a-Z][0-9][a-Z] and _!"}));
}

// A copied group's members carry the names of the group they were copied from.
TEST_F(EditTest, CheckItemNameTakesTheCopiesOfAGroupedItemForNoClash)
{
    // Makes a text-box field with the given name in the given group. An empty group name leaves it
    // ungrouped.
    auto field = [&](const char* name, const char* group) {
        TextBoxAttributes a = TextBoxAttributes::NewField();
        a.m_fieldName = name;
        CTextBox* box = doc.AddTextBox(a, 1);
        box->SetGroupName(group);
        return box;
    };
    CTextBox* qty = field("Qty", "0");
    field("Price", "0");
    field("Qty", "1");
    field("Price", "1");
    CTextBox* loose = field("Total", "");
    // Qty may keep its name: the other Qty belongs to group 1, which holds the same members (Qty,
    // Price) as qty's group 0.
    EXPECT_TRUE(doc.CheckItemName(qty, "Qty", FALSE));
    // Price clashes, because qty's own group already has a Price.
    EXPECT_FALSE(doc.CheckItemName(qty, "Price", FALSE));
    EXPECT_FALSE(doc.CheckItemName(qty, "Total", FALSE));
    // An ungrouped field, or a new item, gets no such allowance for a grouped name.
    EXPECT_FALSE(doc.CheckItemName(loose, "Qty", FALSE));
    EXPECT_FALSE(doc.CheckItemName(nullptr, "Qty", FALSE));
    // Group 2 holds only Qty, so it does not match group 0's members, and the name clashes again.
    CTextBox* other = field("Qty", "2"); // a group of other members
    EXPECT_FALSE(doc.CheckItemName(qty, "Qty", FALSE));
    other->SetGroupName("");
    EXPECT_FALSE(doc.CheckItemName(qty, "Qty", FALSE)) << "an ungrouped field of the name";
}

TEST_F(EditTest, EditingABoxRowMakesOneBoxAndUndoRestoresIt)
{
    // A row of five boxes with a gap, to show that the edit collapses it into one box.
    CBox* row = doc.AddBox({.name = "Row",
                            .x = 1,
                            .y = 1,
                            .width = 0.5,
                            .height = 0.5,
                            .gap = 0.1,
                            .count = 5,
                            .penWidth = 10,
                            .color = 0x00FF00,
                            .fillColor = 0xEEEEEE});
    // Captures what the dialog was given, so the test can check the box's values reach it.
    BoxDialogData seen;
    doc.editor.box = [&](BoxDialogData& d) {
        seen = d;
        d.width = 2;
        return true;
    };
    ASSERT_TRUE(doc.EditBox(row));
    EXPECT_EQ(seen.name, "Row");
    EXPECT_EQ(seen.color, 0x00FF00u);
    EXPECT_EQ(seen.fillColor, 0xEEEEEEu);
    // After the edit the row is a single box with no gap and the new width.
    EXPECT_EQ(row->m_count, 1);
    EXPECT_EQ(row->m_gap, 0);
    EXPECT_EQ(row->m_width, 2);
    doc.Undo();
    // The box is looked up again by name, so the check does not depend on whether Undo keeps the
    // same object.
    const auto* back = dynamic_cast<CBox*>(doc.FindItem("Row"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_count, 5);
    EXPECT_EQ(back->m_width, 0.5);
}

TEST_F(EditTest, LinesByLengthAndDirection)
{
    // A vertical line of length 2 from (1,1) ends at (1,3).
    doc.editor.line = [](LineDialogData& d) {
        d.x = 1;
        d.y = 1;
        d.length = 2;
        d.vertical = TRUE;
        d.penWidth = 20;
        return true;
    };
    ASSERT_TRUE(doc.EditLine(nullptr));
    auto* line = dynamic_cast<CLine*>(doc.FindItem("Line"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->m_x2, 1);
    EXPECT_EQ(line->m_y2, 3);
    EXPECT_EQ(line->m_penStyle, PS_INSIDEFRAME);
    LineDialogData seen;
    // On reopening, the dialog gets direction and length back from the end points. Switching to
    // horizontal moves the end to (3,1).
    doc.editor.line = [&](LineDialogData& d) {
        seen = d;
        d.vertical = FALSE;
        return true;
    };
    ASSERT_TRUE(doc.EditLine(line));
    EXPECT_TRUE(seen.vertical);
    EXPECT_EQ(seen.length, 2);
    EXPECT_EQ(line->m_x2, 3);
    EXPECT_EQ(line->m_y2, 1);
}

TEST_F(EditTest, TextAlignmentChoicesAndTheirStoredValue)
{
    // The stored alignment 0x1A is shown in the dialog as right and centre.
    CText* text = doc.AddText({.name = "Caption", .text = "Hello", .x = 1, .y = 1, .alignment = 0x1A, .pointSize = 14});
    TextDialogData seen;
    // Point size passes through the dialog as text: "14" out, "18" back in as the number 18.
    doc.editor.text = [&](TextDialogData& d) {
        seen = d;
        d.horizontal = 1;
        d.vertical = 2;
        d.pointSize = "18";
        return true;
    };
    ASSERT_TRUE(doc.EditText(text));
    EXPECT_EQ(seen.horizontal, 2); // right
    EXPECT_EQ(seen.vertical, 1);   // centre
    EXPECT_EQ(seen.pointSize, "14");
    // Choices 1 and 2 are stored back as 0xE.
    EXPECT_EQ(text->m_alignment, 0xE);
    EXPECT_EQ(text->m_pointSize, 18);
}

// Changes to a grouped text box are applied like any other; the field keeps
// its group and the change can be undone.
TEST_F(EditTest, EditingAGroupedTextBoxKeepsTheChanges)
{
    TextBoxAttributes a = TextBoxAttributes::NewField();
    a.m_fieldName = "Qty";
    CTextBox* box = doc.AddTextBox(a, 1);
    box->SetGroupName("0");
    doc.RebuildGroupList();
    // Cleared so the check below shows that the edit itself sets the flag.
    doc.m_itemsChanged = FALSE;
    doc.editor.textBox = [](TextBoxAttributes& d) {
        d.m_boxCount = 8;
        d.m_fieldFormat = FF_NUMBER;
        return true;
    };
    ASSERT_TRUE(doc.EditTextBox(box));
    EXPECT_EQ(box->m_boxCount, 8);
    // The field keeps its group, which shows in the display name as "Qty:0".
    EXPECT_EQ(box->GetDisplayName(), "Qty:0");
    EXPECT_TRUE(doc.m_itemsChanged);
    ASSERT_EQ(doc.m_undoRecords.size(), 1u);
    doc.Undo();
    // Undo brings back the box count the new field had (4).
    EXPECT_EQ(dynamic_cast<CTextBox*>(doc.FindItem("Qty:0"))->m_boxCount, 4);
}

// Fields of older files may carry another recognition flag; an edit through
// the dialog stores the dialog's flag, 1, as new fields have it.
TEST_F(EditTest, EditedFieldsTakeTheDialogsRecognitionFlag)
{
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = "Qty";
    // Added with flag 0, as older files may carry it. The stubs below accept the dialog unchanged.
    CTextBox* box = doc.AddTextBox(t, 0);
    CheckBoxAttributes c;
    c.m_fieldName = "Paid";
    c.m_labels = "Yes;No";
    CCheckBox* check = doc.AddCheckBox(c, 0);
    doc.editor.textBox = [](TextBoxAttributes&) { return true; };
    doc.editor.checkBox = [](CheckBoxAttributes&) { return true; };
    ASSERT_TRUE(doc.EditTextBox(box));
    ASSERT_TRUE(doc.EditCheckBox(check));
    EXPECT_EQ(box->m_recognitionFlag, 1);
    EXPECT_EQ(check->m_recognitionFlag, 1);
    // Undo brings back the field as it was, flag included.
    doc.Undo();
    // One Undo reverts only the latest edit, the check box.
    EXPECT_EQ(dynamic_cast<CCheckBox&>(*doc.FindItem("Paid")).m_recognitionFlag, 0);
}

TEST_F(EditTest, NewFieldsMarkTheDatabaseChanged)
{
    doc.editor.centre = POINT{1500, 2500};
    // The stub accepts only when the dialog proposes the default name "Textbox".
    doc.editor.textBox = [](TextBoxAttributes& d) { return d.m_fieldName == "Textbox"; };
    ASSERT_TRUE(doc.EditTextBox(nullptr));
    auto* box = dynamic_cast<CTextBox*>(doc.FindItem("Textbox"));
    ASSERT_TRUE(box);
    // The centre 1500, 2500 places the new field at 1.5, 2.5.
    EXPECT_EQ(box->m_x, 1.5);
    EXPECT_EQ(box->m_y, 2.5);
    EXPECT_TRUE(box->m_storeAsText);
    EXPECT_TRUE(doc.m_itemsChanged);
    doc.m_itemsChanged = FALSE;
    doc.editor.checkBox = [](CheckBoxAttributes& d) {
        d.m_labels = "Yes;No";
        return true;
    };
    ASSERT_TRUE(doc.EditCheckBox(nullptr));
    EXPECT_TRUE(doc.m_itemsChanged);
    doc.m_itemsChanged = FALSE;
    doc.editor.checkBox = [](CheckBoxAttributes& d) {
        d.m_title = "Answer";
        return true;
    };
    // Changing only the title leaves the changed flag clear.
    ASSERT_TRUE(doc.EditCheckBox(dynamic_cast<CCheckBox*>(doc.FindItem("Checkbox"))));
    EXPECT_FALSE(doc.m_itemsChanged); // neither the name nor the selection kind changed
}

TEST_F(EditTest, BitmapsThatCannotBeReadAddNothing)
{
    doc.editor.bitmap = [](BitmapAttributes& d) {
        d.path = "/nonexistent/logo.bmp";
        return true;
    };
    // The path can't be opened, so nothing is added, no undo record is made, and one message is
    // shown.
    EXPECT_FALSE(doc.EditBitmap(nullptr));
    EXPECT_TRUE(doc.m_items.empty());
    EXPECT_TRUE(doc.m_undoRecords.empty());
    EXPECT_EQ(messages.Texts(), Strings{"Failed to open bitmap file"});

    // A file that exists but is not a bitmap is also refused, and adds a second message.
    const std::string path = testing::TempDir() + "ordavo-not-a-bitmap.bmp";
    std::ofstream(path) << "not a bitmap";
    doc.editor.bitmap = [&](BitmapAttributes& d) {
        d.path = path;
        return true;
    };
    EXPECT_FALSE(doc.EditBitmap(nullptr));
    EXPECT_TRUE(doc.m_items.empty());
    EXPECT_EQ(messages.Texts().size(), 2u);
}

TEST_F(EditTest, CaptureRegionsTakeTheirNumbersFromText)
{
    doc.editor.imageBox = [](CaptureDialogData& d) {
        d.titlePointSize = "14";
        d.borderWidth = "3";
        return true;
    };
    // The dialog's text fields are parsed into the item's numbers.
    ASSERT_TRUE(doc.EditImageBox(nullptr));
    auto* image = dynamic_cast<CImageBox*>(doc.FindItem("ImageBox"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->m_titlePointSize, 14);
    EXPECT_EQ(image->m_borderWidth, 3);
    // Text that is not a number leaves the title size at 12.
    doc.editor.barCodeBox = [](CaptureDialogData& d) {
        d.titlePointSize = "big";
        return true;
    };
    ASSERT_TRUE(doc.EditBarCodeBox(nullptr));
    EXPECT_EQ(dynamic_cast<CBarCodeBox*>(doc.FindItem("BarCodeBox"))->m_titlePointSize, 12);
}

TEST_F(EditTest, AnItemsPropertiesOpenTheDialogOfItsClass)
{
    // SampleItems gives one item of each class, in the order of the list checked below.
    for (auto& item : SampleItems())
        doc.m_items.push_back(std::move(item));
    for (const auto& item : doc.m_items)
        EXPECT_FALSE(doc.EditItem(item.get())); // every dialog cancelled
    EXPECT_EQ(doc.editor.opened, (Strings{"text", "line", "box", "bitmap", "imageBox", "barCodeBox", "regMark",
                                          "textBox", "checkBox"}));
    EXPECT_TRUE(doc.m_undoRecords.empty());
}
