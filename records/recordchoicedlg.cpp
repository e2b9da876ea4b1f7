/*
 * Implements the form, record and field chooser behind the Print Record and Export Data dialogs. A
 * subclass constructs it and then calls Build, which lays out the rows, loads the form catalogue
 * and runs OnSelchangeFormName for the first form. Choosing a form opens its database, lists the
 * table's columns without the form-ID ones, asks the subclass's FieldChoices which to offer and
 * fills the identifier choices from those. FillRecordList then labels every row by the chosen
 * identifiers; m_labels keeps the labels in list order so ChosenRecords can map selected positions
 * back to record numbers.
 */
#include "records/recordchoicedlg.h"

#include <algorithm>
#include <functional>

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/programfolder.h"
#include "common/strings.h"
#include "database/databasefile.h"
#include "database/formtable.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "records/chosendatabase.h"

namespace records {

namespace {

// Columns whose names start with this text are left out of the field and identifier lists.
constexpr std::string_view kFormIdPrefix = "FormIDNumber";

// Adds the entries in one insertion: a list box with several selections
// looks through all its entries at every insertion, so one entry at a time
// takes quadratic time and a table of thousands of records stalls the dialog.
template <typename Entries, typename Text>
void AppendAll(wxItemContainer& list, const Entries& entries, Text text)
{
    wxArrayString items;
    items.reserve(entries.size());
    for (const auto& e : entries)
        items.push_back(ToWx(text(e)));
    list.Append(items);
}

// Entries in the order of sorted lists.
void FillSorted(wxItemContainer& list, std::vector<std::string> entries)
{
    // A stable sort keeps entries that compare equal in their given order.
    std::stable_sort(entries.begin(), entries.end(), ListOrderLess);
    AppendAll(list, entries, std::identity{});
}

// The indices are sorted so results follow list order whatever order GetSelections reports.
std::vector<int> SelectedIndices(const wxListBox& list)
{
    wxArrayInt chosen;
    list.GetSelections(chosen);
    std::vector<int> indices(chosen.begin(), chosen.end());
    std::sort(indices.begin(), indices.end());
    return indices;
}

// A name DatabaseFilePath rejects and a path that is not a regular file both give nullopt; the
// error_code keeps is_regular_file from throwing.
std::optional<std::filesystem::path> ExistingDatabase(const formdb::CatalogueEntry& form)
{
    const auto path = formdb::DatabaseFilePath(DatabaseFolder(), form.databaseName);
    std::error_code ec;
    if (path && std::filesystem::is_regular_file(*path, ec))
        return path;
    return std::nullopt;
}

} // namespace

// Nothing is built here: the subclass must call Build, since a call from this constructor would
// not reach the subclass's FieldChoices, and the control pointers stay null until then.
RecordChoiceDialog::RecordChoiceDialog(wxWindow* parent, const char* title, const RecordChoiceIds& ids,
                                       DatabasePasswordPrompt& prompt)
    : wxDialog(parent, wxID_ANY, title), m_ids(ids), m_prompt(prompt)
{
}

RecordChoiceDialog::~RecordChoiceDialog() = default;

void RecordChoiceDialog::Build(const std::function<void(wxFlexGridSizer&)>& ownRows, wxSizer* below, wxSizer* buttons)
{
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    auto row = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    m_forms = new wxChoice(this, m_ids.form);
    row(m_ids.formLabel, m_forms);
    const char* labels[] = {"Record Identifier 1", "Record Identifier 2", "Record Identifier 3"};
    const int identifierIds[] = {m_ids.identifier1, m_ids.identifier2, m_ids.identifier3};
    for (int i = 0; i < 3; ++i) {
        m_identifiers[i] = new wxChoice(this, identifierIds[i]);
        row(labels[i], m_identifiers[i]);
    }
    // wxLB_EXTENDED allows several records to be chosen with Shift and Ctrl.
    m_records = new wxListBox(this, m_ids.records, wxDefaultPosition, wxSize(260, 160), 0, nullptr, wxLB_EXTENDED);
    row("Records", m_records);
    m_fields = new wxListBox(this, m_ids.fields, wxDefaultPosition, wxSize(260, 160), 0, nullptr, wxLB_EXTENDED);
    row(m_ids.fieldsLabel, m_fields);
    // The dialog's own rows follow the shared ones in the same two columns.
    if (ownRows)
        ownRows(*grid);
    grid->AddGrowableCol(1);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxALL | wxEXPAND, 8);
    if (below)
        top->Add(below, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    // Larger than the screen (large fonts on a small one), the rows scroll
    // rather than being squeezed over each other.
    SetLayoutAdaptationMode(wxDIALOG_ADAPTATION_MODE_ENABLED);
    SetSizerAndFit(top);

    m_forms->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangeFormName(); });
    for (wxChoice* c : m_identifiers)
        c->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FillRecordList(); });

    // With onlyFormsWithDatabase set, forms whose database file is missing never enter
    // m_catalogue.
    for (formdb::CatalogueEntry& form : formdb::FormFolderCatalogue())
        if (!m_ids.onlyFormsWithDatabase || ExistingDatabase(form))
            m_catalogue.push_back(std::move(form));
    std::vector<std::string> titles;
    for (const auto& form : m_catalogue)
        titles.push_back(form.title);
    // Only the shown list is sorted; OnSelchangeFormName finds the entry in m_catalogue by its
    // title.
    FillSorted(*m_forms, titles);
    // With no form in the list no database opens, and FillRecordList leaves the record list empty.
    if (!m_forms->IsEmpty()) {
        m_forms->SetSelection(0);
        OnSelchangeFormName();
    }
    FillRecordList();
}

