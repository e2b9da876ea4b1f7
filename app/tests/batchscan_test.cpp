// -batchscan as a user starts it, from SANE's own virtual scanners: every run
// ends by itself, and one that scans nothing useful says why and fails.
#include <gtest/gtest.h>

#include "common/settings.h"
#include "platform/services/profile.h"
#include "testsupport/saneconfig.h"
#include "testsupport/testfolder.h"

#include "programrun.h"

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
        return RunProgram("-batchscan", false,
                          "ASAN_OPTIONS=detect_leaks=0 ORDAVO_PROFILE='" + (m_tmp / "profile.conf").string() +
                              "' ORDAVO_HOME='" + (m_tmp / "home").string() + "' SANE_CONFIG_DIR='" +
                              SaneConfig::ConfigFolder().string() + "'");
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
    const ProgramRun run = Run("pnm:0", "filename=" + (m_tmp / "page.pbm").string());
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("None of the scanned pages could be identified"), std::string::npos) << run.out;
}

} // namespace
