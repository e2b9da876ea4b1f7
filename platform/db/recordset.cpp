#include "platform/db/recordset.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/cp1252.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/numtext.h"

namespace db {

namespace {

// A caller shows a NULL column as an empty text and writes that text back:
// the two are the same value as far as the caller's change goes.
bool SameAsShown(const Value& written, const Value& shown)
{
    if (std::holds_alternative<std::monostate>(shown)) {
        const auto* text = std::get_if<std::string>(&written);
        return std::holds_alternative<std::monostate>(written) || (text && text->empty());
    }
    return written == shown;
}

[[noreturn]] void ConversionError()
{
    throw Error("Data type conversion error.");
}

bool IsTextType(int type) noexcept
{
    return type == dbText || type == dbMemo || type == dbGUID;
}

bool IsWholeType(int type) noexcept
{
    return type == dbLong || type == dbInteger;
}

// A value read from the file, as the column's type gives it to the program.
Value ReadColumn(const Statement& st, int column, int type)
{
    switch (st.ColumnType(column)) {
    case SQLITE_NULL: return std::monostate{};
    case SQLITE_BLOB: return st.ColumnBlob(column);
    case SQLITE_INTEGER: {
        const std::int64_t i = st.ColumnInt(column);
        if (IsTextType(type))
            return FormatInt(i);
        if (type == dbDouble || i < INT32_MIN || i > INT32_MAX)
            return static_cast<double>(i);
        if (type == dbDate)
            return COleDateTime{static_cast<double>(i), COleDateTime::valid};
        return static_cast<LONG>(i);
    }
    case SQLITE_FLOAT: {
        const double d = st.ColumnDouble(column);
        if (IsTextType(type))
            return FormatDouble(d);
        if (type == dbDate)
            return COleDateTime{d, COleDateTime::valid};
        if (IsWholeType(type) && d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX)
            return static_cast<LONG>(d);
        return d;
    }
    default: {
        std::string text = Utf8ToCp1252(st.ColumnUtf8(column));
        if (type == dbDate) {
            const COleDateTime date = DateFromStoredText(text);
            if (date.m_status == COleDateTime::valid)
                return date;
        }
        if (type == dbLongBinary)
            return Blob(text.begin(), text.end());
        return text;
    }
    }
}

// A value the program sets, as the column's type keeps it; a db::Error when
// the column cannot hold it.
Value ToColumn(const Value& v, const FieldInfo& f)
{
    if (IsNull(v))
        return v;
    switch (f.type) {
    case dbInteger:
    case dbLong: {
        std::optional<long long> i;
        if (const auto* l = std::get_if<LONG>(&v))
            i = *l;
        else if (const auto* d = std::get_if<double>(&v); d && *d == std::trunc(*d) && std::fabs(*d) < 9.0e15)
            i = static_cast<long long>(*d);
        else if (const auto* s = std::get_if<std::string>(&v))
            i = ParseInt(*s);
        const long long lo = f.type == dbInteger ? -32768 : INT32_MIN, hi = f.type == dbInteger ? 32767 : INT32_MAX;
        if (!i)
            ConversionError();
        if (*i < lo || *i > hi)
            throw Error("Overflow.");
        return static_cast<LONG>(*i);
    }
    case dbDouble:
        if (const auto* l = std::get_if<LONG>(&v))
            return static_cast<double>(*l);
        if (std::holds_alternative<double>(v))
            return v;
        if (const auto* s = std::get_if<std::string>(&v))
            if (const auto d = ParseDouble(*s))
                return *d;
        ConversionError();
    case dbDate:
        if (const auto* t = std::get_if<COleDateTime>(&v); t && t->GetParts())
            return v;
        ConversionError();
    case dbText:
    case dbMemo:
    case dbGUID: {
        std::string text;
        if (const auto* s = std::get_if<std::string>(&v))
            text = *s;
        else if (const auto* l = std::get_if<LONG>(&v))
            text = FormatInt(*l);
        else if (const auto* d = std::get_if<double>(&v))
            text = FormatDouble(*d);
        else
            ConversionError();
        const long limit = f.type != dbText ? 0 : (f.size > 0 ? f.size : kMaxTextSize);
        if (limit > 0 && static_cast<long>(text.size()) > limit)
            throw Error("The field is too small to accept the amount of data you attempted to add. "
                        "Try inserting or pasting less data.");
        return text;
    }
    case dbLongBinary:
        if (std::holds_alternative<Blob>(v))
            return v;
        if (const auto* s = std::get_if<std::string>(&v))
            return Blob(s->begin(), s->end());
        ConversionError();
    default: ConversionError();
    }
}

// The name that reaches a table's row key: SQLite gives the key three names,
// and a column of one of them hides it under that name.
std::string RowKeyName(const std::vector<FieldInfo>& fields)
{
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        bool taken = false;
        for (const FieldInfo& f : fields)
            taken = taken || Cp1252EqualNoCase(f.name, name);
        if (!taken)
            return name;
    }
    throw Error("The table has columns named rowid, _rowid_ and oid, so its rows cannot be told apart.");
}

} // namespace

