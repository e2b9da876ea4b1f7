/*
 * Turns a recordset into a page of charts and keeps the chart script beside the pages that name
 * it. WriteChartPage reads every record twice, once for the X columns and once for the Y columns,
 * and builds one comma-joined value list per column. It then writes one chart for each X and Y
 * pair, both taken in ChartMapOrder, and names the script once at the end. WriteChartFile runs
 * this on a writer opened on a file. The folder functions scan page text for the script's tag,
 * then copy the script out of the program folder or remove a copy that is no longer named.
 */
#include "database/chartpage.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "common/files.h"
#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "database/reportsource.h"
#include "database/valuetext.h"
#include "platform/safefile.h"

namespace formdb {

namespace {

// The bucket count fixes the chart order; changing it reorders the charts of every page.
constexpr unsigned kMapBuckets = 17;

bool IsChartNumber(int type) noexcept
{
    return type == db::dbInteger || type == db::dbLong || type == db::dbDouble;
}

// A value as the chart's list holds it; dates only for X columns.
std::string ChartValueText(int type, const db::Value& value, bool& isDate)
{
    if (type == db::dbDate)
        isDate = true; // a date column read, empty or not
    // A null still takes its place in the list, so the values 3, null and 5 give "3,,5".
    if (db::IsNull(value))
        return {};
    if (type == db::dbInteger || type == db::dbLong) {
        if (const LONG* n = std::get_if<LONG>(&value))
            return std::to_string(*n);
        if (const double* d = std::get_if<double>(&value))
            return PrintNumber("%.0f", *d);
    } else if (type == db::dbDouble) {
        // A Double is printed with two decimals, so 3.14159 becomes "3.14".
        if (const double* d = std::get_if<double>(&value))
            return PrintNumber("%3.2f", *d);
        if (const LONG* n = std::get_if<LONG>(&value))
            return PrintNumber("%3.2f", *n);
    } else if (type == db::dbDate) {
        if (const COleDateTime* date = std::get_if<COleDateTime>(&value))
            return ReportDateText(*date);
    }
    // Any other variant alternative gives the empty text, the same as a null.
    return {};
}

// The comma-separated values of each column, read from every record.
std::map<std::string, std::string> ReadValueLists(db::Recordset& records, const std::vector<std::string>& names,
                                                  bool& sawDate)
{
    std::map<std::string, std::string> lists;
    // The comma goes before each value after the first record, so three records give "a,b,c" and
    // every list has one entry per record.
    bool first = true;
    // MoveFirst rewinds, so each call reads the records from the start.
    for (records.MoveFirst(); !records.IsEOF(); records.MoveNext(), first = false) {
        for (const std::string& name : names) {
            const db::FieldInfo* field = records.FindField(name);
            // A name the recordset lacks gets no list, and WriteChartPage then skips every pair it
            // is in.
            if (!field)
                continue;
            bool isDate = false;
            const std::string text = ChartValueText(field->type, records.GetFieldValue(name), isDate);
            // The flag is only ever set, so one date column turns it on for the whole call.
            sawDate = sawDate || isDate;
            std::string& list = lists[name];
            if (!first)
                list += ',';
            list += text;
        }
    }
    return lists;
}

// Only Line, Bar and Area have date types; Pie and any other kind pass through unchanged.
int DateKind(int kind, bool dates) noexcept
{
    if (!dates)
        return kind;
    switch (kind) {
    case kChartLine: return HTML_CHART_DATE_LINE;
    case kChartBar: return HTML_CHART_DATE_COLUMN;
    case kChartArea: return HTML_CHART_DATE_AREA;
    default: return kind;
    }
}

} // namespace

ChartCandidates ChartColumnCandidates(const std::vector<db::FieldInfo>& columns)
{
    ChartCandidates candidates;
    for (const db::FieldInfo& column : columns) {
        // Names whose first 12 characters are "FormIDNumber" are left out of both lists.
        if (std::string_view(column.name).substr(0, 12) == "FormIDNumber")
            continue;
        if (IsChartNumber(column.type) || column.type == db::dbDate)
            candidates.x.push_back(column.name);
        if (IsChartNumber(column.type))
            candidates.y.push_back(column.name);
    }
    return candidates;
}

// Each byte is sign-extended before it is added, so a byte of 0xE9 adds 0xFFFFFFE9. For example,
// "A" hashes to 65 and "AB" to 65 * 33 + 66 = 2211.
unsigned ChartNameHash(std::string_view name) noexcept
{
    unsigned hash = 0;
    for (const char c : name)
        hash = hash * 33u + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(c)));
    return hash;
}

std::vector<std::string> ChartMapOrder(const std::vector<std::string>& namesInSelectionOrder)
{
    std::array<std::vector<std::string>, kMapBuckets> buckets;
    for (const std::string& name : namesInSelectionOrder) {
        // "A" falls in bucket 65 % 17 = 14 and "AB" in bucket 2211 % 17 = 1, so a selection of A
        // then AB is ordered AB, A.
        auto& bucket = buckets[ChartNameHash(name) % kMapBuckets];
        bool known = false;
        for (const std::string& kept : bucket)
            known = known || kept == name;
        // A repeated name keeps only its first place, so duplicates never give a second chart.
        if (!known)
            bucket.insert(bucket.begin(), name); // the newest first
    }
    std::vector<std::string> order;
    for (const auto& bucket : buckets)
        order.insert(order.end(), bucket.begin(), bucket.end());
    return order;
}

