/*
 * Tests the HTML page writer by running write calls on a temporary file and comparing the exact
 * bytes that land on disk. Page opens a writer, hands it to a lambda of write calls, closes it and
 * reads the file back. Body then checks the fixed head and tail and strips them, so each case
 * compares only what its own calls produced. The tests cover escaping of outside text and
 * command-link arguments, row wrapping, text styling, chart parameters per type, text-encoding
 * conversion, and what Open, writes, Close, destruction and replacing opens do on failure. Writes
 * and Close on a closed writer throw HtmlWriteError.
 */
#include <gtest/gtest.h>

#include "common/htmlwriter.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testfolder.h"

namespace fs = std::filesystem;

namespace {

// The prefix bytes every page file starts with, ahead of any tag; kHead below includes them.
const std::string kBom = "\xEF\xBB\xBF";
// Exactly what Open writes for the title "T". Its size is also the limit FileSizeLimit uses to let
// the head through but not the tail.
const std::string kHead = kBom + "<HTML>\n<HEAD><TITLE>T</TITLE></HEAD>\n<BODY>\n";
// The closing tags Close appends; a writer destroyed while still open leaves them out.
const std::string kTail = "</BODY></HTML>\n";

// Writes one page with the given body calls and returns the file's bytes.
template <typename Body>
std::string Page(const TempFolder& tmp, Body body)
{
    // Every call reuses this one file name, so looped cases rely on each Open starting the file
    // afresh for their exact comparisons.
    const fs::path path = tmp / "page.html";
    CHtmlWriter writer;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(writer.Open(path.string(), "T"));
    body(writer);
    writer.Close();
    return ReadFile(path);
}

// Returns what lies between head and tail: for example, kHead + "<br>&nbsp\n" + kTail gives
// "<br>&nbsp\n".
std::string Body(const std::string& page)
{
    EXPECT_EQ(page.substr(0, kHead.size()), kHead);
    // Guards the tail check below; a page shorter than the tail would put the substr start past
    // the end.
    EXPECT_GE(page.size(), kHead.size() + kTail.size());
    EXPECT_EQ(page.substr(page.size() - kTail.size()), kTail);
    return page.substr(kHead.size(), page.size() - kHead.size() - kTail.size());
}

} // namespace

// Markup fragments pass through unchanged, while plain strings joined to them are escaped ("Tax &
// Co" becomes "Tax &amp; Co"). Row cells given as plain strings are escaped even when they look
// like links. Size 12 is written as size="+12", and align 1 as center.
TEST(HtmlWriter, ScanReportPageByteForByte)
{
    TempFolder tmp;
    const fs::path path = tmp / "report.html";
    {
        CHtmlWriter writer;
        ASSERT_TRUE(writer.Open(path.string(), "Scan Report"));
        writer.WriteText("Ordavo form scanning report\n", 12, RGB(0, 0, 0), "Arial", 1, 0);
        writer.WriteBreak();
        writer.BeginTable("center", HtmlFragment::Markup("FormName: <a href=\"ordcommand:Open Database,") +
                                        "Tax & Co" + HtmlFragment::Markup(".crf\">") + "Tax & Co" +
                                        HtmlFragment::Markup("</a>\n"));
        writer.WriteRow(true, false, {"Field Name", "Field Value", "Recognition Confidence"}, 0);
        writer.WriteRow(false, false, {"Name", "<a href=ordcommand:Delete Record,1>x</a>", "0.50"}, 0);
        writer.EndTable("center");
        writer.Close();
    }
    EXPECT_EQ(ReadFile(path),
              "\xEF\xBB\xBF"
              "<HTML>\n<HEAD><TITLE>Scan Report</TITLE></HEAD>\n<BODY>\n"
              "<div align=center><font face=\"Arial,Helvetica\"><font color=\"#000000\"><font size=\"+12\">"
              "Ordavo form scanning report\n</font></font></font></div>\n"
              "<br>&nbsp\n"
              "<center><table BORDER=4 CELLSPACING=1 CELLPADDING=1 WIDTH=\"100%\">\n"
              "<caption><b>&nbsp;FormName: <a href=\"ordcommand:Open Database,Tax &amp; Co.crf\">Tax &amp; Co</a>\n"
              "</b></caption>\n"
              "<tr>\n<td><b>Field Name</b></td>\n<td><b>Field Value</b></td>\n"
              "<td><b>Recognition Confidence</b></td>\n</tr>\n\n"
              "<tr>\n<td>Name</td>\n"
              "<td>&lt;a href=ordcommand:Delete Record,1&gt;x&lt;/a&gt;</td>\n"
              "<td>0.50</td>\n</tr>\n\n"
              "</table></center>\n\n"
              "</BODY></HTML>\n");
}

