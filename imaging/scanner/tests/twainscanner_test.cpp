#include "imaging/scanner/twainscanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "common/settings.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/saneconfig.h"
#include "platform/dib.h"
#include "platform/services/messagebox.h"

namespace {

// A form document as the run sees it.
class FakeForm : public scan::ScannedForm {
public:
    bool InDatabaseMode() const override { return true; }
    std::string FormPath() const override { return formPath; }
    int PageCount() const override { return pages; }
    bool EveryPageRead() const override { return std::ranges::all_of(read, [](bool r) { return r; }); }
    std::string SaveNameParts() const override { return parts; }
    std::optional<std::string> FieldValueText(const std::string& field) const override
    {
        const auto it = values.find(field);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool SaveRecord() override
    {
        if (recordSaveFails)
            return false;
        ++recordsSaved;
        return true;
    }
    void WriteRecordHtml(CHtmlWriter& writer, const std::vector<std::string>& imagePaths, bool saved) override
    {
        blocks.push_back(imagePaths);
        if (finished)
            finished->push_back(imagePaths);
        writer.WriteText("block " + std::to_string(imagePaths.size()) + (saved ? " saved" : ""), 10, 0, "Arial", 0, 0);
    }
    void Close() override { ++closed; }

    std::string formPath = "/forms/Patient Intake.crf";
    int pages = 1;
    std::vector<bool> read; // the pages read into this copy, when counted
    std::vector<std::vector<std::string>>* finished = nullptr; // every form's blocks, in the order written
    std::string parts = "[Form Name];LastName;[None];[Current Date Time]";
    std::map<std::string, std::string> values;
    int recordsSaved = 0, closed = 0;
    bool recordSaveFails = false, imageSaveFails = false;
    std::vector<std::vector<std::string>> blocks;
};

class FakePage : public scan::ScannedPage {
public:
    FakePage(FakeForm* form, bool identified, std::string time, int page = 0)
        : m_form(form), m_identified(identified), m_time(std::move(time)), m_page(page)
    {
    }
    bool Identified() const override { return m_identified; }
    std::string FormPath() const override { return m_form ? m_form->formPath : std::string(); }
    std::string CreationTime() const override { return m_time; }
    void SetTitle(const std::string&) override {}
    void SetPathName(const std::string&) override {}
    scan::ScannedForm* NotifyFormIdentified() override
    {
        if (m_page > 0)
            m_form->read.at(static_cast<std::size_t>(m_page - 1)) = true;
        return m_form;
    }
    bool SaveAs(const std::string& path) override
    {
        if (m_form->imageSaveFails)
            return false;
        WriteFile(path, "page");
        return true;
    }
    void Close() override {}

private:
    FakeForm* m_form;
    bool m_identified;
    std::string m_time;
    int m_page;
};

class FakeHost : public scan::ScanHost {
public:
    std::unique_ptr<scan::ScannedPage> NewPageDocument(HGLOBAL dib, bool) override
    {
        GlobalLockGuard<BITMAPINFOHEADER> h(dib);
        dibs.push_back(*h.get());
        return std::make_unique<FakePage>(&form, identify, "13122026014500");
    }
    bool AnyFormHasDatabasePassword() override { return false; }
    std::optional<std::string> AskBatchPassword() override { return std::nullopt; }
    std::optional<std::string> ChooseSource(const std::vector<scan::SourceInfo>& sources,
                                            std::optional<std::size_t> inUse) override
    {
        ++chooserCalls;
        offered = sources;
        offeredInUse = inUse;
        return choice;
    }
    bool IsBatchScan() const override { return batch; }
    bool ShowSourceDialog(scan::Device& source) override
    {
        ++dialogs;
        for (const scan::OptionInfo& o : source.Options())
            if (o.name == "filename")
                dialogFile = o.value;
            else if (o.name == "resolution" || o.name == "source")
                dialogShown[o.name] = o.value;
        for (const auto& [option, value] : dialogChoices)
            source.SetFromText(option, value);
        return startInDialog;
    }

