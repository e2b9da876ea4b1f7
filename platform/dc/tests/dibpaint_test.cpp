/*
 * Tests making a palette from a packed DIB's colour table and painting packed DIBs with PaintDib.
 * PaintDib is expected to copy when the destination's device size equals the source, stretch
 * otherwise, and refuse blocks that do not hold the picture. Bottom-up rows must land the right
 * way up, and each packed format must paint black through CWxDC into a wx bitmap. makeDib builds
 * zero-filled DIBs in global memory for the recording and palette tests. blackPictures builds byte
 * blocks of each format, which the last test copies into global memory, paints, and then checks
 * both the pixels and that the block is unchanged.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "platform/dc/dibpaint.h"
#include "platform/dc/recorddc.h"
#include "platform/dc/wxdc.h"
#include "platform/dib.h"

namespace {

// A packed DIB of the given size and depth, every byte of the rows zero, with
// the colour table given (none for 24 bits).
GlobalHandle makeDib(LONG w, LONG h, WORD bits, std::vector<RGBQUAD> colours = {})
{
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biBitCount = bits;
    hdr.biClrUsed = static_cast<DWORD>(colours.size());
    // The size is the header, 4 bytes per colour entry, then DibRowBytes per row times the height.
    // The height is cast first so the product is taken in std::size_t.
    const std::size_t size = sizeof hdr + colours.size() * 4 + DibRowBytes(w, bits) * static_cast<std::size_t>(h);
    // GHND asks for zero-initialised memory, which is what leaves every row byte zero.
    GlobalHandle dib(GlobalAlloc(GHND, size));
    GlobalLockGuard<BYTE> p(dib.get());
    std::memcpy(p.get(), &hdr, sizeof hdr);
    if (!colours.empty())
        std::memcpy(p.get() + sizeof hdr, colours.data(), colours.size() * 4);
    return dib;
}

// CreateDibPalette returns false for a null handle and for a 24-bit picture without a table,
// leaving pal uncreated. RGBQUAD stores blue, green, red, so {0xFF, 0x80, 0x10} becomes the entry
// red 0x10, green 0x80, blue 0xFF.
TEST(DibPalette, FromTheColourTableOnly)
{
    CPalette pal;
    EXPECT_FALSE(CreateDibPalette(nullptr, pal));
    GlobalHandle rgb = makeDib(4, 4, 24);
    EXPECT_FALSE(CreateDibPalette(rgb.get(), pal));
    EXPECT_FALSE(pal.IsCreated());

    GlobalHandle mono = makeDib(8, 2, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{0xFF, 0x80, 0x10, 0}});
    ASSERT_TRUE(CreateDibPalette(mono.get(), pal));
    ASSERT_EQ(pal.Entries().size(), 2u);
    EXPECT_EQ(pal.Entries()[1], (PALETTEENTRY{0x10, 0x80, 0xFF, 0})); // red, green, blue

    // A larger (version 4) header still has four-byte entries right after it.
    const std::size_t v4 = 108;
    GlobalHandle big(GlobalAlloc(GHND, v4 + 2 * 4 + 4));
    {
        GlobalLockGuard<BYTE> p(big.get());
        BITMAPINFOHEADER h;
        h.biSize = static_cast<DWORD>(v4);
        h.biWidth = 1;
        h.biHeight = 1;
        h.biBitCount = 1;
        std::memcpy(p.get(), &h, sizeof h);
        const BYTE table[] = {0, 0, 0, 0, 0x30, 0x20, 0x10, 0};
        std::memcpy(p.get() + v4, table, sizeof table);
    }
    ASSERT_TRUE(CreateDibPalette(big.get(), pal));
    EXPECT_EQ(pal.Entries()[1], (PALETTEENTRY{0x10, 0x20, 0x30, 0}));
}

// With 1000 logical units per inch at the given DPI, the destination in device pixels is compared
// with the 300 × 150 source. 1000 × 500 units at 300 DPI is 300 × 150 pixels, so it is copied; 300
// × 150 units at 300 DPI is only 90 × 45 pixels, so it is stretched. The return is the 150 source
// rows in every case.
TEST(PaintDib, CopiesWhenDeviceSizesMatchAndStretchesOtherwise)
{
    GlobalHandle dib = makeDib(300, 150, 24);
    const RECT all{0, 0, 300, 150};
    struct Case {
        double dpi;
        RECT dest;
        bool stretched;
    } cases[] = {
        {1000, RECT{0, 0, 300, 150}, false}, // one logical unit per pixel
        {300, RECT{1000, 2000, 2000, 2500}, false}, // one inch at 300 DPI is 300 pixels
        {300, RECT{0, 0, 300, 150}, true},  // same numbers, but only 90 pixels wide here
        {1000, RECT{0, 0, 600, 300}, true},
    };
    for (const Case& c : cases) {
        CRecordingDC dc(false, c.dpi);
        EXPECT_EQ(PaintDib(dc, c.dest, dib.get(), all, nullptr), 150);
        const auto calls = dc.CallsOf(DrawCall::Dib);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].stretched, c.stretched);
        EXPECT_EQ(calls[0].rect, c.dest);
        EXPECT_EQ(calls[0].source, all);
    }
}

TEST(PaintDib, RefusesBlocksThatDoNotHoldThePicture)
{
    CRecordingDC dc;
    EXPECT_EQ(PaintDib(dc, RECT{0, 0, 10, 10}, nullptr, RECT{0, 0, 10, 10}, nullptr), 0);
    GlobalHandle dib = makeDib(10, 10, 8, std::vector<RGBQUAD>(256));
    {
        GlobalLockGuard<BITMAPINFOHEADER> h(dib.get());
        h->biHeight = 1000; // rows the block does not have
    }
    EXPECT_EQ(PaintDib(dc, RECT{0, 0, 10, 10}, dib.get(), RECT{0, 0, 10, 10}, nullptr), 0);

    // Run-length rows that end before the end-of-bitmap code.
    GlobalHandle rle = makeDib(10, 10, 8, std::vector<RGBQUAD>(2));
    {
        GlobalLockGuard<BITMAPINFOHEADER> h(rle.get());
        h->biCompression = BI_RLE8;
        BYTE* rows = DibBits(h.get());
        // A run of 10 pixels of index 1 fills one row; every following pair is 0, 0 (end of line),
        // so the end-of-bitmap pair 0, 1 never appears and PaintDib returns 0.
        rows[0] = 10; rows[1] = 1; rows[2] = 0; rows[3] = 0; // one row, then zeros (end of line) to the end
    }
    EXPECT_EQ(PaintDib(dc, RECT{0, 0, 10, 10}, rle.get(), RECT{0, 0, 10, 10}, nullptr), 0);
    // None of the three refused attempts records a call of any kind.
    EXPECT_TRUE(dc.Calls().empty());
}

// Each 2-byte row is padded to four, so the second stored row, the top one, starts at byte 4.
// After painting, each source pixel should fill a quarter of the 100 × 100 bitmap, sampled at its
// centre, with green and black on top.
TEST(PaintDib, BottomUpRowsLandTheRightWayUp)
{
    // 2 x 2 pixels, 8-bit: bottom row (stored first) red, blue; top row green, black.
    GlobalHandle dib = makeDib(2, 2, 8, {RGBQUAD{0, 0, 0xFF, 0}, RGBQUAD{0xFF, 0, 0, 0}, RGBQUAD{0, 0xFF, 0, 0},
                                         RGBQUAD{0, 0, 0, 0}});
    {
        GlobalLockGuard<BITMAPINFOHEADER> h(dib.get());
        BYTE* rows = DibBits(h.get());
        rows[0] = 0; rows[1] = 1; // bottom
        rows[4] = 2; rows[5] = 3; // top
    }
    CPalette pal;
    ASSERT_TRUE(CreateDibPalette(dib.get(), pal));
    wxBitmap bmp(100, 100, 24);
    {
        // The inner scope ends the memory DC before ConvertToImage, so the painting is in the
        // bitmap when it is read back.
        wxMemoryDC mem(bmp);
        CWxDC dc(mem, 100, 100, false);
        ASSERT_EQ(PaintDib(dc, RECT{0, 0, 1000, 1000}, dib.get(), RECT{0, 0, 2, 2}, &pal), 2);
    }
    const wxImage im = bmp.ConvertToImage();
    auto colour = [&](int x, int y) { return im.GetRed(x, y) << 16 | im.GetGreen(x, y) << 8 | im.GetBlue(x, y); };
    EXPECT_EQ(colour(25, 25), 0x00FF00);
    EXPECT_EQ(colour(75, 25), 0x000000);
    EXPECT_EQ(colour(25, 75), 0xFF0000);
    EXPECT_EQ(colour(75, 75), 0x0000FF);
}

// A 40 x 20 all-black picture in each kind of packed DIB the record allows.
struct PackedKind {
    const char* name;
    std::vector<BYTE> block;
};

// The block is zero-filled to headerSize, so a 108-byte header gets zeros after the 40 bytes
// copied from hdr. The colour table or masks follow, then the rows; biSizeImage gives the length
// of the rows.
std::vector<BYTE> packedDib(DWORD headerSize, WORD bits, DWORD compression, const std::vector<BYTE>& afterHeader,
                            const std::vector<BYTE>& rows, DWORD colours = 0)
{
    BITMAPINFOHEADER hdr;
    hdr.biSize = headerSize;
    hdr.biWidth = 40;
    hdr.biHeight = 20;
    hdr.biBitCount = bits;
    hdr.biCompression = compression;
    hdr.biSizeImage = static_cast<DWORD>(rows.size());
    hdr.biClrUsed = colours;
    std::vector<BYTE> block(headerSize);
    std::memcpy(block.data(), &hdr, sizeof hdr);
    block.insert(block.end(), afterHeader.begin(), afterHeader.end());
    block.insert(block.end(), rows.begin(), rows.end());
    return block;
}

std::vector<PackedKind> blackPictures()
{
    const std::vector<BYTE> blackThenWhite{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    std::vector<BYTE> rle8, rle4;
    for (int y = 0; y < 20; ++y) {
        rle8.insert(rle8.end(), {40, 0, 0, 0}); // 40 pixels of index 0, end of line
        rle4.insert(rle4.end(), {40, 0x00, 0, 0});
    }
    rle8.insert(rle8.end(), {0, 1}); // end of bitmap
    rle4.insert(rle4.end(), {0, 1});
    // Splits a DWORD into its four bytes, lowest first, as the masks are stored after a 40-byte
    // header.
    const auto le = [](DWORD v) { return std::vector<BYTE>{BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; };
    std::vector<BYTE> masks565;
    for (DWORD m : {0xF800u, 0x07E0u, 0x001Fu})
        for (BYTE b : le(m))
            masks565.push_back(b);
    // An image editor's export with alpha: a version 4 header holding the masks.
    std::vector<BYTE> opaqueBlack;
    for (int i = 0; i < 40 * 20; ++i)
        opaqueBlack.insert(opaqueBlack.end(), {0, 0, 0, 0xFF});
    // A version 4 header holds its masks inside itself, so nothing follows the header. The red,
    // green, blue and alpha masks are written into the header at offset 40, over the zeros
    // packedDib left there.
    std::vector<BYTE> v4Block = packedDib(108, 32, BI_BITFIELDS, {}, opaqueBlack);
    const DWORD v4Masks[] = {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}; // red, green, blue, alpha
    std::memcpy(v4Block.data() + 40, v4Masks, sizeof v4Masks);

    return {
        {"24 bits", packedDib(40, 24, BI_RGB, {}, std::vector<BYTE>(DibRowBytes(40, 24) * 20))},
        {"16 bits", packedDib(40, 16, BI_RGB, {}, std::vector<BYTE>(DibRowBytes(40, 16) * 20))},
        {"16 bits, 5-6-5 bit fields", packedDib(40, 16, BI_BITFIELDS, masks565, std::vector<BYTE>(DibRowBytes(40, 16) * 20))},
        {"RLE8", packedDib(40, 8, BI_RLE8, blackThenWhite, rle8, 2)},
        {"RLE4", packedDib(40, 4, BI_RLE4, blackThenWhite, rle4, 2)},
        {"32 bits, version 4 header with bit fields", v4Block},
    };
}

// Each kind covers the white 100 × 50 bitmap and returns its 20 rows. A palette is passed only
// where CreateDibPalette could make one. Every pixel must then be dark, meaning nothing was left
// uncovered or mis-coloured, and the block in global memory must still match byte for byte.
TEST(PaintDib, PaintsEveryKindOfPackedPicture)
{
    for (const PackedKind& kind : blackPictures()) {
        SCOPED_TRACE(kind.name);
        GlobalHandle dib(GlobalAlloc(GHND, kind.block.size()));
        {
            GlobalLockGuard<BYTE> p(dib.get());
            std::memcpy(p.get(), kind.block.data(), kind.block.size());
        }
        CPalette pal;
        const bool hasPalette = CreateDibPalette(dib.get(), pal);
        wxBitmap bmp(100, 50, 24);
        {
            wxMemoryDC mem(bmp);
            // Clearing to white first means any pixel PaintDib misses stays light and lowers the
            // dark count below 5000.
            mem.SetBackground(*wxWHITE_BRUSH);
            mem.Clear();
            CWxDC dc(mem, 100, 100, false);
            EXPECT_EQ(PaintDib(dc, RECT{0, 0, 1000, 500}, dib.get(), RECT{0, 0, 40, 20}, hasPalette ? &pal : nullptr), 20);
        }
        const wxImage im = bmp.ConvertToImage();
        int dark = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                dark += im.GetRed(x, y) < 64 && im.GetGreen(x, y) < 64 && im.GetBlue(x, y) < 64;
        EXPECT_EQ(dark, 100 * 50);
        // The stored picture keeps its own bytes.
        GlobalLockGuard<BYTE> p(dib.get());
        EXPECT_EQ(std::memcmp(p.get(), kind.block.data(), kind.block.size()), 0);
    }
}

} // namespace
