// The document of one page image, opened from a file (.fim, .bmp, .jpg,
// .jpeg, .png, .tif, .tiff) or handed over as a scanned DIB: the "XFormImage"
// document type. The page becomes a two-colour page of a known resolution,
// is registered and identified as it comes in (the page road of workflow/),
// and is handed to its form on request: NotifyFormIdentified sends the main
// frame EVT_ORDAVO_PAGE_IDENTIFIED, whose handler attaches the form's
// document (AttachFormDocument) and has it process the page.
//
// Every page of a multi-page file is read the same way; with the user's
// consent each further page gets a document of its own. Messages go through
// the message service.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include <wx/docview.h>

#include "imaging/library/rasterimage.h"
#include "imaging/page/formimageprocessor.h"
#include "platform/globalmem.h"

class CFormsWxDocument;

namespace workflow {
class PageRoad;
}

class CXImageDoc : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(CXImageDoc);

public:
    CXImageDoc();
    ~CXImageDoc() override;

    // The page road every page document takes (installed by the application;
    // not owned). Without one the hand-print engine alone reads the pages.
    static void SetPageRoad(workflow::PageRoad* road) noexcept;
    static workflow::PageRoad& PageRoad();

    const CRasterImage* Image() const noexcept { return m_image.get(); }
    CFormImageProcessor& Processor() noexcept { return m_processor; }
    // Local date and time of the document's creation, "%d%m%Y%H%M%S".
    const std::string& CreationTime() const noexcept { return m_creationTime; }
    // When the file the page came from was last written (0 for a scanned page).
    std::time_t FileTime() const noexcept { return m_fileTime; }
    // The file the page came from and its page in it (from 0).
    const std::filesystem::path& SourceFile() const noexcept { return m_sourceFile; }
    int SourcePage() const noexcept { return m_sourcePage; }

    // Reads page index of the file: prepared (threshold, bit depth,
    // resolution), registered and identified. False, after a message, when
    // the page cannot be read or its resolution is refused.
    bool LoadPage(const std::filesystem::path& path, int index);
    // A scanned page (the block stays the caller's): dithered to two colours
    // when it has more, reduced to 1 bit, registered and identified; it keeps
    // the resolution of its transfer.
    bool LoadFromDib(HGLOBAL dib, const std::string& name);

    // Hands an identified page to its form through the main frame; a page
    // that was not identified is refused with the tips.
    virtual void NotifyFormIdentified();
    // Finds or opens the form of the identified page in the "FormValidation"
    // document type, links the two and opens the form's database (unless it
    // is open); null when there is no such document type, the form cannot be
    // opened or its database cannot.
    CFormsWxDocument* AttachFormDocument(bool noFirstRecord);
    CFormsWxDocument* FormDocument() const noexcept { return m_formDoc; }
    // The form document was closed: the page is no longer linked.
    void DetachFormDocument() noexcept { m_formDoc = nullptr; }

    // File > Process Form Image: hands the page over, saves the record with
    // AutoSaveToDB and writes the scan report with GenScanReport.
    void OnProcessFormImage(wxCommandEvent& event);

protected:
    bool DoOpenDocument(const wxString& file) override;
    // Saves the page in the type of the name's extension (.fim as BMP).
    bool DoSaveDocument(const wxString& file) override;

private:
    void OnUpdateProcessFormImage(wxUpdateUIEvent& event);
    // Offers the further pages of a multi-page file, each in a document of
    // its own.
    void OfferFurtherPages(const std::filesystem::path& path, int count);
    // The page as it comes in, prepared; registers and identifies it.
    bool TakePage(std::unique_ptr<CRasterImage> image);

    std::string m_creationTime;
    std::unique_ptr<CRasterImage> m_image;
    CFormImageProcessor m_processor;
    std::time_t m_fileTime = 0;
    std::filesystem::path m_sourceFile;
    int m_sourcePage = 0;
    CFormsWxDocument* m_formDoc = nullptr; // not owned
};
