// What the table report and the chart read: any form database of the
// database folder, chosen by its file title and opened with or without a
// password, its first table (in a form database "FormDataTable") and the
// columns offered, never the form-ID columns. Values are written into the
// pages as this file formats them. No GUI; engine failures are db::Error.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/fields.h"
#include "platform/db/recordset.h"

namespace formdb {

// One database of the catalogue: its file title (blanks kept) and full path.
struct ReportDatabase {
    std::string title;
    std::string path;
};

// Every *.mdb file of the database folder, by name; says nothing when there is none.
std::vector<ReportDatabase> ReportDatabaseCatalogue();
// The path of the first entry whose title is exactly title.
std::optional<std::string> FindReportDatabase(const std::vector<ReportDatabase>& catalogue, std::string_view title);

// A report's open database with its first table.
class ReportSource {
public:
    // Opens the file (shared, read-write) with the password ("" for none);
    // throws db::Error when it does not open or holds no table.
    ReportSource(const std::string& path, std::string_view password);

    const std::string& Table() const noexcept { return m_table; }
    // The table's columns in table order, without those whose name begins
    // with "FormIDNumber".
    const std::vector<db::FieldInfo>& Columns() const noexcept { return m_columns; }
    // A record set over every row of the table, in the order the engine keeps them.
    std::unique_ptr<db::Recordset> OpenRecords();

private:
    db::Database m_database;
    std::string m_table;
    std::vector<db::FieldInfo> m_columns;
};

// The names of the columns.
std::vector<std::string> ColumnNames(const std::vector<db::FieldInfo>& columns);

// A date as the reports show it: "%H:%M:%S" for a time without a date (on
// the zero date, 12/30/1899), otherwise the short date of the locale, so a
// date of 1899 shows as a date.
std::string ReportDateText(const COleDateTime& value);

} // namespace formdb
