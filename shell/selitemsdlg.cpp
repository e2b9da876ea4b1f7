/*
 * Builds a list box from a ";"-separated text of values and returns the chosen values in the same
 * form. Parts splits a text and drops the empty pieces. The constructor appends each possible
 * value, selects each preselected value that matches one without regard to case, and chooses
 * single or extended selection from the multiple flag. OK joins the selected entries with ";" into
 * m_result.
 */
#include "shell/selitemsdlg.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "formmodel/checkbox.h"
#include "platform/cp1252.h"
#include "platform/wxtext.h"

namespace {
std::vector<std::string> Parts(const std::string& text)
{
    std::vector<std::string> parts;
    // Empty pieces, such as those from ";;" or a trailing ";", are dropped, so "a;;b;" yields only
    // a and b.
    for (std::string& part : SplitTokens(text, ";"))
        if (!part.empty())
            parts.push_back(std::move(part));
    return parts;
}
} // namespace

CSelItemsDlg::CSelItemsDlg(std::string possible, std::string preselected, bool multiple, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Select Item(s) Dialog")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, "Possible Values"), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    m_list = new wxListBox(this, kListId, wxDefaultPosition, wxSize(300, 300), 0, nullptr,
                           wxBORDER_SUNKEN | wxLB_ALWAYS_SB | (multiple ? wxLB_EXTENDED : wxLB_SINGLE));
    const std::vector<std::string> values = Parts(possible);
    for (const std::string& value : values)
        m_list->Append(ToWx(value));
    for (const std::string& wanted : Parts(preselected))
        for (std::size_t i = 0; i < values.size(); ++i)
            if (Cp1252EqualNoCase(values[i], wanted)) {
                m_list->SetSelection(static_cast<int>(i));
                break;
            }
    column->Add(m_list, 1, wxEXPAND | wxALL, 8);
    column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    m_list->SetFocus();
    Bind(wxEVT_BUTTON, &CSelItemsDlg::OnOK, this, wxID_OK);
}

void CSelItemsDlg::OnOK(wxCommandEvent&)
{
    m_result.clear();
    for (unsigned i = 0; i < m_list->GetCount(); ++i)
        if (m_list->IsSelected(static_cast<int>(i)))
            m_result += (m_result.empty() ? "" : ";") + FromWx(m_list->GetString(i));
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}