Recordset::Recordset(Database& database, std::string table, std::string orderBy)
    : m_db(database), m_table(std::move(table)), m_orderBy(std::move(orderBy))
{
    m_fields = m_db.TableFields(m_table);
    m_key = RowKeyName(m_fields);
    if (!m_orderBy.empty() && !FindField(m_orderBy))
        throw Error("Cannot find the field '" + m_orderBy + "' to sort by.");
    Requery();
}

Recordset::~Recordset() = default;

const FieldInfo* Recordset::FindField(std::string_view name) const noexcept
{
    for (const FieldInfo& f : m_fields)
        if (Cp1252EqualNoCase(f.name, name))
            return &f;
    return nullptr;
}

// A deleted row keeps the set off both ends until the next move.
bool Recordset::IsBOF() const noexcept
{
    return m_keys.empty() || (!m_onDeleted && m_pos < 0);
}

bool Recordset::IsEOF() const noexcept
{
    return m_keys.empty() || (!m_onDeleted && m_pos >= static_cast<std::ptrdiff_t>(m_keys.size()));
}

bool Recordset::OnRow() const noexcept
{
    return !IsBOF() && !IsEOF() && !m_onDeleted;
}

void Recordset::RequireRow() const
{
    if (m_onDeleted)
        throw Error("Record is deleted.");
    if (!OnRow())
        throw Error("No current record.");
}

void Recordset::Requery()
{
    CancelUpdate();
    // Taken before the rows are read: a change made while they are read
    // moves the mark past it.
    const Database::ChangeMark now = m_db.Mark();
    if (now != m_readAt) {
        std::string sql = "SELECT " + m_key + " FROM " + QuoteIdentifier(m_table);
        // In storage order the keys are read in whatever order the engine
        // likes and put in order here: it may then read them from an index,
        // which is far smaller than the table's rows.
        if (!m_orderBy.empty())
            sql += " ORDER BY " + QuoteIdentifier(m_orderBy) + ", " + m_key;
        Statement st(m_db.Handle(), sql);
        std::vector<std::int64_t> keys;
        keys.reserve(m_keys.size());
        while (st.Step())
            keys.push_back(st.ColumnInt(0));
        if (m_orderBy.empty() && !std::ranges::is_sorted(keys))
            std::ranges::sort(keys);
        // Where each row stands is known still when the rows are the same.
        if (keys != m_keys) {
            m_keys = std::move(keys);
            m_keysAscend = std::ranges::adjacent_find(m_keys, std::greater_equal<>()) == m_keys.end();
            m_positionsValid = false;
        }
        m_readAt = now;
    }
    m_pos = 0;
    m_onDeleted = false;
    m_rowKey = -1;
}

void Recordset::MoveFirst()
{
    CancelUpdate();
    if (m_keys.empty())
        throw Error("No current record.");
    Land(0);
}

void Recordset::MoveLast()
{
    CancelUpdate();
    if (m_keys.empty())
        throw Error("No current record.");
    Land(static_cast<std::ptrdiff_t>(m_keys.size()) - 1);
}

void Recordset::MoveNext()
{
    CancelUpdate();
    if (IsEOF())
        throw Error("No current record.");
    Land(m_onDeleted ? m_pos : m_pos + 1); // after a delete the position already names the next row
}

