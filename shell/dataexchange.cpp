/*
 * Reads text, whole numbers and decimals out of a dialog's text-entry controls, refusing bad input
 * through one sticky failure flag. Every reader checks m_failed first, so after a Fail only that
 * first message is shown and later reads return defaults. ControlText and SetControlText convert
 * between the control's wx string and program text.
 */
#include "shell/dataexchange.h"

#include <cmath>

#include <wx/combobox.h>
#include <wx/textentry.h>
#include <wx/window.h>

#include "platform/numtext.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"

namespace {

// Null for any window without a text entry, and for a null window.
const wxTextEntry* Entry(const wxWindow* control)
{
    return dynamic_cast<const wxTextEntry*>(control);
}

std::string Trimmed(std::string text)
{
    // Only the space character is trimmed; a tab stays in the text handed to the number parser.
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

std::string ControlText(const wxWindow* control)
{
    const wxTextEntry* entry = Entry(control);
    return entry ? FromWx(entry->GetValue()) : std::string();
}

void SetControlText(wxWindow* control, std::string_view text)
{
    if (auto* entry = dynamic_cast<wxTextEntry*>(control))
        entry->ChangeValue(ToWx(text));
}

void DataExchange::Fail(wxWindow* control, const std::string& message)
{
    // Set before the message is shown, so the readers and Check add no second message.
    m_failed = true;
    ShowMessage(message, MB_OK | MB_ICONEXCLAMATION);
    if (control) {
        control->SetFocus();
        if (auto* entry = dynamic_cast<wxTextEntry*>(control))
            entry->SelectAll();
    }
}

void DataExchange::Check(wxWindow* control, const std::string& message)
{
    if (!m_failed && !message.empty())
        Fail(control, message);
}

bool DataExchange::Western(wxWindow* control, const char* what)
{
    // FromWxExact yields nothing when a character has no cp1252 byte; a window without a text
    // entry passes this test.
    if (const wxTextEntry* entry = Entry(control); entry && !FromWxExact(entry->GetValue())) {
        Fail(control, std::string("The ") + what + " can hold only the letters and signs of Western European languages.");
        return false;
    }
    return true;
}

std::string DataExchange::Text(wxWindow* control, int maxChars)
{
    if (m_failed || !Western(control, "text"))
        return {};
    std::string text = ControlText(control);
    // Length is counted in bytes of program text, one per character; any negative maxChars turns
    // the limit off.
    if (maxChars >= 0 && static_cast<long long>(text.size()) > maxChars) {
        Fail(control, "Enter no more than " + std::to_string(maxChars) + " characters.");
        return {};
    }
    return text;
}

std::string DataExchange::Password(wxWindow* control, int maxChars)
{
    if (m_failed || !Western(control, "password"))
        return {};
    // Text repeats the character test, which has already passed at this point.
    return Text(control, maxChars);
}

int DataExchange::Int(wxWindow* control, int minimum, int maximum)
{
    if (m_failed)
        return 0;
    // Example: "  42 " trims to "42"; with a range of 1 to 10 it is refused as out of range and 0
    // is returned.
    const std::optional<long long> value = ParseInt(Trimmed(ControlText(control)));
    if (!value) {
        Fail(control, "Please enter a whole number.");
        return 0;
    }
    // The comparison is done on the long long, so a value beyond the int range is refused before
    // the cast.
    if (*value < minimum || *value > maximum) {
        Fail(control, "Please enter a whole number between " + std::to_string(minimum) + " and " +
                          std::to_string(maximum) + ".");
        return 0;
    }
    return static_cast<int>(*value);
}

double DataExchange::Double(wxWindow* control, double minimum, double maximum)
{
    if (m_failed)
        return 0;
    const std::optional<double> value = ParseDouble(Trimmed(ControlText(control)));
    if (!value) {
        Fail(control, "Please enter a number.");
        return 0;
    }
    // Limits given in one unit and converted to the other are not exact.
    const double slack = 1e-9 * (std::fabs(minimum) + std::fabs(maximum) + 1);
    if (*value < minimum - slack || *value > maximum + slack) {
        Fail(control, "Please enter a number between " + FormatDouble(minimum) + " and " + FormatDouble(maximum) +
                          ".");
        return 0;
    }
    return *value;
}
