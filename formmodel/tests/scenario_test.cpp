// A designer session on the form model: a blank form with its marks, title
// and a free form ID; then add, group, duplicate, delete, undo, redo, save
// and reload, with the item list checked after each step.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/services/messagebox.h"
#include "scripteditor.h"
#include "testsupport/itemhost.h"

namespace {

using Strings = std::vector<std::string>;

// The rectangles drawing would compute, for the classes this session uses
// (half an inch high from each item's position).
void LayOut(CFormsDoc& doc)
{
    for (const auto& item : doc.m_items) {
        double x, y;
        GetItemPosition(*item, x, y);
        if (auto* m = dynamic_cast<CRegMark*>(item.get()))
            item->m_rect = RECT{TruncToInt(1000 * (x - m->m_radius3)), TruncToInt(1000 * (y - m->m_radius3)),
                                TruncToInt(1000 * (x + m->m_radius3)), TruncToInt(1000 * (y + m->m_radius3))};
        else
            item->m_rect = RECT{TruncToInt(1000 * x), TruncToInt(1000 * y), TruncToInt(1000 * x) + 1000,
                                TruncToInt(1000 * y) + 500};
        item->m_recalc = FALSE;
    }
}

} // namespace

TEST(DesignerSession, BlankFormToSavedFormAndBack)
{
    ProfileSandbox profile;
    MessageRecorder messages;
    TestDoc doc;
    doc.catalogue.Add("Intake", "0001");
    doc.catalogue.Add("Exit", "0002");
    doc.catalogue.Add("Audit", "0004");

    // A blank form as the designer first shows it.
    doc.OnNewDocument();
    doc.PrepareBlankForm();
    EXPECT_EQ(Names(doc), (Strings{"TopLeft1", "TopRight1", "BottomLeft1", "FormTitle1", "FormIDNumber1"}));
    EXPECT_EQ(doc.GetFormIDNumber(), "0003");

    // Add a box, a text box and a check box through their dialogs.
    doc.editor.centre = POINT{2000, 3000};
    doc.editor.box = [](BoxDialogData& d) {
        d.width = 1;
        d.height = 0.5;
        d.penWidth = 10;
        return true;
    };
    doc.editor.textBox = [](TextBoxAttributes& d) {
        d.m_fieldName = "Qty";
        d.m_x = 1;
        d.m_y = 4;
        return true;
    };
    doc.editor.checkBox = [](CheckBoxAttributes& d) {
        d.m_fieldName = "Paid";
        d.m_labels = "Yes;No";
        d.m_x = 4;
        d.m_y = 4;
        return true;
    };
    doc.DeselectAll();
    ASSERT_TRUE(doc.EditBox(nullptr));
    doc.DeselectAll();
    ASSERT_TRUE(doc.EditTextBox(nullptr));
    doc.DeselectAll();
    ASSERT_TRUE(doc.EditCheckBox(nullptr));
    LayOut(doc);
    EXPECT_EQ(Names(doc),
              (Strings{"TopLeft1", "TopRight1", "BottomLeft1", "FormTitle1", "FormIDNumber1", "Box", "Qty", "Paid"}));

    // Group the two fields (marks and form-ID box cannot be selected into it).
    doc.DeselectAll();
    for (const auto& item : doc.m_items)
        doc.SelectItem(item.get(), item->m_name == "Qty" || item->m_name == "Paid" || item->m_name == "TopLeft1");
    ASSERT_TRUE(doc.GroupSelected());
    EXPECT_EQ(Names(doc), (Strings{"TopLeft1", "TopRight1", "BottomLeft1", "FormTitle1", "FormIDNumber1", "Box",
                                   "Qty:0", "Paid:0"}));

    // Duplicate the group below itself.
    auto duplicate = std::make_unique<CUndoRecord>(UndoKind::Delete);
    ASSERT_TRUE(doc.DuplicateGroup(duplicate.get(), 1, TRUE));
    doc.PushUndo(std::move(duplicate));
    EXPECT_EQ(Names(doc), (Strings{"TopLeft1", "TopRight1", "BottomLeft1", "FormTitle1", "FormIDNumber1", "Box",
                                   "Qty:0", "Paid:0", "Qty:1", "Paid:1"}));
    EXPECT_DOUBLE_EQ(dynamic_cast<CTextBox&>(*doc.FindItem("Qty:1")).m_y, 4.5);

    // Delete the box, undo, redo.
    doc.DeselectAll();
    doc.SelectItem(doc.FindItem("Box"), TRUE);
    DeleteSelection(doc);
    const Strings withoutBox = {"TopLeft1", "TopRight1", "BottomLeft1", "FormTitle1", "FormIDNumber1",
                                "Qty:0",    "Paid:0",    "Qty:1",       "Paid:1"};
    EXPECT_EQ(Names(doc), withoutBox);
    doc.Undo();
    EXPECT_EQ(Names(doc), (Strings{"TopLeft1", "TopRight1", "BottomLeft1", "FormTitle1", "FormIDNumber1", "Box",
                                   "Qty:0", "Paid:0", "Qty:1", "Paid:1"}));
    doc.Redo();
    EXPECT_EQ(Names(doc), withoutBox);
    EXPECT_EQ(doc.m_groups.size(), 2u);

    // Save and reload.
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "ordavo-session.crf";
    doc.SaveFile(file.string());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    TestDoc reloaded;
    reloaded.LoadFile(file.string());
    EXPECT_EQ(Names(reloaded), withoutBox);
    EXPECT_EQ(reloaded.GetFormIDNumber(), "0003");
    EXPECT_EQ(reloaded.m_formTitle, "New Form");
    ASSERT_EQ(reloaded.m_groups.size(), 2u);
    EXPECT_EQ(reloaded.m_groups[1]->m_members.size(), 2u);
    for (const auto& item : reloaded.m_items)
        EXPECT_FALSE(item->IsSelected());
    EXPECT_EQ(reloaded.SaveToBytes(), doc.SaveToBytes());
    std::filesystem::remove(file);
}
