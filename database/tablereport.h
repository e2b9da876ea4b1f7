// The table report: the chosen columns of every record of a form database as
// one HTML table ("Report"), the records running down the page (one row each)
// or across it (one row per column), with counts, totals and averages when
// asked. Totals and averages are kept on the stored values and rounded only
// when they are written. No GUI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/fields.h"
#include "platform/db/recordset.h"

class CHtmlWriter;

namespace formdb {

struct TableReportOptions {
    bool byColumn = true; // Organize By Column: records run down the page
    bool excludeHeaders = false;
    bool totals = false;
    bool averages = false;
    bool counts = false;

    bool AnySummary() const noexcept { return totals || averages || counts; }
};

// The text of one stored value in a report cell, by the column's type: whole
// numbers "%d", doubles "%3.2f", texts as they are, dates as ReportDateText,
// images "Bitmap Image", GUIDs as stored. A null number or date is an empty
// cell, as is a value of a type the reports do not show.
std::string ReportCellText(int type, const db::Value& value);

// The count, total and average of one column over the records read so far.
// Numbers count the records that hold one (an empty field is not a zero),
// texts count their non-empty values, other columns count nothing and have
// no total.
class ColumnSummary {
public:
    explicit ColumnSummary(int type) : m_type(type) {}
    void Add(const db::Value& value);

    std::string CountText() const;
    // "%d" of the whole numbers' sum ("%.0f" once one of them has a fraction
    // or the sum leaves 64 bits), "%3.2f" of the doubles' sum; empty otherwise.
    std::string TotalText() const;
    // The sum divided by the number of records that hold a number, "%3.1f";
    // empty for other columns and for a column without any number.
    std::string AverageText() const;

private:
    bool IsNumber() const noexcept;

    int m_type;
    std::int64_t m_numbers = 0; // records holding a number
    std::int64_t m_count = 0;
    std::int64_t m_wholeSum = 0;
    bool m_wholeSumInexact = false; // the total is m_sum's
    double m_sum = 0;
};

// Writes the report's table into the open page: caption "Report", the rows of
// the chosen layout for every record of the set (read from the first), the
// summary rows or cells the options ask for. columns are the chosen column
// names in the table's order; records holds at least one record.
void WriteTableReport(CHtmlWriter& writer, db::Recordset& records, const std::vector<std::string>& columns,
                      const TableReportOptions& options);

// Writes the whole page "report" with the report's table into the file at
// path, which it replaces only once written whole: a read of the records that
// fails (db::Error) or a write that fails (HtmlWriteError) leaves it as it was.
void WriteTableReportFile(const std::string& path, db::Recordset& records, const std::vector<std::string>& columns,
                          const TableReportOptions& options);

} // namespace formdb
