// What seeding knows of the files it copies from the shipped data into the
// program folder, so that a newer version of a shipped file reaches a copy the
// user never changed and never one the user made their own.
//
// The record (".shipped" in the program folder) holds a line per shipped file:
// the SHA-256 of the shipped content, the size and modification time the
// shipped file had when it was last looked at, and its path below the shipped
// data ('/' between folders). While size and time are as recorded, the file
// is taken as unchanged without reading it. Lines that do not read as such
// are passed over.
//
// The list of earlier versions (".earlier-versions" beside the shipped data,
// "SHA256  path" lines as sha256sum writes them) names the versions shipped
// before folders kept a record, so that a folder made then can tell its
// untouched copies too. Neither file is ever copied as a program file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

inline constexpr const char* kShippedRecordName = ".shipped";
inline constexpr const char* kEarlierVersionsName = ".earlier-versions";

// A file's size and modification time (nanoseconds of the file clock).
struct FileStamp {
    std::uintmax_t size = 0;
    std::int64_t time = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a file; none (and ec set) when it cannot be seen.
std::optional<FileStamp> StampOf(const std::filesystem::path& file, std::error_code& ec);

// The SHA-256 of a file's content as 64 lower-case hex digits; none (and ec
// set) when it cannot be read whole.
std::optional<std::string> Sha256OfFile(const std::filesystem::path& file, std::error_code& ec);

struct ShippedFile {
    FileStamp stamp;    // of the shipped file when it was last looked at
    std::string sha256; // of its content then
};

class ShippedRecord {
public:
    // Reads the record; a missing file is an empty record. The reason when
    // the file is there but cannot be read (the record is then empty).
    std::error_code Load(const std::filesystem::path& file);
    // Writes the record through a temporary file renamed into place, so a
    // run reading it meanwhile finds the old record or the new one whole.
    std::error_code Save(const std::filesystem::path& file) const;

    const ShippedFile* Find(const std::string& relative) const;
    // A path holding a line break is not kept: it could not be read back.
    void Set(const std::string& relative, const ShippedFile& file);
    // Whether Set changed anything since Load.
    bool Changed() const { return m_changed; }

private:
    std::map<std::string, ShippedFile> m_files;
    bool m_changed = false;
};

class EarlierVersions {
public:
    // Reads the list; a missing file is an empty list. The reason when the
    // file is there but cannot be read (the list is then empty).
    std::error_code Load(const std::filesystem::path& file);
    bool Holds(const std::string& relative, const std::string& sha256) const;

private:
    std::set<std::pair<std::string, std::string>> m_versions; // path, SHA-256
};
