// Copy and paste between forms and between runs, grouped items pasted as a
// group of their own, templates saved and inserted, and template names from
// report links kept inside the template folder.
#include "designer/tests/designerfixture.h"

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "common/programfolder.h"
#include "database/formtable.h"
#include "designer/addtemplatesdlg.h"
#include "designer/itemfile.h"
#include "shell/commandids.h"
#include "shell/viewcommand.h"
#include "testsupport/modaldriver.h"
#include "testsupport/toolkitinput.h"

namespace {

using Strings = std::vector<std::string>;

// Lists the runtime class name of each item in document order, so a test can compare a form's
// make-up, such as {"CTextBox", "CBox"}, with another's.
std::vector<std::string> Classes(const CFormsDoc& doc)
{
    std::vector<std::string> classes;
    for (const auto& item : doc.m_items)
        classes.push_back(item->GetRuntimeClass()->m_lpszClassName);
    return classes;
}

// A form of two fields, Street and Town, grouped, its group copied.
class CopiedGroupTest : public DesignerTest {
protected:
    // The items are measured before they are selected and grouped. The view is returned after
    // Copy, so the clipboard list and file hold the grouped Street and Town.
    CFormsView* CopyGroupOfStreetAndTown()
    {
        CFormsView* source = EmptyForm();
        CFormsDoc& from = source->Doc();
        AddField(from, "Street", 1, 2);
        AddField(from, "Town", 1, 3);
        source->MeasureItems();
        source->SelectAll();
        Command(source, cmd::GroupSelectedItems);
        Command(source, wxID_COPY);
        return source;
    }
};

} // namespace

TEST_F(DesignerTest, CopyInOneRunPastesInAFreshOneWithUniqueNames)
{
    CFormsView* source = EmptyForm();
    CFormsDoc& from = source->Doc();
    AddField(from, "Name1", 1, 2);
    AddBox(from, "Box", 1, 3);
    source->MeasureItems();
    source->SelectAll();
    Command(source, wxID_COPY);
    // Copy writes the clipboard file at once, under the runtime folder the fixture keeps inside
    // m_tmp.
    EXPECT_TRUE(std::filesystem::exists(m_tmp / "run" / "Ordavo" / "copy.tmp"));

    // With the list emptied, Paste has to go through LoadIfEmpty and rebuild the items from the
    // file.
    designer::DesignerClipboard().Items().clear(); // a new run starts with an empty list
    CFormsView* target = EmptyForm();
    CFormsDoc& to = target->Doc();
    // The target already has a Name1, so the pasted field has to be renamed. Index 0 is this
    // field, and indexes 1 and 2 are the pasted text box and box.
    AddField(to, "Name1", 5, 8);
    Command(target, wxID_PASTE);
    EXPECT_EQ(Classes(to), (Strings{"CTextBox", "CTextBox", "CBox"}));
    auto* pasted = dynamic_cast<CTextBox*>(to.m_items[1].get());
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted->m_name, "Name1");
    // Renaming a pasted field also moves its database field name to the new name.
    EXPECT_EQ(pasted->m_fieldName, pasted->m_name);
    // The box keeps its name because the target has no item called Box.
    EXPECT_EQ(to.m_items[2]->m_name, "Box");
    EXPECT_TRUE(pasted->IsSelected());

    // A second paste gives a second block at the same place, again with unique names.
    Command(target, wxID_PASTE);
    ASSERT_EQ(to.m_items.size(), 5u);
    std::set<std::string> names;
    for (const auto& item : to.m_items)
        names.insert(item->GetDisplayName());
    EXPECT_EQ(names.size(), 5u);
    // The second block lands at the same x as the first: a repeated paste is not offset.
    EXPECT_DOUBLE_EQ(dynamic_cast<CTextBox*>(to.m_items[3].get())->m_x, pasted->m_x);
    // One Undo takes back the whole second paste, two items at once, so the count goes from 5 to
    // 3.
    Command(target, cmd::Undo);
    EXPECT_EQ(to.m_items.size(), 3u);
}

