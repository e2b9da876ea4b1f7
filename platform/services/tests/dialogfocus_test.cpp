/*
 * Checks that a dialog whose buttons come from CreateDialogButtons opens with the keyboard focus
 * on its first enabled input control rather than on OK, and that OK and Cancel carry no mnemonic
 * letter while Enter and Esc still press them. Each test builds a real wxDialog laid out with
 * sizers, shows it through ShowAndSettle, and then reads focus and mnemonics, or presses keys,
 * through the ordavo_test helpers.
 */
#include <map>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/services/dialogfocus.h"
#include "testsupport/toolkitinput.h"

namespace {

// Shows the dialog as ShowModal would (initialised, then on the screen) and
// runs the toolkit until it has settled.
void ShowAndSettle(wxDialog& dialog)
{
    dialog.Show();
    ordavo_test::Settle(dialog.GetHandle());
}

} // namespace

TEST(DialogFocus, ADialogOpensWithItsFirstEnabledControlNotItsOkButton)
{
    // Which control comes first: a static text never, a disabled edit is passed by,
    // a radio button inside a group box counts, and with only buttons OK keeps it.
    enum class First { Edit, SecondEdit, Radio, Ok };
    // Each pass builds and discards a dialog of its own, so no case sees focus left over from
    // another.
    for (First expected : {First::Edit, First::SecondEdit, First::Radio, First::Ok}) {
        wxDialog dialog(nullptr, wxID_ANY, "Focus");
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(&dialog, wxID_ANY, "Name"));
        // Browse comes before every candidate, yet a button never counts as the first keyboard
        // control: in the Ok case FirstKeyboardControl must still return null.
        column->Add(new wxButton(&dialog, wxID_ANY, "Browse"));
        wxWindow* want = nullptr;
        if (expected == First::Edit || expected == First::SecondEdit) {
            auto* first = new wxTextCtrl(&dialog, wxID_ANY, "first");
            auto* second = new wxTextCtrl(&dialog, wxID_ANY, "second");
            column->Add(first);
            column->Add(second);
            if (expected == First::SecondEdit)
                first->Disable();
            want = expected == First::Edit ? first : second;
        } else if (expected == First::Radio) {
            auto* group = new wxStaticBoxSizer(wxVERTICAL, &dialog, "Kind");
            // The radio button's parent is the group's static box, not the dialog; the edit added
            // after the group checks that order decides, not the kind of control.
            want = new wxRadioButton(group->GetStaticBox(), wxID_ANY, "One", wxDefaultPosition, wxDefaultSize,
                                     wxRB_GROUP);
            group->Add(want);
            column->Add(group);
            column->Add(new wxTextCtrl(&dialog, wxID_ANY, "after"));
        }
        column->Add(CreateDialogButtons(dialog, wxOK | wxCANCEL));
        dialog.SetSizerAndFit(column);
        EXPECT_EQ(FirstKeyboardControl(dialog), want);
        if (!want)
            want = dialog.FindWindow(wxID_OK);
        ShowAndSettle(dialog);
        EXPECT_TRUE(ordavo_test::HoldsFocus(want->GetHandle())) << static_cast<int>(expected);
        // Outside the Ok case, OK must not hold the focus as well as the control expected.
        EXPECT_FALSE(expected != First::Ok && ordavo_test::HoldsFocus(dialog.FindWindow(wxID_OK)->GetHandle()));
        dialog.Hide();
    }
}

TEST(DialogFocus, OkAndCancelTakeNoLetterOfTheDialogsButtonsYetEnterAndEscStillPressThem)
{
    // The desktop's own OK and Cancel would take Alt+O and Alt+C, and a letter
    // two buttons share only moves the focus between them.
    constexpr int kColors = 100;
    wxDialog dialog(nullptr, wxID_ANY, "Keys");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxTextCtrl(&dialog, wxID_ANY, "typed");
    column->Add(text);
    // The ampersand makes C the mnemonic of Colors, the letter the desktop's Cancel would share.
    column->Add(new wxButton(&dialog, kColors, "&Colors"));
    column->Add(CreateDialogButtons(dialog, wxOK | wxCANCEL));
    dialog.SetSizerAndFit(column);
    std::map<int, int> pressed;
    for (const int id : {kColors, int(wxID_OK), int(wxID_CANCEL)})
        dialog.Bind(wxEVT_BUTTON, [&pressed](wxCommandEvent& e) { ++pressed[e.GetId()]; }, id);
    ShowAndSettle(dialog);
    for (const int id : {wxID_OK, wxID_CANCEL}) {
        auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
        ASSERT_TRUE(button);
        // A mnemonic key of 0 means the button has no letter at all.
        EXPECT_EQ(ordavo_test::MnemonicKey(button->GetHandle()), 0u) << id;
    }
    EXPECT_EQ(ordavo_test::MnemonicKey(dialog.FindWindow(kColors)->GetHandle()), unsigned{'c'});

    ordavo_test::PressKey(dialog.GetHandle(), 'c', ordavo_test::kAlt);
    ordavo_test::RunUntil([&] { return pressed[kColors] > 0; });
    EXPECT_EQ(pressed[kColors], 1) << "Alt+C presses Colors";
    // Focus is moved back to the edit so that Enter goes to the default button and not to Colors,
    // which may hold the focus after Alt+C.
    text->SetFocus();
    ordavo_test::PressKey(dialog.GetHandle(), ordavo_test::kKeyReturn);
    ordavo_test::RunUntil([&] { return pressed[wxID_OK] > 0; });
    EXPECT_EQ(pressed[wxID_OK], 1) << "Enter presses the default button";
    ordavo_test::PressKey(dialog.GetHandle(), ordavo_test::kKeyEscape);
    ordavo_test::RunUntil([&] { return pressed[wxID_CANCEL] > 0; });
    EXPECT_EQ(pressed[wxID_CANCEL], 1) << "Esc presses Cancel";
    // A total of 2 shows that neither Enter nor Esc pressed any other button: one press of Colors
    // and one of OK.
    EXPECT_EQ(pressed[wxID_OK] + pressed[kColors], 2);
    dialog.Hide();
}
