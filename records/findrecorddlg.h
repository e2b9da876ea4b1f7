// The "Find Database Record" dialog: a modeless dialog over the verification
// view in which the operator picks up to two columns of the form's table,
// types a value for each, joins them by AND or OR and steps through the
// matching records with First, Next, Previous and Last. The dialog only
// builds the condition (findfilter.h); the search, the loading of the found
// record and the return to the current one when nothing matches are the
// database part's FindRecord. The form's document creates the dialog once,
// keeps it and shows it again; Cancel hides it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "database/findfilter.h"
#include "platform/db/recordset.h"

class CFormDatabase;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

class CFindRecordDlg : public wxDialog {
public:
    enum Id {
        kField1Id = 4941,
        kField2Id = 4942,
        kValue1Id = 4943,
        kValue2Id = 4944,
        kAndId = 4945,
        kOrId = 4946,
        kNextId = 4947,
        kPreviousId = 4948,
        kFirstId = 4949,
        kLastId = 4950,
    };

    // The lists hold "None" and the columns of the form's table when its
    // database is open (empty otherwise). database is not owned.
    CFindRecordDlg(CFormDatabase& database, wxWindow* parent);

    // The condition of the current choices and values; a number or a date
    // value that cannot be one is a db::Error (findfilter.h).
    std::string Filter() const;
    // Searches in that direction; an empty condition searches nothing, and
    // nor does a search whose step before it says no. A refused value shows
    // the search's refusal at once and leaves the record as it is.
    void FindRecord(db::FindType direction);
    // What must happen before a search leaves the record shown (the view
    // commits an entry still in its editor into that record); false stops
    // the search.
    void SetBeforeSearch(std::function<bool()> step) { m_beforeSearch = std::move(step); }

    wxChoice* FieldList(int n) const noexcept { return n == 1 ? m_field1 : m_field2; }
    wxTextCtrl* ValueEdit(int n) const noexcept { return n == 1 ? m_value1 : m_value2; }
    void SetOrJoin(bool orJoin);

private:
    formdb::FindCriterion Criterion(const wxChoice* list, const wxTextCtrl* value) const;

    CFormDatabase& m_database;
    std::function<bool()> m_beforeSearch;
    std::vector<formdb::FindKind> m_kinds; // by list entry; entry 0 is "None"
    wxChoice* m_field1 = nullptr;
    wxChoice* m_field2 = nullptr;
    wxTextCtrl* m_value1 = nullptr;
    wxTextCtrl* m_value2 = nullptr;
    wxRadioButton* m_and = nullptr;
    wxRadioButton* m_or = nullptr;
};
