// Character sets of the trainable classifiers: the loaded set (CCharSet), the
// store of loaded sets that the application owns, the set files with their
// reader and their writers, and the names the program knows.
//
// A set file (".icr" under charSets/Secondary for the secondary classifier,
// ".icd" under charSets/Tertiary for the tertiary) holds the set name, flags
// (1 Extended, 2 Standard Font), a header value (1.0), the class count, the
// engine code (2 or 4) and that many class records laid out as in a training
// file, and nothing after them. Sets are identified by name (exact,
// case-sensitive) and engine code.
//
// Loading checks the whole file (engine code of its folder, every record, the
// class count against the bytes there are, nothing left over); a missing file
// is no error, a damaged one is skipped with a message naming it and loading
// goes on. Writing goes through a temporary file, so a failed write leaves
// the set file that was there.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "processing/charclass.h"

namespace processing {

// The fifteen set names, in the order the Write Character Set dialog lists them.
inline constexpr std::array<std::string_view, 15> kCharSetNames = {
    "Digits",
    "Standard Font Digits",
    "Uppercase Letters",
    "Extended Uppercase Letters",
    "Standard Font Uppercase Letters",
    "Standard Font Extended Uppercase Letters",
    "Lowercase Letters",
    "Extended Lowercase Letters",
    "Standard Font Lowercase Letters",
    "Standard Font Extended Lowercase Letters",
    "Punctuation",
    "Standard Font Punctuation",
    "Email Punctuation",
    "Number Punctuation",
    "Float Punctuation",
};

// The sets loaded at start-up for each engine, in load order.
inline constexpr std::array<std::string_view, 14> kStartupCharSetNames = {
    "Digits",
    "Standard Font Digits",
    "Uppercase Letters",
    "Standard Font Uppercase Letters",
    "Extended Uppercase Letters",
    "Standard Font Extended Uppercase Letters",
    "Lowercase Letters",
    "Standard Font Lowercase Letters",
    "Extended Lowercase Letters",
    "Standard Font Extended Lowercase Letters",
    "Punctuation",
    "Email Punctuation",
    "Number Punctuation",
    "Float Punctuation",
};

// The flags the writer of an engine stores for a set name: 1 for the
// Extended letter sets, 2 for the Standard Font sets (the punctuation one
// only in the secondary's), 0 for the rest.
int CharSetFlags(int engine, std::string_view setName) noexcept;

// The folder and file of a set: the program folder's charSets/Secondary and
// name.icr for engine 2, charSets/Tertiary and name.icd for engine 4.
std::filesystem::path CharSetFolder(int engine);
std::filesystem::path CharSetPath(int engine, std::string_view setName);

class CCharSet {
public:
    std::string m_name;
    int m_flags = 0;
    int m_classCount = 0;
    double m_headerValue = 1.0;
    int m_engine = 0;
    std::vector<CSecondaryCharClass> m_secondaryClasses; // engine 2, in file order
    std::vector<CTertiaryCharClass> m_tertiaryClasses;   // engine 4, in file order
};

// Parses a whole set file of the given engine; throws ArchiveError when it
// is damaged, belongs to the other classifier or has bytes after its records.
CCharSet ReadCharSet(std::span<const BYTE> bytes, int engine);
// The bytes of a set file.
template <class Record>
std::vector<BYTE> CharSetFileBytes(std::string_view setName, int flags, std::span<const Record> records);

// The loaded sets, in load order. Not copyable; the application owns one.
class CCharSetStore {
public:
    CCharSetStore() = default;
    CCharSetStore(const CCharSetStore&) = delete;
    CCharSetStore& operator=(const CCharSetStore&) = delete;

    // FindCharSet: the first set of that name and engine, or null.
    const CCharSet* Find(std::string_view name, int engine) const noexcept;

    enum class LoadResult { Loaded, AlreadyLoaded, Missing, Damaged };
    // LoadCharSet: loads the set file of that name and engine from folder
    // (default: the program's set folder of the engine) unless the set is
    // loaded. A damaged file is reported through the message service and
    // skipped. The set keeps the name stored in the file; when a set of that
    // name and engine is already loaded the file adds nothing.
    LoadResult Load(int engine, std::string_view name);
    LoadResult Load(int engine, std::string_view name, const std::filesystem::path& folder);
    // Loads the start-up sets, those of engine 2 first, then those of engine 4.
    void LoadStartupSets();
    // UnloadCharSets: removes the first set of that name and engine; an empty
    // name removes every set of the engine, engine -1 matches both engines.
    void Unload(int engine, std::string_view name);
    // Adds a set read elsewhere (unless one of its name and engine is loaded).
    void Add(CCharSet set);

    const std::vector<std::unique_ptr<CCharSet>>& Sets() const noexcept { return m_sets; }

private:
    std::vector<std::unique_ptr<CCharSet>> m_sets;
};

// The writers (WriteSecondaryCharSet, WriteTertiaryCharSet): joins the
// training files, in list order, into the engine's set file setName in
// folder (default: the program's set folder), then reloads the set in store.
// Every training file is read whole and checked first; nothing is written
// when one cannot be read or is not a training file of this engine. False
// with the reason in error.
bool WriteCharSet(CCharSetStore& store, int engine, std::string_view setName,
                  std::span<const std::filesystem::path> trainingFiles, std::string& error);
bool WriteCharSet(CCharSetStore& store, int engine, std::string_view setName,
                  std::span<const std::filesystem::path> trainingFiles, const std::filesystem::path& folder,
                  std::string& error);

// Writes a set file from records already in memory (the developer tool that
// builds the shipped sets); false with the reason in error.
template <class Record>
bool WriteCharSetFile(const std::filesystem::path& path, std::string_view setName, std::span<const Record> records,
                      std::string& error);

} // namespace processing
