/*
 * Tests the archive format byte for byte: primitives, strings, counts, fonts, dates and object
 * references are written by a storing archive, compared with hand-built bytes, then read back by a
 * loading archive. Two small classes, one versionable and one fixed to its schema, let the
 * reference tags, class records and schema checks be traced. Bad inputs go through errorKind,
 * which runs one read and returns the ArchiveError kind it threw. A namespace-scope object
 * registers both classes during static initialization, before the tests run, because reading
 * creates objects only of registered classes.
 */
#include "platform/archive/archive.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using Bytes = std::vector<BYTE>;

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Copies the characters with no length prefix, so the tests write each name's length word
// themselves.
Bytes str(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Two small classes of our own to exercise object references.
class Thing : public CObject {
public:
    LONG value = 0;
    UINT schemaSeen = 0;
    static const CRuntimeClass& classRecord() noexcept
    {
        // Fields in declaration order: name, schema 3, factory, CObject as base, versionable, so a
        // stored schema other than 3 is still read (see LongTagsAndStoredSchemas).
        static const CRuntimeClass r{"CThing", 3, [] { return std::unique_ptr<CObject>(new Thing); },
                                     &CObject::classRecord(), true};
        return r;
    }
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &classRecord(); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteInt(value);
        } else {
            // Recorded so the tests can check which schema the archive passed in: the one stored
            // with the class record, not the record's own.
            schemaSeen = ar.GetObjectSchema();
            value = ar.ReadInt();
        }
    }
};

class Other : public CObject {
public:
    std::string text;
    static const CRuntimeClass& classRecord() noexcept
    {
        // Not versionable, with schema 1, so a record stored with any other schema is refused as
        // BadSchema.
        static const CRuntimeClass r{"COther", 1, [] { return std::unique_ptr<CObject>(new Other); },
                                     &CObject::classRecord(), false};
        return r;
    }
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &classRecord(); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar.WriteString(text);
        else
            text = ar.ReadString();
    }
};

struct Registered {
    Registered()
    {
        RegisterArchiveClass(&Thing::classRecord());
        RegisterArchiveClass(&Other::classRecord());
    }
} registered;

// The read runs as a plain function pointer, so the tests pass capture-less lambdas.
ArchiveError::Kind errorKind(const Bytes& data, void (*read)(CArchive&))
{
    CArchive ar(data);
    try {
        read(ar);
    } catch (const ArchiveError& e) {
        return e.kind();
    }
    // The test has already failed here, whichever kind is returned.
    ADD_FAILURE() << "no error";
    return ArchiveError::Kind::Io;
}

} // namespace

TEST(Archive, PrimitivesAreLittleEndianAndRoundTrip)
{
    CArchive out;
    out.WriteByte(0xAB);
    out.WriteWord(0x1234);
    out.WriteInt(-2);
    out.WriteDword(0xCAFEBABE);
    out.WriteDouble(1.0);
    out.WriteRect(RECT{1, -1, 256, 0x01020304});
    out.WriteSize(SIZE{7, 8});
    // 1.0 as an IEEE double ends in F0 3F. -2 becomes FE FF FF FF, 256 becomes 00 01 00 00, and
    // the RECT members follow in the order given.
    const Bytes expected = {0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xBE, 0xBA, 0xFE, 0xCA,
                            0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                            1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 4, 3, 2, 1,
                            7, 0, 0, 0, 8, 0, 0, 0};
    EXPECT_EQ(out.Bytes(), expected);

    CArchive in(out.Bytes());
    EXPECT_EQ(in.ReadByte(), 0xAB);
    EXPECT_EQ(in.ReadWord(), 0x1234);
    EXPECT_EQ(in.ReadInt(), -2);
    EXPECT_EQ(in.ReadDword(), 0xCAFEBABEu);
    EXPECT_EQ(in.ReadDouble(), 1.0);
    EXPECT_EQ(in.ReadRect(), (RECT{1, -1, 256, 0x01020304}));
    EXPECT_EQ(in.ReadSize(), (SIZE{7, 8}));
    EXPECT_EQ(in.Remaining(), 0u);
    // Reading past the end must throw, not return stale bytes.
    EXPECT_THROW(in.ReadByte(), ArchiveError);
}

