#include "platform/db/database.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp1252.h"
#include "platform/db/enginefile.h"
#include "platform/db/recordset.h"
#include "platform/db/statement.h"
#include "platform/safefile.h"

namespace db {

namespace {

// What the layer relies on: SQLite 3.15 (transactional DDL, ALTER TABLE
// RENAME, sqlite3_bind_blob64) and SQLCipher 3.4 (sqlcipher_export, keys
// given through sqlite3_key).
constexpr int kMinSqlite = 3015000;
constexpr int kMinCipherMajor = 3, kMinCipherMinor = 4;

// The default of a "RecordGUID" column: a new random GUID for every row.
constexpr const char* kGuidDefault =
    "('{' || hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || '-' || "
    "substr('89AB', 1 + (random() & 3), 1) || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6)) || '}')";

struct EngineState {
    std::string problem;
    std::string version;
};

EngineState ProbeEngine()
{
    EngineState s;
    std::string cipher;
    sqlite3* mem = nullptr;
    if (sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(mem, "PRAGMA cipher_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            cipher = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(mem);
    s.version = std::string("SQLite ") + sqlite3_libversion() + ", SQLCipher " + (cipher.empty() ? "none" : cipher);
    int major = 0, minor = 0;
    const bool cipherOk = std::sscanf(cipher.c_str(), "%d.%d", &major, &minor) == 2 &&
                          (major > kMinCipherMajor || (major == kMinCipherMajor && minor >= kMinCipherMinor));
    if (sqlite3_libversion_number() < kMinSqlite || !cipherOk)
        s.problem = "Form databases cannot be opened: the program was built with " + s.version +
                    ", and it needs SQLite 3.15 and SQLCipher 3.4 or newer.";
    return s;
}

const EngineState& Engine()
{
    static const EngineState state = ProbeEngine();
    return state;
}

std::string PathUtf8(const std::filesystem::path& path)
{
    return path.string();
}

// The files the program's databases have open, by device and inode (one file
// under two names is one file), with the number of connections and whether
// one of them holds the file alone.
struct OpenFiles {
    struct Users {
        int count = 0;
        bool exclusive = false;
    };
    std::mutex mutex;
    std::map<std::pair<std::uint64_t, std::uint64_t>, Users> files;
};

OpenFiles& Registry()
{
    static OpenFiles registry;
    return registry;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> FileIdOf(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>(st.st_dev, st.st_ino);
}

Error InUse(const std::filesystem::path& path)
{
    return Error("Could not use '" + path.string() + "'; file already in use.");
}

} // namespace

bool IsFileInUse(const std::filesystem::path& path)
{
    const auto id = FileIdOf(path);
    if (!id)
        return false;
    OpenFiles& r = Registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.files.find(*id);
    return it != r.files.end() && it->second.count > 0;
}

std::string CheckEngineVersion()
{
    return Engine().problem;
}

std::string EngineVersionText()
{
    return Engine().version;
}

std::string QuoteIdentifier(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        throw Error("The name \"" + std::string(name.substr(0, name.find('\0'))) + "\" holds a null character.");
    std::string out = "\"";
    for (char c : Cp1252ToUtf8(name)) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

// ---- the database ---------------------------------------------------------

Database::Database() = default;

Database::~Database()
{
    Close();
}

void Database::OpenFile(const std::filesystem::path& path, std::string_view password, int flags)
{
    Close();
    if (!Engine().problem.empty())
        throw Error(Engine().problem);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(PathUtf8(path).c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw Error(message);
    }
    try {
        if (!password.empty()) {
            const std::string key = Cp1252ToUtf8(password);
            if (sqlite3_key(db, key.data(), static_cast<int>(key.size())) != SQLITE_OK)
                ThrowEngineError(db);
        }
        sqlite3_busy_timeout(db, 2000);
        AddNoCaseCollation(db);
        // Reading the schema proves the key: a wrong one reads as no database.
        Statement probe(db, "SELECT count(*) FROM sqlite_master");
        probe.Step();
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    m_db = db;
    m_path = path;
    ++m_openings;
    // Every rollback, the engine's own after an error too.
    sqlite3_rollback_hook(
        m_db, [](void* self) { ++static_cast<Database*>(self)->m_rollbacks; }, this);
}

void Database::Register(bool exclusive)
{
    const auto id = FileIdOf(m_path);
    if (!id)
        return;
    OpenFiles& r = Registry();
    std::lock_guard lock(r.mutex);
    OpenFiles::Users& users = r.files[*id];
    if (users.exclusive || (exclusive && users.count > 0)) {
        if (users.count == 0)
            r.files.erase(*id);
        throw InUse(m_path);
    }
    ++users.count;
    users.exclusive = exclusive;
    m_fileId = *id;
    m_registered = true;
}

void Database::Unregister() noexcept
{
    if (!m_registered)
        return;
    m_registered = false;
    OpenFiles& r = Registry();
    std::lock_guard lock(r.mutex);
    // A file held alone has one connection, so the entry goes with it.
    const auto it = r.files.find(m_fileId);
    if (it != r.files.end() && --it->second.count <= 0)
        r.files.erase(it);
}

void Database::Create(const std::filesystem::path& path, std::string_view password)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        throw Error("Database already exists.");
    OpenFile(path, password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        Exec("PRAGMA user_version = 0"); // writes the first page: the file exists from here on
        Register(false);
    } catch (...) {
        Close();
        std::filesystem::remove(path, ec);
        throw;
    }
}

void Database::Open(const std::filesystem::path& path, std::string_view password, bool exclusive, bool readOnly)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw Error("Could not find file '" + path.string() + "'.");
    OpenFile(path, IsPlainDatabaseFile(path) ? std::string_view() : password,
             readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    try {
        Register(exclusive);
    } catch (...) {
        Close();
        throw;
    }
    if (exclusive) {
        try {
            Exec("PRAGMA locking_mode = EXCLUSIVE");
            Exec(readOnly ? "BEGIN; SELECT count(*) FROM sqlite_master; COMMIT" : "BEGIN EXCLUSIVE; COMMIT");
        } catch (...) {
            Close();
            throw;
        }
    }
}

void Database::Close() noexcept
{
    Unregister();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Database::Exec(const char* sql) const
{
    if (!m_db)
        throw Error("The database is not open.");
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(m_db);
        sqlite3_free(message);
        throw Error(text);
    }
}

std::vector<std::string> Database::TableNames() const
{
    if (!m_db)
        throw Error("The database is not open.");
    Statement st(m_db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                       "ESCAPE '\\' ORDER BY rowid");
    std::vector<std::string> names;
    while (st.Step())
        names.push_back(Utf8ToCp1252(st.ColumnUtf8(0)));
    return names;
}

bool Database::HasTable(std::string_view name) const
{
    for (const std::string& t : TableNames())
        if (Cp1252EqualNoCase(t, name))
            return true;
    return false;
}

std::vector<std::pair<std::string, std::string>> Database::DeclaredColumns(std::string_view table) const
{
    if (!m_db)
        throw Error("The database is not open.");
    Statement st(m_db, "PRAGMA table_info(" + QuoteIdentifier(table) + ")");
    std::vector<std::pair<std::string, std::string>> columns;
    while (st.Step())
        columns.emplace_back(Utf8ToCp1252(st.ColumnUtf8(1)), Utf8ToCp1252(st.ColumnUtf8(2)));
    if (columns.empty())
        throw Error("Cannot find the table '" + std::string(table) + "'.");
    return columns;
}

std::vector<FieldInfo> Database::TableFields(std::string_view table) const
{
    DeclaredColumns(table); // an error when there is no such table
    Statement st(m_db, "PRAGMA table_info(" + QuoteIdentifier(table) + ")");
    std::vector<FieldInfo> fields;
    while (st.Step()) {
        FieldInfo f = FieldFromDeclared(Utf8ToCp1252(st.ColumnUtf8(1)), Utf8ToCp1252(st.ColumnUtf8(2)));
        f.required = st.ColumnInt(3) != 0;
        if (st.ColumnType(4) != SQLITE_NULL && f.type == dbGUID)
            f.defaultValue = "GenGUID()";
        f.allowZeroLength = f.type == dbText || f.type == dbMemo;
        fields.push_back(std::move(f));
    }
    return fields;
}

void Database::CreateTable(std::string_view name, const std::vector<FieldInfo>& fields)
{
    if (!m_db)
        throw Error("The database is not open.");
    std::string sql = "CREATE TABLE " + QuoteIdentifier(name) + " (";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& f = fields[i];
        for (std::size_t j = 0; j < i; ++j)
            if (Cp1252EqualNoCase(fields[j].name, f.name))
                throw Error("Field '" + f.name + "' already exists in table '" + std::string(name) + "'.");
        if (i)
            sql += ", ";
        sql += QuoteIdentifier(f.name) + " " + DeclaredType(f.type, f.size);
        if (f.required)
            sql += " NOT NULL";
        if (f.defaultValue == "GenGUID()")
            sql += std::string(" DEFAULT ") + kGuidDefault;
        else if (!f.defaultValue.empty())
            throw Error("The default value " + f.defaultValue + " is not supported.");
    }
    sql += ")";
    Exec(sql.c_str());
}

void Database::DeleteTable(std::string_view name)
{
    Exec(("DROP TABLE " + QuoteIdentifier(name)).c_str());
}

void Database::RenameTable(std::string_view from, std::string_view to)
{
    Exec(("ALTER TABLE " + QuoteIdentifier(from) + " RENAME TO " + QuoteIdentifier(to)).c_str());
}

void Database::IndexColumn(std::string_view table, std::string_view column)
{
    const std::string index = std::string(table) + "_" + std::string(column);
    Exec(("CREATE INDEX IF NOT EXISTS " + QuoteIdentifier(index) + " ON " + QuoteIdentifier(table) + " (" +
          QuoteIdentifier(column) + ")")
             .c_str());
}

void Database::RequireFileUnchanged() const
{
    if (m_registered && FileIdOf(m_path) != m_fileId)
        throw Error("The database file was replaced by another program run; close it and open it again.");
}

void Database::BeginTrans()
{
    RequireFileUnchanged();
    // Every transaction here writes, and most read first (the next record
    // number). The write lock is taken at the start, where a save of another
    // run makes this one wait its turn under the busy timeout; taken later,
    // after a read, the engine would refuse it at once.
    Exec("BEGIN IMMEDIATE");
    // A save that waited here for another run's password change finds the
    // file it opened replaced once it has its turn.
    try {
        RequireFileUnchanged();
    } catch (...) {
        Rollback();
        throw;
    }
}

void Database::CommitTrans()
{
    RequireFileUnchanged();
    Exec("COMMIT");
}

void Database::Rollback() noexcept
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Database::InTransaction() const noexcept
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

Database::ChangeMark Database::Mark() const
{
    if (!m_db)
        throw Error("The database is not open.");
    auto pragma = [this](const char* name) {
        Statement st(m_db, std::string("PRAGMA ") + name);
        return st.Step() ? st.ColumnInt(0) : 0;
    };
    return {m_openings, m_rollbacks, pragma("data_version"), pragma("schema_version"), sqlite3_total_changes(m_db)};
}

std::unique_ptr<Recordset> Database::OpenRecordset(std::string_view table, std::string_view orderBy)
{
    if (!m_db)
        throw Error("The database is not open.");
    return std::make_unique<Recordset>(*this, std::string(table), std::string(orderBy));
}

// ---- a new password -------------------------------------------------------

namespace {

std::filesystem::path TemporaryBeside(const std::filesystem::path& path)
{
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    for (;;) {
        std::filesystem::path p = path;
        p += ".rekey-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        if (!std::filesystem::exists(p, ec))
            return p;
    }
}

} // namespace

bool IsPlainDatabaseFile(const std::filesystem::path& path)
{
    static constexpr std::string_view kPlainHeader{"SQLite format 3\0", 16};
    std::array<char, kPlainHeader.size()> header{};
    // Read through the engine: a plain opening closed here would drop the
    // locks of every connection of this run to the file.
    EngineFile file;
    return !file.Open(path, false) && !file.Read(header.data(), header.size(), 0) &&
           std::string_view(header.data(), header.size()) == kPlainHeader;
}

void ChangeDatabasePassword(const std::filesystem::path& path, std::string_view oldPassword,
                            std::string_view newPassword)
{
    // The copy takes the place of the file itself: a link to it stays a link.
    const std::optional<std::filesystem::path> resolved = ResolveFileLinks(path);
    if (!resolved)
        throw Error("The links of " + path.string() + " go round in a circle or cannot be read.");
    const std::filesystem::path& file = *resolved;
    // Held alone from here until the new file stands in its place: a save of
    // another run waits for it, then finds the file replaced and is refused,
    // instead of writing into the old file after the copy was made.
    Database source;
    source.Open(file, oldPassword, true);
    // A plain file opens with any password: one asked to have a password is
    // given it even when the old one asked for is the same.
    if (oldPassword == newPassword && (newPassword.empty() || !IsPlainDatabaseFile(file)))
        return;
    const std::filesystem::path temp = TemporaryBeside(file);
    std::error_code ec;
    try {
        // An empty file is an empty database: the copy needs no right to create files.
        std::ofstream(temp, std::ios::binary).close();
        {
            Statement attach(source.Handle(), "ATTACH DATABASE ? AS rekeyed KEY ?");
            attach.BindUtf8(1, PathUtf8(temp));
            attach.BindUtf8(2, Cp1252ToUtf8(newPassword));
            attach.Run();
        }
        source.Exec("SELECT sqlcipher_export('rekeyed')");
        {
            // The export leaves the schema version behind; the copy takes it along.
            Statement version(source.Handle(), "PRAGMA main.user_version");
            const std::int64_t v = version.Step() ? version.ColumnInt(0) : 0;
            source.Exec(("PRAGMA rekeyed.user_version = " + std::to_string(v)).c_str());
        }
        source.Exec("DETACH DATABASE rekeyed");
        Database check;
        check.Open(temp, newPassword);
        check.Close();
        // A plain file would open with the new password too.
        if (IsPlainDatabaseFile(temp) != newPassword.empty())
            throw Error("The database could not be given its new password.");
        const auto perms = std::filesystem::status(file, ec).permissions();
        if (!ec)
            std::filesystem::permissions(temp, perms, ec);
        std::filesystem::rename(temp, file);
    } catch (const std::filesystem::filesystem_error& e) {
        std::filesystem::remove(temp, ec);
        throw Error(e.code().message());
    } catch (...) {
        std::filesystem::remove(temp, ec);
        throw;
    }
    // The old file goes only now (source closes it on an error too, after
    // the copy is removed).
    source.Close();
}

} // namespace db
