#include "documents/ximagedoc.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include <wx/app.h>
#include <wx/utils.h>

#include "common/files.h"
#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "common/scanreport.h"
#include "common/settings.h"
#include "common/strings.h"
#include "documents/formdocument.h"
#include "documents/resolutiondlg.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/commandids.h"
#include "shell/doctemplates.h"
#include "shell/mainframe.h"
#include "workflow/pageroad.h"

wxIMPLEMENT_DYNAMIC_CLASS(CXImageDoc, wxDocument);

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

wxWindow* MainWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

CXImageDoc::CXImageDoc() : m_creationTime(LocalTimeText("%d%m%Y%H%M%S"))
{
    Bind(wxEVT_MENU, &CXImageDoc::OnProcessFormImage, this, cmd::ProcessFormImage);
    Bind(wxEVT_UPDATE_UI, &CXImageDoc::OnUpdateProcessFormImage, this, cmd::ProcessFormImage);
}

CXImageDoc::~CXImageDoc()
{
    if (m_formDoc)
        m_formDoc->UnlinkPage(this);
}

void CXImageDoc::SetPageRoad(workflow::PageRoad* road) noexcept
{
    g_pageRoad = road;
}

workflow::PageRoad& CXImageDoc::PageRoad()
{
    static workflow::PageRoad handPrintOnly;
    return g_pageRoad ? *g_pageRoad : handPrintOnly;
}

bool CXImageDoc::TakePage(std::unique_ptr<CRasterImage> image)
{
    m_image = std::move(image);
    UpdateAllViews();
    PageRoad().RegisterAndIdentify(m_processor, *m_image);
    UpdateAllViews();
    return true;
}

bool CXImageDoc::LoadPage(const std::filesystem::path& path, int index)
{
    std::unique_ptr<CRasterImage> image = workflow::LoadPageImage(path, index);
    if (!image)
        return false;
    PageResolutionQuestion question(MainWindow());
    if (!workflow::PreparePage(*image, question))
        return false;
    m_sourceFile = path;
    m_sourcePage = index;
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (!error)
        m_fileTime = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    return TakePage(std::move(image));
}

bool CXImageDoc::LoadFromDib(HGLOBAL dib, const std::string& name)
{
    if (!dib)
        return false;
    auto image = std::make_unique<CRasterImage>();
    if (!image->CreateFromGlobalDib(dib) || !image->IsValid()) {
        ShowMessage(image->LastError(), MB_OK);
        return false;
    }
    const int colours = image->BitsPerPixel() > 8 ? 0 : static_cast<int>(image->PaletteBytes() / 4);
    if (colours > 2)
        image->DitherToMono(0);
    if (image->BitsPerPixel() > 1)
        image->ReduceBitDepth(1, false, nullptr, 0);
    SetTitle(ToWx(name));
    return TakePage(std::move(image));
}

bool CXImageDoc::DoOpenDocument(const wxString& file)
{
    const std::filesystem::path path = PathFromText(FromWx(file));
    if (ImageTypeFromExtension(GetFileExtension(FromWx(file))) == kImageTypeUnknown)
        return false;
    if (!LoadPage(path, 0))
        return false;
    if (m_image->FrameCount() > 1)
        OfferFurtherPages(path, m_image->FrameCount());
    return true;
}

void CXImageDoc::OfferFurtherPages(const std::filesystem::path& path, int count)
{
    if (ShowMessage("File with " + std::to_string(count) + " images. Read all?", MB_OKCANCEL | MB_ICONQUESTION) !=
        IDOK)
        return;
    wxDocTemplate* docTemplate = GetDocumentTemplate();
    if (!docTemplate)
        return;
    const std::string name = TextFromPath(path.filename());
    for (int k = 1; k < count; ++k) {
        // Each further page takes the same steps as the first.
        wxDocument* created = docTemplate->CreateDocument(wxString(), wxDOC_NEW);
        auto* page = dynamic_cast<CXImageDoc*>(created);
        if (!page)
            return;
        page->SetDocumentName(docTemplate->GetDocumentName());
        page->SetTitle(ToWx(name + " (" + std::to_string(k + 1) + ")"));
        if (!page->LoadPage(path, k)) {
            page->DeleteAllViews();
            continue;
        }
        page->Modify(false);
        page->UpdateAllViews();
    }
}