TEST(Archive, StringPrefixesByLength)
{
    struct Case {
        std::size_t length;
        Bytes prefix;
    } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        const std::string s(c.length, '\xE9');
        CArchive out;
        out.WriteString(s);
        ASSERT_EQ(out.Bytes().size(), c.prefix.size() + c.length) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), out.Bytes().begin())) << c.length;
        CArchive in(out.Bytes());
        EXPECT_EQ(in.ReadString(), s) << c.length;
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(Archive, ReadsUtf16StringsAsCp1252)
{
    // marker, 1-byte length 3, then "a", e acute and the euro sign as UTF-16
    const Bytes data = {0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 0xE9, 0, 0xAC, 0x20, 0x01};
    CArchive in(data);
    EXPECT_EQ(in.ReadString(), "a\xE9\x80");
    EXPECT_EQ(in.ReadByte(), 1);

    // After the marker, 0xFF then the word 0x0101 gives 257 units, 514 bytes.
    const Bytes longForm = cat({{0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x01}, Bytes(0x101 * 2, 'b')});
    CArchive in2(longForm);
    // every unit is 0x6262, which has no cp1252 byte
    EXPECT_EQ(in2.ReadString(), std::string(0x101, '?'));
}

TEST(Archive, CountsAndStringLists)
{
    CArchive out;
    out.WriteCount(0xFFFE);
    out.WriteCount(0xFFFF);
    // 0xFFFE still fits the 2-byte form. 0xFFFF is the escape itself, so it is written as FF FF
    // and then the dword 0x0000FFFF.
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    EXPECT_EQ(out.Bytes(), expected);

    CArchive list;
    list.WriteStringList({"a", "", "bc"});
    EXPECT_EQ(list.Bytes(), (Bytes{3, 0, 1, 'a', 0, 2, 'b', 'c'}));
    CArchive in(list.Bytes());
    EXPECT_EQ(in.ReadStringList(), (std::vector<std::string>{"a", "", "bc"}));
}

TEST(Archive, LogFontMembersInAlphabeticalOrder)
{
    LOGFONT lf;
    lf.lfCharSet = 1;
    lf.lfClipPrecision = 2;
    lf.lfEscapement = 3;
    SetFaceName(lf, "Ab");
    lf.lfHeight = -16;
    lf.lfItalic = 4;
    lf.lfOrientation = 5;
    lf.lfOutPrecision = 6;
    lf.lfPitchAndFamily = 7;
    lf.lfQuality = 8;
    lf.lfStrikeOut = 9;
    lf.lfUnderline = 10;
    lf.lfWeight = 400;
    lf.lfWidth = 11;
    CArchive out;
    out.WriteLogFont(lf);
    // Order: lfCharSet, lfClipPrecision, lfEscapement (4 bytes), face name as a string, lfHeight
    // -16, lfItalic, lfOrientation, lfOutPrecision, lfPitchAndFamily, lfQuality, lfStrikeOut,
    // lfUnderline, lfWeight 400 (0x190), lfWidth. Byte-sized members take one byte, the others
    // four.
    const Bytes expected = {1, 2, 3, 0, 0, 0, 2, 'A', 'b', 0xF0, 0xFF, 0xFF, 0xFF, 4, 5, 0, 0, 0,
                            6, 7, 8, 9, 10, 0x90, 0x01, 0, 0, 11, 0, 0, 0};
    EXPECT_EQ(out.Bytes(), expected);
    CArchive in(out.Bytes());
    EXPECT_EQ(in.ReadLogFont(), lf);

    // A face name longer than the record holds is cut to 31 characters.
    Bytes longFace = expected;
    // Byte 6 is the face name's length. With 38 more characters after "Ab" it names 40 characters,
    // and lfWidth still reading 11 shows all 40 were consumed.
    longFace[6] = 40;
    longFace.insert(longFace.begin() + 9, 38, 'x');
    CArchive in2(longFace);
    const LOGFONT cut = in2.ReadLogFont();
    EXPECT_EQ(std::string(cut.lfFaceName), "Ab" + std::string(29, 'x'));
    EXPECT_EQ(cut.lfWidth, 11);
}

