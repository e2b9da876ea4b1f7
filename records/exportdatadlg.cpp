#include "records/exportdatadlg.h"

#include <algorithm>
#include <span>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "common/programfolder.h"
#include "common/strings.h"
#include "database/databasefile.h"
#include "database/formtable.h"
#include "database/recordexport.h"
#include "formmodel/formcatalogue.h"
#include "platform/cp1252.h"
#include "platform/safefile.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "records/chosendatabase.h"

namespace {

constexpr std::string_view kFormIdPrefix = "FormIDNumber";

void Warn(const char* text)
{
    ShowMessage(text, MB_OK | MB_ICONEXCLAMATION);
}

// Entries in the order of sorted lists.
void FillSorted(wxItemContainer& list, std::vector<std::string> entries)
{
    std::stable_sort(entries.begin(), entries.end(), ListOrderLess);
    for (const std::string& e : entries)
        list.Append(ToWx(e));
}

std::vector<int> SelectedIndices(const wxListBox& list)
{
    wxArrayInt chosen;
    list.GetSelections(chosen);
    std::vector<int> indices(chosen.begin(), chosen.end());
    std::sort(indices.begin(), indices.end());
    return indices;
}

} // namespace

CExportData::CExportData(wxWindow* parent, DatabasePasswordPrompt& prompt)
    : wxDialog(parent, wxID_ANY, "Export Data"), m_prompt(prompt)
{
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    auto row = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    m_forms = new wxChoice(this, kDatabaseNameId);
    row("Database Name", m_forms);
    const char* idLabels[] = {"Record Identifier 1", "Record Identifier 2", "Record Identifier 3"};
    const int ids[] = {kIdentifier1Id, kIdentifier2Id, kIdentifier3Id};
    for (int i = 0; i < 3; ++i) {
        m_identifiers[i] = new wxChoice(this, ids[i]);
        row(idLabels[i], m_identifiers[i]);
    }
    m_records = new wxListBox(this, kRecordsId, wxDefaultPosition, wxSize(260, 160), 0, nullptr, wxLB_EXTENDED);
    row("Records", m_records);
    m_fields = new wxListBox(this, kFieldsId, wxDefaultPosition, wxSize(260, 160), 0, nullptr, wxLB_EXTENDED);
    row("Fields To Export", m_fields);
    auto* file = new wxBoxSizer(wxHORIZONTAL);
    m_fileName = new wxTextCtrl(this, kFileNameId, ToWx(JoinPath(GetProgramFolder(), "exportData.txt")));
    file->Add(m_fileName, 1, wxEXPAND);
    file->Add(new wxButton(this, kBrowseId, "Browse..."), 0, wxLEFT, 4);
    grid->Add(new wxStaticText(this, wxID_ANY, "File Name"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(file, 1, wxEXPAND);
    grid->AddGrowableCol(1);

    auto* delimiter = new wxStaticBoxSizer(wxHORIZONTAL, this, "Field Delimiter");
    m_delimiters[0] = new wxRadioButton(delimiter->GetStaticBox(), kCommaId, "Comma", wxDefaultPosition,
                                        wxDefaultSize, wxRB_GROUP);
    m_delimiters[1] = new wxRadioButton(delimiter->GetStaticBox(), kTabId, "Tab");
    m_delimiters[2] = new wxRadioButton(delimiter->GetStaticBox(), kSpaceId, " Space");
    for (wxRadioButton* r : m_delimiters)
        delimiter->Add(r, 0, wxALL, 4);
    m_delimiters[0]->SetValue(true);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "&Export");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxALL | wxEXPAND, 8);
    top->Add(delimiter, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(top);

    m_forms->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangeDatabaseName(); });
    for (wxChoice* c : m_identifiers)
        c->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FillRecordList(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, kBrowseId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Export())
            EndModal(wxID_OK);
    }, wxID_OK);

    // Only the forms whose database is there now.
    for (formdb::CatalogueEntry& form : formdb::CatalogueEntries(GetFormDatabaseCatalogue())) {
        const auto path = formdb::DatabaseFilePath(DatabaseFolder(), form.databaseName);
        std::error_code ec;
        if (path && std::filesystem::is_regular_file(*path, ec))
            m_catalogue.push_back(std::move(form));
    }
    std::vector<std::string> titles;
    for (const auto& form : m_catalogue)
        titles.push_back(form.title);
    FillSorted(*m_forms, titles);
    if (!m_forms->IsEmpty()) {
        m_forms->SetSelection(0);
        OnSelchangeDatabaseName();
    }
    FillRecordList();
}

CExportData::~CExportData() = default;

