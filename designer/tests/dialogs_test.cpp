// The form's and the items' dialogs reached from the designer: each is driven
// through its controls (no person at the screen) and read back from the form.
#include "designer/tests/designerfixture.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <utility>

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/textentry.h>

#include "database/databasefile.h"
#include "database/formdatabase.h"
#include "documents/formdocument.h"
#include "designer/dialogs/checkboxattrdlg.h"
#include "designer/dialogs/formattribdlg.h"
#include "designer/dialogs/moveitemdlg.h"
#include "designer/dialogs/textboxattrdlg.h"
#include "designer/dialogs/simpleitemdlgs.h"
#include "designer/itemdialogs.h"
#include "platform/db/database.h"
#include "platform/wxtext.h"
#include "shell/commandids.h"
#include "shell/dataexchange.h"
#include "shell/itemsettingsdlgs.h"
#include "testsupport/filechooser.h"
#include "testsupport/modaldriver.h"
#include "testsupport/sampleitems.h"
#include "testsupport/toolkitinput.h"

namespace {

using ordavo::testsupport::ModalDriver;
using ordavo::testsupport::Press;
using Strings = std::vector<std::string>;
using Id = CFormAttribDlg::Id;

// OK as a click on it: the dialog's answer, or Cancel when OK refused to close.
int PressOK(wxDialog& dialog)
{
    // The return code is cleared first so that a code left from an earlier close cannot read as
    // OK; only when the click on OK actually ends the dialog does the code become wxID_OK, and a
    // refusal leaves 0, which maps to Cancel.
    dialog.SetReturnCode(0);
    Press(dialog, wxID_OK);
    return dialog.GetReturnCode() == wxID_OK ? wxID_OK : wxID_CANCEL;
}

std::string Text(wxDialog& dialog, int id)
{
    // Looks the control up by its id among the dialog's children and reads whatever text it shows,
    // so a case can compare the shown value as a plain string.
    return ControlText(dialog.FindWindow(id));
}

void Type(wxDialog& dialog, int id, const std::string& text)
{
    // Puts the text into the control found by id, as if typed, so that the dialog's own OK
    // handling reads and checks it.
    SetControlText(dialog.FindWindow(id), text);
}

// Typing text the program's own text may not hold.
void TypeUtf8(wxDialog& dialog, int id, const char* utf8)
{
    // The reference dynamic_cast throws std::bad_cast if the id names a control that holds no text
    // entry; ChangeValue sets the text without sending a text-change event.
    dynamic_cast<wxTextEntry&>(*dialog.FindWindow(id)).ChangeValue(wxString::FromUTF8(utf8));
}

// Each test here runs with the attribute dialogs installed, so Edit and Add commands open real
// dialogs that the driver answers.
class DialogsTest : public DesignerTest {
protected:
    // The factory is set for the fixture's lifetime and reset to empty in the destructor, so no
    // dialog factory is left behind when the fixture goes.
    DialogsTest() { SetItemDialogsFactory(AttributeDialogsFor); }
    ~DialogsTest() override { SetItemDialogsFactory({}); }

    // Opens Form Attributes and runs step on it.
    void FormAttributes(CFormsView* view, ModalDriver::Step step)
    {
        // The step has to be queued before the command, since the dialog runs modally inside
        // Command and the driver plays the step as it opens; AllStepsTaken then shows the dialog
        // really opened.
        m_driver.Then(std::move(step));
        Command(view, cmd::FormAttributes);
        EXPECT_TRUE(m_driver.AllStepsTaken());
    }

    // Holds the queued steps, each played against the next modal dialog to open, in order; a step
    // may queue another for a dialog it opens itself, such as a file chooser or the colour dialog.
    ModalDriver m_driver;
};

} // namespace

TEST_F(DialogsTest, FormAttributesOpensWithThePageSizeOfTheFormOrCustomSize)
{
    struct Case {
        int width, height;
        std::string size, shownWidth, shownHeight;
    };
    // Exactly 8500 by 11000 matches Letter; one unit more falls to Custom Size and shows 11.001;
    // A4's width and height are shown from the named size (8.267717 and 11.692913) rather than
    // from the stored 8267 and 11692.
    for (const Case& c : {Case{8500, 11000, "Letter (8.5x11)", "8.5", "11."},
                          Case{8500, 11001, "Custom Size", "8.5", "11.001"},
                          Case{8267, 11692, "A4 (21x29.7)", "8.267717", "11.692913"}}) {
        CFormsView* view = NewForm();
        view->Doc().m_width = c.width;
        view->Doc().m_height = c.height;
        FormAttributes(view, [&](wxDialog& d) {
            EXPECT_EQ(FromWx(static_cast<wxComboBox*>(d.FindWindow(Id::kFormSize))->GetStringSelection()), c.size);
            EXPECT_EQ(Text(d, Id::kWidth), c.shownWidth) << c.size;
            EXPECT_EQ(Text(d, Id::kHeight), c.shownHeight) << c.size;
            // The width box is editable only for Custom Size; a named size fixes its width and
            // height.
            EXPECT_EQ(d.FindWindow(Id::kWidth)->IsEnabled(), c.size == "Custom Size");
            return wxID_CANCEL;
        });
    }
}

TEST_F(DialogsTest, FormAttributesOkWithoutAChangeKeepsACustomSizeTheMarginsAndTheGrid)
{
    struct Case {
        int width, height;
        bool metric;
    };
    // 8.03 in and 20.32 cm (8 in) come back from their text a hair under the
    // whole unit; 1.27 cm comes back a hair under 0.5 in.
    for (const Case& c : {Case{8030, 10000, false}, Case{8000, 10000, true}, Case{8400, 10000, false},
                          Case{8500, 11001, true}}) {
        // Each form pairs a width with a unit whose text reads back a hair off (see the comment
        // above), so the case fails if OK parses the shown text back instead of keeping the stored
        // value.
        CFormsView* view = NewForm();
        CFormsDoc& doc = view->Doc();
        doc.m_width = c.width;
        doc.m_height = c.height;
        doc.m_metricUnits = c.metric;
        doc.m_leftMargin = 0.5;
        doc.m_topMargin = 0.225;
        doc.m_rightMargin = 1.0;
        doc.m_bottomMargin = 0.275;
        doc.m_gridSize = 0.225;
        // OK with nothing typed: every value checked below must come back exactly, to the last
        // bit, hence EXPECT_EQ on doubles rather than EXPECT_NEAR.
        FormAttributes(view, [](wxDialog& d) { return PressOK(d); });
        SCOPED_TRACE(c.metric ? "cm" : "in");
        EXPECT_EQ(doc.m_width, c.width);
        EXPECT_EQ(doc.m_height, c.height);
        EXPECT_EQ(doc.m_leftMargin, 0.5);
        EXPECT_EQ(doc.m_topMargin, 0.225);
        EXPECT_EQ(doc.m_rightMargin, 1.0);
        EXPECT_EQ(doc.m_bottomMargin, 0.275);
        EXPECT_EQ(doc.m_gridSize, 0.225);
    }
}

TEST_F(DialogsTest, FormAttributesRefusesWhatThePartsRefuseAndStoresWhatTheyAccept)
{
    struct Case {
        const char* what;
        std::function<void(wxDialog&)> set;
        bool accepted;
        std::string message; // the start of the refusal
    };
    // SetSelection on a combo box sends no selection event, so OnPageSize is called by hand to let
    // the dialog enable the width and height boxes before they are typed into.
    auto custom = [](wxDialog& d, const char* w, const char* h) {
        auto* size = static_cast<wxComboBox*>(d.FindWindow(Id::kFormSize));
        size->SetSelection(formdialogs::kCustomSize);
        static_cast<CFormAttribDlg&>(d).OnPageSize();
        Type(d, Id::kWidth, w);
        Type(d, Id::kHeight, h);
    };
    // A refused case names only the start of its message, matched with rfind(prefix, 0) == 0, a
    // starts-with test; an accepted case expects no message at all.
    const std::vector<Case> cases{
        {"9 x 9 in", [&](wxDialog& d) { custom(d, "9", "9"); }, false, "Form width and height cannot both"},
        {"8.5 x 14 in", [&](wxDialog& d) { custom(d, "8.5", "14"); }, true, ""},
        {"a word, a blank and digits", [](wxDialog& d) { Type(d, Id::kDatabaseName, "Clients 2024"); }, true, ""},
        {"a hyphen", [](wxDialog& d) { Type(d, Id::kDatabaseName, "Clients-2024"); }, false,
         "Database name can only contain"},
        {"no database name", [](wxDialog& d) { Type(d, Id::kDatabaseName, ""); }, false,
         "Please enter a database name"},
        {"11 pages", [](wxDialog& d) { Type(d, Id::kPages, "11"); }, false, "Please enter a whole number between 1"},
        {"a letter in the form ID", [](wxDialog& d) { Type(d, Id::kFormId, "7a"); }, false, "Please enter only"},
        {"a 3 in margin", [](wxDialog& d) { Type(d, Id::kLeft, "3"); }, false, "Please enter a number between 0"},
        // Metric Units converts what reads as a number and leaves the rest as typed.
        {"a grid size with a decimal comma, then Metric Units",
         [](wxDialog& d) {
             Type(d, Id::kGridSize, "0,05");
             static_cast<wxCheckBox*>(d.FindWindow(Id::kMetric))->SetValue(true);
             static_cast<CFormAttribDlg&>(d).OnMetric();
             EXPECT_EQ(Text(d, Id::kGridSize), "0,05");
         },
         false, "Please enter a number."},
        // A password keeps every letter it is typed with, or it is refused.
        {"a Cyrillic password",
         [](wxDialog& d) { TypeUtf8(d, Id::kPassword, "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c"); }, false,
         "The password can hold only"},
        {"a Greek password",
         [](wxDialog& d) { TypeUtf8(d, Id::kPassword, "\xce\xba\xce\xbb\xce\xb5\xce\xb9\xce\xb4\xce\xaf"); }, false,
         "The password can hold only"},
        {"the euro sign", [](wxDialog& d) { TypeUtf8(d, Id::kPassword, "\xe2\x82\xac"); }, true, ""},
        {"a-umlaut and quotes", [](wxDialog& d) { TypeUtf8(d, Id::kPassword, "\xc3\xa4'\""); }, true, ""},
        // So does the form's title, which the form file keeps in cp1252.
        {"a Polish title", [](wxDialog& d) { TypeUtf8(d, Id::kTitle, "\xc5\x81\xc3\xb3\x64\xc5\xba"); }, false,
         "The text can hold only the letters and signs of Western European languages."},
        {"a French title", [](wxDialog& d) { TypeUtf8(d, Id::kTitle, "Caf\xc3\xa9 \xe2\x82\xac"); }, true, ""},
    };
    // Each case gets a new form and a cleared message list, so one case's refusal cannot be
    // counted against the next.
    for (const Case& c : cases) {
        CFormsView* view = NewForm();
        m_messages.Clear();
        // Taken before the dialog runs, so a refused case can show that no part of the dialog was
        // stored, the database name being the value checked.
        const std::string before = view->Doc().m_databaseName;
        FormAttributes(view, [&](wxDialog& d) {
            c.set(d);
            const int answer = PressOK(d);
            EXPECT_EQ(answer == wxID_OK, c.accepted) << c.what;
            return answer;
        });
        if (c.accepted) {
            EXPECT_TRUE(m_messages.Texts().empty()) << c.what;
        } else {
            // A refused OK must show one message and keep the dialog open; the step then returns
            // the Cancel from PressOK, which closes it.
            ASSERT_EQ(m_messages.Texts().size(), 1u) << c.what;
            EXPECT_EQ(m_messages.Texts()[0].rfind(c.message, 0), 0u) << c.what << ": " << m_messages.Texts()[0];
            EXPECT_EQ(view->Doc().m_databaseName, before) << c.what;
        }
    }
}

