#include "documents/pagedocument.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include <wx/app.h>

#include "common/files.h"
#include "common/programfolder.h"
#include "common/scanreport.h"
#include "common/settings.h"
#include "documents/formdocument.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/commandids.h"
#include "shell/doctemplates.h"
#include "shell/mainframe.h"
#include "workflow/pageroad.h"

wxIMPLEMENT_ABSTRACT_CLASS(CPageDocument, wxDocument);

namespace {

workflow::PageRoad* g_pageRoad = nullptr;

std::string LocalTimeText(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

} // namespace

wxObject* PageChangedHint()
{
    static wxObject hint;
    return &hint;
}

CPageDocument::CPageDocument() : m_creationTime(LocalTimeText("%d%m%Y%H%M%S"))
{
    Bind(wxEVT_MENU, &CPageDocument::OnProcessFormImage, this, cmd::ProcessFormImage);
    Bind(wxEVT_UPDATE_UI, &CPageDocument::OnUpdateProcessFormImage, this, cmd::ProcessFormImage);
}

CPageDocument::~CPageDocument()
{
    if (m_formDoc)
        m_formDoc->UnlinkPage(this);
}

void CPageDocument::SetPageRoad(workflow::PageRoad* road) noexcept
{
    g_pageRoad = road;
}

workflow::PageRoad& CPageDocument::PageRoad()
{
    static workflow::PageRoad handPrintOnly;
    return g_pageRoad ? *g_pageRoad : handPrintOnly;
}

void CPageDocument::SetFileTime(const std::string& path)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(PathFromText(path), error);
    m_fileTime = error ? 0 : std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
}

void CPageDocument::NotifyFormIdentified()
{
    if (!m_processor.m_identified) {
        ShowMessage(workflow::kNotRegisteredText, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (m_formDoc)
        return;
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!main)
        return;
    wxCommandEvent event(EVT_ORDAVO_PAGE_IDENTIFIED);
    event.SetClientData(static_cast<wxDocument*>(this));
    event.SetString(ToWx(m_processor.m_formId));
    // Handled before this returns: the page is processed by then.
    main->GetEventHandler()->ProcessEvent(event);
}

CFormsWxDocument* CPageDocument::AttachFormDocument(bool noFirstRecord)
{
    if (m_formDoc)
        return m_formDoc;
    wxDocTemplate* validation = FindDocTemplate("FormValidation");
    if (!validation) {
        ShowMessage("ERROR: Unable to locate document template!", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    // A further page of a form of several pages joins the copy of the form
    // that has not had this page yet; a window holding a copy goes before a
    // record window that has had no page, so a front fed after its back
    // joins that back.
    if (wxDocManager* manager = validation->GetDocumentManager()) {
        std::vector<CFormsWxDocument*> open;
        std::vector<const CFormsDoc*> docs;
        for (wxDocument* doc : manager->GetDocumentsVector())
            if (auto* form = dynamic_cast<CFormsWxDocument*>(doc); form && doc->GetDocumentTemplate() == validation) {
                open.push_back(form);
                docs.push_back(&form->Model());
            }
        if (const std::optional<std::size_t> index = workflow::FormToJoin(docs, m_processor)) {
            CFormsWxDocument* joined = open[*index];
            m_formDoc = joined;
            m_formDocOpenedForPage = false;
            joined->LinkPage(this);
            wxView* view = joined->GetFirstView();
            if (!view)
                return nullptr;
            if (wxWindow* frame = view->GetFrame())
                frame->Raise();
            return joined;
        }
    }
    auto* form = dynamic_cast<CFormsWxDocument*>(OpenDocumentWithTemplate(*validation, ToWx(m_processor.m_formFile)));
    if (!form)
        return nullptr;
    m_formDoc = form;
    m_formDocOpenedForPage = true;
    form->LinkPage(this);
    form->Model().m_fromScannedPage = TRUE;
    CFormDatabase& database = form->Form().Database();
    database.SetBatchPassword(m_batchPassword);
    const bool opened = database.IsOpen() || database.OpenDatabase(noFirstRecord ? TRUE : FALSE);
    database.SetBatchPassword({});
    if (!opened) {
        DetachFormDocument();
        return nullptr;
    }
    return form;
}

void CPageDocument::DetachFormDocument()
{
    CFormsWxDocument* form = std::exchange(m_formDoc, nullptr);
    const bool openedForPage = std::exchange(m_formDocOpenedForPage, false);
    if (!form)
        return;
    form->UnlinkPage(this);
    if (!openedForPage || !form->LinkedPages().empty() || workflow::HasHadPage(form->Model()))
        return;
    // Whatever the page left in the form's items goes with it.
    form->DropUnsavedChanges();
    form->DeleteAllViews(); // closes the form document
}

void CPageDocument::OnProcessFormImage(wxCommandEvent&)
{
    // Reading the page again would store its copy a second time, or replace
    // the values corrected in the form without a word.
    if (m_formDoc) {
        if (wxView* view = m_formDoc->GetFirstView())
            if (wxWindow* frame = view->GetFrame())
                frame->Raise();
        return;
    }
    ScanReport report;
    if (GetSettingInt(Setting::GenScanReport) != 0)
        report.Open();
    NotifyFormIdentified();
    const bool autoSave = GetSettingInt(Setting::AutoSaveToDB) != 0;
    if (m_formDoc) {
        CFormDatabase& database = m_formDoc->Form().Database();
        // The report links the record's number only when the record was stored.
        bool saved = false;
        if (autoSave) {
            // A later page of the copy goes into the record stored now.
            m_formDoc->Form().StorePage();
            saved = !m_formDoc->Model().m_recordChanged;
        }
        report.WritePart([&](CHtmlWriter& writer) {
            database.WriteRecordHtml(writer, std::vector<std::filesystem::path>(), saved ? TRUE : FALSE);
        });
    }
    report.Close();
}

void CPageDocument::OnUpdateProcessFormImage(wxUpdateUIEvent& event)
{
    event.Enable(HasPage());
}
