// Bitmap preparation: depths, photometric values, thresholds, reading only
// within rows, rotation, the noise filter and the size check.
#include <gtest/gtest.h>

#include <vector>

#include "bitmap.h"
#include "noise.h"
#include "params.h"

using namespace stavik;

namespace {

StavikBitmap Bitmap(int w, int h, int bpp, int widthBytes, std::vector<std::uint8_t>& bits)
{
    StavikBitmap b{};
    b.bmWidth = w;
    b.bmHeight = h;
    b.bmWidthBytes = widthBytes;
    b.bmPlanes = 1;
    b.bmBitsPixel = static_cast<std::uint16_t>(bpp);
    b.bmBits = bits.data();
    return b;
}

} // namespace

TEST(StavikPrepare, OneBitPagesAreInkAsStoredForPhotometric0AndInvertedOtherwise)
{
    std::vector<std::uint8_t> bits{0xA0, 0, 0, 0};
    const StavikBitmap b = Bitmap(3, 1, 1, 4, bits);
    InkBitmap ink;
    ASSERT_EQ(PrepareInk(b, 0, 128, ink), 0);
    EXPECT_EQ(ink.Row(0)[0], 0xA0);
    ASSERT_EQ(PrepareInk(b, 1, 128, ink), 0);
    EXPECT_EQ(ink.Row(0)[0], 0x40); // bits past the width stay clear
    EXPECT_EQ(bits[0], 0xA0);       // the source is not touched
}

