// A database file held against every writer while it moves: the engine's own
// exclusive lock on the file, taken through the engine as a commit takes it,
// so every connection to the file, of this run or another, sees it. While it
// is held no connection reads or writes the file: a save waits for it under
// its busy timeout, and one that finds the file moved or removed once it is
// released is refused instead of writing into it.
//
// The lock is taken without reading the file, so a file with a password is
// held without its password, and a file that is no database at all is held
// too. Taking it needs the right to write the file.
//
// A lock of this kind belongs to the whole process and goes when the process
// closes any opening of the file (the engine keeps its own openings from
// that, enginefile.h), so while it is held the file is read only through the
// hold (CopyToNewFile) or the engine, never opened otherwise.
#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/db/enginefile.h"

namespace db {

class FileHold {
public:
    FileHold() = default;
    // Releases the lock held.
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    // Takes the lock of the file at path (a file held before is released
    // first), trying again while another connection reads or writes the file
    // until wait has passed; a connection waiting for the file meanwhile is
    // not kept waiting by a try that fails. Then device_or_resource_busy, or
    // the reason the file cannot be opened for writing or locked; none when
    // the lock is held.
    std::error_code Take(const std::filesystem::path& path, std::chrono::milliseconds wait);
    void Release() noexcept;
    bool Held() const noexcept { return m_held; }

    // Copies the held file, its bytes as they are on the disk, into a new
    // file at to (never over an entry: file_exists then) with the held file's
    // permissions. A copy that fails is removed; the reason is returned.
    std::error_code CopyToNewFile(const std::filesystem::path& to) const;

private:
    EngineFile m_file; // locked while held
    bool m_held = false;
    std::filesystem::path m_path;
};

} // namespace db
