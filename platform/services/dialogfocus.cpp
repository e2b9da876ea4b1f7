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

wxSizer* CreateDialogButtons(wxDialog& dialog, long flags)
{
    wxSizer* buttons = dialog.CreateButtonSizer(flags);
    dialog.Bind(wxEVT_INIT_DIALOG, [&dialog](wxInitDialogEvent& event) {
        event.Skip(); // the dialog's own initialisation (data transfer) still runs
        if (wxWindow* first = FirstKeyboardControl(dialog))
            first->SetFocus();
    });
    return buttons;
}