void RecordChoiceDialog::OnSelchangeFormName()
{
    auto clearLists = [this] {
        m_fields->Clear();
        for (wxChoice* c : m_identifiers)
            c->Clear();
    };
    if (m_forms->GetSelection() == wxNOT_FOUND) {
        ShowMessage("No database exists for the selected form", MB_OK | MB_ICONEXCLAMATION);
        clearLists();
        return;
    }
    const std::string title = FromWx(m_forms->GetStringSelection());
    // The previous database is closed first, so any failed choice below leaves none open.
    m_database.reset();
    // The titles are compared whole: a title may hold dots.
    const auto form = std::find_if(m_catalogue.begin(), m_catalogue.end(),
                                   [&](const formdb::CatalogueEntry& f) { return f.title == title; });
    if (form != m_catalogue.end()) {
        const auto path = ExistingDatabase(*form);
        // These early returns skip FillRecordList, so the record list keeps its earlier entries
        // while no database is open.
        if (!path) {
            clearLists();
            ShowMessage("No database exists for the form!", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        m_database = OpenChosenDatabase(*path, m_prompt, m_password);
        if (!m_database) {
            clearLists();
            return;
        }
        // m_form changes only once the database has opened.
        m_form = *form;
        std::vector<std::string> columns;
        try {
            // Only the first table is read; a table-less database yields no columns.
            const auto tables = m_database->TableNames();
            if (!tables.empty())
                for (const db::FieldInfo& f : m_database->TableFields(tables.front()))
                    if (f.name.compare(0, kFormIdPrefix.size(), kFormIdPrefix) != 0)
                        columns.push_back(f.name);
        } catch (const db::Error& e) {
            // After a read error the lists are still refilled from the columns gathered so far.
            ShowMessage("Unable to read the database.\n\nDatabase Message: " + e.Description(),
                        MB_OK | MB_ICONEXCLAMATION);
        }
        clearLists();
        std::vector<std::string> fields = FieldChoices(m_form, columns);
        // The record number comes first, then each offered field, in table order.
        std::vector<std::string> identifiers{formdb::kRecordNumber};
        for (const std::string& c : columns)
            if (std::find(fields.begin(), fields.end(), c) != fields.end())
                identifiers.push_back(c);
        FillSorted(*m_fields, fields);
        // Choices 2 and 3 get a blank first entry and select it, so they start naming no column.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                m_identifiers[i]->Append(wxString());
            FillSorted(*m_identifiers[i], identifiers);
            m_identifiers[i]->SetSelection(0);
        }
        // FindString with false ignores case; choice 1 then starts on the record number wherever
        // the sort put it.
        if (const int n = m_identifiers[0]->FindString(formdb::kRecordNumber, false); n != wxNOT_FOUND)
            m_identifiers[0]->SetSelection(n);
    }
    FillRecordList();
}

// A blank entry chosen in choice 2 or 3 is still returned, as an empty name.
std::vector<std::string> RecordChoiceDialog::Identifiers() const
{
    std::vector<std::string> names;
    for (const wxChoice* c : m_identifiers)
        if (c->GetSelection() != wxNOT_FOUND)
            names.push_back(FromWx(c->GetStringSelection()));
    return names;
}

std::unique_ptr<db::Recordset> RecordChoiceDialog::OpenTable() const
{
    if (!m_database)
        throw db::Error("The database is not open.");
    const auto tables = m_database->TableNames();
    if (tables.empty())
        throw db::Error("The database holds no table.");
    // Record numbers are indexed before every recordset this opens.
    formdb::IndexRecordNumbers(*m_database, tables.front());
    return m_database->OpenRecordset(tables.front());
}

void RecordChoiceDialog::FillRecordList()
{
    // Both lists are cleared first, so no database or a read error leaves the record list empty.
    m_records->Clear();
    m_labels.clear();
    if (!m_database)
        return;
    try {
        m_labels = formdb::RecordLabels(*OpenTable(), Identifiers());
    } catch (const db::Error& e) {
        ShowMessage("Unable to read the records.\n\nDatabase Message: " + e.Description(), MB_OK | MB_ICONEXCLAMATION);
        m_labels.clear();
    }
    AppendAll(*m_records, m_labels, [](const formdb::RecordLabel& l) -> const std::string& { return l.label; });
}

std::vector<LONG> RecordChoiceDialog::ChosenRecords() const
{
    std::vector<LONG> numbers;
    // Positions beyond m_labels are skipped rather than read.
    for (int i : SelectedIndices(*m_records))
        if (static_cast<std::size_t>(i) < m_labels.size())
            numbers.push_back(m_labels[static_cast<std::size_t>(i)].recordNumber);
    return numbers;
}

std::vector<std::string> RecordChoiceDialog::ChosenFields() const
{
    std::vector<std::string> names;
    for (int i : SelectedIndices(*m_fields))
        names.push_back(FromWx(m_fields->GetString(static_cast<unsigned>(i))));
    return names;
}

} // namespace records
