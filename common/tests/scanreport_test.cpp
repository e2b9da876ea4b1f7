// The scan report: a report that cannot be written is said once, naming its
// file, and closed, so that the run goes on without it; two runs that start in
// the same second never write into one file.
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

TEST_F(ScanReportTest, TwoRunsStartedInTheSameSecondLeaveOneWholeReport)
{
    auto table = [](const char* form) {
        return [form](CHtmlWriter& writer) {
            writer.BeginTable("center", form);
            writer.EndTable("center");
        };
    };
    auto count = [](const std::string& text, const std::string& piece) {
        std::size_t n = 0;
        for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    };
    // The second run opens the name while the first still writes into it,
    // and each closes in turn.
    ScanReport first;
    ScanReport second;
    ASSERT_TRUE(first.Open(Start()));
    const bool secondOpened = second.Open(Start());
    first.WritePart(table("Form A"));
    second.WritePart(table("Form B, a longer name than the first"));
    first.WritePart(table("Form A"));
    EXPECT_TRUE(first.Close());
    second.Close();

    const std::string report = ReadFile(ReportPath());
    EXPECT_EQ(count(report, "</HTML>"), 1u) << report;
    EXPECT_TRUE(report.ends_with("</BODY></HTML>\n")) << report;
    EXPECT_EQ(count(report, "Ordavo form scanning report"), 1u) << report;
    // The first run keeps its report whole; the second is told that it has none.
    EXPECT_FALSE(secondOpened);
    EXPECT_EQ(count(report, "Form A"), 2u) << report;
    EXPECT_EQ(count(report, "Form B"), 0u) << report;
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0], "Unable to create the scan report " + ReportPath().string() + ".");

    // Once the first run has closed it, a report of the same name replaces it.
    ScanReport later;
    ASSERT_TRUE(later.Open(Start()));
    later.WritePart(table("Form C"));
    EXPECT_TRUE(later.Close());
    const std::string replaced = ReadFile(ReportPath());
    EXPECT_EQ(count(replaced, "</HTML>"), 1u);
    EXPECT_EQ(count(replaced, "Form A"), 0u);
    EXPECT_EQ(count(replaced, "Form C"), 1u);
}
