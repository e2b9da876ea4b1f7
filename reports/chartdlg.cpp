/*
 * Builds a dialog that gathers chart settings and writes a chart page from the chosen database. It
 * lists databases from m_choice and .gif point images from a folder under the program folder.
 * Choosing a database opens it through m_choice and keeps its chart column candidates in
 * m_candidates, which RefillAxes copies into the X and Y lists. Choosing the pie type prunes the X
 * list, and any other type restores it. OK checks the size fields, ends the dialog, and only then
 * calls WritePage, which reads the controls back and keeps the written page's path in m_pagePath.
 */
#include "reports/chartdlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include "common/files.h"
#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "common/strings.h"
#include "platform/services/dialogfocus.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "reports/htmlreport.h"

namespace {

// Entry 0 of m_image has no file in m_imageFiles, so every later index is one ahead of its file.
constexpr const char* kNoImage = "No Image";

// Adds a label and a 200-pixel-wide edit as one row of the two-column grid and returns the edit.
wxTextCtrl* AddEdit(wxWindow* parent, wxSizer* grid, int id, const char* label, const wxString& value,
                    long style = 0)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* edit = new wxTextCtrl(parent, id, value, wxDefaultPosition, wxSize(200, -1), style);
    grid->Add(edit, 1, wxEXPAND);
    return edit;
}

} // namespace

CChartDlg::CChartDlg(wxWindow* parent, DatabasePasswordPrompt& prompt)
    : wxDialog(parent, wxID_ANY, "Chart Dialog"), m_choice(prompt)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* types = new wxStaticBoxSizer(wxHORIZONTAL, this, "Chart Type");
    const char* typeNames[] = {"Line", "Bar", "Area", "Pie"};
    // The ids kLine to kPie are consecutive, so button i gets kLine + i. The first button opens
    // the radio group, so the four buttons exclude each other.
    for (int i = 0; i < 4; ++i) {
        m_types[i] = new wxRadioButton(types->GetStaticBox(), kLine + i, typeNames[i], wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        types->Add(m_types[i], 0, wxALL, 4);
    }
    m_types[0]->SetValue(true);
    sizer->Add(types, 0, wxEXPAND | wxALL, 8);

    // Two columns with 4 px between rows and 8 px between columns; column 1 grows so the fields
    // widen with the dialog.
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Database"), 0, wxALIGN_CENTER_VERTICAL);
    // The entries are sorted, so an index does not follow Catalogue order; lookups always go by
    // the selected title.
    m_database = new wxChoice(this, kDatabase, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_SORT);
    grid->Add(m_database, 1, wxEXPAND);
    m_title = AddEdit(this, grid, kTitle, "Chart Title", "Chart Title");
    m_xTitle = AddEdit(this, grid, kXTitle, "X Axis Title", "X Axis");
    m_yTitle = AddEdit(this, grid, kYTitle, "Y Axis Title", "Y Axis");
    grid->Add(new wxStaticText(this, wxID_ANY, "Data Point Image"), 0, wxALIGN_CENTER_VERTICAL);
    m_image = new wxChoice(this, kImage);
    grid->Add(m_image, 1, wxEXPAND);
    m_width = AddEdit(this, grid, kWidth, "Width", "700");
    m_height = AddEdit(this, grid, kHeight, "Height", "350");
    // Only digits can be typed, so no sign or decimal point reaches the parse in OnOK.
    for (wxTextCtrl* edit : {m_width, m_height})
        edit->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* axes = new wxBoxSizer(wxHORIZONTAL);
    auto* xBox = new wxBoxSizer(wxVERTICAL);
    xBox->Add(new wxStaticText(this, wxID_ANY, "X Axis"));
    m_xAxis = new wxListBox(this, kXAxis, wxDefaultPosition, wxSize(160, 140), 0, nullptr, wxLB_EXTENDED);
    xBox->Add(m_xAxis, 1, wxEXPAND);
    auto* yBox = new wxBoxSizer(wxVERTICAL);
    yBox->Add(new wxStaticText(this, wxID_ANY, "Y Axis"));
    m_yAxis = new wxListBox(this, kYAxis, wxDefaultPosition, wxSize(160, 140), 0, nullptr, wxLB_EXTENDED);
    yBox->Add(m_yAxis, 1, wxEXPAND);
    axes->Add(xBox, 1, wxEXPAND | wxRIGHT, 8);
    axes->Add(yBox, 1, wxEXPAND);
    sizer->Add(axes, 1, wxEXPAND | wxALL, 8);
    sizer->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);

    Bind(wxEVT_CHOICE, &CChartDlg::OnDatabaseChosen, this, kDatabase);
    // One binding covers the whole kLine to kPie id range.
    Bind(wxEVT_RADIOBUTTON, &CChartDlg::OnChartType, this, kLine, kPie);
    Bind(wxEVT_BUTTON, &CChartDlg::OnOK, this, wxID_OK);

    for (const formdb::ReportDatabase& entry : m_choice.Catalogue())
        m_database->Append(ToWx(entry.title));
    m_image->Append(kNoImage);
    const auto images = ListFilesWithExtension(
        TextFromPath(ResolveNoCase(ProgramFolderPath(), "Plotlet/PlotletImages")), ".gif");
    // An empty image folder is only reported; the dialog still opens, with only the no-image
    // entry.
    if (images.empty())
        ShowMessage("Unable to find any valid graph image files (*.gif)", MB_OK | MB_ICONEXCLAMATION);
    // The title and the file name are appended together, so m_image entry i+1 and m_imageFiles[i]
    // name the same file.
    for (const std::string& image : images) {
        m_image->Append(ToWx(FileTitleFromPath(image, true)));
        m_imageFiles.push_back(TextFromPath(PathFromText(image).filename()));
    }
    m_image->SetSelection(0);
    // SetSelection raises no event, so the handler is called directly to fill the axes for the
    // first database.
    if (m_database->GetCount() > 0) {
        m_database->SetSelection(0);
        wxCommandEvent none;
        OnDatabaseChosen(none);
    }
}

