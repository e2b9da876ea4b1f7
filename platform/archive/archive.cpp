/*
 * Reads and writes the little-endian binary archive format used for saved objects and lists. A
 * CArchive built over bytes loads, and a default-built one stores into a growing buffer. Scalars
 * are raw copies of host memory, and strings and counts use escalating length prefixes. Objects go
 * out as tagged references: the first sight of a class writes a class record, and each later sight
 * of a class or object writes the index it was given. Loading rebuilds the same index table in the
 * same order and creates objects through the class registry. ReadArchiveFile and WriteArchiveFile
 * move whole archives to and from disk and report failures as ArchiveError.
 */
#include "platform/archive/archive.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/cp1252.h"
#include "platform/safefile.h"

// Scalars are memcpy'd straight between host memory and the archive, so the stored byte order is
// the host's.
static_assert(std::endian::native == std::endian::little, "the archive code assumes a little-endian host");

namespace {

// Longest class name we accept in a class record; ours are far shorter.
constexpr WORD kMaxClassName = 64;
// Objects nest (lists inside items); a file cannot nest deeper than this.
constexpr int kMaxDepth = 32;

// Maps class names to records. std::less<> lets FindArchiveClass look up a string_view without
// building a std::string.
std::map<std::string, const CRuntimeClass*, std::less<>>& registry()
{
    static std::map<std::string, const CRuntimeClass*, std::less<>> classes;
    return classes;
}

// Every format or I/O failure leaves the archive through this throw; none is reported by return
// value.
[[noreturn]] void fail(ArchiveError::Kind kind, const std::string& what)
{
    throw ArchiveError(kind, what);
}

} // namespace