TEST_F(DialogsTest, FormAttributesPadsTheFormIdAndStoresTheDatabaseSettings)
{
    CFormsView* view = NewForm();
    FormAttributes(view, [](wxDialog& d) {
        // A one-digit ID is stored padded with zeros to four digits, 7 becoming 0007.
        Type(d, Id::kFormId, "7");
        Type(d, Id::kDatabaseName, "Clients 2024");
        Type(d, Id::kPassword, "s3cret");
        return PressOK(d);
    });
    CFormsDoc& doc = view->Doc();
    EXPECT_EQ(doc.GetFormIDNumber(), "0007");
    EXPECT_EQ(doc.m_databaseName, "Clients 2024");
    EXPECT_EQ(doc.m_password, "s3cret");
    EXPECT_TRUE(doc.m_itemsChanged); // a new name is a new database
    EXPECT_TRUE(doc.IsModified());
}

// Starts from a 0.25 in margin and a 0.01 in grid, the first entry of the grid list, as the
// selection index 0 below shows.
TEST_F(DialogsTest, MetricUnitsConvertsEveryLengthAndTheGridListBothWays)
{
    CFormsView* view = NewForm();
    view->Doc().m_leftMargin = 0.25;
    view->Doc().m_gridSize = 0.01;
    view->Doc().m_gridShowEvery = 3;
    FormAttributes(view, [](wxDialog& d) {
        auto& dialog = static_cast<CFormAttribDlg&>(d);
        auto* grid = static_cast<wxComboBox*>(d.FindWindow(Id::kGridSize));
        EXPECT_EQ(FromWx(static_cast<wxComboBox*>(d.FindWindow(Id::kShowEvery))->GetValue()), "1");
        EXPECT_EQ(grid->GetSelection(), 0);

        // Ticking the box programmatically sends no event, so OnMetric is called by hand; it
        // converts each length shown: 0.25 in × 2.54 = 0.635 cm, the Letter width 8.5 × 2.54 =
        // 21.59 cm, and the grid entry 0.01 × 2.54 = 0.0254, still at index 0.
        static_cast<wxCheckBox*>(d.FindWindow(Id::kMetric))->SetValue(true);
        dialog.OnMetric();
        EXPECT_EQ(Text(d, Id::kLeft), "0.635");
        EXPECT_EQ(Text(d, Id::kWidth), "21.59");
        EXPECT_EQ(FromWx(grid->GetString(0)), "0.0254");
        EXPECT_EQ(grid->GetSelection(), 0);

        // Unticking converts back to the very texts shown at first, 0.25 and 0.01, not to a
        // rounded product of the centimetre values.
        static_cast<wxCheckBox*>(d.FindWindow(Id::kMetric))->SetValue(false);
        dialog.OnMetric();
        EXPECT_EQ(Text(d, Id::kLeft), "0.25");
        EXPECT_EQ(FromWx(grid->GetValue()), "0.01");

        // Metric Units is left ticked when OK is pressed, so what the form stores is checked after
        // a switch to centimetres.
        static_cast<wxCheckBox*>(d.FindWindow(Id::kMetric))->SetValue(true);
        dialog.OnMetric();
        return PressOK(d);
    });
    // The form keeps inches; it shows centimetres from now on.
    EXPECT_NEAR(view->Doc().m_leftMargin, 0.25, 1e-9);
    EXPECT_NEAR(view->Doc().m_gridSize, 0.01, 1e-9);
    EXPECT_EQ(view->Doc().m_metricUnits, 1);
}

TEST_F(DialogsTest, LengthsLeftAsShownKeepTheirInchesExactlyWhenTheUnitIsSwitched)
{
    struct Case {
        const char* what;
        bool metric;              // the unit the form shows
        std::vector<bool> clicks; // Metric Units ticked or unticked, in turn
    };
    // 0.01 in and 0.25 in read back from their centimetres a hair short.
    for (const Case& c : {Case{"inches to cm", false, {true}}, Case{"cm to inches", true, {false}},
                          Case{"inches to cm and back and to cm", false, {true, false, true}},
                          Case{"cm to inches and back", true, {false, true}}}) {
        CFormsView* view = NewForm();
        CFormsDoc& doc = view->Doc();
        doc.m_metricUnits = c.metric;
        doc.m_leftMargin = 0.25;
        // One third of an inch has more decimals than any shown text keeps, so it survives only if
        // the dialog keeps the untouched inch value rather than reading its text back.
        doc.m_topMargin = 1.0 / 3; // more decimals than shown
        doc.m_rightMargin = 1.0;
        doc.m_bottomMargin = 0.275;
        doc.m_gridSize = 0.01;
        FormAttributes(view, [&](wxDialog& d) {
            // Each click is a tick or untick followed by OnMetric, as the checkbox event would run
            // it; the last click decides the unit the typed right margin is read in.
            for (bool metric : c.clicks) {
                static_cast<wxCheckBox*>(d.FindWindow(Id::kMetric))->SetValue(metric);
                static_cast<CFormAttribDlg&>(d).OnMetric();
            }
            // A length typed anew in the unit now shown is read in that unit.
            Type(d, Id::kRight, c.clicks.back() ? "1.27" : "0.5");
            return PressOK(d);
        });
        SCOPED_TRACE(c.what);
        EXPECT_EQ(doc.m_metricUnits, c.clicks.back() ? 1 : 0);
        // Exact equality: after any number of unit switches a length nobody typed must come back
        // as the same double it started as.
        EXPECT_EQ(doc.m_leftMargin, 0.25);
        EXPECT_EQ(doc.m_topMargin, 1.0 / 3);
        EXPECT_EQ(doc.m_bottomMargin, 0.275);
        EXPECT_EQ(doc.m_gridSize, 0.01);
        // Both typed values mean half an inch: 1.27 cm / 2.54 = 0.5 in, or 0.5 typed in inches;
        // the division may land a hair off, hence the tolerance.
        EXPECT_NEAR(doc.m_rightMargin, 0.5, 1e-9);
    }
}

TEST_F(DialogsTest, ReducingThePagesAsksDeletesTheirItemsAndUndoBringsThemBack)
{
    CFormsView* view = NewForm();
    CFormsDoc& doc = view->Doc();
    FormAttributes(view, [](wxDialog& d) {
        // First widen the new form to three pages, so there are pages whose items a reduction
        // removes.
        Type(d, Id::kPages, "3");
        return PressOK(d);
    });
    ASSERT_EQ(doc.m_pageCount, 3);
    AddBox(doc, "OnOne", 1, 1);
    // The y positions put this box and the next on the second and third pages, as GetItemPage
    // counts them, while OnOne stays on the first.
    AddBox(doc, "OnTwo", 1, 12.25);
    AddBox(doc, "OnThree", 1, 23.5);
    // A group goes whole: Street on page 1 goes with Town on page 2.
    CTextBox* street = AddField(doc, "Street", 3, 2);
    CTextBox* town = AddField(doc, "Town", 3, 12.5);
    view->MeasureItems();
    // Street lies on page 1 and Town on page 2; grouping them makes the reduction take Street
    // along with Town.
    doc.SelectItem(street, TRUE);
    doc.SelectItem(town, TRUE);
    Command(view, cmd::GroupSelectedItems);
    ASSERT_TRUE(street->HasGroup());
    // Read after grouping, since grouping renames the members; the kept name is what must vanish
    // and come back.
    const std::string streetName = street->GetDisplayName();
    doc.DeselectAll();
    m_messages.Clear();
    // Counts every item on pages 2 and 3, the new ones and the form's own marks for those pages
    // alike; Town is among them, Street is not.
    const auto beyondFirstPage = std::count_if(doc.m_items.begin(), doc.m_items.end(),
                                               [&doc](const auto& item) { return doc.GetItemPage(item.get()) > 1; });

    // Declined: the dialog stays open and nothing goes.
    m_messages.Answer(IDNO);
    m_messages.Answer(IDYES);
    FormAttributes(view, [](wxDialog& d) {
        Type(d, Id::kPages, "1");
        // Answered No: the dialog stays open and PressOK gives Cancel; the second PressOK gets Yes
        // and closes it.
        EXPECT_EQ(PressOK(d), wxID_CANCEL);
        return PressOK(d);
    });
    ASSERT_EQ(m_messages.Texts().size(), 2u);
    // The count is every item beyond page 1 plus one: Street, kept on page 1 but deleted with its
    // group.
    EXPECT_EQ(m_messages.Texts()[0], "Reducing the number of pages deletes " + std::to_string(beyondFirstPage + 1) +
                                         " item(s): those on the removed pages and 1 item(s) of their groups on the "
                                         "kept pages (Undo brings them back). Continue?");
    EXPECT_EQ(doc.m_pageCount, 1);
    EXPECT_TRUE(doc.FindItem("OnOne"));
    EXPECT_FALSE(doc.FindItem("OnTwo"));
    EXPECT_FALSE(doc.FindItem("OnThree"));
    EXPECT_FALSE(doc.FindItem(streetName));
    EXPECT_FALSE(doc.FindItem("TopLeft2")); // marks for one page only
    EXPECT_TRUE(doc.FindItem("TopLeft1"));

    // One undo step takes back the page count and every deleted item, group member and page marks
    // included.
    Command(view, cmd::Undo);
    EXPECT_EQ(doc.m_pageCount, 3);
    EXPECT_TRUE(doc.FindItem("OnTwo"));
    EXPECT_TRUE(doc.FindItem("OnThree"));
    EXPECT_TRUE(doc.FindItem("TopLeft3"));
    EXPECT_TRUE(doc.FindItem(streetName));
}

