#include "debuglog.h"

#include <cstdarg>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stavik {

bool DebugLog::Open(const char* path)
{
    Close();
    // Appends to a regular file, made when missing. A named pipe or a device
    // is refused without waiting for its other end, as a log that cannot be
    // opened.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_file = ::fdopen(fd, "a");
    if (!m_file)
        ::close(fd);
    return m_file != nullptr;
}

void DebugLog::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void DebugLog::Printf(const char* format, ...)
{
    if (!m_file)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(m_file, format, args);
    va_end(args);
    // A log is read while its reader runs, or after the process died in the
    // middle of a read: every line is in the file as soon as it is written.
    std::fflush(m_file);
}

void DebugLog::Flush()
{
    if (m_file)
        std::fflush(m_file);
}

} // namespace stavik