// ---- class records --------------------------------------------------------

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const noexcept
{
    // Walks the base chain starting at this class itself, so a class counts as derived from
    // itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

std::unique_ptr<CObject> CRuntimeClass::CreateObject() const
{
    // A record without a factory, such as CObject's own, cannot be created.
    if (!m_pfnCreateObject)
        fail(ArchiveError::Kind::BadClass, std::string("class cannot be created: ") + m_lpszClassName);
    return m_pfnCreateObject();
}

void RegisterArchiveClass(const CRuntimeClass* cls)
{
    auto& reg = registry();
    // Registering the same record twice is harmless. A second, different record under a name
    // already taken throws, because loading by name would be ambiguous.
    auto [it, added] = reg.emplace(cls->m_lpszClassName, cls);
    if (!added && it->second != cls)
        throw std::logic_error(std::string("two archive classes named ") + cls->m_lpszClassName);
}

const CRuntimeClass* FindArchiveClass(std::string_view name) noexcept
{
    const auto& reg = registry();
    auto it = reg.find(name);
    return it == reg.end() ? nullptr : it->second;
}

const CRuntimeClass& CObject::classRecord() noexcept
{
    // Schema 0xFFFF and no factory make WriteObject refuse a plain CObject, and readClassRecord
    // reject one.
    static const CRuntimeClass record{"CObject", 0xFFFF, nullptr, nullptr, true};
    return record;
}

const CRuntimeClass* CObject::GetRuntimeClass() const noexcept { return &classRecord(); }

void CObject::Serialize(CArchive&) {}

// ---- archive --------------------------------------------------------------

CArchive::CArchive(std::span<const BYTE> data) : m_mode(load), m_in(data)
{
    // Occupies index 0 so that loaded class and object indexes start at 1, matching tag 0 as the
    // null reference.
    m_loaded.emplace_back(); // index 0 is the null tag
}

CArchive::CArchive() : m_mode(store) {}

void CArchive::Require(std::size_t n) const
{
    // Throws before any read that would pass the end; the message gives the current offset.
    if (n > Remaining())
        fail(ArchiveError::Kind::EndOfFile, "unexpected end of archive at offset " + std::to_string(m_pos));
}

void CArchive::ReadRaw(void* to, std::size_t n)
{
    Require(n);
    // With zero bytes the data pointer of an empty span may be null, so memcpy is skipped.
    if (n)
        std::memcpy(to, m_in.data() + m_pos, n);
    m_pos += n;
}

void CArchive::Skip(std::size_t n)
{
    Require(n);
    m_pos += n;
}

void CArchive::WriteRaw(const void* from, std::size_t n)
{
    const auto* p = static_cast<const BYTE*>(from);
    m_out.insert(m_out.end(), p, p + n);
}

template <class T>
T CArchive::ReadScalar()
{
    T v;
    ReadRaw(&v, sizeof v);
    return v;
}

BYTE CArchive::ReadByte() { return ReadScalar<BYTE>(); }
WORD CArchive::ReadWord() { return ReadScalar<WORD>(); }
LONG CArchive::ReadInt() { return ReadScalar<LONG>(); }
DWORD CArchive::ReadDword() { return ReadScalar<DWORD>(); }
double CArchive::ReadDouble() { return ReadScalar<double>(); }
void CArchive::WriteByte(BYTE v) { WriteRaw(&v, 1); }
void CArchive::WriteWord(WORD v) { WriteRaw(&v, 2); }
void CArchive::WriteInt(LONG v) { WriteRaw(&v, 4); }
void CArchive::WriteDword(DWORD v) { WriteRaw(&v, 4); }
void CArchive::WriteDouble(double v) { WriteRaw(&v, 8); }

RECT CArchive::ReadRect()
{
    RECT r;
    r.left = ReadInt();
    r.top = ReadInt();
    r.right = ReadInt();
    r.bottom = ReadInt();
    return r;
}

void CArchive::WriteRect(const RECT& r)
{
    WriteInt(r.left);
    WriteInt(r.top);
    WriteInt(r.right);
    WriteInt(r.bottom);
}

SIZE CArchive::ReadSize()
{
    SIZE s;
    s.cx = ReadInt();
    s.cy = ReadInt();
    return s;
}

void CArchive::WriteSize(const SIZE& s)
{
    WriteInt(s.cx);
    WriteInt(s.cy);
}

std::string CArchive::ReadString()
{
    bool wide = false;
    DWORD len = ReadByte();
    // Length prefix: one byte below 0xFF, else 0xFF and a word, else 0xFF, 0xFFFF and a dword. For
    // example, 300 is stored as FF 2C 01. After 0xFF, a word of 0xFFFE marks UTF-16 text, whose
    // unit count then follows in the same prefix scheme.
    if (len == 0xFF) {
        WORD w = ReadWord();
        if (w == 0xFFFE) {
            // UTF-16 text: the marker, then the length prefix of the units.
            wide = true;
            len = ReadByte();
            if (len == 0xFF) {
                w = ReadWord();
                if (w == 0xFFFE)
                    fail(ArchiveError::Kind::Malformed, "string marker repeated");
                len = w == 0xFFFF ? ReadDword() : w;
            }
        } else {
            len = w == 0xFFFF ? ReadDword() : w;
        }
    }
    if (!wide) {
        Require(len);
        std::string s(reinterpret_cast<const char*>(m_in.data() + m_pos), len);
        m_pos += len;
        return s;
    }
    // Checks that 2×len bytes remain before allocating, so a huge stored count fails at once
    // instead of allocating first.
    if (len > Remaining() / 2)
        Require(static_cast<std::size_t>(len) * 2); // throws
    std::u16string units(len, u'\0');
    for (DWORD i = 0; i < len; ++i)
        units[i] = static_cast<char16_t>(ReadWord());
    // Wide text is narrowed to code page 1252, so every string is returned in one encoding.
    return Utf16ToCp1252(units);
}

void CArchive::WriteString(std::string_view s)
{
    const std::size_t n = s.size();
    // A length above 0xFFFFFFFE is refused.
    if (n > 0xFFFFFFFEu)
        fail(ArchiveError::Kind::Malformed, "string too long to store");
    if (n < 0xFF) {
        WriteByte(static_cast<BYTE>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<WORD>(n));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<DWORD>(n));
    }
    WriteRaw(s.data(), n);
}

DWORD CArchive::ReadCount(std::size_t minElementBytes)
{
    // Count prefix: a word, or 0xFFFF followed by a dword.
    DWORD n = ReadWord();
    if (n == 0xFFFF)
        n = ReadDword();
    // Rejects a count whose elements, at minElementBytes each, cannot fit in what remains. For
    // example, 20 elements of at least 1 byte with 10 bytes left fail here, before the caller
    // reserves space for them.
    if (minElementBytes && n > Remaining() / minElementBytes)
        fail(ArchiveError::Kind::EndOfFile,
             "count " + std::to_string(n) + " runs past the end of the archive at offset " + std::to_string(m_pos));
    return n;
}

