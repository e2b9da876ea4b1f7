#include "app/batchscan.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "database/formdatabase.h"
#include "formmodel/formcatalogue.h"
#include "formmodel/formsdoc.h"
#include "imaging/library/rasterimage.h"
#include "imaging/page/formimageprocessor.h"
#include "imaging/scanner/twainscanner.h"
#include "platform/services/messagebox.h"

namespace {

constexpr int kBmpType = 1; // the .fim format is BMP

std::string NowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d%m%Y%H%M%S", &tm);
    return buffer;
}

// A form of the run: the form read from its file with its database part.
class BatchForm final : public scan::ScannedForm {
public:
    explicit BatchForm(std::unique_ptr<CFormsDoc> doc) : m_doc(std::move(doc)), m_database(*m_doc) {}
    CFormsDoc& Doc() { return *m_doc; }
    CFormDatabase& Database() { return m_database; }
    bool Closed() const { return m_closed; }

    bool InDatabaseMode() const override { return m_doc->m_databaseMode && !m_closed; }
    int PageCount() const override { return m_doc->m_pageCount; }
    std::string SaveNameParts() const override { return m_doc->m_imageNamePattern; }
    std::optional<std::string> FieldValueText(const std::string& field) const override
    {
        std::string text;
        if (!m_database.IsOpen() || !m_database.GetFieldValueText(field, text))
            return std::nullopt;
        return text;
    }
    bool SaveRecord() override { return m_database.OnSaveDocument() != FALSE; }
    void WriteRecordHtml(CHtmlWriter& writer, const std::vector<std::string>& imagePaths, bool saved) override
    {
        m_database.WriteRecordHtml(writer, imagePaths, saved ? TRUE : FALSE);
    }
    void Close() override
    {
        m_database.CloseDatabase();
        m_closed = true;
    }

private:
    std::unique_ptr<CFormsDoc> m_doc;
    CFormDatabase m_database;
    bool m_closed = false;
};

// A scanned page of the run: its two-colour image and what registration
// found out about it. The run keeps it until it ends, since its form cuts
// fields from it.
struct BatchPage {
    CRasterImage image;
    CFormImageProcessor processor;
    std::string created = NowText();
};

// The forms of the run, read from their files with their databases open.
class BatchForms {
public:
    explicit BatchForms(std::string password) : m_password(std::move(password)) {}
    const std::string& Password() const { return m_password; }
    void SetPassword(std::string password) { m_password = std::move(password); }

    // The open form a page of this form file joins, or the form read anew;
    // null after a message when it cannot be read or its database opened.
    BatchForm* FormFor(const std::string& formPath)
    {
        for (const auto& form : m_forms)
            if (!form->Closed() && form->Doc().m_pathName == formPath)
                return form.get();
        auto doc = std::make_unique<CFormsDoc>();
        try {
            doc->LoadFile(formPath);
        } catch (const std::exception& e) {
            ShowMessage("Can't open document: " + formPath + "\n" + e.what(), MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        doc->m_fromScannedPage = TRUE;
        doc->m_databaseMode = TRUE;
        auto form = std::make_unique<BatchForm>(std::move(doc));
        form->Database().SetBatchPassword(m_password);
        if (!form->Database().OpenDatabase(TRUE))
            return nullptr;
        m_forms.push_back(std::move(form));
        return m_forms.back().get();
    }

private:
    std::string m_password;
    std::vector<std::unique_ptr<BatchForm>> m_forms;
};

// The page road of a scanned page, in one call: registration and
// identification, and for an identified page its form found or opened and
// filled. The form, or null when the page reached none.
//
// The program's form identification and page processing are not part of
// this build yet: a page is registered, and with no identification it
// reaches no form. This is the one place that hands them the page.
BatchForm* HandOverToPageRoad(BatchPage& page, BatchForms& forms)
{
    page.processor.FindRegistrationMarks(&page.image);
    if (!page.processor.m_identified)
        return nullptr;
    return forms.FormFor(page.processor.GetFormPath());
}

class BatchScanHost final : public scan::ScanHost {
public:
    explicit BatchScanHost(std::string password) : m_forms(std::move(password)) {}

    std::unique_ptr<scan::ScannedPage> NewPageDocument(HGLOBAL dib, bool) override
    {
        auto page = std::make_unique<BatchPage>();
        // A scanned page with more than two colours is dithered, every page
        // reduced to 1 bit; it keeps the resolution of its transfer.
        if (!page->image.CreateFromGlobalDib(dib) ||
            (page->image.BitsPerPixel() != 1 && !page->image.DitherToMono(0))) {
            ShowMessage("Unable to create image document", MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        BatchPage& kept = *page;
        m_pages.push_back(std::move(page));
        return std::make_unique<PageHandle>(*this, kept);
    }
    bool AnyFormHasDatabasePassword() override { return ::AnyFormHasDatabasePassword(); }
    std::optional<std::string> AskBatchPassword() override
    {
        if (m_forms.Password().empty())
            if (const char* password = std::getenv("ORDAVO_DB_PASSWORD"))
                m_forms.SetPassword(password);
        if (m_forms.Password().empty())
            return std::nullopt;
        return m_forms.Password();
    }
    std::optional<std::string> ChooseSource(const std::vector<std::string>&) override { return std::nullopt; }
    bool IsBatchScan() const override { return true; }

    int Processed() const { return m_processed; }

private:
    // What the controller holds of a page the run keeps.
    class PageHandle final : public scan::ScannedPage {
    public:
        PageHandle(BatchScanHost& host, BatchPage& page) : m_host(host), m_page(page)
        {
            // Registered (and identified) as it comes in.
            m_form = HandOverToPageRoad(m_page, m_host.m_forms);
        }
        bool Identified() const override { return m_form != nullptr; }
        std::string FormPath() const override { return m_page.processor.GetFormPath(); }
        std::string CreationTime() const override { return m_page.created; }
        void SetTitle(const std::string&) override {}
        void SetPathName(const std::string&) override {}
        scan::ScannedForm* NotifyFormIdentified() override
        {
            if (m_form)
                ++m_host.m_processed;
            return m_form;
        }
        bool SaveAs(const std::string& path) override { return m_page.image.SaveToFile(PathFromText(path), kBmpType); }
        void Close() override {}

    private:
        BatchScanHost& m_host;
        BatchPage& m_page;
        BatchForm* m_form = nullptr;
    };

    BatchForms m_forms;
    std::vector<std::unique_ptr<BatchPage>> m_pages;
    int m_processed = 0;
};

} // namespace

int RunBatchScan(const std::string& dbPassword)
{
    SetUnattended(true);
    CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
    BatchScanHost host(dbPassword);
    scanner.SetHost(&host);
    scanner.ScanNewImage();
    scanner.SetHost(nullptr);
    if (!scanner.LastRunError().empty()) {
        ShowMessage("Scanning stopped: " + scanner.LastRunError() + ".", MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    if (scanner.LastRunPages() == 0) {
        ShowMessage("Scanning stopped: the scanner has no pages.", MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    if (host.Processed() == 0) {
        ShowMessage("None of the scanned pages could be identified.", MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    return 0;
}