    FakeForm form;
    bool identify = true, batch = true, startInDialog = true;
    std::optional<std::string> choice; // the chooser's answer; none: cancelled
    int chooserCalls = 0, dialogs = 0;
    std::vector<scan::SourceInfo> offered;   // what the chooser was given last
    std::optional<std::size_t> offeredInUse; // and the source it started at
    std::string dialogFile;
    std::map<std::string, std::string> dialogShown;   // resolution and source as the dialog showed them
    std::map<std::string, std::string> dialogChoices; // what the user sets in it
    std::vector<BITMAPINFOHEADER> dibs;
};

class TwainScannerTest : public ProgramFolderTest {
protected:
    TwainScannerTest() { WriteFile(m_tmp / "page.pbm", PbmBytes(40, 30, Pattern(40, 30))); }
    void UsePnmPage() { WriteSettingText(Setting::ScannerOptions, "filename=" + (m_tmp / "page.pbm").string()); }

    SaneConfig m_sane;
    FakeHost m_host;
};

TEST(ScannerThreshold, BrightnessAndContrastFollowTheThreshold)
{
    const std::pair<int, int> cases[] = {{0, -1000}, {128, 0}, {255, 992}, {100, -218}, {129, 7}};
    for (const auto& [threshold, brightness] : cases)
        EXPECT_EQ(BrightnessFromThreshold(threshold), brightness) << threshold;
}

TEST(ScannerCapability, AValueIsMappedLinearlyFromItsRangeOntoTheSourcesRange)
{
    const struct {
        double fromMin, fromMax, toMin, toMax, value, expected;
    } cases[] = {
        // Brightness and contrast (-1000..1000) onto a range centred on 0, as before.
        {-1000, 1000, -100, 100, 0, 0},
        {-1000, 1000, -100, 100, 500, 50},
        {-1000, 1000, -100, 100, -1000, -100},
        // ... and onto a range from 0: the neutral value is the middle.
        {-1000, 1000, 0, 255, 0, 127.5},
        {-1000, 1000, 0, 255, -1000, 0},
        {-1000, 1000, 0, 255, 1000, 255},
        {-1000, 1000, 0, 200, -218, 78.2},
        // Threshold (0..255) onto 0..100 and onto its own range.
        {0, 255, 0, 100, 51, 20},
        {0, 255, 0, 255, 100, 100},
        // A range that does not start at 0 or is not centred on it.
        {0, 255, 50, 150, 127.5, 100},
        {-1000, 1000, -50, 150, 0, 50},
        // Clamped to the source's range; a range of one value gives it.
        {-1000, 1000, -100, 100, 2000, 100},
        {0, 255, 0, 100, -10, 0},
        {0, 255, 7, 7, 200, 7},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(MapOntoRange(c.value, c.fromMin, c.fromMax, c.toMin, c.toMax), c.expected, 1e-9)
            << c.value << " of " << c.fromMin << ".." << c.fromMax << " onto " << c.toMin << ".." << c.toMax;
}

TEST_F(TwainScannerTest, AutoSaveNamesJoinTheirPartsAndNeverLeaveTheImageFolder)
{
    FakeForm form;
    const std::string dir = (m_tmp / "Images").string();
    struct Case {
        std::string parts;
        std::map<std::string, std::string> values;
        std::string name;
    } cases[] = {
        {"[Form Name];LastName;[None];[Current Date Time]", {{"LastName", "Smith"}}, "Patient Intake_Smith_13122026014500"},
        {"[Form Name];LastName;[Current Date Time]", {}, "Patient Intake_13122026014500"},
        {"[None];LastName", {{"LastName", "../../etc/passwd"}}, "____etc_passwd"},
        {"LastName", {{"LastName", ".."}}, "_"},
        {"LastName;[Form Name]", {{"LastName", "a\\b\nc"}}, "a_b_c_Patient Intake"},
        {";[Form Name]", {}, "_Patient Intake"},
        {"[Form Name];[None];LastName", {{"LastName", "Smith"}}, "Patient Intake_Smith"},
    };
    for (const Case& c : cases) {
        form.values = c.values;
        EXPECT_EQ(AutoSaveImageName(dir, "Patient Intake", c.parts, "13122026014500", form), dir + "/" + c.name + ".fim")
            << c.parts;
    }
    // A page saved in the same second does not replace the one before it.
    form.values = {{"LastName", "Smith"}};
    const std::string parts = "[Form Name];LastName;[Current Date Time]";
    const std::string first = AutoSaveImageName(dir, "Patient Intake", parts, "13122026014500", form);
    WriteFile(first, "x");
    const std::string second = AutoSaveImageName(dir, "Patient Intake", parts, "13122026014500", form);
    EXPECT_EQ(second, dir + "/Patient Intake_Smith_13122026014500_2.fim");
    WriteFile(second, "x");
    EXPECT_EQ(AutoSaveImageName(dir, "Patient Intake", parts, "13122026014500", form),
              dir + "/Patient Intake_Smith_13122026014500_3.fim");
}

// Two runs sharing the image folder may pick a name in the same second, each
// before the other has saved: the name is taken when it is picked, so the
// second gets a name of its own and neither page replaces the other.
TEST_F(TwainScannerTest, APickedNameIsTakenAtOnceSoTwoPicksBeforeAnySaveDiffer)
{
    const std::string dir = (m_tmp / "Images").string();
    std::filesystem::create_directories(dir);
    const std::string first = UniqueImageFileName(dir, "Alpha_16122026172633");
    const std::string second = UniqueImageFileName(dir, "Alpha_16122026172633");
    EXPECT_EQ(first, dir + "/Alpha_16122026172633.fim");
    EXPECT_EQ(second, dir + "/Alpha_16122026172633_2.fim");
    // Held as empty files until the saves replace them.
    EXPECT_EQ(ReadFile(first), "");
    EXPECT_EQ(ReadFile(second), "");
    // A folder that is not there takes no reservation; its name is still given.
    EXPECT_EQ(UniqueImageFileName(dir + "/missing", "Alpha"), dir + "/missing/Alpha.fim");
}

TEST_F(TwainScannerTest, SelectionOpensTheNamedSourceAndStoresIt)
{
    CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
    scanner.SetHost(&m_host);
    EXPECT_EQ(scanner.SelectScanner("pnm:0"), "Noname PNM file reader");
    EXPECT_TRUE(scanner.IsSourceOpen());
    EXPECT_EQ(GetSettingText(Setting::Source), "Noname PNM file reader");
    EXPECT_EQ(GetSettingText(Setting::SourceDevice), "pnm:0");
    // pnm offers its own list of resolutions; the test backend a range of step 1.
    auto list = scanner.GetResolutionList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->front(), 75);
    EXPECT_EQ(list->back(), 300);

    EXPECT_EQ(scanner.SelectScanner("test:0"), "Noname frontend-tester");
    EXPECT_EQ(*scanner.GetResolutionList(), (std::vector<int>{300, 350, 400, 450, 500, 550, 600}));

    // A closed source cannot be closed under an enabled one; CloseAll disables first.
    EXPECT_TRUE(scanner.EnableSource());
    EXPECT_FALSE(scanner.CloseSource());
    EXPECT_TRUE(scanner.IsSourceOpen());
    scanner.CloseAll();
    EXPECT_FALSE(scanner.IsSourceOpen());
    EXPECT_EQ(scanner.GetResolutionList(), nullptr);
}

// A selection the settings cannot keep (their file on a full disk) is said:
// the source is open for this run, but the next start does not know it.
TEST_F(TwainScannerTest, ASelectionTheSettingsCannotKeepIsSaid)
{
    WriteSettingText(Setting::Source, "Noname PNM file reader");
    CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
    scanner.SetHost(&m_host);
    m_messages.Clear();
    {
        const FileSizeLimit full(8);
        EXPECT_EQ(scanner.SelectScanner("test:0"), "Noname frontend-tester");
    }
    EXPECT_TRUE(scanner.IsSourceOpen());
    ASSERT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
    EXPECT_EQ(m_messages.Texts()[0].rfind("The settings could not be written", 0), 0u) << m_messages.Texts()[0];
    EXPECT_EQ(GetSettingText(Setting::Source), "Noname PNM file reader");
}

// A scanner plugged in again may come back under another device name (many
// backends name the USB bus and device number); it is the same product, so
// the stored selection still finds it. SANE's test and pnm backends each offer
// two devices of one product.
TEST_F(TwainScannerTest, TheStoredSourceIsFoundByItsProductWhenItsDeviceNameChanged)
{
    const bool unattended = IsUnattended();
    SetUnattended(true); // nothing asks: a source is found or none is
    const struct {
        const char* what;
        const char* source;
        const char* device;
        const char* opened; // "" when none
    } cases[] = {
        {"a device name of an older selection", "test:1", "", "test:1"},
        {"the stored device of the product", "Noname frontend-tester", "test:1", "test:1"},
        {"the stored device gone: the first of the product", "Noname frontend-tester", "test:9", "test:0"},
        {"no stored device", "Noname PNM file reader", "", "pnm:0"},
        {"the stored device of another product", "Noname PNM file reader", "test:1", "pnm:0"},
        {"no source of the product", "Acme Flatbed 9", "test:1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettingText(Setting::Source, c.source);
        WriteSettingText(Setting::SourceDevice, c.device);
        CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
        scanner.SetHost(&m_host);
        const std::string selected = scanner.SelectScanner(c.source);
        EXPECT_EQ(scanner.IsSourceOpen(), *c.opened != '\0');
        if (!*c.opened) {
            EXPECT_EQ(selected, "");
            EXPECT_EQ(GetSettingText(Setting::Source), c.source); // kept for when it is plugged in
            continue;
        }
        // Stored as the product with the device that has it now.
        const std::string product = c.opened[0] == 't' ? "Noname frontend-tester" : "Noname PNM file reader";
        EXPECT_EQ(selected, product);
        EXPECT_EQ(GetSettingText(Setting::Source), product);
        EXPECT_EQ(GetSettingText(Setting::SourceDevice), c.opened);
    }
    EXPECT_EQ(m_host.chooserCalls, 0);
    SetUnattended(unattended);
}

TEST_F(TwainScannerTest, TheChooserStartsAtTheSourceInUseAndTheChoiceIsStoredByItsProduct)
{
    const bool unattended = IsUnattended();
    SetUnattended(false);
    m_host.batch = false;
    m_host.choice = "pnm:1";
    const struct {
        const char* source;
        const char* device;
        const char* inUse; // "" when none
    } cases[] = {
        {"Noname frontend-tester", "test:1", "test:1"},
        {"pnm:1", "", "pnm:1"}, // a device name of an older selection
        {"Noname frontend-tester", "test:9", "test:0"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " / " + c.device);
        WriteSettingText(Setting::Source, c.source);
        WriteSettingText(Setting::SourceDevice, c.device);
        CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
        scanner.SetHost(&m_host);
        EXPECT_EQ(scanner.SelectScanner(""), "Noname PNM file reader");
        EXPECT_TRUE(scanner.IsSourceOpen());
        EXPECT_EQ(GetSettingText(Setting::Source), "Noname PNM file reader");
        EXPECT_EQ(GetSettingText(Setting::SourceDevice), "pnm:1");

        ASSERT_EQ(m_host.offered.size(), 4u); // every installed source, with what it says of itself
        for (const scan::SourceInfo& s : m_host.offered)
            EXPECT_EQ(scan::ProductName(s), s.name[0] == 't' ? "Noname frontend-tester" : "Noname PNM file reader");
        if (*c.inUse) {
            ASSERT_TRUE(m_host.offeredInUse);
            EXPECT_EQ(m_host.offered[*m_host.offeredInUse].name, c.inUse);
        } else {
            EXPECT_FALSE(m_host.offeredInUse);
        }
    }
    SetUnattended(unattended);
}

TEST_F(TwainScannerTest, AnUnknownSourceInAnUnattendedRunOpensNothingAndAsksNobody)
{
    SetUnattended(true);
    CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
    scanner.SetHost(&m_host);
    EXPECT_EQ(scanner.SelectScanner("nosuch:0"), "");
    EXPECT_FALSE(scanner.IsSourceOpen());
    EXPECT_EQ(m_host.chooserCalls, 0);
    scanner.ScanNewImage();
    EXPECT_EQ(scanner.LastRunPages(), 0);
    EXPECT_FALSE(scanner.LastRunError().empty());
    EXPECT_FALSE(scanner.LastRunStopShown()); // nothing was said yet
}

TEST_F(TwainScannerTest, ACancelledChooserOrASourceThatFailsToOpenHasAlreadyToldWhyTheRunStopped)
{
    const bool unattended = IsUnattended();
    SetUnattended(false);
    m_host.batch = false;
    const struct {
        const char* stored;
        std::optional<std::string> chosen;
        const char* error;
        std::vector<std::string> said;
    } cases[] = {
        {"", std::nullopt, "no scanner source is chosen", {}},
        {"nosuch:0", std::nullopt, "the scanner source nosuch:0 could not be opened", {}},
        {"", "nosuch:1", "the scanner source nosuch:1 could not be opened", {"Failed to open selected scanner source!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        MessageRecorder messages;
        WriteSettingText(Setting::Source, c.stored);
        m_host.choice = c.chosen;
        m_host.chooserCalls = 0;
        CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
        scanner.SetHost(&m_host);
        scanner.ScanNewImage();
        EXPECT_EQ(m_host.chooserCalls, 1);
        EXPECT_EQ(scanner.LastRunError(), c.error); // kept for an unattended run to say
        EXPECT_TRUE(scanner.LastRunStopShown());
        EXPECT_EQ(messages.Texts(), c.said);
    }
    SetUnattended(unattended);
}

TEST_F(TwainScannerTest, AScanHandsThePageOverWithTheResolutionTheSourceReports)
{
    WriteSettingInt(Setting::ScannerResolution, 600); // pnm scans at 300 at most
    WriteSettingInt(Setting::AutoSaveImage, 1);
    WriteSettingInt(Setting::GenScanReport, 1);
    WriteSettingText(Setting::Source, "pnm:0");
    UsePnmPage();
    m_host.form.values = {{"LastName", "Smith"}};
    CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
    scanner.SetHost(&m_host);
    scanner.ScanNewImage();
    EXPECT_EQ(scanner.LastRunError(), "");
    EXPECT_EQ(scanner.LastRunPages(), 1);
    ASSERT_EQ(m_host.dibs.size(), 1u);
    EXPECT_EQ(m_host.dibs[0].biXPelsPerMeter, 11820);
    EXPECT_EQ(m_host.dibs[0].biBitCount, 1);
    EXPECT_EQ(scanner.GetResolution(), 300);
    // One form of one page: saved, reported with its image, closed.
    EXPECT_EQ(m_host.form.recordsSaved, 1);
    EXPECT_EQ(m_host.form.closed, 1);
    ASSERT_EQ(m_host.form.blocks.size(), 1u);
    ASSERT_EQ(m_host.form.blocks[0].size(), 1u);
    EXPECT_TRUE(m_host.form.blocks[0][0].ends_with("/Patient Intake_Smith_13122026014500.fim"));
    ASSERT_FALSE(scanner.LastReportPath().empty());
    EXPECT_NE(scanner.LastReportPath().find("/BatchScanDateTime_"), std::string::npos);
    const std::string report = ReadFile(scanner.LastReportPath());
    EXPECT_NE(report.find("Ordavo form scanning report"), std::string::npos);
    EXPECT_NE(report.find("block 1 saved"), std::string::npos);
    EXPECT_FALSE(scanner.IsSourceOpen()); // closed after the run
}

TEST_F(TwainScannerTest, WithTheScannerUiTheSourcesDialogStartsTheScanOrCancelsItQuietly)
{
    const bool unattended = IsUnattended();
    SetUnattended(false);
    WriteSettingText(Setting::Source, "pnm:0");
    UsePnmPage();
    m_host.batch = false;
    for (const bool start : {false, true}) {
        SCOPED_TRACE(start ? "started" : "cancelled");
        m_host.startInDialog = start;
        m_host.dialogs = 0;
        CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
        scanner.SetHost(&m_host);
        scanner.SetShowUI(1);
        scanner.ScanNewImage();
        EXPECT_EQ(m_host.dialogs, 1);
        EXPECT_EQ(m_host.dialogFile, (m_tmp / "page.pbm").string()); // the options as the run set them
        EXPECT_EQ(scanner.LastRunPages(), start ? 1 : 0);
        EXPECT_EQ(scanner.LastRunError(), "");
        EXPECT_EQ(scanner.IsSourceOpen(), start); // kept for the next run's dialog
    }
    EXPECT_EQ(m_host.dibs.size(), 1u);
    // Without the setting, or in the unattended batch run, no dialog.
    m_host.dialogs = 0;
    for (const bool batch : {false, true}) {
        m_host.batch = batch;
        CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
        scanner.SetHost(&m_host);
        scanner.SetShowUI(batch ? 1 : 0);
        scanner.ScanNewImage();
        EXPECT_FALSE(scanner.IsSourceOpen());
    }
    EXPECT_EQ(m_host.dialogs, 0);
    SetUnattended(unattended);
}

// What the user set in the source's dialog stays with the open source: the
// next run's dialog starts from it and scans with it. Closed (Deselect,
// Preferences), the source is opened again with the stored settings.
TEST_F(TwainScannerTest, TheSourceStaysOpenAfterARunWithItsDialogSoTheUsersChoicesCarryOver)
{
    const bool unattended = IsUnattended();
    SetUnattended(false);
    WriteSettingText(Setting::Source, "test:0");
    WriteSettingInt(Setting::ScannerResolution, 300);
    m_host.batch = false;
    CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
    scanner.SetHost(&m_host);
    scanner.SetShowUI(1);
    m_host.dialogChoices = {{"resolution", "250"}, {"source", "Automatic Document Feeder"}};
    scanner.ScanNewImage();
    EXPECT_EQ(m_host.dialogShown["resolution"], "300");
    EXPECT_EQ(m_host.dialogShown["source"], "Flatbed");
    EXPECT_EQ(scanner.LastRunError(), "");
    const std::size_t fed = m_host.dibs.size();
    EXPECT_GT(fed, 1u) << "the feeder chosen in the dialog";
    EXPECT_TRUE(scanner.IsSourceOpen());

    m_host.dialogChoices.clear();
    m_host.dialogShown.clear();
    scanner.ScanNewImage();
    EXPECT_EQ(m_host.dialogShown["resolution"], "250");
    EXPECT_EQ(m_host.dialogShown["source"], "Automatic Document Feeder");
    EXPECT_EQ(scanner.LastRunError(), "");
    ASSERT_EQ(m_host.dibs.size(), 2 * fed);
    EXPECT_EQ(m_host.dibs.back().biXPelsPerMeter, static_cast<LONG>(250 * 39.4));

    // The dialog turned off and the scanner closed, as Preferences does.
    scanner.CloseAll();
    EXPECT_FALSE(scanner.IsSourceOpen());
    scanner.SetShowUI(0);
    m_host.dialogShown.clear();
    scanner.ScanNewImage();
    EXPECT_TRUE(m_host.dialogShown.empty());
    ASSERT_EQ(m_host.dibs.size(), 2 * fed + 1);
    EXPECT_EQ(m_host.dibs.back().biXPelsPerMeter, static_cast<LONG>(300 * 39.4));
    EXPECT_FALSE(scanner.IsSourceOpen());

    // A source that failed in a run its dialog started is opened afresh by
    // the next run, which may find the device again.
    scanner.SetShowUI(1);
    WriteSettingText(Setting::ScannerOptions, "read-return-value=SANE_STATUS_JAMMED");
    scanner.ScanNewImage();
    EXPECT_NE(scanner.LastRunError().find("the scan failed"), std::string::npos) << scanner.LastRunError();
    EXPECT_FALSE(scanner.IsSourceOpen());
    SetUnattended(unattended);
}

TEST_F(TwainScannerTest, ACancelledOrFailedTransferEndsTheRunWithAReason)
{
    const std::pair<const char*, const char*> cases[] = {
        {"test:0", "read-return-value=SANE_STATUS_CANCELLED"},
        {"test:0", "read-return-value=SANE_STATUS_JAMMED"},
        {"pnm:0", "filename=/nonexistent/page.pbm"},
    };
    for (const auto& [source, options] : cases) {
        SCOPED_TRACE(options);
        WriteSettingText(Setting::Source, source);
        WriteSettingText(Setting::ScannerOptions, options);
        CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
        scanner.SetHost(&m_host);
        scanner.ScanNewImage();
        EXPECT_EQ(scanner.LastRunPages(), 0);
        EXPECT_FALSE(scanner.LastRunError().empty());
        EXPECT_FALSE(scanner.LastRunStopShown());
        EXPECT_FALSE(scanner.IsSourceOpen());
    }
    EXPECT_TRUE(m_host.dibs.empty());
}

// A record or page image that could not be kept is said at once; the run goes
// on, so a window adds no "Scanning stopped" after it, while an unattended run
// still has the reason for its status.
TEST_F(TwainScannerTest, WhatCouldNotBeKeptIsSaidOnceAndDoesNotCountAsAStop)
{
    WriteSettingInt(Setting::AutoSaveImage, 1);
    WriteSettingText(Setting::Source, "test:0");
    WriteSettingText(Setting::ScannerOptions, "source=Automatic Document Feeder;br-x=20;br-y=20;resolution=20");
    const struct {
        bool record, image;
        const char* error;
    } cases[] = {{true, false, "a record could not be saved"}, {false, true, "a scanned page could not be saved"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        m_host.form.recordSaveFails = c.record;
        m_host.form.imageSaveFails = c.image;
        std::filesystem::remove_all(Home("Images"));
        CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
        scanner.SetHost(&m_host);
        scanner.ScanNewImage();
        EXPECT_EQ(scanner.LastRunPages(), 10); // every page came
        EXPECT_EQ(scanner.LastRunError(), c.error);
        EXPECT_TRUE(scanner.LastRunStopShown());
        EXPECT_EQ(scanner.LastRunStopText(), std::string("Scanning finished, but ") + c.error + ".");
        // A page that could not be saved leaves no empty file under its name.
        if (c.image) {
            EXPECT_TRUE(std::filesystem::is_empty(Home("Images")));
        }
    }
}

// In the window a form whose record was to be saved and was not stays open
// with its pages, for the operator to save it once the database can be
// written; AutoCloseForm closes every other form, and the unattended run
// closes them all.
TEST_F(TwainScannerTest, AFormWhoseRecordCouldNotBeSavedStaysOpenInTheWindow)
{
    WriteSettingInt(Setting::AutoCloseForm, 1);
    WriteSettingText(Setting::Source, "pnm:0");
    UsePnmPage();
    const struct {
        const char* what;
        bool batch, autoSave, saveFails;
        int closed;
    } cases[] = {
        {"window, record saved", false, true, false, 1},
        {"window, record not saved", false, true, true, 0},
        {"window, no saving asked for", false, false, false, 1},
        {"unattended run, record not saved", true, true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettingInt(Setting::AutoSaveToDB, c.autoSave ? 1 : 0);
        m_host.batch = c.batch;
        m_host.form.recordSaveFails = c.saveFails;
        m_host.form.closed = 0;
        CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
        scanner.SetHost(&m_host);
        scanner.ScanNewImage();
        EXPECT_EQ(scanner.LastRunPages(), 1);
        EXPECT_EQ(m_host.form.closed, c.closed);
        EXPECT_EQ(scanner.LastRunError(), c.saveFails ? "a record could not be saved" : "");
    }
}

TEST_F(TwainScannerTest, AFeederRunTakesEveryPageAndPagesOfOneFormShareItsBlock)
{
    WriteSettingInt(Setting::AutoSaveImage, 1);
    WriteSettingInt(Setting::GenScanReport, 1);
    WriteSettingText(Setting::Source, "test:0");
    WriteSettingText(Setting::ScannerOptions, "source=Automatic Document Feeder;br-x=20;br-y=20;resolution=20;read-delay=yes");
    m_host.form.pages = 10; // one ten-page form
    m_host.form.parts = "[Form Name]";
    CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
    scanner.SetHost(&m_host);
    scanner.ScanNewImage();
    EXPECT_EQ(scanner.LastRunError(), "");
    EXPECT_EQ(scanner.LastRunPages(), 10);
    ASSERT_EQ(m_host.form.blocks.size(), 1u);
    EXPECT_EQ(m_host.form.blocks[0].size(), 10u); // ten distinct names, none overwritten
    EXPECT_TRUE(m_host.form.blocks[0][1].ends_with("/Patient Intake_2.fim"));
}

// A host whose pages come as the script says, each handed to the copy named
// there (a form document per copy, as the documents above open one for a
// page that cannot join an open copy), or not identified.
class ScriptHost : public FakeHost {
public:
    struct Page {
        const char* copy; // "" when the page is not identified, "-" when its form refuses it
        int page;
    };
    ScriptHost(std::map<std::string, std::pair<std::string, int>> copies, std::vector<Page> script)
        : m_script(std::move(script))
    {
        for (const auto& [name, kind] : copies) {
            FakeForm& copy = m_copies[name];
            copy.formPath = "/forms/" + kind.first + ".crf";
            copy.pages = kind.second;
            copy.read.assign(static_cast<std::size_t>(kind.second), false);
            copy.parts = "[Current Date Time]";
            copy.finished = &finished;
        }
    }
    std::unique_ptr<scan::ScannedPage> NewPageDocument(HGLOBAL, bool) override
    {
        const Page p = m_script.at(m_next++);
        if (!*p.copy || *p.copy == '-')
            return std::make_unique<FakePage>(nullptr, *p.copy == '-', "none");
        // The page's saved name tells its copy and page.
        return std::make_unique<FakePage>(&m_copies.at(p.copy), true, p.copy + std::to_string(p.page), p.page);
    }

    std::vector<std::vector<std::string>> finished;

private:
    std::map<std::string, FakeForm> m_copies;
    std::vector<Page> m_script;
    std::size_t m_next = 0;
};

// The saved names of a block, without their folder.
std::vector<std::string> Names(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(std::filesystem::path(path).stem().string());
    return names;
}

// Copies of a three-page form fed fronts first and backs after each get
// their own pages, finished oldest first; a page of another form finishes
// the copies before it. A page whose form was not identified is said and
// fails the unattended run, as does one its form refused (which said why);
// the window keeps them open and says nothing.
TEST_F(TwainScannerTest, CopiesFedFrontsFirstEachGetTheirOwnPagesAndAnUnknownPageFailsTheUnattendedRun)
{
    WriteSettingInt(Setting::AutoSaveImage, 1);
    WriteSettingInt(Setting::GenScanReport, 1);
    WriteSettingText(Setting::Source, "test:0");
    // SANE's test feeder gives ten pages.
    WriteSettingText(Setting::ScannerOptions, "source=Automatic Document Feeder;br-x=20;br-y=20;resolution=20");
    for (const bool batch : {true, false}) {
        SCOPED_TRACE(batch ? "unattended run" : "window");
        std::filesystem::remove_all(Home("Images"));
        ScriptHost host({{"A", {"Tri", 3}}, {"B", {"Tri", 3}}, {"C", {"Tri", 3}}, {"S", {"Solo", 1}}},
                        {{"A", 1}, {"B", 1}, {"A", 2}, {"B", 2}, {"A", 3}, {"B", 3}, {"S", 1}, {"-", 0}, {"", 0}, {"C", 1}});
        host.batch = batch;
        MessageRecorder messages;
        CTwainScanner scanner("Ordavo", "Brenlow", "Brenlow", 1, 0, "Ordavo 6.3");
        scanner.SetHost(&host);
        scanner.ScanNewImage();
        EXPECT_EQ(scanner.LastRunPages(), 10);
        std::vector<std::vector<std::string>> blocks;
        for (const auto& block : host.finished)
            blocks.push_back(Names(block));
        EXPECT_EQ(blocks, (std::vector<std::vector<std::string>>{
                              {"A1", "A2", "A3"}, {"B1", "B2", "B3"}, {"S1"}, {"C1"}}));
        if (batch) {
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                            "The form of scanned page 9 was not identified; the page is not stored."});
            EXPECT_EQ(scanner.LastRunError(), "a scanned page was not stored");
            EXPECT_EQ(scanner.LastRunStopText(), "Scanning finished, but a scanned page was not stored.");
        } else {
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_EQ(scanner.LastRunError(), "");
        }
    }
}

} // namespace
