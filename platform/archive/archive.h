// The binary archive our data files are written in (form, template, clipboard,
// training and character-set files): little-endian primitives, length-prefixed
// single-byte strings, counts, and object references with class records, so
// that objects of registered classes are created by name when they are read.
//
// A loading archive reads from a byte buffer and checks every length and count
// against what is left; a storing archive appends to a byte buffer. Every
// failure is an ArchiveError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/oledate.h"
#include "platform/win32types.h"

class CObject;
class CArchive;

// ---- errors ---------------------------------------------------------------

class ArchiveError : public std::runtime_error {
public:
    enum class Kind {
        EndOfFile,   // the data ends inside a field, or a length or count runs past the end
        BadClass,    // unknown class name, or a class not allowed where it stands
        BadIndex,    // an object reference that names no class or object read before
        BadSchema,   // a schema the class cannot read
        Malformed,   // any other impossible value (null where an object is required, ...)
        Io,          // the file could not be read or written
    };
    ArchiveError(Kind kind, const std::string& what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// ---- class records --------------------------------------------------------

// One class that can stand in an archive. The name and schema number are part
// of the file format. A record without a factory describes an abstract base.
struct CRuntimeClass {
    const char* m_lpszClassName = "";
    UINT m_wSchema = 0xFFFF;
    std::unique_ptr<CObject> (*m_pfnCreateObject)() = nullptr;
    const CRuntimeClass* m_pBaseClass = nullptr;
    // A versionable class reads every schema number; any other only its own.
    bool m_versionable = true;

    bool IsDerivedFrom(const CRuntimeClass* base) const noexcept;
    std::unique_ptr<CObject> CreateObject() const;
};

// Registry of the classes that may be created while reading. Registering the
// same record twice is harmless; a different record under a known name is
// refused (std::logic_error).
void RegisterArchiveClass(const CRuntimeClass* cls);
const CRuntimeClass* FindArchiveClass(std::string_view name) noexcept;

// ---- serializable objects -------------------------------------------------

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const noexcept;
    virtual void Serialize(CArchive& ar);
    bool IsKindOf(const CRuntimeClass* cls) const noexcept { return GetRuntimeClass()->IsDerivedFrom(cls); }

    // Every class that stands in archives gives its record this way.
    static const CRuntimeClass& classRecord() noexcept;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// ---- the archive ----------------------------------------------------------

class CArchive {
public:
    enum Mode { load, store };

    // A loading archive over bytes that must outlive it.
    explicit CArchive(std::span<const BYTE> data);
    CArchive(std::vector<BYTE>&&) = delete; // the bytes must outlive the archive
    // A storing archive; the bytes are taken with Bytes() or TakeBytes().
    CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const noexcept { return m_mode == load; }
    bool IsStoring() const noexcept { return m_mode == store; }

    // Loading: bytes read so far and bytes left.
    std::size_t Position() const noexcept { return m_pos; }
    std::size_t Remaining() const noexcept { return m_in.size() - m_pos; }
    // Throws EndOfFile unless n more bytes can be read.
    void Require(std::size_t n) const;

    // Storing: the bytes written so far.
    const std::vector<BYTE>& Bytes() const noexcept { return m_out; }
    std::vector<BYTE> TakeBytes() noexcept { return std::move(m_out); }

    // Primitives, little-endian.
    BYTE ReadByte();
    WORD ReadWord();
    LONG ReadInt();
    DWORD ReadDword();
    double ReadDouble();
    void ReadRaw(void* to, std::size_t n);
    void Skip(std::size_t n);
    void WriteByte(BYTE v);
    void WriteWord(WORD v);
    void WriteInt(LONG v);
    void WriteDword(DWORD v);
    void WriteDouble(double v);
    void WriteRaw(const void* from, std::size_t n);

    RECT ReadRect();
    void WriteRect(const RECT& r);
    SIZE ReadSize();
    void WriteSize(const SIZE& s);

    // Length-prefixed single-byte string (1, 3 or 7 bytes of prefix). Reading
    // also takes the UTF-16 form (marker 0xFF 0xFFFE before the prefix) and
    // converts it to cp1252.
    std::string ReadString();
    void WriteString(std::string_view s);

    // Count of a list: 2 bytes, or 0xFFFF and 4 bytes. ReadCount also checks
    // that count x minElementBytes bytes are left.
    DWORD ReadCount(std::size_t minElementBytes = 1);
    void WriteCount(std::size_t n);

    std::vector<std::string> ReadStringList();
    void WriteStringList(const std::vector<std::string>& list);

    // The font record: members in alphabetical order of their names, the face
    // name as a string (cut to 31 characters when longer).
    LOGFONT ReadLogFont();
    void WriteLogFont(const LOGFONT& lf);

    COleDateTime ReadDate();
    void WriteDate(const COleDateTime& d);

    // One object reference as read: the null tag, a new object, or a
    // back-reference to an object read earlier in this archive (not owned).
    struct ObjectRef {
        std::unique_ptr<CObject> created;
        CObject* earlier = nullptr;
        bool IsNull() const noexcept { return !created && !earlier; }
    };
    // Reads one reference. With a required class, an object of a class not
    // derived from it is refused (BadClass) before any of its fields is read.
    ObjectRef ReadObjectRef(const CRuntimeClass* required = nullptr);
    // A newly stored object of the required class; null and back-references
    // are refused.
    std::unique_ptr<CObject> ReadNewObject(const CRuntimeClass* required);
    // Writes a reference: the null tag, a back-reference for an object stored
    // before, else the class record (new or known) and the object's fields.
    void WriteObject(const CObject* obj);

    // While an object's Serialize runs on loading: the schema stored with its class.
    UINT GetObjectSchema() const noexcept { return m_schema; }

private:
    // One primitive of T's size in the archive's byte order.
    template <class T>
    T ReadScalar();

    struct LoadEntry {
        const CRuntimeClass* cls = nullptr; // class entry when object is null
        CObject* object = nullptr;          // object entry
        UINT schema = 0;
    };
    const CRuntimeClass* readClassRecord(UINT& schema);
    ObjectRef readRef(const CRuntimeClass* required, bool allowBackReference);
    void writeTag(DWORD index, bool isClass);

    Mode m_mode;
    std::span<const BYTE> m_in;
    std::size_t m_pos = 0;
    std::vector<BYTE> m_out;
    UINT m_schema = 0;
    std::vector<LoadEntry> m_loaded;                                   // index -> entry; 0 unused
    std::unordered_map<const CRuntimeClass*, DWORD> m_storedClasses;   // storing
    std::unordered_map<const CObject*, DWORD> m_storedObjects;         // storing
    DWORD m_nextStoreIndex = 1;
    int m_depth = 0;
};

// Reads a list of objects (count, then references) that must all be new
// objects of class T; the list owns them. Throws on null, back-references and
// other classes; nothing read so far leaks.
template <class T>
std::vector<std::unique_ptr<T>> ReadObjectList(CArchive& ar)
{
    const DWORD n = ar.ReadCount(2);
    std::vector<std::unique_ptr<T>> list;
    list.reserve(n);
    for (DWORD i = 0; i < n; ++i) {
        std::unique_ptr<CObject> obj = ar.ReadNewObject(&T::classRecord());
        list.emplace_back(static_cast<T*>(obj.release()));
    }
    return list;
}

template <class T>
void WriteObjectList(CArchive& ar, const std::vector<std::unique_ptr<T>>& list)
{
    ar.WriteCount(list.size());
    for (const auto& obj : list)
        ar.WriteObject(obj.get());
}

// The largest form file and designer item file (template, clipboard) read:
// far more than any form or item list holds.
inline constexpr std::uintmax_t kLargestFormFile = 256u * 1024 * 1024;

// Whole-file helpers. A file larger than largest bytes is refused before any
// of it is read (ArchiveError of kind Malformed).
std::vector<BYTE> ReadArchiveFile(const std::filesystem::path& path,
                                  std::uintmax_t largest = std::numeric_limits<std::uintmax_t>::max());
// Replaces the file only when every byte was written.
void WriteArchiveFile(const std::filesystem::path& path, std::span<const BYTE> bytes);