TEST_F(DesignerTest, PasteBeforeAnythingWasEverCopiedLeavesTheFormAsItIs)
{
    designer::DesignerClipboard().Items().clear();
    // With neither list nor file present, LoadIfEmpty succeeds with an empty list, so Paste has
    // nothing to add and nothing to report.
    std::filesystem::remove(designer::ClipboardFilePath());
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    AddField(doc, "Name1", 1, 2);
    const std::size_t items = doc.m_items.size();
    // Clearing the modified flag first lets the test see that this Paste leaves the document
    // untouched.
    view->GetDocument()->Modify(false);
    m_messages.Clear();
    Command(view, wxID_PASTE);
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
    EXPECT_EQ(doc.m_items.size(), items);
    EXPECT_FALSE(view->GetDocument()->IsModified());

    // A clipboard file that is there but damaged still says so.
    std::filesystem::create_directories(designer::ClipboardFilePath().parent_path());
    // Text stands where the file is expected. Because the list is still empty, Paste reads it,
    // LoadItemFile throws, and exactly one message results.
    std::ofstream(designer::ClipboardFilePath()) << "not an item file";
    Command(view, wxID_PASTE);
    EXPECT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(doc.m_items.size(), items);
}

TEST_F(CopiedGroupTest, PastedGroupedItemsArriveAsAGroupOfTheirOwn)
{
    const CFormsDoc& from = CopyGroupOfStreetAndTown()->Doc();
    ASSERT_EQ(from.m_groups.size(), 1u);

    CFormsView* target = EmptyForm();
    CFormsDoc& to = target->Doc();
    AddField(to, "Other", 4, 8);
    Command(target, wxID_PASTE);
    ASSERT_EQ(to.m_items.size(), 3u);
    // The pasted members keep their names because the target only has Other.
    EXPECT_EQ(to.m_items[1]->m_name, "Street");
    EXPECT_EQ(to.m_items[2]->m_name, "Town");
    EXPECT_TRUE(to.m_items[1]->HasGroup());
    EXPECT_EQ(to.m_items[1]->GetGroupName(), to.m_items[2]->GetGroupName());
    ASSERT_EQ(to.m_groups.size(), 1u);
    EXPECT_EQ(to.m_groups[0]->m_members.size(), 2u);
    // Pasting again makes another group.
    Command(target, wxID_PASTE);
    // Even when the names now clash, the second paste still arrives as a new group of its own,
    // making two groups.
    EXPECT_EQ(to.m_groups.size(), 2u);
}

TEST_F(CopiedGroupTest, PastedGroupsGiveNoFieldNameTwiceNorAGroupOfOtherMembers)
{
    CopyGroupOfStreetAndTown();

    struct Case {
        const char* what;
        Strings fields;  // of the target form
        bool grouped;    // the target's fields grouped
    };
    // Two targets are tried: one whose Street clashes with a copied member, and one whose own
    // fields form a group. In both, the pasted members arrive ungrouped and the target's group
    // count is unchanged.
    for (const Case& c : {Case{"an ungrouped Street", {"Street"}, false}, Case{"a group of Qty and Price", {"Qty", "Price"}, true}}) {
        CFormsView* target = EmptyForm();
        CFormsDoc& to = target->Doc();
        double x = 1;
        for (const std::string& name : c.fields)
            AddField(to, name.c_str(), x += 2, 5);
        target->MeasureItems();
        if (c.grouped) {
            target->SelectAll();
            Command(target, cmd::GroupSelectedItems);
            // Deselecting the grouped fields means only pasted items should be selected after the
            // paste.
            to.DeselectAll();
        }
        Command(target, wxID_PASTE);
        ASSERT_EQ(to.m_items.size(), c.fields.size() + 2) << c.what;
        EXPECT_EQ(to.m_groups.size(), c.grouped ? 1u : 0u) << c.what;
        // The copied members arrive as items of their own, under names the form has not got.
        for (std::size_t i = c.fields.size(); i < to.m_items.size(); ++i) {
            EXPECT_FALSE(to.m_items[i]->HasGroup()) << c.what;
            EXPECT_TRUE(to.m_items[i]->IsSelected()) << c.what;
        }
        std::set<std::string> names;
        for (const auto& item : to.m_items)
            names.insert(item->m_name);
        EXPECT_EQ(names.size(), to.m_items.size()) << c.what;
        // Town keeps its name in both cases; the set check above proves that every name in the
        // form is distinct.
        EXPECT_EQ(to.m_items.back()->m_name, "Town") << c.what;
        const std::vector<db::FieldInfo> columns = formdb::FormTableFields(to);
        // The form's table columns must show no layout problem (an empty text) and must include
        // Town.
        EXPECT_EQ(formdb::TableLayoutProblems(columns), "") << c.what;
        EXPECT_TRUE(std::any_of(columns.begin(), columns.end(), [](const auto& f) { return f.name == "Town"; }))
            << c.what;
        // Undo removes both pasted items in one step.
        Command(target, cmd::Undo);
        EXPECT_EQ(to.m_items.size(), c.fields.size()) << c.what;
    }
}

