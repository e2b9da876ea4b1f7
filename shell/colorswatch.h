// A colour shown as a read-only field painted in it (the swatches beside the
// "Colors" buttons of the attribute dialogs and the preferences), and the
// desktop's colour dialog opened full at a colour.
#pragma once

#include <optional>
#include <span>

#include <wx/textctrl.h>

#include "platform/win32types.h"

class CColorSwatch : public wxTextCtrl {
public:
    CColorSwatch(wxWindow* parent, int id, COLORREF color);
    COLORREF Color() const noexcept { return m_color; }
    void SetColor(COLORREF color);

private:
    COLORREF m_color;
};

wxColour ToWxColour(COLORREF color);
COLORREF FromWxColour(const wxColour& colour);

// The colour dialog, fully open, starting at current and offering the
// custom colours given (at most 16); the chosen colour, or nothing on Cancel.
std::optional<COLORREF> ChooseColor(wxWindow* parent, COLORREF current, std::span<const COLORREF> custom = {});
