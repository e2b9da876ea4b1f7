#include "app/pagehandover.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <wx/app.h>
#include <wx/weakref.h>

#include "app/formcopies.h"
#include "common/programfolder.h"
#include "documents/formdocument.h"
#include "documents/ximagedoc.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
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

    void Refused(workflow::OpenForm&, CFormImageProcessor&) override
    {
        m_page.DetachFormDocument();
        m_form = nullptr;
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

// When the page's file was made (its birth time where the file system keeps
// one, else when it was last written), in seconds; 0 for a scanned page.
std::time_t PageCreationTime(const CXImageDoc& page)
{
    const std::filesystem::path& file = page.SourceFile();
    struct statx status {};
    if (!file.empty() && statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME, &status) == 0 &&
        (status.stx_mask & STATX_BTIME) != 0)
        return static_cast<std::time_t>(status.stx_btime.tv_sec);
    return page.FileTime();
}

// The page's file as the scan report lists it.
std::filesystem::path PagePath(const CXImageDoc& page)
{
    if (!page.SourceFile().empty())
        return page.SourceFile();
    return std::filesystem::path(page.GetFilename().utf8_string());
}

} // namespace

void ProcessOpenImages(ScanReport* report)
{
    wxDocTemplate* images = FindDocTemplate("XFormImage");
    if (!images || !images->GetDocumentManager()) {
        ShowMessage("ERROR: Unable to locate document template!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    wxDocManager& manager = *images->GetDocumentManager();
    struct Page {
        wxWeakRef<CXImageDoc> doc; // a finished copy closes its pages with it
        std::time_t created;
    };
    std::vector<Page> pages;
    for (wxDocument* doc : manager.GetDocumentsVector())
        if (auto* page = dynamic_cast<CXImageDoc*>(doc);
            page && doc->GetDocumentTemplate() == images && page->Processor().m_identified)
            pages.push_back({page, PageCreationTime(*page)});
    std::stable_sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.created < b.created; });

    CFormCopies copies(false, report, [&manager](workflow::OpenForm& form) {
        for (wxDocument* doc : manager.GetDocumentsVector())
            if (auto* formDoc = dynamic_cast<CFormsWxDocument*>(doc); formDoc && &formDoc->Form() == &form) {
                // Closed as it stands, without a question: the record was
                // saved when saving was asked for, else it is dropped.
                formDoc->DropUnsavedChanges();
                manager.CloseDocument(doc, true);
                return;
            }
    });
    for (const Page& entry : pages) {
        CXImageDoc* page = entry.doc.get();
        if (!page)
            continue;
        // A page already in its form is not read again, yet its copy
        // takes part in the run.
        page->NotifyFormIdentified();
        // A page its form could not take has been reported; it is left out.
        if (CFormsWxDocument* form = page->FormDocument())
            copies.PageProcessed(form->Form(), PagePath(*page));
    }
    copies.FinishAll();
}

void BindPageHandOver(CMainFrame& frame)
{
    frame.Bind(EVT_ORDAVO_PAGE_IDENTIFIED, &OnPageIdentified);
}
