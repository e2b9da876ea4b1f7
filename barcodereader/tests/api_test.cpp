// libstavik.so through its public header: results and positions, the
// lifetime of result strings, the scan region, the caller's bitmap, TIFF
// pages the library refuses, output files, the debug log, the two kept
// entry points and the stavik-read tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <tiffio.h>

#include "api_helpers.h"

using namespace stavik_test;
namespace kit = stavik_testkit;

namespace {

// Every test starts and ends with all parameters at their defaults, because the library keeps them
// across reads: a region, output pattern or log path set by one test would otherwise change what
// the next test reads.
class StavikApi : public ::testing::Test {
protected:
    void SetUp() override { ResetParams(); }
    void TearDown() override { ResetParams(); }
};

// The default options: 1-bit, Group 4, min-is-white, resolution written, strips.
kit::TiffOptions OneBit()
{
    return kit::TiffOptions{};
}

// Reads the whole file as bytes. A missing file gives an empty string, since the failed stream
// makes the iterator range empty.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// Positions are numbered from 1. Index 0, or an index past the only symbol, returns -1 and writes
// nothing. A valid index with one null pointer still returns the page number, 1, but writes none
// of the four values.
TEST_F(StavikApi, PositionsAreCheckedAndNullPointersWriteNothing)
{
    TempDir dir("pos");
    kit::PixelRect drawn;
    const auto page = PageWith(kit::Symbology::Code128, "Place", 3, 2, 300, 0.5, 0.5, &drawn);
    ASSERT_TRUE(kit::WriteTiff(dir / "a.tif", {page}, OneBit()));
    ASSERT_EQ(ReadFile(dir / "a.tif").count, 1);
    // -7 is a value the library never writes, so an unchanged variable shows that nothing was
    // stored.
    std::int32_t l = -7, t = -7, r = -7, b = -7;
    EXPECT_EQ(GetBarCodePos(0, &l, &t, &r, &b), -1);
    EXPECT_EQ(GetBarCodePos(2, &l, &t, &r, &b), -1);
    EXPECT_EQ(l, -7);
    EXPECT_EQ(GetBarCodePos(1, &l, nullptr, &r, &b), 1);
    EXPECT_EQ(l, -7);
    EXPECT_EQ(GetBarCodePos(1, &l, &t, &r, &b), 1);
    // Two pixels of slack cover the anti-aliased edge columns that thresholding may move. Top and
    // bottom only need to lie within the drawn rows, since the symbol may be read over part of its
    // height.
    EXPECT_NEAR(l, drawn.left, 2);
    EXPECT_NEAR(r, drawn.right, 2);
    EXPECT_GE(t, drawn.top);
    EXPECT_LE(b, drawn.bottom);
    EXPECT_LT(t, b);
}

TEST_F(StavikApi, RotatedPassPositionsTurnBackWithTheWidthOfTheirOwnPage)
{
    // Page 1 is wide with an upright (turned) symbol, page 2 narrower: the
    // first symbol's rectangle must use page 1's width.
    TempDir dir("rot");
    kit::PixelRect drawn1, drawn2;
    // p1 is 2.5 x 5 inches at 300 dpi, 750 x 1500 pixels, and p2 is 750 x 900. After the turn, p1
    // is 1500 pixels wide and p2 900 wide, so the same rows map to columns 600 apart.
    const auto p1 = PageWith(kit::Symbology::Code128, "First", 2.5, 5, 300, 0.5, 0.6, &drawn1);
    const auto p2 = PageWith(kit::Symbology::Code128, "Second", 2.5, 3, 300, 0.3, 0.6, &drawn2);
    // A quarter turn clockwise: page column x becomes row x; row y becomes column (h - 1 - y).
    const auto t1 = kit::Rotate(p1, 1), t2 = kit::Rotate(p2, 1);
    ASSERT_TRUE(kit::WriteTiff(dir / "r.tif", {t1, t2}, OneBit()));
    // Parameter 6 at 1 makes every page of the file read (see the splitting test), so each of the
    // two pages gives its own result.
    SetShort(6, 1);
    const Read read = ReadFile(dir / "r.tif");
    ASSERT_EQ(read.count, 2) << ::testing::PrintToString(read.texts);
    const kit::PixelRect* drawn[] = {&drawn1, &drawn2};
    // Turning by a quarter makes the original height the turned width, so each page's own height
    // gives the expected columns.
    const int heights[] = {p1.height, p2.height};
    for (int n = 1; n <= 2; ++n) {
        std::int32_t l, t, r, b;
        // The return value is the page number, which equals n here because each page holds one
        // symbol.
        EXPECT_EQ(GetBarCodePos(n, &l, &t, &r, &b), n);
        const kit::PixelRect& d = *drawn[n - 1];
        // On the turned page the symbol spans columns h - bottom .. h - top and rows left .. right.
        EXPECT_GE(l, heights[n - 1] - d.bottom - 1) << n;
        EXPECT_LE(r, heights[n - 1] - d.top + 1) << n;
        EXPECT_NEAR(t, d.left, 2) << n;
        EXPECT_NEAR(b, d.right, 2) << n;
    }
}

// Result strings are raw pointers owned by the library. They must stay readable after
// InitBarCodeDLL and after the next ReadBarCode, for a 10-character text and for a 22-character
// one alike.
TEST_F(StavikApi, ANewReadFreesTheLastReadsStringsButInitKeepsThemValid)
{
    // A short text sits inside a string object that the next read reuses, a
    // long one in a block it frees: both must outlive the next read.
    for (const char* first : {"First read", "A first read of twenty"}) {
        // The folder name depends only on the tag and the process id, so each pass removes and
        // re-creates the same folder.
        TempDir dir("strings");
        ASSERT_TRUE(kit::WriteTiff(dir / "a.tif", {PageWith(kit::Symbology::Code128, first, 5, 1.5, 300)}, OneBit()));
        ASSERT_TRUE(kit::WriteTiff(dir / "b.tif", {PageWith(kit::Symbology::Code39, "SECOND", 3, 1.5, 300)}, OneBit()));
        char** texts = nullptr;
        char** types = nullptr;
        ASSERT_EQ(ReadBarCode((dir / "a.tif").c_str(), &texts, &types), 1) << first;
        // The pointers are kept, not copied, because the test checks that the memory behind them
        // stays valid.
        const char* kept = texts[0];
        const char* keptType = types[0];
        InitBarCodeDLL();
        EXPECT_STREQ(kept, first);
        char** texts2 = nullptr;
        char** types2 = nullptr;
        ASSERT_EQ(ReadBarCode((dir / "b.tif").c_str(), &texts2, &types2), 1) << first;
        EXPECT_STREQ(texts2[0], "SECOND");
        EXPECT_STREQ(types2[0], "CODE39");
        // Under AddressSanitizer, reading a freed block fails here even if its bytes still happen
        // to match.
        EXPECT_STREQ(kept, first); // AddressSanitizer sees a freed one
        EXPECT_STREQ(keptType, "CODE128");
    }
}

TEST_F(StavikApi, Code39WithoutStartStopModeReportsEachSymbolOnceInAnyTurn)
{
    // Rows read from their right end see every character backwards; they
    // must add hits to the symbol, not report another text at its place.
    TempDir dir("c39free");
    const auto page = PageWith(kit::Symbology::Code39, "CODE39", 3, 1.5, 300);
    ASSERT_TRUE(kit::WriteTiff(dir / "c.tif", {page, kit::Rotate(page, 2)}, OneBit()));
    // With parameter 22 at 0 the expected text keeps the start and stop asterisks. The file holds
    // the page and a half-turned copy, and parameter 6 at 1 reads both.
    SetShort(22, 0);
    SetShort(6, 1);
    // The same single report per page must come from the full direction mask 15 and from mask 4
    // alone.
    for (int mask : {15, 4}) {
        SetShort(28, mask);
        const Read read = ReadFile(dir / "c.tif");
        EXPECT_EQ(read.texts, (std::vector<std::string>{"*CODE39*", "*CODE39*"})) << mask;
    }
}

TEST_F(StavikApi, ACode128SymbolWithPatchCodesOnGivesNoPatchCode)
{
    // At 5 pixels a module, seven elements of this symbol between spaces of
    // three and four modules (above the 15-pixel quiet zone at 300 dpi) have
    // the widths of a Type IV patch code.
    const auto page = PageWith(kit::Symbology::Code128, "HhZYI-xa", 3.5, 1.5, 300, 0.5, 0.5, nullptr, 1.0 / 60);
    std::vector<std::uint8_t> storage;
    const StavikBitmap b = kit::ToBitmap(page, 8, storage);
    SetShort(27, 1);
    // The check runs once for each value of parameter 6: 0 and 1.
    for (int every : {0, 1}) {
        SetShort(6, every);
        char** texts = nullptr;
        char** types = nullptr;
        const int count = ReadBarCodeFromBitmap(&b, 300, &texts, &types);
        std::vector<std::string> found;
        for (int n = 0; n < count; ++n)
            found.push_back(std::string(types[n]) + " " + texts[n]);
        // Type and text are joined, so the comparison shows at once whether a patch code came out
        // and which type it claimed.
        EXPECT_EQ(found, std::vector<std::string>{"CODE128 HhZYI-xa"}) << every;
    }
}

// InitBarCodeDLL returns 0 and puts the region's first four values back to -1. It keeps the fifth
// value and other parameters such as 8 as they were set.
TEST_F(StavikApi, InitResetsTheRegionAndKeepsItsFifthValue)
{
    const std::int32_t region[5] = {10, 20, 30, 40, 77};
    SetBarCodeParam(26, region);
    const short hits = 3;
    SetBarCodeParam(8, &hits);
    EXPECT_EQ(InitBarCodeDLL(), 0);
    std::int32_t got[5] = {};
    // Parameter 26 is read and written as five 32-bit integers.
    GetBarCodeParam(26, got);
    EXPECT_EQ(std::vector<int>(got, got + 5), (std::vector<int>{-1, -1, -1, -1, 77}));
    short kept = 0;
    GetBarCodeParam(8, &kept);
    EXPECT_EQ(kept, 3);
}

TEST_F(StavikApi, TheRegionLimitsWhereSymbolsAreRead)
{
    TempDir dir("region");
    // The page is 6 x 2 inches at 300 dpi, 1800 x 600 pixels. "Left" starts at pixel (90, 90) and
    // "Right" at (1050, 300), both with the default 0.6-inch height of 180 pixels.
    auto page = PageWith(kit::Symbology::Code128, "Left", 6, 2, 300, 0.3, 0.3);
    kit::SymbolSpec spec;
    spec.data = "Right";
    kit::DrawSymbol(page, spec, 3.5, 1.0);
    ASSERT_TRUE(kit::WriteTiff(dir / "two.tif", {page}, OneBit()));
    // A region starting at column 900 (3 inches), with -1 for the other three values, leaves only
    // "Right", whose bars start at column 1050.
    const std::int32_t right[5] = {3 * 300, -1, -1, -1, 0};
    SetBarCodeParam(26, right);
    SetShort(6, 1);
    Read read = ReadFile(dir / "two.tif");
    ASSERT_EQ(read.count, 1);
    EXPECT_EQ(read.texts[0], "Right");
    // Rows 0 to 250 across the whole width hold "Left", whose bars start at row 90 though the band
    // cuts off their lower end. "Right" starts at row 300, below the band.
    const std::int32_t top[5] = {0, 0, 6 * 300, 250, 0};
    SetBarCodeParam(26, top);
    read = ReadFile(dir / "two.tif");
    ASSERT_EQ(read.count, 1);
    EXPECT_EQ(read.texts[0], "Left");
    // A left of -1 reads the whole page again from the next read on.
    const std::int32_t whole[5] = {-1, -1, -1, -1, 0};
    SetBarCodeParam(26, whole);
    read = ReadFile(dir / "two.tif");
    // The order of results is not part of the check, so the texts are sorted first.
    std::sort(read.texts.begin(), read.texts.end());
    EXPECT_EQ(read.texts, (std::vector<std::string>{"Left", "Right"}));
}

// The loop runs for 1-bit and 8-bit bitmaps. The page is 750 pixels wide, so rows are padded to 96
// bytes (1-bit) or 752 bytes (8-bit). Taking 2 off gives 94 and 750, neither a multiple of 4, yet
// the rows are still read at their padded length.
TEST_F(StavikApi, TheCallersBitmapStaysAsItWasAndASecondReadAgrees)
{
    const auto page = PageWith(kit::Symbology::Ean13, "400638133393", 2.5, 1.5, 300);
    for (int bpp : {1, 8}) {
        std::vector<std::uint8_t> storage;
        StavikBitmap b = kit::ToBitmap(page, bpp, storage);
        b.bmWidthBytes -= 2; // a row length that is not a multiple of 4 is read as padded
        // Copies of the header and of the bits let the test check that the library writes into
        // neither.
        const StavikBitmap header = b;
        const std::vector<std::uint8_t> bits = storage;
        char** texts = nullptr;
        char** types = nullptr;
        ASSERT_EQ(ReadBarCodeFromBitmap(&b, 300, &texts, &types), 1) << bpp;
        // Twelve digits come back for the twelve given: parameter 21, which keeps check digits, is
        // 0 by default.
        EXPECT_STREQ(texts[0], "400638133393");
        EXPECT_EQ(std::memcmp(&header, &b, sizeof b), 0);
        EXPECT_EQ(storage, bits);
        ASSERT_EQ(ReadBarCodeFromBitmap(&b, 300, &texts, &types), 1) << bpp;
        EXPECT_STREQ(texts[0], "400638133393");
        // With all four pointers null the call still returns the symbol's page, 1.
        EXPECT_EQ(GetBarCodePos(1, nullptr, nullptr, nullptr, nullptr), 1);
    }
}

TEST_F(StavikApi, BitmapsWithMorePlanesAreRefused)
{
    std::vector<std::uint8_t> storage;
    StavikBitmap b = kit::ToBitmap(kit::BlankPage(1, 1, 100), 8, storage);
    // Only one plane is accepted. A second plane makes the whole call fail with the layout code
    // before any reading.
    b.bmPlanes = 2;
    char** texts = nullptr;
    char** types = nullptr;
    EXPECT_EQ(ReadBarCodeFromBitmap(&b, 100, &texts, &types), STAVIK_ERR_LAYOUT);
}

TEST_F(StavikApi, PagesWithoutAResolutionAreReadAt300Dpi)
{
    TempDir dir("dpi");
    const auto page = PageWith(kit::Symbology::Code39, "NODPI", 3, 1.5, 300);
    kit::TiffOptions o;
    o.writeResolution = false;
    ASSERT_TRUE(kit::WriteTiff(dir / "n.tif", {page}, o));
    // Parameter 4 at 1000 is the comment's condition for the symbol to be merged and reported.
    SetShort(4, 1000); // no fallback: the symbol must be merged and reported
    Read read = ReadFile(dir / "n.tif");
    ASSERT_EQ(read.count, 1);
    EXPECT_EQ(read.texts[0], "NODPI");
    std::vector<std::uint8_t> storage;
    const StavikBitmap b = kit::ToBitmap(page, 8, storage);
    char** texts = nullptr;
    char** types = nullptr;
    // For a bitmap, a resolution of 0 also falls back and reads.
    EXPECT_EQ(ReadBarCodeFromBitmap(&b, 0.0f, &texts, &types), 1);
}

TEST_F(StavikApi, TiffPagesReadWithEveryCompressionLibtiffDecodes)
{
    // JPEG, as scanners save grey and colour pages, reads like any other
    // page, in one-page and in every-page reading.
    TempDir dir("jpeg");
    const auto first = PageWith(kit::Symbology::Code128, "Jpeg one", 3, 1.5, 300);
    const auto second = PageWith(kit::Symbology::Code128, "Jpeg two", 3, 1.5, 300);
    kit::TiffOptions o;
    o.oneBit = false;
    // The grey JPEG pages are min-is-black. With colour set, the same pages are written as three
    // equal samples, stored as YCbCr.
    o.minIsWhite = false;
    o.compression = COMPRESSION_JPEG;
    ASSERT_TRUE(kit::WriteTiff(dir / "grey.tif", {first}, o));
    o.colour = true;
    ASSERT_TRUE(kit::WriteTiff(dir / "colour.tif", {first, second}, o));
    EXPECT_EQ(ReadFile(dir / "grey.tif").texts, std::vector<std::string>{"Jpeg one"});
    // Parameter 13 picks the page to read, so page 2 of the colour file gives only its own text.
    SetShort(13, 2);
    EXPECT_EQ(ReadFile(dir / "colour.tif").texts, std::vector<std::string>{"Jpeg two"});
    // Every page, split into output files whose raw copies read back.
    SetShort(13, 0);
    SetShort(6, 1);
    // With every page read and a part%d pattern, each page with a new symbol starts a file. The
    // parts are raw copies, so they must still decode and read back.
    SetBarCodeParam(14, (dir / "part%d.tif").c_str());
    EXPECT_EQ(ReadFile(dir / "colour.tif").texts, (std::vector<std::string>{"Jpeg one", "Jpeg two"}));
    SetBarCodeParam(14, "");
    EXPECT_EQ(ReadFile(dir / "part1.tif").texts, std::vector<std::string>{"Jpeg one"});
    EXPECT_EQ(ReadFile(dir / "part2.tif").texts, std::vector<std::string>{"Jpeg two"});
    short photometric = -1;
    // Page 2 of the JPEG colour file loads as a 24-bit bitmap and reports the file's YCbCr
    // photometric. The caller frees both the bits and the header with StavikFree.
    StavikBitmap* loaded = LoadTIFImage((dir / "colour.tif").c_str(), 2, &photometric);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->bmBitsPixel, 24);
    EXPECT_EQ(photometric, PHOTOMETRIC_YCBCR);
    StavikFree(loaded->bmBits);
    StavikFree(loaded);

