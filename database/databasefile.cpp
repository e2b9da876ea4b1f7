/*
 * Turns a form's database name into a path only when the name is a single plain file name, finds a
 * free name for setting an old database aside, and renames a database after opening it once under
 * its old name.
 */
#include "database/databasefile.h"

#include <system_error>

#include "common/programfolder.h"
#include "platform/db/database.h"
#include "platform/safefile.h"

namespace formdb {

bool IsPlainDatabaseName(std::string_view name) noexcept
{
    // "." and ".." would name the folder itself or its parent.
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
    return true;
}

std::optional<std::filesystem::path> DatabaseFilePath(std::string_view folder, std::string_view name)
{
    if (!IsPlainDatabaseName(name))
        return std::nullopt;
    return PathFromText(folder) / PathFromText(std::string(name) + ".mdb");
}

std::string BadDatabaseNameMessage(std::string_view name)
{
    return "The database name \"" + std::string(name) +
           "\" of this form cannot be used as a file name in the database folder.\n"
           "Please give the form a database name without \"/\", \"\\\" or control characters.";
}

std::filesystem::path UnusedOldDatabasePath(const std::filesystem::path& folder, std::string_view name)
{
    std::error_code ec;
    for (int n = 1;; ++n) {
        // n = 1 gives "_old.mdb" and n = 2 gives "_old2.mdb"; the loop has no bound and ends at
        // the first free name.
        const std::string suffix = n == 1 ? "_old.mdb" : "_old" + std::to_string(n) + ".mdb";
        std::filesystem::path p = folder / PathFromText(std::string(name) + suffix);
        // symlink_status counts a dangling link as a taken name.
        if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec)))
            return p;
    }
}


std::string RenameDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to,
                               std::string_view password)
{
    try {
        // The database closes at the end of the try block, before the file is moved.
        db::Database database;
        database.Open(from, password);
    } catch (const db::Error& e) {
        return e.Description();
    }
    std::error_code ec;
    // Leftovers are removed only when nothing stands at the new name.
    if (!std::filesystem::exists(std::filesystem::symlink_status(to, ec)))
        for (const char* suffix : {kJournalSuffix, kWalSuffix}) {
            std::filesystem::path left = to;
            left += suffix;
            std::filesystem::remove(left, ec);
        }
    ec = MoveWithoutReplacing(from, to);
    return ec ? ec.message() : std::string();
}

} // namespace formdb
