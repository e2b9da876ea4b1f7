/*
 * Takes an exclusive flock on NAME.lock beside the link-resolved target when constructed and drops
 * it by closing the descriptor when destroyed; an m_fd of -1 means no lock is held.
 */
#include "platform/filelock.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/safefile.h"

FileLock::FileLock(const std::filesystem::path& target)
{
    std::error_code ec;
    // A folder that cannot be made is not reported here; the open below then fails and the lock
    // stays unheld.
    std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::path name = ResolveFileLinks(target).value_or(target);
    name += ".lock";
    m_fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd == -1)
        return;
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) { // no lock to be had on this file system
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

FileLock::~FileLock()
{
    if (m_fd != -1)
        ::close(m_fd); // releases the lock
}