    // Tiled 1-bit and grey pages, whose last tile column and row run past
    // the page, load the bitmap of the same page in strips.
    SetShort(6, 0);
    // The page is 900 x 450 pixels. 256-pixel tiles cover 1024 x 512, so the last tile column runs
    // 124 pixels and the last tile row 62 rows past the page.
    const auto tiledPage = PageWith(kit::Symbology::Code128, "Tiled", 3, 1.5, 300);
    for (const bool oneBit : {true, false}) {
        kit::TiffOptions layout;
        layout.oneBit = oneBit;
        ASSERT_TRUE(kit::WriteTiff(dir / "strips.tif", {tiledPage}, layout));
        layout.tileSize = 256;
        ASSERT_TRUE(kit::WriteTiff(dir / "tiles.tif", {tiledPage}, layout));
        EXPECT_EQ(ReadFile(dir / "tiles.tif").texts, std::vector<std::string>{"Tiled"}) << oneBit;
        StavikBitmap* strips = LoadTIFImage((dir / "strips.tif").c_str(), 1, nullptr);
        StavikBitmap* tiles = LoadTIFImage((dir / "tiles.tif").c_str(), 1, nullptr);
        ASSERT_NE(strips, nullptr);
        ASSERT_NE(tiles, nullptr);
        // Equal row lengths mean the tiled load pads its rows like the stripped one, so the same
        // offsets address both bitmaps.
        ASSERT_EQ(tiles->bmWidthBytes, strips->bmWidthBytes) << oneBit;
        ASSERT_EQ(tiles->bmBitsPixel, oneBit ? 1 : 8);
        // Pixels, not the bits past the page's right edge.
        const auto pixel = [](const StavikBitmap* b, int x, int y) {
            const auto* row = static_cast<const std::uint8_t*>(b->bmBits) + static_cast<std::size_t>(y) * static_cast<std::size_t>(b->bmWidthBytes);
            // For 1-bit rows the first pixel is the high bit of each byte.
            return b->bmBitsPixel == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
        };
        int differing = 0, ink = 0;
        for (int y = 0; y < strips->bmHeight; ++y)
            for (int x = 0; x < strips->bmWidth; ++x) {
                differing += pixel(tiles, x, y) != pixel(strips, x, y);
                // In min-is-white data a nonzero sample is black. Counting ink makes sure a pair
                // of blank loads cannot pass.
                ink += pixel(strips, x, y) != 0; // both pages are min-is-white
            }
        EXPECT_EQ(differing, 0) << oneBit;
        EXPECT_GT(ink, 0) << oneBit;
        for (StavikBitmap* b : {strips, tiles}) {
            StavikFree(b->bmBits);
            StavikFree(b);
        }
    }

