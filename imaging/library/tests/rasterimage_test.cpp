// The image object, its packed-DIB exchange, the depth conversions and the
// format dispatch, on small images built in the test.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/library/rasterimage.h"
#include "imaging/library/tests/testsupport.h"
#include "platform/dib.h"

using namespace imagetest;

namespace {

// A packed DIB in global memory from a header, colour table and row bytes.
HGLOBAL MakeDib(const BITMAPINFOHEADER& head, const std::vector<BYTE>& tail)
{
    // GHND allocates moveable, zero-filled memory sized for the header plus the tail, so any byte
    // a test does not write reads as zero; the caller owns the handle, and the tests wrap it in
    // GlobalHandle.
    HGLOBAL h = GlobalAlloc(GHND, sizeof head + tail.size());
    GlobalLockGuard<> p(h);
    std::memcpy(p.get(), &head, sizeof head);
    // An empty tail is skipped so memcpy never gets the data pointer of an empty vector.
    if (!tail.empty())
        std::memcpy(p.get() + sizeof head, tail.data(), tail.size());
    return h;
}

// Only width, height, depth, compression and the two pixels-per-metre fields are set; a ppm of 0
// gives the DIB no resolution.
BITMAPINFOHEADER Header(LONG w, LONG h, WORD bits, DWORD compression = BI_RGB, LONG ppm = 0)
{
    BITMAPINFOHEADER head;
    head.biWidth = w;
    head.biHeight = h;
    head.biBitCount = bits;
    head.biCompression = compression;
    head.biXPelsPerMeter = ppm;
    head.biYPelsPerMeter = ppm;
    return head;
}

// FillBits writes level into every pixel byte, and at 8 bits one byte is one pixel, so each
// pixel's index is level.
CRasterImage Grey(long w, long h, int level)
{
    CRasterImage image(w, h, 8);
    image.MakeGreyPalette();
    image.FillBits(static_cast<BYTE>(level));
    return image;
}

TEST(RasterImage, CreateRoundsDepthAndFillsTheHeader)
{
    // Asked depths round up to 1, 4, 8 or 24, with 0 taken as 1 and 16 or 32 stored as 24 with no
    // colour table. For 13 pixels at 1 bit a row is 2 bytes padded to 4, so PackedSize is 40 + 2 x
    // 4 + 4 x 5 = 68.
    const struct { int asked, bits, colours; } cases[] = {
        {0, 1, 2}, {1, 1, 2}, {2, 4, 16}, {4, 4, 16}, {5, 8, 256}, {8, 8, 256}, {16, 24, 0}, {32, 24, 0},
    };
    for (const auto& c : cases) {
        CRasterImage image(13, 5, c.asked);
        ASSERT_TRUE(image.IsValid());
        EXPECT_EQ(image.BitsPerPixel(), c.bits) << c.asked;
        EXPECT_EQ(image.ColoursUsed(), c.colours) << c.asked;
        EXPECT_EQ(image.RowStride(), DibRowBytes(13, c.bits));
        EXPECT_EQ(image.Header().biSizeImage, DibRowBytes(13, c.bits) * 5);
        // 3780 pixels per metre is the 96 dpi a new image starts with.
        EXPECT_EQ(image.Header().biXPelsPerMeter, 3780);
        EXPECT_EQ(image.PackedSize(), 40 + 4u * c.colours + DibRowBytes(13, c.bits) * 5);
    }
    CRasterImage none(0, 5, 8);
    EXPECT_FALSE(none.IsValid());
    EXPECT_STRNE(none.LastError(), "");
    // 200000 x 200000 pixels at 3 bytes is about 120 GB, which creation refuses with the
    // memory-limit message.
    CRasterImage huge(200000, 200000, 24);
    EXPECT_FALSE(huge.IsValid());
    EXPECT_STREQ(huge.LastError(), "RASTER_MAX_MEMORY exceeded");
}

TEST(RasterImage, DpiSettersWritePixelsPerMetre)
{
    CRasterImage image(4, 4, 1);
    // Each ppm is dpi / 0.0254 rounded: 96 gives 3779.5, so 3780, and 300 gives 11811.02, so
    // 11811.
    for (auto [dpi, ppm] : {std::pair{96, 3780}, {200, 7874}, {300, 11811}, {600, 23622}}) {
        image.SetHorzDpi(dpi);
        image.SetVertDpi(dpi);
        EXPECT_EQ(image.Header().biXPelsPerMeter, ppm);
        EXPECT_EQ(image.Header().biYPelsPerMeter, ppm);
        // The exported DIB carries the resolution just set.
        GlobalHandle dib(image.CopyToGlobalDib());
        GlobalLockGuard<BITMAPINFOHEADER> h(dib.get());
        EXPECT_EQ(h->biXPelsPerMeter, ppm);
    }
}

TEST(RasterImage, PixelAccessAtTheEdges)
{
    CRasterImage image(10, 3, 1);
    image.SetPaletteEntry(0, 0, 0, 0);
    image.SetPaletteEntry(1, 255, 255, 255);
    image.StorePixelIndex(0, 0, 1);
    image.StorePixelIndex(9, 2, 1);
    EXPECT_EQ(image.RowBits(0)[0], 0x80);       // row 0 is the bottom row, leftmost pixel in the top bit
    // Rows outside 0 to height - 1 give no pointer rather than an address past the buffer.
    EXPECT_EQ(image.RowBits(3), nullptr);
    EXPECT_EQ(image.RowBits(-1), nullptr);
    EXPECT_EQ(image.PixelIndexAt(-1, 0), 0x80); // outside: the first pixel byte
    // Stores outside the image are ignored; the next line checks that (-1, 2) did not wrap into
    // row 2.
    image.StorePixelIndex(10, 0, 1);
    image.StorePixelIndex(-1, 2, 1);
    EXPECT_EQ(image.RowBits(2)[0], 0x00);
    EXPECT_EQ(image.PixelIndexAt(9, 2), 1);
    image.Info().transparentIndex = 1;
    // A read far outside the image returns the colour of the transparent entry, white here, since
    // entry 1 was set to 255.
    EXPECT_EQ(image.PixelColorAt(50, 50).rgbRed, 255);

    CRasterImage four(5, 1, 4);
    four.StorePixelIndex(0, 0, 0xA);
    four.StorePixelIndex(1, 0, 0x3);
    EXPECT_EQ(four.RowBits(0)[0], 0xA3);        // high nibble is the left pixel
}

TEST(RasterImage, ClosestPaletteIndexTakesTheFirstMinimum)
{
    CRasterImage image(1, 1, 4);
    image.SetPaletteEntry(3, 100, 100, 100);
    image.SetPaletteEntry(7, 110, 100, 100);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15})
        image.SetPaletteEntry(i, 255, 0, 255);
    // RGBQUAD is blue, green, red: red 105 is 5 from entry 3's 100 and 5 from entry 7's 110, a tie
    // the lower index wins; red 109 is 1 from entry 7.
    EXPECT_EQ(image.ClosestPaletteIndex(RGBQUAD{100, 100, 105, 0}), 3);
    EXPECT_EQ(image.ClosestPaletteIndex(RGBQUAD{100, 100, 109, 0}), 7);
    image.SetPaletteEntry(7, 0, 0, 0); // the cache must not answer for the old table
    EXPECT_EQ(image.ClosestPaletteIndex(RGBQUAD{100, 100, 109, 0}), 3);
}

