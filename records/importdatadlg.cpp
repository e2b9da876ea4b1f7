/*
 * Builds the Import Data dialog and carries a delimited text file into a form database. The
 * constructor lays out the file row, the database choice and the delimiter radios, and fills the
 * choice from the form catalogue. Each change of the file-name text calls ReadImportFileHeader,
 * which rereads the whole file to set the delimiter radio and select the database the file names.
 * OK runs Import, which checks the chosen name, opens that database through the password prompt,
 * rereads the file and hands it to ImportRecordsText. A false result leaves the dialog open.
 */
#include "records/importdatadlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "common/files.h"
#include "common/programfolder.h"
#include "common/strings.h"
#include "database/databasefile.h"
#include "database/delimitedtext.h"
#include "database/formdbbyname.h"
#include "database/recordimport.h"
#include "platform/cp1252.h"
#include "platform/services/dialogfocus.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "records/delimiterradios.h"
#include "records/chosendatabase.h"

CImportData::CImportData(wxWindow* parent, DatabasePasswordPrompt& prompt)
    : wxDialog(parent, wxID_ANY, "Import Data"), m_prompt(prompt)
{
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    auto* file = new wxBoxSizer(wxHORIZONTAL);
    m_fileName = new wxTextCtrl(this, kFileNameId, wxString(), wxDefaultPosition, wxSize(320, -1));
    file->Add(m_fileName, 1, wxEXPAND);
    file->Add(new wxButton(this, kBrowseId, "Browse"), 0, wxLEFT, 4);
    grid->Add(new wxStaticText(this, wxID_ANY, "Import File Name"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(file, 1, wxEXPAND);
    m_databases = new wxChoice(this, kDatabaseListId);
    grid->Add(new wxStaticText(this, wxID_ANY, "Database Name"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_databases, 1, wxEXPAND);
    grid->AddGrowableCol(1);

    wxStaticBoxSizer* delimiter = records::MakeDelimiterRadios(this, kCommaId, m_delimiters);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL | wxEXPAND, 8);
    top->Add(delimiter, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    top->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(top);

    // "<No Database>", then every form's database name (a name two forms share twice).
    std::vector<std::string> names;
    for (const formdb::CatalogueEntry& form : formdb::FormFolderCatalogue())
        names.push_back(form.databaseName);
    names.push_back(kNoDatabase);
    // Equal names keep their catalogue order, so a name shared by two forms sits twice, side by
    // side.
    std::stable_sort(names.begin(), names.end(), ListOrderLess);
    for (const std::string& n : names)
        m_databases->Append(ToWx(n));
    m_databases->SetStringSelection(kNoDatabase);
    // The choice starts disabled; only ReadImportFileHeader enables it, when the file names no
    // database in the list.
    m_databases->Disable();

    // SetValue fires this event but ChangeValue does not, so the header is read on typing and
    // after Browse, not on a silent change.
    m_fileName->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ReadImportFileHeader(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, kBrowseId);
    // The OK handler does not call Skip, so the default OK handling does not run; the dialog ends
    // only through EndDialog when Import succeeds.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Import())
            EndDialog(wxID_OK);
    }, wxID_OK);
}

CImportData::~CImportData() = default;

int CImportData::DelimiterChoice() const
{
    // Returns the first checked radio; with none checked it falls back to 0, the comma.
    for (int i = 0; i < 3; ++i)
        if (m_delimiters[i]->GetValue())
            return i;
    return 0;
}

void CImportData::ReadImportFileHeader()
{
    wxBusyCursor wait;
    // The UTF-8 path reaches a file whose name the code page cannot spell.
    const std::optional<std::string> content = ReadWholeFile(std::filesystem::path(m_fileName->GetValue().utf8_string()));
    if (!content) {
        m_databases->SetStringSelection(kNoDatabase);
        return;
    }
    formdb::DelimitedReader reader(*content);
    bool known = false;
    formdb::DelimitedEntry entry;
    while (reader.Next(entry)) {
        // Every line of the file is scanned, so a later DatabaseName line overrides an earlier
        // one; lines without a delimiter or with another key are skipped.
        if (!entry.hasDelimiter || entry.key != formdb::kDatabaseNameKey)
            continue;
        // The match ignores case under cp1252, so the file's "PEOPLE" selects the entry "People";
        // the "<No Database>" entry is never matched by a file.
        for (unsigned i = 0; i < m_databases->GetCount(); ++i)
            if (m_databases->GetString(i) != kNoDatabase &&
                Cp1252EqualNoCase(FromWx(m_databases->GetString(i)), entry.value)) {
                m_databases->SetSelection(static_cast<int>(i));
                known = true;
            }
    }
    // A declared tab selects radio 1 and a blank radio 2; any other declared character selects the
    // comma, and with nothing declared the radios are left as they are.
    const char d = reader.Declared();
    if (d)
        m_delimiters[d == '\t' ? 1 : d == ' ' ? 2 : 0]->SetValue(true);
    // Nothing known: the choice goes back to "<No Database>" and is enabled, and Import refuses
    // until the user picks a name.
    if (!known) {
        m_databases->SetStringSelection(kNoDatabase);
        m_databases->Enable();
    }
}

void CImportData::OnBrowse()
{
    wxFileDialog dlg(this, "Import Data", ToWx(GetProgramFolder()), wxString(),
                     "Import Text File (*.txt)|*.txt|All Files (*.*)|*.*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dlg.ShowModal() == wxID_OK)
        m_fileName->SetValue(dlg.GetPath()); // reads the file's header
}

bool CImportData::Import()
{
    const std::string databaseName = FromWx(m_databases->GetStringSelection());
    // An empty selection and "<No Database>" are both refused before any file or database is
    // touched.
    if (databaseName.empty() || databaseName == kNoDatabase) {
        ShowMessage("Please enter a valid database name to import to.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const auto path = formdb::DatabaseFilePath(DatabaseFolder(), databaseName);
    if (!path) {
        ShowMessage(formdb::BadDatabaseNameMessage(databaseName), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The opened database is kept in m_database; a null result ends Import with false and no
    // message of its own.
    m_database = records::OpenChosenDatabase(*path, m_prompt, m_password);
    if (!m_database)
        return false;
    // The file as the system spells its name; the name in messages as program text.
    const std::optional<std::string> content = ReadWholeFile(std::filesystem::path(m_fileName->GetValue().utf8_string()));
    const std::string fileName = FromWx(m_fileName->GetValue());
    if (!content) {
        ShowMessage("Unable to open the input file.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    wxBusyCursor wait;
    try {
        // The file name is passed as program text for the importer's messages, such as the one for
        // a file holding no records.
        formdb::ImportRecordsText(*m_database, *content, fileName);
    } catch (const formdb::ImportError& e) {
        ShowMessage(e.what(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}