TEST_F(DesignerTest, APastedGroupJoinsTheFormsGroupsOnlyWhenItsFieldsGiveTheSameColumns)
{
    // The enum values 0, 1 and 2 are what to_string prints in the failure labels, for example "0
    // onto 1" for a check box copied onto a text field.
    enum Kind { kCheck, kText, kNumber };
    // A group of "Amount", of the kind given, and "Note".
    const auto groupOf = [this](Kind kind) {
        CFormsView* view = EmptyForm();
        CFormsDoc& doc = view->Doc();
        if (kind == kCheck) {
            // A check-box field named Amount with the labels Yes and No, standing where the other
            // kinds have a text field.
            CheckBoxAttributes c = CheckBoxAttributes::NewField();
            c.m_fieldName = "Amount";
            c.m_labels = "Yes;No";
            c.m_x = 1;
            c.m_y = 2;
            doc.AddCheckBox(c, 1);
        } else {
            AddField(doc, "Amount", 1, 2)->m_fieldFormat = kind == kNumber ? FF_NUMBER : FF_TEXT;
        }
        AddField(doc, "Note", 1, 3);
        view->MeasureItems();
        view->SelectAll();
        Command(view, cmd::GroupSelectedItems);
        return view;
    };
    struct Case {
        Kind copied, formHas;
        bool asGroup;
    };
    // The pasted group stays a group, keeping the name Amount, only when the two Amount fields
    // have the same kind (text on text, check box on check box). With any other pair, the pasted
    // items arrive ungrouped and Amount is renamed.
    for (const Case& c : {Case{kCheck, kText, false}, Case{kText, kCheck, false}, Case{kText, kNumber, false},
                          Case{kText, kText, true}, Case{kCheck, kCheck, true}}) {
        const std::string what = std::to_string(c.copied) + " onto " + std::to_string(c.formHas);
        Command(groupOf(c.copied), wxID_COPY);
        CFormsView* target = groupOf(c.formHas);
        CFormsDoc& to = target->Doc();
        Command(target, wxID_PASTE);
        // Each target holds its own two items plus the two pasted ones. Index 2 is the pasted
        // Amount.
        ASSERT_EQ(to.m_items.size(), 4u) << what;
        EXPECT_EQ(to.m_groups.size(), c.asGroup ? 2u : 1u) << what;
        EXPECT_EQ(to.m_items[2]->HasGroup(), c.asGroup) << what;
        EXPECT_EQ(to.m_items[2]->m_name == "Amount", c.asGroup) << what;
        // Whichever way the paste goes, the resulting table columns show no layout problem.
        EXPECT_EQ(formdb::TableLayoutProblems(formdb::FormTableFields(to)), "") << what;
    }
}

