// The Export Data dialog (Database > Export Data...): a form whose database
// exists, up to three identifier columns that label its records, the records
// and the columns to export, the file and the delimiter. Export writes the
// delimited text of recordexport.h and ends the dialog; every refusal is a
// message and the dialog stays open. The chosen form's database is opened
// (with the password prompt when it has a password) and kept until the
// dialog is destroyed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "database/dbpassword.h"
#include "database/formdbbyname.h"
#include "database/recordlist.h"

class wxChoice;
class wxListBox;
class wxRadioButton;
class wxTextCtrl;

class CExportData : public wxDialog {
public:
    enum Id {
        kDatabaseNameId = 5190,
        kIdentifier1Id = 5192,
        kRecordsId = 5193,
        kIdentifier2Id = 5194,
        kFieldsId = 5195,
        kIdentifier3Id = 5196,
        kFileNameId = 5198,
        kBrowseId = 5199,
        kCommaId = 5214,
        kTabId = 5215,
        kSpaceId = 5216,
    };

    CExportData(wxWindow* parent, DatabasePasswordPrompt& prompt);
    ~CExportData() override;

    // The form list's choice changed: opens that form's database and fills
    // the identifier, field and record lists.
    void OnSelchangeDatabaseName();
    void FillRecordList();
    // The Export button; true when the file was written (the dialog ends).
    bool Export();

    wxChoice* FormList() const noexcept { return m_forms; }
    wxListBox* RecordList() const noexcept { return m_records; }
    wxListBox* FieldList() const noexcept { return m_fields; }
    wxTextCtrl* FileNameEdit() const noexcept { return m_fileName; }
    bool HasOpenDatabase() const noexcept { return m_database != nullptr; }

private:
    std::vector<std::string> Identifiers() const;
    void OnBrowse();

    DatabasePasswordPrompt& m_prompt;
    std::vector<formdb::CatalogueEntry> m_catalogue;
    std::unique_ptr<db::Database> m_database;
    std::string m_databaseName;
    std::string m_password;
    std::vector<formdb::RecordLabel> m_labels;
    wxChoice* m_forms = nullptr;
    wxChoice* m_identifiers[3] = {};
    wxListBox* m_records = nullptr;
    wxListBox* m_fields = nullptr;
    wxTextCtrl* m_fileName = nullptr;
    wxRadioButton* m_delimiters[3] = {};
};