    // Tiles of a width that is no whole number of bytes, which libtiff reads
    // though it writes none: a 24 x 8 min-is-black page of two 12-pixel
    // tiles, the left black and the right white.
    {
        static const std::uint8_t kTwelveWideTiles[] = {
        0x49, 0x49, 0x2a, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xf0, 0xff, 0xf0, 0xff, 0xf0, 0xff, 0xf0, 0xff, 0xf0, 0xff, 0xf0,
        0xff, 0xf0, 0xff, 0xf0, 0x0b, 0x00, 0x00, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00,
        0x01, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x02, 0x01, 0x03, 0x00, 0x01, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x06, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x15, 0x01, 0x03, 0x00, 0x01, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x1c, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x42, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x43, 0x01, 0x03, 0x00, 0x01, 0x00,
        0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x44, 0x01, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0xb2, 0x00, 0x00, 0x00,
        0x45, 0x01, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0xba, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00,
        0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00};
        // The file is written byte for byte because libtiff cannot write tiles of this width.
        std::ofstream(dir / "tile12.tif", std::ios::binary)
            .write(reinterpret_cast<const char*>(kTwelveWideTiles), sizeof kTwelveWideTiles);
        StavikBitmap* page = LoadTIFImage((dir / "tile12.tif").c_str(), 1, nullptr);
        ASSERT_NE(page, nullptr);
        const auto* row = static_cast<const std::uint8_t*>(page->bmBits);
        // All eight rows are alike. Pixels 0–7 black give 0x00, pixels 8–11 black and 12–15 white
        // give 0x0F, and pixels 16–23 white give 0xFF. A 1-bit min-is-black page keeps 0 for
        // black.
        EXPECT_EQ((std::vector<int>{row[0], row[1], row[2]}), (std::vector<int>{0x00, 0x0F, 0xFF}));
        StavikFree(page->bmBits);
        StavikFree(page);
    }

