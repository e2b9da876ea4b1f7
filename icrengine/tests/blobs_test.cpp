/*
 * Checks blob finding and blob-list helpers on small drawn images. getCharsFromImage returns false
 * and an empty list for a blank field; otherwise it fills FieldBlobs with blobs in scan order,
 * plus per-row run lengths. findBlob works on a caller-owned copy and is driven by a scan position
 * (sx, sy) that it advances, so repeated calls walk through the image. The list helpers search,
 * sort and remove by index. They throw EngineError on out-of-range input.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "icrengine/blobs.h"

using namespace icr;
using namespace fixtures;

TEST(BlobFinding, TwentyInkPixelsMakeTheFirstBlob)
{
    FieldBlobs out;
    // 19 pixels (7 + 7 + 5): blank.
    Image img = boxes(12, 8, {{2, 1, 2, 7}, {4, 1, 4, 7}, {6, 3, 6, 7}});
    EXPECT_FALSE(getCharsFromImage(img, wholeImage(img), out));
    EXPECT_TRUE(out.blobs.empty());

    // 20 pixels in one group: one blob with every attribute.
    img = boxes(12, 8, {{3, 2, 6, 6}});
    ASSERT_TRUE(getCharsFromImage(img, wholeImage(img), out));
    ASSERT_EQ(out.blobs.size(), 1u);
    const Blob& b = out.blobs[0];
    EXPECT_EQ(b.x, 3);
    EXPECT_EQ(b.y, 2);
    EXPECT_EQ(b.w, 4);
    EXPECT_EQ(b.h, 5);
    EXPECT_EQ(b.x2, 6);
    EXPECT_EQ(b.y2, 6);
    EXPECT_EQ(b.cx, 5);
    EXPECT_EQ(b.cy, 4);
    EXPECT_EQ(b.area, 20);
    EXPECT_EQ(b.pixels, 20);
    // One run of 4 pixels on each of the 5 rows.
    EXPECT_EQ(out.runLengths, (std::vector<int>{4, 4, 4, 4, 4}));
    // The caller's image keeps its ink.
    EXPECT_EQ(countInk(img), 20);
}

TEST(BlobFinding, CornerContactJoinsUnderEightConnectivityOnly)
{
    // Three 2 x 2 squares that touch only at their corners.
    const Image img = drawn({
        "##....",
        "##....",
        "..##..",
        "..##..",
        "....##",
        "....##",
    });
    Image work = img;
    int sx = 0, sy = 0;
    Blob blob;
    std::vector<icr::Run> runs;
    // sx and sy are passed by reference and hold where the next search starts. With Connect8 all
    // three squares form one 6 x 6 blob, with one run per row.
    ASSERT_TRUE(findBlob(work, sx, sy, Connect8, blob, runs));
    EXPECT_EQ(blob.w, 6);
    EXPECT_EQ(blob.h, 6);
    EXPECT_EQ(runs.size(), 6u);
    EXPECT_EQ(countInk(work), 0);   // taken pixels are cleared
    EXPECT_FALSE(findBlob(work, sx, sy, Connect8, blob, runs));

    // Both the cleared copy and the scan position must be reset before scanning again. Otherwise
    // the search would resume past the taken pixels.
    work = img;
    sx = sy = 0;
    int found = 0;
    while (findBlob(work, sx, sy, Connect4, blob, runs)) {
        EXPECT_EQ(blob.w, 2);
        ++found;
    }
    EXPECT_EQ(found, 3);
    // A connectivity other than the named constants throws. So does a start column of 6, which is
    // one past the last column of this 6-wide image.
    EXPECT_THROW(findBlob(work, sx, sy, 12, blob, runs), EngineError);
    int off = 6;
    EXPECT_THROW(findBlob(work, off, sy, Connect8, blob, runs), EngineError);
}

TEST(BlobFinding, ShapesReachingBothEdgesAreTracedWhole)
{
    // A "U" from the first column whose right arm is reached only through the
    // row below, and a ring closing on the last column.
    const Image img = drawn({
        "#......#.####",
        "#......#.#..#",
        "#......#.#..#",
        "#......#.#.##",
        "########.###.",
    });
    FieldBlobs out;
    ASSERT_TRUE(getCharsFromImage(img, wholeImage(img), out));
    ASSERT_EQ(out.blobs.size(), 2u);
    EXPECT_EQ(out.blobs[0].w, 8);
    // The U's two arms of 4 pixels plus its bottom row of 8 give 16 pixels.
    EXPECT_EQ(out.blobs[0].pixels, 4 * 2 + 8);
    EXPECT_EQ(out.blobs[1].x, 9);
    EXPECT_EQ(out.blobs[1].x2, 12);
    EXPECT_EQ(out.blobs[1].pixels, 14);
    // The raster is row-major over the 4 x 5 bounding box, with 1 for ink. The rows read 1111,
    // 1001, 1001, 1011, 1110, which is 14 pixels.
    EXPECT_EQ(out.blobs[1].raster,
              (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0}));
}

TEST(BlobFinding, OrderFollowsTheFirstColumnThenTheRow)
{
    // A tall stroke from column 5 comes before a dot from column 6 lying higher;
    // blobs are searched only inside the rectangle.
    Image img = boxes(16, 20, {{5, 8, 6, 19}, {6, 0, 7, 1}, {12, 4, 13, 19}});
    FieldBlobs out;
    ASSERT_TRUE(getCharsFromImage(img, wholeImage(img), out));
    ASSERT_EQ(out.blobs.size(), 3u);
    EXPECT_EQ(out.blobs[0].x, 5);
    EXPECT_EQ(out.blobs[1].x, 6);
    EXPECT_EQ(out.blobs[2].x, 12);

    // Only the stroke at columns 12 to 13 lies inside columns 10 to 15.
    ASSERT_TRUE(getCharsFromImage(img, Rect{10, 0, 15, 19}, out));
    ASSERT_EQ(out.blobs.size(), 1u);
    EXPECT_EQ(out.blobs[0].x, 12);
}

TEST(BlobLists, RemoveContainSortAndBounds)
{
    BlobList list;
    // makeBlob takes a raster, then x, y, w and h. This blob is 3 x 4 at the origin, and the 1 x 1
    // blob at (1, 1) lies inside it.
    list.push_back(makeBlob(std::vector<std::uint8_t>(12, 1), 0, 0, 3, 4));
    list.push_back(makeBlob(std::vector<std::uint8_t>(1, 1), 1, 1, 1, 1));
    list.push_back(makeBlob(std::vector<std::uint8_t>(6, 1), 5, 0, 1, 6));
    list.push_back(makeBlob(std::vector<std::uint8_t>(12, 1), 7, 0, 2, 6));
    EXPECT_EQ(containingBlob(list, list[1]), 0);
    EXPECT_EQ(containingBlob(BlobList{list[1]}, list[2]), -1);
    int value = 0;
    // list[0] (3 x 4) and list[3] (2 x 6) both have area 12, and the lower index wins. The height
    // tie between list[2] and list[3] likewise gives 2. An empty list gives -1.
    EXPECT_EQ(largestAttribute(list, BlobKey::Area, &value), 0);   // the first of two areas of 12
    EXPECT_EQ(value, 12);
    EXPECT_EQ(largestAttribute(list, BlobKey::Height), 2);
    EXPECT_EQ(largestAttribute(BlobList{}, BlobKey::Area), -1);
    sortBlobs(list, BlobKey::Height, SortDescending);
    EXPECT_EQ(list[0].h, 6);
    EXPECT_EQ(list[3].h, 1);
    EXPECT_EQ(tallestHeight(list), 6);
    removeBlob(list, 0);
    EXPECT_EQ(list.size(), 3u);
    // After one removal the list holds three blobs, so index 3 is out of range.
    EXPECT_THROW(removeBlob(list, 3), EngineError);
}
