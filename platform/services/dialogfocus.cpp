#include "platform/services/dialogfocus.h"

#include <wx/anybutton.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/window.h>

wxWindow* FirstKeyboardControl(wxWindow& window)
{
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled())
            continue;
        if (wxWindow* inner = FirstKeyboardControl(*child))
            return inner;
        if (child->CanAcceptFocusFromKeyboard() && !dynamic_cast<wxAnyButton*>(child))
            return child;
    }
    return nullptr;
}

void FocusFirstControl(wxWindow& window)
{
    if (wxWindow* first = FirstKeyboardControl(window))
        first->SetFocus();
}

void FocusFirstControlOnInit(wxDialog& dialog)
{
    dialog.Bind(wxEVT_INIT_DIALOG, [&dialog](wxInitDialogEvent& event) {
        event.Skip(); // the dialog's own initialisation (data transfer) still runs
        FocusFirstControl(dialog);
    });
}

wxSizer* CreateDialogButtons(wxDialog& dialog, long flags)
{
    wxSizer* buttons = dialog.CreateButtonSizer(flags);
    FocusFirstControlOnInit(dialog);
    return buttons;
}
