/*
 * Opens a form database chosen by title and turns its records into a report page shown in a new
 * report window. ReportDatabaseChoice looks titles up in a catalogue read once at construction and
 * keeps the password last typed, cleared whenever a database opens without one; OpenForPage reuses
 * it, so Select must run before a protected database can be written. WriteReportPage opens the
 * records, makes the window, lets the caller's callback write the file into the results folder,
 * shows it, and closes the window again on a database or write error.
 */
#include "reports/reportdatabase.h"

#include <algorithm>
#include <filesystem>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/listbox.h>
#include <wx/utils.h>

#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "common/settings.h"
#include "platform/db/recordset.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "reports/commandlink.h"
#include "reports/htmldoc.h"
#include "reports/htmlreport.h"
#include "shell/doctemplates.h"

namespace reports {

ReportDatabaseChoice::ReportDatabaseChoice(DatabasePasswordPrompt& prompt)
    : m_prompt(prompt), m_catalogue(formdb::ReportDatabaseCatalogue())
{
}

ReportDatabaseChoice::Outcome ReportDatabaseChoice::Select(const std::string& title,
                                                           std::unique_ptr<formdb::ReportSource>& source)
{
    // A title missing from the catalogue returns before any open attempt or prompt, leaving source
    // untouched.
    const auto path = formdb::FindReportDatabase(m_catalogue, title);
    if (!path)
        return Outcome::NotFound;
    // The first attempt uses an empty password; any db::Error here is taken as the database
    // needing one and falls through to the prompt.
    try {
        source = std::make_unique<formdb::ReportSource>(*path, "");
        // The page is written from this database without a password: one
        // typed for another database would be taken as its key.
        m_password.clear();
        return Outcome::Opened;
    } catch (const db::Error&) {
    }
    // Only a cancelled prompt returns Cancelled; the typed text is stored before it is tried, so a
    // refused password stays what OpenForPage will use.
    const auto password = m_prompt.AskPassword(false);
    if (!password)
        return Outcome::Cancelled;
    m_password = *password;
    try {
        source = std::make_unique<formdb::ReportSource>(*path, m_password);
        return Outcome::Opened;
    } catch (const db::Error&) {
        ShowMessage("Invalid database password was entered!", MB_OK | MB_ICONEXCLAMATION);
        return Outcome::Refused;
    }
}

std::unique_ptr<formdb::ReportSource> ReportDatabaseChoice::OpenForPage(const std::string& title) const
{
    // Unlike Select, a missing title throws, so WriteReportPage reports it through its db::Error
    // handler.
    const auto path = formdb::FindReportDatabase(m_catalogue, title);
    if (!path)
        throw db::Error("No database is chosen.");
    return std::make_unique<formdb::ReportSource>(*path, m_password);
}

std::string ResultsFolderForPages()
{
    std::string folder = GetSettingText(Setting::ResultsDirectory);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(PathFromText(folder), ec);
    return folder;
}

CHtmlReport* NewReportWindow(const std::string& title)
{
    wxDocTemplate* docTemplate = FindDocTemplate("HtmlReport");
    if (!docTemplate)
        return nullptr;
    wxDocument* doc = docTemplate->CreateDocument(wxString(), wxDOC_NEW);
    if (!doc)
        return nullptr;
    if (!doc->OnNewDocument()) {
        doc->DeleteAllViews();
        return nullptr;
    }
    RetitleDocument(*doc, ToWx(title));
    auto* view = dynamic_cast<CHtmlReport*>(doc->GetFirstView());
    if (!view)
        return nullptr;
    ShowOpenView(*view);
    return view;
}

} // namespace reports

namespace reports {

void ShowReportPage(CHtmlReport& view, const std::string& pagePath)
{
    if (wxDocument* doc = view.GetDocument()) {
        // A CHtmlDoc takes the page through TakePage; any other document only gets the path as its
        // file name, without notifying its views.
        if (auto* html = dynamic_cast<CHtmlDoc*>(doc))
            html->TakePage(pagePath);
        else
            doc->SetFilename(ToWx(pagePath), false);
        if (wxDocManager* manager = doc->GetDocumentManager())
            manager->AddFileToHistory(ToWx(pagePath));
    }
    view.Navigate(FileAddress(PathFromText(pagePath)));
}

} // namespace reports

namespace reports {

std::string WriteReportPage(const ReportDatabaseChoice& choice, const std::string& databaseTitle,
                            const std::string& windowTitle, const std::string& pageName,
                            const std::function<void(db::Recordset&, const std::string& page)>& write)
{
    CHtmlReport* view = nullptr;
    // A page that could not be written leaves no empty window behind.
    const auto closeView = [&view] {
        if (wxDocument* doc = view ? view->GetDocument() : nullptr)
            doc->DeleteAllViews();
    };
    try {
        auto source = choice.OpenForPage(databaseTitle);
        auto records = source->OpenRecords();
        // An empty table is reported and returns before any window is made, so no empty report
        // window appears.
        if (records->IsBOF() || records->IsEOF()) {
            ShowMessage("No records found in table", MB_OK | MB_ICONINFORMATION);
            return {};
        }
        wxBusyCursor busy;
        view = NewReportWindow(windowTitle);
        if (!view)
            return {};
        // The window exists before the file is written and is pointed at it only after write
        // returns, so an exception from write leaves it to closeView.
        const std::string page = JoinPath(ResultsFolderForPages(), pageName);
        write(*records, page);
        ShowReportPage(*view, page);
        return page;
    } catch (const db::Error& error) {
        closeView();
        ShowMessage(error.Description(), MB_OK | MB_ICONEXCLAMATION);
    } catch (const HtmlWriteError& error) {
        closeView();
        ShowMessage("Unable to write the page " + error.Path() + ": " + error.code().message(),
                    MB_OK | MB_ICONEXCLAMATION);
    }
    return {};
}

std::vector<std::string> SelectedNames(const wxListBox& list)
{
    wxArrayInt selections;
    list.GetSelections(selections);
    // The order GetSelections returns is not relied on: sorting the indexes gives list order, so
    // selections 3 and 0 become 0 and 3.
    std::sort(selections.begin(), selections.end());
    std::vector<std::string> names;
    for (int index : selections)
        names.push_back(FromWx(list.GetString(static_cast<unsigned>(index))));
    return names;
}

} // namespace reports
