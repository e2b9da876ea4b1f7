/*
 * Writes the table report as an HTML table of chosen columns. With byColumn there is one row per
 * record; otherwise there is one row per column. Optional Counts, Totals and Averages are added as
 * rows or trailing cells. Each cell's value is given to that column's ColumnSummary as the cell is
 * written, so the summaries are complete when their texts are taken after the walk.
 * WriteTableReportFile opens the output file, fills it through WriteTableReport and closes it.
 */
#include "database/tablereport.h"

#include <cerrno>
#include <cmath>

#include "common/htmlwriter.h"
#include "database/reportsource.h"
#include "database/valuetext.h"

namespace formdb {

namespace {

bool IsWholeNumberType(int type) noexcept
{
    return type == db::dbInteger || type == db::dbLong;
}

bool IsTextType(int type) noexcept
{
    return type == db::dbText || type == db::dbMemo;
}

// The column's type, or no type at all for a name the set does not have.
int ColumnType(const db::Recordset& records, const std::string& name)
{
    const db::FieldInfo* field = records.FindField(name);
    // -1 marks a name the set lacks. ValueOf then yields null, so every cell of that column is
    // empty.
    return field ? field->type : -1;
}

struct Column {
    std::string name;
    int type;
    ColumnSummary summary;
};

std::vector<Column> ChosenColumns(const db::Recordset& records, const std::vector<std::string>& names)
{
    std::vector<Column> columns;
    for (const std::string& name : names) {
        const int type = ColumnType(records, name);
        // Each chosen column gets a fresh summary, and duplicate names get separate ones.
        columns.push_back({name, type, ColumnSummary(type)});
    }
    return columns;
}

// The summary labels and texts in the order the page shows them.
std::vector<std::string> SummaryLabels(const TableReportOptions& options)
{
    std::vector<std::string> labels;
    if (options.counts)
        labels.push_back("Counts");
    if (options.totals)
        labels.push_back("Totals");
    if (options.averages)
        labels.push_back("Averages");
    return labels;
}

// An unrecognised label falls through to the average.
std::string SummaryText(const ColumnSummary& summary, const std::string& label)
{
    if (label == "Counts")
        return summary.CountText();
    if (label == "Totals")
        return summary.TotalText();
    return summary.AverageText();
}

db::Value ValueOf(const db::Recordset& records, const Column& column)
{
    return column.type < 0 ? db::Value() : records.GetFieldValue(column.name);
}

void WriteByColumn(CHtmlWriter& writer, db::Recordset& records, std::vector<Column>& columns,
                   const TableReportOptions& options)
{
    const bool summary = options.AnySummary();
    if (!options.excludeHeaders) {
        std::vector<HtmlFragment> header;
        // An empty first cell lines the value columns up with the summary rows' label cell.
        if (summary)
            header.emplace_back();
        for (const Column& column : columns)
            header.emplace_back(column.name);
        writer.WriteRow(true, false, header, 0);
    }
    for (records.MoveFirst(); !records.IsEOF(); records.MoveNext()) {
        std::vector<HtmlFragment> row;
        if (summary)
            row.emplace_back();
        for (Column& column : columns) {
            const db::Value value = ValueOf(records, column);
            row.emplace_back(ReportCellText(column.type, value));
            // Every cell value goes to the summary, so the summary rows below cover every record.
            column.summary.Add(value);
        }
        writer.WriteRow(false, false, row, 0);
    }
    for (const std::string& label : SummaryLabels(options)) {
        std::vector<HtmlFragment> row{HtmlFragment(label)};
        for (const Column& column : columns)
            row.emplace_back(SummaryText(column.summary, label));
        // Summary rows use the same first flag as the header row, setting them apart from the
        // record rows.
        writer.WriteRow(true, false, row, 0);
    }
}

void WriteByRow(CHtmlWriter& writer, db::Recordset& records, std::vector<Column>& columns,
                const TableReportOptions& options)
{
    const std::vector<std::string> labels = SummaryLabels(options);
    if (!labels.empty()) {
        // Leading empty cells fill one per record plus the name cell when headers are shown, so
        // the labels sit above the summary cells. For example, 3 records with headers give 4 empty
        // cells, then "Counts".
        std::vector<HtmlFragment> header(records.RecordCount() + (options.excludeHeaders ? 0 : 1));
        for (const std::string& label : labels)
            header.emplace_back(label);
        writer.WriteRow(true, false, header, 0);
    }
    for (Column& column : columns) {
        std::vector<HtmlFragment> row;
        if (!options.excludeHeaders)
            row.emplace_back(column.name);
        // The record set is walked again from its first row for every column.
        for (records.MoveFirst(); !records.IsEOF(); records.MoveNext()) {
            const db::Value value = ValueOf(records, column);
            row.emplace_back(ReportCellText(column.type, value));
            column.summary.Add(value);
        }
        for (const std::string& label : labels)
            row.emplace_back(SummaryText(column.summary, label));
        // The second flag is set only when the row begins with the column's name.
        writer.WriteRow(false, !options.excludeHeaders, row, 0);
    }
}

} // namespace

std::string ReportCellText(int type, const db::Value& value)
{
    // An image column gives "Bitmap Image" before the null test, so even an empty image cell shows
    // it.
    if (type == db::dbLongBinary)
        return "Bitmap Image";
    if (db::IsNull(value))
        return {};
    if (IsWholeNumberType(type)) {
        if (const LONG* n = std::get_if<LONG>(&value))
            return std::to_string(*n);
        if (const double* d = std::get_if<double>(&value))
            return PrintNumber("%.0f", *d);
        return {};
    }
    if (type == db::dbDouble) {
        if (const double* d = std::get_if<double>(&value))
            return PrintNumber("%3.2f", *d);
        if (const LONG* n = std::get_if<LONG>(&value))
            return PrintNumber("%3.2f", *n);
        return {};
    }
    if (type == db::dbDate) {
        const COleDateTime* date = std::get_if<COleDateTime>(&value);
        return date ? ReportDateText(*date) : std::string();
    }
    // GUID values are shown as their stored text, like text columns.
    if (IsTextType(type) || type == db::dbGUID) {
        const std::string* text = std::get_if<std::string>(&value);
        return text ? *text : std::string();
    }
    return {};
}

bool ColumnSummary::IsNumber() const noexcept
{
    return IsWholeNumberType(m_type) || m_type == db::dbDouble;
}

void ColumnSummary::Add(const db::Value& value)
{
    // The whole numbers' sum, until one of them would carry it beyond 64 bits.
    const auto addWhole = [this](std::int64_t n) {
        // Once inexact, the 64-bit sum is no longer updated. An overflowing add sets the flag, and
        // the total then comes from the double sum.
        if (!m_wholeSumInexact && __builtin_add_overflow(m_wholeSum, n, &m_wholeSum))
            m_wholeSumInexact = true;
    };
    if (IsNumber()) {
        // A record that holds no number (the field was left empty) is not
        // counted: it would pull the average towards zero.
        if (const LONG* n = std::get_if<LONG>(&value)) {
            ++m_numbers;
            addWhole(*n);
            m_sum += *n;
        } else if (const double* d = std::get_if<double>(&value)) {
            ++m_numbers;
            m_sum += *d;
            // A whole-number column of another program's table may hold a
            // number beyond 32 bits, or one with a fraction: shown and
            // averaged, it is part of the total too.
            constexpr double kInt64End = 9223372036854775808.0; // 2^63
            if (IsWholeNumberType(m_type)) {
                // Only whole values in [-2^63, 2^63) convert exactly to int64. 2^63 itself and any
                // value with a fraction make the whole sum inexact.
                if (*d == std::trunc(*d) && *d >= -kInt64End && *d < kInt64End)
                    addWhole(static_cast<std::int64_t>(*d));
                else
                    m_wholeSumInexact = true;
            }
        }
    } else if (IsTextType(m_type)) {
        const std::string* text = std::get_if<std::string>(&value);
        // A text column counts only non-empty strings; null and "" are not counted.
        if (text && !text->empty())
            ++m_count;
    }
}

std::string ColumnSummary::CountText() const
{
    // Number columns count the values added, and other columns count the non-empty texts.
    return std::to_string(IsNumber() ? m_numbers : m_count);
}

std::string ColumnSummary::TotalText() const
{
    if (IsWholeNumberType(m_type))
        return m_wholeSumInexact ? PrintNumber("%.0f", m_sum) : std::to_string(m_wholeSum);
    if (m_type == db::dbDouble)
        return PrintNumber("%3.2f", m_sum);
    return {};
}

std::string ColumnSummary::AverageText() const
{
    // With no numbers there is no average, so "" is returned instead of dividing by zero.
    if (!IsNumber() || m_numbers == 0)
        return {};
    // For example, values 1 and 2 give "1.5".
    return PrintNumber("%3.1f", m_sum / static_cast<double>(m_numbers));
}

void WriteTableReport(CHtmlWriter& writer, db::Recordset& records, const std::vector<std::string>& columns,
                      const TableReportOptions& options)
{
    // The column types are looked up once, before the table begins, and the layout option then
    // chooses the walk.
    std::vector<Column> chosen = ChosenColumns(records, columns);
    writer.BeginTable("center", HtmlFragment("Report"));
    if (options.byColumn)
        WriteByColumn(writer, records, chosen, options);
    else
        WriteByRow(writer, records, chosen, options);
    writer.EndTable("center");
}

void WriteTableReportFile(const std::string& path, db::Recordset& records, const std::vector<std::string>& columns,
                          const TableReportOptions& options)
{
    CHtmlWriter writer;
    // A file that cannot be opened throws HtmlWriteError with errno's code and the path, before
    // any record is read.
    if (!writer.OpenReplacing(path, HtmlFragment("report")))
        throw HtmlWriteError(std::error_code(errno, std::generic_category()), path);
    WriteTableReport(writer, records, columns, options);
    writer.Close();
}

} // namespace formdb