void Recordset::MovePrev()
{
    CancelUpdate();
    if (IsBOF())
        throw Error("No current record.");
    Land(m_pos - 1);
}

void Recordset::Land(std::ptrdiff_t pos) noexcept
{
    m_pos = pos;
    m_onDeleted = false;
    m_rowKey = -1; // read afresh: another connection may have changed the row
}

std::vector<std::int64_t> Recordset::MatchingKeys(const Filter& filter) const
{
    std::string sql = "SELECT " + m_key + " FROM " + QuoteIdentifier(m_table) + " WHERE ";
    for (std::size_t i = 0; i < filter.conditions.size(); ++i) {
        const Condition& c = filter.conditions[i];
        const FieldInfo* f = FindField(c.field);
        if (!f)
            throw Error("The search condition names the field '" + c.field + "', which the table does not have.");
        if (i)
            sql += filter.any ? " OR " : " AND ";
        sql += QuoteIdentifier(f->name) + " = ?";
        if (std::holds_alternative<std::string>(c.value))
            sql += std::string(" COLLATE ") + kNoCaseCollation; // texts match in any letter case
    }
    Statement st(m_db.Handle(), sql);
    for (std::size_t i = 0; i < filter.conditions.size(); ++i)
        st.Bind(static_cast<int>(i) + 1, filter.conditions[i].value);
    std::vector<std::int64_t> keys;
    while (st.Step())
        keys.push_back(st.ColumnInt(0));
    return keys;
}

std::optional<std::size_t> Recordset::PositionOf(std::int64_t key) const
{
    if (m_keysAscend) {
        const auto it = std::ranges::lower_bound(m_keys, key);
        if (it == m_keys.end() || *it != key)
            return std::nullopt;
        return static_cast<std::size_t>(it - m_keys.begin());
    }
    if (!m_positionsValid) {
        m_positions.clear();
        m_positions.reserve(m_keys.size());
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            m_positions.emplace(m_keys[i], i);
        m_positionsValid = true;
    }
    const auto it = m_positions.find(key);
    if (it == m_positions.end())
        return std::nullopt;
    return it->second;
}

bool Recordset::Find(FindType type, std::string_view filter)
{
    const Filter parsed = ParseFilter(filter);
    const std::vector<std::int64_t> found = MatchingKeys(parsed);
    const auto n = static_cast<std::ptrdiff_t>(m_keys.size());
    std::ptrdiff_t from = 0;
    bool forward = true;
    switch (type) {
    case FindFirst: from = 0; break;
    case FindLast: from = n - 1; forward = false; break;
    case FindNext: from = m_pos < 0 ? 0 : (m_onDeleted ? m_pos : m_pos + 1); break;
    case FindPrevious: from = (m_pos >= n ? n : m_pos) - 1; forward = false; break;
    }
    // The nearest matching row from `from` on in the direction of the find.
    std::ptrdiff_t nearest = -1;
    for (const std::int64_t key : found) {
        const std::optional<std::size_t> position = PositionOf(key);
        if (!position)
            continue; // a row added since the set was read
        const auto at = static_cast<std::ptrdiff_t>(*position);
        if (forward ? at >= from && (nearest < 0 || at < nearest) : at <= from && at > nearest)
            nearest = at;
    }
    if (nearest < 0)
        return false;
    CancelUpdate();
    Land(nearest);
    return true;
}

