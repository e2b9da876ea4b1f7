/*
 * Wraps the SQLite calls the database layer makes: one prepared statement with binds, steps and
 * column reads, any engine failure thrown as db::Error carrying the connection's message, and the
 * collation that compares texts in any letter case. Bind turns a program Value into the engine's
 * types, with texts converted from cp1252 to UTF-8 and dates written as their stored text. Reset
 * clears both the position and the bindings, so a kept statement can be bound afresh.
 */
#include "platform/db/statement.h"

#include "platform/cp1252.h"
#include "platform/utf8.h"

namespace db {

namespace {

// The first character of text, removed from it, as the collation compares it.
char32_t TakeFoldedChar(std::string_view& text) noexcept
{
    // Needs a non-empty text. A byte that starts no UTF-8 character ranks as 0x110000 plus that
    // byte, above every code point, so two different bad bytes still differ.
    const Utf8Char c = FirstUtf8Char(text);
    const auto first = static_cast<unsigned char>(text.front());
    text.remove_prefix(c.length);
    if (c.code == kNotUtf8)
        return 0x110000 + first; // after every character, still told apart
    // Only characters that cp1252 has are folded, through its upper-case table and back to
    // Unicode; any other character compares as its own code point.
    const int byte = UnicodeToCp1252(c.code);
    if (byte < 0)
        return c.code;
    return Cp1252ToUnicode(static_cast<unsigned char>(Cp1252ToUpper(static_cast<char>(byte))));
}

int CompareNoCase(void*, int sizeA, const void* a, int sizeB, const void* b)
{
    std::string_view x(static_cast<const char*>(a), static_cast<std::size_t>(sizeA));
    std::string_view y(static_cast<const char*>(b), static_cast<std::size_t>(sizeB));
    // When one text runs out first, the shorter one sorts first: "ab" against "ABC" folds a and b
    // equal, then x is empty and y is not, giving -1.
    while (!x.empty() && !y.empty()) {
        const char32_t cx = TakeFoldedChar(x), cy = TakeFoldedChar(y);
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return x.empty() ? (y.empty() ? 0 : -1) : 1;
}

} // namespace

void AddNoCaseCollation(sqlite3* db)
{
    if (sqlite3_create_collation_v2(db, kNoCaseCollation, SQLITE_UTF8, nullptr, CompareNoCase, nullptr) != SQLITE_OK)
        ThrowEngineError(db);
}

void ThrowEngineError(sqlite3* db)
{
    // Without a connection there is no engine message to read, so the error gets a fixed text.
    throw Error(db ? sqlite3_errmsg(db) : "The database engine could not start.");
}

Statement::Statement(sqlite3* db, std::string_view sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        ThrowEngineError(db);
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

namespace {
void Check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK)
        ThrowEngineError(db);
}
} // namespace

void Statement::BindUtf8(int index, std::string_view utf8)
{
    // SQLITE_TRANSIENT makes the engine copy the bytes, so a temporary such as the converted text
    // in Bind need not outlive the call.
    Check(m_db, sqlite3_bind_text(m_stmt, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
}

void Statement::BindInt(int index, std::int64_t value)
{
    Check(m_db, sqlite3_bind_int64(m_stmt, index, value));
}

void Statement::BindDouble(int index, double value)
{
    Check(m_db, sqlite3_bind_double(m_stmt, index, value));
}

void Statement::BindBlob(int index, const void* data, std::size_t size)
{
    // A zero-length blob is still a blob, not null.
    static const unsigned char none = 0;
    // SQLite binds a null data pointer as NULL, so an empty blob points at a static byte with size
    // zero.
    Check(m_db, sqlite3_bind_blob64(m_stmt, index, size ? data : &none, size, SQLITE_TRANSIENT));
}

void Statement::BindNull(int index)
{
    Check(m_db, sqlite3_bind_null(m_stmt, index));
}

void Statement::Bind(int index, const Value& value)
{
    if (const auto* i = std::get_if<LONG>(&value))
        BindInt(index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        BindDouble(index, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
        BindUtf8(index, Cp1252ToUtf8(*s));
    else if (const auto* t = std::get_if<COleDateTime>(&value))
        BindUtf8(index, DateToStoredText(*t));
    else if (const auto* b = std::get_if<Blob>(&value))
        BindBlob(index, b->data(), b->size());
    else
        BindNull(index);
}

bool Statement::Step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    ThrowEngineError(m_db);
}

void Statement::Run()
{
    while (Step()) {
    }
}

void Statement::Reset()
{
    // Without clearing, a parameter left unbound on the next use would keep the previous row's
    // value.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::ColumnType(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

std::int64_t Statement::ColumnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::ColumnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

std::string Statement::ColumnUtf8(int column) const
{
    // The text is read before its byte count, so the count is that of the UTF-8 form. A NULL
    // column gives an empty string, which only ColumnType tells apart from empty text.
    const auto* text = sqlite3_column_text(m_stmt, column);
    const int n = sqlite3_column_bytes(m_stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n)) : std::string();
}

Blob Statement::ColumnBlob(int column) const
{
    const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(m_stmt, column));
    const int n = sqlite3_column_bytes(m_stmt, column);
    return data ? Blob(data, data + n) : Blob();
}

} // namespace db