// The view scrolls over the pages the form has after Undo and Redo too, so
// the pages an Undo brings back can be reached.
TEST_F(DialogsTest, UndoAndRedoOfFormAttributesScrollOverThePagesTheFormThenHas)
{
    struct Case {
        const char* what;
        ModalDriver::Step change;
    };
    const std::vector<Case> cases{
        {"3 pages to 1",
         [](wxDialog& d) {
             Type(d, Id::kPages, "1");
             return PressOK(d);
         }},
        {"Letter to a 4x6 index card",
         [](wxDialog& d) {
             static_cast<wxComboBox*>(d.FindWindow(Id::kFormSize))->SetStringSelection("US Index Card (4x6)");
             static_cast<CFormAttribDlg&>(d).OnPageSize();
             return PressOK(d);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFormsView* view = NewForm();
        // Returns the canvas's virtual size as a pair, so both dimensions are compared at once.
        const auto scrollArea = [view] {
            const wxSize size = view->Canvas()->GetVirtualSize();
            return std::pair{size.x, size.y};
        };
        // Every case starts from three pages, so both changes shrink the scroll area.
        FormAttributes(view, [](wxDialog& d) {
            Type(d, Id::kPages, "3");
            return PressOK(d);
        });
        const auto before = scrollArea();
        FormAttributes(view, c.change);
        const auto after = scrollArea();
        // Confirms the change really resized the scroll area; otherwise the Undo and Redo checks
        // below would pass with nothing tested.
        ASSERT_NE(after, before);
        Command(view, cmd::Undo);
        EXPECT_EQ(scrollArea(), before);
        Command(view, cmd::Redo);
        EXPECT_EQ(scrollArea(), after);
    }
}

TEST_F(DialogsTest, FormColorsDefaultTurnsOffTheDropoutColourAndBlackensTheMarks)
{
    CFormsView* view = NewForm();
    CFormsDoc& doc = view->Doc();
    // Non-default colours on both the dropout and the registration marks, so the Default button
    // has something to reset.
    doc.m_dropoutColor = RGB(255, 0, 0);
    doc.m_customDropout = 1;
    doc.SetRegMarkColor(RGB(0, 0, 255));
    // Cleared so that the modified flag checked at the end can only come from the colour dialog.
    doc.SetModifiedFlag(FALSE);
    m_driver.Then([](wxDialog& d) {
        Press(d, CFormColorsDlg::kDefault);
        return PressOK(d);
    });
    Command(view, cmd::FormColors);
    EXPECT_EQ(doc.m_dropoutColor, CFormColorsDlg::kNoDropout);
    EXPECT_EQ(doc.m_customDropout, 0);
    // 0 is RGB(0, 0, 0), black: the Default button blackens the marks as well as clearing the
    // dropout colour.
    EXPECT_EQ(doc.FindItem("TopLeft1")->GetColor(), 0u);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DialogsTest, EditingABoxGoesThroughItsDialogAndUndoWithTheValueEditorClosedFirst)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    AddBox(doc, "Box", 1, 1);
    CTextBox* field = AddField(doc, "Name", 1, 3);
    view->MeasureItems();
    doc.SelectItem(field, TRUE);
    Command(view, cmd::EditValue);
    ASSERT_TRUE(view->EditorOpen());

    m_driver.Then([&](wxDialog& d) {
        // By the time the box's dialog shows, the value editor opened above has already been
        // closed.
        EXPECT_FALSE(view->EditorOpen());
        EXPECT_EQ(Text(d, CBoxAttributeDlg::kStartX), "1");
        Type(d, CBoxAttributeDlg::kStartX, "2.5");
        return PressOK(d);
    });
    // Opens the box's dialog straight through EditItem rather than a menu command; the edit still
    // takes an undo step, which the Undo below takes back.
    doc.EditItem(doc.FindItem("Box"));
    EXPECT_TRUE(m_driver.AllStepsTaken());
    EXPECT_DOUBLE_EQ(dynamic_cast<CBox*>(doc.FindItem("Box"))->m_x, 2.5);
    Command(view, cmd::Undo);
    EXPECT_DOUBLE_EQ(dynamic_cast<CBox*>(doc.FindItem("Box"))->m_x, 1.0);
}

TEST_F(DialogsTest, AMetricFormShowsAndTakesCentimetres)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    doc.m_metricUnits = 1;
    AddBox(doc, "Box", 1, 1);
    m_driver.Then([](wxDialog& d) {
        // A box at 1 in shows 2.54 in a metric form; typing 5.08 cm gives 5.08 / 2.54 = 2 in,
        // checked with a tolerance since the division may fall a hair off.
        EXPECT_EQ(Text(d, CBoxAttributeDlg::kStartX), "2.54");
        Type(d, CBoxAttributeDlg::kStartX, "5.08");
        return PressOK(d);
    });
    doc.EditItem(doc.FindItem("Box"));
    EXPECT_NEAR(dynamic_cast<CBox*>(doc.FindItem("Box"))->m_x, 2.0, 1e-9);
}

TEST_F(DialogsTest, EngineSettingsGoToEveryFieldWhenNothingIsSelected)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    CTextBox* a = AddField(doc, "A", 1, 1);
    CTextBox* b = AddField(doc, "B", 1, 3);
    m_driver.Then([](wxDialog& d) {
        // SetValue on a radio button or check box sends no event; the dialog reads the controls
        // when OK is pressed.
        static_cast<wxRadioButton*>(d.FindWindow(CChangeFormEngine::kSecondary))->SetValue(true);
        static_cast<wxCheckBox*>(d.FindWindow(CChangeFormEngine::kStandardFonts))->SetValue(true);
        return PressOK(d);
    });
    Command(view, cmd::EngineSettings);
    // With nothing selected both fields take the settings, each showing the same mask, flags and
    // value font the dialog writes for these choices.
    for (const CTextBox* field : {a, b}) {
        EXPECT_EQ(field->m_engineMask, 2);
        EXPECT_EQ(field->m_charSetFlags, 2);
        EXPECT_EQ(field->m_valueFontName, "Quillet");
    }
}

TEST_F(DialogsTest, ItemSettingsCommandsReadAndWriteTheForm)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    CTextBox* field = AddField(doc, "Name", 1, 1);
    doc.m_imageNamePattern = "";

    // An empty pattern shows the three defaults and OK writes them.
    m_driver.Then([](wxDialog& d) { return PressOK(d); });
    Command(view, cmd::SetImageName);
    // The six parts are joined by ';': the three defaults followed by [None] in each remaining
    // place.
    EXPECT_EQ(doc.m_imageNamePattern, "[Form Name];[Current Date Time];[None];[None];[None];[None]");

    doc.SelectItem(field, TRUE);
    m_driver.Then([](wxDialog& d) {
        Type(d, CSetCharNameDlg::kNamesId, "A;B");
        return PressOK(d);
    });
    Command(view, cmd::SetCharacterNames);
    EXPECT_EQ(field->m_characterNames, "A;B");

    // Save mode lists only the two entries, whatever sets the form has.
    doc.m_valueSetNames = {"First"};
    m_driver.Then([](wxDialog& d) {
        auto* sets = static_cast<wxComboBox*>(d.FindWindow(CSaveValueSetDlg::kSetsId));
        EXPECT_EQ(sets->GetCount(), 2u);
        EXPECT_EQ(FromWx(sets->GetString(0)), "<NEW>");
        // A name typed in save mode is added after the form's existing set names.
        Type(d, CSaveValueSetDlg::kNameId, "Second");
        return PressOK(d);
    });
    Command(view, cmd::SaveValueSet);
    EXPECT_EQ(doc.m_valueSetNames, (Strings{"First", "Second"}));
}

