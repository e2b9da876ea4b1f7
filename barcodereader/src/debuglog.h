// The optional debug log: a text file named by parameter 12, opened for
// appending without waiting (a named pipe nobody reads is refused at once).
// Every write is a no-op while no log is open.
#pragma once

#include <cstdio>

namespace stavik {

class DebugLog {
public:
    DebugLog() = default;
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;
    ~DebugLog() { Close(); }

    // Closes an open log first; false when the file cannot be opened.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const noexcept { return m_file != nullptr; }

    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Flush();

private:
    std::FILE* m_file = nullptr;
};

} // namespace stavik