TEST(Archive, DatesCountDaysFrom1899)
{
    EXPECT_EQ(COleDateTime::FromParts(1899, 12, 30).m_dt, 0.0);
    EXPECT_EQ(COleDateTime::FromParts(1900, 1, 1).m_dt, 2.0);
    EXPECT_EQ(COleDateTime::FromParts(2000, 1, 1, 12).m_dt, 36526.5);
    EXPECT_EQ(COleDateTime::FromParts(2000, 13, 1).m_status, COleDateTime::invalid);
    const COleDateTime today = COleDateTime::Today();
    // Today has no time part, so its day count is whole.
    EXPECT_EQ(today.m_dt, static_cast<double>(static_cast<long long>(today.m_dt)));

    CArchive out;
    out.WriteDate(COleDateTime{2.0, COleDateTime::null});
    // The double 2.0 is the last eight bytes, after four bytes written ahead of it.
    EXPECT_EQ(out.Bytes(), (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}));
}

TEST(Archive, ObjectReferencesShareOneIndexCounter)
{
    Thing a, b;
    a.value = 7;
    b.value = 8;
    Other o;
    o.text = "hi";
    CArchive out;
    out.WriteObject(&a); // class 1, object 2
    out.WriteObject(&b); // object 3
    out.WriteObject(&o); // class 4, object 5
    out.WriteObject(&b); // back-reference to 3
    out.WriteObject(nullptr);
    out.WriteObject(&o); // back-reference to 5
    Thing c;
    out.WriteObject(&c); // known class 1, object 6
    // New class tag 0xFFFF, schema word, name length word, name, then the fields. A known class is
    // 0x8000 plus its index (01 80). A back-reference is the plain object index, and null is
    // 0x0000. Classes and objects share one counter, so Other's class takes 4 and o takes 5.
    const Bytes expected = cat({{0xFF, 0xFF, 3, 0, 6, 0}, str("CThing"), {7, 0, 0, 0},
                                {0x01, 0x80, 8, 0, 0, 0},
                                {0xFF, 0xFF, 1, 0, 6, 0}, str("COther"), {2, 'h', 'i'},
                                {0x03, 0x00}, {0x00, 0x00}, {0x05, 0x00},
                                {0x01, 0x80, 0, 0, 0, 0}});
    EXPECT_EQ(out.Bytes(), expected);

    CArchive in(out.Bytes());
    auto r1 = in.ReadObjectRef();
    auto r2 = in.ReadObjectRef();
    auto r3 = in.ReadObjectRef();
    auto r4 = in.ReadObjectRef();
    auto r5 = in.ReadObjectRef();
    auto r6 = in.ReadObjectRef();
    auto r7 = in.ReadObjectRef();
    ASSERT_TRUE(r1.created && r2.created && r3.created && r7.created);
    EXPECT_EQ(static_cast<Thing*>(r1.created.get())->value, 7);
    EXPECT_EQ(static_cast<Thing*>(r1.created.get())->schemaSeen, 3u);
    EXPECT_EQ(static_cast<Thing*>(r2.created.get())->value, 8);
    EXPECT_EQ(static_cast<Other*>(r3.created.get())->text, "hi");
    EXPECT_EQ(r4.earlier, r2.created.get());
    EXPECT_TRUE(r5.IsNull());
    EXPECT_EQ(r6.earlier, r3.created.get());
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(Archive, LongTagsAndStoredSchemas)
{
    // A class record with schema 9, then the long tag form naming class 1.
    const Bytes data = cat({{0xFF, 0xFF, 9, 0, 6, 0}, str("CThing"), {1, 0, 0, 0},
                            {0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80}, {2, 0, 0, 0},
                            {0xFF, 0x7F, 0x02, 0x00, 0x00, 0x00}});
    CArchive in(data);
    auto a = in.ReadObjectRef();
    auto b = in.ReadObjectRef();
    auto c = in.ReadObjectRef();
    EXPECT_EQ(static_cast<Thing*>(b.created.get())->value, 2);
    EXPECT_EQ(static_cast<Thing*>(b.created.get())->schemaSeen, 9u);
    EXPECT_EQ(c.earlier, a.created.get());
}

TEST(Archive, ObjectListsTakeOnlyNewObjectsOfTheirClass)
{
    // Read alone this gives class 1 and object 2, which the cases below refer to.
    const Bytes thingRecord = cat({{0xFF, 0xFF, 3, 0, 6, 0}, str("CThing"), {1, 0, 0, 0}});
    struct Case {
        const char* what;
        Bytes data;
        ArchiveError::Kind kind;
    } cases[] = {
        {"null element", cat({{2, 0}, thingRecord, {0, 0}}), ArchiveError::Kind::Malformed},
        {"back-reference", cat({{2, 0}, thingRecord, {2, 0}}), ArchiveError::Kind::BadIndex},
        {"other class", cat({{1, 0}, {0xFF, 0xFF, 1, 0, 6, 0}, str("COther"), {0}}), ArchiveError::Kind::BadClass},
        {"unknown class", cat({{1, 0}, {0xFF, 0xFF, 1, 0, 6, 0}, str("CNope1"), {0}}), ArchiveError::Kind::BadClass},
        {"abstract class", cat({{1, 0}, {0xFF, 0xFF, 1, 0, 7, 0}, str("CObject")}), ArchiveError::Kind::BadClass},
        {"empty class name", cat({{1, 0}, {0xFF, 0xFF, 1, 0, 0, 0}}), ArchiveError::Kind::BadClass},
        {"class index not read", cat({{1, 0}, {0x05, 0x80}}), ArchiveError::Kind::BadIndex},
        {"class index names an object", cat({{2, 0}, thingRecord, {0x02, 0x80}}), ArchiveError::Kind::BadIndex},
        {"object index names a class", cat({{2, 0}, thingRecord, {0x01, 0x00}}), ArchiveError::Kind::BadIndex},
        {"long tag past the end", cat({{1, 0}, {0xFF, 0x7F, 0x09, 0, 0, 0x80}}), ArchiveError::Kind::BadIndex},
        {"count past the end", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, ArchiveError::Kind::EndOfFile},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorKind(c.data, [](CArchive& ar) { ReadObjectList<Thing>(ar); }), c.kind) << c.what;
    }

    const Bytes goodBytes = cat({{2, 0}, thingRecord, {0x01, 0x80, 5, 0, 0, 0}});
    CArchive good(goodBytes);
    auto list = ReadObjectList<Thing>(good);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->value, 5);
}

