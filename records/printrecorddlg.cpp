/*
 * Builds the Print Record dialog on RecordChoiceDialog and prints chosen records onto their form.
 * The constructor adds a Copies/Record row through Build and binds OK to Print; only a true result
 * ends the dialog. FieldChoices, called by the base class when a form is chosen, narrows the
 * table's columns to those the form's items can show. Print checks the copies, opens the table,
 * gets a printer from the factory, opens the form through that printer and passes records, fields
 * and copies to PrintRecordsOntoForm.
 */
#include "records/printrecorddlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "database/formtable.h"
#include "formmodel/formsdoc.h"
#include "platform/db/recordset.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"

CCustPrintForms::CCustPrintForms(wxWindow* parent, DatabasePasswordPrompt& prompt, PrinterFactory makePrinter)
    : RecordChoiceDialog(parent, "Print Record",
                         {kFormNameId, kIdentifier1Id, kIdentifier2Id, kIdentifier3Id, kRecordsId, kFieldsId,
                          "Form Name", "Fields To Load", false},
                         prompt),
      m_makePrinter(std::move(makePrinter))
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "&Print");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    // The lambda runs inside Build after the shared rows, so m_copies exists once Build returns;
    // nullptr adds no controls below the grid.
    Build(
        [this](wxFlexGridSizer& grid) {
            m_copies = new wxTextCtrl(this, kCopiesId, "1");
            grid.Add(new wxStaticText(this, wxID_ANY, "Copies/Record"), 0, wxALIGN_CENTER_VERTICAL);
            grid.Add(m_copies, 1, wxEXPAND);
        },
        nullptr, buttons);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Print())
            EndDialog(wxID_OK);
    }, wxID_OK);
}

std::vector<std::string> CCustPrintForms::FieldChoices(const formdb::CatalogueEntry& form,
                                                       const std::vector<std::string>& columns)
{
    // The form as its file holds it, read for its items only.
    CFormsDoc doc;
    try {
        doc.LoadFile(form.path);
    } catch (const std::exception&) {
        // An unreadable form leaves the field list empty, and with it every identifier choice but
        // the record number.
        ShowMessage("Can't open document: " + form.path, MB_OK | MB_ICONEXCLAMATION);
        return {};
    }
    const auto owned = formdb::ColumnItems(doc);
    std::vector<std::string> fields;
    // Columns keep the table's order; the break adds a column once even when several items own it.
    // A column is offered when its item carries its name or is a text box or check box.
    for (const std::string& c : columns)
        for (const auto& [column, item] : owned)
            if (column == c && (item->m_name == c || dynamic_cast<CTextBox*>(item) || dynamic_cast<CCheckBox*>(item))) {
                fields.push_back(c);
                break;
            }
    return fields;
}

bool CCustPrintForms::Print()
{
    const std::optional<long long> copies = ParseInt(FromWx(m_copies->GetValue()));
    if (!copies) {
        ShowMessage("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // "0" and "101" get this message; "two" was stopped by ParseInt above.
    if (*copies < 1 || *copies > 100) {
        ShowMessage("Please enter an integer between 1 and 100.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::vector<LONG> records = ChosenRecords();
    // Nothing to print still returns true, so the dialog ends.
    if (!HasOpenDatabase() || records.empty())
        return true;
    try {
        auto rs = OpenTable();
        if (rs->RecordCount() == 0)
            return true;
        std::unique_ptr<formdb::RecordFormPrinter> printer = m_makePrinter();
        CFormsDoc* doc = printer->OpenForm(Form().path);
        // A form that will not open still returns true after its message, and the dialog ends.
        if (!doc) {
            ShowMessage("Can't open document: " + Form().path, MB_OK | MB_ICONEXCLAMATION);
            return true;
        }
        wxBusyCursor wait;
        // The range check above keeps copies within 1 to 100, so the cast keeps its value.
        formdb::PrintRecordsOntoForm(*rs, *doc, records, ChosenFields(), static_cast<int>(*copies), *printer, nullptr);
    } catch (const db::Error& e) {
        ShowMessage("Unable to print the records.\n\nDatabase Message: " + e.Description(), MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
}
