/*
 * Builds the table-report dialog: a sorted database list, the chosen database's columns, a by-row
 * or by-column layout and four summary check boxes. Choosing a database runs
 * ReportDatabaseChoice::Select and refills the column list from what opens; OK ends the dialog and
 * then writes the page through WriteReportPage, keeping its path for PagePath. The same m_choice
 * serves both steps, so the password typed while choosing is the one the page is written with.
 */
#include "reports/reportdlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "platform/services/dialogfocus.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "reports/htmlreport.h"

CReportDlg::CReportDlg(wxWindow* parent, DatabasePasswordPrompt& prompt)
    : wxDialog(parent, wxID_ANY, "Database Report"), m_choice(prompt)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Database"), 0, wxLEFT | wxTOP, 8);
    m_database = new wxChoice(this, kDatabase, wxDefaultPosition, wxSize(260, -1), 0, nullptr, wxCB_SORT);
    sizer->Add(m_database, 0, wxEXPAND | wxALL, 8);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Columns"), 0, wxLEFT, 8);
    m_columns = new wxListBox(this, kColumns, wxDefaultPosition, wxSize(260, 160), 0, nullptr, wxLB_EXTENDED);
    sizer->Add(m_columns, 1, wxEXPAND | wxALL, 8);
    auto* organize = new wxStaticBoxSizer(wxHORIZONTAL, this, "Organize By");
    // wxRB_GROUP on Row makes Row and Column one group, so the byColumn value read in WritePage
    // alone decides the layout; Column starts selected.
    m_byRow = new wxRadioButton(organize->GetStaticBox(), kByRow, "Row", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_byColumn = new wxRadioButton(organize->GetStaticBox(), kByColumn, "Column");
    m_byColumn->SetValue(true);
    organize->Add(m_byRow, 0, wxALL, 4);
    organize->Add(m_byColumn, 0, wxALL, 4);
    sizer->Add(organize, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    m_excludeHeaders = new wxCheckBox(this, kExcludeHeaders, "Exclude Column Headers");
    m_totals = new wxCheckBox(this, kTotals, "Show Numeric Totals");
    m_averages = new wxCheckBox(this, kAverages, "Show Numeric Average");
    m_counts = new wxCheckBox(this, kCounts, "Count Records");
    for (wxCheckBox* box : {m_excludeHeaders, m_totals, m_averages, m_counts})
        sizer->Add(box, 0, wxLEFT | wxTOP, 8);
    sizer->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);

    Bind(wxEVT_CHOICE, &CReportDlg::OnDatabaseChosen, this, kDatabase);
    Bind(wxEVT_BUTTON, &CReportDlg::OnOK, this, wxID_OK);

    for (const formdb::ReportDatabase& entry : m_choice.Catalogue())
        m_database->Append(ToWx(entry.title));
    // The first sorted title is selected and loaded at once through a direct call, so the columns
    // are filled, and a password possibly asked, while the dialog is still being built.
    if (m_database->GetCount() > 0) {
        m_database->SetSelection(0);
        wxCommandEvent none;
        OnDatabaseChosen(none);
    }
}

void CReportDlg::OnDatabaseChosen(wxCommandEvent&)
{
    const std::string title = FromWx(m_database->GetStringSelection());
    // No selection gives an empty title, which is ignored.
    if (title.empty())
        return;
    std::unique_ptr<formdb::ReportSource> source;
    switch (m_choice.Select(title, source)) {
    case reports::ReportDatabaseChoice::Outcome::Opened:
        m_columns->Clear();
        for (const std::string& name : formdb::ColumnNames(source->Columns()))
            m_columns->Append(ToWx(name));
        break;
    // A refused password empties the list; Cancelled and NotFound leave the previous columns in
    // place.
    case reports::ReportDatabaseChoice::Outcome::Refused: m_columns->Clear(); break;
    default: break;
    }
}

void CReportDlg::OnOK(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    SetReturnCode(wxID_OK);
    // The dialog is ended before the page is written, so a write that fails still ends it with
    // wxID_OK, leaving PagePath empty.
    EndDialog(wxID_OK);
    WritePage();
}

void CReportDlg::WritePage()
{
    formdb::TableReportOptions options;
    options.byColumn = m_byColumn->GetValue();
    options.excludeHeaders = m_excludeHeaders->GetValue();
    options.totals = m_totals->GetValue();
    options.averages = m_averages->GetValue();
    options.counts = m_counts->GetValue();
    const std::vector<std::string> columns = reports::SelectedNames(*m_columns);
    // Each OK overwrites report.htm in the results folder; columns and options are captured by
    // reference, which holds because write runs within this call.
    m_pagePath = reports::WriteReportPage(m_choice, FromWx(m_database->GetStringSelection()), "Report", "report.htm",
                                          [&](db::Recordset& records, const std::string& page) {
                                              formdb::WriteTableReportFile(page, records, columns, options);
                                          });
}
