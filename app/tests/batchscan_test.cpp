// -batchscan as a user starts it, from SANE's own virtual scanners: every run
// ends by itself, and one that scans nothing useful says why and fails.
#include <gtest/gtest.h>

#include "common/settings.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/services/profile.h"
#include "testsupport/saneconfig.h"
#include "testsupport/testfolder.h"

#include "app/tests/programrun.h"

namespace {

class BatchScanRun : public testing::Test {
protected:
    BatchScanRun() { SetProfilePath(m_tmp / "profile.conf"); }
    ~BatchScanRun() override { SetProfilePath({}); }

    ProgramRun Run(const std::string& source, const std::string& options)
    {
        WriteSettingText(Setting::Source, source);
        WriteSettingText(Setting::ScannerOptions, options);
        // SANE's test scanner keeps a buffer per scan: no leak report from it.
        const std::string env = "ASAN_OPTIONS=detect_leaks=0 ORDAVO_PROFILE='" + (m_tmp / "profile.conf").string() +
                                "' ORDAVO_HOME='" + (m_tmp / "home").string() + "' SANE_CONFIG_DIR='" +
                                SaneConfig::ConfigFolder().string() + "'";
        ProgramRun run = RunProgram("-batchscan", false, env);
        // The test scanner cancels its reader thread at any point, now and
        // then while that thread holds the C library's loader lock, and the
        // run then waits until stopped (124). These runs store nothing, so
        // one that was stopped runs once more; one that hangs each time fails.
        if (run.status == 124)
            run = RunProgram("-batchscan", false, env);
        return run;
    }

    TempFolder m_tmp;
    SaneConfig m_sane;
};

TEST_F(BatchScanRun, NoSourceACancelOrAFailedTransferEndTheRunWithStatusOne)
{
    const struct {
        const char* source;
        std::string options;
        const char* said;
    } cases[] = {
        {"", "", "no scanner source is chosen"},
        {"nosuch:0", "", "nosuch:0 could not be opened"},
        {"test:0", "read-return-value=SANE_STATUS_CANCELLED", "the scan was cancelled"},
        {"pnm:0", "filename=" + (m_tmp / "missing.pnm").string(), "the scan failed"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Run(c.source, c.options);
        EXPECT_EQ(run.status, 1) << c.source << " " << c.options << "\n" << run.out;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    }
}

TEST_F(BatchScanRun, APageOfNoKnownFormIsScannedAndTheRunFails)
{
    WriteFile(m_tmp / "page.pbm", PbmBytes(64, 48, Pattern(64, 48)));
    // The source as an older selection stored it (its device name), and as a
    // scanner plugged in again finds it: its product, now under another device.
    const std::pair<const char*, const char*> stored[] = {{"pnm:0", ""}, {"Noname PNM file reader", "pnm:5"}};
    for (const auto& [source, device] : stored) {
        WriteSettingText(Setting::SourceDevice, device);
        const ProgramRun run = Run(source, "filename=" + (m_tmp / "page.pbm").string());
        EXPECT_EQ(run.status, 1) << source << "\n" << run.out;
        EXPECT_NE(run.out.find("The form of scanned page 1 was not identified; the page is not stored."),
                  std::string::npos)
            << run.out;
    }
}

} // namespace

#include "workflow/tests/roadfixture.h"

namespace {

class BatchScanPage : public roadtest::RoadTest {
protected:
    // A -batchscan run of the pnm scanner on the page file, the images saved
    // and a report written.
    ProgramRun ScanFile(const std::filesystem::path& file, const std::string& env = {})
    {
        WriteSettingText(Setting::Source, "pnm:0");
        WriteSettingText(Setting::ScannerOptions, "filename=" + file.string());
        WriteSettingInt(Setting::AutoSaveImage, 1);
        WriteSettingInt(Setting::GenScanReport, 1);
        return RunProgram("-batchscan", false,
                          "ASAN_OPTIONS=detect_leaks=0 ORDAVO_PROFILE='" + (m_tmp / "profile.conf").string() +
                              "' ORDAVO_HOME='" + Home().string() + "' SANE_CONFIG_DIR='" +
                              SaneConfig::ConfigFolder().string() + "' " + env);
    }
    // A filled page at 300 dpi of the form "road", saved in the form folder
    // (its database password is program text).
    std::unique_ptr<CRasterImage> FilledRoadFormPage(const std::string& password = {})
    {
        auto form = pagekit::MakeRoadForm("0042");
        form->m_databaseName = "road";
        form->m_password = password;
        SaveForm(*form, "road.crf");
        return FilledPage(*form, 1, 300, roadtest::Filling{});
    }
    std::vector<std::filesystem::path> SavedImages()
    {
        std::vector<std::filesystem::path> saved;
        for (const auto& e : std::filesystem::directory_iterator(Home("Images")))
            saved.push_back(e.path());
        return saved;
    }
    // The pixels that are ink in one page and not in the other (or the other way).
    static long InkDifferences(const CRasterImage& a, const CRasterImage& b)
    {
        long wrong = 0;
        for (long y = 0; y < a.Height(); ++y)
            for (long x = 0; x < a.Width(); ++x)
                wrong += (a.PixelIndexAt(x, y) == a.InkIndex()) != (b.PixelIndexAt(x, y) == b.InkIndex());
        return wrong;
    }

