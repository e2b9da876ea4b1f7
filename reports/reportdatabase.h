// What the table report and chart dialogs share: the catalogue of form
// databases (titles in a sorted list), opening the chosen one with the
// password asked once when it needs one (kept for the dialog's lifetime,
// even when refused), and the new report window in the results folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/reportsource.h"

class CHtmlReport;

namespace reports {

class ReportDatabaseChoice {
public:
    ReportDatabaseChoice();

    const std::vector<formdb::ReportDatabase>& Catalogue() const noexcept { return m_catalogue; }

    enum class Outcome { Opened, Cancelled, Refused, NotFound };
    // Opens the database of the title for its column lists: without a
    // password first, then with the one the user types. A refused password
    // says "Invalid database password was entered!".
    Outcome Select(const std::string& title, std::unique_ptr<formdb::ReportSource>& source);
    // Opens the database of the title with the password last entered;
    // throws db::Error when it does not open.
    std::unique_ptr<formdb::ReportSource> OpenForPage(const std::string& title) const;

private:
    std::vector<formdb::ReportDatabase> m_catalogue;
    std::string m_password;
};

// The results folder ("ResultsDirectory"), created when missing.
std::string ResultsFolderForPages();

// A new, empty report window titled title; null (nothing shown) when the
// "HtmlReport" type or its view is missing.
CHtmlReport* NewReportWindow(const std::string& title);

// Gives the report window its page file (the document's path, which Save As
// copies) and shows it.
void ShowReportPage(CHtmlReport& view, const std::string& pagePath);

} // namespace reports
