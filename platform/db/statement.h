// Inside the database layer only: one prepared SQLite statement with bound
// values, and the engine's error as db::Error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "platform/db/database.h"

namespace db {

[[noreturn]] void ThrowEngineError(sqlite3* db);

// The collation under which texts match in any letter case, added to every
// connection: upper case through the program's cp1252 table for the
// characters the code page has, any other character as it is.
inline constexpr const char* kNoCaseCollation = "CP1252_NOCASE";
void AddNoCaseCollation(sqlite3* db);

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds from 1; text is given as UTF-8.
    void BindUtf8(int index, std::string_view utf8);
    void BindInt(int index, std::int64_t value);
    void BindDouble(int index, double value);
    void BindBlob(int index, const void* data, std::size_t size);
    void BindNull(int index);
    // Binds a program value (text converted to UTF-8, dates as stored text).
    void Bind(int index, const Value& value);

    // True while there is a row; false when done; a db::Error on failure.
    bool Step();
    // Runs the statement to its end.
    void Run();
    void Reset();

    int ColumnType(int column) const;
    std::int64_t ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    std::string ColumnUtf8(int column) const;
    Blob ColumnBlob(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace db