TEST(RasterImage, TransferMovesAndSharedViewsFreeNothing)
{
    CRasterImage source = Grey(6, 4, 77);
    source.SetHorzDpi(300);
    CRasterImage target(3, 3, 1);
    // Transfer moves the pixels and the resolution, leaving the source empty with width 0; row 3
    // column 5 still holds 77.
    ASSERT_TRUE(target.Transfer(source));
    EXPECT_FALSE(source.IsValid());
    EXPECT_EQ(source.Width(), 0);
    EXPECT_EQ(target.Width(), 6);
    EXPECT_EQ(target.XDpi(), 300);
    EXPECT_EQ(target.RowBits(3)[5], 77);
    {
        CRasterImage view;
        // A view shares target's buffer: Release reports that it owns nothing to free, and
        // Transfer into a view is refused.
        view.ShareFrom(target);
        EXPECT_FALSE(view.Release());
        view.RowBits(0)[0] = 5; // writes reach the owner
        EXPECT_FALSE(view.Transfer(source));
    }
    EXPECT_EQ(target.RowBits(0)[0], 5);
    // The copy constructor carries pixels and dpi; the compare spans all four rows.
    CRasterImage copy(target);
    EXPECT_EQ(std::memcmp(copy.RowBits(0), target.RowBits(0), target.RowStride() * 4), 0);
    EXPECT_EQ(copy.XDpi(), 300);
}

