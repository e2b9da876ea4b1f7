#include "app/scancommands.h"

#include <memory>

#include <wx/choicdlg.h>

#include "common/settings.h"
#include "formmodel/formcatalogue.h"
#include "imaging/scanner/twainscanner.h"
#include "platform/wxtext.h"
#include "shell/calibhelpdlg.h"
#include "shell/commandids.h"
#include "shell/mainframe.h"
#include "shell/prefsheet.h"

namespace {

std::unique_ptr<CTwainScanner> g_scanner;

// The documents of a scanning run in the window.
class WindowScanHost final : public scan::ScanHost {
public:
    explicit WindowScanHost(wxWindow& parent) : m_parent(parent) {}

    // Pages go to documents of the "XFormImage" type. That type does not
    // take scanned pages in this build yet, so a page is dropped, as a run
    // drops it when the type is missing.
    std::unique_ptr<scan::ScannedPage> NewPageDocument(HGLOBAL, bool) override { return nullptr; }
    bool AnyFormHasDatabasePassword() override { return ::AnyFormHasDatabasePassword(); }
    std::optional<std::string> AskBatchPassword() override { return std::nullopt; }
    void ShowCalibrationHelp() override
    {
        CCalibHelpDlg dialog(&m_parent, false);
        dialog.ShowModal();
    }
    std::optional<std::string> ChooseSource(const std::vector<std::string>& sources) override
    {
        if (sources.empty())
            return std::nullopt;
        wxArrayString names;
        for (const std::string& s : sources)
            names.Add(wxString::FromUTF8(s));
        wxSingleChoiceDialog dialog(&m_parent, "Choose the scanner to use:", "Select Source", names);
        if (dialog.ShowModal() != wxID_OK)
            return std::nullopt;
        return sources[static_cast<std::size_t>(dialog.GetSelection())];
    }
    bool IsBatchScan() const override { return false; }

private:
    wxWindow& m_parent;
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
            WindowScanHost host(frame);
            scanner.SetHost(&host);
            wxBusyCursor wait;
            action(scanner);
            scanner.SetHost(nullptr);
        };
    };
    // Select Scanner always lets the user choose among the installed sources.
    frame.Bind(wxEVT_MENU, withHost([](CTwainScanner& s) { s.SelectScanner(""); }), cmd::SelectScanner);
    frame.Bind(wxEVT_MENU, withHost([](CTwainScanner& s) { s.CloseAll(); }), cmd::DeselectScanner);
    frame.Bind(wxEVT_MENU, withHost([](CTwainScanner& s) { s.ScanNewImage(); }), cmd::ScanNewImage);
    for (const int id : {cmd::SelectScanner, cmd::DeselectScanner, cmd::ScanNewImage})
        frame.SetCommandAvailable(id);
}

void StopScanner() { g_scanner.reset(); }

void ConnectScannerPreferences(PreferencesHost& host, wxWindow& parent)
{
    host.selectScanner = [&parent]() -> std::optional<std::string> {
        CTwainScanner& scanner = TheScanner();
        WindowScanHost scanHost(parent);
        scanner.SetHost(&scanHost);
        std::string name = scanner.SelectScanner("");
        scanner.SetHost(nullptr);
        if (name.empty())
            return std::nullopt;
        return name;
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
