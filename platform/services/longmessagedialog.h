// The message box for a text too long for the screen. The toolkit's message
// box grows with its text, so a list of a few hundred lines (the items outside
// a form, say) pushes its buttons off the screen. This box shows the text in a
// read-only field that scrolls, at most half the display high, with the icon
// and the buttons of the message box it stands in for always in view.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

class wxWindow;

// Whether the text, at lineHeight pixels a line, would make a message box
// taller than half of a display displayHeight pixels high. A line is counted
// as the rows it wraps to at about 60 characters.
bool TextTooTallForMessageBox(const wxString& text, int lineHeight, int displayHeight);
// The same for a box over parent (null: the first display), at the height of
// a line of the toolkit's dialog font.
bool TextTooTallForMessageBox(const wxString& text, const wxWindow* parent);

// A modal box with the given wxMessageDialog style (buttons, default button,
// icon). ShowModal returns the id of the pressed button (wxID_OK, wxID_YES,
// wxID_NO, wxID_CANCEL), and wxID_CANCEL when the box is closed by Escape or
// its title bar. A box of Yes and No without Cancel cannot be closed so: it
// waits for Yes or No. The default button has the keyboard focus.
class LongMessageDialog : public wxDialog {
public:
    LongMessageDialog(wxWindow* parent, const wxString& text, const wxString& caption, long style);
};