    // A compression libtiff cannot decode is refused.
    ASSERT_FALSE(TIFFIsCODECConfigured(COMPRESSION_JP2000)); // libtiff has no JPEG 2000 codec
    TIFF* tif = TIFFOpen((dir / "j2k.tif").c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 8);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JP2000);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    std::vector<std::uint8_t> strip(64, 255);
    // The strip is written raw, so no encoder is needed and the directory stays readable.
    ASSERT_GE(TIFFWriteRawStrip(tif, 0, strip.data(), static_cast<tmsize_t>(strip.size())), 0);
    TIFFClose(tif);
    // Reading and loading both fail, yet the page count is still 1 because only the directory is
    // needed to count. A missing file gives the open error and a count of 0.
    EXPECT_EQ(ReadFile(dir / "j2k.tif").count, STAVIK_ERR_OPEN);
    EXPECT_EQ(LoadTIFImage((dir / "j2k.tif").c_str(), 1, &photometric), nullptr);
    EXPECT_EQ(GetTIFPageCount((dir / "j2k.tif").c_str()), 1);
    EXPECT_EQ(ReadFile(dir / "missing.tif").count, STAVIK_ERR_OPEN);
    EXPECT_EQ(GetTIFPageCount((dir / "missing.tif").c_str()), 0);
}

