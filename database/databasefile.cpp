#include "database/databasefile.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "common/programfolder.h"
#include "platform/db/database.h"

namespace formdb {

bool IsPlainDatabaseName(std::string_view name) noexcept
{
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
        const std::string suffix = n == 1 ? "_old.mdb" : "_old" + std::to_string(n) + ".mdb";
        std::filesystem::path p = folder / PathFromText(std::string(name) + suffix);
        if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec)))
            return p;
    }
}

namespace {

// Gives from the name to unless a file has it: then EEXIST, and nothing moves.
std::error_code MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (const int error = errno; error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return {error, std::generic_category()};
    // A file system without that rename: a second name, then the first goes.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0)
            return {};
        const int error = errno;
        ::unlink(to.c_str());
        return {error, std::generic_category()};
    }
    if (const int error = errno; error != EPERM && error != ENOTSUP && error != ENOSYS)
        return {error, std::generic_category()};
    // Nor links (some network and user-space file systems): look, then rename.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec)))
        return std::make_error_code(std::errc::file_exists);
    std::filesystem::rename(from, to, ec);
    return ec;
}

} // namespace

std::string RenameDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to,
                               std::string_view password)
{
    try {
        db::Database database;
        database.Open(from, password);
    } catch (const db::Error& e) {
        return e.Description();
    }
    std::error_code ec;
    std::filesystem::path journal = to;
    journal += kJournalSuffix;
    if (!std::filesystem::exists(std::filesystem::symlink_status(to, ec)))
        std::filesystem::remove(journal, ec);
    ec = MoveWithoutReplacing(from, to);
    return ec ? ec.message() : std::string();
}

} // namespace formdb
