/*
 * Lays out the Export Data dialog on top of RecordChoiceDialog, adding the output file row, the
 * delimiter group and the Export and Cancel buttons. Export gathers the chosen records, fields and
 * delimiter into an ExportRequest, builds the text from the open table and writes it to the file
 * through a replacing write. The Export button ends the dialog only when Export returns true.
 */
#include "records/exportdatadlg.h"

#include <filesystem>
#include <span>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "common/programfolder.h"
#include "database/formtable.h"
#include "database/recordexport.h"
#include "platform/db/recordset.h"
#include "platform/safefile.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "records/delimiterradios.h"
#include "shell/imagefiledialog.h"

namespace {

void Warn(const char* text)
{
    ShowMessage(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

CExportData::CExportData(wxWindow* parent, DatabasePasswordPrompt& prompt)
    : RecordChoiceDialog(parent, "Export Data",
                         {kDatabaseNameId, kIdentifier1Id, kIdentifier2Id, kIdentifier3Id, kRecordsId, kFieldsId,
                          "Database Name", "Fields To Export", true},
                         prompt)
{
    wxStaticBoxSizer* delimiter = records::MakeDelimiterRadios(this, kCommaId, m_delimiters);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "&Export");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    Build(
        [this](wxFlexGridSizer& grid) {
            auto* file = new wxBoxSizer(wxHORIZONTAL);
            // The file name starts as exportData.txt in the program folder.
            m_fileName = new wxTextCtrl(this, kFileNameId, ToWx(JoinPath(GetProgramFolder(), "exportData.txt")));
            file->Add(m_fileName, 1, wxEXPAND);
            file->Add(new wxButton(this, kBrowseId, "Browse..."), 0, wxLEFT, 4);
            grid.Add(new wxStaticText(this, wxID_ANY, "File Name"), 0, wxALIGN_CENTER_VERTICAL);
            grid.Add(file, 1, wxEXPAND);
        },
        delimiter, buttons);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, kBrowseId);
    // Binding wxID_OK replaces the default close, so a refused export leaves the dialog open with
    // its choices.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Export())
            EndDialog(wxID_OK);
    }, wxID_OK);
}

// Only the record-number column is left out: for the columns record number, Name and Age the list
// is Name and Age.
std::vector<std::string> CExportData::FieldChoices(const formdb::CatalogueEntry&, const std::vector<std::string>& columns)
{
    // Every column, whether the form still has an item for it or not.
    std::vector<std::string> fields;
    for (const std::string& c : columns)
        if (c != formdb::kRecordNumber)
            fields.push_back(c);
    return fields;
}

void CExportData::OnBrowse()
{
    wxFileDialog dlg(this, "Export Data", ToWx(GetProgramFolder()), wxString(),
                     "Export Text File (*.txt)|*.txt|All Files (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() != wxID_OK)
        return;
    // A name typed without an extension is the export file's, ".txt".
    if (const std::optional<std::filesystem::path> path = SaveDialogPath(dlg, "txt"))
        m_fileName->ChangeValue(wxString::FromUTF8(path->string()));
}

bool CExportData::Export()
{
    // The checks run in this order, and the first that fails gives the only message shown.
    if (!HasOpenDatabase()) {
        Warn("Either there is no database with the database is not open.");
        return false;
    }
    formdb::ExportRequest request;
    request.databaseName = Form().databaseName;
    request.records = ChosenRecords();
    if (request.records.empty()) {
        Warn("Please select one or more records for exporting.");
        return false;
    }
    request.fields = ChosenFields();
    if (request.fields.empty()) {
        Warn("Please select one or more fields for exporting.");
        return false;
    }
    // The three radios form one group, so one is checked; its index 0, 1 or 2 (Comma, Tab, Space)
    // is turned into the delimiter.
    for (int i = 0; i < 3; ++i)
        if (m_delimiters[i]->GetValue())
            request.delimiter = formdb::DelimiterOfChoice(i);

    std::string text;
    try {
        // An empty table is refused here even when records were chosen; a db::Error from opening
        // or reading the table becomes a message with its description.
        auto rs = OpenTable();
        if (rs->RecordCount() == 0) {
            Warn("There are no records to export.");
            return false;
        }
        // The busy cursor lasts only while the text is built, not while the file is written.
        wxBusyCursor wait;
        text = formdb::ExportRecordsText(*rs, request).text;
    } catch (const db::Error& e) {
        ShowMessage("Unable to export the records.\n\nDatabase Message: " + e.Description(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The file as the system spells its name, which the code page may not hold.
    const std::filesystem::path file(m_fileName->GetValue().utf8_string());
    const auto bytes = std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // An empty name and a failed write give the same message; nothing is written until all the
    // text is ready.
    if (file.empty() || WriteFileReplacing(file, bytes) != FileReplace::Done) {
        Warn("Unable to open the output file.");
        return false;
    }
    return true;
}
