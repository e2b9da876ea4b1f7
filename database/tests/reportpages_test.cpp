// The table report and chart pages written from a form database: the report's
// cells and statistics against what sqlite3 reads from the same file (parsed
// by Python's html.parser), the statistics kept on the stored values, the
// chart page's parameters, the charts' order and the chart script beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "database/chartpage.h"
#include "database/reportsource.h"
#include "database/tablereport.h"
#include "platform/datetext.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "testsupport/testfolder.h"

namespace {

struct Row {
    LONG recordNumber;
    double amount;
    std::string name;
    LONG quantity;
};

class ReportPages : public ProgramFolderTest {
protected:
    // A form database of three records (and form-ID columns the reports skip).
    std::string MakeDatabase(const std::vector<Row>& rows)
    {
        const auto path = m_tmp / "People.mdb";
        db::Database database;
        database.Create(path, "");
        database.CreateTable("FormDataTable",
                             {db::Field("RecordNumber", db::dbLong, 4), db::Field("FormIDNumber", db::dbLong, 4),
                              db::Field("Amount", db::dbDouble, 8), db::Field("Name", db::dbText, 50),
                              db::Field("Quantity", db::dbInteger, 2), db::Field("Signed", db::dbDate, 8)});
        auto records = database.OpenRecordset("FormDataTable");
        for (const Row& row : rows) {
            records->AddNew();
            records->SetFieldValue("RecordNumber", row.recordNumber);
            records->SetFieldValue("FormIDNumber", LONG{1234});
            records->SetFieldValue("Amount", row.amount);
            records->SetFieldValue("Name", row.name);
            records->SetFieldValue("Quantity", row.quantity);
            records->Update();
        }
        return path.string();
    }

    const std::vector<Row> m_rows = {
        {1, 0.004, "Ann", 5}, {2, 2.5, "", -2}, {3, 1234.567, "O'Hara & <Co>", 10}};
};

TEST_F(ReportPages, ReportStatisticsEqualTheStoredValuesInBothLayouts)
{
    const std::string database = MakeDatabase(m_rows);
    {
        // A record whose number fields were left empty: not counted as zeros.
        db::Database d;
        d.Open(database, "");
        auto records = d.OpenRecordset("FormDataTable");
        records->AddNew();
        records->SetFieldValue("RecordNumber", LONG{4});
        records->SetFieldValue("Name", std::string("Empty"));
        records->Update();
    }
    formdb::ReportSource source(database, "");
    EXPECT_EQ(source.Table(), "FormDataTable");
    EXPECT_EQ(formdb::ColumnNames(source.Columns()),
              (std::vector<std::string>{"RecordNumber", "Amount", "Name", "Quantity", "Signed"}));

    const std::vector<std::string> columns = {"RecordNumber", "Amount", "Name", "Quantity"};
    for (const bool byColumn : {true, false}) {
        formdb::TableReportOptions options;
        options.byColumn = byColumn;
        options.counts = options.totals = options.averages = true;
        const std::string page = (m_tmp / "report.htm").string();
        auto records = source.OpenRecords();
        formdb::WriteTableReportFile(page, *records, columns, options);
        std::string command = "python3 '" ORDAVO_TEST_DATA_DIR "/check_report.py' '" + database + "' '" + page +
                              "' " + (byColumn ? "column" : "row");
        for (const std::string& column : columns)
            command += " " + column;
        EXPECT_EQ(std::system(command.c_str()), 0) << (byColumn ? "by column" : "by row");
    }
}

// A database whose read fails halfway through the records (the page that
// holds the rest of the last record's long text damaged) leaves the pages of
// the last report and chart whole: they were cut off where the read failed.
TEST_F(ReportPages, AReadThatFailsHalfwayKeepsTheLastPages)
{
    const std::string database = (m_tmp / "Notes.mdb").string();
    {
        db::Database d;
        d.Create(database, "");
        d.CreateTable("FormDataTable", {db::Field("RecordNumber", db::dbLong, 4), db::Field("Note", db::dbMemo, 0)});
        auto records = d.OpenRecordset("FormDataTable");
        for (LONG n = 1; n <= 3; ++n) {
            records->AddNew();
            records->SetFieldValue("RecordNumber", n);
            records->SetFieldValue("Note", std::string(n == 3 ? 9000 : 10, 'x')); // the last one overflows
            records->Update();
        }
    }
    {
        // Zeros over the file's last two pages, where the last text goes on:
        // its chain of pages now ends before the text does.
        std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(-8192, std::ios::end);
        const std::string zeros(8192, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    formdb::ReportSource source(database, "");
    const std::string report = (m_tmp / "report.htm").string(), chart = (m_tmp / "Chart.htm").string();
    WriteFile(report, "the last report");
    WriteFile(chart, "the last chart");
    auto records = source.OpenRecords();
    EXPECT_THROW(formdb::WriteTableReportFile(report, *records, {"RecordNumber", "Note"}, {}), db::Error);
    records = source.OpenRecords();
    EXPECT_THROW(formdb::WriteChartFile(chart, *records, {"RecordNumber"}, {"Note"}, {}), db::Error);
    EXPECT_EQ(ReadFile(report), "the last report");
    EXPECT_EQ(ReadFile(chart), "the last chart");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_tmp.Path()), {}), 3); // and the database
}

