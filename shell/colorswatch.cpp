/*
 * Converts between COLORREF and wxColour channel by channel, shows a colour as the background of a
 * read-only text field, and runs the colour dialog to pick a colour.
 */
#include "shell/colorswatch.h"

#include <algorithm>

#include <wx/colordlg.h>

wxColour ToWxColour(COLORREF color)
{
    return wxColour(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF FromWxColour(const wxColour& colour)
{
    return RGB(colour.Red(), colour.Green(), colour.Blue());
}

CColorSwatch::CColorSwatch(wxWindow* parent, int id, COLORREF color)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(60, -1), wxTE_READONLY), m_color(color)
{
    // Paints the initial background; the member initializer alone would leave the field
    // uncoloured.
    SetColor(color);
}

void CColorSwatch::SetColor(COLORREF color)
{
    m_color = color;
    SetBackgroundColour(ToWxColour(color));
    Refresh();
}

std::optional<COLORREF> ChooseColor(wxWindow* parent, COLORREF current, std::span<const COLORREF> custom)
{
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(ToWxColour(current));
    // Custom colours beyond the dialog's slot count are dropped rather than indexed out of range.
    for (std::size_t i = 0; i < std::min<std::size_t>(custom.size(), wxColourData::NUM_CUSTOM); ++i)
        data.SetCustomColour(static_cast<int>(i), ToWxColour(custom[i]));
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return FromWxColour(dialog.GetColourData().GetColour());
}
