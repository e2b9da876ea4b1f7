// The preferences sheet: what its pages show of the settings, what Apply
// writes, and the folder moves with their questions, refusals and failures.
#include <gtest/gtest.h>

#include <functional>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "common/files.h"
#include "common/settings.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/wxtext.h"
#include "shell/colorswatch.h"
#include "shell/dataexchange.h"
#include "shell/prefsheet.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testfolder.h"

namespace {

using Closed = PreferencesHost::Closed;

class PrefsTest : public ProgramFolderTest {
protected:
    PrefsTest()
    {
        m_host.closeDocuments = [this](PrefsDocuments kind, const std::string& question) {
            m_asked.push_back(question);
            m_closedKinds.push_back(kind);
            return m_answer;
        };
        m_host.reloadClassifierSets = [this] { ++m_reloads; };
    }

    std::unique_ptr<CPrefsPropSht> Sheet()
    {
        return std::make_unique<CPrefsPropSht>("Application Preferences", nullptr, m_host);
    }
    std::filesystem::path Folder(const char* name)
    {
        std::filesystem::create_directories(m_tmp / name);
        return m_tmp / name;
    }

    PreferencesHost m_host;
    Closed m_answer = Closed::Done;
    std::vector<std::string> m_asked;
    std::vector<PrefsDocuments> m_closedKinds;
    int m_reloads = 0;
};

} // namespace

TEST_F(PrefsTest, WithoutAScannerTheScanPageOffersTwoResolutionsAndTheStoredThreshold)
{
    WriteSettingInt(Setting::ScannerThreshold, 140);
    WriteSettingInt(Setting::UseEngine, 3); // no radio of its own
    auto sheet = Sheet();
    wxWindow* page = sheet->ScanPage();
    auto* resolution = static_cast<wxComboBox*>(page->FindWindow(CPrefsScanCtrlPage::kResolution));
    ASSERT_EQ(resolution->GetCount(), 2u);
    EXPECT_EQ(FromWx(resolution->GetValue()), "300");
    auto* threshold = static_cast<wxComboBox*>(page->FindWindow(CPrefsScanCtrlPage::kThreshold));
    EXPECT_EQ(threshold->GetCount(), 256u);
    EXPECT_EQ(threshold->GetSelection(), 140);
    EXPECT_TRUE(static_cast<wxRadioButton*>(page->FindWindow(CPrefsScanCtrlPage::kAllEngines))->GetValue());

    // Typed values out of range become 300 and 128; the engines become 7.
    SetControlText(resolution, "900");
    SetControlText(threshold, "300");
    ASSERT_TRUE(sheet->Apply());
    EXPECT_EQ(GetSettingInt(Setting::ScannerResolution), 300);
    EXPECT_EQ(GetSettingInt(Setting::ScannerThreshold), 128);
    EXPECT_EQ(GetSettingInt(Setting::UseEngine), 7);
}

