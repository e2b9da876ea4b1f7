// The chart page: one chart for each pair of a chosen X column and a chosen Y
// column of a form database, written as the chart applets' markup (their
// parameters carry the titles, the size, the point image and the values).
// The charts are drawn from that markup by the program's chart script, which
// the page names as "ordavo-chart.js" beside itself. No GUI.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/fields.h"
#include "platform/db/recordset.h"

class CHtmlWriter;

namespace formdb {

// The chart types the dialog offers, as the page writer numbers them.
enum ChartKind { kChartLine = 0, kChartBar = 1, kChartArea = 2, kChartPie = 3 };

// The script that draws the charts, as the page names it and as the program
// folder's chart folder ("Plotlet") holds it.
inline constexpr std::string_view kChartScriptName = "ordavo-chart.js";

// The columns a chart can use: X numbers and dates, Y numbers (Integer, Long
// and Double columns), in table order.
struct ChartCandidates {
    std::vector<std::string> x;
    std::vector<std::string> y;
};
ChartCandidates ChartColumnCandidates(const std::vector<db::FieldInfo>& columns);

// The order the charts of these names follow: the names kept in a string map
// of 17 buckets (hash h = h * 33 + byte, bytes signed, 32 bits wrapping),
// buckets in ascending order, within a bucket the name added last first.
unsigned ChartNameHash(std::string_view name) noexcept;
std::vector<std::string> ChartMapOrder(const std::vector<std::string>& namesInSelectionOrder);

struct ChartSettings {
    int kind = kChartLine;
    std::string title = "Chart Title";
    std::string xTitle = "X Axis";
    std::string yTitle = "Y Axis";
    int width = 700;
    int height = 350;
    // Relative to the chart folder ("PlotletImages\Circle.gif"), empty for none.
    std::string pointImage;
};

// Reads every record and writes the charts into the open page: for each X
// column and, inside, each Y column in map order, one chart whose series is
// named after the X column. A date among the X columns turns Line, Bar and
// Area into their date types. Then the page names the chart script. Returns
// the number of charts.
int WriteChartPage(CHtmlWriter& writer, db::Recordset& records, const std::vector<std::string>& xColumns,
                   const std::vector<std::string>& yColumns, const ChartSettings& settings);

// Writes the whole page "Chart" with its charts into the file at path, which
// it replaces only once written whole: a read of the records that fails
// (db::Error) or a write that fails (HtmlWriteError) leaves it as it was.
int WriteChartFile(const std::string& path, db::Recordset& records, const std::vector<std::string>& xColumns,
                   const std::vector<std::string>& yColumns, const ChartSettings& settings);

// Copies the chart script from the program folder's chart folder beside the
// page into folder (replacing an older copy). False, with the reason in
// error, when it cannot be copied.
bool PlaceChartScript(const std::string& folder, std::string& error);

// Whether a page's text names the chart script, as a chart page does.
bool NamesChartScript(std::string_view pageText);

// Places the chart script beside the page file at path when the page names
// it, as a chart page copied out of the folder it was written in needs. False,
// with the reason in error, when the script cannot be placed.
bool PlaceChartScriptBeside(const std::filesystem::path& page, std::string& error);

// After the pages (.htm, .html) of folder from have moved into folder to:
// when a page of to names the chart script, the script is placed there and
// the copy in from, which no page left there names, is removed (the program's
// own chart folder keeps its script). False, with the reason in error, when
// the script cannot be placed.
bool MoveChartScriptWithPages(const std::string& from, const std::string& to, std::string& error);

} // namespace formdb