TEST_F(StavikApi, GreyPagesOfOtherDepthsOrWithAlphaReadAsTheir8BitPage)
{
    // The 8-bit page saved as 16-bit, 2-bit and grey with alpha pages; each
    // loads as 24-bit blue-green-red with the 8-bit page's values (2-bit:
    // to within its step) and reads the same symbol.
    TempDir dir("depths");
    const auto page = PageWith(kit::Symbology::Code39, "DEPTH-8", 3, 1.5, 300);
    kit::TiffOptions grey;
    grey.oneBit = false;
    ASSERT_TRUE(kit::WriteTiff(dir / "g8.tif", {page}, grey));
    const auto reference = ReadFile(dir / "g8.tif").texts;
    ASSERT_EQ(reference, std::vector<std::string>{"DEPTH-8"});
    // Each case writes the 8-bit page at another depth, sample count or photometric, with a
    // tolerance for how far any loaded value may be from the original.
    const struct {
        const char* name;
        uint16_t bits, samples, photometric;
        int tolerance;
    } cases[] = {
        {"g16.tif", 16, 1, PHOTOMETRIC_MINISBLACK, 0},
        {"g2.tif", 2, 1, PHOTOMETRIC_MINISWHITE, 64},
        {"ga.tif", 8, 2, PHOTOMETRIC_MINISBLACK, 0},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, c.bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, c.samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
        if (c.samples == 2) {
            const uint16_t alpha[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, alpha);
        }
        std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tif)));
        for (int y = 0; y < page.height; ++y) {
            // The row is zeroed first because 2-bit samples are ORed into it.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < page.width; ++x) {
                // Min-is-white files store the inverse, so the page value is turned round here and
                // the loaded value must come back uninverted.
                const unsigned v = c.photometric == PHOTOMETRIC_MINISWHITE ? 255u - page.At(x, y) : page.At(x, y);
                if (c.bits == 16) {
                    // Multiplying by 257 maps 255 to 65535 and 0 to 0. memcpy writes host byte
                    // order, which is the order of a file newly made by TIFFOpen.
                    const auto wide = static_cast<uint16_t>(v * 257);
                    std::memcpy(&row[2 * static_cast<std::size_t>(x)], &wide, 2);
                } else if (c.bits == 2) {
                    // Only the top two bits are kept: a stored 55 (page value 200 inverted)
                    // becomes 0. This loss is why the 2-bit case allows 64.
                    row[static_cast<std::size_t>(x) / 4] |= static_cast<std::uint8_t>((v >> 6) << (6 - 2 * (x % 4)));
                } else {
                    row[2 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(v);
                    // The second sample is an opaque alpha.
                    row[2 * static_cast<std::size_t>(x) + 1] = 255;
                }
            }
            ASSERT_GE(TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0), 0);
        }
        TIFFClose(tif);

        EXPECT_EQ(ReadFile(path).texts, reference) << c.name;
        short photometric = -1;
        StavikBitmap* loaded = LoadTIFImage(path.c_str(), 1, &photometric);
        ASSERT_NE(loaded, nullptr) << c.name;
        // Whatever the file's photometric, the loaded values are brightness with 0 black.
        EXPECT_EQ(photometric, PHOTOMETRIC_MINISBLACK) << c.name; // the values are brightness, 0 black
        ASSERT_EQ(loaded->bmBitsPixel, 24) << c.name;
        // Rows of 24-bit pixels are padded to 4 bytes. Here 900 pixels give 2700 bytes, already a
        // multiple of 4.
        ASSERT_EQ(loaded->bmWidthBytes, (3 * page.width + 3) / 4 * 4) << c.name;
        ASSERT_EQ(loaded->bmHeight, page.height);
        int differing = 0;
        for (int y = 0; y < page.height; ++y) {
            // Loaded rows are bottom first, so page row y is memory row height - 1 - y.
            const auto* at = static_cast<const std::uint8_t*>(loaded->bmBits) +
                             static_cast<std::size_t>(page.height - 1 - y) * static_cast<std::size_t>(loaded->bmWidthBytes);
            for (int x = 0; x < page.width; ++x, at += 3)
                for (int k = 0; k < 3; ++k)
                    differing += std::abs(at[k] - page.At(x, y)) > c.tolerance;
        }
        EXPECT_EQ(differing, 0) << c.name;
        StavikFree(loaded->bmBits);
        StavikFree(loaded);
    }
}