// With a source stored, the page has the scanner controller select it and
// offers what the source supports from 200 to 600 dpi, showing its current
// resolution, so OK keeps it; a typed threshold out of range becomes the
// source's current one. Without an open source, or one naming no resolution,
// the page offers 300 and 400.
TEST_F(PrefsTest, TheScanPageOffersWhatTheStoredSourceSupports)
{
    using Source = PreferencesHost::OpenedSource;
    const struct {
        const char* what;
        const char* stored;
        std::optional<Source> source;
        std::vector<std::string> offered;
        std::string shown;
        int fallback;
    } cases[] = {
        {"a source", "test:0", Source{{100, 150, 200, 300, 450, 600, 1200}, 450, 60}, {"200", "300", "450", "600"},
         "450", 60},
        {"its current resolution not offered", "test:0", Source{{300, 600}, 250, std::nullopt}, {"300", "600"}, "300",
         128},
        {"neither its current one nor 300 offered", "test:0", Source{{400, 600}, 250, 10}, {"400", "600"}, "400", 10},
        {"a source naming no resolution", "test:0", Source{{}, 600, 40}, {"300", "400"}, "300", 40},
        {"a source that does not open", "gone:0", std::nullopt, {"300", "400"}, "300", 128},
        {"no source stored", "", Source{{600}, 600, 1}, {"300", "400"}, "300", 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettingText(Setting::Source, c.stored);
        WriteSettingInt(Setting::ScannerResolution, 350);
        std::vector<std::string> selected;
        m_host.selectSource = [&](const std::string& name) {
            selected.push_back(name);
            return c.source;
        };
        auto sheet = Sheet();
        EXPECT_EQ(selected, *c.stored ? std::vector<std::string>{c.stored} : std::vector<std::string>{});
        auto* resolution = static_cast<wxComboBox*>(sheet->ScanPage()->FindWindow(CPrefsScanCtrlPage::kResolution));
        std::vector<std::string> offered;
        for (const wxString& item : resolution->GetStrings())
            offered.push_back(FromWx(item));
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(FromWx(resolution->GetValue()), c.shown);
        SetControlText(sheet->ScanPage()->FindWindow(CPrefsScanCtrlPage::kThreshold), "999");
        ASSERT_TRUE(sheet->Apply());
        EXPECT_EQ(GetSettingInt(Setting::ScannerResolution), std::stoi(c.shown));
        EXPECT_EQ(GetSettingInt(Setting::ScannerThreshold), c.fallback);
    }
}

// Building the page opened the stored source with the values stored then.
// Once the pages have written their settings the source is closed, so the
// next scan opens it again with what was written, also when the sheet is then
// cancelled, or when a later page refused a folder after the scan page wrote.
TEST_F(PrefsTest, ApplyClosesTheSourceOpenedWithTheOldValuesSoTheNextScanTakesTheNewOnes)
{
    WriteSettingText(Setting::Source, "test:0");
    bool open = false;
    m_host.selectSource = [&open](const std::string&) {
        open = true;
        return std::optional<PreferencesHost::OpenedSource>(PreferencesHost::OpenedSource{{300, 600}, 300, 128});
    };
    m_host.closeScanner = [&open] { open = false; };
    for (const char* formFolder : {"", "/proc/forms"}) {
        SCOPED_TRACE(*formFolder ? "a later page refused its folder" : "applied");
        WriteSettingInt(Setting::ScannerResolution, 300);
        auto sheet = Sheet();
        ASSERT_TRUE(open);
        SetControlText(sheet->ScanPage()->FindWindow(CPrefsScanCtrlPage::kResolution), "600");
        if (*formFolder)
            SetControlText(sheet->FormPage()->FindWindow(CPrefsFormPage::kFormDirectory), formFolder);
        EXPECT_EQ(sheet->Apply(), !*formFolder);
        EXPECT_EQ(GetSettingInt(Setting::ScannerResolution), 600);
        EXPECT_FALSE(open);
    }
}

TEST_F(PrefsTest, TheScannerInterfaceBoxIsTickedOnlyForTheOneValueTheScannerTakesAsOn)
{
    std::vector<bool> told;
    m_host.setShowScannerUI = [&told](bool show) { told.push_back(show); };
    for (const auto& [stored, ticked] : {std::pair{2, false}, std::pair{-1, false}, std::pair{1, true}}) {
        WriteSettingInt(Setting::ShowScannerUI, stored);
        told.clear();
        auto sheet = Sheet();
        EXPECT_EQ(static_cast<wxCheckBox*>(sheet->ScanPage()->FindWindow(CPrefsScanCtrlPage::kShowUI))->GetValue(),
                  ticked)
            << stored;
        ASSERT_TRUE(sheet->Apply());
        EXPECT_EQ(GetSettingInt(Setting::ShowScannerUI), ticked ? 1 : 0) << stored;
        EXPECT_EQ(told, std::vector<bool>{ticked}) << stored;
    }
}

TEST_F(PrefsTest, AnImageConversionThresholdOutOfRangeIsRefusedAndNothingIsWritten)
{
    WriteSettingInt(Setting::ImageConvThreshold, 100);
    auto sheet = Sheet();
    SetControlText(sheet->ScanPage()->FindWindow(CPrefsScanCtrlPage::kConvThreshold), "300");
    EXPECT_FALSE(sheet->Apply());
    EXPECT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(GetSettingInt(Setting::ImageConvThreshold), 100);
}

TEST_F(PrefsTest, TheClassifierSetsReloadOnlyWhenTheStandardFontsChoiceChanges)
{
    auto sheet = Sheet();
    static_cast<wxCheckBox*>(sheet->ScanPage()->FindWindow(CPrefsScanCtrlPage::kStandardFonts))->SetValue(true);
    ASSERT_TRUE(sheet->Apply());
    EXPECT_EQ(m_reloads, 1);
    ASSERT_TRUE(sheet->Apply());
    EXPECT_EQ(m_reloads, 1);
    EXPECT_EQ(GetSettingInt(Setting::UseStdrdFontsCharSet), 1);
}

TEST_F(PrefsTest, FolderMovesFollowTheAnswerAndKeepTheOldFolderWhenFilesStay)
{
    struct Case {
        const char* what;
        Setting setting;
        int editId;
        std::vector<const char*> files;
        Closed answer;
        const char* blocked;     // an entry of that name already waits in the new folder
        bool moved;              // the files and the setting go to the new folder
        std::size_t asked;       // questions through the host
        std::size_t told;        // messages to the user
        bool sameFolder = false; // the old folder, written with a trailing "/"
        bool reportPage = false; // else the form page
    };
    using F = CPrefsFormPage;
    const std::vector<Case> cases{
        {"forms, Yes", Setting::FormDirectory, F::kFormDirectory, {"a.crf"}, Closed::Done, nullptr, true, 1, 0},
        {"forms, No", Setting::FormDirectory, F::kFormDirectory, {"a.crf"}, Closed::Declined, nullptr, false, 1, 0},
        {"forms, a save cancelled", Setting::FormDirectory, F::kFormDirectory, {"a.crf"}, Closed::Cancelled, nullptr,
         false, 1, 1},
        {"dictionaries, no question", Setting::DictionaryDirectory, F::kDictionaryDirectory, {"w.txt"},
         Closed::Declined, nullptr, true, 0, 0},
        // The journal a crash left goes with its database, or the half-written
        // transaction it would roll back stays in the moved file for good.
        {"databases, with a journal", Setting::DatabaseDirectory, F::kDatabaseDirectory, {"d.mdb", "d.mdb-journal"},
         Closed::Done, nullptr, true, 1, 0},
        {"databases, a file in the way", Setting::DatabaseDirectory, F::kDatabaseDirectory, {"d.mdb"}, Closed::Done,
         "d.mdb", false, 1, 2},
        // A write-ahead log waiting at the new name would be played into the
        // moved database as if it were its own.
        {"databases, a write-ahead log in the way", Setting::DatabaseDirectory, F::kDatabaseDirectory, {"d.mdb"},
         Closed::Done, "d.mdb-wal", false, 1, 2},
        {"forms, the same folder", Setting::FormDirectory, F::kFormDirectory, {"a.crf"}, Closed::Done, nullptr, false,
         0, 0, true},
        // One file in the way keeps the others from moving too: none is left
        // in a folder that no setting names.
        {"forms, one of two in the way", Setting::FormDirectory, F::kFormDirectory, {"a.crf", "b.crf"},
         Closed::Done, "B.CRF", false, 1, 2},
        {"reports, the second kind in the way", Setting::ReportDirectory, CPrefsReportPage::kReportDirectory,
         {"a.htm", "b.html"}, Closed::Done, "b.html", false, 1, 2, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::filesystem::path from = Folder(("old" + std::to_string(n)).c_str());
        const std::filesystem::path to = Folder(("new" + std::to_string(n++)).c_str());
        for (const char* file : c.files)
            WriteFile(from / file, "x");
        WriteFile(from / "other.bin", "y"); // not of the kind: stays
        if (c.blocked)
            WriteFile(to / c.blocked, "in the way");
        WriteSettingText(c.setting, from.string());
        m_answer = c.answer;
        m_asked.clear();
        m_messages.Clear();

        auto sheet = Sheet();
        wxWindow* page = c.reportPage ? static_cast<wxWindow*>(sheet->ReportPage()) : sheet->FormPage();
        SetControlText(page->FindWindow(c.editId), (c.sameFolder ? from : to).string() + "/");
        ASSERT_TRUE(sheet->Apply()) << c.what;
        EXPECT_EQ(m_asked.size(), c.asked) << c.what;
        EXPECT_EQ(m_messages.Texts().size(), c.told) << c.what << ": " << testing::PrintToString(m_messages.Texts());
        EXPECT_EQ(GetSettingText(c.setting), c.moved ? to.string() : from.string()) << c.what;
        for (const char* file : c.files) {
            EXPECT_EQ(std::filesystem::exists(from / file), !c.moved) << c.what << ": " << file;
            if (!c.sameFolder && (!c.blocked || std::string_view(file) != c.blocked)) {
                EXPECT_EQ(std::filesystem::exists(to / file), c.moved) << c.what << ": " << file;
            }
        }
        EXPECT_TRUE(std::filesystem::exists(from / "other.bin")) << c.what;
        if (c.blocked) {
            EXPECT_EQ(ReadFile(to / c.blocked), "in the way") << c.what;
            ASSERT_FALSE(m_messages.Texts().empty()) << c.what;
            const std::string blockedFile = c.files.back();
            EXPECT_NE(m_messages.Texts()[0].find(blockedFile), std::string::npos) << m_messages.Texts()[0];
        }
    }
}

// A database switched to write-ahead logging (by hand or another tool) that a
// crash left keeps its last saves in its "-wal" file, not in the database file
// yet: the two move as one, and the moved database has them.
TEST_F(PrefsTest, ADatabaseMovesWithTheSavesItsWriteAheadLogHolds)
{
    const std::filesystem::path from = Folder("old"), to = Folder("new"), live = Folder("live");
    {
        db::Database d;
        d.Create(live / "d.mdb", "");
        d.Exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
        d.CreateTable("Pages", {db::Field("Number", db::dbLong, 0)});
        for (int i = 1; i <= 5; ++i)
            d.Exec(("INSERT INTO Pages (Number) VALUES (" + std::to_string(i) + ")").c_str());
        // The files as a crash leaves them: the connection still open, its
        // saves in the log only.
        for (const char* file : {"d.mdb", "d.mdb-wal", "d.mdb-shm"})
            std::filesystem::copy_file(live / file, from / file);
    }
    WriteSettingText(Setting::DatabaseDirectory, from.string());
    auto sheet = Sheet();
    SetControlText(sheet->FormPage()->FindWindow(CPrefsFormPage::kDatabaseDirectory), to.string());
    ASSERT_TRUE(sheet->Apply());
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
    EXPECT_EQ(GetSettingText(Setting::DatabaseDirectory), to.string());
    EXPECT_FALSE(std::filesystem::exists(from / "d.mdb-wal"));
    db::Database moved;
    moved.Open(to / "d.mdb", "");
    ASSERT_TRUE(moved.HasTable("Pages"));
    EXPECT_EQ(moved.OpenRecordset("Pages")->RecordCount(), 5u);
}

// A folder setting that cannot be written (the settings file on a full or
// read-only disk) would leave the files in a folder the next start does not
// look in: they go back to the folder the settings still name, the page shows
// that folder again and the user is told. Chart pages find their script
// where they went back to.
TEST_F(PrefsTest, AFolderSettingThatCannotBeWrittenTakesTheFilesBack)
{
    WriteFile(Home("Plotlet/ordavo-chart.js"), "// draws the charts");
    const std::string chart = "<html><script src=\"ordavo-chart.js\"></script></html>";
    const struct {
        const char* what;
        Setting setting;
        int editId;
        const char* file;
        const char* own; // a file of that kind the new folder held already
        bool reportPage = false;
    } cases[] = {
        {"forms", Setting::FormDirectory, CPrefsFormPage::kFormDirectory, "a.crf", "mine.crf"},
        {"images", Setting::ImageDirectory, CPrefsScanCtrlPage::kImageDirectory, "p.fim", "mine.fim"},
        {"chart pages", Setting::ResultsDirectory, CPrefsReportPage::kResultsDirectory, "Chart.htm", "mine.htm", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path from = Folder(("from" + std::to_string(n)).c_str());
        const std::filesystem::path to = Folder(("to" + std::to_string(n++)).c_str());
        WriteFile(from / c.file, chart);
        WriteFile(to / c.own, "the user's own");
        WriteSettingText(c.setting, from.string());
        m_messages.Clear();
        auto sheet = Sheet();
        CPrefsPage* page = c.reportPage                             ? static_cast<CPrefsPage*>(sheet->ReportPage())
                           : c.setting == Setting::ImageDirectory ? static_cast<CPrefsPage*>(sheet->ScanPage())
                                                                    : sheet->FormPage();
        wxWindow* edit = page->FindWindow(c.editId);
        SetControlText(edit, to.string());
        {
            const FileSizeLimit full(64); // the settings no longer fit; a chart script still does
            // The folder's own page: Apply stops at the first page whose
            // settings cannot be written, before any later page moves a file.
            EXPECT_FALSE(page->Save());
        }
        // Said once, by the folder's own message.
        ASSERT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
        EXPECT_NE(m_messages.Texts()[0].find("could not be written"), std::string::npos) << m_messages.Texts()[0];
        EXPECT_NE(m_messages.Texts()[0].find("folder setting stays"), std::string::npos) << m_messages.Texts()[0];
        EXPECT_EQ(GetSettingText(c.setting), from.string());
        EXPECT_EQ(ControlText(edit), from.string());
        EXPECT_EQ(ReadFile(from / c.file), chart);
        EXPECT_FALSE(std::filesystem::exists(to / c.file));
        // Only what the move took goes back.
        EXPECT_EQ(ReadFile(to / c.own), "the user's own");
        EXPECT_FALSE(std::filesystem::exists(from / c.own));
        if (c.reportPage) {
            EXPECT_TRUE(std::filesystem::exists(from / "ordavo-chart.js"));
            EXPECT_FALSE(std::filesystem::exists(to / "ordavo-chart.js"));
        }

        // Once the settings can be written, the same change moves the files.
        m_messages.Clear();
        SetControlText(edit, to.string());
        EXPECT_TRUE(sheet->Apply());
        EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
        EXPECT_EQ(GetSettingText(c.setting), to.string());
        EXPECT_EQ(ReadFile(to / c.file), chart);
    }
}

// Any other setting that cannot be written is said too, once for the page,
// and the page is not saved, so OK leaves the sheet open with what was chosen.
TEST_F(PrefsTest, SettingsThatCannotBeWrittenAreSaidOnceAndThePageIsNotSaved)
{
    WriteSettingText(Setting::Source, "a scanner whose name makes the settings longer than the limit below");
    const auto tick = [](wxWindow* page, int id) { static_cast<wxCheckBox*>(page->FindWindow(id))->SetValue(true); };
    const struct {
        const char* what;
        std::function<CPrefsPage*(CPrefsPropSht&)> change;
        Setting setting;
        int chosen;
    } cases[] = {
        {"a box of the scan page",
         [&](CPrefsPropSht& sheet) {
             tick(sheet.ScanPage(), CPrefsScanCtrlPage::kAutoSaveToDB);
             return sheet.ScanPage();
         },
         Setting::AutoSaveToDB, 1},
        {"the threshold",
         [](CPrefsPropSht& sheet) {
             SetControlText(sheet.ScanPage()->FindWindow(CPrefsScanCtrlPage::kThreshold), "210");
             return sheet.ScanPage();
         },
         Setting::ScannerThreshold, 210},
        {"a colour",
         [](CPrefsPropSht& sheet) {
             static_cast<CColorSwatch*>(sheet.FormPage()->FindWindow(CPrefsFormPage::kDropout))
                 ->SetColor(RGB(180, 255, 255));
             return sheet.FormPage();
         },
         Setting::DropoutColorRed, 180},
        {"the scan report box",
         [&](CPrefsPropSht& sheet) {
             tick(sheet.ReportPage(), CPrefsReportPage::kGenScanReport);
             return sheet.ReportPage();
         },
         Setting::GenScanReport, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = GetSettingInt(c.setting);
        auto sheet = Sheet();
        CPrefsPage* page = c.change(*sheet);
        m_messages.Clear();
        {
            const FileSizeLimit full(64);
            EXPECT_FALSE(page->Save());
            EXPECT_FALSE(sheet->Apply());
        }
        ASSERT_EQ(m_messages.Texts().size(), 2u) << testing::PrintToString(m_messages.Texts());
        for (const std::string& text : m_messages.Texts())
            EXPECT_EQ(text.rfind("The settings could not be written", 0), 0u) << text;
        EXPECT_EQ(GetSettingInt(c.setting), before);

        // Once the settings can be written, the sheet writes what is still chosen.
        m_messages.Clear();
        EXPECT_TRUE(sheet->Apply());
        EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
        EXPECT_EQ(GetSettingInt(c.setting), c.chosen);
    }
}

TEST_F(PrefsTest, AFolderThatIsNotAFullPathIsRefusedBeforeAnyPageWritesOrMoves)
{
    const std::filesystem::path forms = Folder("forms");
    WriteFile(forms / "a.crf", "x");
    WriteSettingText(Setting::FormDirectory, forms.string());
    WriteSettingInt(Setting::ImageConvThreshold, 100);
    for (const char* typed : {"", "forms2", "sub/forms", "~/forms"}) {
        m_messages.Clear();
        m_asked.clear();
        auto sheet = Sheet();
        SetControlText(sheet->ScanPage()->FindWindow(CPrefsScanCtrlPage::kConvThreshold), "120");
        SetControlText(sheet->FormPage()->FindWindow(CPrefsFormPage::kFormDirectory), typed);
        EXPECT_FALSE(sheet->Apply()) << typed;
        ASSERT_EQ(m_messages.Texts().size(), 1u) << typed;
        EXPECT_EQ(m_messages.Texts()[0].rfind("Invalid folder name, please enter a valid full folder path!", 0), 0u);
        EXPECT_TRUE(m_asked.empty()) << typed;
        EXPECT_EQ(GetSettingText(Setting::FormDirectory), forms.string()) << typed;
        EXPECT_EQ(GetSettingInt(Setting::ImageConvThreshold), 100) << typed; // the first page wrote nothing
        EXPECT_TRUE(std::filesystem::exists(forms / "a.crf")) << typed;
    }
    // A folder left as the settings hold it is not checked.
    WriteSettingText(Setting::TemplateDirectory, "relative");
    m_messages.Clear();
    EXPECT_TRUE(Sheet()->Apply());
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(PrefsTest, AFolderTheProgramCannotUseIsRefusedAndTheOldOneKept)
{
    const std::filesystem::path place = Folder("place"), forms = Folder("place/forms");
    WriteFile(place / "a file", "x");
    WriteSettingText(Setting::FormDirectory, forms.string());
    const struct {
        const char* what;
        wxString typed;
    } cases[] = {
        {"a name outside cp1252", wxString::FromUTF8((place / "\xD0\xA4\xD0\xBE\xD1\x80\xD0\xBC\xD1\x8B").string())},
        {"an existing file", wxString::FromUTF8((place / "a file").string())},
        {"a folder that cannot be made", "/proc/forms"},
    };
    for (const auto& c : cases)
        for (const bool withForm : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (withForm ? ", a form to move" : ", nothing to move"));
            WriteSettingText(Setting::FormDirectory, forms.string());
            std::filesystem::remove(forms / "a.crf");
            if (withForm)
                WriteFile(forms / "a.crf", "form");
            m_messages.Clear();
            auto sheet = Sheet();
            auto* edit = static_cast<wxTextCtrl*>(sheet->FormPage()->FindWindow(CPrefsFormPage::kFormDirectory));
            edit->ChangeValue(c.typed);
            EXPECT_FALSE(sheet->Apply());
            EXPECT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
            EXPECT_EQ(GetSettingText(Setting::FormDirectory), forms.string());
            EXPECT_EQ(withForm, std::filesystem::exists(forms / "a.crf"));
            EXPECT_EQ(ReadFile(place / "a file"), "x");
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(place), {}), 2) << "no folder made";
        }
}

TEST_F(PrefsTest, AnEmptyFolderInTheSettingsIsShownAndWrittenAsItsDefault)
{
    for (Setting s : {Setting::DatabaseDirectory, Setting::ReportDirectory, Setting::ImageDirectory})
        WriteSettingText(s, "");
    auto sheet = Sheet();
    EXPECT_EQ(ControlText(sheet->FormPage()->FindWindow(CPrefsFormPage::kDatabaseDirectory)), HomeText("Databases"));
    ASSERT_TRUE(sheet->Apply());
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
    EXPECT_TRUE(m_asked.empty());
    EXPECT_EQ(GetProfileString("Form Control Prefs", "DatabaseDirectory", "absent"), HomeText("Databases"));
    EXPECT_EQ(GetProfileString("Scan Control Prefs", "ReportDirectory", "absent"), HomeText("Reports"));
    EXPECT_EQ(GetProfileString("Scan Control Prefs", "ImageDirectory", "absent"), HomeText("Images"));
}

// A chart page draws with the chart script beside it: when chart pages move
// with their folder the script goes along, and the old folder keeps no copy
// (unless it is the program's chart folder, whose script stays). A folder
// without chart pages gets no script.
TEST_F(PrefsTest, MovedChartPagesTakeTheirChartScriptAlong)
{
    WriteFile(Home("Plotlet/ordavo-chart.js"), "// draws the charts");
    const std::string chart = "<html><applet></applet>\n<script src=\"ordavo-chart.js\"></script></html>";
    const struct {
        const char* what;
        Setting setting;
        int editId;
        std::string page;
        bool charts;
        bool fromChartFolder = false;
    } cases[] = {
        {"results with a chart", Setting::ResultsDirectory, CPrefsReportPage::kResultsDirectory, chart, true},
        {"reports with a chart", Setting::ReportDirectory, CPrefsReportPage::kReportDirectory, chart, true},
        {"results without a chart", Setting::ResultsDirectory, CPrefsReportPage::kResultsDirectory,
         "<html>table</html>", false},
        {"results in the chart folder", Setting::ResultsDirectory, CPrefsReportPage::kResultsDirectory, chart, true,
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path from =
            c.fromChartFolder ? Home("Plotlet") : Folder(("pages" + std::to_string(n)).c_str());
        const std::filesystem::path to = m_tmp / ("moved" + std::to_string(n++));
        WriteFile(from / "Chart.htm", c.page);
        if (!c.fromChartFolder)
            WriteFile(from / "ordavo-chart.js", "// an older copy");
        WriteSettingText(c.setting, from.string());
        m_messages.Clear();
        auto sheet = Sheet();
        SetControlText(sheet->ReportPage()->FindWindow(c.editId), to.string());
        ASSERT_TRUE(sheet->Apply());
        EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
        ASSERT_EQ(GetSettingText(c.setting), to.string());
        EXPECT_TRUE(std::filesystem::exists(to / "Chart.htm"));
        EXPECT_EQ(ReadFile(to / "ordavo-chart.js"), c.charts ? "// draws the charts" : "");
        EXPECT_EQ(std::filesystem::exists(from / "ordavo-chart.js"), !c.charts || c.fromChartFolder);
    }
    EXPECT_EQ(ReadFile(Home("Plotlet/ordavo-chart.js")), "// draws the charts");
}

TEST_F(PrefsTest, ReportFoldersMoveBothKindsOfPageAndTheCheckIsWritten)
{
    const std::filesystem::path from = Folder("reports"), to = Folder("reports2");
    WriteFile(from / "a.htm", "1");
    WriteFile(from / "b.html", "2");
    WriteSettingText(Setting::ReportDirectory, from.string());
    auto sheet = Sheet();
    SetControlText(sheet->ReportPage()->FindWindow(CPrefsReportPage::kReportDirectory), to.string());
    static_cast<wxCheckBox*>(sheet->ReportPage()->FindWindow(CPrefsReportPage::kGenScanReport))->SetValue(true);
    ASSERT_TRUE(sheet->Apply());
    EXPECT_TRUE(std::filesystem::exists(to / "a.htm"));
    EXPECT_TRUE(std::filesystem::exists(to / "b.html"));
    EXPECT_EQ(m_closedKinds, std::vector<PrefsDocuments>{PrefsDocuments::HtmlReports});
    EXPECT_EQ(GetSettingInt(Setting::GenScanReport), 1);
}
