#include <gtest/gtest.h>

#include "fixtures.h"
#include "icrengine/segment.h"

using namespace icr;
using namespace fixtures;

namespace {

struct Composed {
    BlobList chars;
    BlobList rejects;
};

Composed compose(const Image& img)
{
    FieldBlobs found;
    EXPECT_TRUE(getCharsFromImage(img, wholeImage(img), found));
    Composed out;
    out.chars = std::move(found.blobs);
    composeFieldChars(out.chars, found.runLengths, out.rejects);
    return out;
}

// Two strokes leaning right, two pixels thick and 20 tall, side by side.
Image leaningPair()
{
    Image img = boxes(12, 20, {});
    for (int r = 0; r < 20; ++r)
        for (int c : {r / 4, r / 4 + 1, r / 4 + 4, r / 4 + 5})
            img.at(c, r) = 1;
    return img;
}

} // namespace

TEST(Segmentation, DotOfAnIJoinsItsStemOnlyWhenClose)
{
    // Stroke width 2: the dot lies within two stroke widths of the stem's left edge.
    Composed i = compose(boxes(16, 18, {{4, 6, 5, 17}, {4, 2, 5, 3}}));
    ASSERT_EQ(i.chars.size(), 1u);
    EXPECT_EQ(i.chars[0].y, 2);
    EXPECT_EQ(i.chars[0].h, 16);
    EXPECT_EQ(i.chars[0].pixels, 24 + 4);
    EXPECT_TRUE(i.rejects.empty());

    Composed far = compose(boxes(16, 18, {{4, 6, 5, 17}, {12, 2, 13, 3}}));
    ASSERT_EQ(far.chars.size(), 1u);
    EXPECT_EQ(far.chars[0].h, 12);
    ASSERT_EQ(far.rejects.size(), 1u);
    EXPECT_EQ(far.rejects[0].x, 12);
}

TEST(Segmentation, BrokenStrokeJoinsButNeighbouringCharactersStayApart)
{
    // One stroke broken in two (heights 10 and 8) is one character.
    Composed broken = compose(boxes(10, 20, {{4, 0, 5, 9}, {4, 12, 5, 19}}));
    ASSERT_EQ(broken.chars.size(), 1u);
    EXPECT_EQ(broken.chars[0].h, 20);

    // Two leaning characters share columns but are equally tall: two characters.
    Composed pair = compose(leaningPair());
    ASSERT_EQ(pair.chars.size(), 2u);
    EXPECT_EQ(pair.chars[0].x, 0);
    EXPECT_EQ(pair.chars[1].x, 4);

    // Equally tall digits apart from each other are never merged, and come out
    // by centre column whatever their heights.
    Composed three = compose(boxes(24, 14, {{0, 4, 1, 13}, {10, 0, 11, 13}, {20, 2, 21, 13}}));
    ASSERT_EQ(three.chars.size(), 3u);
    EXPECT_EQ(three.chars[0].x, 0);
    EXPECT_EQ(three.chars[1].x, 10);
    EXPECT_EQ(three.chars[2].x, 20);
}

TEST(Segmentation, SpecksHangingStrokesAndNoise)
{
    // A ring with a one-pixel speck inside its box, and one speck outside.
    Image ring = boxes(18, 18, {{2, 2, 9, 3}, {2, 14, 9, 15}, {2, 4, 3, 13}, {8, 4, 9, 13}, {5, 8, 5, 8}, {14, 8, 14, 8}});
    Composed o = compose(ring);
    ASSERT_EQ(o.chars.size(), 1u);
    EXPECT_EQ(o.chars[0].pixels, 2 * 16 + 2 * 20 + 1);
    ASSERT_EQ(o.rejects.size(), 1u);
    EXPECT_EQ(o.rejects[0].x, 14);

    // A short stroke hanging from the upper half of its neighbour joins it.
    const Image hanging = drawn({
        "##........##",
        "##........##",
        "##.......##.",
        "##......##..",
        "##......##..",
        "##..........",
        "##..........",
        "##..........",
        "##..........",
        "##..........",
        "########....",
        "########....",
    });
    Composed l = compose(hanging);
    ASSERT_EQ(l.chars.size(), 1u);
    EXPECT_EQ(l.chars[0].w, 12);

    // A flat dash far from the characters is noise.
    Composed dash = compose(boxes(40, 14, {{0, 0, 1, 13}, {30, 13, 35, 13}}));
    ASSERT_EQ(dash.chars.size(), 1u);
    ASSERT_EQ(dash.rejects.size(), 1u);
    EXPECT_EQ(dash.rejects[0].w, 6);
}

TEST(Segmentation, MergeKeepsPixelsAndChecksIndexes)
{
    BlobList list;
    list.push_back(makeBlob({1, 1, 1, 1}, 0, 0, 2, 2));
    list.push_back(makeBlob({1, 0, 0, 1}, 3, 4, 2, 2));
    mergeWithinBlobs(list, 0, 1);
    ASSERT_EQ(list.size(), 1u);
    const Blob& m = list[0];
    EXPECT_EQ(m.w, 5);
    EXPECT_EQ(m.h, 6);
    EXPECT_EQ(m.pixels, 6);
    EXPECT_EQ(m.at(3, 4), 1);
    EXPECT_EQ(m.at(4, 4), 0);
    EXPECT_EQ(m.at(4, 5), 1);
    EXPECT_EQ(m.cx, 2);
    try {
        mergeWithinBlobs(list, 0, 3);
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "ERROR: merge_within_blobs: src blob index not within blob list");
    }
}