    SaneConfig m_sane; // made before SetUp fills the program folder
};

TEST_F(BatchScanPage, APnmPageOfAFormIsSavedProcessedAndReported)
{
    auto page = FilledRoadFormPage();
    ASSERT_TRUE(page);
    // The page as the pnm scanner reads it: a PBM file.
    WriteFile(m_tmp / "page.pbm", PbmBytes(*page));
    const ProgramRun run = ScanFile(m_tmp / "page.pbm");
    ASSERT_EQ(run.status, 0) << run.out;

    const std::vector<std::filesystem::path> saved = SavedImages();
    std::vector<std::filesystem::path> reports;
    for (const auto& e : std::filesystem::directory_iterator(Home("Reports")))
        reports.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].extension(), ".fim");
    CRasterImage fim;
    ASSERT_TRUE(fim.LoadFromFile(saved[0], 1));
    EXPECT_EQ(fim.BitsPerPixel(), 1);
    EXPECT_EQ(fim.XDpi(), 300);
    ASSERT_EQ(fim.Width(), page->Width());
    ASSERT_EQ(fim.Height(), page->Height());
    EXPECT_EQ(InkDifferences(fim, *page), 0);

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].filename().string().starts_with("BatchScanDateTime_"));
    const std::string html = ReadFile(reports[0]);
    EXPECT_NE(html.find("Ordavo form scanning report"), std::string::npos);
    EXPECT_NE(html.find(saved[0].filename().string()), std::string::npos) << html;
}

TEST_F(BatchScanPage, ARecordThatCouldNotBeSavedFailsTheRunAndIsReportedAsNotSaved)
{
    auto page = FilledRoadFormPage();
    ASSERT_TRUE(page);
    WriteFile(m_tmp / "page.pbm", PbmBytes(*page));
    ASSERT_EQ(ScanFile(m_tmp / "page.pbm").status, 0);
    // The table loses the column of the field Name: the next record cannot be written.
    {
        db::Database database;
        database.Open(Home("Databases") / "road.mdb", "");
        std::vector<db::FieldInfo> fields = database.TableFields("FormDataTable");
        std::erase_if(fields, [](const db::FieldInfo& f) { return f.name == "Name"; });
        database.CreateTable("Kept", fields);
        database.DeleteTable("FormDataTable");
        database.RenameTable("Kept", "FormDataTable");
    }
    for (const auto& e : std::filesystem::directory_iterator(Home("Reports")))
        std::filesystem::remove(e.path());

    const ProgramRun run = ScanFile(m_tmp / "page.pbm");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("a record could not be saved"), std::string::npos) << run.out;
    std::vector<std::filesystem::path> reports;
    for (const auto& e : std::filesystem::directory_iterator(Home("Reports")))
        reports.push_back(e.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string html = ReadFile(reports[0]);
    EXPECT_NE(html.find("Not Saved Yet"), std::string::npos) << html;
    EXPECT_EQ(html.find("Find Record"), std::string::npos) << html;
}

// A script that checks the status may take the page images it asked for as
// written: a page that could not be saved fails the run, its record kept.
TEST_F(BatchScanPage, APageImageThatCouldNotBeSavedFailsTheRun)
{
    auto page = FilledRoadFormPage();
    ASSERT_TRUE(page);
    WriteFile(m_tmp / "page.pbm", PbmBytes(*page));
    WriteFile(m_tmp / "plain", ""); // a file where the image folder's parent should be
    WriteSettingText(Setting::ImageDirectory, (m_tmp / "plain" / "Images").string());
    const ProgramRun run = ScanFile(m_tmp / "page.pbm");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Unable to save the scanned page as"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("a scanned page could not be saved"), std::string::npos) << run.out;
    db::Database database;
    database.Open(Home("Databases") / "road.mdb", "");
    EXPECT_EQ(database.OpenRecordset("FormDataTable")->RecordCount(), 1u);
}

// ORDAVO_DB_PASSWORD is UTF-8, as in every other job: a password beyond
// ASCII opens the form's database and the record is saved.
TEST_F(BatchScanPage, ThePasswordFromTheEnvironmentOpensTheFormsDatabase)
{
    auto page = FilledRoadFormPage("Caf\xe9-12");
    ASSERT_TRUE(page);
    WriteFile(m_tmp / "page.pbm", PbmBytes(*page));
    const ProgramRun run = ScanFile(m_tmp / "page.pbm", "ORDAVO_DB_PASSWORD='Caf\xc3\xa9-12'");
    ASSERT_EQ(run.status, 0) << run.out;
    db::Database database;
    database.Open(Home("Databases") / "road.mdb", "Caf\xe9-12");
    EXPECT_EQ(database.OpenRecordset("FormDataTable")->RecordCount(), 1u);
}

TEST_F(BatchScanPage, AColourPageBecomesTwoColourAsTheWindowMakesIt)
{
    auto page = FilledRoadFormPage();
    ASSERT_TRUE(page);
    // The page scanned in colour on light pink paper (a PPM file): the paper
    // is nearer white than black, so only the ink stays ink, as it does when
    // the window takes the same page.
    const long w = page->Width(), h = page->Height();
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (long y = h - 1; y >= 0; --y)
        for (long x = 0; x < w; ++x)
            ppm += page->PixelIndexAt(x, y) == page->InkIndex() ? std::string(3, '\0') : std::string("\xf0\xaa\xaa");
    WriteFile(m_tmp / "page.ppm", ppm);
    const ProgramRun run = ScanFile(m_tmp / "page.ppm");
    ASSERT_EQ(run.status, 0) << run.out;

    const std::vector<std::filesystem::path> saved = SavedImages();
    ASSERT_EQ(saved.size(), 1u);
    CRasterImage fim;
    ASSERT_TRUE(fim.LoadFromFile(saved[0], 1));
    EXPECT_EQ(fim.BitsPerPixel(), 1);
    ASSERT_EQ(fim.Width(), w);
    ASSERT_EQ(fim.Height(), h);
    EXPECT_EQ(InkDifferences(fim, *page), 0);
}

} // namespace