TEST(StavikPrepare, GreyThresholdsByDepthAndPhotometric)
{
    struct Case {
        int bpp;
        int photometric;
        unsigned threshold;
        std::vector<std::uint8_t> pixel; // one pixel's bytes
        bool ink;
    } cases[] = {
        {8, 1, 128, {128}, true},
        {8, 1, 128, {129}, false},
        {8, 0, 128, {200}, true},  // min-is-white: a high value is dark
        {8, 0, 128, {30}, false},
        {24, 1, 128, {10, 200, 200}, false}, // grey 136
        {24, 1, 128, {10, 100, 200}, true},  // grey 103
        {32, 1, 128, {0, 0, 0, 255}, true},
        {4, 1, 128, {0x80}, true},  // threshold 8 on the 0-15 scale
        {4, 1, 128, {0x90}, false},
        {16, 1, 128, {0x00, 0x00}, true},
        {16, 1, 128, {0xFF, 0xFF}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bits(4, 0);
        std::copy(c.pixel.begin(), c.pixel.end(), bits.begin());
        InkBitmap ink;
        ASSERT_EQ(PrepareInk(Bitmap(1, 1, c.bpp, 4, bits), c.photometric, c.threshold, ink), 0);
        EXPECT_EQ(ink.Ink(0, 0), c.ink) << c.bpp << "/" << c.photometric << " " << int(c.pixel[0]);
    }
}

TEST(StavikPrepare, DeepRowsAreReadWithinTheirLength)
{
    // 24 bits, 5 pixels but a row of only 12 bytes (4 pixels): the fifth is
    // paper and nothing past the buffer is read (ASan would see it).
    std::vector<std::uint8_t> bits(12 * 2, 0);
    InkBitmap ink;
    ASSERT_EQ(PrepareInk(Bitmap(5, 2, 24, 12, bits), 1, 128, ink), 0);
    for (int x = 0; x < 4; ++x)
        EXPECT_TRUE(ink.Ink(x, 1));
    EXPECT_FALSE(ink.Ink(4, 1));
}

TEST(StavikPrepare, UnknownDepthReadsAsABlankPage)
{
    std::vector<std::uint8_t> bits(8, 0);
    InkBitmap ink;
    ASSERT_EQ(PrepareInk(Bitmap(4, 2, 2, 4, bits), 1, 128, ink), 0);
    EXPECT_EQ(ink.bits, std::vector<std::uint8_t>(2, 0));
}

TEST(StavikPrepare, SizesAreCheckedBeforeAllocating)
{
    EXPECT_EQ(CheckedBlockSize(0, 10), 0u);
    EXPECT_EQ(CheckedBlockSize(10, -1), 0u);
    EXPECT_EQ(CheckedBlockSize(1ll << 31, 1ll << 31), 0u);
    EXPECT_EQ(CheckedBlockSize(100, 4), 400u);
    std::vector<std::uint8_t> bits(4);
    InkBitmap ink;
    EXPECT_EQ(PrepareInk(Bitmap(2000000000, 2000000000, 1, 4, bits), 1, 128, ink), STAVIK_ERR_MEMORY);
}

TEST(StavikPrepare, QuarterTurnSwapsSizesAndMapsColumnsToRows)
{
    InkBitmap b;
    ASSERT_TRUE(b.Allocate(100, 50));
    b.SetInk(10, 0);  // column 10 of the bottom row (page row 49)
    b.SetInk(99, 49); // last column of the top row
    InkBitmap r;
    ASSERT_TRUE(RotateQuarter(b, r));
    EXPECT_EQ(r.width, 50);
    EXPECT_EQ(r.height, 100);
    EXPECT_EQ(r.stride, 7u);
    EXPECT_TRUE(r.Ink(49, 10)); // memory row x is page column x; column is the page row from the top
    EXPECT_TRUE(r.Ink(0, 99));
    int inked = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            inked += r.Ink(x, y);
    EXPECT_EQ(inked, 2);
    InkBitmap back;
    ASSERT_TRUE(RotateQuarterBack(r, back));
    EXPECT_EQ(back.bits, b.bits);
}

TEST(StavikNoise, ShortRunsVanishButRunsAtTheRowEndStay)
{
    std::uint8_t row[2] = {0b01100111, 0b00000011};
    RemoveShortRuns(row, 2, 3);
    EXPECT_EQ(row[0], 0b00000111);
    EXPECT_EQ(row[1], 0b00000011);
}

// No run is shorter than no length, or than a negative one (a limit above
// 32767 given as a short).
TEST(StavikNoise, ALimitOfZeroOrBelowRemovesNothing)
{
    for (int limit : {0, -3, -25536}) {
        std::uint8_t row[2] = {0b01100111, 0b00110000};
        RemoveShortRuns(row, 2, limit);
        EXPECT_EQ(row[0], 0b01100111) << limit;
        EXPECT_EQ(row[1], 0b00110000) << limit;
    }
}

TEST(StavikNoise, FilterRunsAlongTheBarsForHorizontalScansOnly)
{
    // A vertical bar 5 pixels wide and a speck 2 pixels tall.
    auto make = [] {
        InkBitmap b;
        b.Allocate(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 2; x < 7; ++x)
                b.SetInk(x, y);
        b.SetInk(12, 8);
        b.SetInk(12, 9);
        return b;
    };
    Params p;
    p.noiseLimit = 3;
    p.directions = 1;
    InkBitmap b = make();
    ASSERT_TRUE(NoiseReduction(b, p));
    EXPECT_FALSE(b.Ink(12, 8));
    EXPECT_FALSE(b.Ink(12, 9));
    EXPECT_TRUE(b.Ink(2, 8));
    EXPECT_TRUE(b.Ink(6, 0));

    // With a vertical direction the filter runs along rows: the 5-pixel bar
    // stays, the 1-pixel-wide speck goes.
    p.directions = 2;
    b = make();
    ASSERT_TRUE(NoiseReduction(b, p));
    EXPECT_FALSE(b.Ink(12, 8));
    EXPECT_TRUE(b.Ink(4, 8));

    // Closing gaps joins a bar split by a 1-pixel white gap.
    p.closeGaps = 1;
    b = make();
    b.Row(3)[0] &= static_cast<std::uint8_t>(~(0x80 >> 4));
    ASSERT_TRUE(NoiseReduction(b, p));
    EXPECT_TRUE(b.Ink(4, 3));
}
