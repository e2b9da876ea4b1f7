// What the Print Record and Export Data dialogs share: a form of the form
// folder (each dialog says whether the list leaves out forms whose database
// file is missing; choosing such a form says "No database exists for the
// form!" and opens no database), its database opened (with the password
// prompt when it has a password) and kept until the dialog is destroyed, up
// to three identifier columns that label the records, the record list and
// the field list, both with extended selection and sorted as lists are. The
// dialogs add their own controls below and decide which columns the field
// list offers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "database/dbpassword.h"
#include "database/formdbbyname.h"
#include "database/recordlist.h"

class wxChoice;
class wxFlexGridSizer;
class wxListBox;

namespace records {

struct RecordChoiceIds {
    int form, identifier1, identifier2, identifier3, records, fields;
    const char* formLabel;
    const char* fieldsLabel;
    // Whether the form list leaves out the forms whose database file is missing.
    bool onlyFormsWithDatabase;
};

class RecordChoiceDialog : public wxDialog {
public:
    ~RecordChoiceDialog() override;

    // The form list's choice changed: opens that form's database and fills
    // the identifier, field and record lists.
    void OnSelchangeFormName();
    void FillRecordList();

    wxChoice* FormList() const noexcept { return m_forms; }
    wxListBox* RecordList() const noexcept { return m_records; }
    wxListBox* FieldList() const noexcept { return m_fields; }
    bool HasOpenDatabase() const noexcept { return m_database != nullptr; }

protected:
    RecordChoiceDialog(wxWindow* parent, const char* title, const RecordChoiceIds& ids, DatabasePasswordPrompt& prompt);
    // Lays out the shared rows, then the dialog's own rows (two columns) and
    // its other controls, and fills the lists for the first form.
    void Build(const std::function<void(wxFlexGridSizer&)>& ownRows, wxSizer* below, wxSizer* buttons);
    // The columns the field list offers for the chosen form, from the
    // table's columns (the form-ID columns already left out).
    virtual std::vector<std::string> FieldChoices(const formdb::CatalogueEntry& form,
                                                  const std::vector<std::string>& columns) = 0;

    // The chosen record numbers and field names, in list order.
    std::vector<LONG> ChosenRecords() const;
    std::vector<std::string> ChosenFields() const;
    // A record set over every row of the table; throws db::Error.
    std::unique_ptr<db::Recordset> OpenTable() const;

    const formdb::CatalogueEntry& Form() const noexcept { return m_form; }
    db::Database* Database() const noexcept { return m_database.get(); }

private:
    std::vector<std::string> Identifiers() const;

    RecordChoiceIds m_ids;
    DatabasePasswordPrompt& m_prompt;
    std::vector<formdb::CatalogueEntry> m_catalogue;
    formdb::CatalogueEntry m_form;
    std::unique_ptr<db::Database> m_database;
    std::string m_password;
    std::vector<formdb::RecordLabel> m_labels;
    wxChoice* m_forms = nullptr;
    wxChoice* m_identifiers[3] = {};
    wxListBox* m_records = nullptr;
    wxListBox* m_fields = nullptr;
};

} // namespace records
