#include "documents/formdocument.h"

#include <algorithm>
#include <filesystem>

#include <wx/app.h>

#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "common/programfolder.h"
#include "shell/docmanager.h"
#include "shell/mainframe.h"

class CFormsWxDocument::Views : public DocumentViews {
public:
    explicit Views(CFormsWxDocument& doc) : m_doc(doc) {}
    void SetModified(bool modified) override { m_doc.Modify(modified); }
    void UpdateAllViews() override { m_doc.UpdateAllViews(); }
    void ShowRecordNumber(int n) override
    {
        if (auto* main = dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
            main->m_recordNumber = n;
    }

private:
    CFormsWxDocument& m_doc;
};

wxIMPLEMENT_DYNAMIC_CLASS(CFormsWxDocument, wxDocument);

CFormsWxDocument::CFormsWxDocument()
    : m_views(std::make_unique<Views>(*this)), m_form(std::make_unique<workflow::OpenForm>())
{
    Model().SetViews(m_views.get());
}

CFormsWxDocument::~CFormsWxDocument()
{
    Model().SetViews(nullptr);
}

bool CFormsWxDocument::OnCloseDocument()
{
    // The pages this form took go with it.
    const std::vector<wxDocument*> pages = m_pages;
    m_pages.clear();
    for (wxDocument* page : pages)
        page->DeleteAllViews();
    m_form->Database().CloseDatabase();
    return wxDocument::OnCloseDocument();
}

void CFormsWxDocument::DropUnsavedChanges()
{
    for (wxView* view : GetViewsVector())
        if (auto* editing = dynamic_cast<InPlaceEditingView*>(view))
            editing->CloseEditors();
    Form().Database().DropChangedRecord();
    Modify(false);
}

bool CFormsWxDocument::OnSaveModified()
{
    // An entry left in an editor belongs to what the question is about.
    for (wxView* view : GetViewsVector())
        if (auto* editing = dynamic_cast<InPlaceEditingView*>(view); editing && !editing->CommitEditorValue())
            return false;
    CFormsDoc& doc = Model();
    workflow::OpenForm& form = Form();
    if (!doc.m_databaseMode)
        return AskToSaveChanges(*this);
    if (!doc.m_recordChanged || !form.Database().IsOpen())
        return true;
    form.Database().LeaveChangedRecord();
    return !doc.m_recordChanged;
}

bool CFormsWxDocument::SaveAs()
{
    return SaveDocumentAs(*this);
}

void CFormsWxDocument::LinkPage(wxDocument* page)
{
    if (page && std::find(m_pages.begin(), m_pages.end(), page) == m_pages.end())
        m_pages.push_back(page);
}

void CFormsWxDocument::UnlinkPage(wxDocument* page)
{
    std::erase(m_pages, page);
}

bool CFormsWxDocument::OnNewDocument()
{
    if (!wxDocument::OnNewDocument())
        return false;
    Model().OnNewDocument();
    const std::string path = JoinPath(FormFolder(), FromWx(GetTitle()));
    Model().m_pathName = path;
    SetFilename(ToWx(path), true);
    if (wxDocManager* manager = GetDocumentManager())
        manager->AddFileToHistory(ToWx(path));
    // The views take the new form as they take an opened one.
    UpdateAllViews();
    return true;
}

// The file names of the framework are kept as the file system spells them,
// which program text may not hold.
bool CFormsWxDocument::DoOpenDocument(const wxString& file)
{
    try {
        Model().LoadFile(std::filesystem::path(file.utf8_string()));
    } catch (const std::exception& e) {
        ShowMessage("Unable to open the form \"" + FromWx(file) + "\": " + e.what(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CFormsWxDocument::DoSaveDocument(const wxString& file)
{
    if (Model().m_databaseMode)
        return m_form->Database().OnSaveDocument() != FALSE; // the record, not the form file
    // The form file with its database: the form-ID and database-name checks,
    // the database renamed and re-keyed to a new name or password, the table
    // rebuilt for changed fields when the user agrees, then the form file.
    return m_form->Database().SaveForm(std::filesystem::path(file.utf8_string())) != FALSE;
}

wxDocTemplate* AddFormDocTemplate(wxDocManager* manager, wxClassInfo* viewClass)
{
    return new wxDocTemplate(manager, "Form Files", "*.crf", "", "crf", "Form", "Form View",
                             CLASSINFO(CFormsWxDocument), viewClass);
}
