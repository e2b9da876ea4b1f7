// The item settings dialogs driven through their controls: value-set names,
// the choice among a check box's values, the fields' points and the parts of
// the image name.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/listbox.h>

#include "formmodel/formsdoc.h"
#include "platform/wxtext.h"
#include "shell/dataexchange.h"
#include "shell/itemsettingsdlgs.h"
#include "shell/selitemsdlg.h"
#include "testsupport/modaldriver.h"
#include "testsupport/testfolder.h"

namespace {

using ordavo::testsupport::Press;

// Resets the return code to 0 first, so a press that the dialog refuses leaves 0 instead of the
// wxID_OK of an earlier press; the `taken` dialog below is pressed three times and relies on this.
int PressOK(wxDialog& dialog)
{
    dialog.SetReturnCode(0);
    Press(dialog, wxID_OK);
    return dialog.GetReturnCode();
}

// Builds a form document whose items all sit on page 1, each with given points and an optional
// group.
class ItemSettingsTest : public ProgramFolderTest {
protected:
    // Adds a text field at height y with the given points and group. The tests place groups by y,
    // for example group A at 3 above group B at 6, and expect only the top group's fields to be
    // offered.
    CTextBox* Field(const char* name, int points, double y, const char* group = "")
    {
        TextBoxAttributes t = TextBoxAttributes::NewField();
        t.m_fieldName = name;
        t.m_y = y;
        CTextBox* box = doc.AddTextBox(t, 1);
        box->m_points = points;
        box->SetGroupName(group);
        return box;
    }
    // Adds a check box with the values "Yes;No", placed, scored and grouped like Field.
    CCheckBox* Check(const char* name, int points, double y, const char* group = "")
    {
        CheckBoxAttributes c;
        c.m_fieldName = name;
        c.m_labels = "Yes;No";
        c.m_y = y;
        CCheckBox* box = doc.AddCheckBox(c, 1);
        box->m_points = points;
        box->SetGroupName(group);
        return box;
    }
    CFormsDoc doc;
};

} // namespace

TEST_F(ItemSettingsTest, SelectItemsMatchesThePreselectionInAnyCaseAndAnswersInListOrder)
{
    struct Case {
        bool multiple;
        std::string preselected;
        std::vector<int> clicked; // entries selected by the user before OK
        std::string result;
    };
    // Preselections match regardless of case and ignore names not in the list, so "GREEN;Pink"
    // gives "Green". In single-choice mode the last match wins ("red;blue" gives "Blue"). Answers
    // follow list order, not click order: clicks 2 then 0 give "Red;Blue".
    for (const Case& c : {Case{false, "green", {}, "Green"}, Case{false, "red;blue", {}, "Blue"},
                          Case{true, "", {2, 0}, "Red;Blue"}, Case{true, "GREEN;Pink", {}, "Green"},
                          Case{true, "", {}, ""}}) {
        CSelItemsDlg dialog("Red;Green;Blue", c.preselected, c.multiple, nullptr);
        // In multiple mode each SetSelection adds to the selection; with no preselection and no
        // clicks the answer is empty.
        for (int i : c.clicked)
            dialog.List()->SetSelection(i);
        ASSERT_EQ(PressOK(dialog), wxID_OK);
        EXPECT_EQ(dialog.m_result, c.result) << c.preselected;
    }
}

TEST_F(ItemSettingsTest, SaveValueSetOffersNewOrExpectedAndRefusesANameInUse)
{
    doc.m_valueSetNames = {"Monday"};
    CSaveValueSetDlg expected(doc, true, nullptr);
    // In save mode, with one existing set, entry 1 of the combo is expected to answer "<Expected
    // Values>".
    auto* sets = static_cast<wxComboBox*>(expected.FindWindow(CSaveValueSetDlg::kSetsId));
    sets->SetSelection(1);
    ASSERT_EQ(PressOK(expected), wxID_OK);
    EXPECT_EQ(expected.m_chosenName, "<Expected Values>");

    CSaveValueSetDlg taken(doc, true, nullptr);
    SetControlText(taken.FindWindow(CSaveValueSetDlg::kNameId), "Monday");
    // A name already in the list is refused with a message and the dialog stays open.
    EXPECT_NE(PressOK(taken), wxID_OK);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0], "The value set name already exists, please choose a new name!");
    SetControlText(taken.FindWindow(CSaveValueSetDlg::kNameId), "<NEW>"); // the list's own entry while sets exist
    EXPECT_NE(PressOK(taken), wxID_OK);
    ASSERT_EQ(m_messages.Texts().size(), 2u);
    EXPECT_EQ(m_messages.Texts()[1], m_messages.Texts()[0]);
    SetControlText(taken.FindWindow(CSaveValueSetDlg::kNameId), ""); // an empty name is a name
    ASSERT_EQ(PressOK(taken), wxID_OK);
    EXPECT_EQ(taken.m_chosenName, "");

    // With false the dialog loads instead of saving. Pressing OK without a choice answers the
    // first existing set.
    CSaveValueSetDlg pick(doc, false, nullptr);
    EXPECT_EQ(pick.GetTitle(), "Select value set to load");
    ASSERT_EQ(PressOK(pick), wxID_OK);
    EXPECT_EQ(pick.m_chosenName, "Monday");
}

