/*
 * Joins the wxWidgets document framework to the form model. Each document owns a CFormsDoc and a
 * Views adapter, through which the model reports changes and asks for repaints. The adapter is
 * attached in the constructor and detached in the destructor. Opening and saving hand the path to
 * the model and turn an exception into a message and a false result.
 */
#include "formmodel/formdocument.h"

#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "common/programfolder.h"

class CFormsWxDocument::Views : public DocumentViews {
public:
    explicit Views(CFormsWxDocument& doc) : m_doc(doc) {}
    void SetModified(bool modified) override { m_doc.Modify(modified); }
    void UpdateAllViews() override { m_doc.UpdateAllViews(); }

private:
    CFormsWxDocument& m_doc;
};

wxIMPLEMENT_DYNAMIC_CLASS(CFormsWxDocument, wxDocument);

CFormsWxDocument::CFormsWxDocument()
    : m_views(std::make_unique<Views>(*this)), m_model(std::make_unique<CFormsDoc>())
{
    // The model keeps only a pointer to the adapter, which the destructor clears before the
    // members go.
    m_model->SetViews(m_views.get());
}

CFormsWxDocument::~CFormsWxDocument()
{
    m_model->SetViews(nullptr);
}

bool CFormsWxDocument::OnNewDocument()
{
    if (!wxDocument::OnNewDocument())
        return false;
    m_model->OnNewDocument();
    // A new form is named after the document title inside the form folder, so it has a path before
    // its first save.
    const std::string path = JoinPath(FormFolder(), FromWx(GetTitle()));
    m_model->m_pathName = path;
    SetFilename(ToWx(path), true);
    if (wxDocManager* manager = GetDocumentManager())
        manager->AddFileToHistory(ToWx(path));
    // The views take the new form as they take an opened one.
    UpdateAllViews();
    return true;
}

bool CFormsWxDocument::DoOpenDocument(const wxString& file)
{
    const std::string path = FromWx(file);
    try {
        m_model->LoadFile(path);
    } catch (const std::exception& e) {
        ShowMessage("Unable to open the form \"" + path + "\": " + e.what(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CFormsWxDocument::DoSaveDocument(const wxString& file)
{
    const std::string path = FromWx(file);
    // In database mode nothing is written to the file, and the save reports success.
    if (m_model->m_databaseMode)
        return true; // the record is saved by the database half
    try {
        m_model->SaveFile(path);
    } catch (const std::exception& e) {
        ShowMessage("Unable to save the form \"" + path + "\": " + e.what(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

wxDocTemplate* AddFormDocTemplate(wxDocManager* manager, wxClassInfo* viewClass)
{
    // Registers .crf files with this document class and the given view class.
    return new wxDocTemplate(manager, "Form Files (*.crf)", "*.crf", "", "crf", "Form", "Form View",
                             CLASSINFO(CFormsWxDocument), viewClass);
}
