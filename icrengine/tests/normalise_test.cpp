#include <gtest/gtest.h>

#include "fixtures.h"
#include "icrengine/normalise.h"

using namespace icr;
using namespace fixtures;

namespace {

Blob blobOf(const Image& img)
{
    return makeBlob(img.pixels, 0, 0, img.width, img.height);
}

// Inclusive box of the ink of one entry: left, top, right, bottom.
Box inkBox(const std::uint8_t* e)
{
    Box b{32, 32, -1, -1};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (e[y * 32 + x]) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

int ink(const std::uint8_t* e)
{
    int n = 0;
    for (int i = 0; i < 32 * 32; ++i)
        n += e[i];
    return n;
}

} // namespace

TEST(Normalisation, ZoomTakesTheDocumentedSourceLines)
{
    // Rows labelled by their index: shrinking 40 rows by 0.8 takes rows
    // round(1.25 d); enlarging 3 columns by 2.5 repeats them 3, 2, 3 times.
    Image tall = allocateImage(1, 40);
    for (int y = 0; y < 40; ++y)
        tall.at(0, y) = static_cast<std::uint8_t>(y);
    const Image shrunk = zoomRows(tall, 0.8);
    ASSERT_EQ(shrunk.height, 32);
    EXPECT_EQ(std::vector<std::uint8_t>(shrunk.pixels.begin(), shrunk.pixels.begin() + 8),
              (std::vector<std::uint8_t>{0, 1, 3, 4, 5, 6, 8, 9}));
    EXPECT_EQ(shrunk.at(0, 31), 39);

    Image wide = allocateImage(3, 1);
    wide.pixels = {0, 1, 2};
    EXPECT_EQ(zoomColumns(wide, 2.5).pixels, (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(zoomColumns(wide, 1.0).pixels, wide.pixels);
}

TEST(Normalisation, VerticalStrokeBecomesAnErodedBlock)
{
    std::vector<float> fx, fy;
    const ImgSet set = normBlobs8({blobOf(boxes(1, 40, {{0, 0, 0, 39}}))}, &fx, &fy);
    ASSERT_EQ(set.entries, 1);
    EXPECT_FLOAT_EQ(fx[0], 20.0f);
    EXPECT_FLOAT_EQ(fy[0], 0.8f);
    // 20 x 32 at column 6 (640 pixels), eroded twice to 16 x 28.
    const Box b = inkBox(set.entry(0));
    EXPECT_EQ(b.left, 8);
    EXPECT_EQ(b.right, 23);
    EXPECT_EQ(b.top, 2);
    EXPECT_EQ(b.bottom, 29);
    EXPECT_EQ(ink(set.entry(0)), 16 * 28);
}

TEST(Normalisation, ThinOutlineIsDilatedTwiceAndMidThicknessKept)
{
    // A one-pixel 20 x 32 outline (100 pixels) is copied as is and dilated twice.
    const Image outline = boxes(20, 32, {{0, 0, 19, 0}, {0, 31, 19, 31}, {0, 1, 0, 30}, {19, 1, 19, 30}});
    const ImgSet set = normBlobs8({blobOf(outline)});
    const std::uint8_t* e = set.entry(0);
    EXPECT_EQ(e[10 * 32 + 4], 1);
    EXPECT_EQ(e[10 * 32 + 3], 0);
    EXPECT_EQ(e[10 * 32 + 8], 1);
    EXPECT_EQ(e[10 * 32 + 9], 0);
    EXPECT_EQ(e[2 * 32 + 10], 1);
    EXPECT_EQ(e[3 * 32 + 10], 0);

    // A 20 x 32 frame three pixels thick (276 ink pixels, within 256..412) stays as zoomed.
    const Image mid = boxes(20, 32, {{0, 0, 19, 2}, {0, 29, 19, 31}, {0, 3, 2, 28}, {17, 3, 19, 28}});
    const ImgSet kept = normBlobs8({blobOf(mid)});
    EXPECT_EQ(ink(kept.entry(0)), 276);
    EXPECT_EQ(normBlobs8({}).entries, 0);
}

TEST(SlantCorrection, SlopesAndUnchangedCases)
{
    // Leaning right one column per row over rows 0..15: slope 1, and the first
    // ink columns of the rows two inside the ends coincide afterwards.
    Image lean = allocateImage(32, 32);
    for (int r = 0; r < 16; ++r)
        lean.at(20 - r, r) = lean.at(21 - r, r) = 1;
    std::vector<std::uint8_t> out(32 * 32);
    EXPECT_FLOAT_EQ(shearChar8(lean.pixels.data(), out.data(), 32, 32), 1.0f);
    Image sheared = lean;
    sheared.pixels = out;
    EXPECT_EQ(firstInkColumn(sheared, 2), 4);
    EXPECT_EQ(firstInkColumn(sheared, 13), 4);
    EXPECT_EQ(countInk(sheared), 32);

    struct Case {
        const char* name;
        Image img;
    };
    Image five = allocateImage(32, 32);
    for (int r = 10; r < 15; ++r)
        five.at(20 - r, r) = 1;
    Image straight = boxes(32, 32, {{10, 0, 11, 31}, {12, 0, 20, 1}});   // same first column two rows in
    const Case unchanged[] = {{"blank", allocateImage(32, 32)}, {"five rows", five}, {"same column", straight}};
    for (const Case& c : unchanged) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shearChar8(c.img.pixels.data(), out.data(), 32, 32), 0.0f);
        EXPECT_EQ(out, c.img.pixels);
    }

    // Slopes either way, and the shift of each row rounded half away from zero
    // about row h / 2 = 16: at slope 0.5 row 15 moves one left and row 17 one right.
    struct Slanted {
        const char* name;
        int rows;
        int (*column)(int row);   // first of two ink columns of each row
        float slope;
        std::vector<std::pair<int, int>> firstColumns;   // row, first ink column after the shear
    };
    const Slanted slanted[] = {
        {"leaning left", 16, [](int r) { return 5 + r; }, -1.0f, {{2, 21}, {13, 21}}},
        {"half a column per row", 21, [](int r) { return 20 - r / 2; }, 0.5f, {{2, 12}, {15, 12}, {16, 12}, {17, 13}, {18, 12}}},
    };
    for (const Slanted& c : slanted) {
        SCOPED_TRACE(c.name);
        Image img = allocateImage(32, 32);
        for (int r = 0; r < c.rows; ++r)
            img.at(c.column(r), r) = img.at(c.column(r) + 1, r) = 1;
        Image result = allocateImage(32, 32);
        EXPECT_FLOAT_EQ(shearChar8(img.pixels.data(), result.pixels.data(), 32, 32), c.slope);
        for (const auto& [row, column] : c.firstColumns)
            EXPECT_EQ(firstInkColumn(result, row), column) << "row " << row;
        EXPECT_EQ(countInk(result), 2 * c.rows);
    }

    // The set form keeps entry order and records each slope.
    ImgSet set = allocImgSet("", 8, 0, 32, 32, 2);
    std::copy(straight.pixels.begin(), straight.pixels.end(), set.entry(0));
    std::copy(lean.pixels.begin(), lean.pixels.end(), set.entry(1));
    set.entries = 2;
    std::vector<float> slopes;
    const ImgSet result = shearSet8(set, &slopes);
    EXPECT_EQ(slopes, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_TRUE(std::equal(straight.pixels.begin(), straight.pixels.end(), result.entry(0)));
    EXPECT_TRUE(std::equal(sheared.pixels.begin(), sheared.pixels.end(), result.entry(1)));
}
