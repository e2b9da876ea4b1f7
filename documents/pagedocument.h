// What the two page-image documents share: the page's registration and
// identification state (a CFormImageProcessor, which cuts the form's fields
// out of the page), the link to the form document the page was handed to,
// and the hand-over itself. NotifyFormIdentified sends the main frame
// EVT_ORDAVO_PAGE_IDENTIFIED, whose handler attaches the form's document
// (AttachFormDocument) and has it process the page through the page road;
// File > Process Form Image does that and saves and reports the record as the
// settings say. Messages go through the message service.
#pragma once

#include <ctime>
#include <string>

#include <wx/docview.h>

#include "imaging/page/formimageprocessor.h"

class CFormsWxDocument;

namespace workflow {
class PageRoad;
}

// The hint of UpdateAllViews that says the page or the zoom changed.
wxObject* PageChangedHint();

class CPageDocument : public wxDocument {
    wxDECLARE_ABSTRACT_CLASS(CPageDocument);

public:
    ~CPageDocument() override;

    // The page road every page document takes (installed by the application;
    // not owned). Without one the hand-print engine alone reads the pages.
    static void SetPageRoad(workflow::PageRoad* road) noexcept;
    static workflow::PageRoad& PageRoad();

    CFormImageProcessor& Processor() noexcept { return m_processor; }
    // Whether the document holds a page.
    virtual bool HasPage() const = 0;
    // Local date and time of the document's creation, "%d%m%Y%H%M%S".
    const std::string& CreationTime() const noexcept { return m_creationTime; }
    // When the file the page came from was last written (0 for a scanned page).
    std::time_t FileTime() const noexcept { return m_fileTime; }

    // Hands an identified page to its form through the main frame; a page
    // that was not identified is refused with the tips. A page already in
    // its form is not handed over again: the form keeps what it read from
    // it, corrections and the stored record alike.
    virtual void NotifyFormIdentified();
    // Finds or opens the form of the identified page in the "FormValidation"
    // document type, links the two and opens the form's database (unless it
    // is open); null when there is no such document type, the form cannot be
    // opened or its database cannot.
    CFormsWxDocument* AttachFormDocument(bool noFirstRecord);
    // Undoes AttachFormDocument for a page its form could not take: the link
    // goes, and a form document opened for this page that holds no processed
    // page and no other page is closed as it stands.
    void DetachFormDocument();
    // The database password of the scanning run handing this page over
    // (empty: none). AttachFormDocument tries it first when it opens the
    // form's database, whose own prompt asks when it does not match; the
    // form keeps none of it. The run clears it after the hand-over.
    void SetBatchPassword(std::string password) { m_batchPassword = std::move(password); }
    CFormsWxDocument* FormDocument() const noexcept { return m_formDoc; }

    // File > Process Form Image: hands the page over, saves the record with
    // AutoSaveToDB (the copy's later pages then go into that record, see
    // OpenForm::StorePage) and writes the scan report with GenScanReport.
    // For a page already in its form it brings the form's window to the
    // front and neither reads, saves nor reports anything.
    void OnProcessFormImage(wxCommandEvent& event);

protected:
    CPageDocument();

    // Takes the file time of the file a page came from.
    void SetFileTime(const std::string& path);

    CFormImageProcessor m_processor;

private:
    void OnUpdateProcessFormImage(wxUpdateUIEvent& event);

    std::string m_creationTime;
    std::time_t m_fileTime = 0;
    CFormsWxDocument* m_formDoc = nullptr; // not owned
    bool m_formDocOpenedForPage = false;   // AttachFormDocument opened m_formDoc
    std::string m_batchPassword;
};