TEST(RasterImage, GlobalDibRoundTripAndResolution)
{
    // 45 pixels at 1 bit need 6 bytes, padded to an 8-byte row, so the row compare covers 56 bytes
    // and the colour table 2 x 4 = 8.
    CRasterImage page(45, 7, 1);
    page.SetPaletteEntry(1, 255, 255, 255);
    for (long x = 0; x < 45; x += 3)
        page.StorePixelIndex(x, x % 7, 1);
    page.SetHorzDpi(300);
    page.SetVertDpi(200);
    GlobalHandle dib(page.CopyToGlobalDib());
    ASSERT_TRUE(dib);
    // The exported block is exactly header, table and rows, with nothing after them.
    EXPECT_EQ(GlobalSize(dib.get()), page.PackedSize());
    CRasterImage back;
    ASSERT_TRUE(back.CreateFromGlobalDib(dib.get()));
    EXPECT_EQ(back.XDpi(), 300);
    EXPECT_EQ(back.YDpi(), 200);
    EXPECT_EQ(std::memcmp(&back.Header(), &page.Header(), 40), 0);
    EXPECT_EQ(std::memcmp(back.PaletteEntries(), page.PaletteEntries(), 8), 0);
    EXPECT_EQ(std::memcmp(back.RowBits(0), page.RowBits(0), page.RowStride() * 7), 0);

    // The scanner writes dpi x 39.4; a DIB without a resolution reads as 96.
    const std::vector<BYTE> rows(8 * 2 + 8, 0);
    // 11820 ppm is 300.2 dpi, read back as 300; the 24 bytes hold the 8-byte two-entry table and
    // two 4-byte rows with room to spare.
    GlobalHandle scanner(MakeDib(Header(3, 2, 1, BI_RGB, 11820), rows));
    ASSERT_TRUE(back.CreateFromGlobalDib(scanner.get()));
    EXPECT_EQ(back.XDpi(), 300);
    GlobalHandle plain(MakeDib(Header(3, 2, 1), rows));
    ASSERT_TRUE(back.CreateFromGlobalDib(plain.get()));
    EXPECT_EQ(back.XDpi(), 96);
    // A DIB loaded without a resolution also gets 3780 written into its header.
    EXPECT_EQ(back.Header().biXPelsPerMeter, 3780);
}