TEST(HtmlWriter, APageEndThatCannotBeWrittenStillClosesTheFile)
{
    TempFolder tmp;
    CHtmlWriter writer;
    ASSERT_TRUE(writer.Open((tmp / "page.html").string(), "T"));
    {
        // A limit equal to the head's size admits no further bytes, so the tail write inside Close
        // fails. The writer must throw and still end closed, with the file holding just the head.
        FileSizeLimit full(kHead.size());
        EXPECT_THROW(writer.Close(), HtmlWriteError);
    }
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(ReadFile(tmp / "page.html"), kHead);
}

TEST(HtmlWriter, OutsideTextNeverBecomesMarkup)
{
    TempFolder tmp;
    // The planted text carries a double quote, angle brackets and single quotes. Text, font face,
    // caption and chart series name must all escape them, so no link and no bare single quote can
    // appear in the body.
    const std::string planted = "\"><a href='ordcommand:Delete All'>go</a>";
    const std::string escaped = "&quot;&gt;&lt;a href=&#39;ordcommand:Delete All&#39;&gt;go&lt;/a&gt;";
    const std::string body = Body(Page(tmp, [&](CHtmlWriter& w) {
        w.WriteText(planted, 1, 0, planted, 0, 0);
        w.BeginTable("center", planted);
        w.WriteChartData(0, 1, planted, planted, planted);
    }));
    EXPECT_EQ(body.find("<a"), std::string::npos) << body;
    EXPECT_EQ(body.find('\''), std::string::npos) << body;
    EXPECT_NE(body.find("<font face=\"" + escaped + ",Helvetica\">"), std::string::npos) << body;
    EXPECT_NE(body.find("<caption><b>&nbsp;" + escaped + "</b></caption>"), std::string::npos) << body;
    // The unquoted series name keeps its blanks inside the attribute.
    EXPECT_NE(body.find("<param name=dataset0Name value=&quot;&gt;&lt;a&#32;href&#61;&#39;ordcommand:Delete&#32;"
                        "All&#39;&gt;go&lt;/a&gt;>\n"),
              std::string::npos)
        << body;
}

// HtmlCommandLink percent-encodes each argument and joins the arguments with commas after the
// command name. Separators inside an argument (";", ":" and ",") therefore cannot start another
// command or argument, and the link text is HTML-escaped. Non-ASCII input is converted to UTF-8
// before it is percent-encoded, as the third case shows. An empty argument list gives the bare
// command with no comma.
TEST(HtmlWriter, CommandLinkArgumentsCannotAddCommands)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* href;
    };
    const Case cases[] = {
        {{"Tax Return.crf"}, "ordcommand:Open Database,Tax%20Return.crf"},
        {{"a;ordcommand:Close All", "b,c"}, "ordcommand:Open Database,a%3Bordcommand%3AClose%20All,b%2Cc"},
        {{"/scans/p\xE9ge \"1\"<>&%.fim"}, "ordcommand:Open Database,/scans/p%C3%A9ge%20%221%22%3C%3E%26%25.fim"},
        {{}, "ordcommand:Open Database"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlCommandLink("Open Database", c.arguments, "x<y").Html(),
                  std::string("<a href=\"") + c.href + "\">x&lt;y</a>");
    }
}

