/*
 * Holds one page image and moves it between files, scanned DIBs and the document's views. Both
 * ways in, LoadPage from a file and LoadFromDib from a scan, prepare the image and then end in
 * TakePage. TakePage stores the image, tells every view with PageChangedHint, and registers and
 * identifies it on the page road. Opening a file reads page 0 and, for a multi-frame file, offers
 * each further frame as a document of its own. Saving runs SaveAs, SaveAsFile, OnSaveDocument,
 * DoSaveDocument and WriteCopy, which picks the format from the extension.
 */
#include "documents/ximagedoc.h"

#include <wx/app.h>
#include <wx/utils.h>

#include "common/files.h"
#include "common/programfolder.h"
#include "common/strings.h"
#include "documents/resolutiondlg.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/doctemplates.h"
#include "shell/imagefiledialog.h"
#include "workflow/pageroad.h"

wxIMPLEMENT_DYNAMIC_CLASS(CXImageDoc, CPageDocument);

namespace {

wxWindow* MainWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

bool CXImageDoc::TakePage(std::unique_ptr<CRasterImage> image)
{
    m_image = std::move(image);
    // The views are told before registration, and TakePage reports success whatever the page road
    // does with the page.
    UpdateAllViews(nullptr, PageChangedHint());
    PageRoad().RegisterAndIdentify(m_processor, *m_image);
    return true;
}

bool CXImageDoc::LoadPage(const std::filesystem::path& path, int index)
{
    std::unique_ptr<CRasterImage> image = workflow::LoadPageImage(path, index);
    if (!image)
        return false;
    // PreparePage may ask for a resolution through this question, parented to the main window; a
    // refusal returns before anything in the document changes.
    PageResolutionQuestion question(MainWindow());
    if (!workflow::PreparePage(*image, question))
        return false;
    // Source file, page and file time are recorded only once the page has been accepted.
    m_sourceFile = path;
    m_sourcePage = index;
    SetFileTime(TextFromPath(path));
    return TakePage(std::move(image));
}

bool CXImageDoc::LoadFromDib(HGLOBAL dib, const std::string& name)
{
    if (!dib)
        return false;
    auto image = std::make_unique<CRasterImage>();
    // LastError is shown both when the conversion fails and when it yields an invalid image.
    if (!image->CreateFromGlobalDib(dib) || !image->IsValid()) {
        ShowMessage(image->LastError(), MB_OK);
        return false;
    }
    workflow::PrepareScannedPage(*image);
    Retitle(name);
    return TakePage(std::move(image));
}

bool CXImageDoc::DoOpenDocument(const wxString& file)
{
    // The name as the file system spells it: a name the program's code page
    // cannot spell still opens its file.
    const std::filesystem::path path(file.utf8_string());
    // An extension of no image type is refused before anything is read.
    if (ImageTypeFromExtension(GetFileExtension(FromWx(file))) == kImageTypeUnknown)
        return false;
    if (!LoadPage(path, 0))
        return false;
    // LoadPage succeeded, so TakePage has set m_image and it can be dereferenced here.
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
    // Frames 1 to count-1, since frame 0 is this document; for count 3 the new documents are
    // titled "name (2)" and "name (3)".
    for (int k = 1; k < count; ++k) {
        // Each further page takes the same steps as the first.
        wxDocument* created = docTemplate->CreateDocument(wxString(), wxDOC_NEW);
        auto* page = dynamic_cast<CXImageDoc*>(created);
        if (!page)
            return;
        page->SetDocumentName(docTemplate->GetDocumentName());
        page->Retitle(name + " (" + std::to_string(k + 1) + ")");
        // A frame that fails to load has its new document closed, and the loop goes on with the
        // next frame.
        if (!page->LoadPage(path, k)) {
            page->DeleteAllViews();
            continue;
        }
        // Loading is not an edit, so the new document starts unmodified.
        page->Modify(false);
    }
}

bool CXImageDoc::SaveAs()
{
    if (!HasPage())
        return false;
    // Names as the file system spells them: the page's own file may have
    // letters cp1252 has no byte for, and so may the name the user types.
    std::filesystem::path name(GetFilename().utf8_string());
    if (name.empty()) {
        std::string title = GetTitle().utf8_string();
        if (title.find_first_of("#%;/\\") != std::string::npos)
            title = "UntitledImage";
        // A known format appends characters 1 to 4 of its type pattern, skipping the pattern's
        // first character.
        if (m_image->FormatType() != 0)
            title += GetTypePattern(m_image->FormatType()).substr(1, 4);
        name = title;
    }
    // When the proposed name's extension gives type 0, the dialog starts at type 0; otherwise it
    // starts at the page's own format.
    int type = ImageTypeFromExtension(GetFileExtension(name.string())) == 0 ? 0 : m_image->FormatType();
    if (!PromptSaveImage(name, 0, &type, MainWindow()))
        return false;
    return SaveAsFile(name);
}

void CXImageDoc::Retitle(const std::string& title)
{
    RetitleDocument(*this, ToWx(title));
}

bool CXImageDoc::SaveAsFile(const std::filesystem::path& path)
{
    const wxString file = wxString::FromUTF8(path.string());
    std::error_code ec;
    // Whether the file existed is noted before the save, for the cleanup below; errors go to ec,
    // so the check does not throw.
    const bool existed = std::filesystem::exists(path, ec);
    wxBusyCursor wait;
    if (!OnSaveDocument(file)) {
        // A file the save started and could not finish is removed; a file
        // that was there before stays, whatever the save left of it.
        if (!existed)
            std::filesystem::remove(path, ec);
        return false;
    }
    // Views are not notified of the new name; RetitleDocument renames the document and its windows
    // instead.
    SetFilename(file, false);
    RetitleDocument(*this, wxString::FromUTF8(path.filename().string()));
    if (wxDocManager* manager = GetDocumentManager())
        manager->AddFileToHistory(file);
    return true;
}

bool CXImageDoc::DoSaveDocument(const wxString& file)
{
    return WriteCopy(std::filesystem::path(file.utf8_string()));
}

bool CXImageDoc::WriteCopy(const std::filesystem::path& path)
{
    int type = ImageTypeFromExtension(GetFileExtension(path.string()));
    if (type == kImageTypeUnknown || !m_image)
        return false;
    // Type 0 is written as BMP.
    if (type == 0)
        type = RASTER_FORMAT_BMP;
    if (!m_image->SaveToFile(path, type)) {
        ShowMessage(m_image->LastError(), MB_OK);
        return false;
    }
    return true;
}
