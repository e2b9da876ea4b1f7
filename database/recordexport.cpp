/*
 * Turns the requested records of a record set into delimited text. ExportRecordsText writes a
 * database-name line first. For each requested record number it finds the record, writes a
 * RecordNumber line and one line per requested field, then ends the record with a line end.
 * ExportValueText decides which column types write a line and renders each value, using
 * DateValueText for dates. ExportableColumns gives the default column list, and DelimiterOfChoice
 * maps a dialog choice to its character.
 */
#include "database/recordexport.h"

#include "database/delimitedtext.h"
#include "database/formtable.h"
#include "platform/datetext.h"
#include "platform/db/recordset.h"
#include "platform/numtext.h"

namespace formdb {

namespace {

constexpr std::string_view kFormIdPrefix = "FormIDNumber";

// The date and time text that the import reads back as the same value.
std::string DateValueText(const COleDateTime& date)
{
    const auto parts = date.GetParts();
    if (!parts)
        return {};
    // 1899-12-30 is the zero date of COleDateTime, so a value on it is a time alone: 13:45:30 on
    // that date writes "13:45:30".
    if (parts->year == 1899 && parts->month == 12 && parts->day == 30)
        return date.Format("%H:%M:%S");
    std::string text = ShortDateText(date);
    // Midnight drops the time, so 07/04/2005 00:00:00 writes only the short date.
    if (parts->hour || parts->minute || parts->second)
        text += " " + TimeText24(date);
    return text;
}

} // namespace

char DelimiterOfChoice(int choice) noexcept
{
    // Any choice other than 1 or 2, out-of-range ones included, gives a comma.
    return choice == 1 ? '\t' : choice == 2 ? ' ' : ',';
}

std::vector<std::string> ExportableColumns(const db::Recordset& rs)
{
    std::vector<std::string> names;
    // Skips RecordNumber and every column whose name starts with FormIDNumber; the import numbers
    // records itself.
    for (const db::FieldInfo& f : rs.Fields())
        if (f.name != kRecordNumber && f.name.compare(0, kFormIdPrefix.size(), kFormIdPrefix) != 0)
            names.push_back(f.name);
    return names;
}

bool ExportValueText(int type, const db::Value& value, std::string& text)
{
    text.clear();
    switch (type) {
    // An image column returns true with a placeholder word before its value is looked at.
    case db::dbLongBinary:
        text = "BinaryImage";
        return true;
    case db::dbInteger:
    case db::dbLong:
    case db::dbDouble:
    case db::dbDate:
    case db::dbText:
    case db::dbMemo:
    case db::dbGUID:
        break;
    // Every other type returns false, and the caller then writes no line for that field.
    default:
        return false;
    }
    // A value holding none of these alternatives, such as a null, leaves text empty but still
    // returns true.
    if (const auto* l = std::get_if<LONG>(&value))
        text = FormatInt(*l);
    else if (const auto* d = std::get_if<double>(&value))
        text = FormatDouble(*d);
    else if (const auto* s = std::get_if<std::string>(&value))
        text = *s;
    else if (const auto* t = std::get_if<COleDateTime>(&value))
        text = DateValueText(*t);
    return true;
}

ExportedText ExportRecordsText(db::Recordset& rs, const ExportRequest& request)
{
    const char d = request.delimiter;
    ExportedText exported;
    std::string& out = exported.text;
    out = DelimitedLine(kDatabaseNameKey, d, request.databaseName) + kLineEnd;
    std::string text;
    for (const LONG number : request.records) {
        // A failed find lists the number as missing, and the record still gets its closing line
        // end below.
        if (!rs.Find(db::FindFirst, "[RecordNumber] = " + FormatInt(number))) {
            exported.missing.push_back(number);
        } else {
            out += DelimitedLine(kRecordNumber, d, FormatInt(number));
            for (const std::string& name : request.fields) {
                // An empty name is skipped without a lookup.
                const db::FieldInfo* field = name.empty() ? nullptr : rs.FindField(name);
                if (!field)
                    continue;
                const db::Value value = rs.GetFieldValue(field->name);
                if (!ExportValueText(field->type, value, text))
                    continue;
                // A null writes nothing after the delimiter; so does a date
                // without calendar parts.
                const bool null = field->type != db::dbLongBinary && (db::IsNull(value) || (field->type == db::dbDate && text.empty()));
                out += null ? DelimitedNullLine(field->name, d) : DelimitedLine(field->name, d, text);
            }
        }
        out += kLineEnd;
    }
    return exported;
}

} // namespace formdb
