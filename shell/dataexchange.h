// Reading a dialog's controls into its values with the checks of each field,
// as the dialogs do when OK (or Apply) is pressed. The first refused value
// shows its message once through the message service, gets the focus with its
// text selected, and ends the reading: every later call returns a default and
// Failed() tells the dialog to stay open with nothing stored.
//
// Controls are anything with a text entry (edits, editable combo boxes); the
// texts are program text (cp1252).
#pragma once

#include <optional>
#include <string>
#include <string_view>

class wxWindow;

class DataExchange {
public:
    bool Failed() const noexcept { return m_failed; }

    // The text of the control; refused when a character has no cp1252 byte
    // (it would be kept as '?'), or when longer than maxChars (-1: no limit).
    std::string Text(wxWindow* control, int maxChars = -1);
    // A password: Text, with a message of its own for a character that has
    // no cp1252 byte, since any such letter would then fit.
    std::string Password(wxWindow* control, int maxChars);
    // A whole number in [minimum, maximum].
    int Int(wxWindow* control, int minimum, int maximum);
    // A number in [minimum, maximum].
    double Double(wxWindow* control, double minimum, double maximum);
    // Refuses the control's value with message unless message is empty (the
    // form of the text checks, which answer with the message to show).
    void Check(wxWindow* control, const std::string& message);

private:
    void Fail(wxWindow* control, const std::string& message);
    // False, after refusing the control's value as a what ("text"), when a
    // character of it has no cp1252 byte.
    bool Western(wxWindow* control, const char* what);

    bool m_failed = false;
};

// The text of a control with a text entry (empty for any other window), and
// putting text into it, as program text.
std::string ControlText(const wxWindow* control);
void SetControlText(wxWindow* control, std::string_view text);
