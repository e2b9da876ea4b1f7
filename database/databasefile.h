// Where a form's database lies: the database name with ".mdb" in the
// database folder. The name comes from the form file, so it becomes a path
// only when it is a plain file name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace formdb {

// True for a name that stays inside its folder: not empty, not "." or "..",
// without '/', '\\' or control characters.
bool IsPlainDatabaseName(std::string_view name) noexcept;

// folder (program text) joined with name + ".mdb"; nothing for a name that
// is not plain.
std::optional<std::filesystem::path> DatabaseFilePath(std::string_view folder, std::string_view name);

// Named as a database file followed by this, SQLite keeps its rollback
// journal beside it: after a crash it holds what undoes an unfinished
// transaction, so it belongs with the database wherever that goes.
inline constexpr const char* kJournalSuffix = "-journal";

// Named so, SQLite keeps the write-ahead log of a database switched to that
// mode (by hand or by another tool: the file is a plain SQLite file). Until
// a checkpoint copies them over, saves already committed live only there, so
// it too goes with the database wherever that goes. Its "-shm" index is built
// anew from the log and may stay behind.
inline constexpr const char* kWalSuffix = "-wal";

// The message for a database name that cannot be a file name.
std::string BadDatabaseNameMessage(std::string_view name);

// A name beside path, for moving an old database aside: the database name
// followed by "_old.mdb", or "_old2.mdb", "_old3.mdb"... when that exists,
// so no earlier copy is ever replaced.
std::filesystem::path UnusedOldDatabasePath(const std::filesystem::path& folder, std::string_view name);

// Renames a database file that no database of the program has open. It is
// opened under its own name first, with its password, which rolls back a
// transaction a crash left in its journal, or takes into the file the saves a
// crash left in its write-ahead log: either belongs to that name and would be
// lost with it. A journal or log left at the new name without its database is
// removed, so it is never played into this one. A file that has the new name
// already, even one another run put there a moment ago, is never replaced. An
// empty text when done, else what failed (the file then keeps its name).
std::string RenameDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to,
                               std::string_view password);

} // namespace formdb
