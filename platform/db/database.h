// The database layer: one database file, shaped the way the form database
// code uses its engine (create, open with a password, table definitions,
// transactions, record sets). It stands in for DAO over Jet files; the file
// is SQLite, encrypted by SQLCipher when it has a password and a plain SQLite
// file when it has none. Writes are refused once another program run has
// replaced the file the database opened.
//
// Every engine failure is thrown as db::Error, whose description is the
// engine's message; no description, message or log ever holds a password.
// Identifiers are always quoted and values always bound.
//
// Passwords are cp1252 program text; the key given to the engine is their
// UTF-8 form, so the sqlcipher tool opens a file with the same password.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/fields.h"

struct sqlite3;

namespace db {

class Recordset;

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& description) : std::runtime_error(description) {}
    // The engine's description of what failed.
    std::string Description() const { return what(); }
};

// Checks the linked engine once: SQLite 3.15 or newer with SQLCipher 3.4 or
// newer. Returns the problem as a message, empty when there is none. While
// there is a problem, creating or opening a database throws it. The program
// calls this at start-up to show the problem at once.
std::string CheckEngineVersion();
// "SQLite 3.15.2, SQLCipher 3.4.1".
std::string EngineVersionText();

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates a new file (an error when one exists); with a password it is
    // encrypted with that key.
    void Create(const std::filesystem::path& path, std::string_view password);
    // Opens an existing file; a wrong password, or a file that is no
    // database, is an error and leaves the object closed. A file without a
    // password opens whatever password is given, so that a form's database
    // restored or copied in without its password stays usable and a new
    // password can be set on it. Exclusive holds the
    // file's lock until Close, so no other connection reads or writes it; it
    // is an error ("file already in use") while another database of this
    // program has the file open, as is any open while one holds it alone.
    void Open(const std::filesystem::path& path, std::string_view password, bool exclusive = false,
              bool readOnly = false);
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_db != nullptr; }
    const std::filesystem::path& Path() const noexcept { return m_path; }

    // ---- table definitions ----
    // Names of the tables, in the order they were made.
    std::vector<std::string> TableNames() const;
    bool HasTable(std::string_view name) const;
    // The columns of a table in their order; an error when there is none.
    std::vector<FieldInfo> TableFields(std::string_view table) const;
    // The declared SQL types of a table's columns, as SQLite keeps them.
    std::vector<std::pair<std::string, std::string>> DeclaredColumns(std::string_view table) const;
    // Makes a table of these columns (an error when the name is taken or two
    // columns share a name in any letter case).
    void CreateTable(std::string_view name, const std::vector<FieldInfo>& fields);
    void DeleteTable(std::string_view name);
    void RenameTable(std::string_view from, std::string_view to);
    // Makes finds by one column of a table fast: an index named
    // "table_column", made when missing. An error when the file is read-only.
    void IndexColumn(std::string_view table, std::string_view column);

    // ---- transactions: nothing written between Begin and Rollback stays ----
    void BeginTrans();
    void CommitTrans();
    void Rollback() noexcept;
    bool InTransaction() const noexcept;

    // A dynaset over every row of the table, in storage order or ordered by
    // one column. The record set must not outlive the database.
    std::unique_ptr<Recordset> OpenRecordset(std::string_view table, std::string_view orderBy = {});

    // For the layer's own classes.
    sqlite3* Handle() const noexcept { return m_db; }
    // Before every write: an error when the file under the path is no longer
    // the one opened (another program run put a new file in its place, as a
    // password change does), since what is written then is lost with the old
    // file.
    void RequireFileUnchanged() const;
    // Runs one statement that binds nothing; an error when it fails.
    void Exec(const char* sql) const;

    // Tells whether the rows of the file may have changed between two
    // points: it moves on with every commit of another connection (also of
    // another process), every row this connection inserts, updates or
    // deletes, every change of a table's definition, every transaction
    // rolled back and every new opening. The same mark twice: no row was
    // added, removed or changed between. Rows a statement changes beyond
    // those it names (by a trigger, a replace on conflict, a rollback to a
    // savepoint) do not move it: the program's tables have none of these.
    struct ChangeMark {
        std::uint64_t opening = 0;
        std::uint64_t rollbacks = 0;
        std::int64_t dataVersion = 0;
        std::int64_t schemaVersion = 0;
        std::int64_t rowChanges = 0;
        bool operator==(const ChangeMark&) const = default;
    };
    ChangeMark Mark() const;

private:
    void OpenFile(const std::filesystem::path& path, std::string_view password, int flags);
    // Counts the open file among the program's open files; throws when the
    // file cannot be shared as asked.
    void Register(bool exclusive);
    void Unregister() noexcept;

    sqlite3* m_db = nullptr;
    std::filesystem::path m_path;
    std::pair<std::uint64_t, std::uint64_t> m_fileId{};
    bool m_registered = false;
    std::uint64_t m_openings = 0;
    std::uint64_t m_rollbacks = 0;
};

// Whether a database of this program has the file open. (A connection of
// another program holds no lock while idle, so it is not seen.)
bool IsFileInUse(const std::filesystem::path& path);

// The table's name, quoted as an SQL identifier.
std::string QuoteIdentifier(std::string_view name);

// Whether the file is a database without a password: it begins with SQLite's
// own header (an encrypted one begins with its salt). False for a file that
// cannot be read. It is read through the engine, so the locks of this run's
// connections to the file stay.
bool IsPlainDatabaseFile(const std::filesystem::path& path);

// Sets a new password on a closed database file: from none to one (the file
// becomes encrypted), from one to none (a plain SQLite file) or to another.
// An error while a database of this program has the file open.
// The rewritten file replaces the old one only once it opens with the new
// password; on any error the file is as it was, with its old password. The
// file is held alone until the new one stands in its place: a save of
// another run meanwhile waits, then is refused, as its file was replaced.
// Through a symbolic link the file it finally names is rewritten; the link stays.
void ChangeDatabasePassword(const std::filesystem::path& path, std::string_view oldPassword,
                            std::string_view newPassword);

} // namespace db