TEST_F(DesignerTest, TemplateSavedFromOneFormInsertsTheSameItemsIntoAnother)
{
    CFormsView* source = EmptyForm();
    CFormsDoc& from = source->Doc();
    AddField(from, "Zip", 1, 2);
    AddBox(from, "Frame", 1, 3);
    from.AddText(TextAttributes{.name = "Caption", .text = "Address", .x = 1, .y = 1.5});
    source->MeasureItems();
    source->SelectAll();
    Command(source, cmd::GroupSelectedItems); // template items arrive ungrouped
    std::filesystem::create_directories(PathFromText(TemplateFolder()));
    const std::filesystem::path file = PathFromText(TemplateFolder()) / "Address.fit";
    // A template saved in the root of the template folder is listed under the category Standard.
    ASSERT_TRUE(source->SaveTemplate(file));

    CFormsView* target = EmptyForm();
    CFormsDoc& to = target->Doc();
    // AddCustomTemplate opens the templates dialog. The template's title is its file name without
    // .fit.
    target->AddCustomTemplate();
    CAddTemplatesDlg* dialog = target->TemplatesDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Categories()->GetStringSelection(), "Standard");
    ASSERT_EQ(dialog->Templates()->GetCount(), 1u);
    EXPECT_EQ(dialog->Templates()->GetString(0), "Address");
    dialog->Templates()->SetSelection(0);
    dialog->AddSelected();
    // Inserted into an empty form, the template keeps every class and name in the order they were
    // saved.
    EXPECT_EQ(Classes(to), Classes(from));
    for (std::size_t i = 0; i < to.m_items.size(); ++i) {
        EXPECT_EQ(to.m_items[i]->m_name, from.m_items[i]->m_name);
        EXPECT_FALSE(to.m_items[i]->HasGroup());
    }
    // Two pastes of a template in a row land on the same spot under new names.
    target->InsertTemplate(file);
    EXPECT_EQ(to.m_items.size(), 6u);
    EXPECT_NE(to.m_items[3]->m_name, "Zip");
}

TEST_F(DesignerTest, TemplatesWhoseExtensionIsInCapitalsAreListedAndAdded)
{
    CFormsView* source = EmptyForm();
    AddBox(source->Doc(), "Frame", 1, 3);
    source->MeasureItems();
    source->SelectAll();
    const std::filesystem::path folder = PathFromText(TemplateFolder());
    std::filesystem::create_directories(folder / "Letters");
    // One template goes in the root and one in the Letters subfolder, each with a differently
    // capitalised extension.
    for (const char* file : {"Header.FIT", "Letters/Footer.Fit"})
        ASSERT_TRUE(source->SaveTemplate(folder / file));

    CFormsView* target = EmptyForm();
    target->AddCustomTemplate();
    CAddTemplatesDlg* dialog = target->TemplatesDialog();
    std::size_t added = 0;
    for (const auto& [category, title] : {std::pair{"Standard", "Header"}, std::pair{"Letters", "Footer"}}) {
        ASSERT_TRUE(dialog->Categories()->SetStringSelection(category));
        // The category is selected in code, so FillTemplates is called explicitly to list it.
        dialog->FillTemplates();
        ASSERT_EQ(dialog->Templates()->GetCount(), 1u) << category;
        EXPECT_EQ(dialog->Templates()->GetString(0), title);
        dialog->Templates()->SetSelection(0);
        m_messages.Clear();
        dialog->AddSelected();
        EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
        // Each AddSelected adds the one saved box, so the count goes to 1 and then 2.
        EXPECT_EQ(target->Doc().m_items.size(), ++added) << category;
    }
}

