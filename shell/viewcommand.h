// A command from a link of an HTML page for the view it is sent to: the
// command's name and its argument (for "Add Custom Template", a template's
// name in the template folder). The HTML report view sends it to the
// designer view; a view that does not know the command ignores it.
#pragma once

#include <wx/event.h>

class CViewCommandEvent : public wxCommandEvent {
public:
    CViewCommandEvent(wxEventType type = wxEVT_NULL, const wxString& command = {}, const wxString& argument = {})
        : wxCommandEvent(type), m_argument(argument)
    {
        SetString(command);
    }
    const wxString& Argument() const noexcept { return m_argument; }
    wxEvent* Clone() const override { return new CViewCommandEvent(*this); }

private:
    wxString m_argument;
};

wxDECLARE_EVENT(EVT_ORDAVO_VIEW_COMMAND, CViewCommandEvent);