// Undo of an item's edit puts back the item exactly as it was before the edit;
// the commands that change items or form settings without an undo step of
// their own leave nothing to undo, so what they did is never taken away.
TEST_F(DialogsTest, CommandsWithoutAnUndoStepLeaveNoEarlierStepToUndo)
{
    struct Case {
        const char* what;
        int command;
        ModalDriver::Step step;
        std::function<bool(CFormsDoc&)> kept;
    };
    // A is looked up by name at each use, so the checks do not rely on a pointer taken before
    // EditItem or Undo.
    auto field = [](CFormsDoc& doc) { return dynamic_cast<CTextBox*>(doc.FindItem("A")); };
    const std::vector<Case> cases{
        {"Set Field Points", cmd::SetFieldPoints,
         [](wxDialog& d) {
             auto& dialog = static_cast<CItemPointsDlg&>(d);
             // Selects the first entry of the dialog's field list, here the form's only field, and
             // calls OnApply by hand to store the points before OK.
             dialog.Fields()->SetSelection(0);
             Type(d, CItemPointsDlg::kItemPointsId, "10");
             dialog.OnApply();
             return PressOK(d);
         },
         [&](CFormsDoc& doc) { return field(doc)->m_points == 10; }},
        {"Save Value Set", cmd::SaveValueSet,
         [](wxDialog& d) {
             Type(d, CSaveValueSetDlg::kNameId, "S1");
             return PressOK(d);
         },
         [&](CFormsDoc& doc) { return field(doc)->m_valueSets.size() == 1 && doc.m_valueSetNames.size() == 1; }},
        {"Set Character Names", cmd::SetCharacterNames,
         [](wxDialog& d) {
             Type(d, CSetCharNameDlg::kNamesId, "A;B");
             return PressOK(d);
         },
         [&](CFormsDoc& doc) { return field(doc)->m_characterNames == "A;B"; }},
        {"Field Processing Engine Settings", cmd::EngineSettings,
         [](wxDialog& d) {
             static_cast<wxRadioButton*>(d.FindWindow(CChangeFormEngine::kSecondary))->SetValue(true);
             return PressOK(d);
         },
         [&](CFormsDoc& doc) { return field(doc)->m_engineMask == 2; }},
        {"Hide Selected Values", cmd::HideSelectedValues, nullptr,
         [&](CFormsDoc& doc) { return !field(doc)->m_showValue; }},
    };
    for (const Case& c : cases) {
        CFormsView* view = EmptyForm();
        CFormsDoc& doc = view->Doc();
        AddField(doc, "A", 1, 1)->m_textValue = "hello";
        field(doc)->m_showValue = TRUE;
        // An item edit taking an undo step comes first: 8 boxes instead of the 6 AddField sets, so
        // an Undo that still worked would bring the 6 back.
        m_driver.Then([](wxDialog& d) {
            Type(d, CTextBoxAttrDlg::kBoxes, "8");
            return PressOK(d);
        });
        doc.EditItem(field(doc));
        ASSERT_TRUE(Enabled(view, cmd::Undo)) << c.what;
        doc.SelectItem(field(doc), TRUE);
        if (c.step) // a command without a dialog has none
            m_driver.Then(c.step);
        Command(view, c.command);
        EXPECT_TRUE(m_driver.AllStepsTaken()) << c.what;
        ASSERT_TRUE(c.kept(doc)) << c.what;
        // The command under test must have dropped the edit's step, leaving Undo disabled.
        EXPECT_FALSE(Enabled(view, cmd::Undo)) << c.what;
        // The Undo that follows does nothing, so both the command's result and the 8 boxes from
        // the earlier edit remain.
        Command(view, cmd::Undo);
        EXPECT_TRUE(c.kept(doc)) << c.what;
        EXPECT_EQ(field(doc)->m_boxCount, 8) << c.what;
    }
}

TEST_F(DialogsTest, ItemDialogsRefuseAndTakeWhatTheirFieldsAllow)
{
    // Each case adds one item through its command and dialog; a refused OK
    // keeps the dialog open with its one message, and Cancel then adds nothing.
    struct Case {
        const char* what;
        int command;
        bool metric;
        std::function<void(wxDialog&)> set;
        // The sentinel x marks a case whose message text is not compared; only that exactly one
        // message appeared is checked.
        std::string message; // empty: accepted
    };
    const std::string kNotWestern = "The text can hold only the letters and signs of Western European languages.";
    // ASSERT inside a lambda only leaves the lambda, which is why it returns void; a missing entry
    // still fails the test.
    auto select = [](wxDialog& d, int id, const char* entry) {
        auto* combo = static_cast<wxComboBox*>(d.FindWindow(id));
        ASSERT_TRUE(combo->SetStringSelection(entry)) << entry;
    };
    const std::vector<Case> cases{
        {"text box at x 14.5 in", cmd::AddTextbox, false,
         [](wxDialog& d) { Type(d, CTextBoxAttrDlg::kStartX, "14.5"); }, "Please enter a number between 0.25 and 14"},
        {"text box uppercase", cmd::AddTextbox, false,
         [&](wxDialog& d) { select(d, CTextBoxAttrDlg::kCharType, "Alpha Uppercase"); }, ""},
        {"line of width 0", cmd::AddLine, false, [](wxDialog& d) { Type(d, CLineAttributesDlg::kWidth, "0"); },
         "Please enter a whole number between 1 and 100"},
        {"box 20 cm wide", cmd::AddBox, true, [](wxDialog& d) { Type(d, CBoxAttributeDlg::kWidth, "20"); },
         "Please enter a number between 0 and 14"},
        {"box 20 in wide", cmd::AddBox, false, [](wxDialog& d) { Type(d, CBoxAttributeDlg::kWidth, "20"); },
         "Please enter a number between 0 and 14"},
        {"check box without labels", cmd::AddCheckbox, false, [](wxDialog&) {}, "x"},
        // Text the form file cannot keep in cp1252 is refused, not stored as '?'.
        {"text box with a Cyrillic title", cmd::AddTextbox, false,
         [](wxDialog& d) { TypeUtf8(d, CTextBoxAttrDlg::kTitle, "\xd0\x96\xd1\x83\xd0\xba"); }, kNotWestern},
        {"text box with a Polish suggested value", cmd::AddTextbox, false,
         [](wxDialog& d) { TypeUtf8(d, CTextBoxAttrDlg::kSuggested, "\xc5\x81\xc3\xb3\x64\xc5\xba"); },
         kNotWestern},
        {"check box with a Polish title", cmd::AddCheckbox, false,
         [](wxDialog& d) { TypeUtf8(d, CCheckBoxAttributesDlg::kTitle, "\xc5\x81\xc3\xb3\x64\xc5\xba"); },
         kNotWestern},
        {"check box with a Cyrillic label", cmd::AddCheckbox, false,
         [](wxDialog& d) { TypeUtf8(d, CCheckBoxAttributesDlg::kLabel, "\xd0\x96\xd1\x83\xd0\xba"); }, kNotWestern},
        {"static text in Chinese", cmd::AddText, false,
         [](wxDialog& d) { TypeUtf8(d, CTextAttrDlg::kText, "\xe8\xa1\xa8"); }, kNotWestern},
    };
    for (const Case& c : cases) {
        CFormsView* view = EmptyForm();
        CFormsDoc& doc = view->Doc();
        doc.m_metricUnits = c.metric;
        m_messages.Clear();
        m_driver.Then([&](wxDialog& d) {
            c.set(d);
            const int answer = PressOK(d);
            EXPECT_EQ(answer == wxID_OK, c.message.empty()) << c.what;
            return answer;
        });
        Command(view, c.command);
        EXPECT_TRUE(m_driver.AllStepsTaken()) << c.what;
        // An accepted case adds exactly one item; a refused OK keeps the dialog open, the step
        // returns Cancel and nothing is added.
        EXPECT_EQ(doc.m_items.size(), c.message.empty() ? 1u : 0u) << c.what;
        if (c.message.empty()) {
            EXPECT_TRUE(m_messages.Texts().empty()) << c.what;
        } else if (c.message != "x") {
            ASSERT_EQ(m_messages.Texts().size(), 1u) << c.what;
            EXPECT_EQ(m_messages.Texts()[0].rfind(c.message, 0), 0u) << c.what << ": " << m_messages.Texts()[0];
        } else {
            EXPECT_EQ(m_messages.Texts().size(), 1u) << c.what;
        }
        // Of all the cases only text box uppercase is accepted, so it is the one case that leaves
        // a text box here to check.
        const auto* field = doc.m_items.empty() ? nullptr : dynamic_cast<const CTextBox*>(doc.m_items[0].get());
        if (field) {
            EXPECT_EQ(field->m_charMask, 32) << "Alpha Uppercase in individual boxes";
        }
    }
}

TEST_F(DialogsTest, DateEuroLongSetsTheFieldsDependingOnTheType)
{
    CFormsView* view = EmptyForm();
    m_driver.Then([](wxDialog& d) {
        auto& dialog = static_cast<CTextBoxAttrDlg&>(d);
        // Choosing this date format fixes the field at 10 boxes, the length of DD-MM-YYYY, and
        // disables the box count.
        dialog.ChooseFieldFormat(FF_DATE_EURO_LONG);
        EXPECT_EQ(Text(d, CTextBoxAttrDlg::kBoxes), "10");
        EXPECT_FALSE(d.FindWindow(CTextBoxAttrDlg::kBoxes)->IsEnabled());
        EXPECT_TRUE(static_cast<wxCheckBox*>(d.FindWindow(CTextBoxAttrDlg::kIndividualBoxes))->GetValue());
        EXPECT_EQ(Text(d, CTextBoxAttrDlg::kSuggested), "DD-MM-YYYY");
        // Tertiary, stored as engine mask 4 below, as Secondary gave 2 in the engine settings
        // test.
        static_cast<wxRadioButton*>(d.FindWindow(CTextBoxAttrDlg::kTertiary))->SetValue(true);
        return PressOK(d);
    });
    Command(view, cmd::AddTextbox);
    ASSERT_EQ(view->Doc().m_items.size(), 1u);
    const auto* field = dynamic_cast<const CTextBox*>(view->Doc().m_items[0].get());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->m_fieldFormat, FF_DATE_EURO_LONG);
    EXPECT_EQ(field->m_charMask, 2);
    EXPECT_EQ(field->m_engineMask, 4);
}

