// An exclusive lock that runs of the program take before they read, change
// and replace a file that several of them may write, so that each starts from
// the file the other one left. The lock is an advisory flock on NAME.lock
// beside the file the target path finally names (links followed, see
// ResolveFileLinks); the target's folder is made when missing. Taking it waits
// for as long as another run holds it (a wait broken by a signal is taken up
// again); it is released when the lock goes out of scope, or when the process
// ends, so a lock file left behind holds nothing. The lock file stays, empty.
// Where no lock file can be made (a folder that may not be written, say) the
// lock holds nothing and the caller goes ahead unlocked, as before there was
// any lock.
#pragma once

#include <filesystem>

class FileLock {
public:
    explicit FileLock(const std::filesystem::path& target);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Whether the lock is held (false when no lock file could be made).
    bool Held() const noexcept { return m_fd != -1; }

private:
    int m_fd = -1;
};
