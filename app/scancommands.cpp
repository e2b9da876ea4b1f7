#include "app/scancommands.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/weakref.h>

#include "app/sourcedialog.h"
#include "common/settings.h"
#include "documents/formdocument.h"
#include "documents/ximagedoc.h"
#include "formmodel/formcatalogue.h"
#include "imaging/scanner/twainscanner.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "records/dbpassworddlg.h"
#include "shell/calibhelpdlg.h"
#include "shell/commandids.h"
#include "shell/doctemplates.h"
#include "shell/mainframe.h"
#include "shell/prefsheet.h"

namespace {

std::unique_ptr<CTwainScanner> g_scanner;

// A form document of the window that took scanned pages ("FormValidation").
// It may be closed under the run (with AutoCloseForm, or by its pages' form
// closing it): then it is no longer in database mode and does nothing.
class WindowScannedForm final : public scan::ScannedForm {
public:
    explicit WindowScannedForm(CFormsWxDocument& form) : m_form(&form) {}
    bool Is(const CFormsWxDocument& form) const { return m_form.get() == &form; }

    bool InDatabaseMode() const override { return m_form && m_form->Model().m_databaseMode; }
    std::string FormPath() const override { return m_form ? m_form->Model().m_pathName : std::string(); }
    int PageCount() const override { return m_form ? m_form->Model().m_pageCount : 0; }
    bool EveryPageRead() const override
    {
        if (!m_form)
            return true; // closed: it takes no further page
        const std::vector<BYTE>& read = m_form->Model().m_pageProcessed;
        return std::all_of(read.begin(), read.end(), [](BYTE done) { return done != 0; });
    }
    std::string SaveNameParts() const override { return m_form ? m_form->Model().m_imageNamePattern : std::string(); }
    std::optional<std::string> FieldValueText(const std::string& field) const override
    {
        std::string text;
        if (!m_form || !m_form->Form().Database().IsOpen() || !m_form->Form().Database().GetFieldValueText(field, text))
            return std::nullopt;
        return text;
    }
    bool SaveRecord() override
    {
        // Stored, the copy takes no page of a later run, as in Process All
        // Open Images.
        if (!m_form || !m_form->Form().StoreCopy())
            return false;
        m_form->UpdateAllViews();
        return true;
    }
    void WriteRecordHtml(CHtmlWriter& writer, const std::vector<std::string>& imagePaths, bool saved) override
    {
        if (m_form)
            m_form->Form().Database().WriteRecordHtml(writer, imagePaths, saved ? TRUE : FALSE);
    }
    void Close() override
    {
        if (!m_form)
            return;
        // Closed as it stands, without a question: the record was saved when
        // saving was asked for, else it is dropped.
        m_form->DropUnsavedChanges();
        m_form->DeleteAllViews(); // with the page documents linked to it
    }

private:
    wxWeakRef<CFormsWxDocument> m_form;
};

// A scanned page in its "XFormImage" document; the document may go with its
// form before the handle does.
class WindowScannedPage final : public scan::ScannedPage {
public:
    using FormFor = std::function<scan::ScannedForm*(CFormsWxDocument&)>;
    WindowScannedPage(CXImageDoc& page, FormFor formFor, const CTwainScanner& run)
        : m_page(&page), m_formFor(std::move(formFor)), m_run(run)
    {
    }

    bool Identified() const override { return m_page && m_page->Processor().m_identified; }
    std::string FormPath() const override { return m_page ? m_page->Processor().GetFormPath() : std::string(); }
    std::string CreationTime() const override { return m_page ? m_page->CreationTime() : std::string(); }
    void SetTitle(const std::string& title) override
    {
        if (m_page)
            m_page->Retitle(title);
    }
    void SetPathName(const std::string& path) override
    {
        if (m_page)
            m_page->SetFilename(ToWx(path), true);
    }
    scan::ScannedForm* NotifyFormIdentified() override
    {
        if (!m_page)
            return nullptr;
        // A form the hand-over opens tries the run's batch password first.
        m_page->SetBatchPassword(m_run.GetBatchPassword());
        m_page->NotifyFormIdentified();
        if (m_page)
            m_page->SetBatchPassword({});
        CFormsWxDocument* form = m_page ? m_page->FormDocument() : nullptr;
        return form ? m_formFor(*form) : nullptr;
    }
    bool SaveAs(const std::string& path) override { return m_page && m_page->OnSaveDocument(ToWx(path)); }
    void Close() override
    {
        if (m_page)
            m_page->DeleteAllViews(); // which deletes the document
    }

private:
    wxWeakRef<CXImageDoc> m_page;
    FormFor m_formFor;
    const CTwainScanner& m_run;
};

// The documents of a scanning run in the window: each page opens in a new
// "XFormImage" document (with a window when ShowImage asks for one), which
// registers and identifies it; an identified page goes to its form through
// the main frame, as Process Form Image sends it, and a form database opened
// there tries the run's batch password first.
class WindowScanHost final : public scan::ScanHost {
public:
    WindowScanHost(wxWindow& parent, const CTwainScanner& scanner) : m_parent(parent), m_scanner(scanner) {}