// A perLine of n splits the cells into rows of n, so 7 cells with n = 3 give rows of 3, 3 and 1.
// boldFirstLine bolds only the first row, and boldFirstCell bolds the first cell of every row. An
// empty cell is written as "-". A perLine of 0 keeps every cell in one row, and no cells still
// yields one empty row.
TEST(HtmlWriter, RowsWrapAndBoldByPosition)
{
    TempFolder tmp;
    struct Case {
        bool boldFirstLine;
        bool boldFirstCell;
        std::vector<std::string> cells;
        int perLine;
        std::string expected;
    };
    const Case cases[] = {
        {true, false, {"1", "2", "3", "4", "5", "6", "7"}, 3,
         "<tr>\n<td><b>1</b></td>\n<td><b>2</b></td>\n<td><b>3</b></td>\n</tr>\n\n"
         "<tr>\n<td>4</td>\n<td>5</td>\n<td>6</td>\n</tr>\n\n"
         "<tr>\n<td>7</td>\n</tr>\n\n"},
        {false, true, {"a", "b", "c", "d"}, 2,
         "<tr>\n<td><b>a</b></td>\n<td>b</td>\n</tr>\n\n<tr>\n<td><b>c</b></td>\n<td>d</td>\n</tr>\n\n"},
        {false, false, {"a", "", "100%"}, 0, "<tr>\n<td>a</td>\n<td>-</td>\n<td>100%</td>\n</tr>\n\n"},
        {true, true, {"", "x", ""}, 2,
         "<tr>\n<td><b>-</b></td>\n<td><b>x</b></td>\n</tr>\n\n<tr>\n<td><b>-</b></td>\n</tr>\n\n"},
        {false, false, {}, 3, "<tr>\n</tr>\n\n"},
    };
    for (const Case& c : cases) {
        const std::string body = Body(
            Page(tmp, [&](CHtmlWriter& w) { w.WriteRow(c.boldFirstLine, c.boldFirstCell, HtmlTexts(c.cells), c.perLine); }));
        EXPECT_EQ(body, c.expected);
    }
}