int WriteChartPage(CHtmlWriter& writer, db::Recordset& records, const std::vector<std::string>& xColumns,
                   const std::vector<std::string>& yColumns, const ChartSettings& settings)
{
    bool dates = false;
    // Only the X columns decide the date types; what the Y read finds is dropped.
    const std::map<std::string, std::string> xLists = ReadValueLists(records, xColumns, dates);
    bool ignored = false;
    const std::map<std::string, std::string> yLists = ReadValueLists(records, yColumns, ignored);
    const int kind = DateKind(settings.kind, dates);
    // Every chart gets the recordset's count as its number of points, and each list holds one
    // entry per record.
    const int count = static_cast<int>(records.RecordCount());

    int charts = 0;
    for (const std::string& x : ChartMapOrder(xColumns)) {
        const auto xList = xLists.find(x);
        if (xList == xLists.end())
            continue;
        for (const std::string& y : ChartMapOrder(yColumns)) {
            const auto yList = yLists.find(y);
            if (yList == yLists.end())
                continue;
            writer.WriteChart(kind, settings.title, settings.width, settings.height, settings.xTitle,
                              settings.yTitle, settings.pointImage, "center");
            // The X column's name doubles as the series name.
            writer.WriteChartData(kind, count, x, xList->second, yList->second);
            writer.EndChart("center");
            ++charts;
        }
    }
    // The script is named even when no pair gave a chart.
    writer.WriteScript(kChartScriptName);
    return charts;
}

int WriteChartFile(const std::string& path, db::Recordset& records, const std::vector<std::string>& xColumns,
                   const std::vector<std::string>& yColumns, const ChartSettings& settings)
{
    CHtmlWriter writer;
    // A failed open is reported with errno's error and the path.
    if (!writer.OpenReplacing(path, HtmlFragment("Chart")))
        throw HtmlWriteError(std::error_code(errno, std::generic_category()), path);
    const int charts = WriteChartPage(writer, records, xColumns, yColumns, settings);
    writer.Close();
    return charts;
}

bool NamesChartScript(std::string_view pageText)
{
    // The tag may stand anywhere in the text.
    return pageText.find(ScriptTag(kChartScriptName)) != std::string_view::npos;
}

namespace {

namespace fs = std::filesystem;

fs::path ProgramChartScript()
{
    return ResolveNoCase(ProgramFolderPath(), "Plotlet") / std::string(kChartScriptName);
}

bool PageNamesChartScript(const fs::path& page)
{
    // A page that cannot be read counts as not naming the script.
    const std::optional<std::string> text = ReadWholeFile(page);
    return text && NamesChartScript(*text);
}

bool FolderHasChartPage(const fs::path& folder)
{
    // The scan stops at the first page that names the script.
    for (const char* extension : {".htm", ".html"})
        for (const fs::path& page : ListFilePathsWithExtension(folder, extension))
            if (PageNamesChartScript(page))
                return true;
    return false;
}

} // namespace

bool PlaceChartScriptBeside(const std::filesystem::path& page, std::string& error)
{
    // A page that does not name the script needs nothing, so the result is true without a copy.
    return !PageNamesChartScript(page) || PlaceChartScript(TextFromPath(page.parent_path()), error);
}

bool MoveChartScriptWithPages(const std::string& from, const std::string& to, std::string& error)
{
    const fs::path oldFolder = PathFromText(from);
    const fs::path newFolder = PathFromText(to);
    std::error_code ec;
    // An error from equivalent counts as different folders.
    if (fs::equivalent(oldFolder, newFolder, ec) || !FolderHasChartPage(newFolder))
        return true;
    // The script is placed before the old copy is removed, so a failed copy leaves the old folder
    // as it was.
    if (!PlaceChartScript(to, error))
        return false;
    const fs::path oldScript = oldFolder / std::string(kChartScriptName);
    // Errors from remove are kept in ec and ignored.
    if (!fs::equivalent(oldScript, ProgramChartScript(), ec) && !FolderHasChartPage(oldFolder))
        fs::remove(oldScript, ec); // a copy left behind harms nothing
    return true;
}

bool PlaceChartScript(const std::string& folder, std::string& error)
{
    const fs::path source = ProgramChartScript();
    const fs::path target = PathFromText(folder) / std::string(kChartScriptName);
    std::error_code ec;
    // equivalent is false when the target does not exist yet, so the copy goes ahead.
    if (fs::equivalent(source, target, ec))
        return true; // the page is written into the chart folder itself
    ec = CopyFileReplacing(source, target);
    if (ec) {
        // The script the program folder lacks is named; else the copy that
        // could not be written (a full or read-only results folder).
        const bool readable = std::ifstream(source, std::ios::binary).is_open();
        error = TextFromPath(readable ? target : source) + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace formdb