std::optional<Recordset::Fetched> Recordset::Fetch(std::int64_t key) const
{
    auto read = [&](const std::vector<bool>& present) -> std::optional<Fetched> {
        sqlite3* handle = m_db.Handle();
        if (!m_fetch || m_fetchHandle != handle || m_fetchColumns != present) {
            m_fetch.reset();
            // Named with the table: SQLite reads a quoted name that no column
            // has as a text, unless the name is qualified.
            // The key is read only when no column is: a table may have as
            // many columns as a result may.
            const std::string table = QuoteIdentifier(m_table);
            std::string columns;
            for (std::size_t i = 0; i < m_fields.size(); ++i)
                if (present[i])
                    columns += (columns.empty() ? "" : ", ") + table + "." + QuoteIdentifier(m_fields[i].name);
            m_fetch = std::make_unique<Statement>(
                handle, "SELECT " + (columns.empty() ? m_key : columns) + " FROM " + table + " WHERE " + m_key + " = ?");
            m_fetchHandle = handle;
            m_fetchColumns = present;
        }
        Statement& st = *m_fetch;
        // Reset however the read ends: a statement left on its row would
        // hold the file's read lock.
        struct ResetAfter {
            Statement& st;
            ~ResetAfter() { st.Reset(); }
        } resetAfter{st};
        st.BindInt(1, key);
        if (!st.Step())
            return std::nullopt;
        Fetched row{{}, present};
        int column = 0;
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            row.values.push_back(present[i] ? ReadColumn(st, column++, m_fields[i].type) : Value{});
        return row;
    };
    std::vector<bool> present(m_fields.size(), true);
    try {
        return read(present);
    } catch (const Error&) {
        m_fetch.reset();
        // Another connection rebuilt the table since the set was opened: a
        // column that is gone leaves out only itself.
        const std::vector<FieldInfo> now = m_db.TableFields(m_table);
        bool gone = false;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            present[i] = false;
            for (const FieldInfo& f : now)
                present[i] = present[i] || Cp1252EqualNoCase(f.name, m_fields[i].name);
            gone = gone || !present[i];
        }
        if (!gone)
            throw;
    }
    return read(present);
}

void Recordset::LoadCurrent() const
{
    RequireRow();
    const std::int64_t key = m_keys[static_cast<std::size_t>(m_pos)];
    if (key == m_rowKey)
        return;
    std::optional<Fetched> row = Fetch(key);
    if (!row)
        throw Error("Record is deleted.");
    m_row = std::move(row->values);
    m_rowPresent = std::move(row->present);
    m_rowKey = key;
}

void Recordset::HoldShownRow()
{
    m_shownKey = -1;
    if (!OnRow())
        return;
    LoadCurrent();
    m_shownRow = m_row;
    m_shownPresent = m_rowPresent;
    m_shownKey = m_rowKey;
}

Value Recordset::GetFieldValue(std::string_view name) const
{
    const FieldInfo* f = FindField(name);
    if (!f)
        throw Error("Item not found in this collection.");
    const auto index = static_cast<std::size_t>(f - m_fields.data());
    if (m_mode != dbEditNone) {
        if (auto it = m_pending.find(index); it != m_pending.end())
            return it->second;
        if (m_mode == dbEditAdd)
            return std::monostate{};
    }
    LoadCurrent();
    if (!m_rowPresent[index])
        throw Error("Item not found in this collection."); // gone from the table
    return m_row[index];
}

void Recordset::SetFieldValue(std::string_view name, const Value& value)
{
    if (m_mode == dbEditNone)
        throw Error("Update or CancelUpdate without AddNew or Edit.");
    const FieldInfo* f = FindField(name);
    if (!f)
        throw Error("Item not found in this collection.");
    m_pending[static_cast<std::size_t>(f - m_fields.data())] = ToColumn(value, *f);
}

void Recordset::AddNew()
{
    CancelUpdate();
    m_mode = dbEditAdd;
}

void Recordset::AddNew(std::int64_t key)
{
    AddNew();
    m_newKey = key;
}

std::int64_t Recordset::Key() const
{
    RequireRow();
    return m_keys[static_cast<std::size_t>(m_pos)];
}

void Recordset::Edit()
{
    CancelUpdate();
    RequireRow();
    m_mode = dbEditInProgress;
}

