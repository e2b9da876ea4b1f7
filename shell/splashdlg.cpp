/*
 * Builds the start-up splash window and keeps its status line drawn while no event loop runs yet.
 * SplashPicture paints the picture into a memory bitmap. The constructor sizes the picture in
 * dialog units, stacks it over a fixed line of text and the status line, then centres and shows
 * the window. SetStatusLine changes and repaints the label, then yields to the toolkit for drawing
 * events only.
 */
#include "shell/splashdlg.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "platform/wxtext.h"

namespace {

// The picture: the program's name over a row of character cells.
wxBitmap SplashPicture(const wxSize& size)
{
    wxBitmap bitmap(size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(240, 246, 252)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(205, 255, 255), 2)); // the dropout colour of new forms
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // Each cell is one sixth of the height, and the row of eight is centred. A 600×300 picture
    // gives 50-pixel cells starting at x=100 and y=200, each drawn 46 pixels wide.
    const int cell = size.y / 6;
    const int left = (size.x - 8 * cell) / 2;
    for (int i = 0; i < 8; ++i)
        dc.DrawRectangle(left + i * cell, size.y * 2 / 3, cell - 4, cell);
    dc.SetFont(wxFontInfo(size.y / 5).Bold().Family(wxFONTFAMILY_SWISS));
    dc.SetTextForeground(wxColour(20, 40, 90));
    const wxString name = "Ordavo";
    const wxSize extent = dc.GetTextExtent(name);
    dc.DrawText(name, (size.x - extent.x) / 2, size.y / 3 - extent.y / 2);
    // Deselecting the bitmap detaches it from the memory DC before it is returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

CSplashDlg::CSplashDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR)
{
    const wxSize picture = wxDLG_UNIT(this, wxSize(328, 158));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticBitmap(this, 4632, SplashPicture(picture)), 0);
    column->Add(new wxStaticText(this, wxID_ANY, "Hand-filled forms: design, print, scan, read and verify"), 0,
                wxALIGN_CENTER_HORIZONTAL | wxTOP, 4);
    m_statusLine = new wxStaticText(this, kStatusLineId, "Loading ...", wxDefaultPosition,
                                    wxSize(picture.x, -1), wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    column->Add(m_statusLine, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
    SetSizerAndFit(column);
    CentreOnScreen();
    Show();
    SetStatusLine("Loading ...");
}

void CSplashDlg::SetStatusLine(std::string_view text)
{
    m_statusLine->SetLabel(ToWx(text));
    m_statusLine->Refresh();
    Update();
    // Start-up runs before the program's event loop: let the window system
    // draw the window now, handling nothing but drawing.
    wxEventLoopGuarantor loop;
    if (wxEventLoopBase* active = wxEventLoopBase::GetActive())
        active->YieldFor(wxEVT_CATEGORY_UI);
}

wxString CSplashDlg::StatusLine() const
{
    return m_statusLine->GetLabel();
}
