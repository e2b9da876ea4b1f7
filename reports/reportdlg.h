// "Database Report" (Analyze > Html Table Report): pick a form database and
// some of its columns, the layout (records down the page or across it) and
// the summaries; OK writes "report.htm" into the results folder and shows it
// in a new report window. Controls carry their resource ids (4921-4928).
#pragma once

#include <memory>
#include <string>

#include <wx/dialog.h>

#include "database/tablereport.h"
#include "reports/reportdatabase.h"

class wxCheckBox;
class wxChoice;
class wxListBox;
class wxRadioButton;

class CReportDlg : public wxDialog {
public:
    enum Ids { kDatabase = 4921, kColumns, kByRow, kByColumn, kExcludeHeaders, kTotals, kAverages, kCounts };

    // The database password is asked through prompt, which must outlive the dialog.
    CReportDlg(wxWindow* parent, DatabasePasswordPrompt& prompt);

    // The page written by the last OK, or empty.
    const std::string& PagePath() const noexcept { return m_pagePath; }

private:
    void OnDatabaseChosen(wxCommandEvent&);
    void OnOK(wxCommandEvent&);
    void WritePage();

    reports::ReportDatabaseChoice m_choice;
    wxChoice* m_database = nullptr;
    wxListBox* m_columns = nullptr;
    wxRadioButton* m_byRow = nullptr;
    wxRadioButton* m_byColumn = nullptr;
    wxCheckBox* m_excludeHeaders = nullptr;
    wxCheckBox* m_totals = nullptr;
    wxCheckBox* m_averages = nullptr;
    wxCheckBox* m_counts = nullptr;
    std::string m_pagePath;
};