// The engine takes a bounded number of values in one statement, fewer than
// the columns a table may have: a row beyond it is written in parts, the new
// row's first part by INSERT and the rest by UPDATEs of it, inside one
// savepoint, so that a part that fails takes back those before it and the
// row is written whole or not at all. Columns that must hold a value go into
// the first part. A row within the bound is one statement, as ever.
void Recordset::Update()
{
    if (m_mode == dbEditNone)
        throw Error("Update or CancelUpdate without AddNew or Edit.");
    m_db.RequireFileUnchanged();
    sqlite3* handle = m_db.Handle();
    const std::size_t most =
        static_cast<std::size_t>(std::max(2, sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, -1)));
    std::vector<std::pair<std::size_t, const Value*>> values;
    for (const auto& [index, value] : m_pending)
        values.emplace_back(index, &value);
    std::stable_partition(values.begin(), values.end(), [&](const auto& v) { return m_fields[v.first].required; });
    const std::string table = QuoteIdentifier(m_table);
    // Sets values [from, to) of the row under the key; false when no row has it.
    auto updatePart = [&](std::size_t from, std::size_t to, std::int64_t key) {
        std::string sets;
        for (std::size_t i = from; i < to; ++i)
            sets += (sets.empty() ? "" : ", ") + QuoteIdentifier(m_fields[values[i].first].name) + " = ?";
        Statement st(handle, "UPDATE " + table + " SET " + sets + " WHERE " + m_key + " = ?");
        int n = 0;
        for (std::size_t i = from; i < to; ++i)
            st.Bind(++n, *values[i].second);
        st.BindInt(++n, key);
        st.Run();
        return sqlite3_changes(handle) != 0;
    };
    // Runs the statements of a row; in parts inside a savepoint when there
    // are several. Gives the number of statements run.
    auto write = [&](std::size_t parts, const auto& statements) -> std::int64_t {
        if (parts <= 1) {
            statements();
            return 1;
        }
        // Outside a transaction the savepoint is the transaction, and its
        // release the commit, which another connection's read can refuse.
        const bool outermost = sqlite3_get_autocommit(handle) != 0;
        m_db.Exec("SAVEPOINT record_parts");
        try {
            statements();
            m_db.Exec("RELEASE record_parts");
        } catch (...) {
            // A refused commit leaves the transaction open: roll it back whole
            // rather than release it, which would be that commit again.
            // Nothing to take back when the engine already ended it.
            if (!outermost)
                sqlite3_exec(handle, "ROLLBACK TO record_parts; RELEASE record_parts", nullptr, nullptr, nullptr);
            else
                m_db.Rollback();
            throw;
        }
        return static_cast<std::int64_t>(parts);
    };
    if (m_mode == dbEditAdd) {
        const std::size_t first = std::min(values.size(), most - (m_newKey ? 1 : 0)); // in the INSERT
        const std::size_t parts = 1 + (values.size() - first + most - 2) / (most - 1);
        std::int64_t key = 0;
        const std::int64_t statements = write(parts, [&] {
            std::string names = m_newKey ? m_key : "", marks = m_newKey ? "?" : "";
            for (std::size_t i = 0; i < first; ++i) {
                names += (names.empty() ? "" : ", ") + QuoteIdentifier(m_fields[values[i].first].name);
                marks += marks.empty() ? "?" : ", ?";
            }
            Statement st(handle, names.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                               : "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")");
            int n = 0;
            if (m_newKey)
                st.BindInt(++n, *m_newKey);
            for (std::size_t i = 0; i < first; ++i)
                st.Bind(++n, *values[i].second);
            st.Run();
            key = sqlite3_last_insert_rowid(handle);
            for (std::size_t from = first; from < values.size(); from += most - 1)
                updatePart(from, std::min(values.size(), from + most - 1), key);
        });
        m_keys.push_back(key);
        const std::size_t n = m_keys.size();
        m_keysAscend = m_keysAscend && (n == 1 || m_keys[n - 2] < m_keys[n - 1]);
        if (m_positionsValid)
            m_positions.emplace(m_keys.back(), n - 1);
        NoteOwnChange(m_orderBy.empty() && (n == 1 || m_keys[n - 2] < m_keys[n - 1]), statements);
    } else {
        RequireRow();
        const std::int64_t key = m_keys[static_cast<std::size_t>(m_pos)];
        // A text written back as the row gave it is left as the file holds
        // it: the program reads text through cp1252, which would turn letters
        // it has no byte for into '?' on the way back.
        const bool shown = key == m_shownKey;
        if (key == m_rowKey || shown) {
            std::erase_if(values, [&](const auto& v) {
                if (shown && m_shownPresent[v.first] && SameAsShown(*v.second, m_shownRow[v.first]))
                    return true;
                if (key != m_rowKey)
                    return false;
                const auto* text = std::get_if<std::string>(v.second);
                const auto* read = std::get_if<std::string>(&m_row[v.first]);
                return text && read && m_rowPresent[v.first] && *text == *read;
            });
            if (values.empty() && !m_pending.empty() && !Fetch(key))
                throw Error("Record is deleted."); // another connection deleted it
        }
        if (!values.empty()) {
            const std::size_t parts = (values.size() + most - 2) / (most - 1);
            const std::int64_t statements = write(parts, [&] {
                for (std::size_t from = 0; from < values.size(); from += most - 1)
                    if (!updatePart(from, std::min(values.size(), from + most - 1), key))
                        throw Error("Record is deleted."); // another connection deleted it
            });
            NoteOwnChange(m_orderBy.empty(), statements);
        }
        m_rowKey = -1;
    }
    CancelUpdate();
}

