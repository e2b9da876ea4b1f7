/*
 * Translates between the program's column types and the SQL types declared on SQLite columns, and
 * between dates and the text they are stored as. DeclaredType and FieldFromDeclared map the eight
 * types this layer writes onto each other, and FieldFromDeclared also reads declared types of
 * other origin by substring rules. DateToStoredText and DateFromStoredText convert between a date
 * and "YYYY-MM-DD HH:MM:SS"; parsing refuses any other shape.
 */
#include "platform/db/fields.h"

#include <cstdio>

#include "platform/cp1252.h"
#include "platform/db/database.h"

namespace db {

std::string DeclaredType(int type, long size)
{
    switch (type) {
    case dbInteger: return "SMALLINT";
    case dbLong: return "INTEGER";
    case dbDouble: return "DOUBLE";
    case dbDate: return "DATETIME";
    // A negative size is written as 0, so -5 gives "TEXT(0)" and 50 gives "TEXT(50)".
    case dbText: return "TEXT(" + std::to_string(size < 0 ? 0 : size) + ")";
    case dbLongBinary: return "LONGBINARY BLOB";
    case dbMemo: return "LONGTEXT";
    case dbGUID: return "GUID";
    // Types without a declared SQL type here, such as dbBoolean or dbCurrency, end in this error.
    default: throw Error("The field type " + std::to_string(type) + " is not supported.");
    }
}

FieldInfo FieldFromDeclared(std::string name, std::string_view declared)
{
    FieldInfo f;
    f.name = std::move(name);
    // Upper-cased first, so "text(20)" and "TEXT(20)" read alike.
    const std::string t = Cp1252ToUpper(declared);
    auto is = [&](int type, long size) {
        f.type = type;
        f.size = size;
        return f;
    };
    if (t == "SMALLINT")
        return is(dbInteger, 2);
    if (t == "INTEGER")
        return is(dbLong, 4);
    if (t == "DOUBLE")
        return is(dbDouble, 8);
    if (t == "DATETIME")
        return is(dbDate, 8);
    if (t == "LONGBINARY BLOB")
        return is(dbLongBinary, 0);
    if (t == "LONGTEXT")
        return is(dbMemo, 0);
    if (t == "GUID")
        return is(dbGUID, 16);
    long size = 0;
    int used = 0;
    // %n checks that the whole text was used: "TEXT(20)" gives dbText of size 20, while "TEXT(20)
    // X" fails here and then reads as dbMemo by the TEXT rule below.
    if (std::sscanf(t.c_str(), "TEXT(%ld)%n", &size, &used) == 1 && static_cast<std::size_t>(used) == t.size())
        return is(dbText, size);
    // Another program's table: by SQLite's own affinity rules.
    if (t.find("INT") != std::string::npos)
        return is(dbLong, 4);
    // INT is tried first, so a type naming both INT and CHAR reads as dbLong; "VARCHAR(10)" reads
    // as dbMemo.
    if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
        t.find("TEXT") != std::string::npos)
        return is(dbMemo, 0);
    // An empty declared type reads as bytes; anything left over, such as "REAL", reads as
    // dbDouble.
    if (t.empty() || t.find("BLOB") != std::string::npos)
        return is(dbLongBinary, 0);
    return is(dbDouble, 8);
}

std::string DateToStoredText(const COleDateTime& date)
{
    const auto p = date.GetParts();
    if (!p)
        return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p->year, p->month, p->day, p->hour, p->minute,
                  p->second);
    return buf;
}

COleDateTime DateFromStoredText(std::string_view text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    const std::string t(text);
    // Exactly 19 characters, all consumed, or the date is invalid.
    if (t.size() != 19 ||
        std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 || used != 19)
        return COleDateTime{0.0, COleDateTime::invalid};
    COleDateTime date = COleDateTime::FromParts(y, mo, d, h, mi, s);
    // A day past the end of its month is not a date.
    if (date.m_status == COleDateTime::valid) {
        // Reading the parts back catches a day the conversion moved into another month, such as
        // "2023-02-30".
        const auto back = date.GetParts();
        if (!back || back->day != d || back->month != mo)
            date.m_status = COleDateTime::invalid;
    }
    return date;
}

} // namespace db