TEST_F(ItemSettingsTest, PointsShowTheLargestOfTheSelectionAndApplyToAllOfIt)
{
    CTextBox* five = Field("Five", 5, 1);
    CCheckBox* twenty = Check("Twenty", 20, 2);
    Field("Grouped", 1, 3, "A");
    Field("Lower", 1, 6, "B");            // of a group below the top one: not listed
    CCheckBox* anyGroup = Check("Boxed", 0, 7, "B"); // check boxes of any group are
    doc.RebuildGroupList();

    // Expected listing for this document: sorted by name, check boxes of any group, fields
    // ungrouped or of the top group. Total 26 = Boxed 0 + Five 5 + Grouped 1 + Twenty 20.
    CItemPointsDlg dialog(doc, nullptr);
    wxListBox* fields = dialog.Fields();
    std::vector<std::string> listed;
    for (unsigned i = 0; i < fields->GetCount(); ++i)
        listed.push_back(FromWx(fields->GetString(i)));
    EXPECT_EQ(listed, (std::vector<std::string>{"Boxed", "Five", "Grouped", "Twenty"}));
    EXPECT_EQ(ControlText(dialog.FindWindow(CItemPointsDlg::kTotalId)), "26");

    fields->SetSelection(fields->FindString("Five"));
    fields->SetSelection(fields->FindString("Twenty"));
    // Called directly because SetSelection sends no selection event; with Five (5) and Twenty (20)
    // selected the shown points are the larger, 20.
    dialog.OnSelChangeFields();
    EXPECT_EQ(ControlText(dialog.FindWindow(CItemPointsDlg::kItemPointsId)), "20");
    SetControlText(dialog.FindWindow(CItemPointsDlg::kItemPointsId), "10");
    EXPECT_TRUE(dialog.OnApply());
    // Apply changes only the dialog's total: 10 + 10 + 1 + 0 = 21.
    EXPECT_EQ(ControlText(dialog.FindWindow(CItemPointsDlg::kTotalId)), "21");
    EXPECT_EQ(five->m_points, 5); // only OK writes

    SetControlText(dialog.FindWindow(CItemPointsDlg::kItemPointsId), "101");
    // 101 is refused with one message and nothing is applied.
    EXPECT_FALSE(dialog.OnApply());
    EXPECT_EQ(m_messages.Texts().size(), 1u);
    SetControlText(dialog.FindWindow(CItemPointsDlg::kItemPointsId), "10");
    ASSERT_EQ(PressOK(dialog), wxID_OK);
    EXPECT_EQ(five->m_points, 10);
    EXPECT_EQ(twenty->m_points, 10);
    EXPECT_EQ(anyGroup->m_points, 0);
}

TEST_F(ItemSettingsTest, ImageNamePartsOfferTheFieldsOfTheTopGroupAndDefaultWhenEmpty)
{
    Field("Surname", 0, 1);
    Field("Lower", 0, 6, "B");
    Field("Top", 0, 3, "A");
    doc.RebuildGroupList();
    // The six parts go in as given. The expected result shows an empty second part defaulting to
    // "[Current Date Time]", the other empty parts to "[None]", and the unknown name "missing"
    // cleared to "".
    CSetImageSaveName dialog(doc, {"Surname", "", "", "missing", "", ""}, nullptr);
    auto* first = static_cast<wxComboBox*>(dialog.FindWindow(CSetImageSaveName::kPartIds[0]));
    std::vector<std::string> offered;
    for (unsigned i = 0; i < first->GetCount(); ++i)
        offered.push_back(FromWx(first->GetString(i)));
    std::sort(offered.begin(), offered.end());
    // A grouped field by the name it is looked up by, its group's with it.
    EXPECT_EQ(offered, (std::vector<std::string>{"Surname", "Top:A", "[Current Date Time]", "[Form Name]", "[None]"}));
    // Every combo shows its longest entry whole.
    for (const int id : CSetImageSaveName::kPartIds) {
        auto* combo = static_cast<wxComboBox*>(dialog.FindWindow(id));
        // The 40 pixels leave room for the drop-down button beside the longest entry.
        EXPECT_GT(combo->GetSize().GetWidth(), combo->GetTextExtent("[Current Date Time]").GetWidth() + 40);
    }
    ASSERT_EQ(PressOK(dialog), wxID_OK);
    EXPECT_EQ(dialog.m_parts,
              (std::array<std::string, 6>{"Surname", "[Current Date Time]", "[None]", "", "[None]", "[None]"}));
}