    std::unique_ptr<scan::ScannedPage> NewPageDocument(HGLOBAL dib, bool visible) override
    {
        wxDocTemplate* images = FindDocTemplate("XFormImage");
        if (!images)
            return nullptr; // the page is dropped
        CXImageDoc* page = visible ? dynamic_cast<CXImageDoc*>(images->CreateDocument(wxString(), wxDOC_NEW))
                                   : NewHiddenDocument(*images);
        if (!page) {
            ShowMessage("Unable to create image document", MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        page->SetDocumentName(images->GetDocumentName());
        if (!page->LoadFromDib(dib, "ImageFile")) {
            page->DeleteAllViews(); // the document goes with them
            return nullptr;
        }
        page->Modify(false);
        return std::make_unique<WindowScannedPage>(
            *page, [this](CFormsWxDocument& form) { return FormOf(form); }, m_scanner);
    }
    bool AnyFormHasDatabasePassword() override { return ::AnyFormHasDatabasePassword(); }
    // The Database Password dialog in its batch form, once per run; an
    // unattended run is never asked.
    std::optional<std::string> AskBatchPassword() override
    {
        if (IsUnattended())
            return std::nullopt;
        return WxPasswordPrompt(&m_parent).AskPassword(true);
    }
    void ShowCalibrationHelp() override
    {
        CCalibHelpDlg dialog(&m_parent, false);
        dialog.ShowModal();
    }
    std::optional<std::string> ChooseSource(const std::vector<scan::SourceInfo>& sources,
                                            std::optional<std::size_t> inUse) override
    {
        if (sources.empty())
            return std::nullopt;
        // Each scanner by its product, with its device name beside it: two
        // scanners of one product differ only there.
        wxArrayString names;
        for (const scan::SourceInfo& s : sources) {
            const std::string product = scan::ProductName(s);
            names.Add(wxString::FromUTF8(product == s.name ? s.name : product + " (" + s.name + ")"));
        }
        wxSingleChoiceDialog dialog(&m_parent, "Choose the scanner to use:", "Select Source", names);
        // The scanner in use is the one chosen when the list opens.
        if (inUse && *inUse < sources.size())
            dialog.SetSelection(static_cast<int>(*inUse));
        // Room for a device's whole name (SANE names carry the port) and
        // for several devices at once.
        wxListBox* list = nullptr;
        for (wxWindow* child : dialog.GetChildren())
            if (!list)
                list = dynamic_cast<wxListBox*>(child);
        if (list) {
            int widest = 0;
            for (const wxString& name : names)
                widest = std::max(widest, list->GetTextExtent(name).x);
            list->SetMinSize(wxSize(std::max(widest + list->FromDIP(40), list->FromDIP(320)), list->FromDIP(180)));
            dialog.Fit();
        }
        if (dialog.ShowModal() != wxID_OK)
            return std::nullopt;
        return sources[static_cast<std::size_t>(dialog.GetSelection())].name;
    }
    bool IsBatchScan() const override { return false; }
    bool ShowSourceDialog(scan::Device& source) override
    {
        CSourceDialog dialog(&m_parent, source);
        return dialog.ShowModal() == wxID_OK;
    }

private:
    // A page document without a window: the run closes it after the
    // hand-over, or its form does.
    static CXImageDoc* NewHiddenDocument(wxDocTemplate& images)
    {
        auto* page = dynamic_cast<CXImageDoc*>(images.GetDocClassInfo()->CreateObject());
        if (!page)
            return nullptr;
        page->SetDocumentTemplate(&images);
        if (wxDocManager* manager = images.GetDocumentManager())
            manager->AddDocument(page);
        return page;
    }

    // One handle per open form document, kept for the whole run.
    scan::ScannedForm* FormOf(CFormsWxDocument& form)
    {
        for (const auto& handle : m_forms)
            if (handle->Is(form))
                return handle.get();
        m_forms.push_back(std::make_unique<WindowScannedForm>(form));
        return m_forms.back().get();
    }

    wxWindow& m_parent;
    const CTwainScanner& m_scanner;
    std::vector<std::unique_ptr<WindowScannedForm>> m_forms;
};

// Made at the first use, kept to exit.
CTwainScanner& TheScanner()
{
    if (!g_scanner)
        g_scanner = std::make_unique<CTwainScanner>("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
    return *g_scanner;
}

} // namespace

CTwainScanner* Scanner() { return g_scanner.get(); }

void StartScanner(CMainFrame& frame)
{
    auto withHost = [&frame](auto action) {
        return [&frame, action](wxCommandEvent&) {
            CTwainScanner& scanner = TheScanner();
            WindowScanHost host(frame, scanner);
            scanner.SetHost(&host);
            wxBusyCursor wait;
            action(scanner);
            scanner.SetHost(nullptr);
        };
    };
    // Select Scanner always lets the user choose among the installed sources.
    frame.Bind(wxEVT_MENU, withHost([](CTwainScanner& s) { s.SelectScanner(""); }), cmd::SelectScanner);
    frame.Bind(wxEVT_MENU, withHost([](CTwainScanner& s) { s.CloseAll(); }), cmd::DeselectScanner);
    frame.Bind(wxEVT_MENU, withHost([](CTwainScanner& s) {
                   s.ScanNewImage();
                   // The scanner has no window of its own to say why no page
                   // came, unless the source selection has said it already.
                   if (!s.LastRunError().empty() && !s.LastRunStopShown())
                       ShowMessage(s.LastRunStopText(), MB_OK | MB_ICONEXCLAMATION);
               }),
               cmd::ScanNewImage);
    for (const int id : {cmd::SelectScanner, cmd::DeselectScanner, cmd::ScanNewImage})
        frame.SetCommandAvailable(id);
}

void StopScanner() { g_scanner.reset(); }

void ConnectScannerPreferences(PreferencesHost& host, wxWindow& parent)
{
    host.selectScanner = [&parent]() -> std::optional<std::string> {
        CTwainScanner& scanner = TheScanner();
        WindowScanHost scanHost(parent, scanner);
        scanner.SetHost(&scanHost);
        std::string name = scanner.SelectScanner("");
        scanner.SetHost(nullptr);
        if (name.empty())
            return std::nullopt;
        return name;
    };
    // Selecting the stored source opens it with the stored threshold and
    // resolution; the page learns what it supports and its current values.
    host.selectSource = [&parent](const std::string& name) -> std::optional<PreferencesHost::OpenedSource> {
        CTwainScanner& scanner = TheScanner();
        WindowScanHost scanHost(parent, scanner);
        scanner.SetHost(&scanHost);
        scanner.SelectScanner(name);
        scanner.SetHost(nullptr);
        if (!scanner.IsSourceOpen())
            return std::nullopt;
        PreferencesHost::OpenedSource source;
        if (const std::unique_ptr<std::vector<int>> list = scanner.GetResolutionList())
            source.resolutions = *list;
        source.resolution = scanner.GetResolution();
        // The source keeps its threshold in its own range; the page's is 0-255
        // (rounded: the value is never negative).
        int low = 0, high = 0, step = 0, initial = 0, current = 0;
        if (scanner.GetThresholdRange(low, high, step, initial, current))
            source.threshold = static_cast<int>(MapOntoRange(current, low, high, 0, 255) + 0.5);
        return source;
    };
    host.setShowScannerUI = [](bool show) {
        if (g_scanner)
            g_scanner->SetShowUI(show ? 1 : 0);
    };
    host.closeScanner = [] {
        if (g_scanner)
            g_scanner->CloseAll();
    };
}