TEST_F(ReportPages, TotalsAreRoundedOnlyWhenWritten)
{
    // Three stored values of 0.004 add up to 0.012: the total reads "0.01",
    // where rounding at every record would have lost them all.
    const std::string database = MakeDatabase({{1, 0.004, "a", 1}, {2, 0.004, "b", 1}, {3, 0.004, "c", 1}});
    formdb::ReportSource source(database, "");
    formdb::TableReportOptions options;
    options.totals = options.averages = true;
    options.excludeHeaders = true;
    const std::string page = (m_tmp / "report.htm").string();
    auto records = source.OpenRecords();
    formdb::WriteTableReportFile(page, *records, {"Amount", "Signed"}, options);
    const std::string html = ReadFile(page);
    EXPECT_NE(html.find("<td><b>Totals</b></td>\n<td><b>0.01</b></td>\n<td><b>-</b></td>"), std::string::npos)
        << html;
    EXPECT_NE(html.find("<td><b>Averages</b></td>\n<td><b>0.0</b></td>"), std::string::npos);
    EXPECT_EQ(html.find("Amount"), std::string::npos); // headers excluded
}

TEST_F(ReportPages, AWholeNumberColumnTotalsTheNumbersItShows)
{
    // Another program may store a number beyond 32 bits, or one with a
    // fraction, in a whole-number column: the total adds it as the cells and
    // the average do.
    const std::string database = MakeDatabase(m_rows);
    {
        db::Database d;
        d.Open(database, "");
        d.Exec("UPDATE FormDataTable SET Quantity = "
               "CASE RecordNumber WHEN 1 THEN 5000000000 WHEN 2 THEN 1 ELSE 2.5 END");
    }
    formdb::ReportSource source(database, "");
    formdb::TableReportOptions options;
    options.counts = options.totals = options.averages = true;
    options.excludeHeaders = true;
    const std::string page = (m_tmp / "report.htm").string();
    auto records = source.OpenRecords();
    formdb::WriteTableReportFile(page, *records, {"Quantity"}, options);
    const std::string html = ReadFile(page);
    for (const char* cell : {"<td>5000000000</td>", "<td>1</td>", "<td>2</td>",
                             "<td><b>Counts</b></td>\n<td><b>3</b></td>",
                             "<td><b>Totals</b></td>\n<td><b>5000000004</b></td>",
                             "<td><b>Averages</b></td>\n<td><b>1666666667.8</b></td>"})
        EXPECT_NE(html.find(cell), std::string::npos) << cell << "\n" << html;
}

