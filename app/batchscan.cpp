#include "app/batchscan.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "database/dbpassword.h"
#include "formmodel/formcatalogue.h"
#include "formmodel/formsdoc.h"
#include "imaging/library/rasterimage.h"
#include "imaging/page/formimageprocessor.h"
#include "imaging/scanner/twainscanner.h"
#include "platform/services/messagebox.h"
#include "workflow/pageroad.h"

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

// A form of the run: the form with its processing and database parts.
class BatchForm final : public scan::ScannedForm {
public:
    explicit BatchForm(std::unique_ptr<workflow::OpenForm> form) : m_form(std::move(form)) {}
    workflow::OpenForm& Open() { return *m_form; }
    CFormsDoc& Doc() { return m_form->Doc(); }
    CFormDatabase& Database() { return m_form->Database(); }
    bool Closed() const { return m_closed; }

    bool InDatabaseMode() const override { return m_form->Doc().m_databaseMode && !m_closed; }
    std::string FormPath() const override { return m_form->Doc().m_pathName; }
    int PageCount() const override { return m_form->Doc().m_pageCount; }
    bool EveryPageRead() const override
    {
        const std::vector<BYTE>& read = m_form->Doc().m_pageProcessed;
        return std::all_of(read.begin(), read.end(), [](BYTE done) { return done != 0; });
    }
    std::string SaveNameParts() const override { return m_form->Doc().m_imageNamePattern; }
    std::optional<std::string> FieldValueText(const std::string& field) const override
    {
        std::string text;
        if (!m_form->Database().IsOpen() || !m_form->Database().GetFieldValueText(field, text))
            return std::nullopt;
        return text;
    }
    bool SaveRecord() override { return m_form->StoreCopy(); }
    void WriteRecordHtml(CHtmlWriter& writer, const std::vector<std::string>& imagePaths, bool saved) override
    {
        m_form->Database().WriteRecordHtml(writer, imagePaths, saved ? TRUE : FALSE);
    }
    void Close() override
    {
        m_form->Database().CloseDatabase();
        m_closed = true;
    }

private:
    std::unique_ptr<workflow::OpenForm> m_form;
    bool m_closed = false;
};

// A scanned page of the run: its two-colour image and what registration
// found out about it. Its form cuts its fields from it during the hand-over;
// it goes when the controller is done with the page.
struct BatchPage {
    CRasterImage image;
    CFormImageProcessor processor;
    std::string created = NowText();
};

// The forms of the run, read from their files with their databases open; a
// page joins the open copy of its form when it can. A finished copy is
// dropped when the next page comes.
class BatchForms final : public workflow::FormHost {
public:
    BatchForms(std::string password, const processing::Recognisers* recognisers,
               processing::DictionarySource* dictionaries)
        : m_password(std::move(password)), m_road(recognisers, dictionaries)
    {
    }
    const std::string& Password() const { return m_password; }
    void SetPassword(std::string password) { m_password = std::move(password); }
    workflow::PageRoad& Road() { return m_road; }

