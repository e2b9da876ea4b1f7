// Damaged and hostile item lists end in an ArchiveError, never in a crash,
// an overread or a leak; damaged values that read are edited without overflow.
#include <gtest/gtest.h>

#include <climits>

#include "formmodel/formsdoc.h"
#include "platform/dc/recorddc.h"
#include "platform/dib.h"
#include "platform/services/messagebox.h"
#include "testsupport/sampleitems.h"
#include "testsupport/itemhost.h"

namespace {

// Returns the kind of ArchiveError the read throws; a read that succeeds adds a test failure and
// returns Io, which none of the cases expect.
ArchiveError::Kind readError(const Bytes& bytes)
{
    CArchive in(bytes);
    try {
        // The list is kept only until the try block ends, so any items read are destroyed there.
        ItemList items = ReadItemList(in);
    } catch (const ArchiveError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "read without an error";
    return ArchiveError::Kind::Io;
}

const LOGFONT kFont = DefaultTextFont();

// Appends the fields of a line record after whatever class tag the builder already holds, so cases
// can put a valid line body behind a bad tag.
B lineFields(B b, std::string_view name = "L")
{
    return b.f64(0).f64(0).f64(1).f64(1).i32(1).i32(6).str(name).i32(0).i32(1).str("").rect(0, 0, 0, 0);
}

} // namespace

// The complete stream reads as nine items and is used up; every shorter prefix must then end in
// EndOfFile, never a different error or a successful read.
TEST(Malformed, EveryCutOfAFullItemListEndsTheRead)
{
    ProfileSandbox profile;
    const Bytes full = StoreItems(SampleItems());
    {
        CArchive in(full);
        EXPECT_EQ(ReadItemList(in).size(), 9u);
        EXPECT_EQ(in.Remaining(), 0u);
    }
    // The loop starts at n = 0, so the empty stream is covered, and stops before the full size.
    for (std::size_t n = 0; n < full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(readError(cut), ArchiveError::Kind::EndOfFile) << "cut at " << n;
    }
}

TEST(Malformed, HostileListsAreRefused)
{
    ProfileSandbox profile;
    // One complete line record with its class tag, reused by the cases that need an item before
    // the bad one.
    const Bytes line = lineFields(B().newClass("CLine", 2)).b;
    struct Case {
        const char* what;
        Bytes bytes;
        ArchiveError::Kind kind;
    } cases[] = {
        {"unknown class", lineFields(B().count(1).newClass("CCircle", 1)).b, ArchiveError::Kind::BadClass},
        {"class name of the item base", B().count(1).newClass("CFormItem", 1).b, ArchiveError::Kind::BadClass},
        {"value-set entry as an item",
         B().count(1).newClass("CDefValues", 1).str("S").date(0, 0).str("").f64(0).i32(0).i32(0).count(0).b,
         ArchiveError::Kind::BadClass},
        {"item inside a value-set list",
         B().count(1).newClass("CText", 5).str("t").f64(0).f64(0).i32(0).i32(1).str("T").i32(0).i32(1).font(kFont)
             .str("").rect(0, 0, 0, 0).count(1).raw(line).b,
         ArchiveError::Kind::BadClass},
        {"null item", B().count(2).raw(line).u16(0).b, ArchiveError::Kind::Malformed},
        {"back-reference to an item", B().count(2).raw(line).u16(2).b, ArchiveError::Kind::BadIndex},
        {"class index never defined", lineFields(B().count(1).u16(0x8009)).b, ArchiveError::Kind::BadIndex},
        {"class index naming an object", lineFields(B().count(2).raw(line).u16(0x8002)).b, ArchiveError::Kind::BadIndex},
        {"item count past the end", B().u16(0xFFFF).i32(0x7FFFFFFF).raw(line).b, ArchiveError::Kind::EndOfFile},
        {"name length past the end",
         B().count(1).newClass("CLine", 2).f64(0).f64(0).f64(1).f64(1).i32(1).i32(6).u8(0xFF).u16(0xFFFD).b,
         ArchiveError::Kind::EndOfFile},
        {"picture size negative",
         B().count(1).newClass("CDib", 3).f64(0).f64(0).f64(1).f64(1).i32(-40).str("D").i32(0).i32(1).str("")
             .str("").rect(0, 0, 0, 0).b,
         ArchiveError::Kind::Malformed},
        {"picture size past the end",
         B().count(1).newClass("CDib", 3).f64(0).f64(0).f64(1).f64(1).i32(0x7FFFFFF0).str("D").i32(0).i32(1)
             .str("").str("").rect(0, 0, 0, 0).raw(Bytes(64, 0)).b,
         ArchiveError::Kind::EndOfFile},
        {"image size past the end",
         B().count(1).newClass("CImageBox", 2).f64(0).f64(0).f64(1).f64(1).i32(1).i32(6).i32(1000).str("I").i32(0)
             .i32(0).i32(1).str("").rect(0, 0, 0, 0).i32(0).i32(1).font(kFont).str("").i32(0).i32(0).raw(Bytes(40, 0)).b,
         ArchiveError::Kind::EndOfFile},
    };
    // A case that reads without error fails through readError's added failure.
    for (const auto& c : cases)
        EXPECT_EQ(readError(c.bytes), c.kind) << c.what;
}

TEST(Malformed, OversizedCountsInsideItems)
{
    ProfileSandbox profile;
    // A check box whose list of selected labels claims 2^31 entries.
    Bytes bytes = StoreItems([] {
        ItemList items;
        CheckBoxAttributes a;
        a.m_labels = "A";
        items.push_back(std::make_unique<CCheckBox>(a, 1));
        return items;
    }());
    ASSERT_GE(bytes.size(), 2u);
    // The list of selected labels is written last, so dropping the last two bytes removes its
    // count.
    bytes.erase(bytes.end() - 2, bytes.end()); // drop the empty list's count
    B more;
    more.b = bytes;
    // The replacement count claims 0x7FFFFFFF labels while only one follows, so the read must stop
    // at the end of the data.
    more.u16(0xFFFF).i32(0x7FFFFFFF).str("A");
    EXPECT_EQ(readError(more.b), ArchiveError::Kind::EndOfFile);
}

TEST(Malformed, OddPicturesAreReadByTheirStoredCount)
{
    ProfileSandbox profile;
    // Pictures whose headers promise more, or other, bytes than the block holds:
    // each is stored and read by its byte count, and the item after it still reads.
    struct Case {
        const char* what;
        HGLOBAL picture;
    } cases[] = {
        {"top-down rows", SampleDib(16, -4, 1)},
        {"run-length compressed", SampleDib(64, 64, 8, BI_RLE8)},
        {"bit fields", SampleDib(4, 4, 16, BI_BITFIELDS)},
        {"header promising more rows", [] {
             HGLOBAL h = SampleDib(16, 4, 1);
             GlobalLockGuard<BITMAPINFOHEADER>(h)->biHeight = 4000;
             return h;
         }()},
        {"shorter than a header", GlobalAlloc(GHND, 10)},
    };
    for (auto& c : cases) {
        // The block size is taken before the item owns the picture; it is the byte count the item
        // is expected to store.
        const std::size_t blockSize = GlobalSize(c.picture);
        ItemList items;
        items.push_back(std::make_unique<CDib>(
            BitmapAttributes{.name = "D", .x = 0.0, .y = 0.0, .width = 1.0, .height = 1.0}, c.picture));
        items.push_back(std::make_unique<CLine>(
            LineAttributes{.name = "After", .x1 = 0.0, .y1 = 0.0, .x2 = 1.0, .y2 = 1.0, .penWidth = 1}));
        // For each of these pictures the stored count equals the whole block, not what the header
        // implies.
        EXPECT_EQ(StoredPictureBytes(static_cast<CDib*>(items[0].get())->m_picture.get()),
                  static_cast<LONG>(blockSize)) << c.what;
        const Bytes bytes = StoreItems(items);
        CArchive in(bytes);
        ItemList back = ReadItemList(in);
        ASSERT_EQ(back.size(), 2u) << c.what;
        // The read-back picture block has the original size, and the line stored after it still
        // reads with its name, so the reader stayed in step.
        EXPECT_EQ(GlobalSize(static_cast<CDib*>(back[0].get())->m_picture.get()), blockSize) << c.what;
        EXPECT_EQ(back[1]->m_name, "After") << c.what;
    }
}

TEST(Malformed, PictureByteCountsFromTheHeader)
{
    struct Case {
        const char* what;
        HGLOBAL picture;
        LONG expected;
    } cases[] = {
        {"1 bit 100 x 50", SampleDib(100, 50, 1), 40 + 8 + 16 * 50},
        {"1 bit 800 x 100", SampleDib(800, 100, 1), 40 + 8 + 100 * 100},
        {"24 bit, no colour table", SampleDib(3, 2, 24), 40 + 12 * 2},
        {"spare bytes after the rows are not stored", SampleDib(8, 2, 1, BI_RGB, 100), 40 + 8 + 8},
        {"no picture", nullptr, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(StoredPictureBytes(c.picture), c.expected) << c.what;
        GlobalFree(c.picture);
    }
}

TEST(Malformed, RectanglesAtTheEndsOfTheRangeMoveAndDuplicate)
{
    ProfileSandbox profile;
    MessageRecorder messages;
    // A group of two boxes whose stored rectangles reach the ends of the int
    // range; A has too many boxes and B lies far off any form, so drawing
    // leaves both rectangles as read.
    std::vector<BYTE> bytes;
    {
        CFormsDoc written;
        written.SetCatalogue(nullptr);
        CBox* a = written.AddBox({.name = "A", .x = 1, .y = 1, .width = 1, .height = 1, .count = 1000});
        CBox* b = written.AddBox({.name = "B", .x = 5000, .y = 5000, .width = 1, .height = 1, .count = 1});
        a->SetGroupName("0");
        b->SetGroupName("0");
        // A's top is near INT_MIN and B's rectangle reaches INT_MAX on every side.
        a->m_rect = RECT{1000, INT_MIN + 10, 2000, 2000};
        b->m_rect = RECT{INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX};
        bytes = written.SaveToBytes();
    }
    CFormsDoc doc;
    doc.SetCatalogue(nullptr);
    doc.LoadFromBytes(bytes);
    // Snapping is off so the move below lands exactly on 5000 + 10 thousandths.
    doc.m_snapToGrid = FALSE;
    CRecordingDC dc;
    for (const auto& item : doc.m_items)
        item->Draw(&dc);
    CFormItem* b = doc.FindItem("B:0");
    ASSERT_TRUE(b);
    EXPECT_EQ(doc.FindItem("A:0")->m_rect.top, INT_MIN + 10);
    EXPECT_TRUE(b->Move(&doc, 10, 10));
    EXPECT_DOUBLE_EQ(static_cast<CBox*>(b)->m_x, 5000.01);
    // Moving right by 10 leaves the right edge at INT_MAX: the position moves, the rectangle does
    // not wrap.
    EXPECT_EQ(b->m_rect.right, INT_MAX);

    // The group is taller than any offset can be: nothing is duplicated.
    doc.DuplicateGroup(nullptr, 1, TRUE);
    // The list and the group count are unchanged, so the refused duplication left nothing half
    // made.
    EXPECT_EQ(doc.m_items.size(), 2u);
    EXPECT_EQ(doc.m_groups.size(), 1u);
}