TEST_F(StavikApi, SeparatePlanesAreRefusedWithTheLayoutCode)
{
    TempDir dir("planar");
    TIFF* tif = TIFFOpen((dir / "p.tif").c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    std::vector<std::uint8_t> row(8, 255);
    for (uint16_t s = 0; s < 3; ++s)
        for (uint32_t y = 0; y < 8; ++y)
            TIFFWriteScanline(tif, row.data(), y, s);
    TIFFClose(tif);
    // Separate planes fail with the layout code rather than the open error, and the loader returns
    // null.
    EXPECT_EQ(ReadFile(dir / "p.tif").count, STAVIK_ERR_LAYOUT);
    EXPECT_EQ(LoadTIFImage((dir / "p.tif").c_str(), 1, nullptr), nullptr);
}

TEST_F(StavikApi, ANamedPipeIsRefusedLikeAnUnreadableFileWithoutWaitingForAWriter)
{
    // Nobody ever writes to these pipes: a call that waits for a writer
    // hangs, so the calls run in a child that the watchdog ends.
    TempDir dir("fifo");
    const std::string page = dir / "page.tif", log = dir / "log.txt";
    ASSERT_EQ(::mkfifo(page.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    // A POSIX open of a FIFO for reading blocks until a writer appears, and an open for writing
    // blocks until a reader appears. The calls therefore run in a child, so that a hang cannot
    // stop the test run.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Each failing check sets its own bit of the exit status, so the parent's message can name
        // it.
        int wrong = 0;
        wrong |= ReadFile(page).count != STAVIK_ERR_OPEN ? 1 : 0;
        wrong |= GetTIFPageCount(page.c_str()) != 0 ? 2 : 0;
        wrong |= LoadTIFImage(page.c_str(), 1, nullptr) != nullptr ? 4 : 0;
        SetBarCodeParam(12, log.c_str());
        const char* opened = nullptr;
        // If the log could not be opened, parameter 12 reads back as null or empty.
        GetBarCodeParam(12, &opened);
        wrong |= (opened && *opened) ? 8 : 0;
        // _exit leaves the child without running the forked copy of the test framework's exit
        // handlers.
        _exit(wrong);
    }
    int status = 0;
    bool ended = false;
    // 300 polls of 100 ms give the child 30 seconds.
    for (int k = 0; k < 300 && !ended; ++k) { // 30 s
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "a call waited for a writer on the pipe";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 read, 2 page count, 4 load, 8 debug log";
}

TEST_F(StavikApi, LoadTifImageGivesTheChosenPageBottomRowFirst)
{
    TempDir dir("load");
    // Page 2 is 1 x 0.5 inches at 40 dpi, 40 x 20 pixels. 40 bits take 5 bytes, padded to 8.
    auto a = kit::BlankPage(1, 1, 40), b = kit::BlankPage(1, 0.5, 40);
    b.At(0, 0) = 0; // top-left pixel of page 2 is black
    ASSERT_TRUE(kit::WriteTiff(dir / "l.tif", {a, b}, OneBit()));
    EXPECT_EQ(GetTIFPageCount((dir / "l.tif").c_str()), 2);
    // Page 9 is past the last page, so it loads page 2 as well.
    for (short page : {2, 9}) { // past the last page gives the last
        short photometric = -1;
        StavikBitmap* loaded = LoadTIFImage((dir / "l.tif").c_str(), page, &photometric);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->bmWidth, 40);
        EXPECT_EQ(loaded->bmHeight, 20);
        EXPECT_EQ(loaded->bmWidthBytes, 8);
        EXPECT_EQ(loaded->bmBitsPixel, 1);
        EXPECT_EQ(photometric, 0);
        const auto* bits = static_cast<const std::uint8_t*>(loaded->bmBits);
        // In the min-is-white 1-bit page a set bit is black, so the black top-left pixel is the
        // high bit of memory row 19. The bottom row's first byte is all white, 0.
        EXPECT_EQ(bits[19 * 8] & 0x80, 0x80); // the top row is the last in memory
        EXPECT_EQ(bits[0], 0);
        StavikFree(loaded->bmBits);
        StavikFree(loaded);
    }
}

TEST_F(StavikApi, EveryPageReadingSplitsTheDocumentAtPagesWithNewSymbols)
{
    TempDir dir("split");
    const auto blank = kit::BlankPage(3, 1.5, 200);
    const auto p2 = PageWith(kit::Symbology::Code128, "Doc one", 3, 1.5, 200);
    const auto p4 = PageWith(kit::Symbology::Code128, "Doc two", 3, 1.5, 200);
    ASSERT_TRUE(kit::WriteTiff(dir / "in.tif", {blank, p2, blank, p4, blank}, OneBit()));
    SetShort(6, 1);
    SetBarCodeParam(14, (dir / "part%d.tif").c_str());
    // The blank pages give no results. The two results report their pages, 2 and 4.
    const Read read = ReadFile(dir / "in.tif");
    ASSERT_EQ(read.count, 2);
    EXPECT_EQ(GetBarCodePos(1, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(GetBarCodePos(2, nullptr, nullptr, nullptr, nullptr), 4);
    // The document is split into two files of two pages each and no third. The second file, read
    // again with no output pattern, holds "Doc two".
    EXPECT_EQ(GetTIFPageCount((dir / "part1.tif").c_str()), 2);
    EXPECT_EQ(GetTIFPageCount((dir / "part2.tif").c_str()), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "part3.tif"));
    SetBarCodeParam(14, "");
    const Read copied = ReadFile(dir / "part2.tif");
    ASSERT_EQ(copied.count, 1);
    EXPECT_EQ(copied.texts[0], "Doc two");
}

TEST_F(StavikApi, OutputPatternsWithOtherConversionsOrNamingTheInputWriteNothing)
{
    TempDir dir("pattern");
    const auto p1 = PageWith(kit::Symbology::Code128, "Only", 3, 1.5, 200);
    ASSERT_TRUE(kit::WriteTiff(dir / "part1.tif", {p1}, OneBit()));
    const std::string before = Slurp(dir / "part1.tif");
    // Patterns with %s, %n or %ld, or one naming the input itself (part%d gives part1.tif), still
    // read the symbol. They create no file and leave the input's bytes as they were.
    for (const std::string& pattern : {dir / "%s%d.tif", dir / "%d%n.tif", dir / "%ld.tif", dir / "part%d.tif"}) {
        SetBarCodeParam(14, pattern.c_str());
        EXPECT_EQ(ReadFile(dir / "part1.tif").count, 1) << pattern;
    }
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"part1.tif"});
    EXPECT_EQ(Slurp(dir / "part1.tif"), before);
}

TEST_F(StavikApi, OnePageReadingReportsTheChosenPageNumber)
{
    TempDir dir("onepage");
    const auto blank = kit::BlankPage(3, 1.5, 200);
    ASSERT_TRUE(kit::WriteTiff(dir / "in.tif", {blank, blank, PageWith(kit::Symbology::Itf, "1234", 3, 1.5, 200)}, OneBit()));
    // Page 3 holds the ITF symbol, and its result reports page 3. Page 1 is blank and gives 0.
    SetShort(13, 3);
    const Read read = ReadFile(dir / "in.tif");
    ASSERT_EQ(read.count, 1);
    EXPECT_EQ(read.texts[0], "1234");
    EXPECT_EQ(GetBarCodePos(1, nullptr, nullptr, nullptr, nullptr), 3);
    SetShort(13, 1);
    EXPECT_EQ(ReadFile(dir / "in.tif").count, 0);
}

TEST_F(StavikApi, APageWhoseDirectoryCannotBeReadEndsTheDocumentBeforeIt)
{
    // Page 2 loses its ImageLength tag (renamed to an unknown one): pages 2
    // and 3 are past the last readable page and give page 1.
    TempDir dir("badifd");
    const std::string path = dir / "bad.tif";
    ASSERT_TRUE(kit::WriteTiff(path,
                               {PageWith(kit::Symbology::Code128, "First", 3, 1.5, 200), PageWith(kit::Symbology::Code128, "Second", 3, 1.5, 200),
                                PageWith(kit::Symbology::Code128, "Third", 4, 2, 200)},
                               OneBit()));
    std::string bytes = Slurp(path);
    // The test reads the directory layout itself. "II" marks little-endian. The offset of the
    // first directory is at byte 4. A directory is a 2-byte entry count, 12-byte entries, then the
    // 4-byte offset of the next one.
    ASSERT_EQ(bytes.substr(0, 2), "II");
    const auto u16 = [&bytes](std::size_t at) { return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8); };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::size_t first = u32(4);
    const std::size_t second = u32(first + 2 + 12 * u16(first));
    bool renamed = false;
    for (std::size_t e = second + 2; e < second + 2 + 12 * u16(second); e += 12)
        if (u16(e) == TIFFTAG_IMAGELENGTH) {
            // The bytes FE 01 read little-endian are 0x01FE, 510, a tag libtiff does not know, so
            // page 2 has no height.
            bytes[e] = static_cast<char>(0xFE); // tag 510
            bytes[e + 1] = 0x01;
            renamed = true;
        }
    ASSERT_TRUE(renamed);
    // operator<< on a std::string writes all of its bytes, zeros included, over the old file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    for (int page : {1, 2, 3}) {
        SetShort(13, page);
        const Read read = ReadFile(path);
        ASSERT_EQ(read.count, 1) << page;
        // Pages 2 and 3 both fall back to page 1, so every pass reads "First" and loads a
        // 600-pixel width (3 inches at 200 dpi).
        EXPECT_EQ(read.texts[0], "First") << page;
        StavikBitmap* loaded = LoadTIFImage(path.c_str(), static_cast<short>(page), nullptr);
        ASSERT_NE(loaded, nullptr) << page;
        EXPECT_EQ(loaded->bmWidth, 600) << page;
        StavikFree(loaded->bmBits);
        StavikFree(loaded);
    }
}

