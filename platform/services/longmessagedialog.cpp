/*
 * Shows a long message in a resizable dialog: a scrolling read-only field beside the message box's
 * icon, with the buttons below. One row estimate both decides whether a text needs this dialog and
 * sizes the field, capped near half the display. Buttons end the modal loop with their id; Escape
 * and closing give Cancel, except for a question of Yes and No alone.
 */
#include "platform/services/longmessagedialog.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

namespace {

constexpr size_t kCharsPerRow = 60;
constexpr int kTextColumns = 72;

// Each newline-separated line counts ceil(length / 60) rows, at least one: a 130-character line
// gives 3, and three lines a, empty, b give 3.
int WrappedRows(const wxString& text)
{
    int rows = 0;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        const size_t length = lines.GetNextToken().length();
        rows += static_cast<int>(std::max<size_t>(1, (length + kCharsPerRow - 1) / kCharsPerRow));
    }
    return std::max(rows, 1);
}

// The first icon flag found, in the order error, question, exclamation, information; an empty id
// means no icon is added.
wxArtID IconFor(long style)
{
    if (style & wxICON_ERROR)
        return wxART_ERROR;
    if (style & wxICON_QUESTION)
        return wxART_QUESTION;
    if (style & wxICON_EXCLAMATION)
        return wxART_WARNING;
    if (style & wxICON_INFORMATION)
        return wxART_INFORMATION;
    return {};
}

// With Yes, Cancel default beats No default and Yes is the fallback; otherwise OK, unless Cancel
// default is set.
int DefaultButton(long style)
{
    if (style & wxYES) {
        if (style & wxCANCEL_DEFAULT)
            return wxID_CANCEL;
        return (style & wxNO_DEFAULT) ? wxID_NO : wxID_YES;
    }
    return (style & wxCANCEL_DEFAULT) ? wxID_CANCEL : wxID_OK;
}

// The usable height of the display that shows window, or of the first one.
int DisplayHeight(const wxWindow* window)
{
    // No window, or one on no known display, falls back to display 0.
    const int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea().GetHeight();
}

} // namespace

bool TextTooTallForMessageBox(const wxString& text, int lineHeight, int displayHeight)
{
    // Long long keeps the product from overflowing; 40 rows of 15 px (600) exceed half of a 1080
    // px display (540).
    return static_cast<long long>(WrappedRows(text)) * lineHeight > displayHeight / 2;
}

bool TextTooTallForMessageBox(const wxString& text, const wxWindow* parent)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return TextTooTallForMessageBox(text, dc.GetCharHeight(), DisplayHeight(parent));
}

LongMessageDialog::LongMessageDialog(wxWindow* parent, const wxString& text, const wxString& caption, long style)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    if (const wxArtID icon = IconFor(style); !icon.empty())
        body->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX)), 0,
                  wxALL, 10);

    auto* field = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    const int lineHeight = field->GetCharHeight();
    // All wrapped rows up to half the display, but the cap is never under 5; 15 px lines on a 1000
    // px display allow 33.
    const int rows = std::min(WrappedRows(text), std::max(DisplayHeight(parent ? parent : this) / 2 / lineHeight, 5));
    field->SetInitialSize(wxSize(kTextColumns * field->GetCharWidth(), (rows + 1) * lineHeight));
    body->Add(field, 1, wxEXPAND | wxALL, 10);

    auto* buttons = new wxStdDialogButtonSizer;
    const int ids[] = {wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL};
    const long flags[] = {wxOK, wxYES, wxNO, wxCANCEL};
    // One button for each flag set, in OK, Yes, No, Cancel order.
    for (size_t i = 0; i < std::size(ids); ++i)
        if (style & flags[i])
            buttons->AddButton(new wxButton(this, ids[i]));
    buttons->Realize();

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 1, wxEXPAND);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);

    // A question of Yes and No alone is answered by one of them: Escape and
    // the title bar leave it open.
    const bool yesOrNoOnly = (style & wxYES) && !(style & wxCANCEL);
    if (yesOrNoOnly)
        SetEscapeId(wxID_NONE);
    // Any button closes with its own id.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { EndModal(event.GetId()); });
    Bind(wxEVT_CLOSE_WINDOW, [this, yesOrNoOnly](wxCloseEvent& event) {
        if (yesOrNoOnly && event.CanVeto())
            event.Veto();
        else
            EndModal(wxID_CANCEL);
    });
    // Escape is caught before the focused control sees it; other keys go on.
    Bind(wxEVT_CHAR_HOOK, [this, yesOrNoOnly](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE)
            event.Skip();
        else if (!yesOrNoOnly)
            EndModal(wxID_CANCEL);
    });
    // The style may name a default button that was never created, such as Cancel default without
    // wxCANCEL.
    if (auto* button = dynamic_cast<wxButton*>(FindWindow(DefaultButton(style)))) {
        button->SetDefault();
        button->SetFocus();
    }
    CentreOnParent();
}
