// A dynaset over one table: the rows present when it was opened (or last
// requeried), in storage order or ordered by one column, with a current
// position, moves, finds by filter, and one pending new or edited row.
//
// The position is on a row, before the first (BOF) or after the last (EOF);
// an empty record set is at both. Reading or changing values needs a current
// row, and every move or read without one is a db::Error ("No current
// record."). Every move and find reads its row afresh, so it shows what
// another connection wrote. A row added by Update is appended to the end of
// the set and the position stays where it was; a deleted row leaves the
// position between its neighbours until the next move. Field names match in
// any letter case. Rows are told apart by SQLite's row key, even where a
// column is named like it; a table whose columns take all three of the key's
// names (rowid, _rowid_, oid) cannot be opened.
//
// Columns are read and written by name, so a set stays right when another
// connection rebuilds the table under it; a column that is gone since the set
// was opened is an error of its own ("Item not found in this collection.").
// Beside the set: the largest whole number of a column, read as a set
// ordered by that column would give it, without reading the table.
//
// A set keeps the statement its last row read used (reset, holding no lock),
// so it is to be destroyed before its database is closed: a database closed
// under it keeps its file open until the set goes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/fields.h"
#include "platform/db/filter.h"

namespace db {

class Statement;

enum EditMode { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };
enum FindType { FindFirst, FindNext, FindPrevious, FindLast };

class Recordset {
public:
    Recordset(Database& database, std::string table, std::string orderBy);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    const std::string& Table() const noexcept { return m_table; }
    const std::vector<FieldInfo>& Fields() const noexcept { return m_fields; }
    // The column of that name in any letter case; null when there is none.
    const FieldInfo* FindField(std::string_view name) const noexcept;

    bool IsBOF() const noexcept;
    bool IsEOF() const noexcept;
    std::size_t RecordCount() const noexcept { return m_keys.size(); }

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrev();
    // Moves to the matching row: the first or last of the set, or the next
    // or previous from the current position. False, with the position
    // unchanged, when no row matches. A filter the layer does not read is a
    // db::Error.
    bool Find(FindType type, std::string_view filter);

    // The current row's value, or the pending one when it was set.
    Value GetFieldValue(std::string_view name) const;
    // Sets a value of the pending row; a value that the column's type cannot
    // hold, or a text longer than the column, is a db::Error.
    void SetFieldValue(std::string_view name, const Value& value);

    void AddNew();
    // A new row stored under this row key (an error on Update when a row of
    // the table has it), so that a copied row keeps the key by which other
    // connections' record sets know it.
    void AddNew(std::int64_t key);
    // The row key of the current row.
    std::int64_t Key() const;
    void Edit();
    // Writes the pending row; an error leaves it pending. An edited row that
    // another connection deleted is the error "Record is deleted.". An edit
    // does not write a text equal to the one the row gave when read, so the
    // column keeps its stored text, letters outside cp1252 included; nor a
    // value equal to the one the row had when HoldShownRow took it (an empty
    // text equal to a NULL there).
    void Update();
    // Takes the current row's values as the ones its caller shows: an edit
    // of this row then leaves out every value equal to them, so a column the
    // caller did not change keeps what the file holds, also when another
    // connection changed it since; a NULL shown is left alone by an empty
    // text, as the caller shows it. Nothing when the set is on no row.
    void HoldShownRow();
    void CancelUpdate() noexcept;
    void Delete();
    EditMode GetEditMode() const noexcept { return m_mode; }
    // For each column named, gives every row of this set's table the text
    // that the row of the same row key in source's table (of the same
    // database) stores, as the file holds it: letters outside cp1252 and
    // bytes that are no UTF-8 included, which reading and setting values
    // would turn into '?'. Only stored texts are copied; other values, and
    // rows without a row of that key, stay. A column missing from either
    // table is a db::Error. One pass over the table. The set reads its rows
    // afresh afterwards.
    void CopyStoredText(const Recordset& source, const std::vector<std::string>& columns);
    // Reads the rows again and moves to the first. Nothing is read when no
    // row of the file changed since the set last read its rows, except
    // through this set where it kept them as a read gives them.
    void Requery();

private:
    bool OnRow() const noexcept;
    void RequireRow() const;
    // Moves to pos (an index into m_keys, -1 or size()).
    void Land(std::ptrdiff_t pos) noexcept;
    void LoadCurrent() const;
    struct Fetched {
        std::vector<Value> values;
        std::vector<bool> present; // false for a column the table no longer has
    };
    // The row under the key, read column by column by name; empty when no
    // row has the key.
    std::optional<Fetched> Fetch(std::int64_t key) const;
    std::vector<std::int64_t> MatchingKeys(const Filter& filter) const;
    // Where the row key stands in m_keys, none when the set lacks it, so
    // that a find costs what its matches cost, not the length of the set:
    // looked up in keys that ascend, or else in a map of every key.
    std::optional<std::size_t> PositionOf(std::int64_t key) const;
    // After this set changed one row by that many statements: the rows stay
    // as a read gives them when keysAsRead and that row is the only change
    // since they were read; otherwise the next requery reads them.
    void NoteOwnChange(bool keysAsRead, std::int64_t statements) noexcept;

    Database& m_db;
    std::string m_table;
    std::string m_orderBy;
    std::vector<FieldInfo> m_fields;
    std::string m_key; // the name of the row key that no column hides
    std::vector<std::int64_t> m_keys;
    bool m_keysAscend = true;
    mutable std::unordered_map<std::int64_t, std::size_t> m_positions;
    mutable bool m_positionsValid = false;
    // The file's mark when m_keys were last what reading them gives; none
    // once this set changed them otherwise.
    std::optional<Database::ChangeMark> m_readAt;
    // Index into m_keys: -1 is BOF, size() is EOF.
    std::ptrdiff_t m_pos = 0;
    bool m_onDeleted = false;
    EditMode m_mode = dbEditNone;
    std::map<std::size_t, Value> m_pending; // by column index
    std::optional<std::int64_t> m_newKey;   // of the pending new row
    mutable std::vector<Value> m_row;
    mutable std::vector<bool> m_rowPresent;
    mutable std::int64_t m_rowKey = -1;
    // The row as HoldShownRow took it, under its key (-1: none).
    std::vector<Value> m_shownRow;
    std::vector<bool> m_shownPresent;
    std::int64_t m_shownKey = -1;
    // The statement that read the last row, kept for the next one while it
    // reads the same columns through the same connection.
    mutable std::unique_ptr<Statement> m_fetch;
    mutable sqlite3* m_fetchHandle = nullptr;
    mutable std::vector<bool> m_fetchColumns;
};

// The largest value of a table's column that a record set reads as a whole
// number (a 32-bit one), looked for from the end of the column's order, so
// that an index on the column answers at once; nothing when no row holds
// one. The table or column missing is the error of a record set ordered by
// that column.
std::optional<LONG> LargestWholeNumber(Database& database, std::string_view table, std::string_view column);

} // namespace db
