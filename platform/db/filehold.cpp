/*
 * Takes and releases the engine's exclusive lock on a database file and copies the file while it
 * is held. Take opens the file through EngineFile for writing and climbs the engine's lock levels,
 * retrying until its deadline and dropping every lock between tries. Release unlocks first and
 * then closes the opening. CopyToNewFile needs the lock: it reads through the engine's opening and
 * writes with POSIX calls into a newly created file, then gives that file the held file's mode.
 */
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

// The pause between lock tries.
constexpr auto kRetryAfter = std::chrono::milliseconds(10);

std::error_code Errno(int error)
{
    // An errno of 0 becomes EIO, so a failure never reads as success.
    return {error != 0 ? error : EIO, std::generic_category()};
}

} // namespace

FileHold::~FileHold()
{
    Release();
}

void FileHold::Release() noexcept
{
    // Unlocked while the opening is still there, before EngineFile::Close drops it.
    if (m_held)
        m_file.File()->pMethods->xUnlock(m_file.File(), SQLITE_LOCK_NONE);
    m_held = false;
    m_file.Close();
    m_path.clear();
}

std::error_code FileHold::Take(const std::filesystem::path& path, std::chrono::milliseconds wait)
{
    Release();
    // Only a reader's lock can be had on a file the engine may only read.
    if (const std::error_code reason = m_file.Open(path, true))
        return reason;
    sqlite3_file* const file = m_file.File();
    // Step by step as a commit locks: shared, reserved (one writer), pending
    // (no new reader) and exclusive once the readers are done.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // With a wait of 0 this is already true, so Take makes one try and returns busy if it fails.
    const auto waited = [&] { return std::chrono::steady_clock::now() >= deadline; };
    int rc = SQLITE_OK;
    for (;;) {
        rc = file->pMethods->xLock(file, SQLITE_LOCK_SHARED);
        if (rc == SQLITE_OK)
            rc = file->pMethods->xLock(file, SQLITE_LOCK_RESERVED);
        // Once reserved is held, the first exclusive try takes pending, and later tries wait for
        // the readers to finish.
        while (rc == SQLITE_OK && (rc = file->pMethods->xLock(file, SQLITE_LOCK_EXCLUSIVE)) == SQLITE_BUSY && !waited())
            std::this_thread::sleep_for(kRetryAfter);
        if (rc == SQLITE_OK) {
            m_held = true;
            m_path = path;
            return {};
        }
        // A writer under way needs the file to itself to commit: nothing of
        // the lock stays while waiting for it.
        file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
        // Any error other than busy stops at once and is returned as io_error.
        if (rc != SQLITE_BUSY || waited())
            break;
        std::this_thread::sleep_for(kRetryAfter);
    }
    m_file.Close();
    return rc == SQLITE_BUSY ? std::make_error_code(std::errc::device_or_resource_busy)
                             : std::make_error_code(std::errc::io_error);
}

std::error_code FileHold::CopyToNewFile(const std::filesystem::path& to) const
{
    if (!m_held)
        return std::make_error_code(std::errc::bad_file_descriptor);
    struct stat held {};
    // The mode is taken from the entry at the path; stat follows symbolic links to the file they
    // name.
    if (::stat(m_path.c_str(), &held) != 0)
        return Errno(errno);
    // O_EXCL refuses an existing entry; mode 0600 holds until fchmod sets the held file's mode.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
    if (out < 0)
        return Errno(errno);
    std::int64_t size = 0;
    std::error_code reason = m_file.Size(size);
    std::vector<char> buffer(64 * 1024);
    for (std::int64_t at = 0; !reason && at < size;) {
        // Chunks of at most 64 KiB: a size of 100000 is read as 65536 bytes and then 34464.
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), size - at));
        if ((reason = m_file.Read(buffer.data(), n, at)))
            break;
        for (std::size_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer.data() + written, n - written);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                reason = Errno(errno);
                break;
            }
            written += static_cast<std::size_t>(w);
        }
        at += static_cast<std::int64_t>(n);
    }
    // Only the permission bits are copied, including setuid, setgid and sticky.
    if (!reason && ::fchmod(out, held.st_mode & 07777) != 0)
        reason = Errno(errno);
    if (::close(out) != 0 && !reason)
        reason = Errno(errno);
    if (reason)
        ::unlink(to.c_str()); // made new for this copy
    return reason;
}

} // namespace db
