// The Import Data dialog (Database > Import Data...): a delimited text file
// (recordimport.h) and the form database it goes into. Naming a file reads it
// once to show its delimiter and to choose the database its "DatabaseName"
// line names (letter case aside); when it names none that is known, the
// user chooses. OK appends the file's records in one transaction and ends
// the dialog; every refusal is a message and the dialog stays open.
#pragma once

#include <memory>
#include <string>

#include <wx/dialog.h>

#include "database/dbpassword.h"
#include "platform/db/database.h"

class wxChoice;
class wxRadioButton;
class wxTextCtrl;

class CImportData : public wxDialog {
public:
    enum Id {
        kDatabaseListId = 5173,
        kFileNameId = 5201,
        kBrowseId = 5202,
        kCommaId = 5203,
        kTabId = 5204,
        kSpaceId = 5205,
    };
    static constexpr const char* kNoDatabase = "<No Database>";

    CImportData(wxWindow* parent, DatabasePasswordPrompt& prompt);
    ~CImportData() override;

    // Reads the named file's delimiter and database name (the edit changed).
    void ReadImportFileHeader();
    // OK; true when the records were imported (the dialog ends).
    bool Import();

    wxTextCtrl* FileNameEdit() const noexcept { return m_fileName; }
    wxChoice* DatabaseList() const noexcept { return m_databases; }
    // The delimiter shown: 0 comma, 1 tab, 2 blank.
    int DelimiterChoice() const;

private:
    void OnBrowse();

    DatabasePasswordPrompt& m_prompt;
    std::unique_ptr<db::Database> m_database;
    std::string m_password;
    wxTextCtrl* m_fileName = nullptr;
    wxChoice* m_databases = nullptr;
    wxRadioButton* m_delimiters[3] = {};
};
