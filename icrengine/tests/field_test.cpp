/*
 * Tests the field pipeline from DIB conversion to result strings. convertDibToImage turns a DIB
 * into an image (1 = ink) or throws. getCharsFromImage finds blobs, keepSingleCharacter folds a
 * cell's blobs into one, and stringResults formats labels and confidences. processField dispatches
 * on mode: the check-box path works on ink density, and the other modes pick one of the loaded
 * sets. An absent optional means the mode selected nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dibs.h"
#include "sets.h"
#include "icrengine/field.h"
#include "icrengine/segment.h"

using namespace icr;
using namespace fixtures;

TEST(CheckBox, DensitiesGiveTheirAnswers)
{
    struct Case {
        int mode;
        int inkPixels;
        const char* label;
        const char* confidence;
    };
    // A 40 x 25 box (1000 pixels): square reference 840, round 659.7.
    const Case cases[] = {
        {0x200, 130, "1", "1.00"}, {0x200, 125, "1", "0.50"}, {0x200, 60, "1", "0.20"},
        {0x200, 40, "0", "0.00"},  {0x200, 0, "0", "0.00"},   {0x200, 1000, "1", "1.00"},
        {0x100, 100, "1", "1.00"}, {0x100, 40, "1", "0.20"},  {0x300, 100, "1", "1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.inkPixels);
        Image img = allocateImage(40, 25);
        std::fill(img.pixels.begin(), img.pixels.begin() + c.inkPixels, 1);
        const FieldResult r = processCheckBoxField(c.mode, img, wholeImage(img));
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(r.labels, c.label);
        EXPECT_EQ(r.confidences, c.confidence);
    }
}

TEST(ResultStrings, ThreeCharactersAndClampedConfidences)
{
    // The indices pick labels from "0123", so {3, 0, 2} gives "302".
    const FieldResult r = stringResults("0123", {3, 0, 2}, {0.972f, 0.5f, 1.0f});
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.labels, "302");
    EXPECT_EQ(r.confidences, "0.97 0.50 1.00");
    // Two decimals and single spaces give 4 x 3 + 2 = 14 characters.
    EXPECT_EQ(r.confidences.size(), 14u);

    // Values above 1, including 9.999, which would round to 10.00, come out as 1.00. Negative
    // values and NaN come out as 0.00.
    const FieldResult clamped = stringResults("ab", {0, 1, 1, 0}, {1.7f, -0.3f, std::nanf(""), 9.999f});
    EXPECT_EQ(clamped.confidences, "1.00 0.00 0.00 1.00");
    try {
        // Index 2 is past the end of a 2-label map.
        stringResults("ab", {2}, {0.5f});
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "ERROR: string_results: hypothesis index exceeds class map length");
    }
}

TEST(SingleCharacter, MarginsAndSizesDecideWhatJoins)
{
    // 48 x 48 cell. Digits join blobs at least 6 wide or tall, or strictly
    // inside 4-pixel margins; letters those above 12, or inside the same margins
    // (48 / 10 = 4). The first blob found is the one kept.
    const Image cell = boxes(48, 48, {{2, 8, 5, 40}, {20, 44, 27, 45}, {30, 20, 31, 21}, {44, 1, 45, 2}});
    FieldBlobs found;
    ASSERT_TRUE(getCharsFromImage(cell, wholeImage(cell), found));
    ASSERT_EQ(found.blobs.size(), 4u);

    BlobList digits = found.blobs;
    keepSingleCharacter(digits, 48, 48, true);
    ASSERT_EQ(digits.size(), 1u);
    // For digits, the 8-wide bar is wide enough to join and the speck lies inside the margins. The
    // corner dot, at row 1 within the 4-pixel margin, is dropped.
    EXPECT_EQ(digits[0].pixels, 132 + 16 + 4);   // stem, bottom bar (8 wide), inner speck

    BlobList letters = found.blobs;
    keepSingleCharacter(letters, 48, 48, false);
    ASSERT_EQ(letters.size(), 1u);
    // For letters, the bar is not above 12 in size and reaches row 45, past the margin, so only
    // stem and speck join. The speck sets x2 to 31.
    EXPECT_EQ(letters[0].pixels, 132 + 4);       // the bar touches the bottom margin
    EXPECT_EQ(letters[0].x2, 31);
}

TEST(SingleCharacter, JoiningAtOnceGivesTheBlobOfJoiningOneAtATime)
{
    // Every speck of a square field, one pixel on every second row and column.
    auto speckled = [](int side) {
        // A 40 x 40 field gives 20 x 20 = 400 separate one-pixel blobs.
        Image img = allocateImage(side, side);
        for (int y = 0; y < side; y += 2)
            for (int x = 0; x < side; x += 2)
                img.at(x, y) = 1;
        return img;
    };
    const struct {
        const char* name;
        Image cell;
    } layouts[] = {
        {"joined and dropped", boxes(48, 48, {{2, 8, 5, 40}, {20, 44, 27, 45}, {30, 20, 31, 21}, {44, 1, 45, 2}})},
        // The joint box grows up, down and right; a dot lies inside a ring's box.
        {"around the first", boxes(48, 48, {{10, 20, 12, 30}, {20, 5, 22, 8}, {30, 40, 33, 42}, {24, 14, 34, 14},
                                            {24, 24, 34, 24}, {24, 14, 24, 24}, {34, 14, 34, 24}, {29, 19, 29, 19}})},
        {"all dropped", boxes(48, 48, {{1, 1, 3, 3}, {44, 1, 46, 3}, {1, 44, 3, 46}, {44, 44, 46, 46}})},
        {"speckled", speckled(40)},
    };
    for (const auto& layout : layouts) {
        FieldBlobs found;
        ASSERT_TRUE(getCharsFromImage(layout.cell, wholeImage(layout.cell), found)) << layout.name;
        for (const bool digits : {true, false}) {
            SCOPED_TRACE(testing::Message() << layout.name << (digits ? " digits" : " letters"));
            const int w = layout.cell.width;
            const int h = layout.cell.height;
            // The walk from the last blob to the second, one merge at a time.
            BlobList stepwise = found.blobs;
            // Walking from the last index down means removing or merging at i never shifts the
            // lower indices still to visit.
            for (int i = static_cast<int>(stepwise.size()) - 1; i >= 1; --i) {
                if (joinsSingleCharacter(stepwise[static_cast<std::size_t>(i)], w, h, digits))
                    mergeWithinBlobs(stepwise, 0, i);
                else
                    removeBlob(stepwise, i);
            }
            BlobList atOnce = found.blobs;
            keepSingleCharacter(atOnce, w, h, digits);
            ASSERT_EQ(atOnce.size(), 1u);
            ASSERT_EQ(stepwise.size(), 1u);
            const Blob& a = atOnce[0];
            const Blob& b = stepwise[0];
            EXPECT_EQ(a.raster, b.raster);
            // Both routes must agree on the raster and on every box, centre and count attribute.
            EXPECT_EQ(std::vector({a.x, a.y, a.x2, a.y2, a.cx, a.cy, a.w, a.h, a.area, a.pixels}),
                      std::vector({b.x, b.y, b.x2, b.y2, b.cx, b.cy, b.w, b.h, b.area, b.pixels}));
        }
    }
}

TEST(DibConversion, DepthsOrientationAndPalette)
{
    const Image img = drawn({
        "#.........",
        "##........",
        ".........#",
    });
    struct Case {
        const char* name;
        DibOptions o;
    };
    DibOptions bottomUp8;
    DibOptions topDown8;
    topDown8.topDown = true;
    DibOptions oneBit;
    oneBit.bits = 1;
    // Ink goes by the palette's colours, not by the index.
    DibOptions whiteFirst;
    whiteFirst.bits = 1;
    whiteFirst.inkAtZero = false;
    DibOptions whiteFirst8;
    whiteFirst8.inkAtZero = false;
    DibOptions noSize;
    noSize.fillSizeImage = false;
    DibOptions rgb;
    rgb.bits = 24;
    rgb.topDown = true;
    DibOptions unequal;
    unequal.xPels = 8031;   // 204 x 196 dpi
    unequal.yPels = 7717;
    const Case cases[] = {{"8-bit bottom-up", bottomUp8}, {"8-bit top-down", topDown8}, {"1-bit", oneBit},
                          {"1-bit, white at index 0", whiteFirst}, {"8-bit, white at index 0", whiteFirst8},
                          {"image size 0", noSize},
                          {"24-bit top-down", rgb}, {"204 x 196 dpi", unequal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalHandle dib(makeDib(img, c.o));
        const Image out = convertDibToImage(dib.get());
        EXPECT_EQ(out.width, 10);
        EXPECT_EQ(out.height, 3);
        // Each depth, orientation, palette order and resolution must give back exactly the drawn
        // pixels.
        EXPECT_EQ(out.pixels, img.pixels);
    }

    DibOptions shortBlock;
    // Four bytes short means the block cannot hold its last row. Conversion throws rather than
    // read past the block, and it throws for a null handle too.
    shortBlock.shortenBy = 4;
    GlobalHandle cut(makeDib(img, shortBlock));
    EXPECT_THROW(convertDibToImage(cut.get()), EngineError);
    EXPECT_THROW(convertDibToImage(nullptr), EngineError);
}

TEST(DibConversion, AFieldLargerThanAnA3PageAt600DpiIsRefused)
{
    // A white 1-bit DIB, built without an engine image of its size.
    const auto whiteDib = [](int width, int height) {
        BITMAPINFOHEADER h;
        h.biWidth = width;
        h.biHeight = height;
        h.biBitCount = 1;
        h.biClrUsed = 2;
        h.biXPelsPerMeter = h.biYPelsPerMeter = 23622; // 600 dpi
        const std::size_t rows = DibRowBytes(width, 1) * static_cast<std::size_t>(height);
        // 40 header bytes plus 8 palette bytes precede the rows. Filling them with 0xFF sets every
        // pixel to index 1, which is white.
        HGLOBAL dib = GlobalAlloc(GHND, 40 + 8 + rows);
        auto* p = static_cast<BYTE*>(GlobalLock(dib));
        std::memcpy(p, &h, sizeof h);
        const RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        std::memcpy(p + 40, palette, sizeof palette);
        std::memset(p + 48, 0xFF, rows);
        GlobalUnlock(dib);
        return GlobalHandle(dib);
    };
    struct Case {
        int width, height;
        bool read;
    };
    // The limit allows 9921 on the longer side and 7016 on the shorter, either way round. So 7017
    // x 7017 is refused although each side is under 9921.
    const Case cases[] = {{9921, 1, true},   {1, 9921, true},   {9922, 1, false},
                          {1, 9922, false},  {7017, 7017, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const GlobalHandle dib = whiteDib(c.width, c.height);
        if (c.read) {
            const Image img = convertDibToImage(dib.get());
            EXPECT_EQ(img.width, c.width);
            EXPECT_EQ(std::count(img.pixels.begin(), img.pixels.end(), 1), 0);
            continue;
        }
        try {
            convertDibToImage(dib.get());
            ADD_FAILURE() << "read";
        } catch (const EngineError& e) {
            EXPECT_EQ(std::string(e.what()), "ERROR: convertDibToImage: field larger than an A3 page at 600 dpi "
                                             "(7016 x 9921 pixels): " +
                                                 std::to_string(c.width) + " x " + std::to_string(c.height));
        }
    }
}

TEST(FieldDispatch, ModeChoosesTheSetAndPath)
{
    // The four sets come from sets.h, each with a distinct class map, so the returned label shows
    // which set a mode chose.
    const LoadedSets sets = fourTinySets();
    const Image stroke = boxes(30, 40, {{12, 4, 15, 35}});
    struct Case {
        int mode;
        const char* labels;   // the set, told by its class map
    };
    const Case cases[] = {
        {0x002, "01"}, {0x003, "01"}, {0x001, "01"}, {0x008, "ab"}, {0x00C, "ab"}, {0x024, "ab"},
        {0x020, "AB"}, {0x010, "AB"}, {0x040, "xy"}, {0x080, "xy"}, {0x400 | 0x040, "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto r = processField(stroke, c.mode, sets);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->count, 1);
        EXPECT_NE(std::string(c.labels).find(r->labels), std::string::npos) << r->labels;
        EXPECT_EQ(r->confidences.size(), 4u);
    }
    // Mode 0 selects nothing, and 0x400 alone does too. Combined with 0x040, as in the table
    // above, it still reaches the "xy" set.
    EXPECT_FALSE(processField(stroke, 0, sets).has_value());
    EXPECT_FALSE(processField(stroke, 0x400, sets).has_value());
    const auto box = processField(stroke, 0x200, sets);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->labels, "1");

    // A blank cell (fewer than 20 ink pixels) gives nothing.
    EXPECT_EQ(processField(boxes(30, 40, {{5, 5, 7, 10}}), 0x002, sets)->count, 0);

    // The tiny network tells a character inked at the top from one inked at the
    // bottom; three of them in a segmented field come out left to right.
    const Image three = boxes(90, 40, {{2, 2, 21, 11}, {5, 12, 6, 37},
                                      {32, 28, 51, 37}, {35, 2, 36, 27},
                                      {62, 2, 81, 11}, {65, 12, 66, 37}});
    const auto r = processField(three, 0x001, sets);
    ASSERT_TRUE(r.has_value());
    // Mode 0x001 uses the "01" set, so top-, bottom- and top-inked characters read "0", "1", "0".
    EXPECT_EQ(r->labels, "010");
    EXPECT_EQ(r->confidences.size(), 14u);
}