// The dialog offers the item's own position, and a typed position is where
// the item ends up, whatever its title or alignment draws around it.
TEST_F(DialogsTest, MoveOfOneItemStartsFromItsPositionAndPutsItWhereTyped)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    CText* text = doc.AddText(TextAttributes{.name = "Note", .text = "Note", .x = 3, .y = 2, .alignment = 6 | 0x18});
    text->m_recalc = TRUE;
    CTextBox* field = AddField(doc, "Name", 2, 5);
    view->MeasureItems();
    struct Case { CFormItem* item; const char* x; const char* y; };
    // The dialog must offer each item's own position, 3, 2 for the text and 2, 5 for the field.
    for (const Case c : {Case{text, "3", "2"}, Case{field, "2", "5"}}) {
        SCOPED_TRACE(c.item->GetDisplayName());
        doc.DeselectAll();
        doc.SelectItem(c.item, TRUE);
        m_driver.Then([&c](wxDialog& d) {
            // Compared as parsed numbers so that the dialog's formatting, 3 or 3.0, does not
            // matter.
            EXPECT_EQ(std::stod(Text(d, CMoveItemDeltaDlg::kStartX)), std::stod(c.x));
            EXPECT_EQ(std::stod(Text(d, CMoveItemDeltaDlg::kStartY)), std::stod(c.y));
            Type(d, CMoveItemDeltaDlg::kStartX, "4");
            Type(d, CMoveItemDeltaDlg::kStartY, "6.5");
            return PressOK(d);
        });
        Command(view, cmd::MoveObject);
        double x = 0, y = 0;
        GetItemPosition(*c.item, x, y);
        EXPECT_NEAR(x, 4, 1e-9);
        EXPECT_NEAR(y, 6.5, 1e-9);
    }
}

// Without the grid the item lands on the typed place to the unit, though the
// difference of two inches in doubles may fall a hair short of a whole unit.
TEST_F(DialogsTest, MoveWithoutTheGridLandsExactlyWhereTypedOrByTheTypedAmount)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    doc.m_snapToGrid = FALSE;
    struct Case { double x, y; bool byAmount; const char* typedX; const char* typedY; double endX, endY; };
    // The absolute cases land on the typed place; the by-amount cases add: 3.0 + 2.01 = 5.01 for
    // both axes, and 3.0 − 0.29 = 2.71 with 2.0 + 0.15 = 2.15.
    for (const Case c : {Case{1.0, 1.0, false, "1.15", "1.15", 1.15, 1.15},
                         Case{0.02, 0.02, false, "0.35", "0.35", 0.35, 0.35},
                         Case{1.0, 2.0, false, "3.03", "2.29", 3.03, 2.29},
                         Case{3.0, 3.0, true, "2.01", "2.01", 5.01, 5.01},
                         Case{3.0, 2.0, true, "-0.29", "0.15", 2.71, 2.15}}) {
        SCOPED_TRACE(std::string(c.typedX) + ", " + c.typedY + (c.byAmount ? " by amount" : ""));
        // Cleared each round so the one box can be named B again.
        doc.m_items.clear();
        CBox* box = AddBox(doc, "B", c.x, c.y);
        view->MeasureItems();
        doc.SelectItem(box, TRUE);
        m_driver.Then([&c](wxDialog& d) {
            static_cast<wxCheckBox*>(d.FindWindow(CMoveItemDeltaDlg::kByAmount))->SetValue(c.byAmount);
            Type(d, c.byAmount ? CMoveItemDeltaDlg::kDeltaX : CMoveItemDeltaDlg::kStartX, c.typedX);
            Type(d, c.byAmount ? CMoveItemDeltaDlg::kDeltaY : CMoveItemDeltaDlg::kStartY, c.typedY);
            return PressOK(d);
        });
        Command(view, cmd::MoveObject);
        // Looked up again after the move rather than read through the earlier pointer.
        box = dynamic_cast<CBox*>(doc.FindItem("B"));
        ASSERT_NE(box, nullptr);
        EXPECT_NEAR(box->m_x, c.endX, 1e-9);
        EXPECT_NEAR(box->m_y, c.endY, 1e-9);
    }
}

TEST_F(DialogsTest, MoveWithTwoItemsIsByAmountOnlyAndRefusesAnAmountOffTheForm)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    AddBox(doc, "A", 1, 1);
    AddBox(doc, "B", 3, 1);
    view->MeasureItems();
    doc.SelectItem(doc.FindItem("A"), TRUE);
    doc.SelectItem(doc.FindItem("B"), TRUE);
    m_driver.Then([](wxDialog& d) {
        auto* byAmount = static_cast<wxCheckBox*>(d.FindWindow(CMoveItemDeltaDlg::kByAmount));
        // With two items selected the dialog forces a move by amount and disables the choice.
        EXPECT_TRUE(byAmount->GetValue());
        EXPECT_FALSE(byAmount->IsEnabled());
        // −15 would take A from x = 1 to x = −14, off the form: refused with one message and the
        // dialog kept open; 0.5 then moves A to 1.5 and B to 3.5.
        Type(d, CMoveItemDeltaDlg::kDeltaX, "-15");
        EXPECT_EQ(PressOK(d), wxID_CANCEL);
        Type(d, CMoveItemDeltaDlg::kDeltaX, "0.5");
        return PressOK(d);
    });
    Command(view, cmd::MoveObject);
    EXPECT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_DOUBLE_EQ(dynamic_cast<CBox*>(doc.FindItem("A"))->m_x, 1.5);
    EXPECT_DOUBLE_EQ(dynamic_cast<CBox*>(doc.FindItem("B"))->m_x, 3.5);
    EXPECT_TRUE(doc.IsModified());
}

// The Move dialog does not move the form-ID box: with it alone selected an
// accepted move changes nothing and keeps the last undo step.
TEST_F(DialogsTest, MoveOfTheFormIdBoxAloneKeepsTheLastUndoStep)
{
    CFormsView* view = FormIdBoxAloneSelectedAfterADrag();
    CFormsDoc& doc = view->Doc();
    const CFormItem* formId = doc.FindItem("FormIDNumber1");
    double x = 0, y = 0;
    GetItemPosition(*formId, x, y);
    m_driver.Then([](wxDialog& d) {
        // A move by half an inch with the form-ID box the only selection; the item must not move
        // nor the form become modified.
        static_cast<wxCheckBox*>(d.FindWindow(CMoveItemDeltaDlg::kByAmount))->SetValue(true);
        Type(d, CMoveItemDeltaDlg::kDeltaX, "0.5");
        Type(d, CMoveItemDeltaDlg::kDeltaY, "0");
        return PressOK(d);
    });
    Command(view, cmd::MoveObject);
    double nowX = 0, nowY = 0;
    GetItemPosition(*formId, nowX, nowY);
    EXPECT_DOUBLE_EQ(nowX, x);
    EXPECT_DOUBLE_EQ(nowY, y);
    EXPECT_FALSE(doc.IsModified());

    Command(view, cmd::Undo); // still the drag's step
    // 2.0 is where the fixture's box stood before its drag to 2.3, so the Undo took back the
    // drag's step.
    EXPECT_NEAR(dynamic_cast<CBox*>(doc.FindItem("Mine"))->m_x, 2.0, 1e-9);
}

