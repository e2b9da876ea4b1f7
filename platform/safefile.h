// Replacing a file safely: the new content goes to a temporary file beside the
// target and takes the target's place only once all of it is on the disk, so
// a failed save never destroys the file that was there. A file the user may
// not write is refused, as opening it for writing would refuse it.
//
// A target that is a symbolic link (or a chain of them) is written through:
// the file it finally names is replaced and the links stay. A target that
// exists and is no regular file (a named pipe, a device, standard output) is
// written into as it stands, never replaced. The writer ignores
// the file-size signal (SIGXFSZ) process-wide from its first use, so a write
// beyond the process's file-size limit fails with EFBIG like any other write
// error instead of ending the program.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>

// How writing a file through a temporary file ended.
enum class FileReplace { Done, CannotCreate, WriterFailed, WriteError, CannotReplace };
// Writes a file through a temporary file of its own unique name in the
// folder of the file the path finally names (links followed), renamed over
// that file only when write returned true and every byte reached the disk;
// otherwise the target is untouched and the temporary file removed. A dangling
// link gets the file it points to. The new file keeps the permissions of the
// file it replaces (else the usual ones for a new file). An existing file the
// user may not write is not replaced (CannotCreate, errno set), although its
// folder would allow the rename.
// A path that names (through its links) an existing file that is no regular
// file is opened for writing and written straight into: no temporary file,
// no rename, so a pipe stays a pipe and a device a device; what the writer
// wrote before a failure has then already gone there.
// WriterFailed: write returned false on a sound stream; WriteError: the stream
// failed (disk full, file-size limit, ...), whatever write returned.
// The temporary file's name carries the writing host and process; each save
// first removes the temporaries of the same target that a process of this
// host left when it died mid-save (killed, crashed). Those of a live process,
// or of another host, stay.
FileReplace WriteFileReplacing(const std::filesystem::path& path, const std::function<bool(std::FILE*)>& write);

// One replacing write held open, for content that is written piece by piece
// over time rather than by one call: the file is opened as WriteFileReplacing
// opens it (same temporary file, links, permissions, clearing of dead
// temporaries, and a file that is no regular file written straight into),
// written through File(), and takes the target's place only on Commit. Until
// then the target is as it was; abandoned or destroyed without Commit, the
// temporary file is removed. A process killed meanwhile leaves only its
// temporary file, which the next save of the target clears.
class ReplacingFile {
public:
    // Opens the file to write; File() is null when that failed (errno set).
    explicit ReplacingFile(const std::filesystem::path& path);
    // Abandons the writing unless it was committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The stream to write into; null when the file could not be opened or
    // the writing has ended.
    std::FILE* File() const noexcept { return m_file; }
    // Flushes the stream, puts every byte on the disk and renames the
    // temporary file over the target. Done, CannotCreate when nothing was
    // opened, WriteError when the stream failed, CannotReplace when the
    // rename failed (errno set); the temporary file is gone either way.
    FileReplace Commit();
    // Closes and removes the temporary file; the target stays as it was.
    // errno is kept. Nothing when the writing has already ended.
    void Abandon();

private:
    std::filesystem::path m_target;
    std::string m_temp; // empty when written straight into the target
    std::FILE* m_file = nullptr;
};

// The same for bytes already in memory.
FileReplace WriteFileReplacing(const std::filesystem::path& path, std::span<const unsigned char> bytes);

// Copies the file source to path as WriteFileReplacing writes it, so a copy
// that fails leaves the file there as it was. The reason when the source
// cannot be read or the copy fails; none when it is done.
std::error_code CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& path);

// Gives from the name to, on the same file system, unless an entry has that
// name: then file_exists, and nothing moves (EXDEV across file systems).
std::error_code MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Puts on the disk what was written to the file or folder at path, as a save
// does before it counts as done: a file's bytes and times, a folder's entries
// (a file made, renamed or removed in it). The reason when path cannot be
// opened or the disk refuses; none when it is done.
std::error_code SyncToDisk(const std::filesystem::path& path);

// The file a path finally names: the path itself when its last part is no
// symbolic link, else where the link points, followed through a chain of links
// (relative links taken from the link's folder). For a dangling link, the path
// of the missing file. Nothing when the links loop or one cannot be read.
std::optional<std::filesystem::path> ResolveFileLinks(const std::filesystem::path& path);