void CExportData::OnSelchangeDatabaseName()
{
    auto clearLists = [this] {
        m_fields->Clear();
        for (wxChoice* c : m_identifiers)
            c->Clear();
    };
    if (m_forms->GetSelection() == wxNOT_FOUND) {
        Warn("No database exists for the selected form");
        clearLists();
        return;
    }
    const std::string title = FromWx(m_forms->GetStringSelection());
    m_database.reset();
    for (const formdb::CatalogueEntry& form : m_catalogue) {
        if (form.title != title)
            continue;
        const auto path = formdb::DatabaseFilePath(DatabaseFolder(), form.databaseName);
        std::error_code ec;
        if (!path || !std::filesystem::is_regular_file(*path, ec)) {
            clearLists();
            Warn("No database exists for the form!");
            return;
        }
        m_database = records::OpenChosenDatabase(*path, m_prompt, m_password);
        if (!m_database) {
            clearLists();
            return;
        }
        m_databaseName = form.databaseName;
        std::vector<std::string> identifiers, fields;
        try {
            const auto tables = m_database->TableNames();
            if (!tables.empty())
                for (const db::FieldInfo& f : m_database->TableFields(tables.front()))
                    if (f.name.compare(0, kFormIdPrefix.size(), kFormIdPrefix) != 0) {
                        identifiers.push_back(f.name);
                        if (f.name != formdb::kRecordNumber)
                            fields.push_back(f.name);
                    }
        } catch (const db::Error& e) {
            ShowMessage("Unable to read the database.\n\nDatabase Message: " + e.Description(), MB_OK | MB_ICONEXCLAMATION);
        }
        clearLists();
        FillSorted(*m_fields, fields);
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                m_identifiers[i]->Append(wxString());
            FillSorted(*m_identifiers[i], identifiers);
            m_identifiers[i]->SetSelection(0);
        }
        const int recordNumber = m_identifiers[0]->FindString(formdb::kRecordNumber, false);
        if (recordNumber != wxNOT_FOUND)
            m_identifiers[0]->SetSelection(recordNumber);
        break;
    }
    FillRecordList();
}

std::vector<std::string> CExportData::Identifiers() const
{
    std::vector<std::string> names;
    for (const wxChoice* c : m_identifiers)
        if (c->GetSelection() != wxNOT_FOUND)
            names.push_back(FromWx(c->GetStringSelection()));
    return names;
}

void CExportData::FillRecordList()
{
    m_records->Clear();
    m_labels.clear();
    if (!m_database)
        return;
    try {
        const auto tables = m_database->TableNames();
        if (tables.empty())
            return;
        auto rs = m_database->OpenRecordset(tables.front());
        m_labels = formdb::RecordLabels(*rs, Identifiers());
    } catch (const db::Error& e) {
        ShowMessage("Unable to read the records.\n\nDatabase Message: " + e.Description(), MB_OK | MB_ICONEXCLAMATION);
        m_labels.clear();
    }
    for (const formdb::RecordLabel& l : m_labels)
        m_records->Append(ToWx(l.label));
}

void CExportData::OnBrowse()
{
    wxFileDialog dlg(this, "Export Data", ToWx(GetProgramFolder()), wxString(),
                     "Export Text File (*.txt)|*.txt|All Files (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() == wxID_OK)
        m_fileName->ChangeValue(dlg.GetPath());
}

bool CExportData::Export()
{
    if (!m_database) {
        Warn("Either there is no database with the database is not open.");
        return false;
    }
    const std::vector<int> records = SelectedIndices(*m_records);
    if (records.empty()) {
        Warn("Please select one or more records for exporting.");
        return false;
    }
    const std::vector<int> fields = SelectedIndices(*m_fields);
    if (fields.empty()) {
        Warn("Please select one or more fields for exporting.");
        return false;
    }
    formdb::ExportRequest request;
    request.databaseName = m_databaseName;
    for (int i : records)
        if (static_cast<std::size_t>(i) < m_labels.size())
            request.records.push_back(m_labels[static_cast<std::size_t>(i)].recordNumber);
    for (int i : fields)
        request.fields.push_back(FromWx(m_fields->GetString(static_cast<unsigned>(i))));
    for (int i = 0; i < 3; ++i)
        if (m_delimiters[i]->GetValue())
            request.delimiter = formdb::DelimiterOfChoice(i);

    std::string text;
    try {
        const auto tables = m_database->TableNames();
        if (tables.empty())
            throw db::Error("The database holds no table.");
        auto rs = m_database->OpenRecordset(tables.front());
        if (rs->RecordCount() == 0) {
            Warn("There are no records to export.");
            return false;
        }
        wxBusyCursor wait;
        text = formdb::ExportRecordsText(*rs, request);
    } catch (const db::Error& e) {
        ShowMessage("Unable to export the records.\n\nDatabase Message: " + e.Description(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::string name = FromWx(m_fileName->GetValue());
    const auto bytes = std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (name.empty() || WriteFileReplacing(PathFromText(name), bytes) != FileReplace::Done) {
        Warn("Unable to open the output file.");
        return false;
    }
    return true;
}