TEST_F(DialogsTest, ANewDatabasePasswordFromFormAttributesReKeysTheDatabaseWhenTheFormIsSaved)
{
    CFormsView* view = NewForm();
    CFormsDoc& doc = view->Doc();
    doc.m_databaseName = "Clients";
    // Starts with no password, so the database below is created opening with an empty key.
    doc.m_password = "";
    CFormDatabase& database = view->WxDoc()->Form().Database();
    ASSERT_TRUE(database.CreateUserDatabase());
    const std::filesystem::path file = *database.DatabasePath();
    FormAttributes(view, [](wxDialog& d) {
        Type(d, Id::kPassword, "n3w key");
        return PressOK(d);
    });
    EXPECT_EQ(doc.m_password, "n3w key");
    // Not before the form is saved.
    EXPECT_NO_THROW(db::Database().Open(file, ""));

    doc.m_itemsChanged = FALSE; // the table fits: no question about it
    const std::string form = (m_tmp / "Clients.crf").string();
    ASSERT_TRUE(view->WxDoc()->OnSaveDocument(ToWx(form)));
    // After the save the empty key is refused and only the new one opens the file; the form read
    // back keeps the password too.
    EXPECT_THROW(db::Database().Open(file, ""), db::Error);
    db::Database reopened;
    EXPECT_NO_THROW(reopened.Open(file, "n3w key"));
    CFormsDoc reread;
    reread.LoadFile(form);
    EXPECT_EQ(reread.m_password, "n3w key");

    // Skipped only after the checks above have run; this last part needs the sqlcipher
    // command-line tool.
    if (std::system("command -v sqlcipher >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the sqlcipher tool is not installed";
    const std::filesystem::path script = m_tmp / "count.sql", out = m_tmp / "count.txt";
    // The script keys the file with the new password and counts the rows of the table the form
    // keeps its data in.
    WriteFile(script, "PRAGMA key = 'n3w key';\nSELECT count(*) FROM FormDataTable;\n");
    const std::string command = "sqlcipher '" + file.string() + "' < '" + script.string() + "' > '" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // The external tool reads the re-keyed file and finds the table empty, 0 rows.
    EXPECT_EQ(ReadFile(out), "0\n");
}

TEST_F(DialogsTest, UndoAndRedoOfFormAttributesAfterASaveTakeTheDatabaseAlongAtTheNextSave)
{
    struct Case {
        std::string database;
        Id field;
        std::string typed;
    };
    // One case renames the database, the other gives it a password; both must follow the form
    // through save, Undo and Redo.
    for (const Case& c : {Case{"Clients", Id::kDatabaseName, "Customers"}, Case{"Keyed", Id::kPassword, "n3w"}}) {
        CFormsView* view = NewForm();
        CFormsDoc& doc = view->Doc();
        doc.m_databaseName = c.database;
        doc.m_password = "";
        CFormDatabase& database = view->WxDoc()->Form().Database();
        ASSERT_TRUE(database.CreateUserDatabase());
        {
            db::Database d;
            d.Open(*database.DatabasePath(), "");
            // A row written before any change, so each save can show the data stayed with the
            // database the form names, not a fresh empty one.
            d.Exec("INSERT INTO FormDataTable (RecordNumber) VALUES (1)");
        }
        FormAttributes(view, [&](wxDialog& d) {
            Type(d, c.field, c.typed);
            return PressOK(d);
        });
        const std::string form = (m_tmp / (c.database + ".crf")).string();
        // Saves the form and expects the database it names, opened with its
        // password, to hold the row.
        auto saveAndCheck = [&](const std::string& when) {
            doc.m_itemsChanged = FALSE; // the table fits: no question about it
            ASSERT_TRUE(view->WxDoc()->OnSaveDocument(ToWx(form))) << when;
            CFormsDoc reread;
            reread.LoadFile(form);
            // The database is found from the form as reread from disk, its folder and name, so the
            // check follows what the saved file names.
            const auto file = formdb::DatabaseFilePath(reread.GetDatabaseFolder(), reread.m_databaseName);
            ASSERT_TRUE(file && std::filesystem::exists(*file)) << when << ": " << reread.m_databaseName;
            db::Database d;
            ASSERT_NO_THROW(d.Open(*file, reread.m_password)) << when;
            // The one row inserted at the start is still there, under whatever name and password
            // the form carries at that point.
            EXPECT_EQ(d.OpenRecordset("FormDataTable")->RecordCount(), 1u) << when;
        };
        saveAndCheck(c.typed);
        // Undo returns the old name and an empty password; the save after it must take the
        // database back along with them.
        Command(view, cmd::Undo);
        EXPECT_EQ(doc.m_databaseName, c.database);
        EXPECT_EQ(doc.m_password, "");
        saveAndCheck("undone " + c.typed);
        Command(view, cmd::Redo);
        saveAndCheck("redone " + c.typed);
    }
}

TEST_F(DialogsTest, CheckBoxLabelsAreKeptUniqueAndBoxesPerLineFollowsAFullLine)
{
    struct Case {
        const char* what;
        std::vector<const char*> labels; // added in this order
        std::string perLine;             // Boxes/Line before the last label
        std::string perLineAfter;
        std::size_t messages;
        const char* message = "";
    };
    // Labels are stored joined by ';', so a ';' inside one would split it into several boxes.
    for (const Case& c :
         {Case{"a fourth label on a full line", {"A", "B", "C", "D"}, "3", "4", 0},
          Case{"a fourth label on lines of two", {"A", "B", "C", "D"}, "2", "2", 0},
          Case{"a label differing in case only", {"Yes", "yes"}, "1", "1", 1,
               "Duplicate check button names are not allowed!"},
          Case{"a label holding two labels", {"Yes;yes"}, "0", "0", 1, "Please provide a valid name!"},
          Case{"a label that is only the separator", {"A", ";"}, "1", "1", 1, "Please provide a valid name!"},
          Case{"a label outside the code page", {"A", "\xc5\x81\xc4\x85ka"}, "1", "1", 1,
               "The text can hold only the letters and signs of Western European languages."}}) {
        CFormsView* view = EmptyForm();
        m_messages.Clear();
        m_driver.Then([&](wxDialog& d) {
            auto& dialog = static_cast<CCheckBoxAttributesDlg&>(d);
            // Boxes/Line is typed just before the last label is added, so the dialog decides with
            // that value in place whether a new line starts.
            for (std::size_t i = 0; i < c.labels.size(); ++i) {
                if (i + 1 == c.labels.size())
                    Type(d, CCheckBoxAttributesDlg::kBoxesPerLine, c.perLine);
                TypeUtf8(d, CCheckBoxAttributesDlg::kLabel, c.labels[i]);
                Press(d, CCheckBoxAttributesDlg::kAddLabel);
            }
            // Three labels on lines of three fill a line, and a fourth raises Boxes/Line to 4; on
            // lines of two the fourth starts a new line and the value stays 2.
            EXPECT_EQ(Text(d, CCheckBoxAttributesDlg::kBoxesPerLine), c.perLineAfter) << c.what;
            // A refused label is not added, so the list holds one label fewer for each message
            // expected.
            EXPECT_EQ(dialog.Labels().size(), c.labels.size() - c.messages) << c.what;
            return wxID_CANCEL;
        });
        Command(view, cmd::AddCheckbox);
        EXPECT_EQ(m_messages.Texts(), c.messages ? Strings{c.message} : Strings{}) << c.what;
    }
}

// Duplicate Group gives the copies their members' names; the names still tell the
// fields of one group apart, so a copied field keeps its name through its dialog,
// and a name another field carries is still refused.
TEST_F(DialogsTest, FieldsOfACopiedGroupKeepTheirNamesThroughTheirDialogs)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    // Qty, Paid and Sign share the group 0; Other is outside it and keeps its plain name.
    AddField(doc, "Qty", 1, 1)->SetGroupName("0");
    CheckBoxAttributes paid = CheckBoxAttributes::NewField();
    paid.m_fieldName = "Paid";
    paid.m_labels = "Yes;No";
    paid.m_x = 3;
    paid.m_y = 1;
    doc.AddCheckBox(paid, 1)->SetGroupName("0");
    doc.AddImageBox({.name = "Sign", .x = 5, .y = 1, .width = 1, .height = 0.5, .penWidth = 10})->SetGroupName("0");
    AddField(doc, "Other", 1, 5);
    doc.RebuildGroupList();
    view->MeasureItems();
    ASSERT_TRUE(doc.DuplicateGroup(nullptr, 1, TRUE));
    // The copy's members carry the copy number after the colon, Qty:1 for Qty.
    ASSERT_NE(doc.FindItem("Qty:1"), nullptr);

    struct Case {
        const char* item;
        int nameId, changeId;
        const char* name;
        const char* change;
        bool accepted;
    };
    for (const Case& c :
         {Case{"Qty:0", CTextBoxAttrDlg::kFieldName, CTextBoxAttrDlg::kBoxes, "Qty", "8", true},
          Case{"Qty:1", CTextBoxAttrDlg::kFieldName, CTextBoxAttrDlg::kBoxes, "Qty", "8", true},
          Case{"Paid:1", CCheckBoxAttributesDlg::kFieldName, CCheckBoxAttributesDlg::kBoxesPerLine, "Paid", "1", true},
          Case{"Sign:1", CImageBoxAttributeDlg::kFieldName, CImageBoxAttributeDlg::kTitle, "Sign", "Signed", true},
          Case{"Qty:0", CTextBoxAttrDlg::kFieldName, CTextBoxAttrDlg::kBoxes, "Other", "8", false},
          Case{"Qty:0", CTextBoxAttrDlg::kFieldName, CTextBoxAttrDlg::kBoxes, "Paid", "8", false}}) {
        m_messages.Clear();
        m_driver.Then([&](wxDialog& d) {
            // The name field shows the member's name without the group suffix: the text before the
            // colon, Qty for Qty:1.
            EXPECT_EQ(Text(d, c.nameId), std::string(c.item).substr(0, std::string(c.item).find(':')));
            Type(d, c.nameId, c.name);
            Type(d, c.changeId, c.change);
            const int answer = PressOK(d);
            EXPECT_EQ(answer == wxID_OK, c.accepted) << c.item << " as " << c.name;
            // Cancel closes the dialog after a refusal, so the refused name is never stored.
            return answer == wxID_OK ? answer : wxID_CANCEL;
        });
        doc.EditItem(doc.FindItem(c.item));
        EXPECT_TRUE(m_driver.AllStepsTaken()) << c.item;
        if (c.accepted) {
            EXPECT_TRUE(m_messages.Texts().empty()) << c.item << ": " << testing::PrintToString(m_messages.Texts());
        } else {
            EXPECT_EQ(m_messages.Texts(), Strings{"Field ID/Name must be unique, please change the name!"}) << c.name;
        }
    }
    // Both Qty fields hold 8, from the accepted first two cases; the refused edits, which also
    // typed 8, changed nothing.
    EXPECT_EQ(dynamic_cast<CTextBox*>(doc.FindItem("Qty:0"))->m_boxCount, 8);
    EXPECT_EQ(dynamic_cast<CTextBox*>(doc.FindItem("Qty:1"))->m_boxCount, 8);
    EXPECT_EQ(dynamic_cast<CCheckBox*>(doc.FindItem("Paid:1"))->m_boxesPerLine, 1);
    EXPECT_EQ(dynamic_cast<CImageBox*>(doc.FindItem("Sign:1"))->m_title, "Signed");
}

TEST_F(DialogsTest, TextBoxCellsCustomFormatsAndDictionariesReadBackFromTheField)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    doc.m_metricUnits = 1;
    CTextBox* field = AddField(doc, "Code", 1, 1);
    // 0.225 in shows as 0.225 × 2.54 = 0.5715 cm in this metric form.
    field->m_cellWidth = 0.225;
    field->m_dictionaries = {"Names"};
    // The dictionary titles in list order, letter case aside.
    std::filesystem::create_directories(Home("Dictionary"));
    // Two dictionary files whose titles differ in case; the list sorts them letter case aside,
    // then adds None last.
    for (const char* file : {"Names.txt", "abc.txt"})
        std::ofstream(Home("Dictionary") / file) << "word\n";
    m_driver.Then([](wxDialog& d) {
        EXPECT_EQ(Text(d, CTextBoxAttrDlg::kSizeX), "0.5715");
        const auto* dictionaries = static_cast<wxComboBox*>(d.FindWindow(CTextBoxAttrDlg::kDictionary));
        Strings listed;
        for (unsigned i = 0; i < dictionaries->GetCount(); ++i)
            listed.push_back(FromWx(dictionaries->GetString(i)));
        EXPECT_EQ(listed, (Strings{"abc", "Names", "None"}));
        EXPECT_EQ(Text(d, CTextBoxAttrDlg::kDictionary), "Names");
        auto& dialog = static_cast<CTextBoxAttrDlg&>(d);
        dialog.ChooseFieldFormat(FF_SPECIFIED);
        static_cast<wxTextCtrl*>(d.FindWindow(CTextBoxAttrDlg::kCustomFormat))->SetValue("AA-999");
        EXPECT_EQ(Text(d, CTextBoxAttrDlg::kBoxes), "6");
        // Choosing None clears the field's dictionary list, checked below.
        static_cast<wxComboBox*>(d.FindWindow(CTextBoxAttrDlg::kDictionary))->SetStringSelection("None");
        return PressOK(d);
    });
    doc.EditItem(field);
    field = dynamic_cast<CTextBox*>(doc.FindItem("Code"));
    ASSERT_TRUE(field);
    // Compared with a tolerance: the shown 0.5715 read back comes a hair under 0.225.
    EXPECT_NEAR(field->m_cellWidth, 0.225, 1e-9);
    EXPECT_EQ(field->m_fieldFormat, FF_SPECIFIED);
    EXPECT_EQ(field->m_boxCount, 6);
    EXPECT_TRUE(field->m_dictionaries.empty());
}

