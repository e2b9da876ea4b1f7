// A file opened through the engine's own opening, for what the database
// layer reads of a database file byte for byte. A lock on a file belongs to
// the whole process and goes when the process closes any opening of it; the
// engine keeps an opening it closes while one of its connections holds a
// lock on the file until that lock goes. So a file this run may hold locks
// on (any database file) is read through here, never opened otherwise.
//
// Opening reads nothing, so a file with a password is opened without it,
// and so is a file that is no database at all. Reads are the bytes as they
// lie on the disk, taken with no lock: the caller holds the lock it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

struct sqlite3;
struct sqlite3_file;

namespace db {

class EngineFile {
public:
    EngineFile() = default;
    // Closes the file.
    ~EngineFile();
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;

    // Opens the existing file at path (a file open before is closed first),
    // for writing as well when writable is set. Then the reason it cannot be
    // (permission_denied when it may be read but not written), none when open.
    std::error_code Open(const std::filesystem::path& path, bool writable);
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_file != nullptr; }

    // The engine's opening, for its locks; null while closed.
    sqlite3_file* File() const noexcept { return m_file; }
    // The size of the file in bytes; an error while closed or when it cannot be had.
    std::error_code Size(std::int64_t& bytes) const;
    // Reads size bytes from offset at into to; an error for a read that
    // ends before them (the file is shorter) or fails.
    std::error_code Read(void* to, std::size_t size, std::int64_t at) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_file* m_file = nullptr;
};

} // namespace db
