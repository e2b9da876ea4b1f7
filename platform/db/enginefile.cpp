#include "platform/db/enginefile.h"

#include <cerrno>
#include <limits>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace db {

EngineFile::~EngineFile()
{
    Close();
}

void EngineFile::Close() noexcept
{
    m_file = nullptr;
    // The engine closes the opening itself only once no connection of this
    // run holds a lock on the file any more.
    sqlite3_close(m_db);
    m_db = nullptr;
}

std::error_code EngineFile::Open(const std::filesystem::path& path, bool writable)
{
    Close();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        const int error = db ? sqlite3_system_errno(db) : ENOMEM;
        sqlite3_close(db);
        return {error != 0 ? error : EIO, std::generic_category()};
    }
    sqlite3_file* file = nullptr;
    // The engine opens a file it may not write for reading only.
    std::error_code reason;
    if (writable && sqlite3_db_readonly(db, "main") != 0)
        reason = std::make_error_code(std::errc::permission_denied);
    else if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
             !file->pMethods)
        reason = std::make_error_code(std::errc::io_error);
    if (reason) {
        sqlite3_close(db);
        return reason;
    }
    m_db = db;
    m_file = file;
    return {};
}

std::error_code EngineFile::Size(std::int64_t& bytes) const
{
    sqlite3_int64 size = 0;
    if (!m_file)
        return std::make_error_code(std::errc::bad_file_descriptor);
    if (m_file->pMethods->xFileSize(m_file, &size) != SQLITE_OK)
        return std::make_error_code(std::errc::io_error);
    bytes = size;
    return {};
}

std::error_code EngineFile::Read(void* to, std::size_t size, std::int64_t at) const
{
    if (!m_file)
        return std::make_error_code(std::errc::bad_file_descriptor);
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::make_error_code(std::errc::invalid_argument);
    // A read past the end is filled with zeros and said short: not the file's bytes.
    if (m_file->pMethods->xRead(m_file, to, static_cast<int>(size), at) != SQLITE_OK)
        return std::make_error_code(std::errc::io_error);
    return {};
}

} // namespace db
