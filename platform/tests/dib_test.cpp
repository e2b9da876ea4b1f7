/*
 * Tests the packed DIB helpers: header sizes and pixel offsets, writing a BMP file and reading it
 * back, the checks that a block holds every row its header promises, copying a handle, and saving
 * through a replacing write. makeDib builds the blocks the tests work on, and the last test drives
 * WriteFileReplacing directly with small writer callbacks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/dib.h"
#include "platform/safefile.h"

namespace {

// A packed DIB of the given depth; the colour table and rows follow the header.
GlobalHandle makeDib(int width, int height, int bits, DWORD clrUsed = 0, DWORD sizeImage = 0)
{
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = static_cast<WORD>(bits);
    h.biClrUsed = clrUsed;
    h.biSizeImage = sizeImage;
    // The block is the 40-byte header, the colour table and the padded rows: for 13×5 at 1 bit
    // that is 40 + 8 + 4·5 = 68 bytes.
    const std::size_t size = 40 + DibPaletteSize(&h) + DibRowBytes(width, bits) * static_cast<std::size_t>(height);
    GlobalHandle dib(GlobalAlloc(GHND, size));
    GlobalLockGuard<BITMAPINFOHEADER> p(dib.get());
    *p.get() = h;
    BYTE* bits0 = DibBits(p.get());
    // A varying byte pattern makes the byte-for-byte comparison after a round trip meaningful.
    for (std::size_t i = 0; i < DibRowBytes(width, bits) * static_cast<std::size_t>(height); ++i)
        bits0[i] = static_cast<BYTE>(i * 7);
    return dib;
}

} // namespace

TEST(PackedDib, ColourTableAndPixelOffsets)
{
    struct Case { int bits; DWORD clrUsed; std::ptrdiff_t offset; WORD palette; };
    // The table has 4 bytes per entry and 2^bits entries unless biClrUsed gives a count. So 8 bits
    // gives 1024 bytes and offset 1064, biClrUsed 16 gives 64 and 104, and 24 bits has no table.
    const Case cases[] = {
        {1, 0, 48, 8}, {4, 0, 104, 64}, {8, 0, 1064, 1024}, {8, 16, 104, 64}, {24, 0, 40, 0},
    };
    for (const auto& c : cases) {
        BITMAPINFOHEADER h;
        h.biBitCount = static_cast<WORD>(c.bits);
        h.biClrUsed = c.clrUsed;
        EXPECT_EQ(DibBits(&h) - reinterpret_cast<BYTE*>(&h), c.offset) << c.bits << " bits";
        EXPECT_EQ(DibPaletteSize(&h), c.palette) << c.bits << " bits";
    }
}

TEST(PackedDib, WriteComputesSizeAndReadsBack)
{
    // 13 pixels at 1 bit need 2 bytes, padded to a 4-byte row, so the 5 rows take 20 bytes.
    GlobalHandle dib = makeDib(13, 5, 1);
    std::stringstream file;
    ASSERT_TRUE(WriteDibFile(dib.get(), file));
    {
        GlobalLockGuard<BITMAPINFOHEADER> p(dib.get());
        EXPECT_EQ(p->biSizeImage, 4u * 5u); // written back into the block
    }
    const std::string bytes = file.str();
    // The file is a 14-byte file header, the 40-byte header, the two-entry table and 20 pixel
    // bytes; byte 10 is the low byte of the pixel offset, 62.
    ASSERT_EQ(bytes.size(), 14u + 40u + 8u + 20u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[10]), 14 + 40 + 8); // pixel offset

    GlobalHandle back(ReadDibFile(file));
    ASSERT_TRUE(back);
    ASSERT_EQ(GlobalSize(back.get()), GlobalSize(dib.get()));
    GlobalLockGuard<char> a(dib.get()), b(back.get());
    EXPECT_EQ(std::memcmp(a.get(), b.get(), GlobalSize(dib.get())), 0);
}

TEST(PackedDib, ReadRefusesOtherFilesAndShortData)
{
    // Data not starting with BM, and BM with nothing after it, both give a null handle.
    std::stringstream png(std::string("\x89PNG\r\n\x1a\n....", 12));
    EXPECT_EQ(ReadDibFile(png), nullptr);
    std::stringstream tiny(std::string("BM", 2));
    EXPECT_EQ(ReadDibFile(tiny), nullptr);
}

TEST(PackedDib, WellFormedChecksEveryPromisedRow)
{
    // 10 pixels at 8 bits pad to 12-byte rows, so the block is 40 + 1024 + 48 bytes.
    GlobalHandle dib = makeDib(10, 4, 8);
    GlobalLockGuard<BITMAPINFOHEADER> p(dib.get());
    const std::size_t size = GlobalSize(dib.get());
    EXPECT_TRUE(DibIsWellFormed(p.get(), size));
    // One byte short leaves the last row incomplete.
    EXPECT_FALSE(DibIsWellFormed(p.get(), size - 1));
    // A negative height marks rows stored top to bottom, and the same four rows still fit.
    p->biHeight = -4; // top-down is fine
    EXPECT_TRUE(DibIsWellFormed(p.get(), size));
    // Five rows are promised, but only four fit in the block.
    p->biHeight = 5;
    EXPECT_FALSE(DibIsWellFormed(p.get(), size));
    p->biHeight = 4;
    p->biClrUsed = 300; // more colours than 8 bits address
    EXPECT_FALSE(DibIsWellFormed(p.get(), size));
    p->biClrUsed = 0;
    {
        // A deeper DIB may carry a table, but not one of more than 256
        // entries: its size would not fit the palette size (a WORD), and the
        // pixels would be looked for in the table.
        GlobalHandle deep = makeDib(10, 4, 24);
        GlobalLockGuard<BITMAPINFOHEADER> d(deep.get());
        const std::size_t deepSize = GlobalSize(deep.get());
        EXPECT_TRUE(DibIsWellFormed(d.get(), deepSize));
        // 16384 entries take 65536 bytes, one past the largest WORD. The size passed covers them,
        // so the refusal comes from the count itself.
        d->biClrUsed = 16384;
        EXPECT_FALSE(DibIsWellFormed(d.get(), deepSize + 16384 * 4));
    }
    // Compressed pixel data is refused even though the size is unchanged.
    p->biCompression = BI_RLE8;
    EXPECT_FALSE(DibIsWellFormed(p.get(), size));
}

TEST(PackedDib, CopyAndSave)
{
    EXPECT_EQ(CopyGlobalHandle(nullptr), nullptr);
    GlobalHandle dib = makeDib(3, 3, 24);
    GlobalHandle copy(CopyGlobalHandle(dib.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), dib.get());
    EXPECT_EQ(GlobalSize(copy.get()), GlobalSize(dib.get()));

    const auto path = std::filesystem::temp_directory_path() / "ordavo_dib_test.bmp";
    ASSERT_TRUE(SaveDibToFile(copy.get(), path));
    std::ifstream in(path, std::ios::binary);
    GlobalHandle back(ReadDibFile(in));
    ASSERT_TRUE(back);
    EXPECT_EQ(GlobalSize(back.get()), GlobalSize(dib.get()));
    std::filesystem::remove(path);

    // A missing folder and a null handle both make the save report failure.
    EXPECT_FALSE(SaveDibToFile(dib.get(), "/nonexistent-folder/x.bmp"));
    EXPECT_FALSE(SaveDibToFile(nullptr, path));
}

TEST(PackedDib, SavingGoesThroughAUniqueTemporaryFileAndKeepsTheOldFileOnFailure)
{
    // The pid in the folder name keeps concurrent runs apart.
    const auto dir = std::filesystem::temp_directory_path() / ("ordavo_dib_save_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto path = dir / "page.bmp";
    auto readAll = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Builds a writer that succeeds only when every byte went out and ok is true; ok false models
    // a writer that gives up after writing.
    auto write = [](const std::string& text, bool ok) {
        return [text, ok](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size() && ok; };
    };

    ASSERT_EQ(WriteFileReplacing(path, write("old", true)), FileReplace::Done);
    // Owner read and write only, so the later check can tell kept permissions from default ones.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A writer that gives up leaves the old file and no temporary one.
    EXPECT_EQ(WriteFileReplacing(path, write("half", false)), FileReplace::WriterFailed);
    EXPECT_EQ(readAll(path), "old");
    // A file of the name another writer might use for its temporary is no obstacle and stays.
    { std::ofstream(dir / "page.bmp.part") << "someone else's"; }
    GlobalHandle dib = makeDib(3, 3, 24);
    ASSERT_TRUE(SaveDibToFile(dib.get(), path));
    EXPECT_EQ(readAll(dir / "page.bmp.part"), "someone else's");
    EXPECT_EQ(readAll(path).substr(0, 2), "BM");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the new file keeps the permissions of the one it replaces";
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++files;
    // The two files are page.bmp and the other writer's page.bmp.part.
    EXPECT_EQ(files, 2u) << "no temporary file is left behind";
    // A folder that does not exist cannot hold the temporary file, so the file cannot be created.
    EXPECT_EQ(WriteFileReplacing(dir / "missing" / "x.bmp", write("x", true)), FileReplace::CannotCreate);
    std::filesystem::remove_all(dir);
}
