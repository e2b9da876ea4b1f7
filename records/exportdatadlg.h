// The Export Data dialog (Database > Export Data...): a form whose database
// exists, its records and the columns to export (every column but the
// record number and the form-ID columns), the file and the delimiter.
// Export writes the delimited text of recordexport.h and ends the dialog;
// every refusal is a message and the dialog stays open.
#pragma once

#include "records/recordchoicedlg.h"

class wxRadioButton;
class wxTextCtrl;

class CExportData : public records::RecordChoiceDialog {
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

    // The Export button; true when the file was written (the dialog ends).
    bool Export();
    wxTextCtrl* FileNameEdit() const noexcept { return m_fileName; }

private:
    std::vector<std::string> FieldChoices(const formdb::CatalogueEntry& form,
                                          const std::vector<std::string>& columns) override;
    void OnBrowse();

    wxTextCtrl* m_fileName = nullptr;
    wxRadioButton* m_delimiters[3] = {};
};