void Recordset::CopyStoredText(const Recordset& source, const std::vector<std::string>& columns)
{
    if (columns.empty())
        return;
    m_db.RequireFileUnchanged();
    // One pass over the table for every column: each row takes the source
    // row's stored text, and keeps its own value where the source stores none.
    const std::string to = QuoteIdentifier(m_table), from = QuoteIdentifier(source.m_table);
    std::string names, values;
    for (const std::string& name : columns) {
        if (!FindField(name) || !source.FindField(name))
            throw Error("Item not found in this collection.");
        const std::string column = QuoteIdentifier(name);
        names += (names.empty() ? "" : ", ") + column;
        values += (values.empty() ? "" : ", ") + std::string("CASE WHEN typeof(f.") + column + ") = 'text' THEN f." +
                  column + " ELSE " + to + "." + column + " END";
    }
    const bool one = columns.size() == 1;
    const std::string sql = "UPDATE " + to + " SET " + (one ? names : "(" + names + ")") + " = (SELECT " + values +
                            " FROM " + from + " AS f WHERE f." + source.m_key + " = " + to + "." + m_key +
                            ") WHERE " + m_key + " IN (SELECT " + source.m_key + " FROM " + from + ")";
    m_db.Exec(sql.c_str());
    m_readAt.reset();
    m_rowKey = -1;
}

void Recordset::NoteOwnChange(bool keysAsRead, std::int64_t statements) noexcept
{
    const std::int64_t changes = sqlite3_total_changes(m_db.Handle());
    if (m_readAt && keysAsRead && changes == m_readAt->rowChanges + statements)
        m_readAt->rowChanges = changes;
    else
        m_readAt.reset();
}

void Recordset::CancelUpdate() noexcept
{
    m_mode = dbEditNone;
    m_pending.clear();
    m_newKey.reset();
}

void Recordset::Delete()
{
    CancelUpdate();
    RequireRow();
    m_db.RequireFileUnchanged();
    Statement st(m_db.Handle(), "DELETE FROM " + QuoteIdentifier(m_table) + " WHERE " + m_key + " = ?");
    st.BindInt(1, m_keys[static_cast<std::size_t>(m_pos)]);
    st.Run();
    m_keys.erase(m_keys.begin() + m_pos);
    m_positionsValid = false;
    m_readAt.reset();
    m_rowKey = -1;
    m_onDeleted = !m_keys.empty();
    if (m_keys.empty())
        m_pos = 0;
}

std::optional<LONG> LargestWholeNumber(Database& database, std::string_view table, std::string_view column)
{
    const std::vector<FieldInfo> fields = database.TableFields(table);
    const auto f = std::ranges::find_if(fields, [&](const FieldInfo& c) { return Cp1252EqualNoCase(c.name, column); });
    if (f == fields.end())
        throw Error("Cannot find the field '" + std::string(column) + "' to sort by.");
    // Texts and blobs sort after every number, fractions and numbers beyond
    // 32 bits among them: the first whole number from the end is the largest.
    const std::string t = QuoteIdentifier(table), c = t + "." + QuoteIdentifier(f->name);
    Statement st(database.Handle(), "SELECT " + c + " FROM " + t + " ORDER BY " + c + " DESC");
    while (st.Step())
        if (const Value v = ReadColumn(st, 0, f->type); const auto* n = std::get_if<LONG>(&v))
            return *n;
    return std::nullopt;
}

} // namespace db