// Rebuilding from m_candidates also undoes the pie pruning. Preselecting entry 0 of each list
// gives a default X and Y pair whenever candidates exist.
void CChartDlg::RefillAxes()
{
    m_xAxis->Clear();
    m_yAxis->Clear();
    for (const std::string& name : m_candidates.x)
        m_xAxis->Append(ToWx(name));
    for (const std::string& name : m_candidates.y)
        m_yAxis->Append(ToWx(name));
    if (m_xAxis->GetCount() > 0)
        m_xAxis->SetSelection(0);
    if (m_yAxis->GetCount() > 0)
        m_yAxis->SetSelection(0);
}

void CChartDlg::OnDatabaseChosen(wxCommandEvent&)
{
    // With nothing selected the title is empty and nothing changes.
    const std::string title = FromWx(m_database->GetStringSelection());
    if (title.empty())
        return;
    std::unique_ptr<formdb::ReportSource> source;
    switch (m_choice.Select(title, source)) {
    case reports::ReportDatabaseChoice::Outcome::Opened:
        m_candidates = formdb::ChartColumnCandidates(source->Columns());
        RefillAxes();
        break;
    // A refused database clears the candidates, so columns of the previously chosen database
    // cannot be charted. Any other outcome leaves the lists as they are.
    case reports::ReportDatabaseChoice::Outcome::Refused:
        m_candidates = {};
        RefillAxes();
        break;
    default: break;
    }
}

void CChartDlg::OnChartType(wxCommandEvent& event)
{
    if (event.GetId() != kPie) {
        RefillAxes();
        return;
    }
    // The loop walks down from the end, so each Delete shifts only entries already visited. For
    // [Date, RecordNumber, Amount], i=2 deletes Amount, i=1 keeps RecordNumber, i=0 deletes Date.
    for (unsigned i = m_xAxis->GetCount(); i-- > 0;)
        if (m_xAxis->GetString(i) != "RecordNumber")
            m_xAxis->Delete(i);
    if (m_xAxis->GetCount() > 0)
        m_xAxis->SetSelection(0);
}

void CChartDlg::OnOK(wxCommandEvent&)
{
    // An empty or oversized width or height keeps the dialog open.
    long width = 0, height = 0;
    // The validators run before the parses. The 100000 cap keeps the later std::stol and int cast
    // in range; for example, "0" parses but fails the > 0 test.
    if (!Validate() || !TransferDataFromWindow() || !m_width->GetValue().ToLong(&width) ||
        !m_height->GetValue().ToLong(&height) || width <= 0 || height <= 0 || width > 100000 || height > 100000) {
        ShowMessage("Please enter a width and a height in pixels.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SetReturnCode(wxID_OK);
    // EndDialog hides the controls but does not destroy them, so WritePage can still read them
    // after the dialog has ended.
    EndDialog(wxID_OK);
    WritePage();
}

void CChartDlg::WritePage()
{
    formdb::ChartSettings settings;
    // kind becomes the index of the set button: 0 Line, 1 Bar, 2 Area, 3 Pie.
    for (int i = 0; i < 4; ++i)
        if (m_types[i]->GetValue())
            settings.kind = i;
    settings.title = FromWx(m_title->GetValue());
    settings.xTitle = FromWx(m_xTitle->GetValue());
    settings.yTitle = FromWx(m_yTitle->GetValue());
    // This cannot throw, because OnOK has already parsed both values as 1 to 100000.
    settings.width = static_cast<int>(std::stol(FromWx(m_width->GetValue())));
    settings.height = static_cast<int>(std::stol(FromWx(m_height->GetValue())));
    // The first entry is "No Image"; the file keeps its extension as it is spelled.
    if (const int image = m_image->GetSelection(); image > 0)
        settings.pointImage = "PlotletImages\\" + m_imageFiles.at(static_cast<std::size_t>(image - 1));
    // Holds the names of every selected row; an axis with nothing selected gives an empty list.
    const std::vector<std::string> xColumns = reports::SelectedNames(*m_xAxis);
    const std::vector<std::string> yColumns = reports::SelectedNames(*m_yAxis);
    // The page path that WriteReportPage returns is what PagePath hands back to the caller.
    m_pagePath = reports::WriteReportPage(
        m_choice, FromWx(m_database->GetStringSelection()), "Chart", "Chart.htm",
        [&](db::Recordset& records, const std::string& page) {
            formdb::WriteChartFile(page, records, xColumns, yColumns, settings);
            std::string error;
            // A failure here is only reported; the chart file has already been written.
            if (!formdb::PlaceChartScript(reports::ResultsFolderForPages(), error))
                ShowMessage("The charts cannot be drawn: " + error, MB_OK | MB_ICONEXCLAMATION);
        });
}
