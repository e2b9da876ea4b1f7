#include "debuglog.h"

#include <cstdarg>

namespace stavik {

bool DebugLog::Open(const char* path)
{
    Close();
    m_file = std::fopen(path, "a");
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