bool CXImageDoc::DoSaveDocument(const wxString& file)
{
    int type = ImageTypeFromExtension(GetFileExtension(FromWx(file)));
    if (type == kImageTypeUnknown || !m_image)
        return false;
    if (type == 0)
        type = RASTER_FORMAT_BMP;
    if (!m_image->SaveToFile(PathFromText(FromWx(file)), type)) {
        ShowMessage(m_image->LastError(), MB_OK);
        return false;
    }
    return true;
}

void CXImageDoc::NotifyFormIdentified()
{
    if (!m_processor.m_identified) {
        ShowMessage(workflow::kNotRegisteredText, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    wxWindow* main = MainWindow();
    if (!main)
        return;
    wxCommandEvent event(EVT_ORDAVO_PAGE_IDENTIFIED);
    event.SetClientData(static_cast<wxDocument*>(this));
    event.SetString(ToWx(m_processor.m_formId));
    // Handled before this returns: the page is processed by then.
    main->GetEventHandler()->ProcessEvent(event);
}

CFormsWxDocument* CXImageDoc::AttachFormDocument(bool noFirstRecord)
{
    if (m_formDoc)
        return m_formDoc;
    wxDocTemplate* validation = FindDocTemplate("FormValidation");
    if (!validation) {
        ShowMessage("ERROR: Unable to locate document template!", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    // A further page of a form of several pages joins the copy of the form
    // that has not had this page yet.
    if (wxDocManager* manager = validation->GetDocumentManager()) {
        for (wxDocument* doc : manager->GetDocumentsVector()) {
            auto* form = dynamic_cast<CFormsWxDocument*>(doc);
            if (!form || doc->GetDocumentTemplate() != validation || !workflow::CanJoin(form->Model(), m_processor))
                continue;
            m_formDoc = form;
            form->LinkPage(this);
            wxView* view = form->GetFirstView();
            if (!view)
                return nullptr;
            if (wxWindow* frame = view->GetFrame())
                frame->Raise();
            return form;
        }
    }
    auto* form = dynamic_cast<CFormsWxDocument*>(OpenDocumentWithTemplate(*validation, ToWx(m_processor.m_formFile)));
    if (!form)
        return nullptr;
    m_formDoc = form;
    form->LinkPage(this);
    form->Model().m_fromScannedPage = TRUE;
    CFormDatabase& database = form->Form().Database();
    if (!database.IsOpen() && !database.OpenDatabase(noFirstRecord ? TRUE : FALSE)) {
        m_formDoc = nullptr;
        form->UnlinkPage(this);
        form->DeleteAllViews(); // closes the form document
        return nullptr;
    }
    return form;
}

void CXImageDoc::OnProcessFormImage(wxCommandEvent&)
{
    ScanReport report;
    if (GetSettingInt(Setting::GenScanReport) != 0)
        report.Open();
    NotifyFormIdentified();
    const bool autoSave = GetSettingInt(Setting::AutoSaveToDB) != 0;
    if (m_formDoc) {
        CFormDatabase& database = m_formDoc->Form().Database();
        if (autoSave)
            database.OnSaveDocument();
        if (report.IsOpen())
            database.WriteRecordHtml(report.Writer(), {}, autoSave ? TRUE : FALSE);
    }
    report.Close();
}

void CXImageDoc::OnUpdateProcessFormImage(wxUpdateUIEvent& event)
{
    event.Enable(m_image && m_image->IsValid());
}