// Align 7 gives right, 0 left and 1 center. Styles 1, 2 and 3 wrap the font tags in b, i and u.
// The size always follows "+", so -2 becomes "+-2". The colour is six lowercase hex digits in red,
// green, blue order: RGB(1, 0xab, 0x10) gives #01ab10.
TEST(HtmlWriter, TextLinesAndTables)
{
    TempFolder tmp;
    struct Case {
        int size;
        COLORREF colour;
        int align;
        int style;
        std::string expected;
    };
    const Case cases[] = {
        {3, RGB(255, 0, 0), 7, 0,
         "<div align=right><font face=\"F,Helvetica\"><font color=\"#ff0000\"><font size=\"+3\">t"
         "</font></font></font></div>\n"},
        {-2, RGB(1, 0xab, 0x10), 0, 2,
         "<div align=left><i><font face=\"F,Helvetica\"><font color=\"#01ab10\"><font size=\"+-2\">t"
         "</font></font></font></i></div>\n"},
        {0, 0, 1, 1,
         "<div align=center><b><font face=\"F,Helvetica\"><font color=\"#000000\"><font size=\"+0\">t"
         "</font></font></font></b></div>\n"},
        {0, 0, 1, 3,
         "<div align=center><u><font face=\"F,Helvetica\"><font color=\"#000000\"><font size=\"+0\">t"
         "</font></font></font></u></div>\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Body(Page(tmp, [&](CHtmlWriter& w) { w.WriteText("t", c.size, c.colour, "F", c.align, c.style); })),
                  c.expected);

    EXPECT_EQ(Body(Page(tmp, [](CHtmlWriter& w) {
                  // An empty caption writes no caption element, only the blank line between the
                  // table tags.
                  w.BeginTable("center", "");
                  w.EndTable("center");
              })),
              "<center><table BORDER=4 CELLSPACING=1 CELLPADDING=1 WIDTH=\"100%\">\n\n</table></center>\n\n");
}

TEST(HtmlWriter, ChartAppletsByType)
{
    TempFolder tmp;
    // The home folder's name holds a blank, which checks that the codebase attribute is quoted.
    // The data folder points at a path that is never created.
    ScopedEnv home("ORDAVO_HOME", (tmp / "my home").string());
    ScopedEnv data("ORDAVO_DATA_DIR", (tmp / "no seed").string());
    fs::create_directories(tmp / "my home/plotlet");
    const std::string codebase = (tmp / "my home/plotlet").string();

    const std::string page = Body(Page(tmp, [](CHtmlWriter& w) {
        // Type 9 is not one of the listed chart types and, like -1 below, gets the line applet. An
        // empty image name writes no image parameter.
        w.WriteChart(9, "Sales", 400, 300, "Month", "Total", "", "center");
        w.WriteChartData(9, 12, "Month", "1,2", "5,6");
        w.EndChart("center");
    }));
    EXPECT_EQ(page, "<center><applet code=plotlet.applet.lineApp archive=lineApp.jar codebase=\"" + codebase +
                        "\" width=400 height=300>\n"
                        "<param name=dwellLabelsOn value=true>\n"
                        "<param name=dwellUseXValue value=true>\n"
                        "<param name=dwellUseYValue value=true>\n"
                        "<param name=titleFont value=\"Arial,14,0\">\n"
                        "<param name=titleColor value=000099>\n"
                        "<param name=titleString value=\"Sales\">\n"
                        "<param name=xAxisTitle value=\"Month\">\n"
                        "<param name=yAxisTitle value=\"Total\">\n"
                        "<param name=dataset0xValues value=\"1,2\">\n"
                        "<param name=dataset0yValues value=\"5,6\">\n"
                        "<param name=labelsOn value=true>\n"
                        "<param name=legendOn value=true>\n"
                        "<param name=dataset0Name value=Month>\n"
                        "</applet></center>\n\n");

    // xParam names the parameter that must carry the x values. Column and area charts take them as
    // axis labels, date charts as date values, and the pie chart takes none.
    struct Case {
        int type;
        const char* applet;
        const char* xParam; // null: none
    };
    const Case cases[] = {
        {0, "code=plotlet.applet.lineApp archive=lineApp.jar ", "dataset0xValues"},
        {1, "code=plotlet.applet.columnApp archive=columnApp.jar ", "xAxisLabels"},
        {2, "code=plotlet.applet.areaApp archive=areaApp.jar ", "xAxisLabels"},
        {3, "code=plotlet.applet.pieApp archive=pieApp.jar ", nullptr},
        {4, "code=plotlet.applet.dateLineApp archive=dateLineApp.jar ", "dataset0dateValues"},
        {5, "code=plotlet.applet.dateColumnApp archive=dateColumnApp.jar ", "dataset0dateValues"},
        {6, "code=plotlet.applet.dateAreaApp archive=dateAreaApp.jar ", "dataset0dateValues"},
        {-1, "code=plotlet.applet.lineApp archive=lineApp.jar ", "dataset0xValues"},
    };
    for (const Case& c : cases) {
        const std::string body = Body(Page(tmp, [&](CHtmlWriter& w) {
            w.WriteChart(c.type, "T", 1, 2, "X", "Y", "PlotletImages/dot.gif", "center");
            w.WriteChartData(c.type, 0, "S", "x1,x2", "y1,y2");
        }));
        EXPECT_NE(body.find(c.applet), std::string::npos) << c.type;
        EXPECT_NE(body.find("<param name=dataset0Image value=\"PlotletImages/dot.gif\">\n"), std::string::npos);
        // For the pie type the x values must be absent from the whole body, not just from one
        // parameter.
        EXPECT_EQ(body.find("x1,x2") != std::string::npos, c.xParam != nullptr) << c.type;
        if (c.xParam) {
            EXPECT_NE(body.find(std::string("<param name=") + c.xParam + " value=\"x1,x2\">\n"), std::string::npos)
                << c.type;
        }
    }

    // The script that draws the applets is named beside the page.
    EXPECT_EQ(Body(Page(tmp, [](CHtmlWriter& w) { w.WriteScript("ordavo-chart.js"); })),
              "<script src=\"ordavo-chart.js\"></script>\n");
}

// The title and file name are given in cp1252 and come out as UTF-8 in the file and its name, so
// path holds the UTF-8 spelling used to read the file back.
TEST(HtmlWriter, TextIsCp1252InsideAndUtf8InTheFile)
{
    TempFolder tmp;
    const fs::path path = tmp / "caf\xC3\xA9.html"; // the file name is converted too
    {
        CHtmlWriter writer;
        ASSERT_TRUE(writer.Open("" + (tmp.Path().string() + "/caf\xE9.html"), "Caf\xE9 \x80"));
        writer.Close();
    }
    EXPECT_EQ(ReadFile(path), kBom + "<HTML>\n<HEAD><TITLE>Caf\xC3\xA9 \xE2\x82\xAC</TITLE></HEAD>\n<BODY>\n" + kTail);
}

TEST(HtmlWriter, FailuresOfOpenAndOfWrites)
{
    TempFolder tmp;
    CHtmlWriter writer;
    // Open into a missing folder returns false rather than throwing.
    EXPECT_FALSE(writer.Open((tmp / "missing/page.html").string(), "T"));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_THROW(writer.WriteBreak(), HtmlWriteError); // a write on a closed writer
    EXPECT_THROW(writer.Close(), HtmlWriteError);

    // /dev/full opens but fails every write with no space left, so a failed head write throws with
    // that error and path and leaves the writer closed. The check is skipped on systems without
    // it.
    if (fs::exists("/dev/full")) {
        try {
            writer.Open("/dev/full", "T");
            ADD_FAILURE() << "a full device took the page head";
        } catch (const HtmlWriteError& e) {
            EXPECT_EQ(e.code(), std::errc::no_space_on_device);
            EXPECT_EQ(e.Path(), "/dev/full");
        }
        EXPECT_FALSE(writer.IsOpen());
    }

    // A page another writer still has open is left whole to it.
    {
        // While first holds the page, the second Open returns false without truncating it, so
        // first's head and tail arrive whole.
        CHtmlWriter first;
        ASSERT_TRUE(first.Open((tmp / "taken.html").string(), "T"));
        CHtmlWriter second;
        EXPECT_FALSE(second.Open((tmp / "taken.html").string(), "T"));
        EXPECT_FALSE(second.IsOpen());
        first.Close();
        EXPECT_EQ(ReadFile(tmp / "taken.html"), kHead + kTail);
    }

    // Destroying an open writer closes the file without the closing tags.
    {
        // Destroying the writer without Close keeps the head and the break but writes no tail.
        CHtmlWriter open;
        ASSERT_TRUE(open.Open((tmp / "cut.html").string(), "T"));
        open.WriteBreak();
    }
    EXPECT_EQ(ReadFile(tmp / "cut.html"), kHead + "<br>&nbsp\n");
}

// A page made whole at once replaces the page only when closed: one given up
// (its records could not be read) leaves the last page and nothing beside it,
// and two writers of one page at once both finish, the later close winning.
TEST(HtmlWriter, AReplacingPageTakesThePlaceOfTheLastOnlyWhenClosed)
{
    TempFolder tmp;
    const std::string page = (tmp / "report.htm").string();
    WriteFile(page, "the last report");
    {
        // OpenReplacing builds the page elsewhere and swaps it in only at Close. A writer
        // destroyed unclosed leaves the old page, and the entry count of 1 shows no temporary file
        // is left beside it.
        CHtmlWriter givenUp;
        ASSERT_TRUE(givenUp.OpenReplacing(page, "T"));
        givenUp.WriteBreak();
    }
    EXPECT_EQ(ReadFile(page), "the last report");
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), {}), 1);

    CHtmlWriter first, second;
    ASSERT_TRUE(first.OpenReplacing(page, "T"));
    ASSERT_TRUE(second.OpenReplacing(page, "T"));
    first.WriteBreak();
    // Each Close replaces the whole page, so the later Close by second wins over first's page with
    // the break.
    first.Close();
    EXPECT_EQ(ReadFile(page), kHead + "<br>&nbsp\n" + kTail);
    second.Close();
    EXPECT_EQ(ReadFile(page), kHead + kTail);
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), {}), 1);

    CHtmlWriter refused;
    // A replacing open into a missing folder fails at once instead of at Close.
    EXPECT_FALSE(refused.OpenReplacing((tmp / "missing/page.html").string(), "T"));
    EXPECT_FALSE(refused.IsOpen());
}