void CArchive::WriteCount(std::size_t n)
{
    if (n > 0xFFFFFFFFu)
        fail(ArchiveError::Kind::Malformed, "list too long to store");
    if (n < 0xFFFF) {
        WriteWord(static_cast<WORD>(n));
    } else {
        WriteWord(0xFFFF);
        WriteDword(static_cast<DWORD>(n));
    }
}

std::vector<std::string> CArchive::ReadStringList()
{
    // Each string needs at least its one-byte length prefix, hence a minimum of 1.
    const DWORD n = ReadCount(1);
    std::vector<std::string> list;
    // Reserving is bounded because ReadCount has already checked n against the remaining bytes.
    list.reserve(n);
    for (DWORD i = 0; i < n; ++i)
        list.push_back(ReadString());
    return list;
}

void CArchive::WriteStringList(const std::vector<std::string>& list)
{
    WriteCount(list.size());
    for (const auto& s : list)
        WriteString(s);
}

LOGFONT CArchive::ReadLogFont()
{
    LOGFONT lf;
    // The field order is the format; it must match WriteLogFont exactly.
    lf.lfCharSet = ReadByte();
    lf.lfClipPrecision = ReadByte();
    lf.lfEscapement = ReadInt();
    const std::string face = ReadString();
    SetFaceName(lf, face.c_str());
    lf.lfHeight = ReadInt();
    lf.lfItalic = ReadByte();
    lf.lfOrientation = ReadInt();
    lf.lfOutPrecision = ReadByte();
    lf.lfPitchAndFamily = ReadByte();
    lf.lfQuality = ReadByte();
    lf.lfStrikeOut = ReadByte();
    lf.lfUnderline = ReadByte();
    lf.lfWeight = ReadInt();
    lf.lfWidth = ReadInt();
    return lf;
}

void CArchive::WriteLogFont(const LOGFONT& lf)
{
    WriteByte(lf.lfCharSet);
    WriteByte(lf.lfClipPrecision);
    WriteInt(lf.lfEscapement);
    // strnlen stops at LF_FACESIZE, so a face name with no terminator is not read past its array.
    WriteString(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)));
    WriteInt(lf.lfHeight);
    WriteByte(lf.lfItalic);
    WriteInt(lf.lfOrientation);
    WriteByte(lf.lfOutPrecision);
    WriteByte(lf.lfPitchAndFamily);
    WriteByte(lf.lfQuality);
    WriteByte(lf.lfStrikeOut);
    WriteByte(lf.lfUnderline);
    WriteInt(lf.lfWeight);
    WriteInt(lf.lfWidth);
}

COleDateTime CArchive::ReadDate()
{
    COleDateTime d;
    // Status first, then the date value, mirroring WriteDate.
    d.m_status = ReadInt();
    d.m_dt = ReadDouble();
    return d;
}

void CArchive::WriteDate(const COleDateTime& d)
{
    WriteInt(d.m_status);
    WriteDouble(d.m_dt);
}

// ---- object references ----------------------------------------------------

const CRuntimeClass* CArchive::readClassRecord(UINT& schema)
{
    // A class record is the schema word, the name length and the name bytes, without a terminator.
    schema = ReadWord();
    const WORD nameLen = ReadWord();
    if (nameLen == 0 || nameLen > kMaxClassName)
        fail(ArchiveError::Kind::BadClass, "class name of length " + std::to_string(nameLen));
    Require(nameLen);
    const std::string name(reinterpret_cast<const char*>(m_in.data() + m_pos), nameLen);
    m_pos += nameLen;
    const CRuntimeClass* cls = FindArchiveClass(name);
    // A class must be registered and creatable to be loaded at all.
    if (!cls || !cls->m_pfnCreateObject)
        fail(ArchiveError::Kind::BadClass, "unknown class \"" + name + "\"");
    // Classes marked versionable accept any stored schema. Others must match their current schema
    // exactly.
    if (!cls->m_versionable && schema != cls->m_wSchema)
        fail(ArchiveError::Kind::BadSchema,
             "class " + name + " stored with schema " + std::to_string(schema) + ", expected " +
                 std::to_string(cls->m_wSchema));
    LoadEntry e;
    e.cls = cls;
    e.schema = schema;
    // The record takes the next load index, just as WriteObject gave it the next store index.
    m_loaded.push_back(e);
    return cls;
}

