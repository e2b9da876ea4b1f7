#include "app/pagehandover.h"

#include <algorithm>
#include <vector>

#include <wx/app.h>

#include "documents/formdocument.h"
#include "documents/ximagedoc.h"
#include "shell/commandids.h"
#include "shell/doctemplates.h"
#include "shell/mainframe.h"
#include "workflow/pageroad.h"

namespace {

// The form of a page in the window: its "FormValidation" document.
class WindowFormHost final : public workflow::FormHost {
public:
    explicit WindowFormHost(CPageDocument& page) : m_page(page) {}

    workflow::OpenForm* FormFor(CFormImageProcessor&) override
    {
        m_form = m_page.AttachFormDocument(true);
        return m_form ? &m_form->Form() : nullptr;
    }

    void Processed(workflow::OpenForm&, CFormImageProcessor&) override
    {
        if (!m_form)
            return;
        // The verification view shows the new values.
        m_form->UpdateAllViews();
        if (wxView* view = m_form->GetFirstView()) {
            if (wxWindow* frame = view->GetFrame()) {
                frame->Show();
                frame->Raise();
            }
        }
    }

private:
    CPageDocument& m_page;
    CFormsWxDocument* m_form = nullptr;
};

void OnPageIdentified(wxCommandEvent& event)
{
    // Either page-image document: the older one hands its page over alike.
    auto* page = dynamic_cast<CPageDocument*>(static_cast<wxDocument*>(event.GetClientData()));
    if (!page)
        return;
    WindowFormHost host(*page);
    CPageDocument::PageRoad().HandOver(page->Processor(), host);
}

} // namespace

void ProcessOpenImages()
{
    wxDocTemplate* images = FindDocTemplate("XFormImage");
    if (!images || !images->GetDocumentManager())
        return;
    std::vector<CXImageDoc*> pages;
    for (wxDocument* doc : images->GetDocumentManager()->GetDocumentsVector())
        if (auto* page = dynamic_cast<CXImageDoc*>(doc); page && doc->GetDocumentTemplate() == images)
            pages.push_back(page);
    std::stable_sort(pages.begin(), pages.end(),
                     [](const CXImageDoc* a, const CXImageDoc* b) { return a->FileTime() < b->FileTime(); });
    for (CXImageDoc* page : pages)
        page->NotifyFormIdentified();
}

void BindPageHandOver(CMainFrame& frame)
{
    frame.Bind(EVT_ORDAVO_PAGE_IDENTIFIED, &OnPageIdentified);
    frame.Bind(wxEVT_MENU, [](wxCommandEvent&) { ProcessOpenImages(); }, cmd::ProcessAllOpenImages);
    frame.SetCommandAvailable(cmd::ProcessAllOpenImages);
}
