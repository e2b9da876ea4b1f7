/*
 * Fills the open-document picker and maps the chosen entry back to its document. TemplateName
 * turns the dialog's kind into a template name. On init, each document of that template that has a
 * view is added under its readable title and stored in a title-to-document map. Choose, which
 * overrides the list dialog's hook, records the picked title, and Selected looks it up only for
 * the dialog's own kind.
 */
#include "shell/selectdocdlg.h"

#include <wx/docview.h>

#include "platform/services/dialogfocus.h"
#include "platform/wxtext.h"
#include "shell/doctemplates.h"

namespace {

const char* TemplateName(int kind)
{
    switch (kind) {
    case CSelectDocDlg::kForm: return "Form";
    case CSelectDocDlg::kFormValidation: return "FormValidation";
    case CSelectDocDlg::kXFormImage: return "XFormImage";
    case CSelectDocDlg::kHtmlReport: return "HtmlReport";
    default: return "";
    }
}

} // namespace

CSelectDocDlg::CSelectDocDlg(int kind, wxWindow* parent) : CFormListDlg(parent), m_kind(kind)
{
    Bind(wxEVT_INIT_DIALOG, &CSelectDocDlg::OnInitDialog, this);
}

void CSelectDocDlg::OnInitDialog(wxInitDialogEvent&)
{
    TransferDataToWindow();
    ClearEntries();
    m_documents.clear();
    wxDocTemplate* wanted = FindDocTemplate(TemplateName(m_kind));
    wxDocManager* manager = wanted ? wanted->GetDocumentManager() : nullptr;
    if (manager) {
        for (wxDocument* doc : manager->GetDocumentsVector()) {
            if (doc->GetDocumentTemplate() != wanted || !doc->GetFirstView())
                continue;
            const std::string title = FromWx(doc->GetUserReadableName());
            AddEntry(title);
            // A repeated title overwrites the earlier map entry, so both list entries lead to the
            // document met later in the manager's list.
            m_documents[title] = doc;
        }
    }
    SelectFirst();
    // This handler takes the dialog's initialisation over, the first
    // control's focus included.
    FocusFirstControl(*this);
}

void CSelectDocDlg::Choose(const std::string& entry)
{
    m_selectedTitle = entry;
}

wxDocument* CSelectDocDlg::Selected(int kind) const
{
    if (kind != m_kind)
        return nullptr;
    const auto found = m_documents.find(m_selectedTitle);
    return found != m_documents.end() ? found->second : nullptr;
}