CArchive::ObjectRef CArchive::ReadObjectRef(const CRuntimeClass* required)
{
    return readRef(required, true);
}

CArchive::ObjectRef CArchive::readRef(const CRuntimeClass* required, bool allowBackReference)
{
    const std::size_t at = m_pos;
    const WORD tag = ReadWord();
    // Tag 0 is a null reference, returned as an empty ObjectRef.
    if (tag == 0)
        return {};

    const CRuntimeClass* cls = nullptr;
    UINT schema = 0;
    if (tag == 0xFFFF) {
        cls = readClassRecord(schema);
    } else {
        DWORD index;
        bool isClass;
        // Tag 0xFFFF introduces a new class record, and 0x7FFF a dword holding the index.
        // Otherwise the word holds the index. In either form the top bit marks a class, so 0x8003
        // is the class at index 3 and 0x0005 is the object at index 5.
        if (tag == 0x7FFF) {
            const DWORD v = ReadDword();
            isClass = (v & 0x80000000u) != 0;
            index = v & 0x7FFFFFFFu;
        } else {
            isClass = (tag & 0x8000u) != 0;
            index = tag & 0x7FFFu;
        }
        // An index must point to an entry already loaded. Forward references fail.
        if (index == 0 || index >= m_loaded.size())
            fail(ArchiveError::Kind::BadIndex, "reference to index " + std::to_string(index) + " not read yet");
        const LoadEntry& e = m_loaded[index];
        if (!isClass) {
            if (!allowBackReference)
                fail(ArchiveError::Kind::BadIndex,
                     "back-reference where a new object is required at offset " + std::to_string(at));
            if (!e.object)
                fail(ArchiveError::Kind::BadIndex, "object reference to index " + std::to_string(index) + " names a class");
            if (required && !e.object->IsKindOf(required))
                fail(ArchiveError::Kind::BadClass, std::string("object of class ") + e.object->GetRuntimeClass()->m_lpszClassName +
                                                       " where " + required->m_lpszClassName + " is expected");
            // A back-reference hands out the earlier object without ownership; its owner is
            // whoever received it first.
            ObjectRef ref;
            ref.earlier = e.object;
            return ref;
        }
        if (e.object || !e.cls)
            fail(ArchiveError::Kind::BadIndex, "class reference to index " + std::to_string(index) + " names an object");
        cls = e.cls;
        schema = e.schema;
    }

    if (required && !cls->IsDerivedFrom(required))
        fail(ArchiveError::Kind::BadClass,
             std::string("class ") + cls->m_lpszClassName + " where " + required->m_lpszClassName + " is expected");
    // Limits recursion through nested Serialize calls, so a deeply nested file cannot exhaust the
    // stack.
    if (m_depth >= kMaxDepth)
        fail(ArchiveError::Kind::Malformed, "objects nested too deeply");

    ObjectRef ref;
    ref.created = cls->CreateObject();
    LoadEntry e;
    e.object = ref.created.get();
    e.schema = schema;
    // The object is indexed before its Serialize runs, so back-references inside it to itself
    // resolve.
    m_loaded.push_back(e);

    const UINT savedSchema = m_schema;
    // Serialize reads m_schema for the object's stored schema. The caller's value is restored on
    // both the normal and the exception path.
    m_schema = schema;
    ++m_depth;
    try {
        ref.created->Serialize(*this);
    } catch (...) {
        --m_depth;
        m_schema = savedSchema;
        throw;
    }
    --m_depth;
    m_schema = savedSchema;
    return ref;
}

std::unique_ptr<CObject> CArchive::ReadNewObject(const CRuntimeClass* required)
{
    const std::size_t at = m_pos;
    // Back-references are refused here because the caller takes ownership, and an earlier object
    // is already owned.
    ObjectRef ref = readRef(required, false);
    if (!ref.created)
        fail(ArchiveError::Kind::Malformed, "null object where an object is required at offset " + std::to_string(at));
    return std::move(ref.created);
}

void CArchive::writeTag(DWORD index, bool isClass)
{
    // Indexes from 0x7FFF up take the long form, since 0x7FFF as a short tag is the escape word.
    if (index < 0x7FFF) {
        WriteWord(static_cast<WORD>(isClass ? (0x8000u | index) : index));
    } else {
        WriteWord(0x7FFF);
        WriteDword(isClass ? (0x80000000u | index) : index);
    }
}

