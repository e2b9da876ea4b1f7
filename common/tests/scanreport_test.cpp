// The scan report: a report that cannot be written is said once, naming its
// file, and closed, so that the run goes on without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/scanreport.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testfolder.h"

namespace fs = std::filesystem;

namespace {

class ScanReportTest : public ProgramFolderTest {
protected:
    static std::tm Start()
    {
        std::tm start{};
        start.tm_year = 124;
        start.tm_mon = 2;
        start.tm_mday = 7;
        start.tm_hour = 9;
        return start;
    }
    fs::path ReportPath() const { return Home("Reports") / ScanReport::FileName(Start()); }
    void ExpectOneWriteFailure() const
    {
        ASSERT_EQ(m_messages.Texts().size(), 1u);
        EXPECT_EQ(m_messages.Texts()[0].rfind("Unable to write the scan report " + ReportPath().string() + ": ", 0), 0u)
            << m_messages.Texts()[0];
    }
};

} // namespace

TEST_F(ScanReportTest, AHeadingThatCannotBeWrittenLeavesTheReportClosed)
{
    ScanReport report;
    {
        // The page head fits, the heading does not.
        FileSizeLimit full(std::string("\xEF\xBB\xBF<HTML>\n<HEAD><TITLE>Scan Report</TITLE></HEAD>\n<BODY>\n").size());
        EXPECT_FALSE(report.Open(Start()));
    }
    EXPECT_FALSE(report.IsOpen());
    ExpectOneWriteFailure();
    EXPECT_TRUE(report.Close());
    ExpectOneWriteFailure();
}

TEST_F(ScanReportTest, APartThatCannotBeWrittenIsSaidOnceAndClosesTheReport)
{
    ScanReport report;
    ASSERT_TRUE(report.Open(Start()));
    auto table = [](CHtmlWriter& writer) {
        writer.BeginTable("center", "Form");
        writer.EndTable("center");
    };
    EXPECT_TRUE(report.WritePart(table));
    {
        FileSizeLimit full(fs::file_size(ReportPath()));
        EXPECT_FALSE(report.WritePart(table));
    }
    EXPECT_FALSE(report.IsOpen());
    ExpectOneWriteFailure();
    // Nothing more is written or said for the rest of the run.
    const auto size = fs::file_size(ReportPath());
    EXPECT_FALSE(report.WritePart(table));
    EXPECT_TRUE(report.Close());
    EXPECT_EQ(fs::file_size(ReportPath()), size);
    ExpectOneWriteFailure();
}
