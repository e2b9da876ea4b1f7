#include "debuglog.h"

#include <cstdarg>

#include <fcntl.h>
#include <unistd.h>

namespace stavik {

bool DebugLog::Open(const char* path)
{
    Close();
    // Appends to the file, made when missing. Opening does not wait: a named
    // pipe nobody reads is refused at once, as a log that cannot be opened;
    // a terminal, /dev/stderr or a pipe with a reader is written as a file.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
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