// In a metric form every length shows in centimetres; OK with nothing typed
// gives each length back to the last bit (0.5715 cm read back is a hair under
// 0.225 in, and drawing truncates), while a length typed anew is read in
// centimetres.
TEST_F(DialogsTest, OkWithNothingTypedInAMetricFormKeepsEveryLengthToTheBit)
{
    using Lengths = std::vector<double>;
    struct Case {
        const char* what;
        std::function<CFormItem*(CFormsDoc&)> add;
        std::function<Lengths(const CFormItem&)> lengths;
        int shownId;
        std::string shown;
    };
    // The image box and the barcode box are both read through CCaptureItem, so one lambda serves
    // them both.
    auto capture = [](const CFormItem& item) {
        const auto& c = dynamic_cast<const CCaptureItem&>(item);
        return Lengths{c.m_x, c.m_y, c.m_width, c.m_height};
    };
    const CaptureAttributes box{.name = "Photo", .x = 1.0, .y = 0.5, .width = 0.225, .height = 0.275, .penWidth = 10};
    const std::vector<Case> cases{
        {"text box",
         [](CFormsDoc& doc) -> CFormItem* {
             TextBoxAttributes t = TextBoxAttributes::NewField();
             t.m_fieldName = "Code";
             t.m_x = 1.0;
             t.m_y = 0.5;
             t.m_cellWidth = 0.225;
             t.m_cellHeight = 0.275;
             t.m_cellGap = 0.02;
             t.m_boxCount = 10;
             t.m_charMask = CM_DIGITS_BOXED;
             return doc.AddTextBox(t, 1);
         },
         [](const CFormItem& item) {
             const auto& t = dynamic_cast<const CTextBox&>(item);
             return Lengths{t.m_x, t.m_y, t.m_cellWidth, t.m_cellHeight, t.m_cellGap};
         },
         CTextBoxAttrDlg::kSizeX, "0.5715"},
        {"check box",
         [](CFormsDoc& doc) -> CFormItem* {
             CheckBoxAttributes c = CheckBoxAttributes::NewField();
             c.m_fieldName = "Paid";
             c.m_labels = "Yes";
             c.m_x = 1.0;
             c.m_y = 0.5;
             c.m_boxWidth = 0.225;
             c.m_boxHeight = 0.275;
             c.m_spacing = 0.02;
             c.m_lineSpacing = 0.5;
             return doc.AddCheckBox(c, 1);
         },
         [](const CFormItem& item) {
             const auto& c = dynamic_cast<const CCheckBox&>(item);
             return Lengths{c.m_x, c.m_y, c.m_boxWidth, c.m_boxHeight, c.m_spacing, c.m_lineSpacing};
         },
         CCheckBoxAttributesDlg::kSizeX, "0.5715"},
        {"text",
         [](CFormsDoc& doc) -> CFormItem* {
             return doc.AddText(TextAttributes{.name = "Note", .text = "Note", .x = 1.0, .y = 0.5});
         },
         [](const CFormItem& item) {
             const auto& t = dynamic_cast<const CText&>(item);
             return Lengths{t.m_x, t.m_y};
         },
         CTextAttrDlg::kStartX, "2.54"},
        {"line",
         [](CFormsDoc& doc) -> CFormItem* {
             return doc.AddLine(LineAttributes{.name = "Rule", .x1 = 1.0, .y1 = 0.5, .x2 = 1.225, .y2 = 0.5,
                                               .penWidth = 20});
         },
         [](const CFormItem& item) {
             const auto& l = dynamic_cast<const CLine&>(item);
             return Lengths{l.m_x1, l.m_y1, l.m_x2, l.m_y2};
         },
         CLineAttributesDlg::kLength, "0.5715"},
        {"box",
         [](CFormsDoc& doc) -> CFormItem* { return AddBox(doc, "Frame", 1.0, 0.5, 0.225, 0.275); },
         [](const CFormItem& item) {
             const auto& b = dynamic_cast<const CBox&>(item);
             return Lengths{b.m_x, b.m_y, b.m_width, b.m_height};
         },
         CBoxAttributeDlg::kWidth, "0.5715"},
        {"bitmap",
         [](CFormsDoc& doc) -> CFormItem* {
             // A bitmap is put into the item list directly with a sample image.
             doc.m_items.push_back(std::make_unique<CDib>(
                 BitmapAttributes{.name = "Logo", .x = 1.0, .y = 0.5, .width = 0.225, .height = 0.275},
                 SampleDib(16, 4, 1)));
             return doc.m_items.back().get();
         },
         [](const CFormItem& item) {
             const auto& b = dynamic_cast<const CDib&>(item);
             return Lengths{b.m_x, b.m_y, b.m_width, b.m_height};
         },
         CBitmapElementDlg::kWidth, "0.5715"},
        {"image box", [&](CFormsDoc& doc) -> CFormItem* { return doc.AddImageBox(box); }, capture,
         CImageBoxAttributeDlg::kWidth, "0.5715"},
        {"barcode box", [&](CFormsDoc& doc) -> CFormItem* { return doc.AddBarCodeBox(box); }, capture,
         CImageBoxAttributeDlg::kWidth + CImageBoxAttributeDlg::kBarCodeOffset, "0.5715"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFormsView* view = EmptyForm();
        CFormsDoc& doc = view->Doc();
        doc.m_metricUnits = 1;
        // The grid is off, so no length is rounded to it and any change can only come from the
        // dialog.
        doc.m_snapToGrid = FALSE;
        CFormItem* item = c.add(doc);
        // The name is kept because the item is found again by name after EditItem, as the pointer
        // is not reused.
        const std::string name = item->GetDisplayName();
        const Lengths before = c.lengths(*item);
        const auto* field = dynamic_cast<const CTextBox*>(item);
        // The cell rectangles at 1000 units to the inch, as drawing computes them; a length a hair
        // short would truncate to a different pixel edge.
        const auto cells = [](const CFormItem& textBox) {
            std::vector<std::array<LONG, 4>> corners;
            for (const RECT& r : dynamic_cast<const CTextBox&>(textBox).CellRects(1000))
                corners.push_back({r.left, r.top, r.right, r.bottom});
            return corners;
        };
        const auto cellsBefore = field ? cells(*field) : std::vector<std::array<LONG, 4>>{};
        m_driver.Then([&c](wxDialog& d) {
            EXPECT_EQ(Text(d, c.shownId), c.shown);
            return PressOK(d);
        });
        EXPECT_TRUE(doc.EditItem(item));
        EXPECT_TRUE(m_driver.AllStepsTaken());
        item = doc.FindItem(name);
        ASSERT_TRUE(item);
        const Lengths after = c.lengths(*item);
        ASSERT_EQ(after.size(), before.size());
        // Each length compared with exact equality, its full 17 digits printed on a mismatch.
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << "length " << i << ": " << std::setprecision(17) << after[i];
        if (field) {
            EXPECT_EQ(cells(*item), cellsBefore);
        }
    }

    // A width typed anew is read in centimetres; the lengths left alone stay as they were.
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    doc.m_metricUnits = 1;
    doc.m_snapToGrid = FALSE;
    AddBox(doc, "Frame", 1.0, 0.5, 0.225, 0.275);
    m_driver.Then([](wxDialog& d) {
        Type(d, CBoxAttributeDlg::kWidth, "1.27");
        return PressOK(d);
    });
    doc.EditItem(doc.FindItem("Frame"));
    const auto* frame = dynamic_cast<CBox*>(doc.FindItem("Frame"));
    ASSERT_TRUE(frame);
    // 1.27 cm typed is 1.27 / 2.54 = 0.5 in; the x and height, left untouched, stay exactly as
    // before.
    EXPECT_NEAR(frame->m_width, 0.5, 1e-9);
    EXPECT_EQ(frame->m_x, 1.0);
    EXPECT_EQ(frame->m_height, 0.275);
}

TEST_F(DialogsTest, NewItemsStartWithValuesTheirDialogsAccept)
{
    CFormsView* view = EmptyForm();
    CFormsDoc& doc = view->Doc();
    // A red dropout colour, which the barcode box added below takes as its colour.
    doc.m_dropoutColor = RGB(255, 0, 0);
    for (int command : {cmd::AddText, cmd::AddLine, cmd::AddBox, cmd::AddImageBox, cmd::AddBarCodeBox}) {
        m_driver.Then([](wxDialog& d) { return PressOK(d); });
        Command(view, command);
    }
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
    ASSERT_EQ(doc.m_items.size(), 5u);
    // Items follow the command order: text, line, box, image box, barcode box, so the line is at 1
    // and the barcode at 4.
    const auto* line = dynamic_cast<const CLine*>(doc.m_items[1].get());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->m_penWidth, 20);
    const auto* barcode = dynamic_cast<const CBarCodeBox*>(doc.m_items[4].get());
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->m_color, RGB(255, 0, 0));
    EXPECT_EQ(barcode->m_title, "Title");

    // A check box needs only its first label.
    m_driver.Then([](wxDialog& d) {
        // One label added and OK pressed: the check box is accepted with the remaining defaults
        // checked below.
        Type(d, CCheckBoxAttributesDlg::kLabel, "Yes");
        Press(d, CCheckBoxAttributesDlg::kAddLabel);
        return PressOK(d);
    });
    Command(view, cmd::AddCheckbox);
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
    ASSERT_EQ(doc.m_items.size(), 6u);
    const auto* check = dynamic_cast<const CCheckBox*>(doc.m_items[5].get());
    ASSERT_TRUE(check);
    EXPECT_EQ(check->m_name, "Checkbox");
    EXPECT_EQ(check->m_labels, "Yes");
    EXPECT_EQ(check->m_title, "Title");
    EXPECT_EQ(check->m_lineWidth, 20);
    EXPECT_EQ(check->m_boxWidth, 0.15);
    EXPECT_EQ(check->m_boxHeight, 0.275);
    EXPECT_EQ(check->m_labelPosition, LABEL_RIGHT);
    EXPECT_EQ(std::string(check->m_labelFont.lfFaceName), "Arial");
    EXPECT_TRUE(check->m_storeAsText);
    EXPECT_EQ(check->m_boxShapeCode, BOXSHAPE_ROUND);
}

