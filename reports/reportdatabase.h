// What the table report and chart dialogs share: the catalogue of form
// databases (titles in a sorted list), opening the chosen one with the
// password asked once when it needs one, through the program's "Database
// Password" dialog that the caller gives (the password is kept for the
// dialog's lifetime, even when refused), and the new report window in the
// results folder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/dbpassword.h"
#include "database/reportsource.h"

class CHtmlReport;
class wxListBox;
namespace db {
class Recordset;
}

namespace reports {

class ReportDatabaseChoice {
public:
    // The prompt must outlive the choice.
    explicit ReportDatabaseChoice(DatabasePasswordPrompt& prompt);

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
    DatabasePasswordPrompt& m_prompt;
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

// Writes a page of the chosen database's records and shows it: opens the
// database (its errors are reported), says "No records found in table" when
// it has none, otherwise makes the report window windowTitle and has write
// fill the page file pageName of the results folder. Returns the page's
// path, or empty when nothing was written.
std::string WriteReportPage(const ReportDatabaseChoice& choice, const std::string& databaseTitle,
                            const std::string& windowTitle, const std::string& pageName,
                            const std::function<void(db::Recordset&, const std::string& page)>& write);

// The selected entries of a list box, in list order.
std::vector<std::string> SelectedNames(const wxListBox& list);

} // namespace reports
