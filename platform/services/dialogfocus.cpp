#include "platform/services/dialogfocus.h"

#include <wx/anybutton.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stockitem.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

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

namespace {

// The desktop's own OK and Cancel ("_OK", "_Cancel") take Alt+O and Alt+C,
// and a letter two buttons of a dialog share only moves the focus between
// them, so the dialog's own "&Colors" would no longer press its button. Each
// standard button shows its plain label ("OK", "Cancel") instead and keeps
// its id, so Enter and Esc still press it. wx makes any button whose label
// is the standard one the desktop's own again, so the toolkit's button is
// relabelled.
void ShowPlainLabels(wxSizer& sizer)
{
    for (wxSizerItem* item : sizer.GetChildren()) {
        if (wxSizer* inner = item->GetSizer())
            ShowPlainLabels(*inner);
        auto* button = dynamic_cast<wxButton*>(item->GetWindow());
        if (!button || !wxIsStockID(button->GetId()))
            continue;
#ifdef __WXGTK__
        GtkButton* widget = GTK_BUTTON(button->GetHandle());
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_button_set_use_stock(widget, FALSE);
        G_GNUC_END_IGNORE_DEPRECATIONS
        gtk_button_set_use_underline(widget, FALSE);
        gtk_button_set_label(widget, wxGetStockLabel(button->GetId(), wxSTOCK_NOFLAGS).utf8_str());
#endif
    }
}

} // namespace

wxSizer* CreateDialogButtons(wxDialog& dialog, long flags)
{
    wxSizer* buttons = dialog.CreateButtonSizer(flags);
    if (buttons)
        ShowPlainLabels(*buttons);
    FocusFirstControlOnInit(dialog);
    return buttons;
}