TEST_F(DialogsTest, AddBitmapBrowseListsAndTakesABitmapWhateverTheCaseOfItsExtension)
{
    CFormsView* view = EmptyForm();
    const std::string logo = (m_tmp / "LOGO.BMP").string();
    std::ofstream(logo) << "BM"; // only its name is read here
    // Two steps are queued: the first for the bitmap dialog, the second for the file chooser that
    // its Browse button opens from inside the first.
    m_driver.Then([&](wxDialog& d) {
        Press(d, CBitmapElementDlg::kBrowse);
        EXPECT_EQ(Text(d, CBitmapElementDlg::kFileName), logo);
        // Cancel after Browse: the chosen name is shown but no item is added.
        return wxID_CANCEL;
    });
    m_driver.Then([&](wxDialog& files) {
        // Filter 0 lists the bitmap in upper or lower case and leaves out another extension.
        EXPECT_TRUE(ordavo_test::FileFilterLists(files.GetHandle(), 0, "LOGO.BMP"));
        EXPECT_TRUE(ordavo_test::FileFilterLists(files.GetHandle(), 0, "logo.bmp"));
        EXPECT_FALSE(ordavo_test::FileFilterLists(files.GetHandle(), 0, "LOGO.PNG"));
        return ordavo::testsupport::ChooseFile(files, wxString::FromUTF8(logo));
    });
    Command(view, cmd::AddBitmap);
    EXPECT_TRUE(m_driver.AllStepsTaken());
    EXPECT_TRUE(view->Doc().m_items.empty());
}

TEST_F(DialogsTest, NewTextDefaultsAndARegistrationMarkNamedLikeAnotherItemIsRefused)
{
    CFormsView* view = NewForm();
    CFormsDoc& doc = view->Doc();
    m_driver.Then([](wxDialog& d) {
        EXPECT_EQ(Text(d, CTextAttrDlg::kText), "NewString");
        EXPECT_TRUE(static_cast<wxRadioButton*>(d.FindWindow(CTextAttrDlg::kCenter))->GetValue());
        EXPECT_TRUE(static_cast<wxRadioButton*>(d.FindWindow(CTextAttrDlg::kBottom))->GetValue());
        EXPECT_EQ(Text(d, CTextAttrDlg::kFontName), "Arial");
        return wxID_CANCEL;
    });
    Command(view, cmd::AddText);

    m_driver.Then([](wxDialog& d) {
        // TopRight1 is a name another item of the new form carries, so OK is refused with one
        // message and the dialog stays open.
        Type(d, CAddRegMarkDlg::kItemId, "TopRight1");
        EXPECT_EQ(PressOK(d), wxID_CANCEL);
        return wxID_CANCEL;
    });
    m_messages.Clear();
    doc.EditItem(doc.FindItem("TopLeft1"));
    EXPECT_TRUE(m_driver.AllStepsTaken());
    EXPECT_EQ(m_messages.Texts().size(), 1u);
    // TopLeft1, whose dialog was cancelled, keeps its name and remains.
    EXPECT_TRUE(doc.FindItem("TopLeft1"));
}

TEST_F(DialogsTest, ItemAndFormDialogsOpenWithTheKeysInTheirFirstField)
{
    CFormsView* view = EmptyForm();
    struct Case {
        int command, first;
    };
    for (const Case& c : {Case{cmd::AddTextbox, CTextBoxAttrDlg::kFieldName},
                          Case{cmd::FormAttributes, CFormAttribDlg::Id::kTitle}}) {
        m_driver.Then([&](wxDialog& d) {
            d.Show(); // as ShowModal shows it, initialised
            ordavo_test::Settle(d.GetHandle());
            EXPECT_TRUE(ordavo_test::HoldsFocus(d.FindWindow(c.first)->GetHandle())) << FromWx(d.GetTitle());
            EXPECT_FALSE(ordavo_test::HoldsFocus(d.FindWindow(wxID_OK)->GetHandle())) << "a space would close it";
            d.Hide();
            return wxID_CANCEL;
        });
        Command(view, c.command);
        EXPECT_TRUE(m_driver.AllStepsTaken());
    }
}

// A letter two controls of a dialog share (Alt and the letter) only moves the
// focus between them; only the dialogs' own labels may share one.
TEST_F(DialogsTest, LetterKeysOfTheDialogsAreTheirOwnLabelsAndAltPressesTheButton)
{
    CFormsView* view = EmptyForm();
    // Every letter key of the dialog's buttons, check boxes and radio buttons.
    const auto letterKeys = [](wxWindow& dialog) {
        // Counts each mnemonic letter over the buttons, check boxes and radio buttons only.
        std::map<char, int> keys;
        std::function<void(wxWindow&)> collect = [&](wxWindow& window) {
            for (wxWindow* child : window.GetChildren()) {
                // Recurses first, so controls nested inside panels or boxes are counted as well.
                collect(*child);
                if (dynamic_cast<wxButton*>(child) || dynamic_cast<wxCheckBox*>(child) ||
                    dynamic_cast<wxRadioButton*>(child))
                    if (const unsigned key = ordavo_test::MnemonicKey(child->GetHandle()))
                        ++keys[static_cast<char>(key)];
            }
        };
        collect(dialog);
        return keys;
    };
    struct Case {
        int command;
        std::string shared; // letters the dialog's own labels give twice
    };
    for (const Case& c : {Case{cmd::AddText, ""}, Case{cmd::AddLine, ""}, Case{cmd::AddBox, "c"},
                          Case{cmd::AddBitmap, ""}, Case{cmd::AddCheckbox, ""}, Case{cmd::AddTextbox, "f"},
                          Case{cmd::AddImageBox, "c"}, Case{cmd::AddBarCodeBox, "c"},
                          Case{cmd::FormAttributes, ""}, Case{cmd::FormColors, "s"},
                          Case{cmd::EngineSettings, ""}}) {
        m_driver.Then([&](wxDialog& d) {
            d.Show();
            ordavo_test::Settle(d.GetHandle());
            std::string shared;
            // Collects the letters given more than once, in sorted map order, to compare with the
            // letters the case allows.
            for (const auto& [key, count] : letterKeys(d))
                if (count > 1)
                    shared += key;
            EXPECT_EQ(shared, c.shared) << FromWx(d.GetTitle());
            d.Hide();
            return wxID_CANCEL;
        });
        Command(view, c.command);
        EXPECT_TRUE(m_driver.AllStepsTaken()) << c.command;
    }

    // In Check Box Attributes, Alt+C (border) and Alt+O (title) open the colour dialog.
    for (const unsigned letter : {'c', 'o'}) {
        bool asked = false;
        m_driver.Then([&](wxDialog& d) {
            d.Show();
            // The colour dialog opens only once the key is pressed, so its step is queued from
            // inside the check box step; RunUntil pumps events until it has run.
            m_driver.Then([&](wxDialog& colours) {
                asked = dynamic_cast<wxColourDialog*>(&colours) != nullptr;
                return wxID_CANCEL;
            });
            ordavo_test::PressKey(d.GetHandle(), letter, ordavo_test::kAlt);
            ordavo_test::RunUntil([&] { return asked; });
            d.Hide();
            return wxID_CANCEL;
        });
        Command(view, cmd::AddCheckbox);
        EXPECT_TRUE(asked) << "Alt+" << static_cast<char>(letter);
        EXPECT_TRUE(m_driver.AllStepsTaken());
    }
}

// Font sizes and the form's inch at 100% are counted in the window's own
// pixels, 96 to the inch of the test display, also on a desktop scaled by
// GDK_SCALE (ctest runs this case once more at GDK_SCALE=2).
TEST_F(DialogsTest, FontSizesAndTheInchAtFullSizeAreInTheWindowsOwnPixelsOnAScaledDesktopToo)
{
    CFormsView* view = NewForm();
    CFormsDoc& doc = view->Doc();
    m_driver.Then([](wxDialog& d) {
        Type(d, CTextAttrDlg::kFontSize, "12");
        return PressOK(d);
    });
    Command(view, cmd::AddText);
    ASSERT_TRUE(m_driver.AllStepsTaken());
    const auto* added = dynamic_cast<const CText*>(doc.m_items.back().get());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->m_font.lfHeight, -16); // 12 x 96 / 72
    // Only OK on the 16-point title.
    m_driver.Then(PressOK);
    doc.EditItem(doc.FindItem("FormTitle1"));
    ASSERT_TRUE(m_driver.AllStepsTaken());
    const auto* title = dynamic_cast<const CText*>(doc.FindItem("FormTitle1"));
    ASSERT_TRUE(title);
    // The title's 16 points give 16 × 96 / 72 = 21.33 pixels, stored as −21, negative as for 12
    // points above.
    EXPECT_EQ(title->m_font.lfHeight, -21);

    // At 100% one inch of the form, m_unitsPerInch units, spans 96 window pixels within one pixel
    // each way.
    view->Zoom100();
    const int inch = doc.m_unitsPerInch;
    const wxPoint a = view->FormToClient(POINT{0, 0}), b = view->FormToClient(POINT{inch, inch});
    EXPECT_NEAR(b.x - a.x, 96, 1);
    EXPECT_NEAR(b.y - a.y, 96, 1);
}
