#include "app/viewrecordprinter.h"

#include "designer/formsview.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"

ViewRecordFormPrinter::~ViewRecordFormPrinter()
{
    if (m_doc) {
        m_doc->Modify(false);
        m_doc->DeleteAllViews();
    }
}

CFormsDoc* ViewRecordFormPrinter::OpenForm(const std::string& path)
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    m_doc = manager ? manager->CreateDocument(ToWx(path), wxDOC_SILENT) : nullptr;
    m_view = m_doc ? dynamic_cast<CFormsView*>(m_doc->GetFirstView()) : nullptr;
    if (!m_view)
        return nullptr;
    if (wxWindow* frame = m_view->GetFrame())
        frame->Hide();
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
