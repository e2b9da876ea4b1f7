// Replacing a file safely: the new content goes to a temporary file beside the
// target and takes the target's place only once all of it is on the disk, so
// a failed save never destroys the file that was there.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>

// How writing a file through a temporary file ended.
enum class FileReplace { Done, CannotCreate, WriterFailed, WriteError, CannotReplace };
// Writes a file through a temporary file of its own unique name in the
// target's folder, renamed over the target only when write returned true and
// every byte reached the disk; otherwise the target is untouched and the
// temporary file removed. The new file keeps the permissions of the file it
// replaces (else the usual ones for a new file).
FileReplace WriteFileReplacing(const std::filesystem::path& path, const std::function<bool(std::FILE*)>& write);

// The same for bytes already in memory.
FileReplace WriteFileReplacing(const std::filesystem::path& path, std::span<const unsigned char> bytes);