    workflow::OpenForm* FormFor(CFormImageProcessor& page) override
    {
        // The controller holds no closed form: it lets go of a form as it closes it.
        std::erase_if(m_forms, [](const std::unique_ptr<BatchForm>& form) { return form->Closed(); });
        std::vector<const CFormsDoc*> docs;
        for (const auto& form : m_forms)
            docs.push_back(&form->Doc());
        if (const std::optional<std::size_t> joined = workflow::FormToJoin(docs, page))
            return &m_forms[*joined]->Open();
        auto open = std::make_unique<workflow::OpenForm>();
        try {
            open->Load(page.m_formFile);
        } catch (const std::exception& e) {
            ShowMessage("Can't open document: " + page.m_formFile + "\n" + e.what(), MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        open->Doc().m_fromScannedPage = TRUE;
        open->Doc().m_databaseMode = TRUE;
        open->Database().SetBatchPassword(m_password);
        if (!open->Database().OpenDatabase(TRUE))
            return nullptr;
        m_forms.push_back(std::make_unique<BatchForm>(std::move(open)));
        return &m_forms.back()->Open();
    }
    BatchForm* Find(workflow::OpenForm* open)
    {
        for (const auto& form : m_forms)
            if (&form->Open() == open)
                return form.get();
        return nullptr;
    }

private:
    std::string m_password;
    workflow::PageRoad m_road;
    std::vector<std::unique_ptr<BatchForm>> m_forms;
};

// The page road of a scanned page, in one call: registration and
// identification, and for an identified page its form found or opened and
// filled. The form, or null when the page reached none.
BatchForm* HandOverToPageRoad(BatchPage& page, BatchForms& forms)
{
    if (!forms.Road().RegisterAndIdentify(page.processor, page.image))
        return nullptr;
    return forms.Find(forms.Road().HandOver(page.processor, forms));
}

class BatchScanHost final : public scan::ScanHost {
public:
    BatchScanHost(std::string password, const processing::Recognisers* recognisers,
                  processing::DictionarySource* dictionaries)
        : m_forms(std::move(password), recognisers, dictionaries)
    {
    }

    std::unique_ptr<scan::ScannedPage> NewPageDocument(HGLOBAL dib, bool) override
    {
        auto page = std::make_unique<BatchPage>();
        // Made two-colour as the window makes it, so a page reads the same
        // either way; it keeps the resolution of its transfer.
        if (!page->image.CreateFromGlobalDib(dib) || !workflow::PrepareScannedPage(page->image)) {
            ShowMessage("Unable to create image document", MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        return std::make_unique<PageHandle>(*this, std::move(page));
    }
    bool AnyFormHasDatabasePassword() override { return ::AnyFormHasDatabasePassword(); }
    std::optional<std::string> AskBatchPassword() override
    {
        if (m_forms.Password().empty())
            if (std::optional<std::string> password = formdb::PasswordFromEnvironment())
                m_forms.SetPassword(std::move(*password));
        if (m_forms.Password().empty())
            return std::nullopt;
        return m_forms.Password();
    }
    std::optional<std::string> ChooseSource(const std::vector<scan::SourceInfo>&, std::optional<std::size_t>) override
    {
        return std::nullopt;
    }
    bool IsBatchScan() const override { return true; }

    int Processed() const { return m_processed; }

private:
    // What the controller holds of a page; the page goes with it.
    class PageHandle final : public scan::ScannedPage {
    public:
        PageHandle(BatchScanHost& host, std::unique_ptr<BatchPage> page) : m_host(host), m_page(std::move(page))
        {
            // Registered (and identified) as it comes in.
            m_form = HandOverToPageRoad(*m_page, m_host.m_forms);
        }
        bool Identified() const override { return m_page->processor.m_identified != FALSE; }
        std::string FormPath() const override { return m_page->processor.GetFormPath(); }
        std::string CreationTime() const override { return m_page->created; }
        void SetTitle(const std::string&) override {}
        void SetPathName(const std::string&) override {}
        scan::ScannedForm* NotifyFormIdentified() override
        {
            if (m_form)
                ++m_host.m_processed;
            return m_form;
        }
        bool SaveAs(const std::string& path) override { return m_page->image.SaveToFile(PathFromText(path), kBmpType); }
        void Close() override {}

    private:
        BatchScanHost& m_host;
        std::unique_ptr<BatchPage> m_page;
        BatchForm* m_form = nullptr;
    };

    BatchForms m_forms;
    int m_processed = 0;
};

} // namespace

int RunBatchScan(const std::string& dbPassword, const processing::Recognisers* recognisers,
                 processing::DictionarySource* dictionaries)
{
    SetUnattended(true);
    CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
    BatchScanHost host(dbPassword, recognisers, dictionaries);
    scanner.SetHost(&host);
    scanner.ScanNewImage();
    scanner.SetHost(nullptr);
    if (!scanner.LastRunError().empty()) {
        ShowMessage(scanner.LastRunStopText(), MB_OK | MB_ICONEXCLAMATION);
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
