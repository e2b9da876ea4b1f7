#include "app/viewrecordprinter.h"

#include <wx/mdi.h>

#include "designer/formsview.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/doctemplates.h"

ViewRecordFormPrinter::~ViewRecordFormPrinter()
{
    if (m_doc) {
        m_doc->Modify(false);
        m_doc->DeleteAllViews();
    }
}

CFormsDoc* ViewRecordFormPrinter::OpenForm(const std::string& path)
{
    // A document of its own even when the form is open in a window: the
    // values are loaded into it and it is closed unsaved after printing.
    wxDocTemplate* form = FindDocTemplate("Form");
    m_doc = form ? OpenDocumentWithTemplate(*form, ToWx(path)) : nullptr;
    m_view = m_doc ? dynamic_cast<CFormsView*>(m_doc->GetFirstView()) : nullptr;
    if (!m_view)
        return nullptr;
    if (wxWindow* frame = m_view->GetFrame()) {
        // The MDI parent brings a new child window to the front and gives it
        // its menus at its next idle time. Done now, before the window is
        // hidden: at idle time during the print job it would hand them to the
        // window in front instead, which has its own already.
        if (auto* child = dynamic_cast<wxMDIChildFrame*>(frame); child && child->GetMDIParent())
            child->GetMDIParent()->OnInternalIdle();
        frame->Hide();
    }
    m_view->InitialUpdate();
    m_view->SetOneFormPerSheet(true);
    return &m_view->Doc();
}

bool ViewRecordFormPrinter::PrintForm(CFormsDoc&)
{
    if (m_view->PrintForm(false))
        return true;
    ShowMessage("The form was not printed.", MB_OK | MB_ICONEXCLAMATION);
    return false;
}