TEST_F(StavikApi, TheDebugLogFollowsARead)
{
    TempDir dir("log");
    ASSERT_TRUE(kit::WriteTiff(dir / "in.tif", {PageWith(kit::Symbology::Code39, "LOG", 3, 1.5, 200)}, OneBit()));
    SetBarCodeParam(12, (dir / "debug.log").c_str());
    ASSERT_EQ(ReadFile(dir / "in.tif").count, 1);
    const char* path = nullptr;
    GetBarCodeParam(12, &path);
    // Parameter 12 reads back as the path of the open log.
    EXPECT_EQ(std::string(path), dir / "debug.log");
    // Every line is in the file while the log is still open.
    EXPECT_NE(Slurp(dir / "debug.log").find("_SVReadBarCodeFromTiff: End"), std::string::npos);
    SetBarCodeParam(12, "");
    const std::string log = Slurp(dir / "debug.log");
    // These lines mark the steps of a read, from the file through page 1 and the bitmap down to
    // the decoded character L.
    for (const char* line : {"SVReadBarCodeFromTiff: Start: ", "SVReadBarCodeFromTiff B: Call _SVReadBarCodeFromTiffPage for page 1\n",
                             "TIF File attributes:\n", "Resolution = 200.000000\n", "_SVReadBarCodeFromBitmap: Start\n", "Process line 9\n",
                             "Runs = ", "Check for barcode\n", "Found char L\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(StavikApi, TheNoiseFilterRunsOnlyWhenTheMaskHasOneKindOfDirection)
{
    TempDir dir("noise");
    const auto page = PageWith(kit::Symbology::Code128, "Specks", 3, 1.5, 200);
    std::vector<std::uint8_t> storage;
    const StavikBitmap b = kit::ToBitmap(page, 1, storage);
    // Parameter 10 is set to 3 for every case, so only the direction mask in parameter 28 decides
    // whether the filter runs.
    SetShort(10, 3);
    const struct {
        int mask;
        bool filtered;
    } cases[] = {{15, false}, {5, true}, {1, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        const std::string log = dir / ("mask" + std::to_string(c.mask) + ".log");
        SetShort(28, c.mask);
        SetBarCodeParam(12, log.c_str());
        char** texts = nullptr;
        char** types = nullptr;
        const int count = ReadBarCodeFromBitmap(&b, 200, &texts, &types);
        SetBarCodeParam(12, "");
        // The log line is the test's sign that the filter ran.
        EXPECT_EQ(Slurp(log).find("call _SVNoiseReduction") != std::string::npos, c.filtered) << c.mask;
        // Only masks sharing a bit with 5 are checked for the symbol. These cases include mask 5
        // and mask 1, where the filter runs.
        if (c.mask & 5) {
            ASSERT_EQ(count, 1) << c.mask; // bars survive the filter along them
            EXPECT_STREQ(texts[0], "Specks");
        }
    }
}

TEST_F(StavikApi, RegisterOcxLoadsNothingAndAnswersLoadFailure)
{
    TempDir dir("ocx");
    const std::string marker = dir / "ran";
    // Even a real shared object is not loaded.
    EXPECT_EQ(RegisterOCX(0, 0, "libc.so.6"), -2);
    EXPECT_EQ(RegisterOCX(0, 0, nullptr), -2);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(StavikApi, MySystemHandsThePathToTheOpenerAsOneArgumentWithoutAShell)
{
    TempDir dir("open");
    const std::string bin = dir / "bin";
    std::filesystem::create_directories(bin);
    const std::string out = dir / "opened.txt";
    {
        // Records its arguments, its folder and whether its argument names a file there.
        std::ofstream script(bin + "/xdg-open");
        // The fake opener prints its argument count, its first argument, its folder and whether
        // that argument names a file there. It writes to a temporary file and then renames it, so
        // the polling reader never sees half a file.
        script << "#!/bin/sh\nif [ -e \"$1\" ]; then found=yes; else found=no; fi\n"
               << "printf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" \"$found\" > '" << out << ".tmp'\nmv '" << out << ".tmp' '" << out << "'\n";
    }
    // Owner read, write and execute make the script runnable.
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const auto opened = [&out]() {
        // Polls for up to 5 seconds (100 times 50 ms), since the opener may run after MySystem has
        // returned. The output is removed so the next call starts fresh.
        for (int k = 0; k < 100 && !std::filesystem::exists(out); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string lines = Slurp(out);
        std::filesystem::remove(out);
        return lines;
    };
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    // The script's folder goes first on PATH, so it is found before any installed opener.
    setenv("PATH", (bin + ":" + saved).c_str(), 1);
    // Run through a shell, this name would split into commands and create pwned.txt. Passed as one
    // argument, it reaches the opener whole and names the file created here.
    const std::string target = dir.Path().string() + "/a file; touch pwned.txt $(touch pwned.txt)";
    std::ofstream(target) << "x";
    EXPECT_EQ(MySystem(nullptr, 0, target.c_str()), 0);
    // The opener's folder is compared in canonical form, since the shell's pwd may resolve links
    // in the temporary path.
    const std::string folder = std::filesystem::canonical(dir.Path()).string();
    EXPECT_EQ(opened(), "1\n" + target + "\n" + folder + "\nyes\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned.txt"));

    // A path relative to the caller's folder names the same file from the
    // opener's folder, the file's own.
    std::filesystem::create_directories(dir.Path() / "sub");
    std::ofstream(dir / "sub/x.txt") << "x";
    const auto callerFolder = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    // The opener runs in the file's folder, sub, yet its argument must still name the file from
    // there; lines[1] is not checked exactly.
    EXPECT_EQ(MySystem(nullptr, 0, "sub/x.txt"), 0);
    std::filesystem::current_path(callerFolder);
    std::istringstream relative(opened());
    std::vector<std::string> lines;
    for (std::string line; std::getline(relative, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[2], folder + "/sub");
    EXPECT_EQ(lines[3], "yes") << lines[1];

    // PATH is restored before the null call, which returns 0 and needs no opener.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(MySystem(nullptr, 0, nullptr), 0);
}

TEST_F(StavikApi, StavikReadPrintsOneLinePerSymbol)
{
    TempDir dir("tool");
    auto page = PageWith(kit::Symbology::Code128, "Tool one", 6, 2, 300, 0.3, 0.3);
    kit::SymbolSpec spec;
    spec.symbology = kit::Symbology::Ean8;
    spec.data = "1234567";
    kit::DrawSymbol(page, spec, 4, 1.0);
    ASSERT_TRUE(kit::WriteTiff(dir / "in.tif", {page}, OneBit()));
    // --param 6=1 is passed so both symbols on the single page appear. The path is quoted for the
    // shell that popen uses.
    const std::string command = std::string(STAVIK_READ_PATH) + " --param 6=1 '" + (dir / "in.tif") + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    EXPECT_EQ(pclose(pipe), 0);
    // Each symbol gives one tab-separated line that starts with 1. The EAN-8 line shows eight
    // digits for the seven given.
    EXPECT_NE(output.find("1\tCODE128\tTool one\t"), std::string::npos) << output;
    EXPECT_NE(output.find("1\tEAN8\t12345670\t"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2);
    // A missing input file makes the tool exit nonzero.
    EXPECT_NE(std::system((std::string(STAVIK_READ_PATH) + " '" + (dir / "none.tif") + "' 2>/dev/null").c_str()), 0);
    // A value that does not fit its parameter's form is refused, not wrapped.
    for (const char* param : {"15=1", "8=40000", "25=-1", "25=65536", "3=4294967296", "26=4294967396,-1,-1,-1"})
        EXPECT_EQ(WEXITSTATUS(std::system((std::string(STAVIK_READ_PATH) + " --param " + param + " '" +
                                           (dir / "in.tif") + "' 2>/dev/null").c_str())), 2)
            << param;
    // The largest values of each form are accepted.
    for (const char* param : {"8=32767", "25=65535", "3=2147483647"})
        EXPECT_EQ(std::system((std::string(STAVIK_READ_PATH) + " --param " + param + " '" + (dir / "in.tif") +
                               "' >/dev/null").c_str()), 0)
            << param;
    // Lines that cannot be written fail the run and say so.
    EXPECT_EQ(WEXITSTATUS(std::system((std::string(STAVIK_READ_PATH) + " '" + (dir / "in.tif") + "' >/dev/full 2>'" +
                                       (dir / "err.txt") + "'").c_str())), 1);
    std::ifstream err(dir / "err.txt");
    const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("stavik-read: cannot write the output"), std::string::npos) << said;
}