TEST_F(DesignerTest, TemplatesAndCategoriesNamedInAnyLettersAreSavedListedAndAdded)
{
    const std::filesystem::path folder = PathFromText(TemplateFolder());
    std::filesystem::create_directories(folder / "Формы");
    // Two templates saved through the file dialog under names of the same
    // length in letters outside cp1252, one typed without its extension.
    ordavo::testsupport::ModalDriver driver;
    // Each step queued on the driver answers the next modal dialog, the save-file dialog, with the
    // typed path. The name typed without .fit still yields a .fit file.
    for (const auto& [typed, box] : {std::pair{"Форма", "One"}, std::pair{"Опрос.fit", "Two"}}) {
        CFormsView* source = EmptyForm();
        AddBox(source->Doc(), box, 1, 3);
        source->MeasureItems();
        source->SelectAll();
        driver.Then([&folder, typed](wxDialog& dialog) {
            return ordavo::testsupport::ChooseFile(dialog, wxString::FromUTF8((folder / typed).string()));
        });
        Command(source, cmd::SaveCustomTemplate);
    }
    // Every queued step was used, so the file dialog appeared for both saves.
    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
    EXPECT_TRUE(std::filesystem::exists(folder / "Форма.fit"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Опрос.fit"));
    // A category folder of such a name holding a template of such a name.
    CFormsView* source = EmptyForm();
    AddBox(source->Doc(), "Three", 1, 3);
    source->MeasureItems();
    source->SelectAll();
    ASSERT_TRUE(source->SaveTemplate(folder / "Формы" / "Анкета.fit"));

    CFormsView* target = EmptyForm();
    target->AddCustomTemplate();
    CAddTemplatesDlg* dialog = target->TemplatesDialog();
    // The categories are Standard and the non-Latin subfolder, listed in that order.
    ASSERT_EQ(dialog->Categories()->GetCount(), 2u);
    EXPECT_EQ(dialog->Categories()->GetString(1).utf8_string(), "Формы");
    for (const auto& [category, titles] :
         {std::pair{0, Strings{"Опрос", "Форма"}}, std::pair{1, Strings{"Анкета"}}}) {
        dialog->Categories()->SetSelection(category);
        dialog->FillTemplates();
        Strings listed;
        for (unsigned i = 0; i < dialog->Templates()->GetCount(); ++i) {
            listed.push_back(dialog->Templates()->GetString(i).utf8_string());
            dialog->Templates()->SetSelection(static_cast<int>(i));
            dialog->AddSelected();
        }
        EXPECT_EQ(listed, titles) << category;
    }
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
    EXPECT_EQ(Names(target->Doc()), (Strings{"Two", "One", "Three"}));
}

TEST_F(DesignerTest, TemplateCategoriesWithoutTemplatesAreDropped)
{
    const std::filesystem::path folder = PathFromText(TemplateFolder());
    std::filesystem::create_directories(folder / "Letters");
    std::filesystem::create_directories(folder / "Invoices.2024");
    CFormsView* view = EmptyForm();
    AddBox(view->Doc(), "Frame", 1, 3);
    view->MeasureItems();
    view->SelectAll();
    ASSERT_TRUE(view->SaveTemplate(folder / "Invoices.2024" / "Frame.fit"));
    view->AddCustomTemplate();
    CAddTemplatesDlg* dialog = view->TemplatesDialog();
    // "Standard" holds no template: it is said and dropped.
    EXPECT_EQ(m_messages.Texts().back(), "Unable to find any valid templates in the selected directory!");
    ASSERT_EQ(dialog->Categories()->GetCount(), 2u);
    EXPECT_EQ(dialog->Categories()->GetString(0), "Invoices.2024");
    // Letters stays although it is empty too: a category is dropped only when it is listed and
    // found to hold no template.
    EXPECT_EQ(dialog->Categories()->GetString(1), "Letters");
    // A folder named with a dot is a category of its whole name, with its templates.
    dialog->Categories()->SetSelection(0);
    m_messages.Clear();
    dialog->FillTemplates();
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
    EXPECT_EQ(dialog->Templates()->GetCount(), 1u);
    // Listing a category that has a template drops nothing.
    EXPECT_EQ(dialog->Categories()->GetCount(), 2u);
}

// The category selected after an empty one is dropped lists nothing until
// the user picks it from the drop-down, also when it is the entry shown
// there; picking another entry looks at that one only.
TEST_F(DesignerTest, TheCategoryShownAfterAnEmptyOneIsDroppedIsListedWhenPicked)
{
    const std::filesystem::path folder = PathFromText(TemplateFolder());
    std::filesystem::create_directories(folder / "Blank");
    std::filesystem::create_directories(folder / "Letters");
    CFormsView* view = EmptyForm();
    AddBox(view->Doc(), "Frame", 1, 3);
    view->MeasureItems();
    view->SelectAll();
    ASSERT_TRUE(view->SaveTemplate(folder / "Letters" / "Frame.fit"));

    CFormsView* target = EmptyForm();
    target->AddCustomTemplate();
    CAddTemplatesDlg* dialog = target->TemplatesDialog();
    // Pumping runs the pending events, so any listing they trigger happens before the state is
    // checked.
    Pump();
    const auto state = [dialog] {
        Strings shown;
        for (unsigned i = 0; i < dialog->Templates()->GetCount(); ++i)
            shown.push_back(dialog->Templates()->GetString(i).utf8_string());
        return dialog->Categories()->GetStringSelection().utf8_string() + " of " +
               std::to_string(dialog->Categories()->GetCount()) + ": " + testing::PrintToString(shown);
    };
    // Each pick clears the messages, chooses the entry through toolkit input as a user would, then
    // pumps so the resulting event is handled.
    const auto pick = [this, dialog](int entry) {
        m_messages.Clear();
        ordavo_test::PickEntry(dialog->Categories()->GetHandle(), entry);
        Pump();
    };
    const std::string none = "Unable to find any valid templates in the selected directory!";
    // At opening, the empty Standard is reported and dropped. Blank then shows without being
    // listed, so no second message appears yet.
    EXPECT_EQ(m_messages.Texts(), Strings{none}); // "Standard"
    EXPECT_EQ(state(), "Blank of 2: {}");
    pick(1);
    EXPECT_EQ(m_messages.Texts(), Strings{});
    EXPECT_EQ(state(), "Letters of 2: { \"Frame\" }");
    // Picking Blank reports it and drops it. Letters becomes the shown entry but stays unlisted.
    pick(0);
    EXPECT_EQ(m_messages.Texts(), Strings{none});
    EXPECT_EQ(state(), "Letters of 1: {}");
    // Picking Letters, already shown, finally lists its template without any message.
    pick(0); // the one entry left, already shown
    EXPECT_EQ(m_messages.Texts(), Strings{});
    ASSERT_EQ(state(), "Letters of 1: { \"Frame\" }");
    dialog->Templates()->SetSelection(0);
    dialog->AddSelected();
    EXPECT_EQ(Names(target->Doc()), Strings{"Frame"});
}

TEST_F(DesignerTest, ReportLinkTemplatesComeOnlyFromTheTemplateFolder)
{
    CFormsView* source = EmptyForm();
    AddBox(source->Doc(), "Frame", 1, 3);
    source->MeasureItems();
    source->SelectAll();
    const std::filesystem::path folder = PathFromText(TemplateFolder());
    std::filesystem::create_directories(folder / "Shapes");
    ASSERT_TRUE(source->SaveTemplate(folder / "Shapes" / "Frame.fit"));
    ASSERT_TRUE(source->SaveTemplate(m_tmp / "Outside.fit"));

    CFormsView* target = EmptyForm();
    // A report link carries the command name and a backslash-separated path relative to the
    // template folder. Here it resolves to Shapes/Frame.fit.
    CViewCommandEvent link(EVT_ORDAVO_VIEW_COMMAND, "Add Custom Template", "Shapes\\Frame.fit");
    target->ProcessEvent(link);
    EXPECT_EQ(Names(target->Doc()), Strings{"Frame"});
    // This path climbs out of the template folder. The file exists, yet nothing is added and the
    // message names the template folder.
    target->OnReportCommand("Add Custom Template", "..\\..\\Outside.fit");
    EXPECT_EQ(target->Doc().m_items.size(), 1u);
    EXPECT_NE(m_messages.Texts().back().find("not in the template folder"), std::string::npos);
    // Any other command name is ignored, even with a valid template path.
    target->OnReportCommand("Other Command", "Shapes\\Frame.fit");
    EXPECT_EQ(target->Doc().m_items.size(), 1u);
}

TEST_F(DesignerTest, CopyingOnlyAFormIdBoxPastesNothing)
{
    // NewForm, unlike EmptyForm, gives a form that holds a FormIDNumber1 box.
    CFormsView* view = NewForm();
    CFormsDoc& doc = view->Doc();
    view->MeasureItems();
    doc.SelectItem(doc.FindItem("FormIDNumber1"), TRUE);
    Command(view, wxID_COPY);
    // With the list emptied, Paste reads whatever Copy wrote, adds no item and records no undo
    // step.
    designer::DesignerClipboard().Items().clear();
    const std::size_t before = doc.m_items.size();
    Command(view, wxID_PASTE);
    EXPECT_EQ(doc.m_items.size(), before);
    EXPECT_FALSE(Enabled(view, cmd::Undo));
}