TEST(Archive, FixedSchemaClassRefusesOtherSchemas)
{
    // COther stored with schema 2, while its record holds 1 and is not versionable.
    const Bytes data = cat({{0xFF, 0xFF, 2, 0, 6, 0}, str("COther"), {0}});
    EXPECT_EQ(errorKind(data, [](CArchive& ar) { ar.ReadObjectRef(); }), ArchiveError::Kind::BadSchema);
}

TEST(Archive, EveryCutOfAValidArchiveThrowsEndOfFile)
{
    Thing a;
    a.value = 1;
    Other o;
    // 300 characters force the three-byte string prefix, so cuts also fall inside it.
    o.text = std::string(300, 'z');
    CArchive out;
    out.WriteString("name");
    out.WriteLogFont(LOGFONT{});
    out.WriteStringList({"x", "yy"});
    out.WriteObject(&a);
    out.WriteObject(&o);
    out.WriteObject(&a);
    const Bytes full = out.Bytes();
    // Every prefix, the empty one included, must end with EndOfFile and never with another kind or
    // an out-of-range read.
    for (std::size_t n = 0; n < full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        CArchive in(cut);
        // Owns the created objects so that the third reference, a back-reference to the first,
        // points at a live object.
        std::vector<std::unique_ptr<CObject>> keep;
        try {
            in.ReadString();
            in.ReadLogFont();
            in.ReadStringList();
            for (int i = 0; i < 3; ++i)
                keep.push_back(in.ReadObjectRef().created);
            ADD_FAILURE() << "cut at " << n << " read through";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.kind(), ArchiveError::Kind::EndOfFile) << n;
        }
    }
}

TEST(Archive, LengthsPastTheEndThrowBeforeAllocating)
{
    auto readString = [](CArchive& ar) { ar.ReadString(); };
    // An escaped dword length of 0xFFFFFFF0 with one byte left.
    EXPECT_EQ(errorKind({0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'a'}, readString), ArchiveError::Kind::EndOfFile);
    // Marker, then 0x7FFFFFFF UTF-16 units with one byte left.
    EXPECT_EQ(errorKind({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, readString), ArchiveError::Kind::EndOfFile);
    // A second UTF-16 marker where the length should stand is Malformed, not EndOfFile.
    EXPECT_EQ(errorKind({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}, readString), ArchiveError::Kind::Malformed);
    // An escaped count of 0xFFFFFFFF with nothing after it.
    EXPECT_EQ(errorKind({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, [](CArchive& ar) { ar.ReadStringList(); }),
              ArchiveError::Kind::EndOfFile);
}
