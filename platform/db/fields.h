// Column types and values of the database layer. The types carry the DAO
// numbers the form's table is defined with; each has a declared SQL type that
// gives SQLite the right affinity and still names the type and its size, so
// any SQLite tool shows the table as the program defines it:
//   dbInteger SMALLINT, dbLong INTEGER, dbDouble DOUBLE, dbDate DATETIME,
//   dbText TEXT(n), dbLongBinary LONGBINARY BLOB, dbMemo LONGTEXT, dbGUID GUID.
// Text is cp1252 in the program and UTF-8 in the file; a date is stored as
// the text "YYYY-MM-DD HH:MM:SS".
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/oledate.h"
#include "platform/win32types.h"

namespace db {

enum FieldType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
};

// Field attributes as DAO numbers them (kept for the callers that build
// field descriptions; the file holds what the declared type says).
constexpr long dbVariableField = 2;
constexpr long dbUpdatableField = 32;
constexpr long dbSystemField = 8192;

// The longest text a dbText column holds; a dbText column of size 0 holds this much.
constexpr long kMaxTextSize = 255;

// The description of one column.
struct FieldInfo {
    std::string name;
    int type = dbText;
    long size = 0;
    long attributes = 0;
    bool required = false;
    bool allowZeroLength = false;
    // Only "GenGUID()" (a new GUID for each row) is understood.
    std::string defaultValue;
};

// A plain column of that type and size.
inline FieldInfo Field(std::string name, int type, long size)
{
    FieldInfo f;
    f.name = std::move(name);
    f.type = type;
    f.size = size;
    return f;
}

// The declared SQL type of a column of that type and size ("TEXT(255)").
std::string DeclaredType(int type, long size);
// The type and size a declared SQL type names; a type the program does not
// define reads by its SQLite affinity (INTEGER dbLong, TEXT dbMemo, BLOB
// dbLongBinary, REAL and NUMERIC dbDouble).
FieldInfo FieldFromDeclared(std::string name, std::string_view declared);

using Blob = std::vector<BYTE>;
// A column value: null, a 32-bit integer, a double, text (cp1252), a date or bytes.
using Value = std::variant<std::monostate, LONG, double, std::string, COleDateTime, Blob>;

inline bool IsNull(const Value& v) noexcept
{
    return std::holds_alternative<std::monostate>(v);
}

// The text a date is stored as; empty for a date without calendar parts.
std::string DateToStoredText(const COleDateTime& date);
// The date stored as that text; invalid for any other text.
COleDateTime DateFromStoredText(std::string_view text);

} // namespace db
