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
    for (First expected : {First::Edit, First::SecondEdit, First::Radio, First::Ok}) {
        wxDialog dialog(nullptr, wxID_ANY, "Focus");
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(&dialog, wxID_ANY, "Name"));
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
        EXPECT_FALSE(expected != First::Ok && ordavo_test::HoldsFocus(dialog.FindWindow(wxID_OK)->GetHandle()));
        dialog.Hide();
    }
}
