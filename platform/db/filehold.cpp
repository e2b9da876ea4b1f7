#include "platform/db/filehold.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace db {

namespace {

constexpr auto kRetryAfter = std::chrono::milliseconds(10);

std::error_code Errno(int error)
{
    return {error != 0 ? error : EIO, std::generic_category()};
}

} // namespace

FileHold::~FileHold()
{
    Release();
}

void FileHold::Release() noexcept
{
    if (m_file)
        m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
    m_file = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
    m_path.clear();
}

std::error_code FileHold::Take(const std::filesystem::path& path, std::chrono::milliseconds wait)
{
    Release();
    sqlite3* db = nullptr;
    // Opening reads nothing the password guards.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::error_code reason = Errno(db ? sqlite3_system_errno(db) : ENOMEM);
        sqlite3_close(db);
        return reason;
    }
    sqlite3_file* file = nullptr;
    // The engine opens a file it may not write for reading only, and only a
    // reader's lock can be had on that.
    if (sqlite3_db_readonly(db, "main") != 0 ||
        sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods) {
        sqlite3_close(db);
        return std::make_error_code(std::errc::permission_denied);
    }
    // Step by step as a commit locks: shared, reserved (one writer), pending
    // (no new reader) and exclusive once the readers are done.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const auto waited = [&] { return std::chrono::steady_clock::now() >= deadline; };
    int rc = SQLITE_OK;
    for (;;) {
        rc = file->pMethods->xLock(file, SQLITE_LOCK_SHARED);
        if (rc == SQLITE_OK)
            rc = file->pMethods->xLock(file, SQLITE_LOCK_RESERVED);
        while (rc == SQLITE_OK && (rc = file->pMethods->xLock(file, SQLITE_LOCK_EXCLUSIVE)) == SQLITE_BUSY && !waited())
            std::this_thread::sleep_for(kRetryAfter);
        if (rc == SQLITE_OK) {
            m_db = db;
            m_file = file;
            m_path = path;
            return {};
        }
        // A writer under way needs the file to itself to commit: nothing of
        // the lock stays while waiting for it.
        file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
        if (rc != SQLITE_BUSY || waited())
            break;
        std::this_thread::sleep_for(kRetryAfter);
    }
    sqlite3_close(db);
    return rc == SQLITE_BUSY ? std::make_error_code(std::errc::device_or_resource_busy)
                             : std::make_error_code(std::errc::io_error);
}

std::error_code FileHold::CopyToNewFile(const std::filesystem::path& to) const
{
    if (!m_file)
        return std::make_error_code(std::errc::bad_file_descriptor);
    struct stat held {};
    if (::stat(m_path.c_str(), &held) != 0)
        return Errno(errno);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
    if (out < 0)
        return Errno(errno);
    std::error_code reason;
    sqlite3_int64 size = 0;
    if (m_file->pMethods->xFileSize(m_file, &size) != SQLITE_OK)
        reason = std::make_error_code(std::errc::io_error);
    std::vector<char> buffer(64 * 1024);
    for (sqlite3_int64 at = 0; !reason && at < size;) {
        const int n = static_cast<int>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer.size()), size - at));
        if (m_file->pMethods->xRead(m_file, buffer.data(), n, at) != SQLITE_OK) {
            reason = std::make_error_code(std::errc::io_error);
            break;
        }
        for (int written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer.data() + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                reason = Errno(errno);
                break;
            }
            written += static_cast<int>(w);
        }
        at += n;
    }
    if (!reason && ::fchmod(out, held.st_mode & 07777) != 0)
        reason = Errno(errno);
    if (::close(out) != 0 && !reason)
        reason = Errno(errno);
    if (reason)
        ::unlink(to.c_str()); // made new for this copy
    return reason;
}

} // namespace db
