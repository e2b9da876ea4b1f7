/*
 * Builds the catalogue of database files and looks databases up by title. It also opens one
 * database for reporting, keeping its first table and that table's columns except the form-ID
 * ones. The report's date text comes from here too. ReportSource must be constructed before Table,
 * Columns or OpenRecords are used; construction throws instead of leaving an unopened source.
 */
#include "database/reportsource.h"

#include "common/files.h"
#include "common/programfolder.h"
#include "common/strings.h"
#include "platform/datetext.h"

namespace formdb {

std::vector<ReportDatabase> ReportDatabaseCatalogue()
{
    std::vector<ReportDatabase> catalogue;
    for (std::string& path : ListDatabaseFiles(false))
        catalogue.push_back({FileTitleFromPath(path, true), std::move(path)});
    return catalogue;
}

std::optional<std::string> FindReportDatabase(const std::vector<ReportDatabase>& catalogue, std::string_view title)
{
    // A linear search; with duplicate titles, the first entry's path is returned.
    for (const ReportDatabase& entry : catalogue)
        if (entry.title == title)
            return entry.path;
    return std::nullopt;
}

ReportSource::ReportSource(const std::string& path, std::string_view password)
{
    m_database.Open(PathFromText(path), password);
    const std::vector<std::string> tables = m_database.TableNames();
    if (tables.empty())
        throw db::Error("The database holds no table.");
    m_table = tables.front();
    for (db::FieldInfo& field : m_database.TableFields(m_table))
        if (std::string_view(field.name).substr(0, 12) != "FormIDNumber")
            m_columns.push_back(std::move(field));
}

std::unique_ptr<db::Recordset> ReportSource::OpenRecords()
{
    // Each call opens a new record set over the table kept by the constructor.
    return m_database.OpenRecordset(m_table);
}

std::vector<std::string> ColumnNames(const std::vector<db::FieldInfo>& columns)
{
    std::vector<std::string> names;
    for (const db::FieldInfo& column : columns)
        names.push_back(column.name);
    return names;
}

std::string ReportDateText(const COleDateTime& value)
{
    const auto parts = value.GetParts();
    // A date that cannot be split into parts shows as "".
    if (!parts)
        return {};
    // 12/30/1899 is day zero of COleDateTime, where a value with only a time part falls.
    if (parts->year == 1899 && parts->month == 12 && parts->day == 30)
        return value.Format("%H:%M:%S");
    return ShortDateText(value);
}

} // namespace formdb
