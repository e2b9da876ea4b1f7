// The keyboard focus a dialog opens with, and the keys of its OK and Cancel.
// wx gives the focus to the default button when it makes a dialog's OK and
// Cancel, so whoever opens a dialog to type finds the keys on OK, and a space
// closes the dialog. The program's dialogs open as they were designed to: the
// first control in tab order that takes the keyboard has it (an edit with its
// text selected).
#pragma once

class wxDialog;
class wxSizer;
class wxWindow;

// The first of window's controls, in tab order and depth first, that is
// shown, enabled, takes the keyboard and is not a push button; null when
// there is none (the default button then keeps the focus).
wxWindow* FirstKeyboardControl(wxWindow& window);

// The first keyboard control takes the focus, if there is one; for a dialog
// that initialises itself and calls this at the end.
void FocusFirstControl(wxWindow& window);

// Each time the dialog is initialised to show (modal or not), its first
// keyboard control takes the focus. A handler of wxEVT_INIT_DIALOG bound
// later runs first: one that does not let the event go on (Skip) calls
// FocusFirstControl itself.
void FocusFirstControlOnInit(wxDialog& dialog);

// The dialog's standard buttons (flags as for wxDialog::CreateButtonSizer:
// wxOK, wxCANCEL, ...), laid out as wx lays them out, with the focus given
// as FocusFirstControlOnInit gives it. They show their plain labels ("OK",
// "Cancel") without the letter keys the desktop gives its own, which would
// take the letters of the dialog's buttons; Enter and Esc press them as ever.
wxSizer* CreateDialogButtons(wxDialog& dialog, long flags);
