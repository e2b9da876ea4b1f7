/*
 * Reads, writes and keeps the character-set files of the two classifiers. A set file is a header
 * (name, flags, 1.0, class count, engine code) followed by class records. ReadCharSet checks the
 * engine code, weighs the claimed count against the bytes left and refuses bytes after the last
 * record. CCharSetStore keeps each loaded set behind a unique_ptr, so a pointer from Find stays
 * valid while other sets are added or removed. WriteCharSet checks every training file before it
 * writes anything, replaces the set file, and then unloads and reloads the set so the store holds
 * what the file now holds.
 */
#include "processing/charsets.h"

#include <algorithm>
#include <system_error>

#include "common/programfolder.h"
#include "platform/archive/archive.h"
#include "platform/safefile.h"
#include "platform/services/messagebox.h"

namespace processing {

namespace {

// Far beyond any set of this program; a file this large is not read at all.
constexpr std::uintmax_t kMaxSetFileBytes = 256u << 20;

// Any engine other than 4 is treated as the secondary, here and in ClassifierName.
std::string_view SetExtension(int engine) noexcept
{
    return engine == kTertiaryEngine ? ".icd" : ".icr";
}

std::string_view ClassifierName(int engine) noexcept
{
    return engine == kTertiaryEngine ? "tertiary" : "secondary";
}

// Unlike the record reader's Malformed, this one adds no prefix; the callers' messages supply the
// context.
[[noreturn]] void Malformed(const std::string& what)
{
    throw ArchiveError(ArchiveError::Kind::Malformed, what);
}

// Fewest bytes a stored record of the kind takes: that of a 1 x 1 image with
// an empty name, whose every array holds one element.
template <class Record>
std::size_t MinStoredBytes()
{
    // Computed once per record kind by storing a 1 x 1 record with an empty name. No valid record
    // is smaller, since LoadHeader demands a one-byte character and at least one line per array.
    static const std::size_t bytes = [] {
        CArchive ar;
        StartRecord<Record>("", " ", 1, 1).Store(ar);
        return ar.Bytes().size();
    }();
    return bytes;
}

// The count comes from the file: it must fit the bytes left, and the records
// take memory only as they are read.
template <class Record>
std::vector<Record> ReadRecords(CArchive& ar, int count)
{
    // Dividing, rather than multiplying count by the record size, cannot overflow. If the smallest
    // record took, say, 200 bytes and 1000 remained, any count above 5 would fail before anything
    // was read; a negative count fails too.
    if (count < 0 || static_cast<std::size_t>(count) > ar.Remaining() / MinStoredBytes<Record>())
        Malformed("it claims " + std::to_string(count) + " classes in " + std::to_string(ar.Remaining()) + " bytes");
    // Records are pushed as they are read, so nothing is reserved from the file's count.
    std::vector<Record> records;
    for (int i = 0; i < count; ++i)
        records.push_back(ReadRecord<Record>(ar));
    return records;
}

template <class Record>
std::vector<BYTE> SetBytes(std::string_view setName, int flags, std::span<const Record> records)
{
    CArchive ar;
    ar.WriteString(setName);
    ar.WriteInt(flags);
    // The header value is always 1.0; ReadCharSet reads it back without checking it.
    ar.WriteDouble(1.0);
    ar.WriteInt(static_cast<LONG>(records.size()));
    ar.WriteInt(Record::kEngine);
    for (const Record& r : records)
        r.Store(ar);
    return ar.TakeBytes();
}

bool WriteBytes(const std::filesystem::path& path, std::span<const BYTE> bytes, std::string& error)
{
    std::error_code ec;
    // A failure here is not reported on its own; if the folder is still missing, the write below
    // fails and its message is given.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (WriteFileReplacing(path, bytes) == FileReplace::Done)
        return true;
    error = "The character set file " + TextFromPath(path) + " could not be written; the file that was there is kept.";
    return false;
}

// Reads one training file of the record's kind: one record and nothing else.
template <class Record>
bool ReadTrainingFile(const std::filesystem::path& path, Record& record, std::string& error)
{
    try {
        std::error_code ec;
        // If the size cannot be found, the check is skipped and ReadArchiveFile reports the
        // problem.
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (!ec && size > kMaxSetFileBytes)
            Malformed("far too large");
        const std::vector<BYTE> bytes = ReadArchiveFile(path);
        CArchive ar(bytes);
        record = ReadRecord<Record>(ar);
        // A training file must hold exactly one record, with nothing after it.
        if (ar.Remaining() != 0)
            Malformed("bytes follow the class record");
        return true;
    } catch (const std::exception& e) {
        // A listed file that is gone or cannot be read is not of the wrong kind.
        const auto* archive = dynamic_cast<const ArchiveError*>(&e);
        // Only Io-kind archive errors read as unreadable; any other exception, archive or not, is
        // reported as a file of the wrong kind.
        const std::string what = archive && archive->kind() == ArchiveError::Kind::Io
                                     ? " could not be read ("
                                     : " is not a training file of the " +
                                           std::string(ClassifierName(Record::kEngine)) + " classifier (";
        error = "The training file " + TextFromPath(path) + what + e.what() + "); the character set was not written.";
        return false;
    }
}

// A set name becomes a file name: it must stay a plain name.
bool IsPlainName(std::string_view name) noexcept
{
    // Refuses empty names, "." and "..", path separators and NUL bytes, so that joining the name
    // to the folder gives a file directly inside that folder.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

template <class Record>
bool JoinTrainingFiles(CCharSetStore& store, std::string_view setName,
                       std::span<const std::filesystem::path> trainingFiles, const std::filesystem::path& folder,
                       std::string& error)
{
    if (!IsPlainName(setName)) {
        error = "\"" + std::string(setName) + "\" cannot name a character set file.";
        return false;
    }
    // Every training file is read and checked before any bytes are built, so one bad file leaves
    // both the old set file and the store as they were.
    std::vector<Record> records(trainingFiles.size());
    for (std::size_t i = 0; i < trainingFiles.size(); ++i)
        if (!ReadTrainingFile(trainingFiles[i], records[i], error))
            return false;
    const std::vector<BYTE> bytes = SetBytes<Record>(setName, CharSetFlags(Record::kEngine, setName), records);
    if (!WriteBytes(folder / PathFromText(std::string(setName) + std::string(SetExtension(Record::kEngine))), bytes,
                    error))
        return false;
    // Unload comes first because Load returns AlreadyLoaded without reading while a set of that
    // name is loaded. The reload reads from folder, which may not be the default one, and its
    // result is not checked.
    store.Unload(Record::kEngine, setName);
    store.Load(Record::kEngine, setName, folder);
    return true;
}

} // namespace

// For example, "Standard Font Extended Uppercase Letters" gets 1 | 2 = 3, and "Standard Font
// Punctuation" gets 2 under engine 2 but 0 under engine 4.
int CharSetFlags(int engine, std::string_view setName) noexcept
{
    int flags = 0;
    if (setName == "Extended Uppercase Letters" || setName == "Standard Font Extended Uppercase Letters" ||
        setName == "Extended Lowercase Letters" || setName == "Standard Font Extended Lowercase Letters")
        flags |= 1;
    if (setName == "Standard Font Digits" || setName == "Standard Font Uppercase Letters" ||
        setName == "Standard Font Extended Uppercase Letters" || setName == "Standard Font Lowercase Letters" ||
        setName == "Standard Font Extended Lowercase Letters" ||
        (engine == kSecondaryEngine && setName == "Standard Font Punctuation"))
        flags |= 2;
    return flags;
}

std::filesystem::path CharSetFolder(int engine)
{
    return PathFromText(DefaultFolder(engine == kTertiaryEngine ? "charSets\\Tertiary" : "charSets\\Secondary"));
}

std::filesystem::path CharSetPath(int engine, std::string_view setName)
{
    return CharSetFolder(engine) / PathFromText(std::string(setName) + std::string(SetExtension(engine)));
}

// Fields are read in the order SetBytes writes them; the flags and header value are not checked.
// The engine code is checked before any record, so the other classifier's file fails early, and
// only one of the two class vectors is filled.
CCharSet ReadCharSet(std::span<const BYTE> bytes, int engine)
{
    CArchive ar(bytes);
    CCharSet set;
    set.m_name = ar.ReadString();
    set.m_flags = ar.ReadInt();
    set.m_headerValue = ar.ReadDouble();
    set.m_classCount = ar.ReadInt();
    set.m_engine = ar.ReadInt();
    if (set.m_engine != engine)
        Malformed("it is a set of engine code " + std::to_string(set.m_engine) + ", not of the " +
                  std::string(ClassifierName(engine)) + " classifier");
    if (engine == kSecondaryEngine)
        set.m_secondaryClasses = ReadRecords<CSecondaryCharClass>(ar, set.m_classCount);
    else
        set.m_tertiaryClasses = ReadRecords<CTertiaryCharClass>(ar, set.m_classCount);
    if (ar.Remaining() != 0)
        Malformed(std::to_string(ar.Remaining()) + " bytes follow the last class");
    return set;
}

// Stores the flags as given, whereas WriteCharSetFile derives them from the name.
template <class Record>
std::vector<BYTE> CharSetFileBytes(std::string_view setName, int flags, std::span<const Record> records)
{
    return SetBytes<Record>(setName, flags, records);
}
template std::vector<BYTE> CharSetFileBytes(std::string_view, int, std::span<const CSecondaryCharClass>);
template std::vector<BYTE> CharSetFileBytes(std::string_view, int, std::span<const CTertiaryCharClass>);

template <class Record>
bool WriteCharSetFile(const std::filesystem::path& path, std::string_view setName, std::span<const Record> records,
                      std::string& error)
{
    return WriteBytes(path, SetBytes<Record>(setName, CharSetFlags(Record::kEngine, setName), records), error);
}
template bool WriteCharSetFile(const std::filesystem::path&, std::string_view, std::span<const CSecondaryCharClass>,
                               std::string&);
template bool WriteCharSetFile(const std::filesystem::path&, std::string_view, std::span<const CTertiaryCharClass>,
                               std::string&);

// Add and Load add nothing that Find already matches, so each name and engine has at most one set.
const CCharSet* CCharSetStore::Find(std::string_view name, int engine) const noexcept
{
    for (const auto& set : m_sets)
        if (set->m_engine == engine && set->m_name == name)
            return set.get();
    return nullptr;
}

CCharSetStore::LoadResult CCharSetStore::Load(int engine, std::string_view name)
{
    return Load(engine, name, CharSetFolder(engine));
}

CCharSetStore::LoadResult CCharSetStore::Load(int engine, std::string_view name, const std::filesystem::path& folder)
{
    // This checks the requested name; the set added below carries the name stored in the file.
    if (Find(name, engine))
        return LoadResult::AlreadyLoaded;
    const std::filesystem::path path = folder / PathFromText(std::string(name) + std::string(SetExtension(engine)));
    std::error_code ec;
    // A failure to query the path counts as missing, with no message.
    if (!std::filesystem::is_regular_file(path, ec))
        return LoadResult::Missing;
    try {
        // Called without an error_code, it throws on failure, and that is reported below as a
        // damaged file.
        const std::uintmax_t size = std::filesystem::file_size(path);
        if (size > kMaxSetFileBytes)
            Malformed("it is " + std::to_string(size) + " bytes long, far more than any character set");
        const std::vector<BYTE> bytes = ReadArchiveFile(path);
        // Loaded is returned even if Add drops the set because one with the file's stored name is
        // already there.
        Add(ReadCharSet(bytes, engine));
        return LoadResult::Loaded;
    } catch (const std::exception& e) {
        // The store is unchanged, and the caller goes on with the next set.
        ShowMessage("The character set \"" + std::string(name) + "\" of the " + std::string(ClassifierName(engine)) +
                        " classifier was skipped: its file " + TextFromPath(path) + " is damaged (" + e.what() + ").",
                    MB_OK | MB_ICONEXCLAMATION);
        return LoadResult::Damaged;
    }
}

// 28 attempts in all; a missing file is passed over silently.
void CCharSetStore::LoadStartupSets()
{
    for (const int engine : {kSecondaryEngine, kTertiaryEngine})
        for (const std::string_view name : kStartupCharSetNames)
            Load(engine, name);
}

void CCharSetStore::Unload(int engine, std::string_view name)
{
    for (auto it = m_sets.begin(); it != m_sets.end();) {
        // Unload(-1, "") empties the store. Unload(2, "Digits") removes the first secondary
        // "Digits". Unload(-1, "Digits") removes only the first match found across both engines,
        // because of the return below.
        if ((name.empty() || (*it)->m_name == name) && (engine == -1 || (*it)->m_engine == engine)) {
            it = m_sets.erase(it);
            if (!name.empty())
                return;
        } else {
            ++it;
        }
    }
}

// A duplicate is dropped without a report.
void CCharSetStore::Add(CCharSet set)
{
    if (!Find(set.m_name, set.m_engine))
        m_sets.push_back(std::make_unique<CCharSet>(std::move(set)));
}

bool WriteCharSet(CCharSetStore& store, int engine, std::string_view setName,
                  std::span<const std::filesystem::path> trainingFiles, std::string& error)
{
    return WriteCharSet(store, engine, setName, trainingFiles, CharSetFolder(engine), error);
}

bool WriteCharSet(CCharSetStore& store, int engine, std::string_view setName,
                  std::span<const std::filesystem::path> trainingFiles, const std::filesystem::path& folder,
                  std::string& error)
{
    // Any engine code other than 4 writes a secondary set.
    if (engine == kTertiaryEngine)
        return JoinTrainingFiles<CTertiaryCharClass>(store, setName, trainingFiles, folder, error);
    return JoinTrainingFiles<CSecondaryCharClass>(store, setName, trainingFiles, folder, error);
}

} // namespace processing
