/*
 * Tests of the HTML report that CFormDatabase writes for the shown record. Each test builds form
 * items through the FormDbTest fixture and usually opens the database. Write then produces the
 * report in a temporary file and reads it back, so the assertions search plain text.
 * WriteRecordHtml's return value is kept in result.
 */
#include <gtest/gtest.h>

#include "common/htmlwriter.h"
#include "database/tests/formfixture.h"

namespace {

class RecordHtml : public FormDbTest {
protected:
    // Saved true writes the stored record; false writes the "Not Saved Yet" marker. The file is
    // read only after Close, so the check sees everything the writer produced.
    std::string Write(bool saved, const std::vector<std::string>& images = {})
    {
        const auto path = m_tmp / "report.html";
        CHtmlWriter writer;
        EXPECT_TRUE(writer.Open(path.string(), HtmlFragment("Report")));
        result = fdb.WriteRecordHtml(writer, images, saved);
        writer.Close();
        return ReadFile(path);
    }
    BOOL result = FALSE;
};

TEST_F(RecordHtml, ATableWithLinksAndOneRowPerField)
{
    // An empty text value comes out as a one-space cell, which the "<td> </td>" check below
    // expects.
    Text("Name", FF_TEXT)->m_textValue = "";
    Add(std::make_unique<CImageBox>(CaptureAttributes{.name = "Photo", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .penStyle = 0, .titlePointSize = 10, .titleFont = LOGFONT{}}));
    Open();
    doc.m_recordNumber = 12;
    // The space in the image path is percent-encoded in the link target but stays literal in the
    // link text.
    const std::string html = Write(true, {"/scans/page 1.fim"});
    EXPECT_TRUE(result);
    EXPECT_NE(html.find("FormName: <a href=\"ordcommand:Open Database,People.crf\">People</a>"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"ordcommand:Open Image,/scans/page%201.fim\">/scans/page 1.fim</a>"),
              std::string::npos);
    EXPECT_NE(html.find("<a href=\"ordcommand:Find Record,People.crf,RecordNumber,12\">12</a>"), std::string::npos);
    EXPECT_NE(html.find("<td>Name</td>\n<td> </td>\n<td>High</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>Photo</td>\n<td>N/A</td>\n<td>N/A</td>"), std::string::npos);
    // This second Write overwrites report.html, and result now holds this call's return value.
    EXPECT_NE(Write(false).find("Not Saved Yet"), std::string::npos);
}

TEST_F(RecordHtml, APageOfTwoGroupsGivesTwoRecordBlocks)
{
    Text("Name", FF_TEXT, 10, "0")->m_textValue = "A";
    Text("Name", FF_TEXT, 10, "1")->m_textValue = "B";
    Text("Clinic", FF_TEXT)->m_textValue = "North";
    Open();
    doc.m_fromScannedPage = TRUE;
    const std::string html = Write(false);
    const auto first = html.find("Name:0"), second = html.find("Name:1");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    // Searching for "North" from each group heading finds two different positions, so each group
    // block repeats the shared Clinic value.
    EXPECT_NE(html.find("North", first), html.find("North", second));
    EXPECT_NE(html.find("Not Saved Yet", first), std::string::npos);
}

TEST_F(RecordHtml, APageWhoseGroupsAllStayedBlankGivesOneBlockWithItsOtherValues)
{
    Text("Name", FF_TEXT, 10, "0");
    Text("Name", FF_TEXT, 10, "1");
    Text("Clinic", FF_TEXT)->m_textValue = "North";
    Open();
    doc.m_fromScannedPage = TRUE;
    doc.m_groups[0]->m_empty = doc.m_groups[1]->m_empty = TRUE;
    const std::string html = Write(false);
    EXPECT_NE(html.find("Name:0"), std::string::npos);
    EXPECT_EQ(html.find("Name:1"), std::string::npos);
    EXPECT_NE(html.find("North"), std::string::npos);
}

TEST_F(RecordHtml, WithoutADatabaseTheTableStopsAfterTheImages)
{
    Text("Name", FF_TEXT);
    // Open() is never called, so the report stops before the record rows.
    const std::string html = Write(true);
    EXPECT_FALSE(result);
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Database not open"});
    EXPECT_EQ(html.find("RecordNumber"), std::string::npos);
}

} // namespace
