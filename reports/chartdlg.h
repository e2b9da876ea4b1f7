// "Chart Dialog" (Analyze > Html Chart): pick a form database, a chart type,
// titles, a size, a point image and X and Y columns; OK writes "Chart.htm"
// into the results folder, one chart per pair of an X and a Y column, with
// the chart script beside it, and shows it in a new report window. Controls
// carry their resource ids (5051-5063).
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "database/chartpage.h"
#include "reports/reportdatabase.h"

class wxChoice;
class wxListBox;
class wxRadioButton;
class wxTextCtrl;

class CChartDlg : public wxDialog {
public:
    enum Ids {
        kDatabase = 5051, kYAxis = 5052, kXAxis = 5053, kLine = 5054, kBar, kArea, kPie, kTitle = 5058,
        kXTitle = 5059, kYTitle = 5060, kImage = 5061, kWidth = 5062, kHeight = 5063
    };

    // The database password is asked through prompt, which must outlive the dialog.
    CChartDlg(wxWindow* parent, DatabasePasswordPrompt& prompt);

    const std::string& PagePath() const noexcept { return m_pagePath; }

private:
    void OnDatabaseChosen(wxCommandEvent&);
    void OnChartType(wxCommandEvent& event);
    void OnOK(wxCommandEvent&);
    void RefillAxes();
    void WritePage();

    reports::ReportDatabaseChoice m_choice;
    formdb::ChartCandidates m_candidates;
    wxRadioButton* m_types[4] = {};
    wxChoice* m_database = nullptr;
    wxTextCtrl* m_title = nullptr;
    wxTextCtrl* m_xTitle = nullptr;
    wxTextCtrl* m_yTitle = nullptr;
    wxChoice* m_image = nullptr;
    std::vector<std::string> m_imageFiles; // the file names of m_image's images, after "No Image"
    wxTextCtrl* m_width = nullptr;
    wxTextCtrl* m_height = nullptr;
    wxListBox* m_xAxis = nullptr;
    wxListBox* m_yAxis = nullptr;
    std::string m_pagePath;
};