// A time is stored on the zero date, 12/30/1899: that day shows as a time
// of day, every other day (of 1899 too) as the date it is, as the export and
// the record lists show them.
TEST_F(ReportPages, OnlyTheZeroDateShowsAsATime)
{
    struct Case {
        int year, month, day, hour, minute;
        bool time;
    };
    for (const Case c : {Case{1899, 12, 30, 13, 45, true}, Case{1899, 12, 30, 0, 0, true},
                         Case{1899, 6, 15, 0, 0, false}, Case{1899, 12, 31, 0, 0, false},
                         Case{1900, 1, 1, 0, 0, false}, Case{2024, 2, 29, 0, 0, false}}) {
        const COleDateTime value = COleDateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, 0);
        EXPECT_EQ(formdb::ReportDateText(value), c.time ? value.Format("%H:%M:%S") : ShortDateText(value))
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(ReportPages, ChartsFollowTheMapOrder)
{
    EXPECT_EQ(formdb::ChartNameHash("RecordNumber"), 1662523944u);
    EXPECT_EQ(formdb::ChartNameHash("Weight"), 3528446312u);
    EXPECT_EQ(formdb::ChartMapOrder({"Weight", "RecordNumber"}), (std::vector<std::string>{"RecordNumber", "Weight"}));
}

TEST_F(ReportPages, ChartPageHoldsTheParametersAndOneChartPerPair)
{
    const std::string database = MakeDatabase(m_rows);
    formdb::ReportSource source(database, "");
    const formdb::ChartCandidates candidates = formdb::ChartColumnCandidates(source.Columns());
    EXPECT_EQ(candidates.x, (std::vector<std::string>{"RecordNumber", "Amount", "Quantity", "Signed"}));
    EXPECT_EQ(candidates.y, (std::vector<std::string>{"RecordNumber", "Amount", "Quantity"}));

    formdb::ChartSettings settings;
    settings.kind = formdb::kChartBar;
    settings.pointImage = "PlotletImages\\Circle.gif";
    settings.width = 640;
    const std::string page = (m_tmp / "Chart.htm").string();
    auto records = source.OpenRecords();
    EXPECT_EQ(formdb::WriteChartFile(page, *records, {"RecordNumber", "Amount", "Quantity"}, {"Amount", "Quantity"},
                                     settings),
              6);
    const std::string html = ReadFile(page);
    EXPECT_NE(html.find("<TITLE>Chart</TITLE>"), std::string::npos);
    EXPECT_NE(html.find("code=plotlet.applet.columnApp archive=columnApp.jar"), std::string::npos);
    EXPECT_NE(html.find("width=640 height=350>"), std::string::npos);
    EXPECT_NE(html.find("<param name=titleString value=\"Chart Title\">"), std::string::npos);
    EXPECT_NE(html.find("<param name=xAxisTitle value=\"X Axis\">"), std::string::npos);
    EXPECT_NE(html.find("<param name=dataset0Image value=\"PlotletImages\\Circle.gif\">"), std::string::npos);
    EXPECT_NE(html.find("<param name=xAxisLabels value=\"1,2,3\">\n<param name=dataset0yValues value=\"0.00,2.50,1234.57\">"),
              std::string::npos);
    EXPECT_NE(html.find("<param name=dataset0yValues value=\"5,-2,10\">"), std::string::npos);
    EXPECT_NE(html.find("<script src=\"ordavo-chart.js\"></script>"), std::string::npos);
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (auto at = html.find(text); at != std::string::npos; at = html.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<applet "), 6u);

    // A pie has no X values; a date X column makes the date types.
    settings.kind = formdb::kChartPie;
    settings.pointImage.clear();
    records = source.OpenRecords();
    formdb::WriteChartFile(page, *records, {"RecordNumber"}, {"Amount"}, settings);
    const std::string pie = ReadFile(page);
    EXPECT_EQ(pie.find("xValues"), std::string::npos);
    EXPECT_EQ(pie.find("dataset0Image"), std::string::npos);
    settings.kind = formdb::kChartLine;
    records = source.OpenRecords();
    formdb::WriteChartFile(page, *records, {"RecordNumber", "Signed"}, {"Amount"}, settings);
    EXPECT_NE(ReadFile(page).find("dateLineApp"), std::string::npos);

    // No X column: the page holds no chart.
    records = source.OpenRecords();
    EXPECT_EQ(formdb::WriteChartFile(page, *records, {}, {"Amount"}, settings), 0);
}

TEST_F(ReportPages, ChartScriptIsPlacedBesideThePage)
{
    std::string error;
    EXPECT_FALSE(formdb::PlaceChartScript((m_tmp / "out").string(), error)); // no script in the program folder
    EXPECT_FALSE(error.empty());
    WriteFile(Home("Plotlet/ordavo-chart.js"), "// chart");
    std::filesystem::create_directories(m_tmp / "out");
    EXPECT_TRUE(formdb::PlaceChartScript((m_tmp / "out").string(), error)) << error;
    EXPECT_EQ(ReadFile(m_tmp / "out" / "ordavo-chart.js"), "// chart");
    EXPECT_TRUE(formdb::PlaceChartScript(Home("Plotlet").string(), error)); // the page in the chart folder itself

    // The reason names the file that failed: the script when it cannot be
    // read, else the copy that cannot be written.
    EXPECT_FALSE(formdb::PlaceChartScript((m_tmp / "missing").string(), error));
    EXPECT_EQ(error, (m_tmp / "missing" / "ordavo-chart.js").string() + ": No such file or directory");
    std::filesystem::remove(Home("Plotlet/ordavo-chart.js"));
    EXPECT_FALSE(formdb::PlaceChartScript((m_tmp / "out").string(), error));
    EXPECT_EQ(error, Home("Plotlet/ordavo-chart.js").string() + ": No such file or directory");
}

} // namespace
