/*
 * Builds the find dialog, whose two column lists mirror the form table's fields and whose four
 * direction buttons each call FindRecord. m_kinds runs parallel to the list entries, so one
 * selected index picks both the column name and how its value is read. FindRecord turns the two
 * criteria into a filter, runs the before-search step and passes the filter to the database part.
 */
#include "records/findrecorddlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "database/formdatabase.h"
#include "platform/services/dialogfocus.h"
#include "platform/wxtext.h"

CFindRecordDlg::CFindRecordDlg(CFormDatabase& database, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Find Database Record"), m_database(database)
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    m_field1 = new wxChoice(this, kField1Id);
    m_value1 = new wxTextCtrl(this, kValue1Id);
    m_field2 = new wxChoice(this, kField2Id);
    m_value2 = new wxTextCtrl(this, kValue2Id);
    m_and = new wxRadioButton(this, kAndId, "AND", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_or = new wxRadioButton(this, kOrId, "OR");
    m_and->SetValue(true);
    left->Add(new wxStaticText(this, wxID_ANY, "Field 1"));
    left->Add(m_field1, 0, wxEXPAND | wxBOTTOM, 4);
    left->Add(new wxStaticText(this, wxID_ANY, "Value 1"));
    left->Add(m_value1, 0, wxEXPAND | wxBOTTOM, 4);
    auto* join = new wxBoxSizer(wxHORIZONTAL);
    join->Add(m_and, 0, wxRIGHT, 12);
    join->Add(m_or);
    left->Add(join, 0, wxBOTTOM, 4);
    left->Add(new wxStaticText(this, wxID_ANY, "Field 2"));
    left->Add(m_field2, 0, wxEXPAND | wxBOTTOM, 4);
    left->Add(m_value2, 0, wxEXPAND);

    auto* right = new wxBoxSizer(wxVERTICAL);
    const struct {
        int id;
        const char* label;
        db::FindType type;
    } buttons[] = {{kFirstId, "First", db::FindFirst},
                   {kNextId, "Next", db::FindNext},
                   {kPreviousId, "Previous", db::FindPrevious},
                   {kLastId, "Last", db::FindLast}};
    for (const auto& b : buttons) {
        auto* button = new wxButton(this, b.id, b.label);
        right->Add(button, 0, wxEXPAND | wxBOTTOM, 4);
        const db::FindType type = b.type;
        // type is copied into the lambda, so each button keeps its own direction after the loop
        // ends.
        Bind(wxEVT_BUTTON, [this, type](wxCommandEvent&) { FindRecord(type); }, b.id);
    }
    static_cast<wxButton*>(FindWindow(kFirstId))->SetDefault();
    right->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND);
    // Cancel only hides the dialog: the document keeps it for the next Find Record.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CANCEL);
    // The close box is turned into Hide too, so closing the window does not destroy the dialog.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 1, wxALL | wxEXPAND, 8);
    top->Add(right, 0, wxALL, 8);
    SetSizerAndFit(top);
    FocusFirstControlOnInit(*this);

    // "None", then the table's columns in their order.
    m_kinds.push_back(formdb::FindKind::None);
    // None is added even when the database is not open, so both lists always have entry 0.
    for (wxChoice* list : {m_field1, m_field2})
        list->Append("None");
    if (const db::Recordset* rs = m_database.Recordset()) {
        for (const db::FieldInfo& f : rs->Fields()) {
            m_kinds.push_back(formdb::FindKindOf(f.type));
            for (wxChoice* list : {m_field1, m_field2})
                list->Append(ToWx(f.name));
        }
        // Field 1 starts on the first column when there is one and Field 2 on None; without an
        // open recordset no entry is selected.
        m_field1->SetSelection(m_kinds.size() > 1 ? 1 : 0);
        m_field2->SetSelection(0);
    }
}

void CFindRecordDlg::SetOrJoin(bool orJoin)
{
    (orJoin ? m_or : m_and)->SetValue(true);
}

formdb::FindCriterion CFindRecordDlg::Criterion(const wxChoice* list, const wxTextCtrl* value) const
{
    const int k = list->GetSelection();
    // k is -1 with no selection and 0 for None, and both give an empty criterion; with entries
    // None, Name and Age, choosing Age gives k 2, the column name Age and m_kinds[2].
    if (k < 1 || static_cast<std::size_t>(k) >= m_kinds.size())
        return {};
    return {FromWx(list->GetString(static_cast<unsigned>(k))), m_kinds[static_cast<std::size_t>(k)],
            FromWx(value->GetValue())};
}

std::string CFindRecordDlg::Filter() const
{
    // The OR radio decides the join; AND is the other button of the same group.
    return formdb::BuildFindFilter(Criterion(m_field1, m_value1), Criterion(m_field2, m_value2), m_or->GetValue());
}

void CFindRecordDlg::FindRecord(db::FindType direction)
{
    std::string filter;
    try {
        // A value that cannot be its column's type makes Filter throw; the refusal is shown and no
        // search runs.
        filter = Filter();
    } catch (const db::Error& e) {
        m_database.ShowSearchRefused(e);
        return;
    }
    // The before-search step runs only for a non-empty filter, so an empty condition never
    // triggers it.
    if (filter.empty() || (m_beforeSearch && !m_beforeSearch()))
        return;
    m_database.FindRecord(filter, direction);
}