void CArchive::WriteObject(const CObject* obj)
{
    if (!obj) {
        WriteWord(0);
        return;
    }
    // An object already written is stored as a back-reference to its index, so shared and cyclic
    // objects are written once.
    if (auto it = m_storedObjects.find(obj); it != m_storedObjects.end()) {
        writeTag(it->second, false);
        return;
    }
    const CRuntimeClass* cls = obj->GetRuntimeClass();
    if (!cls->m_pfnCreateObject || cls->m_wSchema >= 0xFFFF)
        fail(ArchiveError::Kind::BadClass, std::string("class cannot be stored: ") + cls->m_lpszClassName);
    if (auto it = m_storedClasses.find(cls); it != m_storedClasses.end()) {
        writeTag(it->second, true);
    } else {
        const std::size_t nameLen = std::strlen(cls->m_lpszClassName);
        WriteWord(0xFFFF);
        WriteWord(static_cast<WORD>(cls->m_wSchema));
        WriteWord(static_cast<WORD>(nameLen));
        WriteRaw(cls->m_lpszClassName, nameLen);
        // Class and object indexes share one sequence: a new class takes an index, then its object
        // takes the next, in the same order the loader appends its entries.
        m_storedClasses.emplace(cls, m_nextStoreIndex++);
    }
    m_storedObjects.emplace(obj, m_nextStoreIndex++);
    // The object is indexed before its Serialize runs, so nested references to it become
    // back-references. Serialize is non-const because one method both loads and stores.
    const_cast<CObject*>(obj)->Serialize(*this);
}

// ---- files ----------------------------------------------------------------

std::vector<BYTE> ReadArchiveFile(const std::filesystem::path& path, std::uintmax_t largest)
{
    // States the limit in MB when it is a whole number of megabytes, otherwise in bytes.
    const auto tooLarge = [largest] {
        constexpr std::uintmax_t kMegabyte = 1024 * 1024;
        fail(ArchiveError::Kind::Malformed,
             "the file is larger than " +
                 (largest % kMegabyte == 0 ? std::to_string(largest / kMegabyte) + " MB"
                                           : std::to_string(largest) + " bytes"));
    };
    // A folder opens as a stream here, and its size reads as endless.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        fail(ArchiveError::Kind::Io, "cannot open " + path.string() + ": it is a folder");
    // Opening at the end makes tellg report the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        fail(ArchiveError::Kind::Io, "cannot open " + path.string());
    // One read of the whole file, whose size is known before a byte is read;
    // what cannot tell its size is read as a stream.
    std::vector<BYTE> bytes;
    const std::streamoff size = in.tellg();
    // An oversized file is refused before any byte is read.
    if (size > 0 && static_cast<std::uintmax_t>(size) > largest)
        tooLarge();
    if (size > 0 && in.seekg(0)) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        // Trims to what was actually read, in case the file shrank. The fail and eof flags are
        // then cleared so that only bad() counts as an error below.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        in.clear(in.rdstate() & ~(std::ios::failbit | std::ios::eofbit));
    } else {
        // A stream with no size (tellg gives -1 or 0) is read byte by byte.
        in.clear();
        in.seekg(0);
        for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
            // Checked before each push, so at most `largest` bytes are ever held.
            if (bytes.size() == largest)
                tooLarge();
            bytes.push_back(static_cast<BYTE>(*it));
        }
    }
    if (in.bad())
        fail(ArchiveError::Kind::Io, "cannot read " + path.string());
    return bytes;
}

void WriteArchiveFile(const std::filesystem::path& path, std::span<const BYTE> bytes)
{
    // Each result other than Done becomes an Io error naming the step that failed.
    switch (WriteFileReplacing(path, bytes)) {
    case FileReplace::Done: return;
    case FileReplace::CannotCreate: fail(ArchiveError::Kind::Io, "cannot create a file beside " + path.string());
    case FileReplace::WriterFailed:
    case FileReplace::WriteError: fail(ArchiveError::Kind::Io, "cannot write " + path.string());
    case FileReplace::CannotReplace: fail(ArchiveError::Kind::Io, "cannot replace " + path.string());
    }
}
