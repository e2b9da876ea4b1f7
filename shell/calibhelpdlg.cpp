/*
 * Lays out the calibration help: wrapped step texts, three captioned example bitmaps drawn in
 * memory, OK and Cancel, and a don't-show-again check box. A generic validator ties that box to
 * m_dontShowAgain. OnInitDialog copies the flag into the box and hides the box when asked. OnOK
 * copies the flag back, ends the dialog and only then writes the setting.
 */
#include "shell/calibhelpdlg.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include "common/settings.h"

namespace {

enum class Example { Ideal, BoxesShow, GapsInStrokes };

// A scanned field of three hand-printed characters in their cells: as it
// should look, with the cell boxes still on the page, and with broken strokes.
wxBitmap ExampleField(Example kind)
{
    // With these sizes the bitmap is 98 by 38 pixels: three 30-pixel cells plus a 4-pixel margin
    // on each side.
    const int cell = 30, cells = 3, margin = 4;
    wxBitmap bitmap(cells * cell + 2 * margin, cell + 2 * margin);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (kind == Example::BoxesShow) {
        dc.SetPen(wxPen(wxColour(90, 90, 90), 2));
        for (int i = 0; i < cells; ++i)
            dc.DrawRectangle(margin + i * cell, margin, cell, cell);
    }
    dc.SetPen(wxPen(*wxBLACK, 3));
    // "1", "7" and "4" drawn as strokes.
    const int x = margin, y = margin + 5, h = cell - 10;
    dc.DrawLine(x + 15, y, x + 15, y + h);
    dc.DrawLine(x + cell + 7, y, x + cell + 23, y);
    dc.DrawLine(x + cell + 23, y, x + cell + 11, y + h);
    dc.DrawLine(x + 2 * cell + 18, y, x + 2 * cell + 8, y + h * 2 / 3);
    dc.DrawLine(x + 2 * cell + 8, y + h * 2 / 3, x + 2 * cell + 24, y + h * 2 / 3);
    dc.DrawLine(x + 2 * cell + 20, y + h / 3, x + 2 * cell + 20, y + h);
    if (kind == Example::GapsInStrokes) {
        dc.SetPen(wxPen(*wxWHITE, 3));
        // With y = 9 and h = 20, white bands at y 13, 20 and 27 cross every stroke to imitate a
        // scan that is too light.
        for (int gap = y + 4; gap < y + h; gap += 7)
            dc.DrawLine(margin, gap, margin + cells * cell, gap);
    }
    // The bitmap is deselected from the DC before it is returned, so the static bitmap can use it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

CCalibHelpDlg::CCalibHelpDlg(wxWindow* parent, bool hideCheckBox)
    : wxDialog(parent, wxID_ANY, "Calibration Help Message"), m_hideCheckBox(hideCheckBox)
{
    // 340 dialog units converted to pixels, so the wrap width follows the dialog font rather than
    // a fixed pixel count.
    const int wrap = wxDLG_UNIT(this, wxSize(340, 0)).GetWidth();
    auto* text = new wxBoxSizer(wxVERTICAL);
    const struct {
        int id;
        const char* text;
    } steps[] = {
        {4671, "For best results make sure and calibrate the application for use with your scannner and printer! "
               "You can lighten/darken the scanner brightness and form background colors as well as change "
               "pen/pencil types."},
        {4672, "STEP 1\n    Start by printing out the calibration form. To do this go the \"File\" menu and select "
               "\"Print Forms\". Choose Calibration Form from the dialog and print the form."},
        {4673, "STEP 2\n    Fill out the calibration form using the pen or pencil that you would normally use when "
               "filling out the forms. For best results use a black pen or dark pencil!"},
        {4674, "STEP 3\n    Place the calibration form into the scanner and press the Scan icon on the activity "
               "toolbar to scan the image into the application."},
        {4675, "STEP 4\n    Repeat steps 1-3 as required to get the fields for scanned in images to look like the "
               "ideal example image below. Adjust scanner brightness, form dropout color, and the pen or pencil "
               "type as needed to achieve the optimum recognition results."},
    };
    for (const auto& step : steps) {
        auto* line = new wxStaticText(this, step.id, step.text);
        line->Wrap(wrap);
        text->Add(line, 0, wxBOTTOM, 8);
    }

    const struct {
        int textId, imageId;
        const char* text;
        Example kind;
    } examples[] = {
        {4676, 4680, "This is the ideal image for achieving optimum character recogintion accuracy!", Example::Ideal},
        {4677, 4681, "Lighten the scanner brightess or the form droupout color to remove field boxes from image.",
         Example::BoxesShow},
        {4678, 4682, "Darken the scanner brightess to avoid gaps in characters or use a darker pen or pencil.",
         Example::GapsInStrokes},
    };
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& example : examples) {
        auto* cell = new wxBoxSizer(wxVERTICAL);
        auto* caption = new wxStaticText(this, example.textId, example.text);
        // Each caption gets a third of the text width, less the 10-pixel right border of its
        // column, so the three fit side by side.
        caption->Wrap(wrap / 3 - 10);
        cell->Add(caption, 0, wxBOTTOM, 4);
        cell->Add(new wxStaticBitmap(this, example.imageId, ExampleField(example.kind)), 0);
        row->Add(cell, 1, wxRIGHT, 10);
    }
    text->Add(row, 0, wxEXPAND | wxTOP, 4);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxBOTTOM, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(text, 1, wxALL, 10);
    top->Add(buttons, 0, wxALL, 10);

    m_dontShowAgainBox = new wxCheckBox(this, kDontShowAgainId, "Don't show this message again!");
    // Values move between the box and m_dontShowAgain only through the TransferData calls in the
    // two handlers.
    m_dontShowAgainBox->SetValidator(wxGenericValidator(&m_dontShowAgain));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 1, wxEXPAND);
    column->Add(m_dontShowAgainBox, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);
    CentreOnParent();

    Bind(wxEVT_INIT_DIALOG, &CCalibHelpDlg::OnInitDialog, this);
    // Only OK is bound. Cancel falls to wxDialog's default handling, which closes the dialog
    // without transferring data, so nothing is written.
    Bind(wxEVT_BUTTON, &CCalibHelpDlg::OnOK, this, wxID_OK);
}

void CCalibHelpDlg::OnInitDialog(wxInitDialogEvent&)
{
    // This handler does not call Skip, so the default initialisation, which would do this
    // transfer, never runs; it is done here instead.
    TransferDataToWindow();
    // A hidden box cannot be ticked, so m_dontShowAgain stays false and OK writes nothing.
    if (m_hideCheckBox)
        m_dontShowAgainBox->Hide();
}

void CCalibHelpDlg::OnOK(wxCommandEvent&)
{
    // Reads the box back into m_dontShowAgain. If any validator rejects its data, the dialog stays
    // open.
    if (!TransferDataFromWindow())
        return;
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
    // The write happens after the dialog has ended and only when the box was ticked. A failed
    // write is reported but does not reopen the dialog.
    if (m_dontShowAgain && !WriteSettingInt(Setting::HideHelpMsg, 1))
        SaySettingsNotWritten();
}