TEST(RasterImage, GlobalDibDepthsAndCompressions)
{
    CRasterImage image;
    // 16 bits without masks are 5-5-5: 0x7FFF is white, 0x001F pure blue.
    GlobalHandle dib16(MakeDib(Header(2, 1, 16), {0xFF, 0x7F, 0x1F, 0x00}));
    ASSERT_TRUE(image.CreateFromGlobalDib(dib16.get()));
    EXPECT_EQ(image.BitsPerPixel(), 24);
    const RGBQUAD white = image.PixelColorAt(0, 0), blue = image.PixelColorAt(1, 0);
    EXPECT_EQ(white.rgbRed + white.rgbGreen + white.rgbBlue, 3 * 255);
    EXPECT_EQ(blue.rgbBlue, 255);
    EXPECT_EQ(blue.rgbRed, 0);

    // 32 bits with bit-field masks after the header.
    std::vector<BYTE> masks32{0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 10, 20, 30, 0};
    // The three masks read as 0x00FF0000 red, 0x0000FF00 green and 0x000000FF blue; the pixel
    // bytes 10, 20, 30, 0 form 0x001E140A, so blue is 10 and red 30.
    GlobalHandle dib32(MakeDib(Header(1, 1, 32, BI_BITFIELDS), masks32));
    ASSERT_TRUE(image.CreateFromGlobalDib(dib32.get()));
    EXPECT_EQ(image.PixelColorAt(0, 0).rgbBlue, 10);
    EXPECT_EQ(image.PixelColorAt(0, 0).rgbRed, 30);

    // A longer header holds its masks inside, right after its first 40 bytes:
    // 5-6-5 pure red, then pure green.
    BITMAPINFOHEADER v5 = Header(2, 1, 16, BI_BITFIELDS);
    v5.biSize = 124;
    // Masks 0xF800, 0x07E0 and 0x001F give 5 bits red, 6 green and 5 blue; the resize pads them
    // out to the 124-byte header, and the two pixels follow with no colour table.
    std::vector<BYTE> inside{0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    inside.resize(124 - 40, 0);
    inside.insert(inside.end(), {0x00, 0xF8, 0xE0, 0x07});
    GlobalHandle dibV5(MakeDib(v5, inside));
    ASSERT_TRUE(image.CreateFromGlobalDib(dibV5.get()));
    // The test only asks that a full 5- or 6-bit channel widen to above 240.
    EXPECT_GT(image.PixelColorAt(0, 0).rgbRed, 240);
    EXPECT_EQ(image.PixelColorAt(0, 0).rgbGreen, 0);
    EXPECT_GT(image.PixelColorAt(1, 0).rgbGreen, 240);
    EXPECT_EQ(image.PixelColorAt(1, 0).rgbRed, 0);

    // RLE8: three 0x41 on row 0, end of line, two 0x42 on row 1, end of bitmap.
    std::vector<BYTE> rle(256 * 4, 0);
    for (BYTE b : {0x03, 0x41, 0x00, 0x00, 0x02, 0x42, 0x00, 0x01})
        rle.push_back(b);
    GlobalHandle dibRle(MakeDib(Header(4, 2, 8, BI_RLE8), rle));
    ASSERT_TRUE(image.CreateFromGlobalDib(dibRle.get()));
    const std::vector<BYTE> row0(image.RowBits(0), image.RowBits(0) + 4), row1(image.RowBits(1), image.RowBits(1) + 4);
    // Pixels that no run reaches stay 0.
    EXPECT_EQ(row0, (std::vector<BYTE>{0x41, 0x41, 0x41, 0}));
    EXPECT_EQ(row1, (std::vector<BYTE>{0x42, 0x42, 0, 0}));

    // Top-down rows come out bottom-up.
    std::vector<BYTE> topDown(1024, 0);
    // After the zero colour table come two 4-byte rows; height -2 marks the first stored row as
    // the top.
    topDown.insert(topDown.end(), {1, 0, 0, 0, 2, 0, 0, 0});
    GlobalHandle dibTop(MakeDib(Header(1, -2, 8), topDown));
    ASSERT_TRUE(image.CreateFromGlobalDib(dibTop.get()));
    EXPECT_EQ(image.RowBits(0)[0], 2);
    EXPECT_EQ(image.RowBits(1)[0], 1);

    // Each case fails a different check: RLE8 at 24 bits is unknown, RLE4 is not read, 100 bytes
    // cannot hold the 1024-byte table, 1034 bytes hold the table but not the 16 bytes of rows, and
    // a negative width or 7 bits is no valid header.
    const struct { BITMAPINFOHEADER head; std::size_t tail; const char* error; } refused[] = {
        {Header(4, 4, 24, BI_RLE8), 64, "unknown compression"},
        {Header(4, 4, 8, BI_RLE4), 2048, "compression type not supported"},
        {Header(4, 4, 8), 100, "Invalid DIB header"},
        {Header(4, 4, 8), 1024 + 10, "Invalid DIB: rows missing"},
        {Header(-4, 4, 8), 2048, "Invalid DIB header"},
        {Header(4, 4, 7), 2048, "Invalid DIB header"},
    };
    for (const auto& r : refused) {
        GlobalHandle bad(MakeDib(r.head, std::vector<BYTE>(r.tail, 0)));
        EXPECT_FALSE(image.CreateFromGlobalDib(bad.get()));
        // A failed load leaves the image invalid even after an earlier load had succeeded.
        EXPECT_FALSE(image.IsValid());
        EXPECT_STREQ(image.LastError(), r.error);
    }
}

TEST(RasterImage, TurnsMirrorsAndFlips)
{
    // 3 x 2, rows from the bottom: row 0 = a b c, row 1 = d e f.
    CRasterImage image(3, 2, 8);
    // Distinct index values let each check name exactly which source pixel landed where.
    const BYTE a = 1, b = 2, c = 3, d = 4, e = 5, f = 6;
    const BYTE rows[2][3] = {{a, b, c}, {d, e, f}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(image.RowBits(y), rows[y], 3);
    auto at = [](const CRasterImage& i, long x, long y) { return i.PixelIndexAt(x, y); };

    CRasterImage left(image);
    ASSERT_TRUE(left.RotateQuarterLeft());
    ASSERT_EQ(left.Width(), 2);
    ASSERT_EQ(left.Height(), 3);
    // Counter-clockwise: the right column (c over f... bottom c) becomes the top row.
    EXPECT_EQ(at(left, 0, 2), f);
    EXPECT_EQ(at(left, 1, 2), c);
    EXPECT_EQ(at(left, 0, 0), d);
    EXPECT_EQ(at(left, 1, 0), a);
    // Turning right after left restores both rows byte for byte.
    ASSERT_TRUE(left.RotateQuarterRight());
    EXPECT_EQ(std::memcmp(left.RowBits(0), image.RowBits(0), 3), 0);
    EXPECT_EQ(std::memcmp(left.RowBits(1), image.RowBits(1), 3), 0);

    CRasterImage mirrored(image);
    mirrored.MirrorColumns();
    // Mirroring puts c at the bottom-left; flipping then brings the mirrored top row f e d down to
    // row 0.
    EXPECT_EQ(at(mirrored, 0, 0), c);
    mirrored.FlipRows();
    EXPECT_EQ(at(mirrored, 0, 0), f);

    CRasterImage mono(11, 5, 1);
    // 11 columns at 1 bit span two bytes, so the turned pixel comes from the second byte of row 0.
    mono.StorePixelIndex(10, 0, 1);
    ASSERT_TRUE(mono.RotateQuarterRight());
    EXPECT_EQ(mono.Width(), 5);
    EXPECT_EQ(mono.PixelIndexAt(0, 0), 1); // bottom-right turns clockwise to bottom-left
    CRasterImage empty;
    // An empty image has nothing to turn and reports failure.
    EXPECT_FALSE(empty.RotateQuarterLeft());
}

// ---- depth conversions ----

TEST(Conversions, ThresholdSplitsAtTheLevelAndStartsAFreshRecord)
{
    CRasterImage image = Grey(2, 1, 0);
    image.RowBits(0)[0] = 128;
    image.RowBits(0)[1] = 129;
    image.SetHorzDpi(300);
    image.SetVertDpi(300);
    image.Info().frameCount = 3;
    image.Info().frameIndex = 1;
    image.Info().formatType = RASTER_FORMAT_TIF;
    image.SetCodecOption(7);
    // 128 becomes index 0 and 129 index 1, so only values above the level turn white.
    ASSERT_TRUE(image.ThresholdToMono(128));
    EXPECT_EQ(image.BitsPerPixel(), 1);
    EXPECT_EQ(image.PixelIndexAt(0, 0), 0);
    EXPECT_EQ(image.PixelIndexAt(1, 0), 1);
    EXPECT_EQ(image.PaletteEntry(0).rgbRed, 0);
    EXPECT_EQ(image.PaletteEntry(1).rgbRed, 255);
    // Resolution and frame fields survive the conversion, while the format type and the codec
    // option return to 0.
    EXPECT_EQ(image.XDpi(), 300);
    EXPECT_EQ(image.Header().biYPelsPerMeter, 11811);
    EXPECT_EQ(image.FrameCount(), 3);
    EXPECT_EQ(image.FrameIndex(), 1);
    EXPECT_EQ(image.FormatType(), 0);
    EXPECT_EQ(image.CodecOption(), 0u);

    CRasterImage colour(2, 1, 24);
    colour.StorePixelColor(0, 0, RGBQUAD{0, 0, 255, 0});     // red: grey 76
    colour.StorePixelColor(1, 0, RGBQUAD{0, 255, 0, 0});     // green: grey 149
    // With the level at 100, red falls to black and green rises to white.
    ASSERT_TRUE(colour.ThresholdToMono(100));
    EXPECT_EQ(colour.PixelIndexAt(0, 0), 0);
    EXPECT_EQ(colour.PixelIndexAt(1, 0), 1);
}

TEST(Conversions, ErrorDiffusionAndOrderedDither)
{
    CRasterImage mid = Grey(8, 4, 128);
    // Method 0 diffuses error: the first 128 becomes black, and 184 is 128 plus 7/16 of its 128
    // error.
    ASSERT_TRUE(mid.DitherToMono(0));
    EXPECT_EQ(mid.PixelIndexAt(0, 0), 0);
    EXPECT_EQ(mid.PixelIndexAt(1, 0), 1); // raised to 184 by the first pixel's error

    for (int method : {0, 1}) {
        // Uniform white and black stay uniform under each method across the 9 x 5 image, whose
        // width is not a multiple of 4 or 8.
        CRasterImage white = Grey(9, 5, 255), black = Grey(9, 5, 0);
        ASSERT_TRUE(white.DitherToMono(method));
        ASSERT_TRUE(black.DitherToMono(method));
        for (long y = 0; y < 5; ++y)
            for (long x = 0; x < 9; ++x) {
                EXPECT_EQ(white.PixelIndexAt(x, y), 1);
                EXPECT_EQ(black.PixelIndexAt(x, y), 0);
            }
    }
    CRasterImage ordered = Grey(8, 8, 128);
    ordered.SetHorzDpi(250);
    ASSERT_TRUE(ordered.DitherToMono(1));
    // Method 1 compares with this 4 x 4 matrix, indexed by row from the bottom and column, each
    // mod 4; at grey 128 entries below 8 give white, half of each tile.
    const int matrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (long y = 0; y < 8; ++y)
        for (long x = 0; x < 8; ++x)
            EXPECT_EQ(ordered.PixelIndexAt(x, y), matrix[y % 4][x % 4] < 8 ? 1 : 0) << x << "," << y;
    EXPECT_EQ(ordered.XDpi(), 250);
}

TEST(Conversions, ReduceBitDepthMapsToTheNearestColour)
{
    CRasterImage image(3, 1, 8);
    image.SetPaletteEntry(0, 255, 255, 255);
    image.SetPaletteEntry(1, 0, 0, 0);
    image.SetPaletteEntry(2, 40, 40, 40);
    image.StorePixelIndex(0, 0, 0);
    image.StorePixelIndex(1, 0, 1);
    image.StorePixelIndex(2, 0, 2);
    image.SetHorzDpi(300);
    // The new 1-bit palette is black then white, and each pixel takes the nearest: white to 1,
    // black and grey 40 to 0.
    ASSERT_TRUE(image.ReduceBitDepth(1, false, nullptr, 0));
    EXPECT_EQ(image.BitsPerPixel(), 1);
    EXPECT_EQ(image.PaletteEntry(0).rgbRed, 0);
    EXPECT_EQ(image.PaletteEntry(1).rgbRed, 255);
    EXPECT_EQ(image.PixelIndexAt(0, 0), 1);
    EXPECT_EQ(image.PixelIndexAt(1, 0), 0);
    EXPECT_EQ(image.PixelIndexAt(2, 0), 0);
    EXPECT_EQ(image.XDpi(), 300);

    CRasterImage four(3, 1, 4);
    // Asking 8 bits of a 4-bit image is no reduction and is refused.
    EXPECT_FALSE(four.ReduceBitDepth(8, false, nullptr, 0));
    CRasterImage colour(6, 6, 24);
    colour.FillBits(90);
    ASSERT_TRUE(colour.ReduceBitDepth(4, true, nullptr, 0));
    EXPECT_EQ(colour.BitsPerPixel(), 4);
    EXPECT_EQ(colour.PaletteEntry(7).rgbRed, 192); // the standard 16 colours
    CRasterImage empty;
    EXPECT_FALSE(empty.ThresholdToMono(128));
    EXPECT_FALSE(empty.DitherToMono(0));
}

// ---- dispatch ----

TEST(Dispatch, NamedTypeFallsBackToDetectionAndKeepsTheNamedError)
{
    ScratchDir dir;
    CRasterImage page(9, 9, 1);
    page.SetPaletteEntry(1, 255, 255, 255);
    // A 9 x 9 page saved as PNG gives a real file for the detection paths below.
    ASSERT_TRUE(page.SaveToFile(dir / "p.png", RASTER_FORMAT_PNG));

    CRasterImage asBmp;
    // Named BMP, the file is not one, so the load falls back to detection and records PNG as the
    // format.
    EXPECT_TRUE(asBmp.LoadFromFile(dir / "p.png", RASTER_FORMAT_BMP));
    EXPECT_EQ(asBmp.FormatType(), RASTER_FORMAT_PNG);

    WriteBytes(dir / "t.txt", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    CRasterImage asJpeg;
    // Named JPEG, a text file fails and keeps the JPEG decoder's own message, not the detection
    // one.
    EXPECT_FALSE(asJpeg.LoadFromFile(dir / "t.txt", RASTER_FORMAT_JPG));
    EXPECT_STRNE(asJpeg.LastError(), "Decode: Unknown or wrong format");
    EXPECT_STRNE(asJpeg.LastError(), "");
    CRasterImage detect;
    EXPECT_FALSE(detect.LoadFromFile(dir / "t.txt", RASTER_FORMAT_UNKNOWN));
    EXPECT_STREQ(detect.LastError(), "Decode: Unknown or wrong format");
    // A missing file fails before any decoder runs.
    EXPECT_FALSE(detect.LoadFromFile(dir / "none.bmp", RASTER_FORMAT_BMP));
    EXPECT_STREQ(detect.LastError(), "Can't open the image file");

    CRasterImage odd;
    std::FILE* f = std::fopen((dir / "p.png").c_str(), "rb");
    // Type 9 on a valid PNG fails with the unknown-format message instead of falling back.
    EXPECT_FALSE(odd.Decode(f, 9));
    EXPECT_STREQ(odd.LastError(), "Decode: Unknown or wrong format");
    std::fclose(f);
}

TEST(Dispatch, BarePackedDibDecodesAsBmpAndSizeKeepsThePosition)
{
    ScratchDir dir;
    CRasterImage page(5, 2, 8);
    page.MakeGreyPalette();
    page.StorePixelIndex(4, 1, 200);
    GlobalHandle dib(page.CopyToGlobalDib());
    {
        // The raw block is written with no BMP file header, so the file starts with the info
        // header.
        GlobalLockGuard<BYTE> p(dib.get());
        WriteBytes(dir / "bare.dib", std::vector<unsigned char>(p.get(), p.get() + GlobalSize(dib.get())));
    }
    std::FILE* f = std::fopen((dir / "bare.dib").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    CRasterFileStream stream(f);
    // Size is taken with the stream at 7 and leaves it there.
    stream.Seek(7, SEEK_SET);
    EXPECT_EQ(stream.Size(), static_cast<long>(GlobalSize(dib.get())));
    EXPECT_EQ(stream.Tell(), 7);
    // Decoding starts from the rewound stream.
    stream.Seek(0, SEEK_SET);
    CRasterImage image;
    // With no type named, detection recognises the bare DIB as BMP.
    ASSERT_TRUE(image.Decode(stream, RASTER_FORMAT_UNKNOWN)) << image.LastError();
    EXPECT_EQ(image.FormatType(), RASTER_FORMAT_BMP);
    EXPECT_EQ(image.PixelIndexAt(4, 1), 200);
    std::fclose(f);
}

TEST(Dispatch, EncodersRefuseWhatTheyCannotWrite)
{
    CRasterImage empty;
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    for (int type : {RASTER_FORMAT_BMP, RASTER_FORMAT_JPG, RASTER_FORMAT_PNG, RASTER_FORMAT_TIF}) {
        // Every encoder refuses an empty image with the same message.
        EXPECT_FALSE(empty.Encode(f, type));
        EXPECT_STREQ(empty.LastError(), "null image!!!");
    }
    CRasterImage page(4, 4, 1);
    // The cast selects the FILE* overload of Encode, whose null handle is refused.
    EXPECT_FALSE(page.Encode(static_cast<std::FILE*>(nullptr), RASTER_FORMAT_BMP));
    EXPECT_STREQ(page.LastError(), "null file handler");
    // A valid image and an open file still fail when no format is named.
    EXPECT_FALSE(page.Encode(f, RASTER_FORMAT_UNKNOWN));
    EXPECT_STREQ(page.LastError(), "Encode: Unknown format");
    std::fclose(f);
}

} // namespace
